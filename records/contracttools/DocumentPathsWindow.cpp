/*
 * Keeps the list of document paths of the session's current contract, editing rows of the data
 * module's tblCaminhos in place. The first show opens the dataset for the contract's year, number
 * and entity and then moves the former single path into it. Picked and scanned paths reach the row
 * through editRow(), while typed text arrives through the two binders. Leaving the description
 * runs DBEdit1Exit(), which fills in a blank one and gives way to a row that already bears the
 * same text. Closing commits the binders, posts the row and then removes rows without a path, in
 * that order.
 */
#include "DocumentPathsWindow.h"

#include "ScanningWindow.h"

#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "data/DM.h"
#include "databinding/DatasetGridBinding.h"
#include "db/SqlExec.h"
#include "paths/DataFolder.h"
#include "startup/Session.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

const QString kDescricao = QStringLiteral("DESCRICAO");
const QString kCaminho = QStringLiteral("CAMINHOLOG");

// Descriptions are typed in upper case.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts it, so no keystroke is refused: "nota" simply becomes
    // "NOTA".
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

// Only builds and binds the widgets; which contract's rows they show is settled by openPaths() at
// the first show.
DocumentPathsWindow::DocumentPathsWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_paths(session.DM()->tblCaminhos)
{
    setObjectName(QStringLiteral("TForm62"));
    setWindowTitle(QStringLiteral("Caminho de documentos digitais do contrato"));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("CAMINHO DE DOCUMENTOS DIGITAIS DO CONTRATO"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 3);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setMinimumHeight(36);
    layout->addWidget(title);

    m_paths->setFieldLabel(kDescricao, QStringLiteral("Descrição"));
    m_paths->setDisplayFields({kDescricao});

    auto* body = new QHBoxLayout;
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    DatasetGridBinding::bind(m_grid, m_paths);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumWidth(300);
    body->addWidget(m_grid, 2);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 0, 1, 3);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("DBEdit1"));
    // The same 50 characters to which defaultDescription() cuts its text.
    m_description->setMaxLength(50);
    m_description->setValidator(new UpperCaseValidator(m_description));
    m_descriptionBinder = Bind::edit(m_description, m_paths, kDescricao);
    // Losing the focus reaches DBEdit1Exit() by way of eventFilter().
    m_description->installEventFilter(this);
    form->addWidget(m_description, 1, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Caminho (Imagem, PDF, Word, Excel etc)"), this), 2, 0, 1, 3);
    m_path = new QPlainTextEdit(this);
    m_path->setObjectName(QStringLiteral("DBMemo1"));
    m_pathBinder = Bind::memo(m_path, m_paths, kCaminho);
    m_path->setMaximumHeight(110);
    form->addWidget(m_path, 3, 0, 1, 3);
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Selecione aqui o caminho em que está gravado o contrato. Pode ser imagem, Word, Excel, PDF ou outra."));
    auto* scan = new QPushButton(QStringLiteral("Obter"), this);
    scan->setObjectName(QStringLiteral("SpeedButton4"));
    scan->setAutoDefault(false);
    scan->setToolTip(QStringLiteral("Selecione aqui o caminho em que está gravado o contrato. Pode ser imagem, Word, Excel, PDF ou outra."));
    form->addWidget(pick, 4, 0);
    form->addWidget(scan, 4, 1);
    form->setColumnStretch(2, 1);
    form->setRowStretch(5, 1);
    body->addLayout(form, 3);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Novo"), this);
    add->setObjectName(QStringLiteral("sButton1"));
    auto* remove = new QPushButton(QStringLiteral("Exclui"), this);
    remove->setObjectName(QStringLiteral("sButton2"));
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    for (QPushButton* b : {add, remove, close}) {
        // An auto-default button would be clicked by Return when focused; without it the key goes
        // on to keyPressEvent(), which moves the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Index 2 lies after "Novo" and "Exclui", so the stretch pushes "Fecha" to the right edge.
    buttons->insertStretch(2);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &DocumentPathsWindow::Novo);
    connect(remove, &QPushButton::clicked, this, &DocumentPathsWindow::Exclui);
    connect(pick, &QToolButton::clicked, this, &DocumentPathsWindow::EscolheArquivo);
    connect(scan, &QPushButton::clicked, this, &DocumentPathsWindow::Obter);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(860, 460);
}

QString DocumentPathsWindow::defaultDescription() const
{
    // The prefix takes 9 of the 50 characters, which leaves 41 for the number; 015 gives "CONTRATO
    // 015".
    return (QStringLiteral("CONTRATO ") + m_session.state.ContratoAtual).left(50);
}

// Needs a row already in edit or insert state; each caller sees to that first.
void DocumentPathsWindow::writeKey()
{
    const SharedState& s = m_session.state;
    m_paths->setValue(QStringLiteral("ANO"), s.AnoAtual);
    m_paths->setValue(QStringLiteral("CONTRATO"), s.ContratoAtual);
    m_paths->setValue(QStringLiteral("ENTIDADE"), s.EntidadeAtual);
}

// Gets the current row ready for a new value; false means that nothing may be written. The enabled
// description box doubles as the sign that a contract is in hand, set in showEvent().
bool DocumentPathsWindow::editRow()
{
    if (!m_description->isEnabled())
        return false;
    // A row already being edited or inserted is carried on with; edit() is called only when
    // neither is under way.
    if (!m_paths->isEditing() && !m_paths->edit())
        return false;
    // A row being inserted has no stored key yet, so it takes the contract's here; a stored row
    // keeps its own.
    if (m_paths->state() == Dataset::State::Insert)
        writeKey();
    return true;
}

// Reopens the dataset only if it is closed or its parameters name another contract, so rows
// already read for this contract are used as they are.
void DocumentPathsWindow::openPaths()
{
    const SharedState& s = m_session.state;
    const QVariantList key{s.AnoAtual, s.ContratoAtual, s.EntidadeAtual};
    const QVariantList now{m_paths->param(QStringLiteral("ANO")), m_paths->param(QStringLiteral("CONTRATO")),
                           m_paths->param(QStringLiteral("ENTIDADE"))};
    bool same = m_paths->isOpen();
    // Compared as text, so that a year held as the number 2020 equals a parameter held as "2020".
    // A closed dataset starts out as not the same and skips the loop.
    for (int i = 0; same && i < key.size(); ++i)
        same = key[i].toString() == now[i].toString();
    if (same)
        return;
    m_paths->close();
    m_paths->setParam(QStringLiteral("ANO"), s.AnoAtual);
    m_paths->setParam(QStringLiteral("CONTRATO"), s.ContratoAtual);
    m_paths->setParam(QStringLiteral("ENTIDADE"), s.EntidadeAtual);
    m_paths->open();
}

// Copies the contract's former path into the list under the default description, then blanks it on
// the contract row. The copy must be stored before the blanking, or a refused post would lose the
// path. An early return leaves the contract row untouched, so a later opening can try again.
void DocumentPathsWindow::migrateLegacyPath()
{
    const SharedState& s = m_session.state;
    Dataset* contract = m_session.DM()->tblRegistros;
    if (!contract || !contract->isOpen() || contract->isEmpty() || !m_paths->isOpen())
        return;
    // The contract dataset may stand on another row than the session's contract; its path would
    // then be filed under the wrong key.
    if (contract->asInteger(QStringLiteral("ANO")) != s.AnoAtual || contract->asString(QStringLiteral("CONTRATO")) != s.ContratoAtual
        || contract->asString(QStringLiteral("ENTIDADE")) != s.EntidadeAtual)
        return;
    const QString legacy = contract->asString(QStringLiteral("CAMINHOCONTRATO"));
    if (legacy.trimmed().isEmpty())
        return;
    // Both description and path must match to count as moved. If the description is there with a
    // different path, a new row is tried, and a refused post leaves the former path where it was.
    const QString description = defaultDescription();
    // Moved already by an earlier opening whose contract row was not saved afterwards.
    const bool moved = m_paths->locate(kDescricao, description) && m_paths->asString(kCaminho) == legacy;
    if (!moved) {
        // A row still pending is settled before append() starts another: stored if it can be,
        // otherwise dropped.
        if (m_paths->isEditing() && !m_paths->post(Dataset::ErrorPolicy::Quiet))
            m_paths->cancel();
        if (!m_paths->append())
            return;
        writeKey();
        m_paths->setValue(kDescricao, description);
        m_paths->setValue(kCaminho, legacy);
        // The former path is cleared only once it is stored in the list.
        if (!m_paths->post(Dataset::ErrorPolicy::Quiet)) {
            m_paths->cancel();
            return;
        }
        // In description order, like the rest of the list.
        m_paths->refresh();
    }
    // Saving the contract row is the main window's business (its next lock).
    if (contract->edit())
        contract->setValue(QStringLiteral("CAMINHOCONTRATO"), QVariant());
}

void DocumentPathsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set before the work, so that hiding and showing the window again does not repeat it.
    // openPaths() has to precede migrateLegacyPath(), which does nothing on a closed dataset.
    m_shown = true;
    openPaths();
    migrateLegacyPath();
    // Without a contract in hand there is nothing the paths could belong to.
    const SharedState& st = m_session.state;
    const bool contract = st.AnoAtual != 0 && !st.ContratoAtual.isEmpty() && !st.EntidadeAtual.isEmpty();
    // The widgets are found by the object names given in the constructor, so a name changed there
    // must change here too. "Exclui" stays enabled because it checks for an empty list itself.
    for (const char* name : {"sButton1", "SpeedButton1", "SpeedButton4", "DBEdit1", "DBMemo1"})
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(contract);
    m_description->setFocus();
}

// Settles the description when the user leaves it: commits the text, normalises it, then looks for
// another row of the contract with the same one. It ends with the current row in edit again, so a
// caller that is closing must still post.
void DocumentPathsWindow::DBEdit1Exit()
{
    // Once done() has settled the row, the focus lost by the closing window must not start a new
    // edit.
    if (m_closing || !m_paths->isOpen())
        return;
    // Committed first, because the code below reads the row and not the edit box.
    m_descriptionBinder->commit();
    if (m_paths->isEmpty())
        return;
    if (!editRow())
        return;
    writeKey();
    // " nota fiscal " becomes "NOTA FISCAL"; nothing but blanks becomes the default description.
    QString description = m_paths->asString(kDescricao).trimmed().toUpper();
    if (description.isEmpty())
        description = defaultDescription();
    if (m_paths->asString(kDescricao) != description)
        m_paths->setValue(kDescricao, description);

    // Another stored row of the contract with this description; the row in hand, stored under
    // its description as read, is not another.
    QSqlQuery q(m_session.DM()->database());
    QString sql = QStringLiteral("Select count(*) AS TOTAL from CAMINHOS where (upper(DESCRICAO) = ?) and (ANO = ?) "
                                 "and (CONTRATO = ?) and (ENTIDADE = ?) ");
    // Bound by position, so the order must follow the question marks; the former description comes
    // last, like its clause.
    QVariantList values{description, m_session.state.AnoAtual, m_session.state.ContratoAtual, m_session.state.EntidadeAtual};
    // A row stored as "NOTA" and left as "NOTA" would otherwise count itself and be cancelled.
    // With the clause the count is 0, whereas renaming it to an existing "ADITIVO" still counts 1.
    // A row being inserted is not stored yet, so any match is another row.
    if (m_paths->state() == Dataset::State::Edit) {
        sql += QStringLiteral(" and (DESCRICAO <> ?)");
        values << m_paths->oldValue(kDescricao);
    }
    if (q.prepare(sql)) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        // A query that fails counts as no duplicate, and editing goes on.
        if (Database::exec(q) && q.next() && q.value(0).toInt() > 0) {
            // The duplicate is dropped before the dataset moves to the row that already has the
            // description.
            m_paths->cancel();
            const QVariant found = description;
            // The count comes from the database, the list from an earlier read. If the row is not
            // in the list, it is read again and searched once more.
            if (!m_paths->locate(kDescricao, found, {true, false}) && m_paths->refresh())
                m_paths->locate(kDescricao, found, {true, false});
        }
    }
    if (!m_paths->isEmpty())
        m_paths->edit();
}

// Settles the pending row as migrateLegacyPath() does, then starts one that bears only the key.
// Its description is filled on leaving the box, and done() removes it if it never gets a path.
void DocumentPathsWindow::Novo()
{
    if (!m_description->isEnabled())
        return;
    if (m_paths->isEditing() && !m_paths->post(Dataset::ErrorPolicy::Quiet))
        m_paths->cancel();
    if (!m_paths->append())
        return;
    writeKey();
    m_description->setFocus();
}

void DocumentPathsWindow::Exclui()
{
    Prompter* p = m_session.prompter();
    if (m_paths->isEmpty()) {
        if (p)
            p->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    // Without a prompter there is no one to confirm, so nothing is deleted.
    if (p && p->confirm(QStringLiteral("Vai excluir este Caminho de documento digital? "), QStringLiteral("Confirmação")))
        m_paths->remove();
}

bool DocumentPathsWindow::EscolheArquivo()
{
    Prompter* p = m_session.prompter();
    if (!p)
        return false;
    const QString path = p->openFileName(QStringLiteral("Abrir"), DataFolder::path(), QStringLiteral("Todos os arquivos (*)"));
    if (path.isEmpty())
        return false;
    return setPickedPath(path);
}

bool DocumentPathsWindow::setPickedPath(const QString& path)
{
    // 180 characters still pass, 181 are refused and the row stays as it was.
    if (path.size() > kMaxPickedPath) {
        if (Prompter* p = m_session.prompter())
            p->warning(QStringLiteral("Caracteres do nome do arquivo excede ao comprimento de 180 disponibilizado."));
        return false;
    }
    // editRow() comes first, since the value needs a row in edit or insert state.
    return editRow() && m_paths->setValue(kCaminho, path);
}

void DocumentPathsWindow::Obter()
{
    // The member pointer hides the function of the same name, hence the "::" for the program's
    // scanner.
    ScanningWindow scanning(m_session.state, scanBackend ? *scanBackend : ::scanBackend(), this);
    if (runScanning)
        runScanning(scanning);
    else
        scanning.exec();
    // Only a file saved during this opening replaces the path.
    if (scanning.savedPath().isEmpty())
        return;
    // Salvar() sets CaminhoImagem together with savedPath(), so the session's value is the file
    // just saved and not one from before.
    if (editRow())
        m_paths->setValue(kCaminho, m_session.state.CaminhoImagem);
}

// Only watches: the event is passed on, so the edit box still handles its own loss of focus, after
// DBEdit1Exit() has run.
bool DocumentPathsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_description && event->type() == QEvent::FocusOut)
        DBEdit1Exit();
    return QDialog::eventFilter(watched, event);
}

// Return walks through the fields instead of pressing a dialog button. The path memo takes the key
// itself, for a new line.
void DocumentPathsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DocumentPathsWindow::done(int result)
{
    // Closing by keyboard can leave the focus in the description, so its exit check is run here by
    // hand, while m_closing is still false.
    if (m_description->hasFocus())
        DBEdit1Exit();
    m_closing = true;
    m_descriptionBinder->commit();
    m_pathBinder->commit();
    // Posts what the exit check left in edit; a row that is refused is dropped without a message,
    // so closing is not held up.
    if (m_paths->isEditing() && !m_paths->post(Dataset::ErrorPolicy::Quiet))
        m_paths->cancel();
    // Rows left without a path are not kept.
    for (int row = m_paths->recordCount() - 1; row >= 0; --row) {
        // Going from the last row to the first, a removal does not shift the rows still to visit:
        // with rows 0, 1 and 2, removing 2 leaves 0 and 1 in place.
        if (!m_paths->moveTo(row))
            continue;
        if (m_paths->asString(kCaminho).trimmed().isEmpty())
            m_paths->remove(Dataset::ErrorPolicy::Quiet);
    }
    QDialog::done(result);
}
