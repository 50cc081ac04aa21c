#include "ProductImport.h"

#include "CatalogueRules.h"
#include "db/SqlExec.h"
#include "sheet/LegacyWorkbook.h"
#include "sheet/XlsxReader.h"
#include "values/Win1252.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Cents beyond this many digits do not fit the amounts the programs keep.
constexpr int kMaxValueDigits = 16;
// Rows between two progress reports.
constexpr int kProgressStep = 200;
// Rows left out that the message lists one by one.
constexpr int kListedRows = 100;

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

QVariant blobOrNull(const QString& text)
{
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<QByteArray>());
    return *Win1252::encode(text);   // checked by the catalogue rules
}

QString databaseText(const QSqlError& e)
{
    return (e.databaseText().isEmpty() ? e.text() : e.databaseText()).simplified();
}

} // namespace

QString SoNumeros(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

std::optional<Money> valueFromShownText(const QString& text, QString* reason)
{
    QString digits = SoNumeros(text);
    if (digits.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("valor (coluna F) sem algarismos");
        return std::nullopt;
    }
    qsizetype lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == u'0')
        ++lead;
    digits = digits.mid(lead);
    if (digits.size() > kMaxValueDigits) {
        if (reason)
            *reason = QStringLiteral("valor (coluna F) grande demais");
        return std::nullopt;
    }
    return Money::fromCents(digits.toLongLong());
}

QString leftOutMessage(const QList<LeftOutRow>& rows)
{
    if (rows.isEmpty())
        return {};
    QStringList lines;
    lines << (rows.size() == 1 ? QStringLiteral("1 linha da planilha não foi importada:")
                               : QStringLiteral("%1 linhas da planilha não foram importadas:").arg(rows.size()));
    for (qsizetype i = 0; i < rows.size() && i < kListedRows; ++i)
        lines << QStringLiteral("Linha %1: %2").arg(rows[i].row).arg(rows[i].reason);
    if (rows.size() > kListedRows)
        lines << QStringLiteral("… e mais %1 linhas.").arg(rows.size() - kListedRows);
    return lines.join(QLatin1Char('\n'));
}

ProductImportResult ProductImport::run(const QString& workbookPath)
{
    ProductImportResult result;
    LegacyWorkbook legacy(officeProgram);
    legacy.whileWaiting = [this] {
        if (progress)
            progress(0);
    };
    QString xlsx = workbookPath;
    if (LegacyWorkbook::isLegacy(workbookPath)) {
        xlsx = legacy.convert(workbookPath);
        if (xlsx.isEmpty()) {
            result.error = legacy.errorString();
            return result;
        }
    }
    XlsxReader reader;
    if (!reader.open(xlsx)) {
        result.error = reader.errorString();
        return result;
    }

    if (!m_db.transaction()) {
        result.error = QStringLiteral("A importação não pôde começar: %1").arg(databaseText(m_db.lastError()));
        return result;
    }
    auto fail = [&](const QString& text) {
        m_db.rollback();
        result.error = text;
        result.inserted = result.updated = 0;
        return result;
    };
    // The catalogue's codes, read once; codes inserted by this import join them.
    QSet<QString> codes;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!Database::exec(q, QStringLiteral("select CODIGO from PRODUTOS")))
            return fail(QStringLiteral("O cadastro de produtos não pôde ser lido: %1").arg(databaseText(q.lastError())));
        while (q.next())
            codes.insert(q.value(0).toString());
    }
    QSqlQuery insert(m_db);
    QSqlQuery update(m_db);
    if (!insert.prepare(QStringLiteral("insert into PRODUTOS (CODIGO, DESCRICAO, DESCCOMPLETA, UNIDADE, NCM, VALORBASE) "
                                       "values (?, ?, ?, ?, ?, ?)"))
        || !update.prepare(QStringLiteral("update PRODUTOS set DESCRICAO = ?, DESCCOMPLETA = ?, UNIDADE = ?, NCM = ?, VALORBASE = ? "
                                          "where CODIGO = ?")))
        return fail(QStringLiteral("O cadastro de produtos não pôde ser gravado: %1").arg(databaseText(insert.lastError())));

    SheetRow row;
    int expected = 2;
    bool stopped = false;
    while (reader.readRow(row)) {
        if (row.number < expected)
            continue;   // the headings
        if (row.number != expected)
            break;      // a row the sheet leaves out has an empty column A
        const QString code = row.text(0).trimmed();
        if (code.isEmpty())
            break;
        ++expected;

        CatalogueRules::Product p;
        p.codigo = code;
        p.descricao = row.text(1).trimmed();
        p.descCompleta = row.text(2).trimmed();
        p.ncm = row.text(3).trimmed();
        p.unidade = row.text(4).trimmed();
        p = CatalogueRules::cutToWidths(p);
        QString reason = CatalogueRules::refusal(p);
        if (reason.isEmpty())
            p.valorBase = valueFromShownText(row.text(5).trimmed(), &reason);
        if (!reason.isEmpty()) {
            result.leftOut.append({row.number, reason});
        } else {
            const QVariantList values = {textOrNull(p.descricao), blobOrNull(p.descCompleta), textOrNull(p.unidade),
                                         textOrNull(p.ncm), p.valorBase->toPlainString()};
            auto store = [&values, &p](QSqlQuery& q, bool known) {
                int i = 0;
                if (!known)
                    q.bindValue(i++, p.codigo);
                for (const QVariant& v : values)
                    q.bindValue(i++, v);
                if (known)
                    q.bindValue(i, p.codigo);
                return Database::exec(q);
            };
            bool known = codes.contains(p.codigo);
            bool stored = store(known ? update : insert, known);
            // A product deleted by another program since the catalogue was read is inserted again.
            // (The driver tells no row at all as -1.)
            if (stored && known && update.numRowsAffected() < 1) {
                known = false;
                stored = store(insert, false);
            }
            if (stored) {
                ++(known ? result.updated : result.inserted);
                codes.insert(p.codigo);
            } else {
                const QSqlError e = (known ? update : insert).lastError();
                result.leftOut.append({row.number, QStringLiteral("a base de dados recusou o produto: %1").arg(databaseText(e))});
            }
        }
        if (progress && (expected - 2) % kProgressStep == 0 && !progress(row.number)) {
            stopped = true;
            break;
        }
    }
    insert.finish();
    update.finish();
    // A sheet damaged part-way keeps the rows read before it, as any stop does.
    if (!reader.errorString().isEmpty())
        result.error = reader.errorString();
    if (!m_db.commit())
        return fail(QStringLiteral("A importação não pôde ser gravada: %1").arg(databaseText(m_db.lastError())));
    result.finished = !stopped && result.error.isEmpty();
    return result;
}
