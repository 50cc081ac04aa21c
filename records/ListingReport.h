#pragma once

#include "ReportLayout.h"
#include "SheetExport.h"
#include "db/Dataset.h"

#include <QDate>
#include <QSqlDatabase>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class TXDateEdit;
class Prompter;
struct SharedState;

// One filter of a listing report's panel. Its clause joins the statement only while it is
// active, with its values bound as parameters.
struct ListingFilter {
    enum class Kind {
        List,     // editable combo; item 0 (allItem) means no filter; binds the text
        Period,   // "Todas" box with two dates; binds both dates
        Code,     // "Todas" box with a list of codes (key, text); binds the key as an integer
    };
    Kind kind = Kind::List;
    QString name;          // objectName of the combo or of the box
    QString label;         // caption on the panel
    QString allItem;       // List: the first item; Period/Code: the box's text
    QString source;        // List: statement whose first column fills the list; Code: key, text
    bool sourceRestricted = false;  // the source binds :USUARIO to the user's name
    int lookupKind = 0;    // lookup dialog kind of the button beside a list; 0: none
    QString lookupButton;  // objectName of that button
    QString clause;        // " and registro.Tipo = :ntipocontrato"
    QStringList params;    // the clause's parameters: one, or from and to for a period
    QStringList widgetNames;  // Period: the two date edits; Code: the list of codes

    static ListingFilter list(const QString& name, const QString& label, const QString& allItem, const QString& source,
                              const QString& clause, const QString& param, int lookupKind = 0,
                              const QString& lookupButton = {});
    static ListingFilter period(const QString& boxName, const QString& label, const QString& clause,
                                const QString& fromParam, const QString& toParam, const QStringList& dateEdits);
    static ListingFilter code(const QString& boxName, const QString& label, const QString& source,
                              const QString& clause, const QString& param, const QString& listName);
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

// The state of a filter on the panel.
struct ListingFilterValue {
    bool active = false;   // List: computed from the text; Period/Code: the box is clear
    QString text;          // List: the combo's text
    QDate from, to;        // Period
    QVariant code;         // Code: the chosen key (invalid: none chosen)
};

struct ListingState {
    QVector<ListingFilterValue> values;   // one per filter of the declaration, in its order
    QString userName;
    QString userType;
};

struct ListingQuery {
    QString sql;
    QVector<QPair<QString, QVariant>> params;   // in the order the clauses introduced them
    QString error;    // a filter that cannot be applied, told to the user; sql is then empty
};

// Everything a listing report window is: its panel, its statement pieces, its printed report
// and its sheet. A new window is one of these.
struct ListingDeclaration {
    QString formName;       // objectName: "TForm116"
    QString caption;        // window title
    QString panelTitle;     // the bold title panel
    QString queryName;      // objectName of the report query: "qFasesContrato"

    QString select;         // fixed lines of the statement
    QString where;
    QString order;
    QVector<ListingFilter> filters;   // in the order their clauses join the statement
    UnitRestriction restriction = UnitRestriction::NotAdministrators;
    QString restrictionClause = QStringLiteral(
        " and registro.UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO) ");
    QVector<ListingLookupField> lookups;

    ReportLayout report;
    // Lines under the report's title; default: the period line ("Período: todos ").
    std::function<QStringList(const ListingDeclaration&, const ListingState&)> reportLabels;

    QString sheetTitle;
    QVector<SheetColumn> sheetColumns;
    // Lines under the sheet's title for a layout; default: the period line of the layout.
    std::function<QStringList(const ListingDeclaration&, const ListingState&, SheetLayout)> sheetLines;
    bool exportNeedsRows = false;

    int indexOf(const QString& filterName) const;
};

// Whether a list's text filters: anything but its first item (compared whole) and an empty text.
bool listFilters(const ListingFilter& filter, const QString& text);
// The statement and parameters of a listing for a panel state (the Filtro of the windows).
ListingQuery buildListingQuery(const ListingDeclaration& declaration, const ListingState& state);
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
    // Rebuilds and opens the report query from the panel; false (after telling the user) when a
    // filter cannot be applied or the rows cannot be read.
    bool Filtro();
    // "Imprime": the preview of the report (or whatever the preview handler does).
    bool Imprime();
    // "Exporta para planilha": the sheet in the layout the box chooses; the file written.
    QString Exporta();
    // Fills the lists from their sources (done when the window is first shown).
    void fillLists();

    QComboBox* list(const QString& name) const;
    QCheckBox* box(const QString& name) const;
    TXDateEdit* dateEdit(const QString& name) const;
    QCheckBox* calcBox() const { return m_calc; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* exportButton() const { return m_export; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool runFilter(bool tellReadFailure);
    void buildPanel(QWidget* panel);
    ReportHeader reportHeader() const;
    Prompter* prompter() const;

    ListingDeclaration m_decl;
    SharedState& m_state;
    QString m_connection;
    QueryDataset* m_query;
    QVector<QWidget*> m_main;      // per filter: combo (List/Code) or box (Period/Code)
    QVector<QComboBox*> m_codes;   // per filter: the code list (Code), else nullptr
    QVector<TXDateEdit*> m_from, m_to;
    QCheckBox* m_calc = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
    bool m_filled = false;
};
