/*
 * Runs the entity register as a modal dialog, with a register dataset of its own driven by a
 * RegisterEngine, a second dataset for searching, and the module's master data shown beside them.
 * SharedState carries values to and from the other windows: EntidadeAtual names the entity,
 * ItemEscolhido a picked type. Handlers that leave for another window first call lock() to post
 * the pending row, then set EntidadeAtual, call open() and reread what may have changed.
 * filtroentidade() ties the master data to the register's row. Renaming hangs on the key edit's
 * focus: entering records the name, leaving compares it and calls the engine.
 */
#include "EntityRegisterWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "CadastroPadrao.h"
#include "EntityContactsWindow.h"
#include "EntityDataWindow.h"
#include "EntityRegister.h"
#include "EntitySearchWindow.h"
#include "Prompter.h"
#include "ReferenceRegisters.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "data/DataModule.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "pairlists/AssignmentWindows.h"
#include "pairlists/PairListWindow.h"
#include "richedit/RichTextEdit.h"
#include "startup/SharedState.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kEntidade = QStringLiteral("ENTIDADE");

// Locked fields take the colour of hint windows, as every locked register shows them.
void paintLocked(QWidget* w, bool locked)
{
    w->setStyleSheet(locked ? QStringLiteral("background-color: palette(tooltip-base);")
                            : QStringLiteral("background-color: silver;"));
}

} // namespace

EntityRegisterWindow::EntityRegisterWindow(DataModule* registers, SharedState& state, QWidget* parent)
    : QDialog(parent)
    , m_module(registers)
    , m_state(state)
{
    const QSqlDatabase db = registers ? registers->database() : QSqlDatabase();
    // An unreadable schema does not stop the window from opening. The text left in m_schemaError
    // is what later makes keyEditLeft() undo a rename.
    const RegisterDeclaration decl = EntityRegister::declaration(db, &m_schemaError);
    // The register keeps a list of its own: the module's entity datasets stand on the contract in
    // hand's entity for the main window, and neither side may move or filter the other's.
    m_masterDataFilter = std::make_unique<SharedEntityFilter>(masterData());
    m_entities = std::make_unique<TableDataset>(decl.table, QStringList{decl.key});
    m_entities->setObjectName(QStringLiteral("TblEntidadesCadastro"));
    m_entities->setConnectionName(registers ? registers->connectionName() : QString());
    m_entities->setOrderBy(decl.key);
    m_entities->setRequired(decl.key);
    // The engine is given a bare pointer to m_entities. The header declares m_entities before
    // m_engine, so the engine is destroyed first; keep that order. entities() asks the engine for
    // its table and can be called from here on.
    m_engine = std::make_unique<RegisterEngine>(decl, m_entities.get(), db,
                                                registers ? registers->prompter() : nullptr);
    m_search = std::make_unique<TableDataset>(QStringLiteral("ENTIDADE"), QStringList{kEntidade});
    m_search->setObjectName(QStringLiteral("qBuscaEntidade"));
    m_search->setConnectionName(registers ? registers->connectionName() : QString());
    m_search->setFilter(QStringLiteral("upper(ENTIDADE) LIKE :BUSCA"));
    m_search->setOrderBy(kEntidade);
    m_search->setReadOnly(true);

    setObjectName(decl.formName);
    setWindowTitle(decl.caption);
    setModal(true);
    if (Dataset* t = entities(); t && !t->isOpen())
        t->open();
    // An empty text lists the entities without narrowing. This runs before build() and therefore
    // takes its text as an argument instead of reading the search edit, which does not exist yet.
    search(QString());
    m_readOnly = state.UsuarioTipo == QLatin1String("C");
    // Type "C" rules out changes whatever PermissaoCGS says, and type "A" allows them even when
    // PermissaoCGS is "N". For other types, "N" leaves adding possible but takes away editing and
    // deleting.
    m_mayChange = !m_readOnly
        && (state.UsuarioTipo == QLatin1String("A") || state.PermissaoCGS != QLatin1String("N"));
    if (m_readOnly)
        m_entities->setReadOnly(true);
    build();
    // The buttons are looked up by object name, so this has to follow build(). "Nova" depends on
    // m_readOnly alone, while "Exclui" and "Edita" need the stricter m_mayChange.
    if (auto* b = findChild<QPushButton*>(QStringLiteral("Nova")))
        b->setEnabled(!m_readOnly);
    if (auto* b = findChild<QPushButton*>(QStringLiteral("Exclui")))
        b->setEnabled(m_mayChange);
    m_edita->setEnabled(m_mayChange);
    resize(980, 640);
}

// Returns the opposite of its argument, so that a handler can write "if (refused(right)) return;".
// The warning is skipped when there is no prompter, but the refusal still holds. keyEditLeft()
// passes false just to show the message.
bool EntityRegisterWindow::refused(bool allowed)
{
    if (!allowed && m_engine->prompter())
        m_engine->prompter()->warning(QStringLiteral("Sem permissão para acessar este módulo"));
    return !allowed;
}

EntityRegisterWindow::~EntityRegisterWindow() = default;

Dataset* EntityRegisterWindow::entities() const
{
    return m_engine->table();
}

// This is the module's shared dataset, not one owned here, and it is null without a module. It
// does not depend on the engine, which lets the constructor hand it to m_masterDataFilter before
// the engine exists.
Dataset* EntityRegisterWindow::masterData() const
{
    return m_module ? m_module->dataset(QStringLiteral("TblDadosEntidade")) : nullptr;
}

void EntityRegisterWindow::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("CADASTRAMENTO DE ENTIDADES CONTRATUAIS"), this);
    title->setObjectName(QStringLiteral("titulo"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The order of the tabs is relied on elsewhere: index 0 is the information page that handlers
    // return to, and index 1 is the search page that the list's currentChanged handler tests for.
    m_pages->addTab(buildInformationPage(), QStringLiteral("Informações da entidade"));
    m_pages->addTab(buildSearchPage(), QStringLiteral("Entidades contratuais cadastradas"));
    layout->addWidget(m_pages, 1);

    // Enter moves to the next control; no button is pressed by it.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

QWidget* EntityRegisterWindow::buildInformationPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    Dataset* table = entities();
    Dataset* data = masterData();

    auto* form = new QGridLayout;
    m_keyEdit = new QLineEdit(page);
    m_keyEdit->setObjectName(QStringLiteral("chave"));
    m_keyEdit->setMaxLength(100);
    if (table)
        m_keyBinder = Bind::edit(m_keyEdit, table, kEntidade);
    // The focus events caught by eventFilter() mark the start and end of a rename, so without this
    // filter a changed name would never reach the engine's keyLeft().
    m_keyEdit->installEventFilter(this);
    form->addWidget(new QLabel(QStringLiteral("Entidade"), page), 0, 0);
    form->addWidget(m_keyEdit, 0, 1, 1, 5);

    m_type = new QComboBox(page);
    m_type->setObjectName(QStringLiteral("TIPO"));
    // A type may be typed freely, up to 30 characters, without being in the list. NoInsert keeps
    // Enter from adding the typed text to the list, which fillTypes() loads from TIPOENTIDADE.
    m_type->setEditable(true);
    m_type->setInsertPolicy(QComboBox::NoInsert);
    m_type->lineEdit()->setMaxLength(30);
    if (table) {
        m_typeBinder = Bind::edit(m_type->lineEdit(), table, QStringLiteral("TIPO"));
        // A type chosen from the list is a change of the row like a typed one.
        connect(m_type, &QComboBox::activated, this, [this, table](int index) {
            // lock() leaves the combo enabled and makes just its line edit read-only, so a choice
            // can still arrive here from the drop-down. This test keeps it from reaching a locked
            // row.
            if (m_locked || index < 0)
                return;
            if (table->isEditing() || table->edit())
                table->setValue(QStringLiteral("TIPO"), m_type->itemText(index));
        });
    }
    m_typePicker = new QToolButton(page);
    m_typePicker->setObjectName(QStringLiteral("SpeedButton1"));
    m_typePicker->setText(QStringLiteral("..."));
    m_typePicker->setToolTip(QStringLiteral("Tipos de entidade"));
    connect(m_typePicker, &QToolButton::clicked, this, &EntityRegisterWindow::typePickerClicked);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_type, 1);
    typeRow->addWidget(m_typePicker);
    form->addWidget(new QLabel(QStringLiteral("Tipo de entidade"), page), 1, 0);
    form->addLayout(typeRow, 1, 1, 1, 2);

    // The master data are shown here only; they are edited in "Dados cadastrais".
    auto display = [&](const QString& field, const QString& label, int row, int col, int span) {
        auto* e = new QLineEdit(page);
        e->setObjectName(field);
        ReadOnlyLook::apply(e);
        e->setFocusPolicy(Qt::ClickFocus);
        if (data)
            Bind::edit(e, data, field)->setReadOnly(true);
        // The label takes the given column and the edit starts one to its right. In row 2,
        // NOMEFANTASIA is labelled in column 0 and fills columns 1 and 2; CNPJCPF is labelled in
        // column 3 and fills columns 4 and 5.
        form->addWidget(new QLabel(label, page), row, col);
        form->addWidget(e, row, col + 1, 1, span);
    };
    display(QStringLiteral("NOMEFANTASIA"), QStringLiteral("NOME FANTASIA"), 2, 0, 2);
    display(QStringLiteral("CNPJCPF"), QStringLiteral("CNPJ/CPF"), 2, 3, 2);
    display(QStringLiteral("ENDERECO"), QStringLiteral("ENDEREÇO"), 3, 0, 5);
    display(QStringLiteral("COMPLEMENTO"), QStringLiteral("COMPLEMENTO"), 4, 0, 2);
    display(QStringLiteral("BAIRRO"), QStringLiteral("BAIRRO"), 4, 3, 2);
    display(QStringLiteral("CIDADE"), QStringLiteral("CIDADE"), 5, 0, 2);
    display(QStringLiteral("ESTADO"), QStringLiteral("UF"), 5, 3, 1);
    display(QStringLiteral("CEP"), QStringLiteral("CEP"), 6, 0, 1);
    display(QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE"), 6, 3, 2);
    auto* notes = new RichTextEdit(page);
    notes->setObjectName(QStringLiteral("OBSERVACOES"));
    ReadOnlyLook::apply(notes);
    if (data)
        (new RichTextBinder(notes, data, QStringLiteral("OBSERVACOES")))->setReadOnly(true);
    form->addWidget(new QLabel(QStringLiteral("OBSERVAÇÕES"), page), 7, 0, Qt::AlignTop);
    form->addWidget(notes, 7, 1, 1, 5);
    form->setColumnStretch(2, 1);
    form->setColumnStretch(5, 1);
    form->setRowStretch(7, 1);
    layout->addLayout(form, 1);

    auto* buttons = new QGridLayout;
    auto button = [&](const QString& text, const char* name, int row, int col, void (EntityRegisterWindow::*slot)()) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b, row, col);
        return b;
    };
    button(QStringLiteral("Dados cadastrais"), "sBitBtn1", 0, 0, &EntityRegisterWindow::masterDataClicked);
    button(QStringLiteral("Nova"), "Nova", 0, 1, &EntityRegisterWindow::newEntity);
    button(QStringLiteral("Exclui"), "Exclui", 0, 2, &EntityRegisterWindow::deleteEntity);
    button(QStringLiteral("Mostra"), "Mostra", 0, 3, &EntityRegisterWindow::showSearchClicked);
    button(QStringLiteral("Tributos da entidade"), "sBitBtn5", 1, 0, &EntityRegisterWindow::taxesClicked);
    button(QStringLiteral("Cadastra contatos da entidade"), "sBitBtn6", 1, 1, &EntityRegisterWindow::contactsClicked);
    m_edita = button(QStringLiteral("Edita"), "Edita", 1, 2, &EntityRegisterWindow::unlock);
    // "Trava" is built apart from the helper because lock() returns a bool and does not fit the
    // helper's void slot type. It shares cell (1, 2) with "Edita"; lock() and unlockFields() show
    // one and hide the other.
    m_trava = new QPushButton(QStringLiteral("Trava"), page);
    m_trava->setObjectName(QStringLiteral("Trava"));
    connect(m_trava, &QPushButton::clicked, this, [this] { lock(); });
    buttons->addWidget(m_trava, 1, 2);
    auto* close = new QPushButton(QStringLiteral("Fecha"), page);
    close->setObjectName(QStringLiteral("Fecha"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close, 1, 3);
    layout->addLayout(buttons);
    fillTypes();
    return page;
}

QWidget* EntityRegisterWindow::buildSearchPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Busca entidade"), page);
    m_searchEdit = new QLineEdit(page);
    m_searchEdit->setObjectName(QStringLiteral("BuscaEntidade"));
    label->setBuddy(m_searchEdit);
    row->addWidget(label);
    row->addWidget(m_searchEdit, 1);
    layout->addLayout(row);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &EntityRegisterWindow::search);

    m_searchGrid = new QTableView(page);
    m_searchGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_searchGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_searchGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_searchGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_searchGrid->verticalHeader()->hide();
    m_searchGrid->horizontalHeader()->setStretchLastSection(true);
    DatasetGridBinding::bind(m_searchGrid, m_search.get());
    // The row number comes from the grid's model and is passed on to m_search->moveTo(), so the
    // grid must keep the order of the dataset.
    connect(m_searchGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { pickFromSearch(index.row()); });
    // Moving in the list makes the row the entity in hand, without moving the register.
    connect(m_search.get(), &Dataset::currentChanged, this, [this](int row) {
        // Moves count only while the search page is in front. A search() run with the information
        // page showing, as after a rename, must not replace the entity the register stands on.
        if (row >= 0 && m_pages && m_pages->currentIndex() == 1)
            m_state.EntidadeAtual = m_search->asString(kEntidade);
    });
    layout->addWidget(m_searchGrid, 1);

    auto* close = new QPushButton(QStringLiteral("Fecha"), page);
    close->setObjectName(QStringLiteral("Fecha2"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    return page;
}

void EntityRegisterWindow::fillTypes()
{
    if (!m_module || !m_type)
        return;
    // The text is kept aside because refilling an editable combo changes what its edit shows.
    // Putting it back also preserves a type that TIPOENTIDADE does not list. If the query fails,
    // the list ends up empty but the text stays.
    const QString current = m_type->lineEdit()->text();
    QStringList types;
    QSqlQuery q(m_module->database());
    q.setForwardOnly(true);
    if (Database::exec(q, QStringLiteral("select TIPO from TIPOENTIDADE order by TIPO")))
        while (q.next())
            types << q.value(0).toString();
    const QSignalBlocker block(m_type);
    m_type->clear();
    m_type->addItems(types);
    m_type->lineEdit()->setText(current);
}

QString EntityRegisterWindow::currentEntity() const
{
    // The name is read from the row, not from the edit, so text still being typed counts only
    // after the key binder's commit(). An empty register gives an empty string, which callers take
    // to mean that there is no entity.
    Dataset* t = entities();
    return t && !t->isEmpty() ? t->asString(kEntidade) : QString();
}

void EntityRegisterWindow::search(const QString& text)
{
    m_search->close();
    // The text is raised to upper case to match the filter's upper(ENTIDADE): typing "sil" gives
    // "%SIL%", which finds the letters anywhere in the name. An empty text gives "%%", which
    // matches names of any length.
    m_search->setParam(QStringLiteral("BUSCA"), QStringLiteral("%") + text.toUpper() + QStringLiteral("%"));
    m_search->setDisplayFields({kEntidade, QStringLiteral("TIPO")});
    m_search->open(Dataset::ErrorPolicy::Quiet);
    m_search->setFieldLabel(kEntidade, QStringLiteral("Entidade"));
    m_search->setFieldLabel(QStringLiteral("TIPO"), QStringLiteral("Tipo"));
    m_search->setDisplayWidth(kEntidade, 60);
}

void EntityRegisterWindow::pickFromSearch(int row)
{
    if (!m_search->moveTo(row))
        return;
    // The name is taken before lock(), and the register moves only after lock() succeeds. A
    // pending row that cannot be stored therefore stays in hand, with the search page still in
    // front.
    const QString name = m_search->asString(kEntidade);
    if (!lock())
        return;
    if (Dataset* t = entities())
        t->locate(kEntidade, name);
    m_state.EntidadeAtual = name;
    filtroentidade();
    m_pages->setCurrentIndex(0);
}

void EntityRegisterWindow::filtroentidade()
{
    // The register's row wins here: a value put in EntidadeAtual beforehand is overwritten, so
    // callers that want another entity must locate() it first.
    m_state.EntidadeAtual = currentEntity();
    Dataset* data = masterData();
    if (!data)
        return;
    // Unposted changes to the master data are dropped. The dataset is closed before the parameter
    // changes and then opened again, so the fields shown come from a fresh read for this entity.
    if (data->isEditing())
        data->cancel();
    data->close();
    data->setParam(kEntidade, m_state.EntidadeAtual);
    data->open(Dataset::ErrorPolicy::Quiet);
}

bool EntityRegisterWindow::lock()
{
    Dataset* t = entities();
    if (t && t->isEditing()) {
        // The binders hand over typed text before the row is examined; otherwise the last edit
        // could be missed by isModified() and lost in the cancel() below. When the row is not
        // being edited, all this is skipped, so locking twice does no harm.
        if (m_keyBinder)
            m_keyBinder->commit();
        if (m_typeBinder)
            m_typeBinder->commit();
        // A row that cannot be stored keeps the window open for correction; the reason was shown.
        if (t->isModified() || t->state() == Dataset::State::Insert) {
            if (!t->post())
                return false;
        } else {
            // An existing row opened for editing but left unchanged is cancelled, so nothing is
            // written for it. A new row goes to post() even when untouched.
            t->cancel();
        }
    }
    // This is reached only once nothing is pending. A failed post() has already returned, leaving
    // m_locked and the fields as they were so the user can correct the row.
    m_locked = true;
    if (m_keyBinder)
        m_keyBinder->setReadOnly(true);
    if (m_typeBinder)
        m_typeBinder->setReadOnly(true);
    m_keyEdit->setReadOnly(true);
    m_type->setEnabled(true);
    m_type->lineEdit()->setReadOnly(true);
    paintLocked(m_keyEdit, true);
    paintLocked(m_type, true);
    m_typePicker->setEnabled(false);
    m_edita->show();
    m_trava->hide();
    return true;
}

void EntityRegisterWindow::unlock()
{
    // The button is disabled for users without the right, but this method is public, so the right
    // is tested here as well.
    if (refused(m_mayChange))
        return;
    unlockFields();
}

// Lifts the lock without testing any right. It is separate from unlock() because newEntity() needs
// it for users who may add an entity but not change existing ones; a new caller must test the
// right itself.
void EntityRegisterWindow::unlockFields()
{
    m_locked = false;
    if (m_keyBinder)
        m_keyBinder->setReadOnly(false);
    if (m_typeBinder)
        m_typeBinder->setReadOnly(false);
    m_keyEdit->setReadOnly(false);
    m_type->lineEdit()->setReadOnly(false);
    paintLocked(m_keyEdit, false);
    paintLocked(m_type, false);
    m_typePicker->setEnabled(true);
    m_edita->hide();
    m_trava->show();
}

void EntityRegisterWindow::newEntity()
{
    Dataset* data = masterData();
    if (data) {
        if (data->isEditing())
            data->cancel();
        data->close();
    }
    // Adding is refused only to read-only users, hence m_readOnly and not m_mayChange. lock() then
    // settles the pending row, so a new one is not started over unsaved changes.
    if (refused(!m_readOnly) || !lock())
        return;
    // This must come after lock(), which has just made the fields read-only, and before the focus
    // is set, since eventFilter() ignores the key edit while m_locked holds.
    unlockFields();
    if (m_engine->newRow()) {
        m_pages->setCurrentIndex(0);
        m_keyEdit->setFocus();
    }
}

void EntityRegisterWindow::deleteEntity()
{
    if (refused(m_mayChange))
        return;
    Dataset* t = entities();
    // A name typed into an existing row is handed over before the engine is asked to delete. A row
    // still being inserted is left out of this commit.
    if (t && t->isEditing() && t->state() != Dataset::State::Insert && m_keyBinder)
        m_keyBinder->commit();
    const bool removed = m_engine->removeCurrent();
    // This runs whether or not the row was removed, so EntidadeAtual and the master data match the
    // row on which the register now stands.
    filtroentidade();
    // A refused deletion leaves the row as the user had it.
    if (removed)
        lock();
}

void EntityRegisterWindow::masterDataClicked()
{
    // Without this commit, a name just typed for a new entity would not be in the row yet, and the
    // test below would take it as missing.
    if (m_keyBinder && !m_locked)
        m_keyBinder->commit();
    // A new row without a name cannot be stored, so it is asked for before the lock tries to.
    if (currentEntity().isEmpty()) {
        m_engine->prompter()->information(QStringLiteral(
            "Clique em NOVA ENTIDADE para cadastrar a entidade,\napós pode clicar em DADOS CADASTRAIS."));
        return;
    }
    if (!lock())
        return;
    // The first call puts EntidadeAtual and the shared master data on the entity about to be
    // edited. The second rereads the data after the window closes, so the read-only fields show
    // what was stored.
    filtroentidade();
    open(QStringLiteral("TForm10"));
    filtroentidade();
}

void EntityRegisterWindow::showSearchClicked()
{
    if (!lock())
        return;
    // EntidadeAtual carries the choice both ways: it goes in as the row's entity, and whatever it
    // holds on return is located in the register. filtroentidade() then sets it again from the row
    // actually reached.
    m_state.EntidadeAtual = currentEntity();
    open(QStringLiteral("TForm30"));
    if (Dataset* t = entities())
        t->locate(kEntidade, m_state.EntidadeAtual);
    filtroentidade();
}

void EntityRegisterWindow::taxesClicked()
{
    if (!lock())
        return;
    // The window receives the entity through m_state, so this is set after lock(), which may just
    // have stored a new name. With an empty register there is nothing to attach taxes to, and no
    // window opens.
    m_state.EntidadeAtual = currentEntity();
    if (m_state.EntidadeAtual.isEmpty())
        return;
    open(QStringLiteral("TForm39"));
}

void EntityRegisterWindow::contactsClicked()
{
    if (!lock())
        return;
    // As with the taxes, the name is read after the pending row is stored, and an empty one stops
    // here.
    m_state.EntidadeAtual = currentEntity();
    if (m_state.EntidadeAtual.isEmpty())
        return;
    open(QStringLiteral("TForm12"));
}

void EntityRegisterWindow::typePickerClicked()
{
    Dataset* t = entities();
    if (!t || m_locked)
        return;
    const QString before = t->isEmpty() ? QString() : t->asString(QStringLiteral("TIPO"));
    // The row's type goes in as the starting value, so an unchanged value on return means there is
    // nothing to write, and the row is not put into editing. For a row of type "A", a return value
    // of "A" changes nothing and "B" is set.
    m_state.ItemEscolhido = before;
    open(QStringLiteral("TForm49"));
    // The drop-down is reloaded even when no type was picked, because the types' own register may
    // have altered TIPOENTIDADE.
    fillTypes();
    if (m_state.ItemEscolhido != before && (t->isEditing() || t->edit()))
        t->setValue(QStringLiteral("TIPO"), m_state.ItemEscolhido);
}

void EntityRegisterWindow::open(const QString& formName)
{
    // A replacement set in openWindow takes over for all form names. Otherwise the windows below
    // run through exec(), which returns once they close, so callers can read the shared state
    // straight afterwards. An unknown name opens nothing.
    if (openWindow) {
        openWindow(formName, this);
        return;
    }
    if (formName == QLatin1String("TForm10")) {
        EntityDataWindow w(m_module, m_state, this);
        w.exec();
    } else if (formName == QLatin1String("TForm30")) {
        EntitySearchWindow w(m_module ? m_module->database() : QSqlDatabase(), m_state, this);
        w.exec();
    } else if (formName == QLatin1String("TForm12")) {
        EntityContactsWindow w(m_module, m_state, this);
        w.exec();
    } else if (formName == QLatin1String("TForm39")) {
        std::unique_ptr<PairListWindow> w(createEntityTaxesWindow(m_state, m_module->connectionName(), this));
        DataModule* module = m_module;
        // The module pointer is copied into the callback, which therefore does not depend on this
        // window.
        w->openRegister = [module](QWidget* parent) {
            CadastroPadrao reg(ReferenceRegisters::byForm(QStringLiteral("TForm33")), module, parent);
            reg.exec();
        };
        w->exec();
    } else if (formName == QLatin1String("TForm49")) {
        // The entity types' register; a double click picks the type and closes it.
        CadastroPadrao reg(ReferenceRegisters::byForm(QStringLiteral("TForm49")), m_module, this);
        Dataset* types = reg.engine().table();
        // The lambda holds reg by reference. Making reg the connection's context ties the two
        // together, so the handler is not called after reg is gone.
        connect(reg.grid(), &QTableView::doubleClicked, &reg, [this, &reg, types] {
            if (types && !types->isEmpty()) {
                m_state.ItemEscolhido = types->asString(QStringLiteral("TIPO"));
                reg.accept();
            }
        });
        reg.exec();
    }
}

void EntityRegisterWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The same window can be shown again after closing, so the flag set by done() is cleared;
    // otherwise eventFilter() would go on ignoring the key edit.
    m_closing = false;
    Dataset* t = entities();
    if (t) {
        if (t->isOpen())
            t->refresh();
        else
            t->open();
        // The locate must come before filtroentidade(), which replaces EntidadeAtual with the name
        // in the register's row. Done the other way round, the entity asked for by the opener
        // would be lost.
        t->locate(kEntidade, m_state.EntidadeAtual);
    }
    search(m_searchEdit->text());
    filtroentidade();
    lock();
    m_pages->setCurrentIndex(0);
}

void EntityRegisterWindow::keyEditLeft()
{
    // The typed name has to be in the row before the comparisons below. If "ALFA" was recorded on
    // entry and "BETA" typed, the row now holds "BETA" while m_enteredKey still holds "ALFA",
    // which a refusal writes back.
    if (m_keyBinder)
        m_keyBinder->commit();
    const QString before = m_enteredKey;
    Dataset* t = entities();
    // Without the list of tables a rename would leave every reference behind: refuse it.
    if (!m_schemaError.isEmpty() && t && t->state() == Dataset::State::Edit && !before.isEmpty()
        && t->asString(kEntidade) != before) {
        m_engine->prompter()->warning(
            QStringLiteral("Não foi possível ler as tabelas que citam a entidade. O nome não foi alterado."));
        t->setValue(kEntidade, before);
        return;
    }
    // A new row takes its first name; only an existing entity's rename needs the right.
    if (!m_mayChange && t && t->state() == Dataset::State::Edit && !before.isEmpty()
        && t->asString(kEntidade) != before) {
        refused(false);
        t->setValue(kEntidade, before);
        return;
    }
    // keyLeft() completes what keyEntered() began when the edit gained the focus, so the two calls
    // must stay paired.
    const RegisterEngine::KeyOutcome outcome = m_engine->keyLeft();
    if (outcome == RegisterEngine::KeyOutcome::Renamed) {
        // The search list is a dataset of its own and would go on showing the old name until
        // reopened. The text in the search edit is reused, so the user's narrowing is kept.
        search(m_searchEdit->text());
        if (entityRenamed)
            entityRenamed(before, currentEntity());
    }
    filtroentidade();
}

void EntityRegisterWindow::keyEditEntered()
{
    // This window keeps its own copy of the name, besides what the engine is told, for undoing a
    // refused rename and for reporting the old name to entityRenamed.
    m_enteredKey = currentEntity();
    m_engine->keyEntered();
}

void EntityRegisterWindow::keyPressEvent(QKeyEvent* event)
{
    // The key is consumed here and not passed to QDialog, which would use it to press a default
    // button. Moving on from the key edit also takes its focus away, so Enter there sets off
    // keyEditLeft().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool EntityRegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Focus changes are ignored under the lock, where the name cannot be changed, and during
    // closing, when done() has already dealt with the key. The event is still passed on, so the
    // edit behaves normally.
    if (watched == m_keyEdit && !m_closing && !m_locked) {
        if (event->type() == QEvent::FocusIn)
            keyEditEntered();
        else if (event->type() == QEvent::FocusOut)
            keyEditLeft();
    }
    return QDialog::eventFilter(watched, event);
}

void EntityRegisterWindow::done(int result)
{
    // The flag is raised before anything else, so a second call during closing goes straight to
    // QDialog::done(), and the focus lost on closing does not handle the key again.
    if (!m_closing) {
        m_closing = true;
        // With the filter now silent, a name still being edited is handled by hand. It must
        // precede lock(), which would post the new name as a plain change without the rename
        // checks or the engine's keyLeft().
        if (m_keyEdit->hasFocus() && !m_locked)
            keyEditLeft();
        // Closing stores what can be stored; a row that cannot be is dropped, its reason shown.
        if (!lock()) {
            if (Dataset* t = entities())
                t->cancel();
        }
        m_search->close();
    }
    QDialog::done(result);
}
