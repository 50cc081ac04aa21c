#pragma once

#include "AlertListFiles.h"
#include "calc/BalanceSql.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Dataset;
struct AlertDatasets;

// Which rows of a kind's dataset are listed.
struct AlertListFilter {
    // Rows the kind would leave out as solved are listed too (the alerts program's
    // "Não considerar o registro de soluções"); the kinds that never look at SOLUCIONADO ignore it.
    bool includeSolved = false;
    // "Todas" lists every unit; any other text only the rows whose UNIDADENEGOCIO is exactly it.
    QString unit = QStringLiteral("Todas");
    // When set, only the rows of these contracts.
    std::optional<QSet<ContractKey>> contracts;
};

// The rows of one kind's dataset that a filter lists, tested one at a time, so that a caller who
// knows which rows it wants (a contract's, by its index) need not walk the others.
class AlertListRows {
public:
    AlertListRows(AlertListKind kind, const Dataset& rows, const AlertListFilter& filter);

    // Whether row `r` is listed; `key` receives its contract when given.
    bool listed(int r, ContractKey* key = nullptr) const;
    // The lines of row `r`, as its file or a mail holds them.
    QStringList block(int r, bool forMail) const;

private:
    const AlertListKindInfo& m_info;
    const Dataset& m_rows;
    const AlertListFilter& m_filter;
    int m_solvedAt, m_unitAt, m_anoAt, m_contratoAt, m_entidadeAt;
    bool m_testsSolved, m_byUnit;
};

// What one export did.
struct AlertListResult {
    QString textPath;             // the kind's .txt and .pdf, written or not
    QString pdfPath;
    QStringList fileLines;        // the lines of the list, as written to its files
    QStringList mailLines;        // the same blocks for a mail body
    int rowsListed = 0;
    QHash<ContractKey, int> rowsPerContract;
    QStringList writtenPaths;     // only files that were really written
    QString error;                // empty when every file asked for was written
    bool ok() const { return error.isEmpty(); }
};

// Writes alert list files into one folder. Callers hold the folder's lock (AlertListFolder.h).
class AlertListWriter {
public:
    // `pdf`: also the PDF copy (TIPOARQENVIA "P").
    explicit AlertListWriter(QString folder, bool pdf);

    QString textPath(AlertListKind kind) const;
    QString pdfPath(AlertListKind kind) const;

    // Deletes the kind's .txt and .pdf, then writes the .txt (and the .pdf) when a row qualifies.
    // The rows are read by index: the dataset's current row is left where it was.
    AlertListResult exportKind(AlertListKind kind, const Dataset& rows, const AlertListFilter& filter) const;

private:
    QString m_folder;
    bool m_pdf = false;
};

// The lists of one mail of the alerts program: the kinds in their order, each exported when its
// dataset holds rows; their mail lines in order, the PDFs to attach (each once), the rows listed
// and any errors (one line each; the other kinds are still written).
struct AlertListRun {
    QStringList mailLines;
    QStringList attachments;
    int rowsListed = 0;
    QHash<ContractKey, int> rowsPerContract;
    QStringList errors;
};

// The alerts program's kinds, in the order of its mails: apostilles only with `geraApostilamento`
// (settings GERAAPOSTILAMENTO "S"); never the suspended or closed contracts.
QVector<AlertListKind> alertsProgramListKinds(bool geraApostilamento);

AlertListRun ExportaListas(const AlertListWriter& writer, const AlertDatasets& sets,
                           const QVector<AlertListKind>& kinds, const AlertListFilter& filter);
