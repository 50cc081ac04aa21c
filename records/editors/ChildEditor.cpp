/*
 * Builds a modal record editor from a declaration and governs the row being edited in its dataset.
 * Showing the window opens the dataset on the session's scope values and picks the starting row;
 * binders then carry data between controls and dataset. An event filter turns Enter into a focus
 * move, and focus changes into the key and unique rules. New rows are filled from a dataset
 * signal, however they were begun. Closing stores the pending row first and can be refused, while
 * a row begun by merely entering a field is dropped.
 */
#include "ChildEditor.h"

#include "FieldRefusals.h"

#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "data/DM.h"
#include "data/PendingRow.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "lookupcombo/XDBLookUp.h"
#include "numedit/DBNumEdit.h"
#include "richedit/RichTextEdit.h"
#include "startup/ErrorTranslation.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace EditorScope {

// The functions run each time the scope is asked for, so the scope follows the session's current
// contract, not the one current when the declaration was made.
QList<EditorScopeColumn> contract()
{
    return {{QStringLiteral("ANO"), [](Session& s) { return QVariant(s.state.AnoAtual); }},
            {QStringLiteral("CONTRATO"), [](Session& s) { return QVariant(s.state.ContratoAtual); }},
            {QStringLiteral("ENTIDADE"), [](Session& s) { return QVariant(s.state.EntidadeAtual); }}};
}

QList<EditorScopeColumn> entity()
{
    return {{QStringLiteral("ENTIDADE"), [](Session& s) { return QVariant(s.state.EntidadeAtual); }}};
}

// scopeValues() collects the columns in a map, so a column in `more` with the same name as a
// contract column replaces its value.
QList<EditorScopeColumn> contractPlus(const QList<EditorScopeColumn>& more)
{
    return contract() + more;
}

} // namespace EditorScope

namespace {

// Text made up of spaces counts as blank too, so the unique rule does not search for it.
bool isBlank(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString());
    return l;
}

// Without focus the line stays out of the Enter and Tab walk, and its read-only binder keeps the
// user from changing the row it shows.
QLineEdit* readOnlyLine(Dataset* d, const QString& field, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(field);
    e->setFocusPolicy(Qt::NoFocus);
    (new LineEditBinder(e, d, field))->setReadOnly(true);
    return e;
}

} // namespace

QList<GridColumn> recordColumns(const ChildEditorDeclaration& declaration)
{
    QList<GridColumn> columns = declaration.columns;
    // The test sees the columns added by the loop below as well, so a field declared twice gives
    // one column.
    auto listed = [&columns](const QString& field) {
        for (const GridColumn& c : columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The declared columns come first, then the remaining fields under their labels. The label
    // "Data :" loses its colon, then the space before it, and becomes "Data"; a field whose label
    // is blank or just ":" gets no column.
    for (const EditorField& f : declaration.fields) {
        QString title = f.label.trimmed();
        while (title.endsWith(QLatin1Char(':')))
            title.chop(1);
        if (!title.trimmed().isEmpty() && !listed(f.field))
            columns.append({f.field, title.trimmed()});
    }
    return columns;
}

ChildEditor::ChildEditor(const ChildEditorDeclaration& declaration, Session& session, QWidget* parent)
    : QDialog(parent)
    , m_decl(declaration)
    , m_session(session)
    , m_dataset(declaration.dataset ? declaration.dataset(session) : nullptr)
{
    setObjectName(m_decl.formName);
    setWindowTitle(m_decl.caption);
    setModal(true);
    build();
    resize(m_decl.width, m_decl.height);
    // The hook runs once the controls, the grid and the buttons exist, so it can reach them;
    // m_refusals is created after it.
    if (m_decl.onBuild)
        m_decl.onBuild(*this);
    m_refusals = new FieldRefusals(this, [this] { return prompter(); });
}

ChildEditor::~ChildEditor()
{
    // QWidget frees the children only after this part of the window is gone, and the focus
    // leaving one of them (a window freed while shown) would run the rules on freed members. They
    // go now, with the rules off.
    m_destroying = true;
    // The filters are removed before the controls are deleted, so a focus change during the
    // deletion no longer reaches eventFilter.
    for (auto it = m_fieldOf.keyBegin(); it != m_fieldOf.keyEnd(); ++it)
        (*it)->removeEventFilter(this);
    // Direct children only: each of them deletes its own descendants, and a recursive list would
    // delete those twice.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

Prompter* ChildEditor::prompter() const
{
    return m_session.prompter();
}

// ---- layout --------------------------------------------------------------------------------

QLayout* ChildEditor::buildHeader()
{
    // The header follows the current row of the contract table, whatever row the editor's own
    // dataset is on.
    Dataset* r = m_session.DM()->tblRegistros;
    auto* header = new QGridLayout;
    header->addWidget(caption(QStringLiteral("Ano"), this), 0, 0);
    QLineEdit* ano = readOnlyLine(r, QStringLiteral("ANO"), this);
    ano->setMaximumWidth(70);
    header->addWidget(ano, 0, 1);
    header->addWidget(caption(QStringLiteral("Contrato"), this), 0, 2);
    header->addWidget(readOnlyLine(r, QStringLiteral("CONTRATO"), this), 0, 3);
    header->addWidget(caption(QStringLiteral("Vigência"), this), 0, 4);
    auto* period = new QHBoxLayout;
    QLineEdit* start = readOnlyLine(r, QStringLiteral("DTINICIO"), this);
    QLineEdit* end = readOnlyLine(r, QStringLiteral("DTFINAL"), this);
    start->setMaximumWidth(100);
    end->setMaximumWidth(100);
    period->addWidget(start);
    period->addWidget(caption(QStringLiteral("a"), this));
    period->addWidget(end);
    header->addLayout(period, 0, 5);
    header->addWidget(caption(QStringLiteral("Entidade"), this), 1, 0);
    header->addWidget(readOnlyLine(r, QStringLiteral("ENTIDADE"), this), 1, 1, 1, 5);
    header->addWidget(caption(QStringLiteral("Objeto"), this), 2, 0, Qt::AlignTop);
    auto* objeto = new RichTextEdit(this);
    objeto->setObjectName(QStringLiteral("OBJETO"));
    objeto->setFocusPolicy(Qt::NoFocus);
    objeto->setMaximumHeight(52);
    Bind::richText(objeto, r, QStringLiteral("OBJETO"))->setReadOnly(true);
    header->addWidget(objeto, 2, 1, 1, 5);
    header->setColumnStretch(3, 1);
    return header;
}

// Makes the control for one field and ties it to the dataset. The field's definition, where there
// is one, supplies the length limit and the decimals of integers. Without a dataset the controls
// are still built, but the binders are left out.
QWidget* ChildEditor::buildField(const EditorField& f, QWidget* parent)
{
    Dataset* d = m_dataset;
    const Field* def = d ? d->field(f.field) : nullptr;
    QWidget* w = nullptr;
    switch (f.kind) {
    case EditorField::Kind::Text: {
        auto* e = new QLineEdit(parent);
        if (d)
            Bind::edit(e, d, f.field);
        // Applies to string columns with a known size; other fields keep the control's default
        // limit.
        if (def && def->size > 0 && def->type == FieldType::String)
            e->setMaxLength(def->size);
        w = e;
        break;
    }
    case EditorField::Kind::ReadOnly: {
        auto* e = new QLineEdit(parent);
        e->setFocusPolicy(Qt::NoFocus);
        if (d)
            (new LineEditBinder(e, d, f.field))->setReadOnly(true);
        w = e;
        break;
    }
    case EditorField::Kind::Date: {
        auto* e = new TXDBDateEdit(parent);
        e->setDataSource(d);
        e->setDataField(f.field);
        e->setMaximumWidth(130);
        w = e;
        break;
    }
    case EditorField::Kind::Number: {
        auto* e = new TXDBNumEdit(parent);
        // Declared decimals win, zero included. With a negative value an integer column gets none,
        // and other types keep the control's default.
        if (f.decimals >= 0)
            e->setDecimals(f.decimals);
        else if (def && def->type == FieldType::Integer)
            e->setDecimals(0);
        e->setDataSource(d);
        e->setDataField(f.field);
        e->setMaximumWidth(170);
        w = e;
        break;
    }
    case EditorField::Kind::Check: {
        auto* box = new QCheckBox(f.label, parent);
        if (d)
            Bind::check(box, d, f.field);
        w = box;
        break;
    }
    case EditorField::Kind::Radio: {
        auto* box = new QGroupBox(f.label, parent);
        auto* grid = new QGridLayout(box);
        auto* group = new QButtonGroup(box);
        // At least one column, since the count divides below. With five items in two columns, item
        // 3 goes to row 1, column 1, and item 4 to row 2, column 0.
        const int columns = std::max(1, f.columns);
        for (int i = 0; i < f.items.size(); ++i) {
            auto* b = new QRadioButton(f.items[i], box);
            b->setObjectName(f.field + QString::number(i));
            group->addButton(b, i);
            grid->addWidget(b, i / columns, i % columns);
        }
        if (d)
            Bind::radio(group, d, f.field, f.values);
        w = box;
        break;
    }
    case EditorField::Kind::Choice: {
        auto* combo = new QComboBox(parent);
        // The user may type a value that is not in the list; NoInsert keeps such text from joining
        // the items.
        combo->setEditable(true);
        combo->addItems(f.items);
        combo->setInsertPolicy(QComboBox::NoInsert);
        const int size = def && def->type == FieldType::String ? def->size : 0;
        if (size > 0)
            combo->lineEdit()->setMaxLength(size);
        if (d) {
            Bind::edit(combo->lineEdit(), d, f.field);
            // A chosen item longer than the column keeps the characters the column holds.
            connect(combo, &QComboBox::activated, this, [this, combo, size, field = f.field](int index) {
                // With a size of 3 the item "ANUAL" is stored as "ANU"; a size of 0 means no known
                // limit and stores the whole text. If the dataset does not enter edit mode,
                // nothing is written.
                const QString item = combo->itemText(index);
                if (!m_dataset || !m_dataset->edit())
                    return;
                m_dataset->setValue(field, size > 0 ? item.left(size) : item);
            });
        }
        combo->setMaximumWidth(140);
        w = combo;
        break;
    }
    case EditorField::Kind::Lookup: {
        auto* combo = new XDBLookUp(parent);
        if (Dataset* list = f.listSource ? f.listSource(m_session) : nullptr) {
            combo->setListSource(list);
            // Key and shown field are the same, so the value stored in the row is the very text
            // the list shows.
            combo->setKeyField(f.listField);
            combo->setListField(f.listField);
        }
        combo->setDataSource(d);
        combo->setDataField(f.field);
        w = combo;
        break;
    }
    case EditorField::Kind::RichText: {
        auto* e = new RichTextEdit(parent);
        if (d)
            Bind::richText(e, d, f.field);
        e->setMinimumHeight(60);
        w = e;
        break;
    }
    }
    // A declared name wins over the field's name here, but m_editors and the event rules still go
    // by the field.
    w->setObjectName(f.name.isEmpty() ? f.field : f.name);
    return w;
}

// Builds from top to bottom: title, contract header, fields, grid, an area for additions and the
// buttons. Fields and grid become two tabs when both pages have a name; otherwise they are stacked
// and m_pages is not created.
void ChildEditor::build()
{
    auto* root = new QVBoxLayout(this);
    if (!m_decl.title.isEmpty()) {
        auto* title = new QLabel(m_decl.title, this);
        title->setObjectName(QStringLiteral("titulo"));
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.25);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        title->setFrameShape(QFrame::StyledPanel);
        title->setMinimumHeight(30);
        root->addWidget(title);
    }
    if (m_decl.contractHeader)
        root->addLayout(buildHeader());

    const bool twoPages = !m_decl.editPage.isEmpty() && !m_decl.listPage.isEmpty();
    m_editPage = new QWidget(this);
    auto* editLayout = new QHBoxLayout(m_editPage);
    editLayout->setContentsMargins(twoPages ? 9 : 0, twoPages ? 9 : 0, twoPages ? 9 : 0, twoPages ? 9 : 0);
    auto* form = new QVBoxLayout;
    editLayout->addLayout(form, 3);
    // A column to the right of the fields. It starts empty and has no stretch, so the form gets
    // the spare width.
    m_side = new QVBoxLayout;
    editLayout->addLayout(m_side, 0);

    // Fields flow in rows; `beside` keeps a field on the row of the one before it. Each field is
    // its label over its control, as the forms of these windows are drawn.
    QHBoxLayout* row = nullptr;
    for (const EditorField& f : m_decl.fields) {
        QWidget* w = buildField(f, m_editPage);
        // Stored in upper case, so that the spelling in the declaration doesn't matter. If a field
        // is declared twice, the map keeps the control built last.
        m_editors.insert(f.field.toUpper(), w);
        watch(w, f);
        // The first field starts a row even when it is marked `beside`. A row's stretch comes from
        // the field that starts it, not from those that join it.
        if (!row || !f.beside) {
            row = new QHBoxLayout;
            form->addLayout(row, f.kind == EditorField::Kind::RichText ? f.stretch : 0);
        }
        auto* cell = new QVBoxLayout;
        // Check boxes and radio groups already show the label themselves.
        const bool ownsLabel = f.kind == EditorField::Kind::Check || f.kind == EditorField::Kind::Radio;
        if (!ownsLabel) {
            auto* label = caption(f.label, m_editPage);
            label->setBuddy(w);
            cell->addWidget(label);
        }
        cell->addWidget(w, f.kind == EditorField::Kind::RichText ? 1 : 0);
        // These kinds share the spare width of their row; dates, numbers, check boxes and choices
        // keep their own width.
        const bool grows = f.kind == EditorField::Kind::RichText || f.kind == EditorField::Kind::Text
                        || f.kind == EditorField::Kind::Lookup || f.kind == EditorField::Kind::ReadOnly
                        || f.kind == EditorField::Kind::Radio;
        row->addLayout(cell, grows ? 1 : 0);
    }
    // Rows of short fields keep to the left.
    for (int i = 0; i < form->count(); ++i)
        if (auto* r = qobject_cast<QHBoxLayout*>(form->itemAt(i)->layout())) {
            bool grows = false;
            for (int j = 0; j < r->count(); ++j)
                grows = grows || r->stretch(j) > 0;
            // A row with a growing cell already fills the width, so the filler goes just to rows
            // without one.
            if (!grows)
                r->addStretch(1);
        }
    bool anyRich = false;
    for (const EditorField& f : m_decl.fields)
        anyRich = anyRich || f.kind == EditorField::Kind::RichText;
    // On a tab of its own, a form without rich text has nothing to take the spare height, and its
    // rows would drift apart. In the stacked layout the grid takes that height.
    if (!anyRich && twoPages)
        form->addStretch(1);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Stacked under the fields the grid could be squeezed away, so it keeps a minimum height; on
    // its own tab it needs none.
    m_grid->setMinimumHeight(twoPages ? 0 : 130);
    if (m_dataset) {
        DatasetGridBinding::bind(m_grid, m_dataset, m_decl.columns);
        connect(m_dataset, &Dataset::fieldChanged, this, [this](const QString& field) {
            // The begun row is in place (an empty name ends the dataset's new-row work).
            if (field.isEmpty() && m_rowBegun && m_dataset->state() == Dataset::State::Insert) {
                // Cleared before the filling, so that a further signal with an empty name does not
                // start it again.
                m_rowBegun = false;
                fillNewRow();
                return;
            }
            // A change that comes neither from the filling nor from a scope column means the row
            // is in real use, and from then on it is stored rather than dropped. The field is put
            // in upper case for the test, so scope columns have to be declared in upper case.
            if (!field.isEmpty() && !m_fillingNew && !scopeValues().contains(field.toUpper()))
                m_untouchedInsert = false;
        });
        connect(m_dataset, &Dataset::stateChanged, this, [this](Dataset::State state) {
            // Any move out of Insert, by post or by cancel, ends the untouched mark. Entering
            // Insert just arms m_rowBegun; the filling waits for the signal with the empty name.
            if (state != Dataset::State::Insert)
                m_untouchedInsert = false;
            m_rowBegun = state == Dataset::State::Insert;
        });
    }
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        // The edit page comes to the front first, so the hook runs with the fields in view.
        showEditPage();
        if (m_decl.onListDoubleClick)
            m_decl.onListDoubleClick(*this);
    });

    if (twoPages) {
        m_pages = new QTabWidget(this);
        m_pages->setObjectName(QStringLiteral("PageControl1"));
        m_pages->addTab(m_editPage, m_decl.editPage);
        auto* listPage = new QWidget(this);
        auto* listLayout = new QVBoxLayout(listPage);
        listLayout->addWidget(m_grid);
        m_pages->addTab(listPage, m_decl.listPage);
        root->addWidget(m_pages, 1);
    } else {
        // With a rich-text field, fields and grid share the spare height two to one; without one
        // the grid takes it all.
        root->addWidget(m_editPage, anyRich ? 2 : 0);
        root->addWidget(m_grid, 1);
    }
    m_bottom = new QVBoxLayout;
    root->addLayout(m_bottom);

    m_buttons = new QHBoxLayout;
    auto* novo = new QPushButton(m_decl.newButtonText, this);
    novo->setObjectName(QStringLiteral("Novo"));
    auto* exclui = new QPushButton(m_decl.deleteButtonText, this);
    exclui->setObjectName(QStringLiteral("Exclui"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    for (QPushButton* b : {novo, exclui, fecha}) {
        // Keeps Enter from clicking a button while the user walks through the fields with it.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    m_buttons->addWidget(novo);
    m_buttons->addWidget(exclui);
    m_buttons->addStretch(1);
    m_buttons->addWidget(fecha);
    root->addLayout(m_buttons);
    connect(novo, &QPushButton::clicked, this, [this] { newRow(); });
    connect(exclui, &QPushButton::clicked, this, [this] { removeCurrent(); });
    // accept() leads to done(), which stores the pending row and may keep the window open.
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
}

QPushButton* ChildEditor::addButton(const QString& text, const QString& name)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // Novo and Exclui hold places 0 and 1, so the first added button goes to 2 and the next to 3:
    // they follow in the order of the calls, ahead of the stretch and Fecha.
    m_buttons->insertWidget(2 + m_extraButtons++, b);
    return b;
}

void ChildEditor::watch(QWidget* w, const EditorField& f)
{
    // The inner parts are collected once, here. Edits or buttons that a control creates later are
    // neither filtered nor known to m_fieldOf.
    QList<QWidget*> targets{w};
    // Composite controls: the keys and the focus reach their inner edits.
    for (QWidget* inner : w->findChildren<QLineEdit*>())
        targets << inner;
    for (QWidget* inner : w->findChildren<QAbstractButton*>())
        targets << inner;
    for (QWidget* t : targets) {
        t->installEventFilter(this);
        // The inner parts map to the same field, so focus in a single radio button counts as focus
        // in the whole group.
        m_fieldOf.insert(t, f.field.toUpper());
    }
}

// ---- scope -----------------------------------------------------------------------------------

QVariantMap ChildEditor::scopeValues() const
{
    QVariantMap values;
    // A scope column without a function still takes part, with an invalid value.
    for (const EditorScopeColumn& c : m_decl.scope)
        values.insert(c.column, c.value ? c.value(m_session) : QVariant());
    return values;
}

bool ChildEditor::openOnScope()
{
    return openOnScope(m_dataset);
}

bool ChildEditor::openOnScope(Dataset* dataset)
{
    if (!dataset)
        return false;
    // Reopens only when needed: a dataset already open on these values keeps its rows, its cursor
    // and a row being edited.
    const QVariantMap scope = scopeValues();
    bool onScope = dataset->isOpen();
    // Compared as text, so the number 5 and the string "5" count as the same scope. One differing
    // parameter is enough to reopen.
    for (auto it = scope.cbegin(); onScope && it != scope.cend(); ++it)
        onScope = dataset->param(it.key()).toString() == it.value().toString();
    if (onScope)
        return true;
    dataset->close();
    // The parameters are set while the dataset is closed, so that open() reads with the new ones.
    for (auto it = scope.cbegin(); it != scope.cend(); ++it)
        dataset->setParam(it.key(), it.value());
    return dataset->open();
}

void ChildEditor::writeScope()
{
    if (!m_dataset || !m_dataset->isEditing())
        return;
    const QVariantMap scope = scopeValues();
    // Columns that already hold the scope value are left alone, so a row that belongs to the scope
    // is not altered by this call.
    for (auto it = scope.cbegin(); it != scope.cend(); ++it)
        if (m_dataset->value(it.key()).toString() != it.value().toString())
            m_dataset->setValue(it.key(), it.value());
}

// ---- commands --------------------------------------------------------------------------------

void ChildEditor::showEditPage()
{
    if (m_pages)
        m_pages->setCurrentWidget(m_editPage);
}

bool ChildEditor::newRow()
{
    // The values of the new row are not set in this method: append() leads to fillNewRow() through
    // the dataset's signals. A row begun here is not marked untouched, so closing the window tries
    // to store it even if nothing was typed.
    if (!m_dataset || !m_dataset->isOpen())
        return false;
    // append() would first try to store the pending row, so one that nobody typed in is dropped
    // beforehand.
    if (m_untouchedInsert && m_dataset->state() == Dataset::State::Insert)
        m_dataset->cancel();
    if (!m_dataset->append()) {
        // The pending row could not be stored; the data module has said why.
        return false;
    }
    // The value remembered from the previous row must not serve as the comparison for the new one.
    m_remembered = QVariant();
    showEditPage();
    if (QWidget* w = editor(m_decl.focusAfterNew)) {
        w->setFocus();
        // Offscreen or not yet shown, the focus event may not come: remember the value now.
        if (m_decl.focusAfterNew.compare(m_decl.uniqueField, Qt::CaseInsensitive) == 0)
            m_remembered = m_dataset->value(m_decl.uniqueField);
    }
    return true;
}

void ChildEditor::fillNewRow()
{
    // However the row was begun ("Novo", entering the key field, typing into any field of an
    // empty list), it belongs to the record in hand and starts from the same values.
    m_fillingNew = true;
    // The order counts: scope, fixed values, dates, then the hook, which sees the filled row and
    // can override it. The flag around these steps keeps their changes from passing for typing.
    writeScope();
    for (auto it = m_decl.newValues.cbegin(); it != m_decl.newValues.cend(); ++it)
        m_dataset->setValue(it.key(), it.value());
    for (const QString& f : m_decl.todayFields)
        m_dataset->setValue(f, Clock::today());
    if (m_decl.onNew)
        m_decl.onNew(*this);
    m_fillingNew = false;
}

bool ChildEditor::removeCurrent()
{
    // Gives true when a row was really deleted. A declined question, a refusal or an empty list
    // gives false.
    if (!m_dataset || !m_dataset->isOpen())
        return false;
    // A row begun only by entering the key field on an empty list is not a row to delete.
    if (m_untouchedInsert && m_dataset->state() == Dataset::State::Insert)
        m_dataset->cancel();
    // With postBeforeDelete a pending row is stored before the deletion; if it can't be, its
    // changes are dropped without a message.
    if (m_decl.postBeforeDelete && m_dataset->isEditing() && !m_dataset->post(Dataset::ErrorPolicy::Quiet))
        m_dataset->cancel();
    if (m_dataset->isEmpty() || m_dataset->recNo() < 0) {
        if (m_decl.deleteNeedsRow)
            prompter()->information(QStringLiteral("Nenhum registro para excluir"));
        return false;
    }
    // The hook's text blocks the deletion before the question is asked; an empty text lets it go
    // on.
    if (m_decl.deleteRefusal) {
        const QString refusal = m_decl.deleteRefusal(*this);
        if (!refusal.isEmpty()) {
            prompter()->information(refusal);
            return false;
        }
    }
    bool removed = false;
    if (prompter()->confirm(m_decl.deleteQuestion, QStringLiteral("Confirmação"))) {
        // The declared function takes the place of the dataset's own delete. It returns the error
        // text, and an empty one means the row is gone.
        if (m_decl.removeRow) {
            const QString failure = m_decl.removeRow(*this);
            removed = failure.isEmpty();
            if (!removed)
                prompter()->error(failure);
        } else {
            // Quiet, so the error is told once, here and translated. A failure without a recorded
            // error brings no message.
            removed = m_dataset->remove(Dataset::ErrorPolicy::Quiet);
            if (!removed && m_dataset->lastError().isError())
                prompter()->error(translateError(m_dataset->lastError()));
        }
    }
    // This also runs after a declined question or a failed deletion, so the hook must not assume
    // that the row is gone.
    if (m_decl.afterDelete)
        m_decl.afterDelete(*this);
    return removed;
}

bool ChildEditor::storePending()
{
    return postPending(false) == PendingRow::Outcome::Stored;
}

PendingRow::Outcome ChildEditor::postPending(bool closing)
{
    // Stored also stands for "nothing to store", so callers can go on in both cases.
    if (!m_dataset || !m_dataset->isEditing())
        return PendingRow::Outcome::Stored;
    // A row begun just by entering the key field is dropped instead of posted, and that too counts
    // as stored.
    if (m_untouchedInsert && m_dataset->state() == Dataset::State::Insert) {
        m_dataset->cancel();
        return PendingRow::Outcome::Stored;
    }
    return closing ? PendingRow::postOnClose(*m_dataset, prompter()) : PendingRow::post(*m_dataset, prompter());
}

// ---- the key field and the unique rule --------------------------------------------------------

void ChildEditor::keyEntered()
{
    if (m_destroying || !m_dataset || !m_dataset->isOpen())
        return;
    // Starts editing as the focus enters the key field. With keyRefillAlways the scope is written
    // again on each entry, even into a row already being edited.
    if (!m_dataset->isEditing() || m_decl.keyRefillAlways) {
        // Read before edit() changes it, to tell a row begun by this call from one already in
        // hand.
        const bool wasEditing = m_dataset->isEditing();
        if (!m_dataset->edit())
            return;
        // On an empty list edit() has begun an insert. The mark is set after the scope is written,
        // and scope columns don't count as typing, so the row stays untouched until another field
        // changes.
        writeScope();
        // On an empty list this began a row; until something is typed it is nobody's row.
        if (!wasEditing && m_dataset->state() == Dataset::State::Insert)
            m_untouchedInsert = true;
    }
}

void ChildEditor::uniqueEntered()
{
    if (m_uniqueBusy || !m_dataset || m_decl.uniqueField.isEmpty())
        return;
    // Keeps the value from before the user's change for uniqueLeft() to compare with. With no row
    // and none being begun there is no value to read.
    m_remembered = m_dataset->isEmpty() && !m_dataset->isEditing() ? QVariant() : m_dataset->value(m_decl.uniqueField);
}

void ChildEditor::uniqueLeft()
{
    // When the focus leaves the unique field with a changed value, looks in the table for a row of
    // the same scope that already holds it. If there is one, the pending change is dropped and
    // that row is shown instead.
    if (m_uniqueBusy || !m_dataset || m_decl.uniqueField.isEmpty() || !m_dataset->isEditing())
        return;
    const QString field = m_decl.uniqueField;
    const QVariant value = m_dataset->value(field);
    const QVariant before = m_remembered;
    // The new value becomes the reference before the tests, so leaving again without a change
    // stops at the next line.
    m_remembered = value;
    if (isBlank(value) || sameValue(value, before))
        return;
    // Unless uniqueFromEmpty is set, the first filling of a blank field is not checked: from blank
    // to 15 passes, from 14 to 15 is looked up.
    if (!m_decl.uniqueFromEmpty && isBlank(before))
        return;
    // The row in hand, stored under this very value, is not a second one.
    if (m_dataset->state() == Dataset::State::Edit && sameValue(value, m_dataset->oldValue(field)))
        return;
    // The query needs a table name and a connection name, so datasets of other kinds skip the
    // rule.
    auto* table = qobject_cast<TableDataset*>(m_dataset);
    if (!table)
        return;
    const Field* def = table->field(field);
    QStringList terms;
    QVariantList values;
    const QVariantMap scope = scopeValues();
    // Terms and values grow in step, because the values are bound by position. With the contract
    // scope and a field NUMERO the condition is "ANO = ? and CONTRATO = ? and ENTIDADE = ? and
    // NUMERO = ?".
    for (auto it = scope.cbegin(); it != scope.cend(); ++it) {
        terms << it.key() + QStringLiteral(" = ?");
        values << it.value();
    }
    terms << field + QStringLiteral(" = ?");
    // The value is converted for the column's definition; a field the table does not know is bound
    // as it is.
    values << (def ? toSqlValue(*def, value) : value);
    QSqlQuery q(QSqlDatabase::database(table->connectionName(), false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select count(*) as Total from %1 where %2").arg(table->table(), terms.join(QStringLiteral(" and "))));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    // A failed count is treated like a count of zero: the change stays in the row.
    if (!Database::exec(q) || !q.next() || q.value(0).toInt() <= 0)
        return;
    // Another row holds the value: the change goes and the cursor shows that row.
    m_uniqueBusy = true;
    // While m_uniqueBusy is set, focus events raised by these steps don't start the rule again.
    // The cancel comes first, so that moving the cursor does not try to store the duplicate.
    m_dataset->cancel();
    // The count ran in the database, so the row may be missing from those already loaded; then the
    // dataset is read again and searched once more.
    if (!m_dataset->locate(field, value) && m_dataset->refresh())
        m_dataset->locate(field, value);
    m_dataset->edit();
    m_uniqueBusy = false;
}

// ---- events ----------------------------------------------------------------------------------

bool ChildEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Only controls registered by watch() are in the map; events of other objects go straight to
    // the base class.
    const auto found = m_fieldOf.constFind(watched);
    if (found == m_fieldOf.cend())
        return QDialog::eventFilter(watched, event);
    const QString& field = *found;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            break;
        // Rich-text fields take Enter as a new line; an open drop-down list takes it as the choice.
        if (qobject_cast<RichTextEdit*>(watched))
            break;
        if (auto* lookup = qobject_cast<XDBLookUp*>(watched); lookup && lookup->ListVisible())
            break;
        // Returning true swallows the key, so neither the control nor the dialog acts on it as
        // well.
        focusNextChild();
        return true;
    }
    case QEvent::FocusIn:
        // The key rule runs first: where both rules share a field, it may begin a row, and the
        // unique rule then remembers that row's value.
        if (field.compare(m_decl.keyField, Qt::CaseInsensitive) == 0)
            keyEntered();
        if (field.compare(m_decl.uniqueField, Qt::CaseInsensitive) == 0)
            uniqueEntered();
        break;
    case QEvent::FocusOut:
        // Calling event() directly goes past the event filters, so this branch is not entered a
        // second time for the same focus loss.
        if (field.compare(m_decl.uniqueField, Qt::CaseInsensitive) == 0 && !m_uniqueBusy) {
            // The control writes its text into the row first; the rule then sees the new value.
            watched->event(event);
            // The control has already handled the event, and returning true keeps it from being
            // delivered twice.
            uniqueLeft();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ChildEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimized
    // window; the row in hand must not move then.
    if (event->spontaneous())
        return;
    // A successful close leaves the flag set, so a window shown again needs it cleared for done()
    // to store rows.
    m_closing = false;
    openOnScope();
    // A row already being edited stays current; the starting position applies only when nothing is
    // pending.
    if (m_dataset && m_dataset->isOpen() && !m_dataset->isEditing()) {
        if (m_decl.start == EditorStart::Last)
            m_dataset->last();
        else if (m_decl.start == EditorStart::First)
            m_dataset->first();
        // On an empty list edit() would begin a new row, so it is left out there.
        if (m_decl.editOnShow && !m_dataset->isEmpty())
            m_dataset->edit();
    }
    showEditPage();
    // Runs last, with the dataset opened and the starting row chosen.
    if (m_decl.onShow)
        m_decl.onShow(*this);
}

void ChildEditor::done(int result)
{
    // A second call while a close is under way, for instance from a hook, goes straight to the
    // dialog and does not store the row again.
    if (m_closing) {
        QDialog::done(result);
        return;
    }
    m_closing = true;
    // The focused control writes what was typed (and runs its leave rules) before the row is stored.
    if (QWidget* w = focusWidget())
        w->clearFocus();
    // The hook runs before the row is stored, so what it changes in the row is still saved.
    if (m_decl.beforeClose)
        m_decl.beforeClose(*this);
    // A row refused for a key already told is dropped there, and the window closes over it.
    if (!m_refusals->commitAll(m_dataset) || postPending(true) == PendingRow::Outcome::Refused) {
        // The window stays open, and with the flag cleared the next attempt goes through the whole
        // sequence again.
        m_closing = false;
        return;
    }
    // By now the pending row has been dealt with, but the dialog has not yet reported its result.
    if (m_decl.afterClose)
        m_decl.afterClose(*this);
    QDialog::done(result);
}

namespace {
// The layout that holds `w` directly, searched from `root` down.
QBoxLayout* layoutHolding(QLayout* root, QWidget* w)
{
    // item->layout() is null for widgets and spacers, so this test also ends the recursion.
    if (!root)
        return nullptr;
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem* item = root->itemAt(i);
        // A widget held by a layout that is not a box, such as a grid, gives null, and the caller
        // then does nothing.
        if (item->widget() == w)
            return qobject_cast<QBoxLayout*>(root);
        if (QBoxLayout* found = layoutHolding(item->layout(), w))
            return found;
    }
    return nullptr;
}
} // namespace

// Swaps the control for a row that holds the `before` widgets, the control and the `after`
// widgets. An unknown field, or a control outside a box layout, leaves the window as it is.
void ChildEditor::besideEditor(const QString& field, const QList<QWidget*>& before, const QList<QWidget*>& after)
{
    QWidget* control = editor(field);
    QBoxLayout* cell = control ? layoutHolding(control->parentWidget()->layout(), control) : nullptr;
    if (!cell)
        return;
    // Place and stretch are read before the removal, as the cell no longer knows them afterwards.
    // The new row takes over both, so the label stays above and a rich-text field still grows in
    // height.
    const int at = cell->indexOf(control);
    const int stretch = cell->stretch(at);
    cell->removeWidget(control);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (QWidget* e : before)
        row->addWidget(e);
    // The control takes the spare width, and the widgets around it keep their own size.
    row->addWidget(control, 1);
    for (QWidget* e : after)
        row->addWidget(e);
    cell->insertLayout(at, row, stretch);
}
