#include "ProductImport.h"

#include "CatalogueRules.h"
#include "db/SqlExec.h"
#include "sheet/LegacyWorkbook.h"
#include "sheet/XlsxReader.h"
#include "values/Win1252.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Cents beyond this many digits do not fit the amounts the programs keep.
constexpr int kMaxValueDigits = 16;
// Rows between two progress reports.
constexpr int kProgressStep = 200;
// Rows of each list that the message names one by one: with both lists full the message box
// still fits a 720-pixel screen.
constexpr int kListedRows = 10;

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

namespace {

bool isThousandsGrouped(QStringView digits, QChar separator)
{
    const QList<QStringView> groups = digits.split(separator);
    if (groups.size() < 2 || groups[0].isEmpty() || groups[0].size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3)
            return false;
    return true;
}

bool isWholePart(QStringView digits, QChar thousands)
{
    return !digits.contains(thousands == u'.' ? u',' : u'.')
        && (!digits.contains(thousands) || isThousandsGrouped(digits, thousands));
}

// A currency text beside the amount ("R$", "US$", "€") and blanks.
bool isCurrencyText(QStringView text)
{
    for (QChar c : text)
        if (!c.isLetter() && !c.isSpace() && c.category() != QChar::Symbol_Currency)
            return false;
    return true;
}

// Why a shown value is not a non-negative amount with two decimals ("" when it is).
QString valueFault(const QString& shown)
{
    static const QRegularExpression scientific(QStringLiteral("\\d\\s*[eE]\\s*[-+]?\\d"));
    if (SoNumeros(shown).isEmpty())
        return QStringLiteral("sem algarismos");
    if (shown.contains(u'%'))
        return QStringLiteral("em percentual");
    if (scientific.match(shown).hasMatch())
        return QStringLiteral("em notação científica");
    for (QChar c : shown)
        if (c == u'-' || c == u'+' || c == u'(' || c == u')' || c == QChar(0x2212))
            return QStringLiteral("com sinal");
    qsizetype first = 0, last = shown.size() - 1;
    while (!shown[first].isDigit())
        ++first;
    while (!shown[last].isDigit())
        --last;
    const QStringView amount = QStringView(shown).mid(first, last - first + 1);
    const QString other = QStringLiteral("fora da forma de um valor com duas casas decimais");
    for (QChar c : amount)
        if (!(c >= u'0' && c <= u'9') && c != u'.' && c != u',')
            return other;
    if (!isCurrencyText(QStringView(shown).left(first)) || !isCurrencyText(QStringView(shown).mid(last + 1)))
        return other;
    const qsizetype separator = std::max(amount.lastIndexOf(u'.'), amount.lastIndexOf(u','));
    // A lone "." before three digits groups thousands, as the sheet shows them.
    if (separator < 0 || (amount[separator] == u'.' && isThousandsGrouped(amount, u'.')))
        return QStringLiteral("sem casas decimais");
    const QChar thousands = amount[separator] == u',' ? QLatin1Char('.') : QLatin1Char(',');
    if (!isWholePart(amount.left(separator), thousands))
        return other;
    const qsizetype decimals = amount.size() - separator - 1;
    if (decimals == 2)
        return {};
    return decimals == 1 ? QStringLiteral("com 1 casa decimal") : QStringLiteral("com %1 casas decimais").arg(decimals);
}

} // namespace

std::optional<Money> valueFromShownText(const QString& text, QString* reason)
{
    const QString shown = text.trimmed();
    auto refuse = [&](const QString& why) -> std::optional<Money> {
        if (reason) {
            const QString seen = shown.size() > 40 ? shown.left(40) + QStringLiteral("…") : shown;
            *reason = shown.isEmpty() ? QStringLiteral("valor (coluna F) vazio")
                                      : QStringLiteral("valor (coluna F) \"%1\" %2").arg(seen, why);
        }
        return std::nullopt;
    };
    if (shown.isEmpty())
        return refuse({});
    const QString fault = valueFault(shown);
    if (!fault.isEmpty())
        return refuse(fault);
    // The value rule: the digits of the text are the cents.
    QString digits = SoNumeros(shown);
    qsizetype lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == u'0')
        ++lead;
    digits = digits.mid(lead);
    if (digits.size() > kMaxValueDigits)
        return refuse(QStringLiteral("grande demais"));
    return Money::fromCents(digits.toLongLong());
}

namespace {

// Whether a row below `stopRow` holds anything, reading on from `row` (the last row read) as far
// as the first such row: the reader streams, so a long sheet is read once and never held.
// Told to `progress` as the import's rows are; false when it asks to stop.
bool filledBelow(XlsxReader& reader, SheetRow& row, int stopRow, const std::function<bool(int)>& progress)
{
    if (row.number > stopRow && row.filled)
        return true;
    for (int read = 1; reader.readRow(row); ++read) {
        if (row.filled)
            return true;
        if (progress && read % kProgressStep == 0 && !progress(row.number))
            return false;
    }
    return false;
}

void appendRows(QStringList& lines, const QString& heading, const QList<LeftOutRow>& rows)
{
    if (rows.isEmpty())
        return;
    lines << QString() << heading;
    for (qsizetype i = 0; i < rows.size() && i < kListedRows; ++i)
        lines << QStringLiteral("Linha %1: %2").arg(rows[i].row).arg(rows[i].reason);
    if (rows.size() > kListedRows)
        lines << QStringLiteral("… e mais %1 linhas.").arg(rows.size() - kListedRows);
}

} // namespace

QString importMessage(const ProductImportResult& r)
{
    QStringList lines;
    if (r.error.isEmpty()) {
        lines << QStringLiteral("Importação finalizada: %1 incluídos, %2 alterados, %3 deixados de fora")
                     .arg(r.inserted).arg(r.updated).arg(r.leftOut.size());
        if (r.stopRow > 0)
            lines << QStringLiteral("Leitura encerrada na linha %1: código vazio; as linhas abaixo não foram lidas.").arg(r.stopRow);
    } else {
        lines << r.error;
        if (!r.partial)
            return lines.join(QLatin1Char('\n'));
        const int stored = r.inserted + r.updated;
        if (stored == 0 && r.lastRow < 2)
            lines << QStringLiteral("Nenhum produto foi gravado.");
        else if (stored == 0)
            lines << QStringLiteral("Nenhum produto foi gravado; a planilha foi lida até a linha %1.").arg(r.lastRow);
        else
            lines << QStringLiteral("%1 (%2 incluídos, %3 alterados, %4 deixados de fora), das linhas lidas até a linha %5 "
                                    "da planilha; as linhas seguintes não foram lidas.")
                         .arg(stored == 1 ? QStringLiteral("Foi gravado 1 produto") : QStringLiteral("Foram gravados %1 produtos").arg(stored))
                         .arg(r.inserted).arg(r.updated).arg(r.leftOut.size()).arg(r.lastRow);
    }
    appendRows(lines, QStringLiteral("Linhas deixadas de fora:"), r.leftOut);
    appendRows(lines, QStringLiteral("Linhas gravadas com textos cortados:"), r.cut);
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
    reader.setKeptColumns(6);
    reader.setSharedStringsProgress([this](int percent) { return !textsProgress || textsProgress(percent); });
    if (!reader.open(xlsx)) {
        result.error = reader.errorString();
        if (reader.failure() == XlsxReader::Failure::BeyondLimits)
            result.error += QStringLiteral("\nNenhum produto foi gravado.");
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
        result.leftOut.clear();
        result.cut.clear();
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
    bool emptyCode = false;   // the reading ended at row `expected`, whose code is empty
    while (reader.readRow(row)) {
        if (row.number < expected)
            continue;   // the headings
        const QString code = row.text(0).trimmed();
        // A row the sheet leaves out has an empty column A.
        if (row.number != expected || code.isEmpty()) {
            emptyCode = true;
            break;
        }
        ++expected;
        result.lastRow = row.number;

        CatalogueRules::Product p;
        p.codigo = code;
        p.descricao = row.text(1).trimmed();
        p.descCompleta = row.text(2).trimmed();
        p.ncm = row.text(3).trimmed();
        p.unidade = row.text(4).trimmed();
        const CatalogueRules::Product whole = p;
        p = CatalogueRules::cutToWidths(p);
        // A code cut to its column could be another product's code: the row is left out instead.
        QString reason = whole.codigo.size() > CatalogueRules::CodigoWidth
            ? QStringLiteral("código com %1 caracteres, mais que os %2 da coluna").arg(whole.codigo.size()).arg(CatalogueRules::CodigoWidth)
            : CatalogueRules::refusal(p);
        if (reason.isEmpty())
            p.valorBase = valueFromShownText(row.text(5), &reason);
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
                const QStringList cuts = CatalogueRules::cutTexts(whole);
                if (!cuts.isEmpty())
                    result.cut.append({row.number, cuts.join(QStringLiteral(", "))});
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
    switch (reader.failure()) {
    case XlsxReader::Failure::None:
        break;
    case XlsxReader::Failure::BeyondLimits:
        // Nothing of a workbook beyond the limits is kept, whatever rows came before.
        return fail(reader.errorString() + QStringLiteral("\nNenhum produto foi gravado."));
    default:
        // A sheet damaged part-way keeps the rows read before it, as any stop does.
        result.error = reader.errorString();
        result.partial = true;
        break;
    }
    if (!m_db.commit()) {
        result.partial = false;
        return fail(QStringLiteral("A importação não pôde ser gravada: %1").arg(databaseText(m_db.lastError())));
    }
    result.finished = !stopped && result.error.isEmpty();
    // Only the message needs what lies below, so it is looked for once the products are stored.
    if (emptyCode && result.finished && filledBelow(reader, row, expected, progress))
        result.stopRow = expected;
    return result;
}
