/*
 * Builds and runs a modal register window from a declaration: the widgets are created and bound to
 * the table dataset once, in the constructor, and the rows are opened or refreshed at each
 * showing. Key handling goes through the engine: entering the key edit calls keyEntered(), leaving
 * it commits the text, calls keyLeft() and hands the outcome to the declaration's onKeyLeft.
 * Editors and binders are kept in two hashes under upper-case field names, which locking, list
 * filling and width limits all use. Closing by any button passes through done(), which can refuse
 * while a value is not acceptable.
 */
#include "CadastroPadrao.h"
#include "readonly/ReadOnlyLook.h"

#include "FieldRefusals.h"

#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "data/DataModule.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/SqlExec.h"
#include "numedit/DBNumEdit.h"

#include "ListingReport.h"
#include "ReportRenderer.h"
#include "startup/SharedState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QToolTip>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Null without a module; the form is then built with unbound edits, which is why the code below
// tests the table before using it.
Dataset* tableOf(const RegisterDeclaration& d, DataModule* module)
{
    return module ? module->dataset(d.dataset) : nullptr;
}

QSqlDatabase databaseOf(DataModule* module)
{
    return module ? module->database() : QSqlDatabase();
}

} // namespace

// The form must stand before onBuild runs, since that callback looks up buttons and editors by
// name. The prompter is asked for through a function at the time of need instead of being kept
// here.
CadastroPadrao::CadastroPadrao(const RegisterDeclaration& declaration, DataModule* module, QWidget* parent)
    : QDialog(parent)
    , m_engine(declaration, tableOf(declaration, module), databaseOf(module), module ? module->prompter() : nullptr)
    , m_module(module)
{
    setObjectName(declaration.formName);
    setWindowTitle(declaration.caption);
    setModal(true);
    buildForm();
    // The height grows by 28 for each field up to a limit of 660: 3 fields give 544, 7 give 656,
    // and from 8 on the limit applies.
    resize(760, std::min(660, 460 + 28 * int(declaration.fields.size())));
    if (declaration.onBuild)
        declaration.onBuild(*this);
    m_refusals = new FieldRefusals(this, [this] { return m_engine.prompter(); });
}

// Creates the widget for one declared field, binds it when there is a table and files it under the
// upper-case field name. An Amount edit takes its dataset and field directly, so it yields no
// binder.
QWidget* CadastroPadrao::buildEditor(const RegisterField& rf, Dataset* table)
{
    QWidget* w = nullptr;
    FieldBinder* binder = nullptr;
    if (rf.kind == RegisterField::Kind::Check) {
        auto* box = new QCheckBox(rf.label, this);
        if (table)
            binder = Bind::check(box, table, rf.field);
        w = box;
    } else if (rf.kind == RegisterField::Kind::Combo) {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        // Typed text is not added to the list by the combo; new values come in through
        // refillLists().
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (table) {
            binder = Bind::edit(combo->lineEdit(), table, rf.field);
            if (const Field* ff = table->field(rf.field); ff && ff->size > 0)
                combo->lineEdit()->setMaxLength(ff->size);
        }
        // The list offers what the register already uses, read again once the field is left.
        combo->lineEdit()->installEventFilter(this);
        // The statement travels with the widget, where refillLists() picks it up.
        combo->setProperty("listSource", rf.source);
        w = combo;
    } else if (rf.kind == RegisterField::Kind::Amount) {
        auto* amount = new TXDBNumEdit(this);
        amount->setDecimals(2);
        amount->setDataSource(table);
        amount->setDataField(rf.field);
        amount->setMaximumWidth(200);
        w = amount;
    } else if (rf.kind == RegisterField::Kind::Memo) {
        // Enter starts a new line here, as in every memo.
        auto* memo = new QPlainTextEdit(this);
        memo->setTabChangesFocus(true);
        memo->setMinimumHeight(memo->fontMetrics().lineSpacing() * 4);
        if (table)
            binder = Bind::memo(memo, table, rf.field);
        w = memo;
    } else {
        auto* edit = new QLineEdit(this);
        if (table) {
            binder = Bind::edit(edit, table, rf.field);
            if (const Field* ff = table->field(rf.field); ff && ff->size > 0 && rf.kind != RegisterField::Kind::Number)
                edit->setMaxLength(ff->size);
        }
        if (rf.kind == RegisterField::Kind::Upper || rf.kind == RegisterField::Kind::Lower) {
            const bool upper = rf.kind == RegisterField::Kind::Upper;
            connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString& text) {
                // setText() puts the cursor at the end, so its place is kept and restored. Typing
                // "b" between the letters of "AC" gives "AbC" with the cursor at 2, then "ABC"
                // with the cursor still at 2. The signal is textEdited, which setText() does not
                // emit, so the handler does not call itself.
                const int at = edit->cursorPosition();
                edit->setText(upper ? text.toUpper() : text.toLower());
                edit->setCursorPosition(at);
            });
        }
        if (rf.kind == RegisterField::Kind::Number)
            edit->setAlignment(Qt::AlignRight);
        if (rf.kind == RegisterField::Kind::ReadOnly) {
            ReadOnlyLook::apply(edit);
            edit->setFocusPolicy(Qt::NoFocus);
        }
        w = edit;
    }
    w->setObjectName(rf.field);
    m_editors.insert(rf.field.toUpper(), w);
    // A ReadOnly field stays out of m_binders, because setLocked(false) makes every binder listed
    // there writable.
    if (binder && rf.kind != RegisterField::Kind::ReadOnly)
        m_binders.insert(rf.field.toUpper(), binder);
    return w;
}

// The parts are built in the order in which they appear, as Qt's default tab order follows the
// creation of the widgets and Enter walks along it. m_grid exists only after buildGrid(), so the
// layout is filled last.
void CadastroPadrao::buildForm()
{
    const RegisterDeclaration& d = m_engine.declaration();
    QLabel* title = buildTitle();
    buildGrid();
    QGridLayout* form = buildFields();
    QHBoxLayout* buttons = buildButtons();

    auto* layout = new QVBoxLayout(this);
    m_content = layout;
    layout->addWidget(title);
    layout->addWidget(m_grid, 1);
    m_grid->setVisible(d.gridShown);
    if (d.formTitle.isEmpty()) {
        layout->addLayout(form);
    } else {
        auto* frame = new QGroupBox(d.formTitle, this);
        frame->setObjectName(QStringLiteral("painelEdicao"));
        frame->setLayout(form);
        layout->addWidget(frame);
    }
    if (!d.note.isEmpty()) {
        auto* note = new QLabel(d.note, this);
        note->setObjectName(QStringLiteral("nota"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addLayout(buttons);
}

QLabel* CadastroPadrao::buildTitle()
{
    const RegisterDeclaration& d = m_engine.declaration();
    auto* title = new QLabel(d.caption.toUpper(), this);
    title->setObjectName(QStringLiteral("titulo"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    return title;
}

void CadastroPadrao::buildGrid()
{
    const RegisterDeclaration& d = m_engine.declaration();
    Dataset* table = m_engine.table();
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    if (table) {
        DatasetGridBinding::bind(m_grid, table);
        // A column without a title of its own is headed by its field's label on the form, never
        // by the column's name.
        auto untitled = [table](const QString& field) {
            const Field* f = table->field(field);
            // Before the first opening the fields are not known yet: the labels wait for them.
            return !f || f->label.isEmpty() || f->label.compare(f->name, Qt::CaseInsensitive) == 0;
        };
        if (untitled(d.key))
            table->setFieldLabel(d.key, d.keyLabel);
        for (const RegisterField& rf : d.fields)
            if (!rf.label.isEmpty() && untitled(rf.field))
                table->setFieldLabel(rf.field, rf.label);
        // Later titles win. For the business units, CODIGOUNIDADE first gets its form label
        // "Código Unidade" if it is untitled, and then "Código" from gridColumns in any case;
        // columnTitles would override both.
        for (const auto& [field, title] : d.gridColumns)
            table->setFieldLabel(field, title);
        for (const auto& [field, title] : d.columnTitles)
            table->setFieldLabel(field, title);
        // After the binding's own layout, which every reset of the rows runs again.
        connect(table->model(), &QAbstractItemModel::modelReset, this, &CadastroPadrao::applyGridColumns);
        applyGridColumns();
    }
    // Only picker registers react to a double click, which chooses the row and closes the window.
    if (d.picker != RegisterPicker::None)
        connect(m_grid, &QTableView::doubleClicked, this, [this] { pickCurrent(); });
}

QGridLayout* CadastroPadrao::buildFields()
{
    const RegisterDeclaration& d = m_engine.declaration();
    Dataset* table = m_engine.table();
    // Label and edit pairs, row after row, in as many columns as the member asks for.
    auto* form = new QGridLayout;
    m_form = form;
    const int columns = std::max(1, d.formColumns);
    int slot = 0;
    // Each slot takes two grid columns, one for the label and one for the edit. With 2 form
    // columns, slot 5 falls in row 2, with its label in column 2 and its edit in column 3.
    auto place = [&](const QString& label, QWidget* w) {
        const int row = slot / columns;
        const int col = (slot % columns) * 2;
        if (!label.isEmpty()) {
            auto* l = new QLabel(label, this);
            l->setBuddy(w);
            form->addWidget(l, row, col, Qt::AlignRight | Qt::AlignVCenter);
        }
        form->addWidget(w, row, col + 1);
        ++slot;
    };
    // Only the edit columns (1, 3 and so on) stretch; the label columns keep their natural width.
    for (int c = 0; c < columns; ++c)
        form->setColumnStretch(c * 2 + 1, 1);

    // The key takes slot 0, ahead of the declared fields. It has a binder in m_binders but no
    // entry in m_editors, so code that goes from binder to widget must treat it separately.
    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QStringLiteral("chave"));
    if (table) {
        m_keyBinder = Bind::edit(m_keyEdit, table, d.key);
        m_binders.insert(d.key.toUpper(), m_keyBinder);
        if (const Field* kf = table->field(d.key); kf && kf->size > 0 && !d.integerKey)
            m_keyEdit->setMaxLength(kf->size);
    }
    // The filter turns focus changes of this edit into keyEntered() and keyLeft().
    m_keyEdit->installEventFilter(this);
    place(d.keyLabel, m_keyEdit);
    for (const RegisterField& rf : d.fields) {
        QWidget* w = buildEditor(rf, table);
        // A check box carries its own text, so its label cell stays empty.
        place(rf.kind == RegisterField::Kind::Check ? QString() : rf.label, w);
    }
    return form;
}

QHBoxLayout* CadastroPadrao::buildButtons()
{
    const RegisterDeclaration& d = m_engine.declaration();
    auto* buttons = new QHBoxLayout;
    m_buttons = buttons;
    auto* nova = new QPushButton(d.newButtonText, this);
    nova->setObjectName(QStringLiteral("Nova"));
    auto* exclui = new QPushButton(QStringLiteral("Exclui"), this);
    exclui->setObjectName(QStringLiteral("Exclui"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    // Buttons in a QDialog are auto-default, and a focused one would be clicked by Enter.
    // Switching that off lets Enter reach keyPressEvent() and move on.
    for (QPushButton* b : {nova, exclui, fecha})
        b->setAutoDefault(false);
    if (d.lockable) {
        m_edita = new QPushButton(QStringLiteral("Edita"), this);
        m_edita->setObjectName(QStringLiteral("Edita"));
        m_trava = new QPushButton(QStringLiteral("Trava"), this);
        m_trava->setObjectName(QStringLiteral("Trava"));
        for (QPushButton* b : {m_edita, m_trava}) {
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        // The fields are made writable first, then the current row goes into edit; an empty table
        // has no row to edit and is only unlocked.
        connect(m_edita, &QPushButton::clicked, this, [this] {
            setLocked(false);
            if (Dataset* t = m_engine.table(); t && !t->isEmpty() && !t->isEditing())
                t->edit();
        });
        connect(m_trava, &QPushButton::clicked, this, [this] { setLocked(true); });
    }
    buttons->addWidget(nova);
    buttons->addWidget(exclui);
    if (!d.listReport.isEmpty()) {
        auto* list = new QPushButton(d.listReport.button, this);
        list->setObjectName(QStringLiteral("Relacao"));
        list->setAutoDefault(false);
        buttons->addWidget(list);
        connect(list, &QPushButton::clicked, this, [this] { printList(); });
    }
    if (!d.searchColumn.isEmpty() || !d.searchSql.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("Localiza ->"), this);
        auto* search = new QLineEdit(this);
        search->setObjectName(QStringLiteral("localiza"));
        label->setBuddy(search);
        buttons->addSpacing(12);
        buttons->addWidget(label);
        buttons->addWidget(search, 1);
        // Searches again at each change of the text, so the grid follows the typing.
        connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { m_engine.locateContaining(text); });
    } else {
        // Without a search edit to take the free width, the stretch keeps "Fecha" at the right
        // end.
        buttons->addStretch(1);
    }
    buttons->addWidget(fecha);

    connect(nova, &QPushButton::clicked, this, &CadastroPadrao::newClicked);
    connect(exclui, &QPushButton::clicked, this, [this] {
        // A lockable register locks again once a row went (not when the deletion was refused).
        if (m_engine.removeCurrent() && m_engine.declaration().lockable)
            setLocked(true);
    });
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    return buttons;
}

// Hides the columns that are not declared for the grid or were switched off by setColumnShown().
// It never shows a column, and an empty gridColumns counts every field as listed. Grid columns and
// dataset fields share the same index.
void CadastroPadrao::applyGridColumns()
{
    Dataset* t = m_engine.table();
    if (!t)
        return;
    const RegisterDeclaration& d = m_engine.declaration();
    const QVector<Field>& fields = t->fields();
    for (int c = 0; c < fields.size(); ++c) {
        const QString& name = fields[c].name;
        bool listed = d.gridColumns.isEmpty();
        for (const auto& column : d.gridColumns)
            listed = listed || column.first.compare(name, Qt::CaseInsensitive) == 0;
        if (!listed || m_hiddenColumns.contains(name.toUpper()))
            m_grid->setColumnHidden(c, true);
    }
}

// The choice is remembered by name, so it holds when a model reset lays the columns out again.
// Removing the name first avoids duplicates. A column missing from a non-empty gridColumns is
// hidden again by the last call, even when asked to be shown.
void CadastroPadrao::setColumnShown(const QString& field, bool shown)
{
    m_hiddenColumns.removeAll(field.toUpper());
    if (!shown)
        m_hiddenColumns.append(field.toUpper());
    if (Dataset* t = m_engine.table()) {
        const int c = t->fieldIndex(field);
        if (c >= 0)
            m_grid->setColumnHidden(c, !shown);
    }
    applyGridColumns();
}

// Switches all bound fields at once, along with the two buttons. The pending row is posted before
// the binders become read-only.
void CadastroPadrao::setLocked(bool locked)
{
    if (locked) {
        if (Dataset* t = m_engine.table(); t && t->isEditing())
            t->post();
    }
    m_locked = locked;
    if (m_edita) {
        m_edita->setVisible(locked);
        m_trava->setVisible(!locked);
    }
    // Locked fields wear the hint colour, open ones silver, as the users know them.
    const QColor base = locked ? QToolTip::palette().color(QPalette::ToolTipBase) : QColor(192, 192, 192);
    for (auto it = m_binders.cbegin(); it != m_binders.cend(); ++it) {
        it.value()->setReadOnly(locked);
        // The key edit is not in m_editors, hence the separate case.
        QWidget* w = it.key() == m_engine.declaration().key.toUpper() ? m_keyEdit : m_editors.value(it.key());
        if (!w || qobject_cast<QCheckBox*>(w))
            continue;
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, base);
        w->setPalette(pal);
        // The binder works on the line edit inside the combo, so the whole combo is disabled to
        // close its drop-down list as well.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setEnabled(!locked);
    }
}

// False when the register has no list or its statement cannot be opened; otherwise the result of
// the preview.
bool CadastroPadrao::printList()
{
    const RegisterListReport& report = m_engine.declaration().listReport;
    if (report.isEmpty())
        return false;
    // Locking posts the row in edit, so the list, which is read from the database by its own
    // query, can include it.
    if (m_engine.declaration().lockable)
        setLocked(true);
    // A separate dataset, so printing does not move the current row of the grid.
    QueryDataset rows(report.sql);
    rows.setConnectionName(m_engine.database().connectionName());
    if (!rows.open())
        return false;
    return previewReport(report.layout, rows, companyReportHeader(m_engine.database()), this);
}

void CadastroPadrao::pickCurrent()
{
    Dataset* t = m_engine.table();
    if (!t || t->isEmpty())
        return;
    // Read before accept(), because closing runs done() and its closePost(). On an empty table the
    // method has already returned and m_picked keeps its earlier value.
    m_picked = t->value(m_engine.declaration().key);
    if (m_engine.declaration().picker == RegisterPicker::ItemEscolhido && m_engine.context().state)
        m_engine.context().state->ItemEscolhido = m_picked.toString();
    accept();
}

// Reads the values for each combo that has a statement, skipping nulls. If the statement fails the
// list ends up empty, but the text in the edit is kept.
void CadastroPadrao::refillLists()
{
    for (QWidget* w : std::as_const(m_editors)) {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo)
            continue;
        const QString sql = combo->property("listSource").toString();
        if (sql.isEmpty())
            continue;
        // clear() also empties the edit, so the text is saved here and put back after the list is
        // filled.
        const QString text = combo->currentText();
        QStringList items;
        QSqlQuery q(m_engine.database());
        q.setForwardOnly(true);
        if (Database::exec(q, sql))
            while (q.next())
                if (!q.value(0).isNull())
                    items << q.value(0).toString();
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
        combo->setEditText(text);
    }
}

QPushButton* CadastroPadrao::addButton(const QString& text, const QString& name, const QString& tip)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    // After "Nova", "Exclui" and the buttons added before it.
    m_buttons->insertWidget(2 + m_extraButtons++, b);
    return b;
}

// Puts the editor and a button together into a holder that takes over the editor's cell. The
// editor stays registered in m_editors, so lookups by field go on working. A field without an
// editor in the form grid gets an ordinary button through addButton(); that includes the key, and
// a field already wrapped here, since the grid then holds the holder and no longer the editor.
QPushButton* CadastroPadrao::addFieldButton(const QString& field, const QString& text, const QString& name)
{
    QWidget* editor = m_editors.value(field.toUpper());
    const int at = editor ? m_form->indexOf(editor) : -1;
    if (at < 0)
        return addButton(text, name);
    int row = 0, column = 0, rows = 0, columns = 0;
    // The cell must be read before the editor is taken out, as its index is no longer valid
    // afterwards.
    m_form->getItemPosition(at, &row, &column, &rows, &columns);
    m_form->removeWidget(editor);
    auto* holder = new QWidget(this);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    auto* b = new QPushButton(text, holder);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(text) + 18);
    line->addWidget(editor, 1);
    line->addWidget(b);
    m_form->addWidget(holder, row, column, rows, columns);
    return b;
}

// Prepares each showing in a fixed order: rows, width limits, combo lists, the declaration's
// onShow and finally the lock.
void CadastroPadrao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The same window can be shown again after closing, so the key handling and the closing steps
    // are switched on again.
    m_closing = false;
    // The list as it stands now: other windows and other users change registers too.
    if (Dataset* t = m_engine.table(); t && !t->isOpen())
        t->open();
    else if (t && !t->isEditing())
        t->refresh();
    // The form was built before the table was first opened, when no column's width was known:
    // the edits stop at the width now, so a longer text is never typed (and then not stored).
    const RegisterDeclaration& d = m_engine.declaration();
    if (Dataset* t = m_engine.table(); t && t->isOpen()) {
        if (const Field* kf = t->field(d.key); kf && kf->size > 0 && !d.integerKey)
            m_keyEdit->setMaxLength(kf->size);
        for (const RegisterField& rf : d.fields) {
            const Field* ff = t->field(rf.field);
            // Only text columns have a width that counts typed characters; number fields and
            // columns of unknown size stay unlimited.
            if (!ff || ff->size <= 0 || ff->type != FieldType::String || rf.kind == RegisterField::Kind::Number)
                continue;
            if (auto* edit = qobject_cast<QLineEdit*>(m_editors.value(rf.field.toUpper())))
                edit->setMaxLength(ff->size);
            else if (auto* combo = qobject_cast<QComboBox*>(m_editors.value(rf.field.toUpper())); combo && combo->lineEdit())
                combo->lineEdit()->setMaxLength(ff->size);
        }
    }
    refillLists();
    if (m_engine.declaration().onShow)
        m_engine.declaration().onShow(*this);
    // Comes last, so the register opens locked whatever onShow did to the fields.
    if (m_engine.declaration().lockable)
        setLocked(true);
}

// Unlocks first, because the key edit must be writable when the focus arrives. If the engine
// begins no row, the focus stays where it was.
void CadastroPadrao::newClicked()
{
    if (m_engine.declaration().lockable)
        setLocked(false);
    if (m_engine.newRow())
        m_keyEdit->setFocus();
}

void CadastroPadrao::keyPressEvent(QKeyEvent* event)
{
    // Handled here so that Enter does not reach QDialog, which would look for a default button to
    // press. A memo uses the key itself, so it does not arrive from there.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only watches: the event still goes on to its widget. Once m_closing is set the key edit is
// ignored, as done() has already dealt with the key and the focus lost while closing must not run
// keyLeft() a second time.
bool CadastroPadrao::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keyEdit && !m_closing) {
        if (event->type() == QEvent::FocusIn) {
            m_engine.keyEntered();
        } else if (event->type() == QEvent::FocusOut) {
            // The typed key goes into the row before it is compared.
            if (m_keyBinder)
                m_keyBinder->commit();
            const RegisterKeyOutcome outcome = m_engine.keyLeft();
            if (m_engine.declaration().onKeyLeft)
                m_engine.declaration().onKeyLeft(*this, outcome);
        }
    } else if (event->type() == QEvent::FocusOut && qobject_cast<QComboBox*>(watched->parent())) {
        // The watched object is the combo's inner line edit, so its parent tells that a combo was
        // left.
        refillLists();
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting and rejecting both end here. The steps before QDialog::done() run once for each
// showing, guarded by m_closing.
void CadastroPadrao::done(int result)
{
    if (!m_closing) {
        // A value the row cannot take keeps the window open on it.
        if (!m_refusals->commitAll(m_engine.table()))
            return;
        // Set only after the values were accepted, so a refused closing leaves the window working
        // as before, and set ahead of keyLeft(), so focus changes during the steps below do not
        // start the key handling again.
        m_closing = true;
        // With the focus still in the key edit no FocusOut has come, so the typed key is committed
        // and judged here, in the same order as in eventFilter().
        if (m_keyEdit->hasFocus() && m_keyBinder) {
            m_keyBinder->commit();
            const RegisterKeyOutcome outcome = m_engine.keyLeft();
            if (m_engine.declaration().onKeyLeft)
                m_engine.declaration().onKeyLeft(*this, outcome);
        }
        m_engine.closePost();
        // onClose runs after closePost(), when the engine has finished with the pending row.
        if (m_engine.declaration().onClose)
            m_engine.declaration().onClose(*this);
    }
    QDialog::done(result);
}
