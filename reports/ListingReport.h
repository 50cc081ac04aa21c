#pragma once

#include "ReportLayout.h"
#include "SheetExport.h"
#include "db/Dataset.h"

#include <QDate>
#include <QSqlDatabase>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TXDateEdit;
class XDBLookUp;
class QRadioButton;
class QButtonGroup;
class Prompter;
struct SharedState;

// One item of a radio choice of the panel. The item picks pieces of the statement, the titles
// and which other filters apply; all of it is declared, nothing comes from typed text.
struct ListingChoice {
    QString caption;
    QString clause;                 // joins the statement while the item is chosen (may be empty)
    QVariant value;                 // bound to the choice's parameter when the item has a clause
    QHash<QString, QString> pieces; // "{NAME}" pieces of the statement texts: a date column, an order
    QString title;                  // the report's title while chosen (empty: the layout's own)
    QString sheetTitle;             // the sheet's title while chosen (empty: the declaration's)
    QStringList turnsOff;           // filters this item switches off: no clause, controls disabled
};

// One filter of a listing report's panel. Its clause joins the statement only while it is
// active, with its values bound as parameters.
struct ListingFilter {
    enum class Kind {
        List,     // editable combo; its "all" texts (compared whole) mean no filter; binds the text
        Period,   // two dates, with or without a box; binds both dates
        Code,     // a box with a list of codes (key, text); binds the key
        Check,    // a check box: a clause while ticked (or while clear), or a report option alone
        Choice,   // radio buttons: the chosen item's clause, pieces and titles
        Contract, // "Todos os contratos" box with the lookup combo of contracts ("Ano;Contrato")
        Range,    // two edits of whole numbers (days of the month); binds both as integers
    };
    // What a code box without a picked item binds.
    enum class Unpicked {
        Refuse,      // the filter is refused with a message
        LastPicked,  // the key picked last, 0 before any pick
    };
    Kind kind = Kind::List;
    QString name;          // objectName of the combo, of the box or of the radio group
    QString label;         // caption on the panel
    QString allItem;       // List: the first item; Period/Code/Contract/Check: the box's text
    QString source;        // List: statement whose first column fills the list; Code: key, text
    bool sourceRestricted = false;  // the source binds :USUARIO to the user's name
    int lookupKind = 0;    // lookup dialog kind of the button beside a list; 0: none
    QString lookupButton;  // objectName of that button
    QString clause;        // " and registro.Tipo = :ntipocontrato"; may hold "{NAME}" pieces
    QStringList params;    // the clause's parameters: one, or from and to for a period
    QStringList widgetNames;  // Period: the two date edits; Code/Contract: the list; Choice: the radios
    QString key;           // name of its value among the listing's values (default: name)

    // List
    QStringList allTexts;  // further texts that mean no filter (compared whole)
    QString initialText;   // text shown at first when it is not the first item
    // The source gives text and key; the list binds the key of the item picked last (0 before any
    // pick), so a text typed without a pick keeps the last pick.
    bool bindsPickedKey = false;
    QVariant allItemKey;   // the key of the "all" item when it is picked
    // Period, Code, Contract: the box
    bool hasBox = true;
    bool boxTicked = true;     // state when the window opens
    bool boxMeansAll = true;   // ticked: no filter ("Todas"); false: ticked filters ("Selecionar")
    // Period: the start dates, days from today (none: the edit starts empty), and the message for
    // a date that is missing or invalid while the period applies
    std::optional<int> fromDays = 0;
    std::optional<int> toDays = 0;
    QString invalidDateText;
    // Messages of their own for a missing start, a missing end and an end before the start.
    QString missingFromText, missingToText, reversedText;
    // An empty date edit binds this date instead of being refused (the edits' zero date).
    std::optional<QDate> emptyDate;
    // Code
    Unpicked unpicked = Unpicked::Refuse;
    bool textKey = false;      // the key is bound as text (IDENTIFICA) rather than as an integer
    // Check
    bool clauseWhenTicked = true;
    QVariant checkValue;       // bound to the clause's parameter, when it names one
    // Choice
    QVector<ListingChoice> choices;
    int initialChoice = 0;
    // Contract: the clause on REGISTRO that each chosen list adds to the contract list
    QVector<QPair<QString, QString>> narrowing;
    // Contract: further lists whose change rebuilds the contract list without narrowing it
    QStringList rebuiltBy;
    // Contract: the pick binds its year, number and entity (params: year, number, entity)
    bool bindsWholeKey = false;
    // Code/Contract: the message when the box asks for a pick and none was made (empty: the frame's)
    QString unpickedText;
    // Range: what an edit left empty or holding anything but a whole number stands for
    int rangeLow = 1;
    int rangeHigh = 31;

    static ListingFilter list(const QString& name, const QString& label, const QString& allItem, const QString& source,
                              const QString& clause, const QString& param, int lookupKind = 0,
                              const QString& lookupButton = {});
    static ListingFilter period(const QString& boxName, const QString& label, const QString& clause,
                                const QString& fromParam, const QString& toParam, const QStringList& dateEdits);
    // A period that always applies (or until a choice turns it off), on the program's date edits;
    // an empty or invalid date is refused with "Data inválida, proceda a correção.".
    static ListingFilter fixedPeriod(const QString& name, const QString& label, const QString& clause,
                                     const QString& fromParam, const QString& toParam, const QStringList& dateEdits);
    static ListingFilter code(const QString& boxName, const QString& label, const QString& source,
                              const QString& clause, const QString& param, const QString& listName);
    // "Selecionar" with the plan of accounts: ticked filters by the account picked, its text key
    // IDENTIFICA bound as text.
    static ListingFilter account(const QString& boxName, const QString& label, const QString& clause,
                                 const QString& param, const QString& listName);
    static ListingFilter check(const QString& name, const QString& caption, const QString& clause, bool ticked = false);
    // A check box read by the report's layout and labels only (no clause).
    static ListingFilter option(const QString& name, const QString& caption, const QString& key, bool ticked = false);
    static ListingFilter choice(const QString& name, const QString& label, const QVector<ListingChoice>& choices,
                                int initial = 0, const QString& param = {});
    // "Todos os contratos" and the contract list, rebuilt from the lists named in `narrowing`.
    static ListingFilter contract(const QString& boxName, const QString& lookupName, const QString& label,
                                  const QString& clause, const QString& param,
                                  const QVector<QPair<QString, QString>>& narrowing);
    // Two edits of whole numbers; an edit left holding anything else reads as its default.
    static ListingFilter range(const QString& name, const QString& label, const QString& clause, const QString& fromParam,
                               const QString& toParam, const QStringList& edits, int low, int high);

    // Declaration helpers, chained on a factory's result.
    ListingFilter& withBox(const QString& text, bool ticked, bool meansAll = true);
    ListingFilter& startingAt(std::optional<int> fromDaysFromToday, std::optional<int> toDaysFromToday);
    ListingFilter& emptyDateBinds(const QDate& date);
    ListingFilter& alsoAll(const QStringList& texts, const QString& shownFirst = {});
    ListingFilter& keyedAs(const QString& valueKey);
    ListingFilter& whenUnpicked(Unpicked rule);
    ListingFilter& clauseWhenClear();
    // Check: the clause's parameter and the value it binds while the clause applies.
    ListingFilter& binding(const QString& param, const QVariant& value);
    // Period: an empty date edit stands for day zero, so an empty end lists nothing.
    ListingFilter& emptyAsDayZero();
    // Period: the start, the end and their order checked apart, each with its message.
    ListingFilter& checkedWith(const QString& missingFrom, const QString& missingTo, const QString& reversed);
    // Contract: the picked contract's whole key is bound, so one number of two years or two
    // entities is one contract; the clause names the year, the number and the entity.
    ListingFilter& bindingWholeKey(const QString& yearParam, const QString& entityParam);
    // Contract: lists that rebuild the contract list when they change, besides the narrowing ones.
    ListingFilter& rebuiltAlsoBy(const QStringList& lists);
    // Code/Contract: the message of a box asking for a pick when none was made.
    ListingFilter& whenNonePicked(const QString& text);

    QString valueKey() const { return key.isEmpty() ? name : key; }
};

// Whose contracts a listing restricts to the business units granted in RESTRITO.
enum class UnitRestriction { None, NotAdministrators, Everyone };

// A value of another table shown by a row of the report (a phase's name by its number), read
// once for the whole list.
struct ListingLookupField {
    QString name;
    int size = 0;
    QString keyField;
    QString source;   // "select KEY, VALUE from ..."
};

// Several values of another table's row, or figures summed per key, read once per list: the
// source gives the key columns first, then one column per field, in order. A grouped read
// ("select ANO, CONTRATO, ENTIDADE, sum(VALOR) ... group by ...") gives per-row sums without a
// statement per row. The source may name the listing's own parameters (":vDat"); they are bound.
struct ListingRowLookup {
    QStringList keyFields;  // the row's fields matched, in the source's order
    QString source;
    QVector<Field> fields;  // calculated fields filled from the columns after the keys
};

// The child rows of a sub-list of the report (ReportSubList::source names them): read once per
// print, only while the report option `option` is on (always when it is empty). The statement may
// name the listing's own parameters (":vDat"); they are bound. A statement that cannot be read
// leaves its sub-list empty.
struct ListingSubListSource {
    QString name;
    QString source;
    QString option;
};

// The state of a filter on the panel.
struct ListingFilterValue {
    bool active = false;   // List: computed from the text; Period/Code/Contract: the box; Check: ticked
    QString text;          // List: the combo's text; Code/Contract: the text shown for the pick
    QDate from, to;        // Period
    QVariant code;         // Code/Contract: the chosen key (invalid: none chosen)
    int choice = -1;       // Choice: the chosen item
    QString lowText, highText;   // Range: the two edits' texts
};

struct ListingState {
    QVector<ListingFilterValue> values;   // one per filter of the declaration, in its order
    QString userName;
    QString userType;
};

// The panel's values by name, for the report's layout and labels: a check box's ticked state,
// a choice's item index, a list's or a code's shown text, a period's activity.
using ListingValues = QHash<QString, QVariant>;

struct ListingQuery {
    QString sql;
    QVector<QPair<QString, QVariant>> params;   // in the order the clauses introduced them
    QString error;    // a filter that cannot be applied, told to the user; sql is then empty
    QString title;       // the chosen title (empty: the layout's own)
    QString sheetTitle;  // the chosen sheet title (empty: the declaration's)
};

// What the window tells, and whether it goes on, when the rows cannot be read or there are none.
struct ListingMessages {
    QString readFailure = QStringLiteral("Não foi possível ler os dados do relatório.");
    QString empty;              // told when the list is empty (nothing when left empty)
    bool emptyToldOnPrint = true;   // false: told by the export only, the print shows the empty report
    bool emptyStopsPrint = false;
    bool emptyStopsExport = false;
};

// Per-row figures computed from reads over the whole list (the contract list balance): made once
// per window, it declares its calculated fields on the query and returns the row calculation.
using ListingRowCalculator = std::function<void(Dataset&)>;
using ListingRowFigures = std::function<ListingRowCalculator(QueryDataset& query, const QString& connectionName)>;
// The used and available values of a list of contracts (REGISTRO rows), from grouped reads.
ListingRowFigures contractListBalanceFigures();

// Everything a listing report window is: its panel, its statement pieces, its printed report
// and its sheet. A new window is one of these.
struct ListingDeclaration {
    QString formName;       // objectName: "TForm116"
    QString caption;        // window title
    QString panelTitle;     // the bold title panel
    QString queryName;      // objectName of the report query: "qFasesContrato"

    QString select;         // fixed lines of the statement; may hold "{NAME}" pieces of a choice
    // The statement's columns the rows keep for the report, the sheet, the look-ups and the row
    // figures (empty: every column). The statement itself may read more: its select list can
    // decide the order of rows that its ORDER BY leaves tied.
    QStringList columns;
    QString where;
    QString order;
    // "{NAME}" pieces used while no chosen item gives them (no order chosen: no ORDER BY).
    QHash<QString, QString> defaultPieces;
    QVector<ListingFilter> filters;   // in the order their clauses join the statement
    UnitRestriction restriction = UnitRestriction::NotAdministrators;
    QString restrictionClause = QStringLiteral(
        " and registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
    QVector<ListingLookupField> lookups;
    QVector<ListingRowLookup> rowLookups;
    ListingRowFigures rowFigures;
    ListingMessages messages;

    ReportLayout report;
    // Lines under the report's title; default: the period line ("Período: todos ").
    std::function<QStringList(const ListingDeclaration&, const ListingState&)> reportLabels;
    // The report's layout adjusted to the panel before printing (sub-lists shown by an option).
    std::function<void(ReportLayout&, const ListingValues&)> adjustReport;
    // The datasets of the report's sub-lists; the panel's values reach its conditions as options.
    QVector<ListingSubListSource> subListSources;

    QString sheetTitle;
    QString excelSheetTitle;   // when the Excel layout's title differs
    // The sheet's columns adjusted to the panel before exporting (a first column by a choice).
    std::function<void(QVector<SheetColumn>&, const ListingValues&)> adjustSheet;
    QVector<SheetColumn> sheetColumns;
    // Lines under the sheet's title for a layout; default: the period line of the layout.
    std::function<QStringList(const ListingDeclaration&, const ListingState&, SheetLayout)> sheetLines;
    bool exportNeedsRows = false;
    bool sheetBlankRowInCalc = true;   // false: the headings stand in the same row in both layouts
    int sheetExcelDataGap = 0;         // empty rows between the headings and the first row in Excel
    QString calcBoxCaption = QStringLiteral("Exportar utilizando planilha do OpenOffice");
    QString printCaption = QStringLiteral("Imprime");
    QString exportCaption = QStringLiteral("Exporta para planilha");
    QString calcBoxName = QStringLiteral("CheckBox1");

    int indexOf(const QString& filterName) const;
};

// A range edit's value: its text as a whole number, else the edit's default.
int rangeBound(const QString& text, int fallback);
// Whether a list's text filters: anything but its "all" texts (compared whole) and an empty text.
bool listFilters(const ListingFilter& filter, const QString& text);
// The statement and parameters of a listing for a panel state (the Filtro of the windows).
ListingQuery buildListingQuery(const ListingDeclaration& declaration, const ListingState& state);
// The filters a chosen item of a choice switches off.
QSet<QString> filtersTurnedOff(const ListingDeclaration& declaration, const ListingState& state);
// The panel's values by name.
ListingValues listingValues(const ListingDeclaration& declaration, const ListingState& state);
// The contract list of a contract filter under the chosen lists and the report's restriction.
ListingQuery contractListQuery(const ListingDeclaration& declaration, const ListingState& state, int filterIndex);
// "Período: todos " or "Período: dd/mm/yyyy a dd/mm/yyyy" from the first period filter.
QString periodLabel(const ListingDeclaration& declaration, const ListingState& state, const QString& allText);

// The page header's company of every report: RAZAO and LOGO of the settings row.
ReportHeader companyReportHeader(const QSqlDatabase& db);

// RelacaoPadrao: the window of a listing report, built from its declaration: title panel,
// filter panel, "Imprime", "Exporta para planilha" and "Fecha".
class ListingReportWindow : public QDialog {
    Q_OBJECT
public:
    ListingReportWindow(ListingDeclaration declaration, SharedState& state, const QString& connectionName,
                        QWidget* parent = nullptr);
    ~ListingReportWindow() override;

    const ListingDeclaration& declaration() const { return m_decl; }
    QueryDataset* query() const { return m_query; }
    // The panel's current state.
    ListingState currentState() const;
    // The panel's values by name (options read by the layout and the labels).
    ListingValues values() const;
    // Rebuilds and opens the report query from the panel; false (after telling the user) when a
    // filter cannot be applied or the rows cannot be read. An empty result is told with the
    // declaration's text, if it has one.
    bool Filtro();
    // "Imprime": the preview of the report (or whatever the preview handler does), shown from the
    // first rows while the rest are read.
    bool Imprime();
    // Rows read before the preview of a print opens; the rest are read while it shows.
    static constexpr int kPreviewFirstRows = 400;
    // "Exporta para planilha": the sheet in the layout the box chooses; the file written.
    QString Exporta();
    // Fills the lists from their sources (done when the window is first shown).
    void fillLists();

    QComboBox* list(const QString& name) const;
    QCheckBox* box(const QString& name) const;
    TXDateEdit* dateEdit(const QString& name) const;
    XDBLookUp* contractLookup(const QString& filterName) const;
    QRadioButton* radio(const QString& choiceName, int item) const;
    QCheckBox* calcBox() const { return m_calc; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* exportButton() const { return m_export; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Outcome { Refused, ReadFailed, Empty, Rows };
    // firstRows > 0: the query is opened on its first rows only (Dataset::openFirst).
    Outcome runFilter(bool tellEmpty = true, int firstRows = 0);
    void buildPanel(QWidget* panel);
    QWidget* buildFilter(int i, QWidget* panel);
    // The box that switches a filter on, where it has one, first in its row.
    QCheckBox* filterBox(const ListingFilter& f, QWidget* holder, class QHBoxLayout* row);
    void buildListFilter(int i, QWidget* holder, QHBoxLayout* row);
    void buildPeriodFilter(int i, QWidget* holder, QHBoxLayout* row);
    void buildCodeFilter(int i, QWidget* holder, QHBoxLayout* row);
    void buildCheckFilter(int i, QWidget* holder, QHBoxLayout* row);
    void buildChoiceFilter(int i, QWidget* holder, QHBoxLayout* row);
    void buildContractFilter(int i, QWidget* holder, QHBoxLayout* row);
    void buildRangeFilter(int i, QWidget* holder, QHBoxLayout* row);
    void updateEnabled();
    void rebuildContractList(int i);
    void installRowCalculation();
    ReportHeader reportHeader() const;
    Prompter* prompter() const;

    ListingDeclaration m_decl;
    SharedState& m_state;
    QString m_connection;
    QueryDataset* m_query;
    QVector<QWidget*> m_main;      // per filter: combo (List/Code) or box (Period/Code)
    QVector<QComboBox*> m_codes;   // per filter: the code list (Code), else nullptr
    QVector<TXDateEdit*> m_from, m_to;
    QVector<QButtonGroup*> m_choices;      // per filter: the radios (Choice)
    QVector<XDBLookUp*> m_contracts;       // per filter: the contract lookup (Contract)
    QVector<QueryDataset*> m_contractLists;
    QVector<QVariant> m_lastPicked;        // per filter: the key picked last (Code)
    QVector<QLineEdit*> m_low, m_high;     // per filter: the two edits (Range)
    QVector<QHash<QString, QVector<QVariant>>> m_rowLookups;  // read once per Filtro
    ListingRowCalculator m_figures;
    QCheckBox* m_calc = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
    bool m_filled = false;
};
