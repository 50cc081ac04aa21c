#pragma once

#include "ReportLayout.h"

#include <QString>
#include <QStringList>

class Dataset;
struct SharedState;

namespace CheckList {

// What turns the contract's items into the wanted ones: the items to remove (held, not wanted)
// and those to add (wanted, not held), each in its list's order. Names compare exactly.
struct Changes {
    QStringList remove;
    QStringList add;
};
Changes difference(const QStringList& held, const QStringList& wanted);

// The two lists of the assembling dialog: the register's items the contract does not have
// (left) and the contract's items (right), both by description. A list that cannot be read
// whole keeps what was read of it.
struct Lists {
    QStringList available;
    QStringList chosen;
};
Lists Acrescenta(const QString& connectionName, const SharedState& state);

// Makes the contract's rows (`rows`, open on the contract in hand) the `wanted` items: rows not
// wanted are deleted with their dates and notes, wanted items without a row are added with the
// key in hand and no status. Errors are reported; false when one happened.
bool reconcile(Dataset& rows, const QStringList& wanted, const SharedState& state);

// "S" becomes "N", anything else "S"; the row stays in edit until it is posted.
bool toggleStatus(Dataset& rows);

// The printout "CHECK-LIST DO CONTRATO" over the contract's rows.
ReportLayout reportLayout();
// Company and logo of the settings row, the contract's key under the title.
ReportHeader reportHeader(const QString& connectionName, const SharedState& state);

} // namespace CheckList
