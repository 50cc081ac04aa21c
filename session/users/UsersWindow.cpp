/*
 * Maintains users over the TblUsuarios dataset, whose current row is the state shared by the grid,
 * the bound name, type and rights fields, the unit list and the navigator. Moving by grid,
 * Anterior, Próximo or Novo goes through saveCurrent() first, and a refused save stops the move.
 * The password box is not bound: its text is handed to saveUser and cleared after a save. Unit
 * grants do not wait for Grava: a click is written to the database at once and the ticks are read
 * back by filtrarestricao(). done() runs the last checks and can keep the window open.
 */
#include "UsersWindow.h"

#include "Prompter.h"
#include "users/UserRules.h"
#include "binders/FieldBinders.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/DatasetModel.h"
#include "startup/Session.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Users;

namespace {

// The grid's own column titles ("Nome", "Tipo") over the users' model.
class UserGridModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Just the displayed heading changes; the model below keeps its own title.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString name = QIdentityProxyModel::headerData(section, orientation, role).toString();
            if (name == QStringLiteral("Tipo de usuário"))
                return QStringLiteral("Tipo");
            return name;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

const QString kNome = QStringLiteral("NOME");
const QString kTipo = QStringLiteral("TIPO");
// In the order of the radio buttons: button id 1, "Operador", stands for kTypes[1], "O".
// typeClicked() and bindFields() both rely on it.
const QStringList kTypes = {QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("C")};
} // namespace

UsersWindow::UsersWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_users(session.DM2()->table(QStringLiteral("TblUsuarios")))
{
    setObjectName(QStringLiteral("TForm41"));
    setWindowTitle(QStringLiteral("Cadastro de usuários"));

    auto* title = new QLabel(QStringLiteral("CADASTRAMENTO DE USUÁRIOS E PERMISSÕES"), this);
    title->setObjectName(QStringLiteral("Panel1"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    title->setFrameShape(QFrame::StyledPanel);
    title->setMinimumHeight(36);

    auto* gridBox = new QGroupBox(QStringLiteral("USUÁRIOS CADASTRADOS"), this);
    m_grid = new QTableView(gridBox);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    auto* gridModel = new UserGridModel(m_grid);
    gridModel->setSourceModel(m_users->model());
    m_grid->setModel(gridModel);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(gridBox))->addWidget(m_grid);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_name->setMaxLength(30);
    // eventFilter() watches this box's focus, by which a rename starts and ends.
    m_name->installEventFilter(this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("DBEdit2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setToolTip(QStringLiteral("Deixe em branco para manter a senha atual."));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Nome"), m_name);
    fields->addRow(QStringLiteral("Senha"), m_password);

    auto* typeBox = new QGroupBox(QStringLiteral("Tipo de usuário"), this);
    typeBox->setObjectName(QStringLiteral("DBRadioGroup1"));
    m_type = new QButtonGroup(typeBox);
    auto* tl = new QHBoxLayout(typeBox);
    const QStringList typeTexts = {QStringLiteral("Administrador"), QStringLiteral("Operador"), QStringLiteral("Consulta apenas")};
    for (int i = 0; i < typeTexts.size(); ++i) {
        auto* r = new QRadioButton(typeTexts[i], typeBox);
        m_type->addButton(r, i);
        tl->addWidget(r);
    }
    connect(m_type, &QButtonGroup::idClicked, this, &UsersWindow::typeClicked);

    auto* rightsBox = new QGroupBox(QStringLiteral("Habilita para os módulos de... "), this);
    auto* rl = new QGridLayout(rightsBox);
    int i = 0;
    for (const Right& r : rights()) {
        auto* c = new QCheckBox(QString::fromUtf8(r.label), rightsBox);
        c->setObjectName(QStringLiteral("DBCheckBox_") + QLatin1String(r.column));
        m_rights.insert(QLatin1String(r.column), c);
        // Fills columns of eight from the top: the tenth right, i = 9, lands in row 1, column 1.
        rl->addWidget(c, i % 8, i / 8);
        ++i;
    }

    auto* unitsBox = new QGroupBox(this);
    auto* ul = new QVBoxLayout(unitsBox);
    auto* unitsTitle = new QLabel(QStringLiteral("POSSUI ACESSO AOS CONTRATOS DAS \nUNIDADES DE NEGÓCIO"), unitsBox);
    unitsTitle->setAlignment(Qt::AlignCenter);
    m_units = new QListWidget(unitsBox);
    m_units->setObjectName(QStringLiteral("CheckListBox1"));
    ul->addWidget(unitsTitle);
    ul->addWidget(m_units);
    connect(m_units, &QListWidget::itemChanged, this, &UsersWindow::unitClicked);

    auto* nav = new QHBoxLayout;
    for (const QString& caption : {QStringLiteral("Anterior"), QStringLiteral("Próximo"), QStringLiteral("Novo"),
                                   QStringLiteral("Exclui"), QStringLiteral("Edita"), QStringLiteral("Grava")}) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        m_nav.insert(caption, b);
        nav->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, caption] { navigate(caption); });
    }
    nav->addStretch();
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("BitBtn1"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    nav->addWidget(close);

    auto* middle = new QVBoxLayout;
    middle->addLayout(fields);
    middle->addWidget(typeBox);
    middle->addWidget(rightsBox);
    middle->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(gridBox, 2);
    body->addLayout(middle, 3);
    body->addWidget(unitsBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    layout->addLayout(nav);
    resize(1100, 560);

    connect(m_users, &Dataset::currentChanged, this, [this] { selectCurrentRow(); });
    // Mouse and keys in the grid move the users' row, and the rights follow it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
        // selectCurrentRow() raises this signal too. A row equal to recNo() is that echo and ends
        // here, so dataset and grid do not chase each other.
        if (!index.isValid() || index.row() == m_users->recNo())
            return;
        // When the save is refused, the mark goes back to the row still being edited.
        if (!saveCurrent()) {
            selectCurrentRow();
            return;
        }
        m_users->moveTo(index.row());
        Restrito();
    });
    bindFields();
}

void UsersWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event can come again, for instance when the window is restored; the set-up would then
    // throw the user back to the first row.
    if (m_shown)
        return;
    m_shown = true;
    liberarestricao(m_session.DM()->database());
    fillUnits();
    if (!m_users->isOpen())
        m_users->open();
    else
        m_users->refresh();
    if (DatasetModel* model = m_users->model()) {
        // An identity proxy keeps the source's column numbers, so positions asked from the model
        // hold for the grid as well. Just name and type stay visible.
        for (int c = 0; c < model->columnCount(); ++c)
            m_grid->setColumnHidden(c, c != model->column(kNome) && c != model->column(kTipo));
    }
    m_users->first();
    selectCurrentRow();
    Restrito();
    m_name->setFocus();
}

void UsersWindow::fillUnits()
{
    // setCheckState raises itemChanged for an item already in the list; m_filling keeps
    // unitClicked() from taking that for a user's click.
    m_filling = true;
    m_units->clear();
    for (const QString& unit : units(m_session.DM()->database())) {
        auto* item = new QListWidgetItem(unit, m_units);
        // A unit can be ticked but not selected.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
}

void UsersWindow::selectCurrentRow()
{
    if (m_users->recNo() >= 0)
        m_grid->selectRow(m_users->recNo());
}

// Both steps work on the current row, so a caller moves the dataset before calling this.
void UsersWindow::Restrito()
{
    grantAllRights(*m_users);
    filtrarestricao();
}

void UsersWindow::filtrarestricao()
{
    // A row being inserted counts through isEditing(), whatever its record number. With no current
    // row the set is empty and the units are unticked.
    const QSet<QString> granted = m_users->isOpen() && (m_users->recNo() >= 0 || m_users->isEditing())
                                      ? Users::filtrarestricao(m_session.DM()->database(), m_users->asString(kNome))
                                      : QSet<QString>();
    m_filling = true;
    for (int i = 0; i < m_units->count(); ++i) {
        QListWidgetItem* item = m_units->item(i);
        item->setCheckState(granted.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

void UsersWindow::unitClicked(QListWidgetItem* item)
{
    if (m_filling || !m_users->isOpen())
        return;
    // Grants belong to a stored user: a new row is saved before its first grant.
    if (m_users->state() == Dataset::State::Insert && !saveCurrent()) {
        filtrarestricao();
        return;
    }
    // The user's type has a say beside the tick, so the stored grant can differ from the click;
    // the read-back below shows what was stored.
    const bool granted = grantAfterClick(m_users->asString(kTipo), item->checkState() == Qt::Checked);
    atualizarestricao(m_session.DM()->database(), m_users->asString(kNome), item->text(), granted);
    filtrarestricao();
}

void UsersWindow::typeClicked(int id)
{
    if (id < 0 || id >= kTypes.size())
        return;
    // idClicked comes from a user's click and not from setChecked(), so a binder showing another
    // row does not end up here. If edit() returns false, the type stays unchanged.
    if (m_users->isEditing() || m_users->edit())
        m_users->setValue(kTipo, kTypes[id]);
    Restrito();
}

bool UsersWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name) {
        if (event->type() == QEvent::FocusIn) {
            // Entering the name opens the row for editing, except on an empty table or when an
            // edit or insert is already running.
            if (m_users->isOpen() && !m_users->isEditing() && !m_users->isEmpty())
                m_users->edit();
            m_nameOnEnter = m_users->asString(kNome);
        } else if (event->type() == QEvent::FocusOut) {
            nameLeft();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void UsersWindow::nameLeft()
{
    m_nameBinder->commit();
    if (!m_users->isEditing())
        return;
    const QString typed = m_name->text();
    if (m_users->asString(kNome) != typed)
        m_users->setValue(kNome, typed);
    const QString before = m_nameOnEnter;
    // Emptied before the save, so a nested focus loss, such as under the message, finds no rename
    // to do.
    m_nameOnEnter.clear();
    // A stored row is saved as soon as its changed name is left: "ALFA" retyped as "BETA" goes to
    // saveUser here. A new row, in Insert state, waits for a later save.
    if (!before.isEmpty() && before != typed && m_users->state() == Dataset::State::Edit) {
        const SaveResult r = saveUser(*m_users, m_password->text());
        if (r != SaveResult::Saved) {
            if (Prompter* p = m_session.prompter())
                p->information(QStringLiteral("Usuário já cadastrado"));
            // The refused name is undone in the row, then the dataset looks for the user who
            // already bears the typed name.
            m_users->cancel();
            m_users->locate(kNome, typed);
        } else {
            m_password->clear();
        }
    }
    Restrito();
}

bool UsersWindow::saveCurrent()
{
    // Nothing pending counts as saved, so callers may go on.
    if (!m_users->isOpen() || !m_users->isEditing())
        return true;
    if (m_users->asString(kNome) != m_name->text())
        m_users->setValue(kNome, m_name->text());
    const SaveResult r = saveUser(*m_users, m_password->text());
    if (r == SaveResult::Saved) {
        // The box serves one user after another: text left here would be handed over with the next
        // user saved.
        m_password->clear();
        return true;
    }
    if (Prompter* p = m_session.prompter())
        p->information(saveMessage(r));
    return false;
}

void UsersWindow::navigate(const QString& caption)
{
    // "Próximo" needs the UTF-16 literal: QLatin1String would read the two UTF-8 bytes of "ó" as
    // two characters and not match.
    if (caption == QLatin1String("Anterior") || caption == QStringLiteral("Próximo")) {
        if (!saveCurrent())
            return;
        if (caption == QLatin1String("Anterior"))
            m_users->prior();
        else
            m_users->next();
    } else if (caption == QLatin1String("Novo")) {
        if (!saveCurrent())
            return;
        if (m_users->append()) {
            presetNewUser(*m_users);
            m_password->clear();
        }
        m_name->setFocus();
        // Restrito() is not called here, so this branch does not run grantAllRights on the row
        // just begun.
        filtrarestricao();
        return;
    } else if (caption == QLatin1String("Exclui")) {
        // A row not yet stored is dropped without a question.
        if (m_users->state() == Dataset::State::Insert) {
            m_users->cancel();
        } else {
            Prompter* p = m_session.prompter();
            // Without a prompter there is no one to confirm, so nothing is deleted.
            if (m_users->isEmpty() || !p || !p->confirm(QStringLiteral("Vai excluir este usuário ?")))
                return;
            deleteUser(*m_users);
        }
        m_password->clear();
    } else if (caption == QLatin1String("Edita")) {
        if (!m_users->isEditing())
            m_users->edit();
    } else if (caption == QLatin1String("Grava")) {
        if (!saveCurrent())
            return;
    }
    Restrito();
}

void UsersWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// accept(), reject() and closing the window all end up here.
void UsersWindow::done(int result)
{
    // A pending change that cannot be saved is dropped; the window still closes.
    if (!m_users->isEditing() || saveUser(*m_users, m_password->text()) != SaveResult::Saved)
        m_users->cancel();
    m_password->clear();
    QSqlDatabase db = m_session.DM()->database();
    liberarestricao(db);
    if (!hasAdministrator(db)) {
        if (Prompter* p = m_session.prompter())
            p->information(QStringLiteral("Deve ser cadastrado pelo menos um usuário ADMINISTRADOR no sistema!"));
        // Without the call to QDialog::done the window stays open.
        return;
    }
    m_users->first();
    Restrito();
    // If Restrito() left the first row in edit, the row is stored, or dropped when the save is
    // refused. No password goes with it, as the box was cleared above.
    if (m_users->isEditing() && saveUser(*m_users, QString()) != SaveResult::Saved)
        m_users->cancel();
    QDialog::done(result);
}

void UsersWindow::bindFields()
{
    // Kept because nameLeft() commits this binder by hand.
    m_nameBinder = Bind::edit(m_name, m_users, kNome);
    Bind::radio(m_type, m_users, kTipo, {kTypes[0], kTypes[1], kTypes[2]});
    for (auto it = m_rights.constBegin(); it != m_rights.constEnd(); ++it)
        Bind::check(it.value(), m_users, it.key());
}
