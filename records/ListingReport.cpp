/*
 * Turns a declaration of filters, statement pieces and layouts into a report dialog that previews
 * or exports the rows. buildPanel() creates one row of widgets per filter, currentState() reads
 * them back into plain values, and buildListingQuery() joins the clauses of the active filters
 * into one statement with named parameters. runFilter() opens that statement for Imprime() and
 * Exporta(), which hand the query to the preview or to the sheet. Filters, their values and the
 * widget vectors are matched by index, so they must keep the declaration's order.
 */
#include "ListingReport.h"

#include "Prompter.h"
#include "ReportRenderer.h"
#include "dateedit/DateEdit.h"
#include "lookup/LookupDialog.h"
#include "startup/SharedState.h"
#include "values/Formats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

// ---- declaration --------------------------------------------------------------------------------

ListingFilter ListingFilter::list(const QString& name, const QString& label, const QString& allItem, const QString& source,
                                  const QString& clause, const QString& param, int lookupKind, const QString& lookupButton)
{
    ListingFilter f;
    f.kind = Kind::List;
    f.name = name;
    f.label = label;
    f.allItem = allItem;
    f.source = source;
    f.clause = clause;
    f.params = {param};
    f.lookupKind = lookupKind;
    f.lookupButton = lookupButton;
    return f;
}

// The order of the names carries the meaning: the first parameter and the first date edit take the
// start date, the second ones the end date. buildListingQuery() and buildPanel() both read them by
// position.
ListingFilter ListingFilter::period(const QString& boxName, const QString& label, const QString& clause,
                                    const QString& fromParam, const QString& toParam, const QStringList& dateEdits)
{
    ListingFilter f;
    f.kind = Kind::Period;
    f.name = boxName;
    f.label = label;
    f.allItem = QStringLiteral("Todas");
    f.clause = clause;
    f.params = {fromParam, toParam};
    f.widgetNames = dateEdits;
    return f;
}

// Filters by a key the user does not type: the source must return the key in its first column and
// the text to show in its second, and the key must convert to an integer because it is bound as
// one.
ListingFilter ListingFilter::code(const QString& boxName, const QString& label, const QString& source,
                                  const QString& clause, const QString& param, const QString& listName)
{
    ListingFilter f;
    f.kind = Kind::Code;
    f.name = boxName;
    f.label = label;
    f.allItem = QStringLiteral("Todas");
    f.source = source;
    f.clause = clause;
    f.params = {param};
    f.widgetNames = {listName};
    return f;
}

int ListingDeclaration::indexOf(const QString& filterName) const
{
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i].name == filterName)
            return i;
    return -1;
}

// A blank text counts as no filter, while the comparison with the "all" item is exact, including
// case and spaces. With allItem "Todas", the texts "Todas" and "  " give false and "Obras" gives
// true.
bool listFilters(const ListingFilter& filter, const QString& text)
{
    // Only the "all" item itself means no filter: an entity named "Todas as Obras" is a value.
    return !text.trimmed().isEmpty() && text != filter.allItem;
}

// Works only on its arguments, without widgets or a database. The first active filter with an
// unusable value ends the build: error is set, sql stays empty and params may already hold values
// of earlier filters, so callers must look at error before using the rest.
ListingQuery buildListingQuery(const ListingDeclaration& d, const ListingState& state)
{
    ListingQuery q;
    QStringList lines{d.select, d.where};
    for (int i = 0; i < d.filters.size(); ++i) {
        const ListingFilter& f = d.filters[i];
        const ListingFilterValue v = state.values.value(i);
        switch (f.kind) {
        case ListingFilter::Kind::List:
            if (!listFilters(f, v.text))
                continue;
            lines << f.clause;
            q.params.append({f.params.value(0), v.text});
            break;
        case ListingFilter::Kind::Period:
            if (!v.active)
                continue;
            if (!v.from.isValid() || !v.to.isValid()) {
                q.error = QStringLiteral("Informe as duas datas de \"%1\" ou marque \"%2\".").arg(f.label, f.allItem);
                return q;
            }
            lines << f.clause;
            q.params.append({f.params.value(0), v.from});
            q.params.append({f.params.value(1), v.to});
            break;
        case ListingFilter::Kind::Code:
            if (!v.active)
                continue;
            // An active box with no item chosen arrives as an invalid variant. Leaving the clause
            // out instead would list every code although the user asked for one.
            if (!v.code.isValid() || v.code.isNull()) {
                q.error = QStringLiteral("Escolha um item de \"%1\" ou marque \"%2\".").arg(f.label, f.allItem);
                return q;
            }
            lines << f.clause;
            q.params.append({f.params.value(0), v.code.toInt()});
            break;
        }
    }
    // userType matters only for NotAdministrators: with type "A" the clause is left out, with any
    // other type, an empty one included, it is added. Everyone adds it for "A" as well, and None
    // never adds it.
    const bool restrict = d.restriction == UnitRestriction::Everyone
        || (d.restriction == UnitRestriction::NotAdministrators && state.userType != QLatin1String("A"));
    if (restrict) {
        lines << d.restrictionClause;
        q.params.append({QStringLiteral("USUARIO"), state.userName});
    }
    lines << d.order;
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

// Describes only the first period filter of the declaration. An active period covering March 2024
// gives "Período: 01/03/2024 a 31/03/2024", while an inactive one, or a declaration without a
// period, gives allText unchanged.
QString periodLabel(const ListingDeclaration& d, const ListingState& state, const QString& allText)
{
    for (int i = 0; i < d.filters.size(); ++i) {
        if (d.filters[i].kind != ListingFilter::Kind::Period)
            continue;
        const ListingFilterValue v = state.values.value(i);
        if (!v.active)
            return allText;
        return QStringLiteral("Período: ") + Formats::date(v.from) + QStringLiteral(" a ") + Formats::date(v.to);
    }
    return allText;
}

// ---- window -------------------------------------------------------------------------------------

ListingReportWindow::ListingReportWindow(ListingDeclaration declaration, SharedState& state, const QString& connectionName,
                                         QWidget* parent)
    : QDialog(parent)
    , m_decl(std::move(declaration))
    , m_state(state)
    , m_connection(connectionName)
    , m_query(new QueryDataset(QString(), this))
{
    setObjectName(m_decl.formName);
    setWindowTitle(m_decl.caption);
    m_query->setObjectName(m_decl.queryName);
    m_query->setConnectionName(m_connection);
    for (const ListingLookupField& l : m_decl.lookups)
        m_query->addCalculatedField(Field::calc(l.name, FieldType::String, l.size));

    auto* title = new QLabel(m_decl.panelTitle, this);
    title->setObjectName(QStringLiteral("Panel1"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    title->setFrameShape(QFrame::StyledPanel);
    title->setMinimumHeight(40);

    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("GroupBox1"));
    buildPanel(panel);

    m_calc = new QCheckBox(QStringLiteral("Exportar utilizando planilha do OpenOffice"), this);
    m_calc->setObjectName(QStringLiteral("CheckBox1"));
    m_calc->setVisible(!m_decl.sheetColumns.isEmpty());

    m_print = new QPushButton(QStringLiteral("Imprime"), this);
    m_print->setObjectName(QStringLiteral("sButton1"));
    m_export = new QPushButton(QStringLiteral("Exporta para planilha"), this);
    m_export->setObjectName(QStringLiteral("sButton2"));
    m_export->setVisible(!m_decl.sheetColumns.isEmpty());
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could click one;
    // here Enter moves the focus, as keyPressEvent() arranges.
    for (QPushButton* b : {m_print, m_export, close})
        b->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(m_export, &QPushButton::clicked, this, [this] { Exporta(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_calc);
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_export);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    resize(760, 0);
}

// m_query is a child of the window and is deleted by the QObject base, after m_decl is gone. Its
// calculated-field handler reads m_decl, so the rows are closed while the members still exist.
ListingReportWindow::~ListingReportWindow()
{
    m_query->close();
}

// Needs m_decl to be set. The four vectors get one slot per filter, and slots that a kind does not
// use stay null. m_main holds the combo for a list and the check box for the other kinds, which is
// what the casts in currentState() and fillLists() depend on.
void ListingReportWindow::buildPanel(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    grid->setColumnStretch(1, 1);
    const int n = int(m_decl.filters.size());
    m_main.resize(n);
    m_codes.resize(n);
    m_from.resize(n);
    m_to.resize(n);
    for (int i = 0; i < n; ++i) {
        const ListingFilter& f = m_decl.filters[i];
        auto* label = new QLabel(f.label, panel);
        grid->addWidget(label, i, 0);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        switch (f.kind) {
        case ListingFilter::Kind::List: {
            auto* combo = new QComboBox(panel);
            combo->setObjectName(f.name);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItem(f.allItem);
            combo->setMinimumContentsLength(40);
            label->setBuddy(combo);
            row->addWidget(combo, 1);
            if (f.lookupKind > 0) {
                auto* button = new QToolButton(panel);
                button->setObjectName(f.lookupButton);
                button->setText(QStringLiteral("..."));
                button->setToolTip(QStringLiteral("Consulta dinâmica"));
                connect(button, &QToolButton::clicked, this, [this, combo, kind = f.lookupKind] {
                    combo->setEditText(pickLookupValue(this, m_state, m_connection, kind, combo->currentText()));
                });
                row->addWidget(button);
            }
            m_main[i] = combo;
            break;
        }
        case ListingFilter::Kind::Period: {
            auto* all = new QCheckBox(f.allItem, panel);
            all->setObjectName(f.name);
            all->setChecked(true);
            auto* from = new TXDateEdit(panel);
            auto* to = new TXDateEdit(panel);
            from->setObjectName(f.widgetNames.value(0));
            to->setObjectName(f.widgetNames.value(1));
            from->setDateValue(QDate::currentDate());
            to->setDateValue(QDate::currentDate());
            // The box was ticked before its handler is connected, so the disabled state that goes
            // with a tick is set by hand.
            from->setEnabled(false);
            to->setEnabled(false);
            connect(all, &QCheckBox::toggled, this, [from, to](bool ticked) {
                from->setEnabled(!ticked);
                to->setEnabled(!ticked);
            });
            row->addWidget(all);
            row->addWidget(from);
            row->addWidget(new QLabel(QStringLiteral("a"), panel));
            row->addWidget(to);
            row->addStretch();
            m_main[i] = all;
            m_from[i] = from;
            m_to[i] = to;
            break;
        }
        case ListingFilter::Kind::Code: {
            auto* all = new QCheckBox(f.allItem, panel);
            all->setObjectName(f.name);
            all->setChecked(true);
            auto* codes = new QComboBox(panel);
            codes->setObjectName(f.widgetNames.value(0));
            codes->setEnabled(false);
            codes->setMinimumContentsLength(30);
            connect(all, &QCheckBox::toggled, codes, [codes](bool ticked) { codes->setEnabled(!ticked); });
            row->addWidget(all);
            row->addWidget(codes, 1);
            m_main[i] = all;
            m_codes[i] = codes;
            break;
        }
        }
        grid->addLayout(row, i, 1);
    }
}

// For a filter name the cast gives nullptr when its main widget is a check box. A name that is no
// filter is searched among the child widgets, which is how the combo of a code filter is reached
// by its own name.
QComboBox* ListingReportWindow::list(const QString& name) const
{
    const int i = m_decl.indexOf(name);
    if (i >= 0)
        return qobject_cast<QComboBox*>(m_main[i]);
    return findChild<QComboBox*>(name);
}

QCheckBox* ListingReportWindow::box(const QString& name) const
{
    const int i = m_decl.indexOf(name);
    return i >= 0 ? qobject_cast<QCheckBox*>(m_main[i]) : findChild<QCheckBox*>(name);
}

TXDateEdit* ListingReportWindow::dateEdit(const QString& name) const
{
    return findChild<TXDateEdit*>(name);
}

Prompter* ListingReportWindow::prompter() const
{
    return Prompter::instance();
}

void ListingReportWindow::fillLists()
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    for (int i = 0; i < m_decl.filters.size(); ++i) {
        const ListingFilter& f = m_decl.filters[i];
        if (f.kind == ListingFilter::Kind::Period)
            continue;
        QComboBox* combo = f.kind == ListingFilter::Kind::List ? qobject_cast<QComboBox*>(m_main[i]) : m_codes[i];
        combo->clear();
        if (f.kind == ListingFilter::Kind::List)
            combo->addItem(f.allItem);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A list that cannot be read keeps only its "all" item.
        if (q.prepare(f.source)) {
            if (f.sourceRestricted)
                q.bindValue(QStringLiteral(":USUARIO"), m_state.UsuarioNome);
            if (q.exec()) {
                while (q.next()) {
                    // For a list, column 0 is both shown and bound. For a code filter a row (7,
                    // "Obras") shows "Obras" and keeps 7 as item data, which currentState() reads
                    // back.
                    if (f.kind == ListingFilter::Kind::List)
                        combo->addItem(q.value(0).toString());
                    else
                        combo->addItem(q.value(1).toString(), q.value(0));
                }
            }
        }
        // The first item added to an empty combo becomes current by itself. A code list is
        // therefore reset to -1 after filling, so that clearing its box without choosing an item
        // gives an error message instead of silently filtering by the first code.
        if (f.kind == ListingFilter::Kind::List)
            combo->setCurrentIndex(0);
        else
            combo->setCurrentIndex(-1);
    }
    m_filled = true;
}

// Reads the widgets and changes nothing. Dates and codes are taken over even when their box is
// ticked; active tells buildListingQuery() whether they count.
ListingState ListingReportWindow::currentState() const
{
    ListingState s;
    s.userName = m_state.UsuarioNome;
    s.userType = m_state.UsuarioTipo;
    for (int i = 0; i < m_decl.filters.size(); ++i) {
        const ListingFilter& f = m_decl.filters[i];
        ListingFilterValue v;
        switch (f.kind) {
        case ListingFilter::Kind::List:
            v.text = qobject_cast<QComboBox*>(m_main[i])->currentText();
            v.active = listFilters(f, v.text);
            break;
        case ListingFilter::Kind::Period:
            v.active = !qobject_cast<QCheckBox*>(m_main[i])->isChecked();
            v.from = m_from[i]->dateValue();
            v.to = m_to[i]->dateValue();
            break;
        case ListingFilter::Kind::Code:
            v.active = !qobject_cast<QCheckBox*>(m_main[i])->isChecked();
            if (m_codes[i]->currentIndex() >= 0)
                v.code = m_codes[i]->currentData();
            break;
        }
        s.values.append(v);
    }
    return s;
}

bool ListingReportWindow::Filtro()
{
    return runFilter(true);
}

bool ListingReportWindow::runFilter(bool tellReadFailure)
{
    // Closing first means that an early return cannot leave the rows of an earlier run open for
    // Exporta() to find.
    m_query->close();
    const ListingQuery q = buildListingQuery(m_decl, currentState());
    if (!q.error.isEmpty()) {
        if (prompter())
            prompter()->warning(q.error);
        return false;
    }
    // Values of another table shown per row are read once for the whole list.
    QVector<QHash<QString, QString>> lookups;
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    for (const ListingLookupField& l : m_decl.lookups) {
        QHash<QString, QString> values;
        // A source that fails leaves an empty table, so the report can still open, with those
        // names blank. When a key occurs twice, the last row read wins.
        QSqlQuery s(db);
        s.setForwardOnly(true);
        if (s.exec(l.source))
            while (s.next())
                values.insert(s.value(0).toString(), s.value(1).toString());
        lookups.append(values);
    }
    if (!m_decl.lookups.isEmpty()) {
        // The tables are captured by value because the local ones end with this call, while the
        // handler outlives it. Index i pairs each field with its table, in the order of
        // m_decl.lookups.
        m_query->onCalcFields = [this, lookups](Dataset& d) {
            for (int i = 0; i < m_decl.lookups.size(); ++i) {
                const ListingLookupField& l = m_decl.lookups[i];
                const QVariant key = d.value(l.keyField);
                // Keys are compared as text, so a number 3 in the row finds "3" from the source. A
                // null key gives a null value and an unknown key an empty string.
                d.setCalculated(l.name, key.isNull() ? QVariant() : QVariant(lookups[i].value(key.toString())));
            }
        };
    }
    m_query->setSql(q.sql);
    for (const auto& [name, value] : q.params)
        m_query->setParam(name, value);
    if (!m_query->open(Dataset::ErrorPolicy::Quiet)) {
        if (tellReadFailure && prompter())
            prompter()->warning(QStringLiteral("Não foi possível ler os dados do relatório."));
        return false;
    }
    return true;
}

// Only the first row of CONFIGURA is read. If the query fails or the table is empty, company stays
// empty and logo null, and no error is raised.
ReportHeader companyReportHeader(const QSqlDatabase& db)
{
    ReportHeader h;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select RAZAO, LOGO from CONFIGURA")) && q.next()) {
        h.company = q.value(0).toString();
        const QByteArray logo = q.value(1).toByteArray();
        if (!logo.isEmpty())
            h.logo = QImage::fromData(logo);
    }
    return h;
}

ReportHeader ListingReportWindow::reportHeader() const
{
    ReportHeader h = companyReportHeader(QSqlDatabase::database(m_connection, false));
    const ListingState s = currentState();
    h.labels = m_decl.reportLabels ? m_decl.reportLabels(m_decl, s)
                                   : QStringList{periodLabel(m_decl, s, QStringLiteral("Período: todos "))};
    return h;
}

bool ListingReportWindow::Imprime()
{
    if (!Filtro())
        return false;
    return previewReport(m_decl.report, *m_query, reportHeader(), this);
}

QString ListingReportWindow::Exporta()
{
    // Checked separately because runFilter() returns the same false for a bad filter as for
    // unreadable rows. A bad filter must stop the export, unreadable rows must not.
    const QString error = buildListingQuery(m_decl, currentState()).error;
    if (!error.isEmpty()) {
        if (prompter())
            prompter()->warning(error);
        return {};
    }
    // Rows that cannot be read leave the sheet with its titles and headings, and the export says so.
    runFilter(false);
    // isOpen() comes first because only rows that were read can be called empty. A failed read
    // goes on to the sheet even when exportNeedsRows is set.
    if (m_decl.exportNeedsRows && m_query->isOpen() && m_query->isEmpty()) {
        if (prompter())
            prompter()->information(QStringLiteral("Não há registros para exportar."));
        return {};
    }
    const SheetLayout layout = m_calc->isChecked() ? SheetLayout::Calc : SheetLayout::Excel;
    const ListingState s = currentState();
    SheetContent content;
    content.company = reportHeader().company;
    content.title = m_decl.sheetTitle;
    if (m_decl.sheetLines)
        content.lines = m_decl.sheetLines(m_decl, s, layout);
    else
        content.lines = {periodLabel(m_decl, s, layout == SheetLayout::Calc ? QStringLiteral("Período: Todos ")
                                                                            : QStringLiteral("Período: Todos"))};
    content.columns = m_decl.sheetColumns;
    return SheetExport::ExportaPlanilha(content, m_query->isOpen() ? m_query : nullptr, layout, prompter());
}

void ListingReportWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_filled)
        fillLists();
}

// Enter moves the focus on and is consumed here. Passing it to QDialog could trigger a default
// button; Escape and the other keys still go there.
void ListingReportWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
