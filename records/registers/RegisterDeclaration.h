#pragma once

#include "keys/SchemaColumns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class CadastroPadrao;

// One edited field of a register window and the control that edits it.
struct RegisterField {
    enum class Kind { Text, Upper, Number, Check, ReadOnly };
    QString field;
    QString label;
    Kind kind = Kind::Text;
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
    // Asked before the references move; No leaves them as they are.
    QString renameQuestion;
    // A count of the rows that use the key ("?" takes the key); at least one refuses the delete.
    QString guardSql;
    QString guardRefusal;
    // The guard is checked before the question rather than after it.
    bool guardFirst = false;
    // Keys that stand for something fixed: such a row keeps its key and no other row takes it.
    QVariantList reservedKeys;
    QString reservedRenameRefusal;
    QString reservedDeleteRefusal;
    QString deleteQuestion;
    // Rows of other tables removed together with the register row ("?" takes the key).
    QStringList deleteAlso;
    QVariantMap newRowDefaults;
    // Column for "Localiza ->"; empty: no incremental search.
    QString searchColumn;
    QString newButtonText = QStringLiteral("Nova");
    // Runs when the window is shown, after the dataset is open.
    std::function<void(CadastroPadrao&)> onShow;
    // Runs once the window's controls exist (extra buttons, handlers of the member's edits).
    std::function<void(CadastroPadrao&)> onBuild;
    // Runs when the window closes, after the pending row was stored.
    std::function<void(CadastroPadrao&)> onClose;
};
