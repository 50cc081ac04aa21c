#include "SheetExport.h"

#include "startup/Utilities.h"

#include "Prompter.h"
#include "ReportText.h"
#include "rtf/RichText.h"
#include "db/Dataset.h"
#include "excelexport/ExcelExport.h"
#include "values/Formats.h"
#include "values/Money.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryFile>
#include <xlsxwriter.h>

namespace {

SheetExport::Opener& opener()
{
    static SheetExport::Opener o;
    return o;
}

QString& folder()
{
    static QString f;
    return f;
}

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

} // namespace

void SheetExport::setOpener(Opener o)
{
    opener() = std::move(o);
}

void SheetExport::setFolder(const QString& f)
{
    folder() = f;
}

QString SheetExport::failureMessage(SheetLayout layout)
{
    return layout == SheetLayout::Calc ? QStringLiteral("Não foi possível exportar para a planilha com Open-Office.")
                                       : QStringLiteral("Não foi possível exportar para a planilha com MS Excel.");
}

int SheetExport::headingRow(const SheetContent& content, SheetLayout layout)
{
    return 2 + int(content.lines.size()) + (layout == SheetLayout::Calc && content.calcBlankRow ? 1 : 0);
}

QString SheetExport::ExportaPlanilha(const SheetContent& content, const Dataset* data, SheetLayout layout, Prompter* prompter)
{
    auto tell = [&](const QString& text, const QString& caption) {
        if (prompter)
            prompter->warning(text, caption);
    };
    const QString dir = folder().isEmpty() ? QDir::tempPath() : folder();
    QString path;
    {
        QTemporaryFile file(QDir(dir).filePath(QStringLiteral("Planilha-XXXXXX.xlsx")));
        file.setAutoRemove(false);
        if (!file.open()) {
            tell(QStringLiteral("Problema na criação da planilha"), QStringLiteral("Erro"));
            return {};
        }
        path = file.fileName();
    }

    lxw_workbook* wb = workbook_new(utf8(path).constData());
    if (!wb) {
        QFile::remove(path);
        tell(failureMessage(layout), QString());
        return {};
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, utf8(ExcelExport::SheetName(QStringLiteral("Planilha1"))).constData());
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, ExcelExport::DateFormat);
    lxw_format* moneyFormat = workbook_add_format(wb);
    format_set_num_format(moneyFormat, ExcelExport::MoneyFormat);

    auto text = [&](int row, int col, const QString& s) {
        if (!s.isEmpty())
            worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), utf8(s).constData(), nullptr);
    };
    text(0, 0, content.company);
    text(1, 0, content.title);
    for (int i = 0; i < content.lines.size(); ++i)
        text(2 + i, 0, content.lines[i]);
    const int headings = headingRow(content, layout);
    for (int c = 0; c < content.columns.size(); ++c)
        text(headings, c, content.columns[c].heading_for(layout));

    bool ok = data && data->isOpen();
    if (ok) {
        QVector<int> idx;
        for (const SheetColumn& col : content.columns)
            idx.append(data->fieldIndex(col.field));
        const int rows = data->recordCount();
        for (int r = 0; r < rows; ++r) {
            const lxw_row_t row = lxw_row_t(headings + 1 + r);
            for (int c = 0; c < content.columns.size(); ++c) {
                if (idx[c] < 0)
                    continue;
                const QVariant v = data->value(r, idx[c]);
                const SheetValue type = content.columns[c].type;
                if (v.isNull() || !v.isValid())
                    continue;
                if (layout == SheetLayout::Calc || type == SheetValue::Text) {
                    text(int(row), c, asText(v, type));
                    continue;
                }
                switch (type) {
                case SheetValue::Integer:
                    worksheet_write_number(ws, row, lxw_col_t(c), double(v.toLongLong()), nullptr);
                    break;
                case SheetValue::Date: {
                    const QDate d = v.toDate();
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, dateFormat);
                    break;
                }
                case SheetValue::Money:
                    worksheet_write_number(ws, row, lxw_col_t(c), numberOf(v), moneyFormat);
                    break;
                case SheetValue::Float:
                    worksheet_write_number(ws, row, lxw_col_t(c), numberOf(v), nullptr);
                    break;
                case SheetValue::Text: break;
                }
            }
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR) {
        QFile::remove(path);
        tell(failureMessage(layout), QString());
        return {};
    }
    const Opener& open = opener();
    const bool opened = open ? open(path) : desktopOpenProblem(path).isEmpty();
    // The rows could not be read (the query failed) or no program took the file: what was
    // written stays in the file, and the user is told where it is.
    if (!ok || !opened)
        tell(failureMessage(layout) + QStringLiteral("\nArquivo: ") + QDir::toNativeSeparators(path), QString());
    return path;
}
