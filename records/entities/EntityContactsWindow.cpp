/*
 * Builds a modal dialog to browse and edit the contacts of the entity held in SharedState. The
 * constructor reopens the contacts dataset for that entity, then builds a list and a form that are
 * both bound to this one dataset. Adding, searching and opening the gifts window first post a
 * pending edit and stop when the post fails; closing cancels such an edit instead. ENTIDADE is
 * written when a row is added and checked again when the name edit loses the focus. Without a
 * contacts dataset the window still opens, with its controls unbound.
 */
#include "EntityContactsWindow.h"

#include "GiftsWindow.h"
#include "Prompter.h"
#include "EntityRegister.h"
#include "binders/FieldBinders.h"
#include "data/DataModule.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/SharedState.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kNome = QStringLiteral("NOME");

// A labelled edit bound to the contact's field; short codes get an edit of their own size.
QLineEdit* addEdit(Dataset* contacts, QWidget* box, QGridLayout* g, const QString& field, const QString& label, int row,
                   int col, int span)
{
    auto* e = new QLineEdit(box);
    // editor() looks the control up by this name in upper case, so the field name passed in has to
    // be upper case too.
    e->setObjectName(field);
    if (contacts) {
        Bind::edit(e, contacts, field);
        // The column size limits what can be typed; with a size of 0 or an unknown field the edit
        // keeps its default limit. For the width, a size of 2 gives room for 6 digits and a size
        // of 9 for 13; from 10 up the layout decides.
        if (const Field* fd = contacts->field(field); fd && fd->size > 0) {
            e->setMaxLength(fd->size);
            // Short codes (UF, CEP, extension) get an edit of their own size.
            if (fd->size <= 9)
                e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (fd->size + 4));
        }
    }
    // The label stands at col and the edit starts at col + 1. NOME, at column 0 with a span of 3,
    // fills columns 1 to 3, which leaves column 4 for the next label.
    g->addWidget(new QLabel(label, box), row, col);
    g->addWidget(e, row, col + 1, 1, span);
    return e;
}

// Date fields are bound through the control's own data source and field name instead of
// Bind::edit, and take a single column after the label.
void addDate(Dataset* contacts, QWidget* box, QGridLayout* g, const QString& field, const QString& label, int row, int col)
{
    auto* d = new TXDBDateEdit(box);
    d->setObjectName(field);
    if (contacts) {
        d->setDataSource(contacts);
        d->setDataField(field);
    }
    g->addWidget(new QLabel(label, box), row, col);
    g->addWidget(d, row, col + 1);
}
} // namespace

EntityContactsWindow::EntityContactsWindow(DataModule* registers, SharedState& state, QWidget* parent)
    : QDialog(parent)
    , m_module(registers)
    , m_state(state)
{
    setObjectName(QStringLiteral("TForm12"));
    setWindowTitle(QStringLiteral("Cadastramento de Contatos da entidade"));
    setModal(true);
    m_contacts = registers ? registers->dataset(QStringLiteral("tblContatos")) : nullptr;
    m_filter = std::make_unique<SharedEntityFilter>(m_contacts);
    if (m_contacts) {
        // The parameter is set while the dataset is closed, so that the open that follows runs for
        // the entity in hand even if the contacts of another one were open before.
        m_contacts->close();
        m_contacts->setParam(kEntidade, state.EntidadeAtual);
        m_contacts->open(Dataset::ErrorPolicy::Quiet);
    }

    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    // Only creates m_grid and binds it; it has to run before the layout takes the pointer.
    buildGrid();
    layout->addWidget(m_grid);
    layout->addLayout(buildFields(), 1);
    layout->addLayout(buildButtons());
    resize(960, 640);
}

// The title and the entity in hand.
void EntityContactsWindow::buildHeader(QVBoxLayout* layout)
{
    auto* title = new QLabel(QStringLiteral("CADASTRAMENTO DE CONTATOS DA ENTIDADE"), this);
    title->setObjectName(QStringLiteral("titulo"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);
    auto* entity = new QLabel(m_state.EntidadeAtual, this);
    entity->setObjectName(QStringLiteral("EntidadeCabecalho"));
    QFont ef = entity->font();
    ef.setBold(true);
    entity->setFont(ef);
    layout->addWidget(entity);
}

void EntityContactsWindow::buildGrid()
{
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMaximumHeight(190);
    if (m_contacts) {
        // The list names the contact and the ways to reach him; the form below has the rest.
        const QStringList shown{kNome, QStringLiteral("FUNCAO"), QStringLiteral("TELEFONE"), QStringLiteral("RAMAL"),
                                QStringLiteral("FAX"), QStringLiteral("CELULAR")};
        const QStringList titles{QStringLiteral("Nome"), QStringLiteral("Função"), QStringLiteral("Telefone"),
                                 QStringLiteral("Ramal"), QStringLiteral("FAX"), QStringLiteral("Celular")};
        // The three lists go together by position: index 3 is RAMAL, titled "Ramal", with width 6.
        // A column added to one needs its entry in the other two, since the loops count by the
        // first alone.
        for (int i = 0; i < shown.size(); ++i)
            m_contacts->setFieldLabel(shown.at(i), titles.at(i));
        m_contacts->setDisplayFields(shown);
        const int widths[] = {28, 18, 14, 6, 14, 14};
        for (int i = 0; i < shown.size(); ++i)
            m_contacts->setDisplayWidth(shown.at(i), widths[i]);
        DatasetGridBinding::bind(m_grid, m_contacts);
    }
}

// The contact's fields, with the spouse's in a box of their own.
QGridLayout* EntityContactsWindow::buildFields()
{
    auto* grid = new QGridLayout;
    m_name = addEdit(m_contacts, this, grid, kNome, QStringLiteral("Nome"), 0, 0, 3);
    // Lets eventFilter() see the name edit lose the focus.
    m_name->installEventFilter(this);
    addEdit(m_contacts, this, grid, QStringLiteral("FUNCAO"), QStringLiteral("Função"), 0, 4, 1);
    addEdit(m_contacts, this, grid, QStringLiteral("TELEFONE"), QStringLiteral("Telefone"), 1, 0, 1);
    addEdit(m_contacts, this, grid, QStringLiteral("RAMAL"), QStringLiteral("Ramal"), 1, 2, 1);
    addEdit(m_contacts, this, grid, QStringLiteral("FAX"), QStringLiteral("FAX"), 1, 4, 1);
    addEdit(m_contacts, this, grid, QStringLiteral("CELULAR"), QStringLiteral("Celular"), 2, 0, 1);
    addEdit(m_contacts, this, grid, QStringLiteral("EMAIL"), QStringLiteral("E-mail"), 2, 2, 3);
    addDate(m_contacts, this, grid, QStringLiteral("DTANIVER"), QStringLiteral("Dt Aniversário"), 3, 0);
    addEdit(m_contacts, this, grid, QStringLiteral("HOBBY"), QStringLiteral("Hobby"), 3, 2, 3);
    addEdit(m_contacts, this, grid, QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), 4, 0, 5);
    addEdit(m_contacts, this, grid, QStringLiteral("BAIRRO"), QStringLiteral("Bairro"), 5, 0, 1);
    addEdit(m_contacts, this, grid, QStringLiteral("CIDADE"), QStringLiteral("Cidade"), 5, 2, 1);
    QLineEdit* uf = addEdit(m_contacts, this, grid, QStringLiteral("ESTADO"), QStringLiteral("UF"), 5, 4, 1);
    // textEdited is emitted for the user's typing and not for setText(), so the handler does not
    // call itself.
    connect(uf, &QLineEdit::textEdited, uf, [uf](const QString& t) { uf->setText(t.toUpper()); });
    addEdit(m_contacts, this, grid, QStringLiteral("CEP"), QStringLiteral("CEP"), 6, 0, 1);
    // The group box has a grid of its own, so its rows and columns start again at 0; the box as a
    // whole then spans the six columns of the outer grid.
    auto* married = new QGroupBox(QStringLiteral("Se casado (a) informar..."), this);
    auto* mg = new QGridLayout(married);
    addEdit(m_contacts, married, mg, QStringLiteral("ESPOSA"), QStringLiteral("Nome cônjuge"), 0, 0, 3);
    addDate(m_contacts, married, mg, QStringLiteral("ANIVCASA"), QStringLiteral("Anivers. casamento"), 1, 0);
    addDate(m_contacts, married, mg, QStringLiteral("DTANIVESPOSA"), QStringLiteral("Anivers. cônjuge"), 1, 2);
    mg->setColumnStretch(1, 1);
    mg->setColumnStretch(3, 1);
    grid->addWidget(married, 7, 0, 1, 6);
    // The controls sit in the odd columns and share the spare width; the label columns 0, 2 and 4
    // stay as narrow as their text.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    return grid;
}

QHBoxLayout* EntityContactsWindow::buildButtons()
{
    auto* bottom = new QHBoxLayout;
    // The action is a pointer to a Dataset method, such as &Dataset::prior, called on m_contacts
    // at the click. Without a dataset the click does nothing.
    auto nav = [&](const QString& text, const QString& name, const QString& tip, auto action) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(name);
        b->setToolTip(tip);
        connect(b, &QToolButton::clicked, this, [this, action] {
            if (m_contacts)
                (m_contacts->*action)();
        });
        bottom->addWidget(b);
    };
    nav(QStringLiteral("<"), QStringLiteral("Anterior"), QStringLiteral("Registro anterior"), &Dataset::prior);
    nav(QStringLiteral(">"), QStringLiteral("Proximo"), QStringLiteral("Próximo registro"), &Dataset::next);
    bottom->addStretch(1);
    auto button = [&](const QString& text, const QString& name, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        // A push button in a dialog is by default a candidate for the Enter key; here Enter
        // belongs to keyPressEvent(), which moves the focus.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Novo"), QStringLiteral("Novo"), {}), &QPushButton::clicked, this,
            &EntityContactsWindow::newContact);
    connect(button(QStringLiteral("Localiza"), QStringLiteral("Localiza"), QStringLiteral("Localiza contato")),
            &QPushButton::clicked, this, &EntityContactsWindow::locateContact);
    connect(button(QStringLiteral("Exclui"), QStringLiteral("Exclui"), {}), &QPushButton::clicked, this,
            &EntityContactsWindow::deleteContact);
    m_gifts = button(QStringLiteral("Brindes"), QStringLiteral("Brindes"), {});
    // Any setting other than exactly "S" hides the button, but it still exists, so giftsButton()
    // has something to return.
    m_gifts->setVisible(m_state.ConfigBrinde == QLatin1String("S"));
    connect(m_gifts, &QPushButton::clicked, this, [this] {
        // A contact being edited is stored before its gifts are opened; if the post fails, the
        // gifts window does not open.
        if (m_contacts && m_contacts->isEditing() && !m_contacts->post())
            return;
        // Looked up at the click and not at construction, so the hook can be set once the window
        // exists.
        if (openGifts) {
            openGifts(this);
            return;
        }
        // exec() returns only when the gifts window is closed, so the window can live on the
        // stack.
        GiftsWindow w(m_module, m_state, this);
        w.exec();
    });
    connect(button(QStringLiteral("Fecha"), QStringLiteral("Fecha"), {}), &QPushButton::clicked, this, &QDialog::accept);
    return bottom;
}

// Defined here, where SharedEntityFilter is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
EntityContactsWindow::~EntityContactsWindow() = default;

// The module's own prompter goes first; the shared instance stands in when there is no module or
// the module has none.
Prompter* EntityContactsWindow::prompter() const
{
    Prompter* p = m_module ? m_module->prompter() : nullptr;
    return p ? p : Prompter::instance();
}

// Accepts the field name in any case and returns null when no edit has that name.
QLineEdit* EntityContactsWindow::editor(const QString& field) const
{
    return findChild<QLineEdit*>(field.toUpper());
}

void EntityContactsWindow::newContact()
{
    if (!m_contacts || !m_contacts->isOpen())
        return;
    // The row being edited has to be stored before another is appended; a failed post leaves the
    // user on it.
    if (m_contacts->isEditing() && !m_contacts->post())
        return;
    if (!m_contacts->append())
        return;
    // Goes to the row just appended, so it must follow append(). The form has no edit for
    // ENTIDADE, so the user could not fill it in.
    m_contacts->setValue(kEntidade, m_state.EntidadeAtual);
    m_name->setFocus();
}

void EntityContactsWindow::locateContact()
{
    if (!m_contacts)
        return;
    // Cancelling the input box gives an empty string, which ends the search just as an empty name
    // does.
    const QString name = askContact ? askContact(this)
                                    : QInputDialog::getText(this, QStringLiteral("Localiza contato"), QStringLiteral("Contato"));
    if (name.isEmpty())
        return;
    // A successful locate moves to another row, so the pending edit is stored first.
    if (m_contacts->isEditing() && !m_contacts->post())
        return;
    if (m_contacts->locate(kNome, name))
        return;
    // Not among this entity's contacts: say whose it is, when it is anyone's.
    QSqlQuery q(m_module->database());
    q.setForwardOnly(true);
    // Searches the table across all entities, where the dataset was opened for one. Only the first
    // row is read: a name found under entities "B" and "A" is reported as belonging to "A".
    q.prepare(QStringLiteral("select ENTIDADE from CONTATOS where NOME = ? order by ENTIDADE"));
    q.addBindValue(name);
    if (Database::exec(q) && q.next())
        prompter()->information(QStringLiteral("Contato é da entidade ") + q.value(0).toString());
    else
        prompter()->information(QStringLiteral("Contato não encontrado"));
}

void EntityContactsWindow::deleteContact()
{
    // A missing dataset is treated like an empty list, so the code below can use m_contacts
    // freely.
    if (!m_contacts || m_contacts->isEmpty()) {
        prompter()->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    if (!prompter()->confirm(QStringLiteral("Vai excluir este contato")))
        return;
    // A contact still being inserted has no stored row to remove, so dropping the insertion is
    // enough.
    if (m_contacts->state() == Dataset::State::Insert)
        m_contacts->cancel();
    else
        m_contacts->remove();
}

// Rearms done(), so that a window shown a second time deals with its pending edit again.
void EntityContactsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_closing = false;
}

// Makes Enter work like Tab. The key is not passed on to QDialog, which would use it to press a
// default button.
void EntityContactsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs when the name edit, if filled, loses the focus. The row is brought into edit state before
// ENTIDADE is written, and nothing is written if the edit is not granted or the value is already
// right. The event itself goes on to the base class, so the focus change is not held back.
bool EntityContactsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A contact always belongs to the entity in hand, whatever row the user started from.
    if (watched == m_name && event->type() == QEvent::FocusOut && m_contacts && !m_name->text().isEmpty()
        && m_contacts->isOpen() && !m_contacts->isEmpty()) {
        if (m_contacts->isEditing() || m_contacts->edit())
            if (m_contacts->value(kEntidade).toString() != m_state.EntidadeAtual)
                m_contacts->setValue(kEntidade, m_state.EntidadeAtual);
    }
    return QDialog::eventFilter(watched, event);
}

// Settles a pending edit once per showing, before the dialog closes: it is posted, or cancelled
// when the post fails, so a refused value does not keep the window open. A repeated call skips
// this and goes straight to QDialog::done().
void EntityContactsWindow::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        if (m_contacts && m_contacts->isEditing() && !m_contacts->post())
            m_contacts->cancel();
    }
    QDialog::done(result);
}
