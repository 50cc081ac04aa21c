/*
 * Collects contracts in a memory table and deletes them from the database in one run. The picker
 * supplies a contract, Inserir lists it once, and Excluir walks the list after a permission check
 * and a confirmation. A successful deletion takes its row out of the list, while a failed one
 * stays there and is named in a closing warning. The list is emptied and the picker filled when
 * the dialog is shown, not when it is built, so a new opening starts afresh.
 */
#include "BatchDeletionWindow.h"

#include "ContractPicker.h"
#include "DatasetNavigator.h"

#include "Prompter.h"
#include "data/DM.h"
#include "databinding/DatasetGridBinding.h"
#include "startup/Session.h"
#include "startup/WaitWindow.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QStringList kKey{QStringLiteral("ENTIDADE"), QStringLiteral("ANO"), QStringLiteral("CONTRATO")};

Field listField(const char* name, FieldType type, int size, bool required, const char* label)
{
    Field f = Field::make(QLatin1String(name), type, size);
    f.required = required;
    f.label = QString::fromUtf8(label);
    return f;
}

} // namespace

// The empty second entry becomes a blank line between the question and the list of what goes with
// the contract.
QString BatchDeletionWindow::confirmationText()
{
    return QStringList{QStringLiteral("Realmente deseja excluir ?"), QString(),
                       QStringLiteral("Serão excluídos todas as informações:"),
                       QStringLiteral("Aditivos, avaliações, contatos, eventos,"),
                       QStringLiteral("garantias, gestores, fiscais, multas,"),
                       QStringLiteral("pagamentos, reajustes, recursos, renovações,"),
                       QStringLiteral("programações e o próprio registro.")}
        .join(QLatin1Char('\n'));
}

BatchDeletionWindow::BatchDeletionWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm132"));
    setWindowTitle(QStringLiteral("Selecionar contratos para exclusão"));

    m_list = new MemoryTable({listField("ENTIDADE", FieldType::String, 100, true, "Entidade"),
                              listField("ANO", FieldType::Integer, 0, true, "Ano"),
                              listField("CONTRATO", FieldType::String, 18, true, "Contrato"),
                              listField("UNIDADENEGOCIO", FieldType::String, 50, false, "Unidade de Negócio"),
                              listField("PROCESSO2", FieldType::String, 25, false, "Processo")},
                             {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("UNIDADENEGOCIO"),
                              QStringLiteral("ENTIDADE")},
                             this);
    m_list->setObjectName(QStringLiteral("TblSelecionados"));
    m_list->setDisplayFields({QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"),
                              QStringLiteral("UNIDADENEGOCIO")});
    m_list->open();

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("SELECIONAR CONTRATOS PARA EXCLUSÃO"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 3);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setMinimumHeight(36);
    layout->addWidget(title);

    m_picker = new ContractPicker(session.state, session.DM()->connectionName(), this);
    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(m_picker, 1);
    auto* insert = new QPushButton(QStringLiteral("Inserir"), this);
    insert->setObjectName(QStringLiteral("sButton1"));
    insert->setToolTip(QStringLiteral("Inseri contrato na lista para impressão"));
    // Buttons in a QDialog are auto default unless told otherwise. Switching that off stops Enter
    // from pressing them, in step with keyPressEvent.
    insert->setAutoDefault(false);
    pickRow->addWidget(insert, 0, Qt::AlignBottom);
    layout->addLayout(pickRow);

    layout->addWidget(new QLabel(QStringLiteral("Contratos selecionados para exclusão"), this));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    DatasetGridBinding::bind(m_grid, m_list);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    // The navigator works on the memory table and gets no onDelete here, so its delete button
    // takes a contract off the list without touching the database.
    m_navigator = new DatasetNavigator(m_list, this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_navigator->setToolTip(QStringLiteral("Exclusão de contratos da lista para impressão."));
    bottom->addWidget(m_navigator);
    bottom->addStretch();
    auto* remove = new QPushButton(QStringLiteral("Excluir"), this);
    remove->setObjectName(QStringLiteral("sButton2"));
    remove->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    close->setAutoDefault(false);
    bottom->addWidget(remove);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(insert, &QPushButton::clicked, this, &BatchDeletionWindow::Inserir);
    connect(remove, &QPushButton::clicked, this, &BatchDeletionWindow::Excluir);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 560);
}

void BatchDeletionWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Returning here keeps the user's list in that case; a show made by the program clears it and
    // reads the entities again.
    if (event->spontaneous())
        return;
    m_list->clear();
    m_picker->fillEntities();
}

bool BatchDeletionWindow::Inserir()
{
    // chosenContract reads the contract from the database and has already told the user why when
    // it returns nothing, so no message is needed here.
    const std::optional<PickedContract> c = m_picker->chosenContract();
    if (!c)
        return false;
    // The values must follow the order of kKey. All three have to match, so contract 12 of 2020
    // and contract 12 of 2021 can both be listed. A match returns false, since nothing was added.
    const QVariantList key{c->entidade, c->ano, c->contrato};
    // A contract is listed once: inserting it again shows where it stands.
    if (m_list->locate(kKey, key))
        return false;
    if (!m_list->append())
        return false;
    m_list->setValue(QStringLiteral("ENTIDADE"), c->entidade);
    m_list->setValue(QStringLiteral("ANO"), c->ano);
    m_list->setValue(QStringLiteral("CONTRATO"), c->contrato);
    m_list->setValue(QStringLiteral("PROCESSO2"), c->processo2);
    m_list->setValue(QStringLiteral("UNIDADENEGOCIO"), c->unidadeNegocio);
    if (m_list->post(Dataset::ErrorPolicy::Quiet))
        return true;
    // A row that cannot be stored is dropped, so no half-finished row stays open in the list. The
    // locate then moves to the row with the same key, if there is one.
    m_list->cancel();
    m_list->locate(kKey, key);
    return false;
}

int BatchDeletionWindow::Excluir()
{
    // Cleared before the checks, so a refused or cancelled run leaves deleted() empty instead of
    // showing the run before.
    m_deleted.clear();
    Prompter* p = m_session.prompter();
    if (m_session.state.UsuarioTipo != QLatin1String("A")) {
        if (p)
            p->warning(QStringLiteral("Sem permissão para acessar este módulo"));
        return 0;
    }
    if (m_list->isEditing())
        m_list->cancel();
    if (m_list->isEmpty())
        return 0;
    // Without a prompter nobody can confirm, and then nothing is deleted.
    if (!p || !p->confirm(confirmationText(), QStringLiteral("Confirmação")))
        return 0;

    const ContractKeyService keys(m_session.DM()->database());
    QStringList failures;
    WaitWindow wait(this);
    wait.show();
    int row = 0;
    // The index moves on only after a failure, because a removed row brings the next one to the
    // same place. With A, B and C listed and B failing: A goes at row 0, B is now row 0 and fails,
    // row becomes 1, C goes at row 1, and the loop ends with one record left and 2 returned.
    while (row < m_list->recordCount()) {
        m_list->moveTo(row);
        // The key is copied out before the deletion, because the progress message, m_deleted and
        // the failure text use it and the row itself may be removed.
        const ContractKeyValues key{int(m_list->asInteger(QStringLiteral("ANO"))), m_list->asString(QStringLiteral("CONTRATO")),
                              m_list->asString(QStringLiteral("ENTIDADE"))};
        wait.MostraMensagem(QStringLiteral("Excluindo o contrato %1/%2 - %3").arg(key.contrato).arg(key.ano).arg(key.entidade));
        const KeyChangeResult result = keys.deleteContract(key);
        if (result.ok) {
            m_deleted << key;
            m_list->remove(Dataset::ErrorPolicy::Quiet);
        } else {
            // Nothing of this contract was deleted; it stays listed and the others go on.
            failures << QStringLiteral("%1 - %2 - %3: %4").arg(QString::number(key.ano), key.contrato, key.entidade,
                                                              result.message);
            ++row;
        }
    }
    // The wait window goes before the warning, so it does not stay up while the user reads the
    // message.
    wait.close();
    if (!failures.isEmpty() && p)
        p->warning(QStringLiteral("Não foi possível excluir os contratos abaixo; eles continuam na lista:\n")
                   + failures.join(QLatin1Char('\n')));
    return int(m_deleted.size());
}

void BatchDeletionWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter goes to the next control and is not passed to QDialog, which would look for a default
    // button to press.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
