/*
 * Turns a declared listing into a working window: filters become controls, controls become a
 * query, and the query becomes a printed report or a sheet. Free functions do the translation from
 * a ListingState, a plain snapshot of the controls, so they need no widgets. ListingReportWindow
 * builds the controls of each filter, fills its lists at the first show and takes fresh snapshots
 * as it works. Printing and exporting both pass through runFilter(), which checks the filters,
 * reads the look-up rows and opens the query. Filters, state values and the window's control
 * vectors share one index, the filter's position in the declaration.
 */
#include "ListingReport.h"

#include "banner/TitlePanel.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "dateedit/DateEdit.h"
#include "db/SqlExec.h"
#include "lookup/LookupDialog.h"
#include "startup/SharedState.h"
#include "values/Formats.h"
#include "calc/ContractBalance.h"
#include "lookupcombo/XDBLookUp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

// ---- declaration --------------------------------------------------------------------------------

namespace {

const QString kInvalidDate = QStringLiteral("Data inválida, proceda a correção.");

// Replaces the "{NAME}" pieces of a declared text by the pieces the chosen items give.
QString withPieces(QString text, const QHash<QString, QString>& pieces)
{
    // A piece may hold pieces of another choice (a whole select naming the chosen date column).
    for (int pass = 0; pass < 3; ++pass) {
        // The hash has no fixed order, so a piece brought in late in one pass may have to wait for
        // the next. The limit of three passes ends the loop even when a piece contains its own
        // name.
        const QString before = text;
        for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
            text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
        if (text == before)
            break;
    }
    return text;
}

// Returns null for other kinds of filter and for an index outside the choices, such as -1 when no
// radio is checked. The pointer leads into f, so f must outlive it.
const ListingChoice* chosenItem(const ListingFilter& f, const ListingFilterValue& v)
{
    if (f.kind != ListingFilter::Kind::Choice || v.choice < 0 || v.choice >= f.choices.size())
        return nullptr;
    return &f.choices[v.choice];
}

bool restricted(const ListingDeclaration& d, const ListingState& state)
{
    // For NotAdministrators the user type "A" is the one that lifts the restriction; Everyone
    // applies it to that type too.
    return d.restriction == UnitRestriction::Everyone
        || (d.restriction == UnitRestriction::NotAdministrators && state.userType != QLatin1String("A"));
}

bool boxFilters(const ListingFilter& f, bool ticked)
{
    // A box meaning "all" filters while clear, and a box meaning "select" filters while ticked:
    // with boxMeansAll true, a tick gives true != true, so no filter.
    return ticked != f.boxMeansAll;
}

QString pickRefusal(const ListingFilter& f)
{
    if (!f.unpickedText.isEmpty())
        return f.unpickedText;
    return QStringLiteral("Escolha um item de \"%1\" ou %2 \"%3\".")
        .arg(f.label, f.boxMeansAll ? QStringLiteral("marque") : QStringLiteral("desmarque"), f.allItem);
}

} // namespace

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
    // A list has no box, since its own text says whether it filters; see listFilters().
    f.hasBox = false;
    return f;
}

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

ListingFilter ListingFilter::fixedPeriod(const QString& name, const QString& label, const QString& clause,
                                         const QString& fromParam, const QString& toParam, const QStringList& dateEdits)
{
    // Starts as a period and loses its box, so the filter applies unless a choice turns it off.
    // Missing dates are then refused with the fixed text, unless a date for empty edits is
    // declared as well.
    ListingFilter f = period(name, label, clause, fromParam, toParam, dateEdits);
    f.allItem.clear();
    f.hasBox = false;
    f.invalidDateText = kInvalidDate;
    return f;
}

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

ListingFilter ListingFilter::account(const QString& boxName, const QString& label, const QString& clause,
                                     const QString& param, const QString& listName)
{
    ListingFilter f = code(boxName, label, QStringLiteral("select IDENTIFICA, DESCRICAO from PLANOCONTAS order by IDENTIFICA"),
                           clause, param, listName);
    // Turns the box round: it starts clear and ticking it selects an account. The key is then
    // bound as text, because an account such as "1.01" would become 0 as an integer.
    f.withBox(QStringLiteral("Selecionar"), false, false);
    f.textKey = true;
    return f;
}

ListingFilter ListingFilter::check(const QString& name, const QString& caption, const QString& clause, bool ticked)
{
    ListingFilter f;
    f.kind = Kind::Check;
    f.name = name;
    f.allItem = caption;
    f.clause = clause;
    f.boxTicked = ticked;
    return f;
}

ListingFilter ListingFilter::option(const QString& name, const QString& caption, const QString& key, bool ticked)
{
    // With no clause the box adds nothing to the SQL; its state reaches the report and the sheet
    // through listingValues().
    ListingFilter f = check(name, caption, QString(), ticked);
    f.key = key;
    return f;
}

ListingFilter ListingFilter::choice(const QString& name, const QString& label, const QVector<ListingChoice>& choices,
                                    int initial, const QString& param)
{
    ListingFilter f;
    f.kind = Kind::Choice;
    f.name = name;
    f.label = label;
    f.choices = choices;
    f.initialChoice = initial;
    if (!param.isEmpty())
        f.params = {param};
    // The radios are named by position, so a choice called X gets X_0, X_1 and so on.
    for (int i = 0; i < choices.size(); ++i)
        f.widgetNames << name + QStringLiteral("_") + QString::number(i);
    return f;
}

ListingFilter ListingFilter::contract(const QString& boxName, const QString& lookupName, const QString& label,
                                      const QString& clause, const QString& param,
                                      const QVector<QPair<QString, QString>>& narrowing)
{
    ListingFilter f;
    f.kind = Kind::Contract;
    f.name = boxName;
    f.label = label;
    f.allItem = QStringLiteral("Todos os contratos");
    f.clause = clause;
    f.params = {param};
    f.widgetNames = {lookupName};
    f.narrowing = narrowing;
    return f;
}

ListingFilter ListingFilter::range(const QString& name, const QString& label, const QString& clause,
                                   const QString& fromParam, const QString& toParam, const QStringList& edits, int low,
                                   int high)
{
    ListingFilter f;
    f.kind = Kind::Range;
    f.name = name;
    f.label = label;
    f.clause = clause;
    f.params = {fromParam, toParam};
    f.widgetNames = edits;
    f.hasBox = false;
    f.rangeLow = low;
    f.rangeHigh = high;
    return f;
}

int rangeBound(const QString& text, int fallback)
{
    // Whole numbers pass and other text gives the fallback: "12" is 12, while an empty edit or
    // "1.5" gives the default of that bound.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

ListingFilter& ListingFilter::withBox(const QString& text, bool ticked, bool meansAll)
{
    hasBox = true;
    allItem = text;
    boxTicked = ticked;
    boxMeansAll = meansAll;
    return *this;
}

ListingFilter& ListingFilter::startingAt(std::optional<int> fromDaysFromToday, std::optional<int> toDaysFromToday)
{
    fromDays = fromDaysFromToday;
    toDays = toDaysFromToday;
    return *this;
}

ListingFilter& ListingFilter::emptyDateBinds(const QDate& date)
{
    emptyDate = date;
    return *this;
}

ListingFilter& ListingFilter::alsoAll(const QStringList& texts, const QString& shownFirst)
{
    allTexts = texts;
    initialText = shownFirst;
    return *this;
}

ListingFilter& ListingFilter::keyedAs(const QString& valueKey)
{
    key = valueKey;
    return *this;
}

ListingFilter& ListingFilter::whenUnpicked(Unpicked rule)
{
    unpicked = rule;
    return *this;
}

ListingFilter& ListingFilter::clauseWhenClear()
{
    clauseWhenTicked = false;
    return *this;
}

ListingFilter& ListingFilter::binding(const QString& param, const QVariant& value)
{
    params = {param};
    checkValue = value;
    return *this;
}

ListingFilter& ListingFilter::emptyAsDayZero()
{
    // Both ends get this date when empty: as a lower bound it lets later dates through, as an
    // upper bound it shuts them out.
    return emptyDateBinds(QDate(1899, 12, 30));
}

ListingFilter& ListingFilter::checkedWith(const QString& missingFrom, const QString& missingTo, const QString& reversed)
{
    missingFromText = missingFrom;
    missingToText = missingTo;
    reversedText = reversed;
    return *this;
}

ListingFilter& ListingFilter::bindingWholeKey(const QString& yearParam, const QString& entityParam)
{
    bindsWholeKey = true;
    // Expects the number's parameter already in place, as contract() leaves it: {N} becomes {year,
    // N, entity}. A second call would take the year's parameter for the number's.
    params = {yearParam, params.value(0), entityParam};
    return *this;
}

ListingFilter& ListingFilter::rebuiltAlsoBy(const QStringList& lists)
{
    rebuiltBy = lists;
    return *this;
}

ListingFilter& ListingFilter::whenNonePicked(const QString& text)
{
    unpickedText = text;
    return *this;
}

int ListingDeclaration::indexOf(const QString& filterName) const
{
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i].name == filterName)
            return i;
    return -1;
}

// Blank text, an "all" text and the text shown at first leave the list unfiltered. The comparison
// is exact, so case and outer spaces count.
bool listFilters(const ListingFilter& filter, const QString& text)
{
    // Only the "all" texts themselves mean no filter: an entity named "Todas as Obras" is a value.
    return !text.trimmed().isEmpty() && text != filter.allItem && !filter.allTexts.contains(text)
        && (filter.initialText.isEmpty() || text != filter.initialText);
}

QSet<QString> filtersTurnedOff(const ListingDeclaration& d, const ListingState& state)
{
    // Names are gathered from the chosen items alone; a choice that is itself turned off still
    // turns off the filters it names.
    QSet<QString> off;
    for (int i = 0; i < d.filters.size(); ++i)
        if (const ListingChoice* c = chosenItem(d.filters[i], state.values.value(i)))
            for (const QString& name : c->turnsOff)
                off.insert(name);
    return off;
}

ListingQuery buildListingQuery(const ListingDeclaration& d, const ListingState& state)
{
    ListingQuery q;
    // The choices are read before a clause is built, because a clause may use a piece given by a
    // filter declared later. Chosen pieces replace the defaults of the same name, and the last
    // non-empty title wins.
    QHash<QString, QString> pieces = d.defaultPieces;
    for (int i = 0; i < d.filters.size(); ++i) {
        if (const ListingChoice* c = chosenItem(d.filters[i], state.values.value(i))) {
            pieces.insert(c->pieces);
            if (!c->title.isEmpty())
                q.title = c->title;
            if (!c->sheetTitle.isEmpty())
                q.sheetTitle = c->sheetTitle;
        }
    }
    const QSet<QString> off = filtersTurnedOff(d, state);
    QStringList lines{withPieces(d.select, pieces), withPieces(d.where, pieces)};
    // Empties the query before setting the error, so clauses and parameters gathered so far do not
    // leave with a refusal.
    auto refuse = [&q](const QString& text) {
        q = ListingQuery();
        q.error = text;
        return q;
    };
    for (int i = 0; i < d.filters.size(); ++i) {
        const ListingFilter& f = d.filters[i];
        const ListingFilterValue v = state.values.value(i);
        // A filter turned off adds nothing and is not checked either, so its missing dates or pick
        // cannot refuse the listing.
        if (off.contains(f.name))
            continue;
        const QString clause = withPieces(f.clause, pieces);
        switch (f.kind) {
        case ListingFilter::Kind::List:
            if (!listFilters(f, v.text))
                continue;
            lines << clause;
            // When the key is bound, a text with no picked item behind it binds 0; otherwise the
            // text itself is the value.
            q.params.append({f.params.value(0), f.bindsPickedKey ? QVariant(v.code.isValid() ? v.code.toInt() : 0)
                                                                 : QVariant(v.text)});
            break;
        case ListingFilter::Kind::Period:
            if (f.hasBox && !v.active)
                continue;
            if (!f.missingFromText.isEmpty() && !v.from.isValid())
                return refuse(f.missingFromText);
            if (!f.missingToText.isEmpty() && !v.to.isValid())
                return refuse(f.missingToText);
            // Equal dates pass, giving a period of one day; without a reversed text the dates are
            // bound in the order given.
            if (!f.reversedText.isEmpty() && v.from.isValid() && v.to.isValid() && v.to < v.from)
                return refuse(f.reversedText);
            if (f.emptyDate) {
                // Nothing typed stands for the edits' zero date: no lower bound, or no contract.
                lines << clause;
                q.params.append({f.params.value(0), v.from.isValid() ? v.from : *f.emptyDate});
                q.params.append({f.params.value(1), v.to.isValid() ? v.to : *f.emptyDate});
                break;
            }
            if (!v.from.isValid() || !v.to.isValid()) {
                if (!f.invalidDateText.isEmpty())
                    return refuse(f.invalidDateText);
                return refuse(QStringLiteral("Informe as duas datas de \"%1\" ou marque \"%2\".").arg(f.label, f.allItem));
            }
            lines << clause;
            q.params.append({f.params.value(0), v.from});
            q.params.append({f.params.value(1), v.to});
            break;
        case ListingFilter::Kind::Code: {
            if (!v.active)
                continue;
            QVariant code = v.code;
            // For a text key an empty string counts as no pick. If the rule is not Refuse, 0 is
            // bound instead, as "0" for a text key.
            if (!code.isValid() || code.isNull() || (f.textKey && code.toString().isEmpty())) {
                if (f.unpicked == ListingFilter::Unpicked::Refuse)
                    return refuse(pickRefusal(f));
                code = 0;
            }
            lines << clause;
            q.params.append({f.params.value(0), f.textKey ? QVariant(code.toString()) : QVariant(code.toInt())});
            break;
        }
        case ListingFilter::Kind::Check:
            // With clauseWhenTicked true a ticked box adds the clause; with it false a clear box
            // does. A box without a clause adds nothing in both states.
            if (f.clause.isEmpty() || v.active != f.clauseWhenTicked)
                continue;
            lines << clause;
            if (!f.params.isEmpty())
                q.params.append({f.params.value(0), f.checkValue});
            break;
        case ListingFilter::Kind::Choice: {
            const ListingChoice* c = chosenItem(f, v);
            if (!c || c->clause.isEmpty())
                continue;
            // The item's clause may itself hold pieces, and a parameter is bound only when the
            // item has a value for it.
            lines << withPieces(c->clause, pieces);
            if (!f.params.isEmpty() && c->value.isValid())
                q.params.append({f.params.value(0), c->value});
            break;
        }
        case ListingFilter::Kind::Contract: {
            if (!v.active)
                continue;
            // The window gives the picked row's year, number and entity.
            const QVariantList key = v.code.typeId() == QMetaType::QVariantList ? v.code.toList() : QVariantList();
            // The pick must have its three parts, year, number and entity, none of them null and
            // the number not empty; otherwise the filter refuses instead of running on part of a
            // key.
            if (f.bindsWholeKey) {
                if (key.size() != 3 || std::any_of(key.cbegin(), key.cend(), [](const QVariant& k) { return k.isNull(); })
                    || key[1].toString().isEmpty())
                    return refuse(pickRefusal(f));
                lines << clause;
                q.params.append({f.params.value(0), key[0].toInt()});
                q.params.append({f.params.value(1), key[1].toString()});
                q.params.append({f.params.value(2), key[2].toString()});
                break;
            }
            // The number alone is enough here: it comes from the picked row, or from the raw key
            // when currentState() found no row for it.
            const QVariant number = key.size() == 3 ? key[1] : v.code;
            if (!number.isValid() || number.isNull() || number.toString().isEmpty())
                return refuse(pickRefusal(f));
            lines << clause;
            q.params.append({f.params.value(0), number.toString()});
            break;
        }
        case ListingFilter::Kind::Range:
            // An edit never left (still empty) counts as leaving it would have made it.
            lines << clause;
            // With low 0 and high 99 declared, two empty edits bind 0 and 99, and "5" with an
            // empty second edit binds 5 and 99.
            q.params.append({f.params.value(0), rangeBound(v.lowText, f.rangeLow)});
            q.params.append({f.params.value(1), rangeBound(v.highText, f.rangeHigh)});
            break;
        }
    }
    if (restricted(d, state)) {
        // Added after the filters, so it holds together with whatever they gave. The clause is
        // taken as declared, without replacing pieces.
        lines << d.restrictionClause;
        q.params.append({QStringLiteral("USUARIO"), state.userName});
    }
    // Ordering closes the text after the last condition. Joining by line breaks keeps a clause
    // from running into the next one when it lacks a space.
    lines << withPieces(d.order, pieces);
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

ListingQuery contractListQuery(const ListingDeclaration& d, const ListingState& state, int filterIndex)
{
    ListingQuery q;
    // For year 2020, contract 12|3 and entity X the key column gives 2020|4|12|3|X; the 4 says how
    // far the number reaches.
    const ListingFilter& f = d.filters.value(filterIndex);
    // The key column tells apart one number of two years or two entities (the number's length
    // keeps a number holding the separator from passing for another contract).
    QStringList lines{QStringLiteral(
        "Select Ano, Contrato, Entidade, Ano || '|' || char_length(Contrato) || '|' || Contrato || '|' || Entidade as CHAVE "
        "From Registro where (Contrato is not null)")};
    // Narrowing compares by the text of the list, not its picked key. Lists showing an "all" text
    // and names the declaration lacks are passed over.
    for (const auto& [listName, clause] : f.narrowing) {
        const int i = d.indexOf(listName);
        if (i < 0 || !listFilters(d.filters[i], state.values.value(i).text))
            continue;
        lines << clause;
        q.params.append({d.filters[i].params.value(0), state.values.value(i).text});
    }
    // The contracts offered are those the report may list.
    if (restricted(d, state)) {
        lines << QStringLiteral(" and Registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
        q.params.append({QStringLiteral("USUARIO"), state.userName});
    }
    lines << QStringLiteral(" order By Ano, Contrato");
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

ListingValues listingValues(const ListingDeclaration& d, const ListingState& state)
{
    ListingValues values;
    // Turned-off filters matter here for periods and ranges only, whose value says whether they
    // apply; the other kinds give their text, tick or index as it stands.
    const QSet<QString> off = filtersTurnedOff(d, state);
    for (int i = 0; i < d.filters.size(); ++i) {
        const ListingFilter& f = d.filters[i];
        const ListingFilterValue v = state.values.value(i);
        QVariant value;
        switch (f.kind) {
        case ListingFilter::Kind::List: value = v.text; break;
        case ListingFilter::Kind::Code:
        case ListingFilter::Kind::Contract: value = v.text; break;
        case ListingFilter::Kind::Period: value = !off.contains(f.name) && (!f.hasBox || v.active); break;
        case ListingFilter::Kind::Check: value = v.active; break;
        case ListingFilter::Kind::Choice: value = v.choice; break;
        case ListingFilter::Kind::Range: value = !off.contains(f.name); break;
        }
        values.insert(f.valueKey(), value);
    }
    return values;
}

QString periodLabel(const ListingDeclaration& d, const ListingState& state, const QString& allText)
{
    const QSet<QString> off = filtersTurnedOff(d, state);
    // The first period in the declaration decides the label; later ones are not looked at.
    for (int i = 0; i < d.filters.size(); ++i) {
        const ListingFilter& f = d.filters[i];
        if (f.kind != ListingFilter::Kind::Period)
            continue;
        const ListingFilterValue v = state.values.value(i);
        if (off.contains(f.name) || (f.hasBox && !v.active))
            return allText;
        return QStringLiteral("Período: ") + Formats::date(v.from) + QStringLiteral(" a ") + Formats::date(v.to);
    }
    return allText;
}

ListingRowFigures contractListBalanceFigures()
{
    // The factory declares the fields on the query before making the calculator. The connection is
    // kept by name and looked up when asked, so the lambda holds no database handle.
    return [](QueryDataset& query, const QString& connection) -> ListingRowCalculator {
        declareContractListBalanceFields(query);
        auto* calc = new ContractListBalance(query, [connection] { return QSqlDatabase::database(connection, false); });
        return [calc](Dataset& d) { calc->calculate(d); };
    };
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
    m_query->keepColumns(m_decl.columns);
    installRowCalculation();

    QLabel* title = titlePanel(m_decl.panelTitle, this);

    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("GroupBox1"));
    buildPanel(panel);

    m_calc = new QCheckBox(m_decl.calcBoxCaption, this);
    m_calc->setObjectName(m_decl.calcBoxName);
    // The sheet controls are made even when there are no sheet columns, only hidden, so m_calc and
    // m_export can be used without a null check.
    m_calc->setVisible(!m_decl.sheetColumns.isEmpty());

    m_print = new QPushButton(m_decl.printCaption, this);
    m_print->setObjectName(QStringLiteral("sButton1"));
    m_export = new QPushButton(m_decl.exportCaption, this);
    m_export->setObjectName(QStringLiteral("sButton2"));
    m_export->setVisible(!m_decl.sheetColumns.isEmpty());
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    // In a dialog push buttons are autoDefault, which would let Enter press one; here Enter moves
    // to the next control, as keyPressEvent() arranges.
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
    // The zero height leaves the layout's minimum to set the real one.
    resize(760, 0);
}

ListingReportWindow::~ListingReportWindow()
{
    // The datasets are children that QObject deletes later, after the members are gone. They are
    // closed while m_rowLookups and m_figures, which the calculation handler uses through this,
    // still exist.
    m_query->close();
    for (QueryDataset* list : m_contractLists)
        if (list)
            list->close();
}

// The calculated fields of the rows: single look-ups, look-ups of several columns or sums by key
// (read once per Filtro), and the declaration's figures from grouped reads.
void ListingReportWindow::installRowCalculation()
{
    // Single look-ups are turned into row look-ups and put in front: A and B before C become B, A,
    // C. This changes the window's own declaration, so the method may run only once.
    for (const ListingLookupField& l : m_decl.lookups) {
        m_query->addCalculatedField(Field::calc(l.name, FieldType::String, l.size));
        ListingRowLookup r;
        r.keyFields = {l.keyField};
        r.source = l.source;
        r.fields = {Field::calc(l.name, FieldType::String, l.size)};
        m_decl.rowLookups.prepend(r);
    }
    // Starts past the converted look-ups, whose fields were declared above; with two of them the
    // loop begins at index 2.
    for (int i = int(m_decl.lookups.size()); i < m_decl.rowLookups.size(); ++i)
        for (const Field& f : m_decl.rowLookups[i].fields)
            m_query->addCalculatedField(f.calculated ? f : Field::calc(f.name, f.type, f.size));
    if (m_decl.rowFigures)
        m_figures = m_decl.rowFigures(*m_query, m_connection);
    if (m_decl.rowLookups.isEmpty() && !m_figures)
        return;
    m_query->onCalcFields = [this](Dataset& d) {
        // The two lists run in parallel. The rows are missing before the first runFilter(), and
        // the second bound covers that.
        for (int i = 0; i < m_decl.rowLookups.size() && i < m_rowLookups.size(); ++i) {
            const ListingRowLookup& l = m_decl.rowLookups[i];
            QStringList parts;
            bool nullKey = false;
            for (const QString& k : l.keyFields) {
                const QVariant v = d.value(k);
                // A null part would turn into an empty text and could match a source row with an
                // empty key, so it leaves the fields empty instead.
                nullKey = nullKey || v.isNull() || !v.isValid();
                parts << v.toString();
            }
            // The separator must be the one runFilter() joins with; it keeps 1 and 23 apart from
            // 12 and 3. An unknown key gives an empty row, so value(c) yields invalid values and
            // nothing remains from another row.
            const QVector<QVariant> row = nullKey ? QVector<QVariant>() : m_rowLookups[i].value(parts.join(QChar(0x1f)));
            for (int c = 0; c < l.fields.size(); ++c)
                d.setCalculated(l.fields[c].name, row.value(c));
        }
        if (m_figures)
            m_figures(d);
    };
}

void ListingReportWindow::buildPanel(QWidget* panel)
{
    auto* grid = new QGridLayout(panel);
    grid->setColumnStretch(1, 1);
    // Each vector has a slot for each filter, null or invalid where the kind does not use it, so
    // one index serves them together.
    const int n = int(m_decl.filters.size());
    m_main.resize(n);
    m_codes.resize(n);
    m_from.resize(n);
    m_to.resize(n);
    m_choices.resize(n);
    m_contracts.resize(n);
    m_contractLists.resize(n);
    m_lastPicked.resize(n);
    m_low.resize(n);
    m_high.resize(n);
    for (int i = 0; i < n; ++i) {
        const ListingFilter& f = m_decl.filters[i];
        QWidget* row = buildFilter(i, panel);
        if (f.label.isEmpty()) {
            grid->addWidget(row, i, 0, 1, 2);
        } else {
            auto* label = new QLabel(f.label, panel);
            // A filter with nothing in m_main, such as a range or a period without a box, lends
            // its whole row to the label.
            label->setBuddy(m_main[i] ? m_main[i] : row);
            grid->addWidget(label, i, 0);
            grid->addWidget(row, i, 1);
        }
    }
    // Lists declared after the contract filter, and lists that rebuild without narrowing.
    for (int i = 0; i < n; ++i) {
        const ListingFilter& f = m_decl.filters[i];
        if (f.kind != ListingFilter::Kind::Contract)
            continue;
        // Lists declared before the contract filter were connected in buildContractFilter();
        // adding just the later ones avoids rebuilding twice for one change.
        QStringList lists = f.rebuiltBy;
        for (const auto& narrowing : f.narrowing)
            if (m_decl.indexOf(narrowing.first) > i)
                lists << narrowing.first;
        for (const QString& name : lists) {
            const int l = m_decl.indexOf(name);
            if (auto* combo = l >= 0 ? qobject_cast<QComboBox*>(m_main[l]) : nullptr)
                connect(combo, &QComboBox::currentTextChanged, this, [this, i] { rebuildContractList(i); });
        }
    }
    // Waits until the controls exist, because currentState() reads the date, code and range
    // controls without a null check.
    updateEnabled();
}

QWidget* ListingReportWindow::buildFilter(int i, QWidget* panel)
{
    auto* holder = new QWidget(panel);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    switch (m_decl.filters[i].kind) {
    case ListingFilter::Kind::List:
        buildListFilter(i, holder, row);
        break;
    case ListingFilter::Kind::Period:
        buildPeriodFilter(i, holder, row);
        break;
    case ListingFilter::Kind::Code:
        buildCodeFilter(i, holder, row);
        break;
    case ListingFilter::Kind::Check:
        buildCheckFilter(i, holder, row);
        break;
    case ListingFilter::Kind::Choice:
        buildChoiceFilter(i, holder, row);
        break;
    case ListingFilter::Kind::Contract:
        buildContractFilter(i, holder, row);
        break;
    case ListingFilter::Kind::Range:
        buildRangeFilter(i, holder, row);
        break;
    }
    return holder;
}

QCheckBox* ListingReportWindow::filterBox(const ListingFilter& f, QWidget* holder, QHBoxLayout* row)
{
    // Null in m_main means a filter without a box, which currentState() takes as active.
    if (!f.hasBox)
        return nullptr;
    auto* b = new QCheckBox(f.allItem, holder);
    b->setObjectName(f.name);
    // The state is set before connecting: a toggle during building would reach updateEnabled()
    // while later filters have no controls yet.
    b->setChecked(f.boxTicked);
    connect(b, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    row->addWidget(b);
    return b;
}

// An editable list with "all" first and, where the filter has one, its look-up button.
void ListingReportWindow::buildListFilter(int i, QWidget* holder, QHBoxLayout* row)
{
    const ListingFilter& f = m_decl.filters[i];
    auto* combo = new QComboBox(holder);
    combo->setObjectName(f.name);
    combo->setEditable(true);
    // Typed text may filter without being in the list, and Enter does not add it there.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItem(f.allItem);
    if (!f.initialText.isEmpty())
        combo->setEditText(f.initialText);
    combo->setMinimumContentsLength(40);
    // activated comes from the user's picks and not from filling the list, so the stored key
    // changes with a pick alone.
    if (f.bindsPickedKey)
        connect(combo, &QComboBox::activated, this, [this, i, combo](int index) {
            if (index >= 0)
                m_lastPicked[i] = combo->itemData(index);
        });
    row->addWidget(combo, 1);
    if (f.lookupKind > 0) {
        auto* button = new QToolButton(holder);
        button->setObjectName(f.lookupButton);
        button->setText(QStringLiteral("..."));
        button->setToolTip(QStringLiteral("Consulta dinâmica"));
        connect(button, &QToolButton::clicked, this, [this, combo, kind = f.lookupKind] {
            combo->setEditText(pickLookupValue(this, m_state, m_connection, kind, combo->currentText()));
        });
        row->addWidget(button);
    }
    m_main[i] = combo;
}

// Two dates, under the filter's box when it has one.
void ListingReportWindow::buildPeriodFilter(int i, QWidget* holder, QHBoxLayout* row)
{
    const ListingFilter& f = m_decl.filters[i];
    QCheckBox* b = filterBox(f, holder, row);
    auto* from = new TXDateEdit(holder);
    auto* to = new TXDateEdit(holder);
    from->setObjectName(f.widgetNames.value(0));
    to->setObjectName(f.widgetNames.value(1));
    const QDate today = QDate::currentDate();
    // Days count from today: 0 is today and -30 is thirty days back. An unset value leaves the
    // edit as it was created, which a plain 0 could not express.
    if (f.fromDays)
        from->setDateValue(today.addDays(*f.fromDays));
    if (f.toDays)
        to->setDateValue(today.addDays(*f.toDays));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("a"), holder));
    row->addWidget(to);
    row->addStretch();
    m_main[i] = b;
    m_from[i] = from;
    m_to[i] = to;
}

// The list of codes, under the filter's box when it has one.
void ListingReportWindow::buildCodeFilter(int i, QWidget* holder, QHBoxLayout* row)
{
    const ListingFilter& f = m_decl.filters[i];
    QCheckBox* b = filterBox(f, holder, row);
    auto* codes = new QComboBox(holder);
    codes->setObjectName(f.widgetNames.value(0));
    codes->setMinimumContentsLength(30);
    // The pick is remembered apart from the combo, for filters whose rule is LastPicked and whose
    // combo has no current item.
    connect(codes, &QComboBox::activated, this, [this, i, codes](int index) {
        if (index >= 0)
            m_lastPicked[i] = codes->itemData(index);
    });
    row->addWidget(codes, 1);
    m_main[i] = b;
    m_codes[i] = codes;
}

// A box alone.
void ListingReportWindow::buildCheckFilter(int i, QWidget* holder, QHBoxLayout* row)
{
    // This box guards no other control, so it needs neither filterBox() nor a call to
    // updateEnabled().
    const ListingFilter& f = m_decl.filters[i];
    auto* b = new QCheckBox(f.allItem, holder);
    b->setObjectName(f.name);
    b->setChecked(f.boxTicked);
    row->addWidget(b);
    row->addStretch();
    m_main[i] = b;
}

// Radios in a row, one per choice.
void ListingReportWindow::buildChoiceFilter(int i, QWidget* holder, QHBoxLayout* row)
{
    const ListingFilter& f = m_decl.filters[i];
    auto* group = new QButtonGroup(holder);
    group->setObjectName(f.name);
    for (int c = 0; c < f.choices.size(); ++c) {
        auto* radio = new QRadioButton(f.choices[c].caption, holder);
        radio->setObjectName(f.widgetNames.value(c));
        // The button's id is the index of its choice, which checkedId() later gives back as
        // v.choice. An initial choice outside the list leaves the radios clear.
        radio->setChecked(c == f.initialChoice);
        group->addButton(radio, c);
        row->addWidget(radio);
    }
    row->addStretch();
    // A change of radio toggles two buttons, the one released and the one pressed; reacting to the
    // pressed one updates once.
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            updateEnabled();
    });
    m_choices[i] = group;
}

// The contract look-up, narrowed by the lists declared before it.
void ListingReportWindow::buildContractFilter(int i, QWidget* holder, QHBoxLayout* row)
{
    const ListingFilter& f = m_decl.filters[i];
    QCheckBox* b = filterBox(f, holder, row);
    auto* list = new QueryDataset(QString(), this);
    list->setObjectName(f.widgetNames.value(0) + QStringLiteral("List"));
    list->setConnectionName(m_connection);
    auto* lookup = new XDBLookUp(holder);
    lookup->setObjectName(f.widgetNames.value(0));
    lookup->setListSource(list);
    // With CONTRATO as key, rows sharing a number share one key; CHAVE lets rowOfKey() find the
    // very row that was picked.
    lookup->setKeyField(f.bindsWholeKey ? QStringLiteral("CHAVE") : QStringLiteral("CONTRATO"));
    lookup->setListField(QStringLiteral("ANO;CONTRATO"));
    lookup->setDropDownRows(14);
    lookup->installEventFilter(this);
    row->addWidget(lookup, 1);
    m_main[i] = b;
    m_contracts[i] = lookup;
    m_contractLists[i] = list;
    if (b)
        connect(b, &QCheckBox::toggled, this, [this, i] { rebuildContractList(i); });
    // The lists that narrow the contracts rebuild them when they change.
    for (const auto& narrowing : f.narrowing) {
        const int l = m_decl.indexOf(narrowing.first);
        // Lists after position i are not built yet; buildPanel() connects those.
        if (l >= 0 && l < i)
            if (auto* combo = qobject_cast<QComboBox*>(m_main[l]))
                connect(combo, &QComboBox::currentTextChanged, this, [this, i] { rebuildContractList(i); });
    }
}

// Two whole numbers.
void ListingReportWindow::buildRangeFilter(int i, QWidget* holder, QHBoxLayout* row)
{
    const ListingFilter& f = m_decl.filters[i];
    auto* low = new QLineEdit(holder);
    auto* high = new QLineEdit(holder);
    low->setObjectName(f.widgetNames.value(0));
    high->setObjectName(f.widgetNames.value(1));
    // Leaving an edit that holds no whole number puts its default in it.
    for (const auto& [edit, fallback] : {std::pair{low, f.rangeLow}, std::pair{high, f.rangeHigh}}) {
        edit->setMaximumWidth(60);
        // Applies the rule of rangeBound() to the shown text, so the user sees the value that will
        // be bound.
        connect(edit, &QLineEdit::editingFinished, this, [edit, fallback] {
            bool ok = false;
            edit->text().toInt(&ok);
            if (!ok)
                edit->setText(QString::number(fallback));
        });
    }
    row->addWidget(low);
    row->addWidget(new QLabel(QStringLiteral("a"), holder));
    row->addWidget(high);
    row->addStretch();
    m_low[i] = low;
    m_high[i] = high;
}

// Boxes enable their controls by their sense; a chosen item switches whole filters off.
void ListingReportWindow::updateEnabled()
{
    const QSet<QString> off = filtersTurnedOff(m_decl, currentState());
    for (int i = 0; i < m_decl.filters.size(); ++i) {
        const ListingFilter& f = m_decl.filters[i];
        const bool on = !off.contains(f.name);
        auto* b = qobject_cast<QCheckBox*>(m_main[i]);
        // A filter without a box is on, and a Check box guards nothing but itself. For the others
        // the tick is read in the sense of the box.
        const bool boxOn = !b || f.kind == ListingFilter::Kind::Check || boxFilters(f, b->isChecked());
        // The box answers to choices and not to its own state; otherwise a box could switch itself
        // off for good.
        if (b)
            b->setEnabled(on);
        for (QWidget* w : {static_cast<QWidget*>(m_from[i]), static_cast<QWidget*>(m_to[i]),
                           static_cast<QWidget*>(m_codes[i]), static_cast<QWidget*>(m_contracts[i]),
                           static_cast<QWidget*>(m_low[i]), static_cast<QWidget*>(m_high[i])})
            if (w)
                w->setEnabled(on && boxOn);
        if (f.kind == ListingFilter::Kind::List && m_main[i])
            m_main[i]->setEnabled(on);
    }
}

void ListingReportWindow::rebuildContractList(int i)
{
    QueryDataset* list = m_contractLists.value(i);
    if (!list)
        return;
    list->close();
    auto* b = qobject_cast<QCheckBox*>(m_main[i]);
    // With the box meaning no filter, the pick is dropped and no contracts are read.
    if (b && !boxFilters(m_decl.filters[i], b->isChecked())) {
        m_contracts[i]->setKeyValue(QVariant());
        return;
    }
    const ListingQuery q = contractListQuery(m_decl, currentState(), i);
    list->setSql(q.sql);
    for (const auto& [name, value] : q.params)
        list->setParam(name, value);
    // A list that cannot be read stays empty; the filter then refuses to run without a pick.
    list->open(Dataset::ErrorPolicy::Quiet);
    // A pick still among the new rows stays; one the list no longer offers is cleared, so it
    // cannot filter unseen.
    if (list->isOpen() && m_contracts[i]->rowOfKey(m_contracts[i]->keyValue()) < 0)
        m_contracts[i]->setKeyValue(QVariant());
}

bool ListingReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Reads the list again on entry, so it follows the filters as they stand then. The event still
    // goes on to the look-up.
    if (event->type() == QEvent::FocusIn) {
        if (auto* lookup = qobject_cast<XDBLookUp*>(watched); lookup && m_contracts.contains(lookup))
            rebuildContractList(int(m_contracts.indexOf(lookup)));
    }
    return QDialog::eventFilter(watched, event);
}

QComboBox* ListingReportWindow::list(const QString& name) const
{
    // Called with a filter's name, this gives the combo of a List and null for a Code, whose
    // m_main is a box; the code combo is found by its own widget name.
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

XDBLookUp* ListingReportWindow::contractLookup(const QString& filterName) const
{
    const int i = m_decl.indexOf(filterName);
    return i >= 0 ? m_contracts[i] : nullptr;
}

QRadioButton* ListingReportWindow::radio(const QString& choiceName, int item) const
{
    const int i = m_decl.indexOf(choiceName);
    if (i < 0 || !m_choices[i])
        return nullptr;
    return qobject_cast<QRadioButton*>(m_choices[i]->button(item));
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
        if (f.kind != ListingFilter::Kind::List && f.kind != ListingFilter::Kind::Code)
            continue;
        QComboBox* combo = f.kind == ListingFilter::Kind::List ? qobject_cast<QComboBox*>(m_main[i]) : m_codes[i];
        // Some of these combos are connected to rebuildContractList(); blocking their signals
        // avoids a query for each text change during the filling.
        const QSignalBlocker quiet(combo);
        combo->clear();
        if (f.kind == ListingFilter::Kind::List)
            combo->addItem(f.allItem, f.allItemKey);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // A list that cannot be read keeps only its "all" item.
        if (q.prepare(f.source)) {
            // The user is bound only when the source is declared as restricted, so such a source
            // has to contain :USUARIO.
            if (f.sourceRestricted)
                q.bindValue(QStringLiteral(":USUARIO"), m_state.UsuarioNome);
            if (Database::exec(q)) {
                while (q.next()) {
                    // Column order differs by kind: a List source gives the text first and the key
                    // second, a Code source the key first and the description second.
                    if (f.kind == ListingFilter::Kind::List)
                        combo->addItem(q.value(0).toString(), f.bindsPickedKey ? q.value(1) : QVariant());
                    else
                        combo->addItem(q.value(1).toString(), q.value(0));
                }
            }
        }
        if (f.kind == ListingFilter::Kind::List) {
            combo->setCurrentIndex(0);
            if (!f.initialText.isEmpty())
                combo->setEditText(f.initialText);
        } else {
            // Adding the first item to an empty combo selects it; going back to -1 leaves a Code
            // filter unpicked until the user chooses.
            combo->setCurrentIndex(-1);
        }
    }
    // Later shows then leave the lists, and the user's picks, as they are.
    m_filled = true;
}

ListingState ListingReportWindow::currentState() const
{
    ListingState s;
    s.userName = m_state.UsuarioNome;
    s.userType = m_state.UsuarioTipo;
    // One value is appended per filter, in declaration order, since the functions that read the
    // state look values up by that index.
    for (int i = 0; i < m_decl.filters.size(); ++i) {
        const ListingFilter& f = m_decl.filters[i];
        auto* b = qobject_cast<QCheckBox*>(m_main.value(i));
        ListingFilterValue v;
        switch (f.kind) {
        case ListingFilter::Kind::List:
            v.text = qobject_cast<QComboBox*>(m_main[i])->currentText();
            v.active = listFilters(f, v.text);
            if (f.bindsPickedKey)
                v.code = m_lastPicked[i];
            break;
        case ListingFilter::Kind::Period:
            v.active = !b || boxFilters(f, b->isChecked());
            v.from = m_from[i]->dateValue();
            v.to = m_to[i]->dateValue();
            break;
        case ListingFilter::Kind::Code:
            v.active = !b || boxFilters(f, b->isChecked());
            // A current item counts first; with none, the last pick stands in if the rule allows
            // it, and otherwise v.code stays invalid, which the query builder treats as unpicked.
            if (m_codes[i]->currentIndex() >= 0) {
                v.code = m_codes[i]->currentData();
                v.text = m_codes[i]->currentText();
            } else if (f.unpicked == ListingFilter::Unpicked::LastPicked) {
                v.code = m_lastPicked[i];
            }
            break;
        case ListingFilter::Kind::Check:
            v.active = b && b->isChecked();
            break;
        case ListingFilter::Kind::Choice:
            v.choice = m_choices[i] ? m_choices[i]->checkedId() : -1;
            break;
        case ListingFilter::Kind::Contract: {
            v.active = !b || boxFilters(f, b->isChecked());
            XDBLookUp* lookup = m_contracts[i];
            v.code = lookup->keyValue();
            v.text = lookup->text();
            // The three columns go in the order year, number, entity that buildListingQuery()
            // takes apart by position. If the key is not among the rows, v.code stays the raw key
            // value.
            if (const int row = lookup->rowOfKey(v.code); row >= 0) {
                const Dataset* list = lookup->listSource();
                QVariantList key;
                for (const char* field : {"ANO", "CONTRATO", "ENTIDADE"})
                    key << list->value(row, list->fieldIndex(QString::fromLatin1(field)));
                v.code = key;
            }
            break;
        }
        case ListingFilter::Kind::Range:
            v.active = true;
            v.lowText = m_low[i]->text();
            v.highText = m_high[i]->text();
            break;
        }
        s.values.append(v);
    }
    return s;
}

ListingValues ListingReportWindow::values() const
{
    return listingValues(m_decl, currentState());
}

bool ListingReportWindow::Filtro()
{
    // An empty result counts as a run that worked; the comparison relies on the failures coming
    // before Empty in Outcome.
    return runFilter() >= Outcome::Empty;
}

namespace {

// The parameters of the listing that a look-up's source names.
void bindNamed(QSqlQuery& q, const QString& sql, const QVector<QPair<QString, QVariant>>& params)
{
    // Binds just the parameters the source names. The word boundary keeps :ANO from matching
    // inside :ANO2, while :ano matches because case is ignored.
    for (const auto& [name, value] : params) {
        const QRegularExpression named(QStringLiteral(":%1\\b").arg(QRegularExpression::escape(name)),
                                       QRegularExpression::CaseInsensitiveOption);
        if (sql.contains(named))
            q.bindValue(QLatin1Char(':') + name, value);
    }
}

} // namespace

ListingReportWindow::Outcome ListingReportWindow::runFilter(bool tellEmpty, int firstRows)
{
    // Closing first means a refused run leaves no rows of an earlier one behind.
    m_query->close();
    const ListingQuery q = buildListingQuery(m_decl, currentState());
    if (!q.error.isEmpty()) {
        if (prompter())
            prompter()->warning(q.error);
        return Outcome::Refused;
    }
    auto readFailed = [this] {
        if (prompter())
            prompter()->warning(m_decl.messages.readFailure);
        return Outcome::ReadFailed;
    };
    // Values of other tables shown per row are read once for the whole list.
    m_rowLookups.clear();
    // The look-ups are read before the query is opened because the calculation handler needs them
    // for the rows; the first that fails ends the run.
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    for (const ListingRowLookup& l : m_decl.rowLookups) {
        QHash<QString, QVector<QVariant>> rows;
        QSqlQuery s(db);
        s.setForwardOnly(true);
        if (!s.prepare(l.source))
            return readFailed();
        bindNamed(s, l.source, q.params);
        if (!Database::exec(s))
            return readFailed();
        // A look-up source gives its key columns first and its fields after them: with two keys
        // and one field, columns 0 and 1 form the key and 2 is the value. A repeated key keeps the
        // row read last.
        const int keys = int(l.keyFields.size());
        while (s.next()) {
            QStringList parts;
            for (int k = 0; k < keys; ++k)
                parts << s.value(k).toString();
            QVector<QVariant> values;
            for (int c = 0; c < l.fields.size(); ++c)
                values << s.value(keys + c);
            rows.insert(parts.join(QChar(0x1f)), values);
        }
        m_rowLookups.append(rows);
    }
    m_query->setSql(q.sql);
    for (const auto& [name, value] : q.params)
        m_query->setParam(name, value);
    // A positive firstRows opens just the beginning, for a preview or an export that reads on by
    // itself; otherwise the query is opened as a whole. Both open quietly, as readFailed() tells
    // the user.
    const bool opened = firstRows > 0 ? m_query->openFirst(firstRows, Dataset::ErrorPolicy::Quiet)
                                      : m_query->open(Dataset::ErrorPolicy::Quiet);
    if (!opened)
        return readFailed();
    if (m_query->isEmpty()) {
        if (tellEmpty && !m_decl.messages.empty.isEmpty() && prompter())
            prompter()->information(m_decl.messages.empty);
        return Outcome::Empty;
    }
    return Outcome::Rows;
}

ReportHeader companyReportHeader(const QSqlDatabase& db)
{
    ReportHeader h;
    QSqlQuery q(db);
    if (Database::exec(q, QStringLiteral("select RAZAO, LOGO from CONFIGURA")) && q.next()) {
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
    // The preview lays its first page out from the first rows and reads the rest while it shows.
    const Outcome outcome = runFilter(m_decl.messages.emptyToldOnPrint, kPreviewFirstRows);
    // runFilter() has already told the user about a refusal or a failure. An empty result still
    // prints unless the declaration stops it.
    if (outcome < Outcome::Empty || (outcome == Outcome::Empty && m_decl.messages.emptyStopsPrint))
        return false;
    const ListingState s = currentState();
    // The layout is a copy, so the chosen title and adjustReport() change this print and not the
    // declaration. adjustReport() runs second and so has the last word.
    ReportLayout layout = m_decl.report;
    const QString title = buildListingQuery(m_decl, s).title;
    if (!title.isEmpty())
        layout.title = title;
    const ListingValues values = listingValues(m_decl, s);
    if (m_decl.adjustReport)
        m_decl.adjustReport(layout, values);
    ReportSources sources;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sources.options.insert(it.key(), it.value());
    // The sub-lists' rows, read once for the whole print.
    const QVector<QPair<QString, QVariant>> params = buildListingQuery(m_decl, s).params;
    // The renderer gets plain pointers to these datasets. They are declared before it and so
    // destroyed after it.
    std::vector<std::unique_ptr<QueryDataset>> children;
    for (const ListingSubListSource& sub : m_decl.subListSources) {
        // A sub-list tied to an option that is off is neither read nor offered to the renderer.
        if (!sub.option.isEmpty() && !values.value(sub.option).toBool())
            continue;
        auto child = std::make_unique<QueryDataset>(sub.source);
        child->setConnectionName(m_connection);
        for (const auto& [name, value] : params)
            child->setParam(name, value);
        child->open(Dataset::ErrorPolicy::Quiet);
        sources.datasets.insert(sub.name, child.get());
        children.push_back(std::move(child));
    }
    ReportRenderer renderer(layout, *m_query, reportHeader(), sources);
    renderer.followReading(*m_query);
    const bool shown = previewRenderer(renderer, this);
    // Rows are read for the print only: a preview closed before the last row leaves no part list,
    // and one that could not read every row is no list at all.
    const bool failed = renderer.readFailed();
    if (m_query->isFetching() || failed)
        m_query->close();
    if (failed) {
        if (prompter())
            prompter()->warning(m_decl.messages.readFailure);
        return false;
    }
    return shown;
}

QString ListingReportWindow::Exporta()
{
    // A read failure is told and writes no sheet: an empty sheet would pass for a list without rows.
    // The rows are read once, front to back, while the sheet is written, and not kept.
    const Outcome outcome = runFilter(true, SheetExport::kReadStep);
    if (outcome < Outcome::Empty)
        return {};
    if (outcome == Outcome::Empty && m_decl.messages.emptyStopsExport)
        return {};
    // runFilter() shows the declared text for an empty list itself; the fixed text here covers
    // declarations without one, so the user gets one message and not two.
    if (outcome == Outcome::Empty && m_decl.exportNeedsRows) {
        if (prompter() && m_decl.messages.empty.isEmpty())
            prompter()->information(QStringLiteral("Não há registros para exportar."));
        return {};
    }
    const SheetLayout layout = m_calc->isChecked() ? SheetLayout::Calc : SheetLayout::Excel;
    const ListingState s = currentState();
    SheetContent content;
    content.company = companyReportHeader(QSqlDatabase::database(m_connection, false)).company;
    const QString sheetTitle = buildListingQuery(m_decl, s).sheetTitle;
    // The title of a chosen item comes first, then the Excel title for that layout, then the
    // common sheet title. With the Calc layout the Excel title is passed over.
    content.title = !sheetTitle.isEmpty()                                          ? sheetTitle
        : layout == SheetLayout::Excel && !m_decl.excelSheetTitle.isEmpty() ? m_decl.excelSheetTitle
                                                                              : m_decl.sheetTitle;
    if (m_decl.sheetLines)
        content.lines = m_decl.sheetLines(m_decl, s, layout);
    else
        content.lines = {periodLabel(m_decl, s, layout == SheetLayout::Calc ? QStringLiteral("Período: Todos ")
                                                                            : QStringLiteral("Período: Todos"))};
    content.columns = m_decl.sheetColumns;
    // Works on the copied columns, leaving the declaration as it was for the next export.
    if (m_decl.adjustSheet)
        m_decl.adjustSheet(content.columns, listingValues(m_decl, s));
    content.blankRowInCalc = m_decl.sheetBlankRowInCalc;
    content.excelDataGap = m_decl.sheetExcelDataGap;
    // A long list is read through in steps that replace each other: what is left of it afterwards
    // is its last step, no list.
    const bool stepped = m_query->isFetching();
    // stepped is taken before this call, since reading to the end may also end the fetching it
    // tests for.
    const QString path = SheetExport::ExportaPlanilha(content, m_query, layout, prompter(), m_decl.messages.readFailure);
    if (stepped)
        m_query->close();
    return path;
}

void ListingReportWindow::showEvent(QShowEvent* event)
{
    // The lists are read at the first show, not in the constructor, so creating the window runs
    // none of their queries.
    QDialog::showEvent(event);
    if (!m_filled)
        fillLists();
}

void ListingReportWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter is used up here to move on. QDialog would otherwise take it for its default button;
    // other keys, such as Escape, keep the dialog's behaviour.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
