#pragma once

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QXmlStreamReader>

// Reading back what the programs write: the text of a PDF (pdftotext) and the cells of an .xlsx.
namespace ReadBack {

// What a tool prints on its standard output (poppler's pdfinfo, pdffonts, pdftotext...).
inline QString toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdfinfo's page count of a PDF; -1 when it cannot be read.
inline int pdfPageCount(const QString& path)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(toolOutput(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The PDF's text in reading layout; pages are separated by form feeds. Empty on failure.
inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                          QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The plain text LibreOffice reads from a document (RTF, ...), converted headless with a private
// profile in `workFolder`; line ends as "\n", no byte-order mark. Empty, with `ok` false, when
// LibreOffice is missing or the conversion failed.
inline QString libreOfficeText(const QString& document, const QString& workFolder, bool* ok = nullptr)
{
    if (ok)
        *ok = false;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    QProcess lo;
    lo.setWorkingDirectory(workFolder);
    lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + QDir(workFolder).filePath(QStringLiteral("profile")),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                       QStringLiteral("--outdir"), workFolder, document});
    if (!lo.waitForFinished(180000))
        return {};
    QFile text(QDir(workFolder).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".txt")));
    if (!text.open(QIODevice::ReadOnly))
        return {};
    QString seen = QString::fromUtf8(text.readAll());
    seen.remove(QChar(0xFEFF));
    seen.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (ok)
        *ok = true;
    return seen;
}

inline QByteArray zipEntry(const QString& archive, const QString& entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// A cell text as the file stores it, read as a spreadsheet program reads it: each "_xHHHH_" (a
// small x and four hexadecimal digits, either case) is the UTF-16 unit it names, the sequences
// taken once from left to right ("_x005F_x0041_" is "_x0041_").
inline QString spreadsheetText(const QString& stored)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString text;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(stored); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += QStringView(stored).mid(from, m.capturedStart() - from);
        text += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    text += QStringView(stored).mid(from);
    return text;
}

struct Cell {
    bool number = false;   // a number (dates are numbers with a date format)
    QString value;         // the text, or the number as written
    int style = 0;
};

// "A1" -> cell of the first sheet, texts as a spreadsheet program reads them; nothing when a part
// is not well-formed XML.
inline QHash<QString, Cell> xlsxCells(const QString& path)
{
    QStringList shared;
    // A streamed workbook has no shared texts.
    const QByteArray sharedXml = zipEntry(path, QStringLiteral("xl/sharedStrings.xml"));
    if (!sharedXml.isEmpty()) {
        QXmlStreamReader r(sharedXml);
        QString text;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"si")
                text.clear();
            else if (r.isStartElement() && r.name() == u"t")
                text += spreadsheetText(r.readElementText());
            else if (r.isEndElement() && r.name() == u"si")
                shared << text;
        }
        if (r.hasError())
            return {};
    }
    QHash<QString, Cell> cells;
    QXmlStreamReader r(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    Cell cell;
    QString type;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            ref = r.attributes().value(QLatin1String("r")).toString();
            type = r.attributes().value(QLatin1String("t")).toString();
            cell = Cell();
            cell.style = r.attributes().value(QLatin1String("s")).toInt();
        } else if (r.isStartElement() && r.name() == u"v") {
            const QString v = r.readElementText();
            cell.number = type.isEmpty() || type == u"n";
            cell.value = type == u"s" ? shared.value(v.toInt()) : v;
            cells.insert(ref, cell);
        } else if (r.isStartElement() && r.name() == u"t" && type == u"inlineStr") {
            // A streamed workbook holds its texts in the cell itself.
            cell.value += spreadsheetText(r.readElementText());
        } else if (r.isEndElement() && r.name() == u"c" && type == u"inlineStr") {
            cells.insert(ref, cell);
        }
    }
    if (r.hasError())
        return {};
    return cells;
}

// What a sheet differs in from the expected cells ("A1" -> a double for a number, else the text)
// and from the cells that must stay empty; nothing when it holds exactly those.
inline QStringList sheetDifferences(const QHash<QString, Cell>& sheet, const QVariantMap& expected,
                                    const QStringList& empty = {})
{
    QStringList differences;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const Cell cell = sheet.value(it.key());
        if (it.value().typeId() == QMetaType::Double) {
            const double got = cell.value.toDouble();
            const double want = it.value().toDouble();
            if (!cell.number)
                differences << it.key() + QStringLiteral(" is no number: ") + cell.value;
            else if (got != want && !qFuzzyCompare(got, want))
                differences << QStringLiteral("%1: %2, expected %3").arg(it.key(), cell.value).arg(want);
        } else if (cell.number) {
            differences << it.key() + QStringLiteral(" is a number: ") + cell.value;
        } else if (cell.value != it.value().toString()) {
            differences << QStringLiteral("%1: \"%2\", expected \"%3\"").arg(it.key(), cell.value, it.value().toString());
        }
    }
    for (const QString& ref : empty)
        if (sheet.contains(ref))
            differences << ref + QStringLiteral(" should be empty: ") + sheet.value(ref).value;
    return differences;
}

} // namespace ReadBack
