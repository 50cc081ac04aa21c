#pragma once

#include "AlertListFiles.h"
#include "AlertRunData.h"

#include <QString>
#include <QStringList>
#include <optional>

// The blocks of the reminder mails that both programs compose contract by contract: one block
// per alert row, its kind's title, the contract's head, the kind's lines (with the contract's
// amounts where the kind quotes them) and a rule of 65 "-".

// Who reads the block: the people assigned to the contract (managers and inspectors) or its
// contacts, whose blocks leave out the contract and resource types and quote less.
enum class AlertBlockReader { Manager, Contact };

inline const QString AlertBlockRule = QString(65, QLatin1Char('-'));

// The block of one row of `list`'s dataset. `figures`: the contract's amounts (none when the
// contract is not registered: the amount lines then quote nothing). Empty for a kind the reader
// is never sent.
QStringList alertMailBlock(AlertListKind list, AlertBlockReader reader, const AlertRowValues& row,
                           const std::optional<BlockFigures>& figures);

// What closes a reminder mail of the main program: a blank line, the signature as plain text
// (none when not set), a blank line, the product's name and the footer.
QStringList reminderMailClosing(const std::optional<QString>& signature);
