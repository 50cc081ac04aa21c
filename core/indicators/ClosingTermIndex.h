#pragma once

#include <QDate>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The contracts in force during a period that are still open against those already closed, and the
// index ICSE: the percentage of the period's contracts not closed. No widgets.
namespace ClosingTermIndex {

struct Counts {
    int ativos = 0;       // open: any phase but closed, suspended included
    int encerrados = 0;   // ATIVO = 1
};

// The contracts of every business unit with DTFINAL >= `from` and DTINICIO <= `to`, a missing date
// read as 30/12/1899 (so a contract without end date never counts). Nothing when the query fails
// (*error then holds the database's text).
std::optional<Counts> count(const QSqlDatabase& db, const QDate& from, const QDate& to, QString* error = nullptr);

// 100 − closed × 100 / (open + closed); 0 while there is no open contract.
double ICSE(const Counts& counts);

// The labels under "TOTAIS CONTRATOS".
QString ativosText(int count);
QString encerradosText(int count);
QString icseText(double icse);
// The chart title for the period as typed.
QString chartTitle(const QString& from, const QString& to);

// The chart file "<name>.bmp" in `folder` for a typed name; nothing when the name is not a plain
// file name (empty, blank, a path separator, "." or "..").
std::optional<QString> chartFile(const QString& folder, const QString& name);
// Writes the picture as a BMP, replacing a file of that name only once the whole picture is on
// disk; false, with *error the reason in Portuguese, on failure (the earlier file stays whole).
bool saveChart(const QImage& chart, const QString& path, QString* error = nullptr);

} // namespace ClosingTermIndex
