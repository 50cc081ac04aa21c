#pragma once

#include "ReportLayout.h"
#include "keys/SchemaColumns.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class CadastroPadrao;

// What leaving a register's key edit came to.
enum class RegisterKeyOutcome { Unchanged, NewKey, Renamed, Taken, Declined, Failed };

// One edited field of a register window and the control that edits it.
struct RegisterField {
    // Amount: the numeric edit with two decimals that takes "," or "." as the decimal separator.
    enum class Kind { Text, Upper, Lower, Number, Check, ReadOnly, Combo, Memo, Amount };
    QString field;
    QString label;
    Kind kind = Kind::Text;
    // Combo: the statement whose first column fills the editable list.
    QString source = {};
};

// What a register opened to choose a value hands back on a double click in its grid.
enum class RegisterPicker {
    None,
    ItemEscolhido, // the row's key goes into the shared state's ItemEscolhido
    CloseOnly,     // the window only closes on the chosen row
};

// The printed list of a register ("Relação"): its statement and its layout; the page header
// carries the company of the settings row.
struct RegisterListReport {
    QString button = QStringLiteral("Relação");
    QString sql;
    ReportLayout layout;
    bool isEmpty() const { return sql.isEmpty(); }
};

// What a register window is: the table it keeps, its key, the columns that copy the key
// elsewhere, how deletion is guarded, and the few hooks the members that need more fill in.
struct RegisterDeclaration {
    QString formName;            // objectName of the window (TForm53, ...)
    QString caption;             // window title
    QString module = QStringLiteral("DM2");
    QString dataset;             // the table dataset of that module
    QString table;
    QString key;
    bool integerKey = false;
    QString keyLabel;
    QList<RegisterField> fields; // edited besides the key
    // Every table.column that holds a copy of the key; moved with it in one transaction.
    QList<ColumnRef> renames;
    // Asked before the references move; No leaves them and the row on the old key.
    QString renameQuestion;
    // A count of the rows that use the key ("?" takes the key); at least one refuses the delete.
    QString guardSql;
    QString guardRefusal;
    // Further columns that name the key (checked after guardSql): a row still named there
    // refuses the delete, so that no row is left naming a register row that is gone.
    QList<ColumnRef> guardAlso;
    // The guard is checked before the question rather than after it.
    bool guardFirst = false;
    // Keys that stand for something fixed: such a row keeps its key and no other row takes it.
    QVariantList reservedKeys;
    QString reservedRenameRefusal;
    QString reservedDeleteRefusal;
    // Said when the typed key is one another row holds; empty: the general text naming the key.
    QString takenKeyRefusal;
    QString deleteQuestion;
    // Rows of other tables removed together with the register row ("?" takes the key).
    QStringList deleteAlso;
    QVariantMap newRowDefaults;
    // Column for "Localiza ->"; empty: no incremental search.
    QString searchColumn;
    // Instead of the plain LIKE on searchColumn: a statement whose first column is the key, its
    // first "?" the pattern and, when searchByUser, its second the user's name.
    QString searchSql;
    bool searchUpper = false;   // the pattern in capitals (a statement comparing upper())
    bool searchByUser = false;
    // A rename moves contracts' values: the contract in hand is stored before and read after.
    bool reloadContract = false;
    // Read-only until "Edita"; "Trava" stores the pending row and locks it again.
    bool lockable = false;
    // Form laid out in this many columns of label and edit.
    int formColumns = 1;
    // Columns of the grid with their titles; empty: every column of the dataset.
    QList<QPair<QString, QString>> gridColumns;
    // Titles of the grid's columns that the form has no field for.
    QList<QPair<QString, QString>> columnTitles;
    // Fixed text under the form.
    QString note;
    // The table's own grid is left out (a member that lists its rows in a panel of its own).
    bool gridShown = true;
    // The form framed under this title; no frame when empty.
    QString formTitle;
    RegisterPicker picker = RegisterPicker::None;
    RegisterListReport listReport;
    QString newButtonText = QStringLiteral("Nova");
    // Runs when the window is shown, after the dataset is open.
    std::function<void(CadastroPadrao&)> onShow;
    // Runs once the window's controls exist (extra buttons, handlers of the member's edits).
    std::function<void(CadastroPadrao&)> onBuild;
    // Runs after the key edit was left and handled.
    std::function<void(CadastroPadrao&, RegisterKeyOutcome)> onKeyLeft;
    // Runs when the window closes, after the pending row was stored.
    std::function<void(CadastroPadrao&)> onClose;
};
