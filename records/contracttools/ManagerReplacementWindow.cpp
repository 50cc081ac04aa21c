/*
 * Puts one manager in another's place on many contracts, with one UPDATE for each ticked row.
 * Choosing or typing the name to replace runs buildList(), which fills the visible list and
 * m_items side by side, so that a row number means the same contract in both. Processar() relies
 * on that pairing to find the key behind each tick, then rebuilds the list and refreshes the data
 * module's managers. Names for the two boxes are read once, at the first show.
 */
#include "ManagerReplacementWindow.h"

#include "Prompter.h"
#include "data/DM.h"
#include "db/SqlExec.h"
#include "startup/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

// The contract list starts empty and fills only once a name is given in "Gestor do contrato".
ManagerReplacementWindow::ManagerReplacementWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm104"));
    setWindowTitle(QStringLiteral("Substituição de Gestores em Massa"));

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("SUBSTITUIÇÃO DE GESTORES EM MASSA"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 3);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setMinimumHeight(36);
    layout->addWidget(title);

    auto* people = new QGridLayout;
    m_replaced = new QComboBox(this);
    m_replaced->setObjectName(QStringLiteral("ComboBox1"));
    m_replaced->setEditable(true);
    // A typed name is used as it stands and is not added to the choices.
    m_replaced->setInsertPolicy(QComboBox::NoInsert);
    m_substitute = new QComboBox(this);
    m_substitute->setObjectName(QStringLiteral("ComboBox2"));
    m_substitute->setEditable(true);
    m_substitute->setInsertPolicy(QComboBox::NoInsert);
    people->addWidget(new QLabel(QStringLiteral("Gestor do contrato"), this), 0, 0);
    people->addWidget(m_replaced, 1, 0);
    people->addWidget(new QLabel(QStringLiteral("Gestor substituto"), this), 0, 1);
    people->addWidget(m_substitute, 1, 1);
    layout->addLayout(people);

    m_skipClosed = new QCheckBox(QStringLiteral("Não substituir em contratos encerrados"), this);
    m_skipClosed->setObjectName(QStringLiteral("CheckBox1"));
    m_skipClosed->setChecked(true);
    layout->addWidget(m_skipClosed);

    layout->addWidget(new QLabel(QStringLiteral("Contratos sob gestão"), this));
    m_contracts = new QListWidget(this);
    m_contracts->setObjectName(QStringLiteral("CheckListBox1"));
    layout->addWidget(m_contracts, 1);

    auto* bottom = new QHBoxLayout;
    m_tick = new QRadioButton(QStringLiteral("Marca contratos"), this);
    m_tick->setObjectName(QStringLiteral("RadioButton1"));
    m_untick = new QRadioButton(QStringLiteral("Desmarca contratos"), this);
    m_untick->setObjectName(QStringLiteral("RadioButton2"));
    // Matches a newly built list, in which no row is ticked.
    m_untick->setChecked(true);
    bottom->addWidget(m_tick);
    bottom->addWidget(m_untick);
    bottom->addStretch();
    auto* process = new QPushButton(QStringLiteral("Processar substituição"), this);
    process->setObjectName(QStringLiteral("sButton1"));
    process->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton2"));
    close->setAutoDefault(false);
    bottom->addWidget(process);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // Picking from the drop-down arrives as activated, a name typed by hand as editingFinished;
    // both are needed to keep the list in step with the name.
    connect(m_replaced, &QComboBox::activated, this, &ManagerReplacementWindow::buildList);
    connect(m_replaced->lineEdit(), &QLineEdit::editingFinished, this, &ManagerReplacementWindow::buildList);
    connect(m_skipClosed, &QCheckBox::clicked, this, &ManagerReplacementWindow::buildList);
    // clicked also comes when the button is already chosen, so pressing it again ticks a list that
    // was rebuilt in the meantime.
    connect(m_tick, &QRadioButton::clicked, this, [this] { tickAll(true); });
    connect(m_untick, &QRadioButton::clicked, this, [this] { tickAll(false); });
    connect(process, &QPushButton::clicked, this, &ManagerReplacementWindow::Processar);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(760, 560);
}

// The search for children is recursive, so it includes the line edits inside the combo boxes. Only
// connections to this window are cut.
ManagerReplacementWindow::~ManagerReplacementWindow()
{
    // QWidget frees the children after this part of the window is gone; the name edit losing the
    // focus then (a window freed while shown) must not rebuild the list on freed members.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void ManagerReplacementWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Loaded once, so showing the window again keeps the names already entered.
    m_shown = true;
    fillPeople();
}

// Gives both boxes the same names. If the query fails they stay empty, but a name can still be
// typed.
void ManagerReplacementWindow::fillPeople()
{
    QStringList names;
    QSqlQuery q(m_session.DM()->database());
    q.setForwardOnly(true);
    if (Database::exec(q, QStringLiteral("select Responsavel From Responsaveis order by Responsavel")))
        while (q.next())
            names << q.value(0).toString();
    for (QComboBox* c : {m_replaced, m_substitute}) {
        // Refilling changes the current index and text; the blocker keeps the box from signalling
        // that.
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(names);
        // Qt makes the first item added to an empty box current. Clearing index and text means
        // nobody is chosen until the user does so.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

// Starts over each time, so earlier ticks are lost. Both lists are emptied before the query, which
// leaves Processar() nothing to change if the query fails.
void ManagerReplacementWindow::buildList()
{
    m_contracts->clear();
    m_items.clear();
    const QString person = m_replaced->currentText();
    QSqlQuery q(m_session.DM()->database());
    q.setForwardOnly(true);
    // The join supplies ATIVO for the filter below; a manager's row without a matching Registro
    // row is not listed.
    QString sql = QStringLiteral(
        "Select GestorContrato.ANO, GestorContrato.CONTRATO, GestorContrato.ENTIDADE from GestorContrato, Registro "
        "where (GestorContrato.Responsavel = :responsa) and (GestorContrato.ano=Registro.ano) and "
        "(GestorContrato.Contrato=Registro.Contrato) and (GestorContrato.Entidade=Registro.entidade) ");
    // Leaves out contracts whose ATIVO is 1, and those where it is null, since SQL does not count
    // that comparison as true.
    if (m_skipClosed->isChecked())
        sql += QStringLiteral(" and (Registro.ATIVO <> :modo)");
    // Columns by position: number, then entity, then year.
    sql += QStringLiteral(" order by 2, 3, 1");
    if (!q.prepare(sql))
        return;
    q.bindValue(QStringLiteral(":responsa"), person);
    // The placeholder exists only when the box is ticked, so the binding follows the same test as
    // the clause.
    if (m_skipClosed->isChecked())
        q.bindValue(QStringLiteral(":modo"), 1);
    if (!Database::exec(q))
        return;
    while (q.next()) {
        // Read in the order of the select: 2020, "15" and "OBRAS" are shown as "15 OBRAS (2020)".
        const Item item{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        // The year tells apart the contracts of one entity that bear the same number.
        auto* row = new QListWidgetItem(QStringLiteral("%1 %2 (%3)").arg(item.contrato, item.entidade).arg(item.ano),
                                        m_contracts);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
        m_items << item;
    }
}

void ManagerReplacementWindow::tickAll(bool ticked)
{
    for (int i = 0; i < m_contracts->count(); ++i)
        m_contracts->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Returns the number of contracts on which a row really changed; 0 also stands for a refusal or
// for no ticks.
int ManagerReplacementWindow::Processar()
{
    // The right to replace is tested here and not when the window opens, so others can still list
    // contracts. Without a prompter the refusal is silent.
    if (m_session.state.UsuarioTipo != QLatin1String("A")) {
        if (Prompter* p = m_session.prompter())
            p->warning(QStringLiteral("Sem permissão para acessar este módulo"));
        return 0;
    }
    // Left untrimmed, to match the text buildList() searched with. The substitute is trimmed
    // because it is what gets stored.
    const QString replaced = m_replaced->currentText();
    const QString substitute = m_substitute->currentText().trimmed();
    // A blank substitute would leave the contracts with a manager without a name.
    if (substitute.isEmpty()) {
        if (Prompter* p = m_session.prompter())
            p->warning(QStringLiteral("Informe o gestor substituto."));
        return 0;
    }
    int changed = 0;
    // The second bound keeps the index inside m_items should the two lists differ in length.
    for (int i = 0; i < m_contracts->count() && i < m_items.size(); ++i) {
        if (m_contracts->item(i)->checkState() != Qt::Checked)
            continue;
        const Item& item = m_items[i];
        QSqlQuery q(m_session.DM()->database());
        // The replaced name is part of the condition, so other managers of the same contract keep
        // their rows. Each contract has its own statement, and one that fails does not stop the
        // rest: three ticked with one refused returns 2.
        q.prepare(QStringLiteral("UPDATE GESTORCONTRATO SET RESPONSAVEL = ? where (Responsavel = ?) and (ano = ?) "
                                 "and (contrato = ?) and (entidade = ?)"));
        // The order must follow the question marks: new name first, then the old name and the
        // contract's key.
        for (const QVariant& v : QVariantList{substitute, replaced, item.ano, item.contrato, item.entidade})
            q.addBindValue(v);
        // A substitute already listed on the contract repeats the key: that one stays as it was,
        // which the rebuilt list shows.
        if (Database::exec(q) && q.numRowsAffected() > 0)
            ++changed;
    }
    // Queried again for the replaced person, so with a different substitute the changed contracts
    // drop out and those left are still his.
    buildList();
    // The managers of the contract on screen are read again.
    Dataset* managers = m_session.DM()->tblGestorContrato;
    // A row being edited there is left alone, as a refresh could cost the user his unsaved input.
    if (changed > 0 && managers && managers->isOpen() && !managers->isEditing())
        managers->refresh();
    return changed;
}

// Return moves to the next field, so it cannot set off a dialog button halfway through the input.
void ManagerReplacementWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ManagerReplacementWindow::done(int result)
{
    Dataset* managers = m_session.DM()->tblGestorContrato;
    // Stores a managers' row that was still in edit in the data module. The result is not looked
    // at, so the window closes either way.
    if (managers && managers->isEditing())
        managers->post(Dataset::ErrorPolicy::Quiet);
    QDialog::done(result);
}
