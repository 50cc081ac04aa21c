#include "SheetExport.h"

#include "startup/Utilities.h"

#include "Prompter.h"
#include "ReportText.h"
#include "rtf/RichText.h"
#include "db/Dataset.h"
#include "excelexport/ExcelExport.h"
#include "paths/DataFolder.h"
#include "sheet/XlsxText.h"
#include "values/Formats.h"
#include "values/Money.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace {

SheetExport::Opener& opener()
{
    static SheetExport::Opener o;
    return o;
}

QString& chosenFolder()
{
    static QString f;
    return f;
}

const QString kSpreadsheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

// A number of the row, whether it is held as a currency amount or as a plain number: a calculated
// currency field in a floating-point column must not read as 0.
double numberOf(const QVariant& v)
{
    return v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble();
}

// A value as the Calc layout writes it: the text the value would be shown with.
QString asText(const QVariant& v, SheetValue type)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (type) {
    case SheetValue::Integer: return QString::number(v.toLongLong());
    case SheetValue::Date: return Formats::date(v.toDate());
    case SheetValue::Money:
        return v.userType() == qMetaTypeId<Money>() ? Formats::amount(v.value<Money>())
                                                   : Formats::amount(Money::fromDouble(v.toDouble()).value_or(Money()));
    case SheetValue::Float: return Formats::number(numberOf(v), QStringLiteral("#,###,###,##0.00"));
    case SheetValue::Text: break;
    }
    // Rich text is flattened whether the driver hands it over as bytes or as text: a cell never
    // shows the RTF source.
    if (v.typeId() == QMetaType::QByteArray || Rtf::isRtf(v.toString()))
        return reportRichText(v);
    return v.toString();
}

// A new workbook file in the export folder with the formats the typed cells need.
class Workbook {
public:
    // Empty path: the file could not be created. A streamed workbook keeps one row in memory and
    // its texts inline: its cells must come row by row, left to right.
    bool create(bool streamed = false)
    {
        path = DataFolder::newFile(SheetExport::folder(), QStringLiteral("Planilha"), QStringLiteral(".xlsx"));
        if (path.isEmpty())
            return false;
        lxw_workbook_options options{};
        options.constant_memory = streamed ? LXW_TRUE : LXW_FALSE;
        m_wb = workbook_new_opt(utf8(path).constData(), &options);
        if (!m_wb)
            return false;
        m_ws = workbook_add_worksheet(m_wb, utf8(ExcelExport::SheetName(QStringLiteral("Planilha1"))).constData());
        m_dateFormat = workbook_add_format(m_wb);
        format_set_num_format(m_dateFormat, ExcelExport::DateFormat);
        m_moneyFormat = workbook_add_format(m_wb);
        format_set_num_format(m_moneyFormat, ExcelExport::MoneyFormat);
        return true;
    }

    // Closes the file; false (and the file removed) when it could not be written.
    bool close()
    {
        const bool ok = m_wb && workbook_close(m_wb) == LXW_NO_ERROR;
        m_wb = nullptr;
        if (!ok && !path.isEmpty())
            QFile::remove(path);
        return ok;
    }

    // Closes and removes the file: what it holds is no list.
    void discard()
    {
        close();
        if (!path.isEmpty())
            QFile::remove(path);
    }

    ~Workbook()
    {
        if (m_wb)
            close();
    }

    // A text longer than a cell holds would be refused whole by the writer: its beginning is
    // written, and the cell noted so that the user hears of it. The writer counts the escapes of
    // an escape-looking text as well, so such a text near the limit loses its end the same way.
    void text(int row, int col, const QString& s)
    {
        if (s.isEmpty())
            return;
        QString shown = s;
        qsizetype keep = XlsxText::fittingLength(shown, SheetExport::kCellLimit);
        if (keep < shown.size()) {
            if (keep > 0 && shown.at(keep - 1).isHighSurrogate())
                --keep;   // never half a character
            shown.truncate(keep);
            cut << ExcelExport::ColumnLetter(col + 1) + QString::number(row + 1);
        }
        const QString stored = XlsxText::escaped(shown);
        worksheet_write_string(m_ws, lxw_row_t(row), lxw_col_t(col), utf8(stored).constData(), nullptr);
    }

    // A value with its kind: text in the Calc layout, typed in the Excel one; a null value is left out.
    void put(int row, int col, const QVariant& v, SheetValue type, SheetLayout layout)
    {
        if (v.isNull() || !v.isValid())
            return;
        // A number that is none (an amount that overflowed) is written as the text it shows.
        const bool number = type == SheetValue::Money || type == SheetValue::Float;
        if (layout == SheetLayout::Calc || type == SheetValue::Text || (number && !std::isfinite(numberOf(v)))) {
            text(row, col, asText(v, type));
            return;
        }
        const lxw_row_t r = lxw_row_t(row);
        const lxw_col_t c = lxw_col_t(col);
        switch (type) {
        case SheetValue::Integer: worksheet_write_number(m_ws, r, c, double(v.toLongLong()), nullptr); break;
        case SheetValue::Date: {
            const QDate d = v.toDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(m_ws, r, c, &dt, m_dateFormat);
            break;
        }
        case SheetValue::Money:
            worksheet_write_number(m_ws, r, c,
                                   numberOf(v),
                                   m_moneyFormat);
            break;
        case SheetValue::Float:
            worksheet_write_number(m_ws, r, c,
                                   numberOf(v),
                                   nullptr);
            break;
        case SheetValue::Text: break;
        }
    }

    QString path;
    QStringList cut;   // cells whose text was cut to the limit, "C7"

private:
    lxw_workbook* m_wb = nullptr;
    lxw_worksheet* m_ws = nullptr;
    lxw_format* m_dateFormat = nullptr;
    lxw_format* m_moneyFormat = nullptr;
};

} // namespace

void SheetExport::setOpener(Opener o)
{
    opener() = std::move(o);
}

void SheetExport::setFolder(const QString& f)
{
    chosenFolder() = f;
}

QString SheetExport::folder()
{
    return chosenFolder().isEmpty() ? DataFolder::sheetFolder() : chosenFolder();
}

QString SheetExport::failureMessage(SheetLayout layout)
{
    return layout == SheetLayout::Calc ? QStringLiteral("Não foi possível exportar para a planilha com Open-Office.")
                                       : QStringLiteral("Não foi possível exportar para a planilha com MS Excel.");
}

int SheetExport::headingRow(const SheetContent& content, SheetLayout layout)
{
    return 2 + int(content.lines.size()) + (layout == SheetLayout::Calc && content.blankRowInCalc ? 1 : 0);
}

QString SheetExport::writePlan(const SheetPlan& cells, SheetLayout layout, QStringList* cut)
{
    // Streamed writing needs the cells in sheet order; a plan is usually made that way already.
    auto before = [](const SheetPlanCell& a, const SheetPlanCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    SheetPlan sorted;
    const SheetPlan* ordered = &cells;
    if (!std::is_sorted(cells.begin(), cells.end(), before)) {
        sorted = cells;
        std::stable_sort(sorted.begin(), sorted.end(), before);
        ordered = &sorted;
    }
    Workbook wb;
    if (!wb.create(true)) {
        wb.close();
        return {};
    }
    for (const SheetPlanCell& cell : *ordered)
        wb.put(cell.row, cell.column, cell.value, cell.type, layout);
    if (cut)
        *cut = wb.cut;
    return wb.close() ? wb.path : QString();
}

bool SheetExport::openWorkbook(const QString& path)
{
    const Opener& open = opener();
    if (open)
        return open(path);
    return desktopHasProgramFor(kSpreadsheetType) && desktopOpenProblem(path).isEmpty();
}

QString SheetExport::endMessage(const QString& path, bool opened, const QStringList& cut)
{
    QString text = QStringLiteral("A planilha foi gravada em \"%1\".").arg(QDir::toNativeSeparators(path));
    if (!opened)
        text += QStringLiteral("\nNão há programa de planilhas para abri-la nesta área de trabalho: "
                               "abra o arquivo com o programa de sua escolha.");
    if (!cut.isEmpty()) {
        // A long list names its first cells; the count says how many there are.
        constexpr int named = 20;
        QString cells = cut.mid(0, named).join(QStringLiteral(", "));
        if (cut.size() > named)
            cells += QStringLiteral(" e mais %1").arg(cut.size() - named);
        const QString limit = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kCellLimit);
        text += cut.size() == 1
            ? QStringLiteral("\nO texto da célula %1 passava de %2 caracteres, o limite de uma célula, e foi gravado só "
                             "até esse limite.")
                  .arg(cells, limit)
            : QStringLiteral("\nOs textos de %1 células passavam de %2 caracteres, o limite de uma célula, e foram "
                             "gravados só até esse limite: %3.")
                  .arg(QString::number(cut.size()), limit, cells);
    }
    return text;
}

void SheetExport::deliver(const QString& path, const QStringList& cut, Prompter* prompter)
{
    const bool opened = openWorkbook(path);
    if (prompter)
        prompter->information(endMessage(path, opened, cut));
}

QString SheetExport::ExportaPlanilha(const SheetContent& content, Dataset* data, SheetLayout layout, Prompter* prompter,
                                     const QString& readFailure)
{
    auto tell = [&](const QString& text, const QString& caption) {
        if (prompter)
            prompter->warning(text, caption);
    };
    // Every cell is written in sheet order (the lines, the headings, then the rows as they are
    // read), so the workbook is streamed and holds one row at a time.
    Workbook wb;
    if (!wb.create(true)) {
        const bool noFile = wb.path.isEmpty();
        wb.close();
        if (noFile)
            tell(QStringLiteral("Problema na criação da planilha"), QStringLiteral("Erro"));
        else
            tell(failureMessage(layout), QString());
        return {};
    }

    wb.text(0, 0, content.company);
    wb.text(1, 0, content.title);
    for (int i = 0; i < content.lines.size(); ++i)
        wb.text(2 + i, 0, content.lines[i]);
    const int headings = headingRow(content, layout);
    for (int c = 0; c < content.columns.size(); ++c)
        wb.text(headings, c, content.columns[c].heading_for(layout));

    bool ok = data && data->isOpen();
    if (ok) {
        QVector<int> idx;
        for (const SheetColumn& col : content.columns)
            idx.append(data->fieldIndex(col.field));
        const int first = headings + 1 + (layout == SheetLayout::Excel ? content.excelDataGap : 0);
        // A dataset still reading gives its rows in steps while the sheet is written, each step
        // in place of the one before: the sheet needs every row once, the rows need not stay.
        int written = 0;   // rows of the sheet before the rows held
        for (int r = 0; r < data->recordCount() || data->isFetching(); ++r) {
            if (r == data->recordCount()) {
                const int got = data->fetchNext(kReadStep);
                if (got == 0)
                    break;
                if (got < 0) {
                    // A reading that failed half way is no list: no sheet is left for it.
                    wb.discard();
                    data->close();
                    tell(readFailure.isEmpty() ? failureMessage(layout) : readFailure, QString());
                    return {};
                }
                written += r;
                r = 0;
            }
            for (int c = 0; c < content.columns.size(); ++c)
                if (idx[c] >= 0)
                    wb.put(first + written + r, c, data->value(r, idx[c]), content.columns[c].type, layout);
        }
    }
    const QString path = wb.path;
    const QStringList cut = wb.cut;
    if (!wb.close()) {
        tell(failureMessage(layout), QString());
        return {};
    }
    // The rows could not be read (the query failed): what was written stays in the file, and the
    // user is told where it is.
    if (!ok) {
        openWorkbook(path);
        tell(failureMessage(layout) + QStringLiteral("\nArquivo: ") + QDir::toNativeSeparators(path), QString());
        return path;
    }
    deliver(path, cut, prompter);
    return path;
}
