/*
 * Writes the exportable fields of an open dataset to a workbook through libxlsxwriter, then hands
 * the file to an opener. Execute drives it all: it settles sheet name and path, builds the shared
 * formats, writes the header and then the records, sets column widths and closes the book. The
 * header pass fixes which field goes to which column, and the record pass relies on that. Errors
 * met while writing cells go through one exit that closes and removes the file, and failures are
 * reported by fail. The error sink is shared by all instances, while the opener belongs to each
 * one.
 */
#include "excelexport/ExcelExport.h"

#include "paths/DataFolder.h"
#include "sheet/XlsxText.h"
#include "values/Formats.h"
#include "values/Money.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QVector>
#include <cmath>
#include <xlsxwriter.h>

namespace {

// A function-local static, built on first use, so a sink can be set at any point of start-up. The
// returned reference lets setErrorSink replace it and fail read it.
ExcelExport::ErrorSink& errorSink()
{
    static ExcelExport::ErrorSink sink;
    return sink;
}

// True means that xdg-open was started; the call doesn't wait for it to finish.
bool openWithDesktop(const QString& path)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

lxw_color_t toLxwColor(const QColor& c)
{
    // Packs the channels as 0xRRGGBB, so pure red becomes 0xFF0000. Alpha is ignored.
    const lxw_color_t rgb = (lxw_color_t(c.red()) << 16) | (lxw_color_t(c.green()) << 8) | lxw_color_t(c.blue());
    // Zero means "no colour" to the writer; black has its own value.
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

void applyFont(lxw_format* format, const QFont& font, const QColor& color)
{
    const QByteArray family = font.family().toUtf8();
    if (!family.isEmpty())
        format_set_font_name(format, family.constData());
    // A font sized in pixels reports a point size of -1. It is converted at 96 pixels to the inch,
    // so 16 px gives 12 points. With neither size set, the writer's default size stays.
    double points = font.pointSizeF();
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / 96.0;
    if (points > 0)
        format_set_font_size(format, points);
    format_set_font_color(format, toLxwColor(color));
    if (font.bold())
        format_set_bold(format);
    if (font.italic())
        format_set_italic(format);
    if (font.underline())
        format_set_underline(format, LXW_UNDERLINE_SINGLE);
}

// The spreadsheet's orientation constants, or degrees from -90 to 90.
bool rotationFor(int orientation, int16_t& angle)
{
    // The constants lie far outside -90 to 90, so they can't be mistaken for degrees. On false,
    // angle is left untouched.
    switch (orientation) {
    case -4128: angle = 0; return true;     // horizontal
    case -4171: angle = 90; return true;    // upward
    case -4170: angle = -90; return true;   // downward
    // To the writer, 270 is a code for stacked letters rather than an angle.
    case -4166: angle = 270; return true;   // letters stacked
    default: break;
    }
    if (orientation < -90 || orientation > 90)
        return false;
    angle = int16_t(orientation);
    return true;
}

lxw_datetime toLxw(const QDate& d, const QTime& t)
{
    lxw_datetime v{};
    v.year = d.year();
    v.month = d.month();
    v.day = d.day();
    v.hour = t.hour();
    v.min = t.minute();
    // Milliseconds travel as a fraction of the second: 12 s and 500 ms become 12.5.
    v.sec = t.second() + t.msec() / 1000.0;
    return v;
}

// The spreadsheet holds dates from 1900 to 9999 only.
bool dateFits(const QDate& d)
{
    return d.isValid() && d.year() >= 1900 && d.year() <= 9999;
}

// The formats belong to the workbook and are freed with it, so these pointers must not be used
// once it is closed.
struct CellFormats {
    lxw_format* title = nullptr;
    lxw_format* general = nullptr;
    lxw_format* money = nullptr;
    lxw_format* date = nullptr;
    lxw_format* time = nullptr;
    lxw_format* dateTime = nullptr;
};

// Owns the workbook until it is closed, so that every way out frees it.
struct Workbook {
    lxw_workbook* book = nullptr;
    ~Workbook()
    {
        if (book)
            workbook_close(book);
    }
    lxw_error close()
    {
        // The pointer is cleared before closing, because workbook_close frees the book and the
        // destructor would otherwise close it again. With no book this reports no error, which
        // lets Execute's abandon run after a failed workbook_new.
        lxw_workbook* b = book;
        book = nullptr;
        return b ? workbook_close(b) : LXW_NO_ERROR;
    }
};

// A text cell that a spreadsheet program reads back as `text`, whatever escape it looks like.
lxw_error writeText(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format)
{
    return worksheet_write_string(ws, row, col, XlsxText::escaped(text).toUtf8().constData(), format);
}

QString errorText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Writes one value in the cell its field's type asks for; `shown` gets the text the user sees,
// which sizes the column.
lxw_error writeCell(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QVariant& v, FieldType type,
                    const CellFormats& fmt, QString& shown)
{
    lxw_error e = LXW_NO_ERROR;
    if (!v.isValid() || v.isNull()) {
        // A null value still gets the data format, and shown stays empty so that it doesn't widen
        // the column.
        e = worksheet_write_blank(ws, row, col, fmt.general);
    } else {
        switch (type) {
        case FieldType::String: {
            shown = v.toString();
            e = writeText(ws, row, col, shown, fmt.general);
            break;
        }
        case FieldType::Integer:
            shown = QString::number(v.toLongLong());
            e = worksheet_write_number(ws, row, col, double(v.toLongLong()), fmt.general);
            break;
        case FieldType::Float:
            shown = QString::number(v.toDouble());
            e = worksheet_write_number(ws, row, col, v.toDouble(), fmt.general);
            break;
        case FieldType::Money: {
            // A value that isn't held as Money is converted by way of a double, and one that
            // fromDouble can't convert becomes a default Money.
            const Money m = v.canConvert<Money>() ? v.value<Money>() : Money::fromDouble(v.toDouble()).value_or(Money());
            shown = m.format();
            // An amount that overflowed is no number: the sheet gets the text it shows.
            e = m.isValid() ? worksheet_write_number(ws, row, col, m.toDouble(), fmt.money)
                            : worksheet_write_string(ws, row, col, shown.toUtf8().constData(), fmt.general);
            break;
        }
        case FieldType::Date: {
            const QDate d = v.toDate();
            shown = ::Formats::date(d);
            // Dates outside the sheet's range are written as text. An error returned from here
            // would make Execute give up the whole workbook.
            if (dateFits(d)) {
                lxw_datetime dt = toLxw(d, QTime(0, 0));
                e = worksheet_write_datetime(ws, row, col, &dt, fmt.date);
            } else {
                e = writeText(ws, row, col, shown, fmt.general);
            }
            break;
        }
        case FieldType::Time: {
            const QTime t = v.toTime();
            shown = ::Formats::time(t);
            // A time of day is stored as a fraction of a day, with 86400000 ms in the day: 06:00
            // is 21600000 ms, hence 0.25.
            e = worksheet_write_number(ws, row, col, t.msecsSinceStartOfDay() / 86400000.0, fmt.time);
            break;
        }
        case FieldType::DateTime: {
            const QDateTime dt = v.toDateTime();
            shown = ::Formats::date(dt.date()) + QLatin1Char(' ') + ::Formats::time(dt.time());
            if (dateFits(dt.date())) {
                lxw_datetime x = toLxw(dt.date(), dt.time());
                e = worksheet_write_datetime(ws, row, col, &x, fmt.dateTime);
            } else {
                e = writeText(ws, row, col, shown, fmt.general);
            }
            break;
        }
        // Execute filters these types out with IsExportable, so no cell is written for them here.
        case FieldType::Text:
        case FieldType::Blob:
            break;
        }
    }
    return e;
}

// The titles' format and the data's formats, one for each kind of value.
CellFormats addFormats(lxw_workbook* book, const QFont& titles, const QColor& titlesColor, int titlesOrientation,
                       const QFont& data, const QColor& dataColor)
{
    CellFormats fmt;
    fmt.title = workbook_add_format(book);
    applyFont(fmt.title, titles, titlesColor);
    int16_t angle = 0;
    // An orientation that rotationFor rejects leaves the titles horizontal, as 0 does.
    if (rotationFor(titlesOrientation, angle) && angle != 0)
        format_set_rotation(fmt.title, angle);
    // Every data format shares the font and colour and differs only in its number format; null
    // keeps the writer's general one.
    auto dataFormat = [&](const char* numberFormat) {
        lxw_format* f = workbook_add_format(book);
        applyFont(f, data, dataColor);
        if (numberFormat)
            format_set_num_format(f, numberFormat);
        return f;
    };
    fmt.general = dataFormat(nullptr);
    fmt.money = dataFormat(ExcelExport::MoneyFormat);
    fmt.date = dataFormat(ExcelExport::DateFormat);
    fmt.time = dataFormat(ExcelExport::TimeFormat);
    fmt.dateTime = dataFormat(ExcelExport::DateTimeFormat);
    return fmt;
}

} // namespace

ExcelExport::ExcelExport(QObject* parent)
    : QObject(parent)
    , m_fontTitles(QGuiApplication::font())
    , m_fontData(QGuiApplication::font())
    , m_opener(openWithDesktop)
{
}

void ExcelExport::setOpener(Opener opener)
{
    // An empty opener restores the default, so m_opener can be called without a check.
    m_opener = opener ? std::move(opener) : Opener(openWithDesktop);
}

void ExcelExport::setErrorSink(ErrorSink sink)
{
    errorSink() = std::move(sink);
}

void ExcelExport::fail(const QString& message)
{
    m_lastError = message;
    if (errorSink())
        errorSink()(message);
    else
        qWarning("%s", qPrintable(message));
}

QString ExcelExport::ColumnLetter(int n)
{
    if (n < 1)
        return QStringLiteral("A");
    QString name;
    while (n > 0) {
        // Letters stand for 1 to 26 with no zero, hence the n - 1 in both steps. For 28, digit 1
        // gives B and n becomes 1, which gives A in front: "AB". For 26, digit 25 gives Z and n
        // becomes 0, ending the loop.
        const int digit = (n - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        n = (n - 1) / 26;
    }
    return name;
}

bool ExcelExport::IsExportable(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Money:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return true;
    case FieldType::Text:
    case FieldType::Blob:
        break;
    }
    return false;
}

QString ExcelExport::SheetName(const QString& wanted)
{
    QString name = wanted;
    for (QChar& c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    }
    // The cut comes before the apostrophes are stripped, since it may leave one at the new end.
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name;
}

bool ExcelExport::Execute()
{
    m_lastError.clear();
    Dataset* data = m_dataset;
    // Having no open dataset isn't reported: LastError stays empty and the sink isn't called.
    if (!data || !data->isOpen())
        return false;

    const QString sheet = SheetName(m_worksheetName.isEmpty() ? data->objectName() : m_worksheetName);
    QString path = m_fileName;
    if (path.isEmpty()) {
        // A new file each time, as each export used to be a workbook of its own, where the user
        // finds it again: the data folder's work area.
        QString error;
        path = DataFolder::newFile(DataFolder::sheetFolder(),
                                   sheet.isEmpty() ? QStringLiteral("planilha") : QString(sheet).replace(QLatin1Char(' '), QLatin1Char('_')),
                                   QStringLiteral(".xlsx"), &error);
        if (path.isEmpty()) {
            fail(QStringLiteral("Não foi possível criar a planilha na pasta %1: %2")
                     .arg(QDir::toNativeSeparators(DataFolder::sheetFolder()), error));
            return false;
        }
    }
    const QString cannotWrite = QStringLiteral("Não foi possível gravar a planilha \"%1\": %2");

    Workbook wb;
    wb.book = workbook_new(QFile::encodeName(path).constData());
    // A workbook that cannot be finished leaves no half-written file behind.
    auto abandon = [&](const QString& reason) {
        // Closing comes first because it writes the file; removing earlier would leave that file
        // behind. The result of closing is ignored in favour of the reason that led here.
        wb.close();
        QFile::remove(path);
        fail(cannotWrite.arg(path, reason));
        return false;
    };
    if (!wb.book)
        return abandon(QStringLiteral("memória insuficiente"));
    const QByteArray sheetUtf8 = sheet.toUtf8();
    // A null name lets the writer choose its default sheet name, which happens when SheetName
    // leaves nothing.
    lxw_worksheet* ws = workbook_add_worksheet(wb.book, sheet.isEmpty() ? nullptr : sheetUtf8.constData());
    if (!ws)
        return abandon(QStringLiteral("nome de planilha inválido \"%1\"").arg(sheet));

    const CellFormats fmt = addFormats(wb.book, m_fontTitles, m_fontTitlesColor, m_orientationTitles, m_fontData,
                                       m_fontDataColor);

    // Header: every exportable field, each at its own column.
    m_exported.clear();
    // These three lists run parallel, indexed by sheet column. With String, Blob and Date fields,
    // fieldIndexes holds 0 and 2, so column 1 reads field 2.
    QVector<int> fieldIndexes;
    QVector<FieldType> types;
    QVector<int> widths;
    const QVector<Field>& fields = data->fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (!IsExportable(fields[i].type))
            continue;
        const QString title = fields[i].label.isEmpty() ? fields[i].name : fields[i].label;
        const lxw_col_t col = lxw_col_t(m_exported.size());
        m_exported.append(fields[i].name);
        fieldIndexes.append(i);
        types.append(fields[i].type);
        widths.append(int(title.size()));
        const lxw_error e = writeText(ws, 0, col, title, fmt.title);
        if (e != LXW_NO_ERROR)
            return abandon(QStringLiteral("%1 (%2%3)").arg(errorText(e), ColumnLetter(int(col) + 1), QStringLiteral("1")));
    }

    // Rows, read in place: the dataset's current row stays where the window has it.
    const int rows = data->recordCount();
    for (int r = 0; r < rows; ++r) {
        // Row 0 holds the titles, so record 0 goes to row 1, which error messages name as row 2 in
        // the sheet's own 1-based numbering.
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int k = 0; k < fieldIndexes.size(); ++k) {
            const QVariant v = data->value(r, fieldIndexes[k]);
            const lxw_col_t col = lxw_col_t(k);
            QString shown;
            const lxw_error e = writeCell(ws, row, col, v, types[k], fmt, shown);
            if (e != LXW_NO_ERROR)
                return abandon(QStringLiteral("%1 (%2%3)").arg(errorText(e), ColumnLetter(int(col) + 1),
                                                                QString::number(qulonglong(row) + 1)));
            // Starts from the title's length and grows with the longest shown text, counted in
            // characters.
            widths[k] = std::max(widths[k], int(shown.size()));
        }
    }

    const int columns = int(m_exported.size());
    if (columns > 0) {
        if (m_styleColumnWidth == cwOwnerWidth) {
            worksheet_set_column(ws, 0, lxw_col_t(columns - 1), m_columnWidth, nullptr);
        } else if (m_styleColumnWidth == cwAutoFit) {
            // The widest text of each column, in characters, with a little room.
            for (int k = 0; k < columns; ++k)
                worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), std::min(255, widths[k] + 2), nullptr);
        }
    }

    // The file is written by this call, so a path that can't be written shows up here and not in
    // workbook_new.
    const lxw_error closed = wb.close();
    if (closed != LXW_NO_ERROR) {
        fail(cannotWrite.arg(path, errorText(closed)));
        return false;
    }
    // Recorded before opening, so LastFile names the written workbook even when the opener fails
    // and Execute returns false.
    m_lastFile = path;

    if (m_excelVisible && !m_opener(path)) {
        fail(QStringLiteral("A planilha foi gravada em \"%1\", mas não foi possível abri-la.").arg(path));
        return false;
    }
    return true;
}
