#pragma once

#include <QString>
#include <QStringList>

// Splits a script of plain statements (no SET TERM) at the semicolons that lie
// outside quotes; "--" comment lines are dropped.
QStringList splitSqlScript(const QString& script);
