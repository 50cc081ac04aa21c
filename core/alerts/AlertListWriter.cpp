/*
 * Turns alert datasets into list files and mail text. ExportaListas walks the requested kinds and
 * hands each non-empty dataset to exportKind, which tests its rows through AlertListRows, gathers
 * the blocks in memory and only then touches the disk. Each result is merged into one run, so an
 * error in one kind does not stop the next. The caller must already hold the folder's lock, as
 * nothing here takes it.
 */
#include "AlertListWriter.h"

#include "AlertSelection.h"
#include "db/Dataset.h"
#include "text/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The unit that switches the unit test off. It must stay equal to the default of
// AlertListFilter::unit, and the comparison is case-sensitive.
const QString kTodas = QStringLiteral("Todas");

// A file left from an earlier export must go, or a reader would take it for this one.
bool removeIfThere(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    *error = QStringLiteral("Não consegui excluir ") + QDir::toNativeSeparators(path);
    return false;
}

} // namespace

AlertListWriter::AlertListWriter(QString folder, bool pdf)
    : m_folder(std::move(folder))
    , m_pdf(pdf)
{
}

QString AlertListWriter::textPath(AlertListKind kind) const
{
    return m_folder + QLatin1Char('/') + QLatin1String(alertListKind(kind).fileName) + QStringLiteral(".txt");
}

QString AlertListWriter::pdfPath(AlertListKind kind) const
{
    return m_folder + QLatin1Char('/') + QLatin1String(alertListKind(kind).fileName) + QStringLiteral(".pdf");
}

// Column positions are looked up once here rather than for each row. The dataset and the filter
// are held by reference, so both must outlive this object. m_testsSolved reads m_info, which works
// because m_info is declared first.
AlertListRows::AlertListRows(AlertListKind kind, const Dataset& rows, const AlertListFilter& filter)
    : m_info(alertListKind(kind))
    , m_rows(rows)
    , m_filter(filter)
    , m_solvedAt(rows.fieldIndex(QStringLiteral("SOLUCIONADO")))
    , m_unitAt(rows.fieldIndex(QStringLiteral("UNIDADENEGOCIO")))
    , m_anoAt(rows.fieldIndex(QStringLiteral("ANO")))
    , m_contratoAt(rows.fieldIndex(QStringLiteral("CONTRATO")))
    , m_entidadeAt(rows.fieldIndex(QStringLiteral("ENTIDADE")))
    , m_testsSolved(m_info.skipsSolved && !filter.includeSolved)
    , m_byUnit(filter.unit != kTodas)
{
}

bool AlertListRows::listed(int r, ContractKey* key) const
{
    if (m_testsSolved && m_rows.value(r, m_solvedAt).toString() == QLatin1String("S"))
        return false;
    if (m_byUnit && m_rows.value(r, m_unitAt).toString() != m_filter.unit)
        return false;
    // With no contract filter and no key wanted, the row is already accepted and building its
    // contract key would be wasted work.
    if (!key && !m_filter.contracts)
        return true;
    const ContractKey contract = ContractKey::make(m_rows.value(r, m_anoAt), m_rows.value(r, m_contratoAt).toString(),
                                                   m_rows.value(r, m_entidadeAt).toString());
    // A rejected row leaves *key untouched, so callers may read it only after a true result.
    if (m_filter.contracts && !m_filter.contracts->contains(contract))
        return false;
    if (key)
        *key = contract;
    return true;
}

QStringList AlertListRows::block(int r, bool forMail) const
{
    const Dataset& rows = m_rows;
    // Columns are resolved by name on each call because every kind's lines choose their own.
    const AlertRowValues values = [&rows, r](const QString& column) { return rows.value(r, rows.fieldIndex(column)); };
    return alertListBlock(m_info, values, forMail);
}

AlertListResult AlertListWriter::exportKind(AlertListKind kind, const Dataset& rows, const AlertListFilter& filter) const
{
    AlertListResult result;
    result.textPath = textPath(kind);
    result.pdfPath = pdfPath(kind);

    const AlertListRows listing(kind, rows, filter);
    for (int r = 0; r < rows.recordCount(); ++r) {
        ContractKey key;
        if (!listing.listed(r, &key))
            continue;
        result.fileLines << listing.block(r, false);
        result.mailLines << listing.block(r, true);
        ++result.rowsListed;
        ++result.rowsPerContract[key];
    }

    // Old files go before the row count is looked at, so a kind that lists nothing any more leaves
    // no outdated list behind. The PDF is removed even when this writer makes none. If the text
    // file cannot be deleted, the PDF is not tried and nothing is written.
    if (!removeIfThere(result.textPath, &result.error) || !removeIfThere(result.pdfPath, &result.error))
        return result;
    if (result.rowsListed == 0)
        return result;
    if (!QDir().mkpath(m_folder)) {
        result.error = QStringLiteral("Não consegui criar a pasta ") + QDir::toNativeSeparators(m_folder);
        return result;
    }
    if (!TextFiles::writeText(result.fileLines, result.textPath, &result.error))
        return result;
    result.writtenPaths << result.textPath;
    // When only the PDF fails, the text file stays in writtenPaths while error is set, so ok() is
    // false although one file was written.
    if (m_pdf && TextFiles::writePdf(result.fileLines, result.pdfPath, &result.error))
        result.writtenPaths << result.pdfPath;
    return result;
}

QVector<AlertListKind> alertsProgramListKinds(bool geraApostilamento)
{
    using K = AlertListKind;
    QVector<AlertListKind> kinds{K::ContratosVencidos,   K::ContratosParaVencer, K::ReajustesParaVencer,
                                 K::EventosVencidos,     K::EventosParaVencer,   K::GarantiasVencidas,
                                 K::GarantiasParaVencer, K::LembretesProgramados, K::DocumentosPendentes,
                                 K::RecursosPendentes,   K::RecursosInspecao,    K::PagamentosAgendados,
                                 K::PagamentosProgramados};
    // Apostilles are inserted before the payment alerts, which stay last either way.
    if (geraApostilamento)
        kinds << K::ApostilamentosPendentes;
    kinds << K::AlertaPagamentos;
    return kinds;
}

AlertListRun ExportaListas(const AlertListWriter& writer, const AlertDatasets& sets, const QVector<AlertListKind>& kinds,
                           const AlertListFilter& filter)
{
    AlertListRun run;
    for (AlertListKind kind : kinds) {
        const Dataset* rows = alertListDataset(sets, kind);
        // A skipped kind never reaches exportKind, so its earlier files are not removed here;
        // emptying the folder beforehand does that.
        if (!rows || !rows->isOpen() || rows->isEmpty())
            continue;
        const AlertListResult result = writer.exportKind(kind, *rows, filter);
        run.mailLines << result.mailLines;
        run.rowsListed += result.rowsListed;
        // Counts add up across kinds: a contract with 2 rows in one list and 1 in another ends
        // with 3.
        for (auto it = result.rowsPerContract.cbegin(); it != result.rowsPerContract.cend(); ++it)
            run.rowsPerContract[it.key()] += it.value();
        // Only a PDF written by this export is attached, never the text file. Paths differing only
        // in case count as the same file.
        if (result.writtenPaths.contains(result.pdfPath)
            && !run.attachments.contains(result.pdfPath, Qt::CaseInsensitive))
            run.attachments << result.pdfPath;
        // The mail lines and counts were merged above, so a kind whose files failed still appears
        // in the mail text.
        if (!result.ok())
            run.errors << result.error;
    }
    return run;
}
