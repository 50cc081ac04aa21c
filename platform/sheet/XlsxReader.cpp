#include "XlsxReader.h"

#include "NumberFormat.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// An XML part of the archive read as it is inflated: QXmlStreamReader asks for more whenever its
// data runs out, so that a sheet of any length takes a few buffers of memory.
class XmlPart {
public:
    XmlPart(zip_t* zip, zip_int64_t index)
    {
        if (index >= 0)
            m_file.reset(zip_fopen_index(zip, zip_uint64_t(index), 0));
    }

    bool isOpen() const { return m_file != nullptr; }
    QXmlStreamReader& xml() { return m_xml; }

    // The next token, feeding the reader from the archive; false at the end or on an error.
    bool next()
    {
        for (;;) {
            if (m_xml.atEnd() && m_xml.error() == QXmlStreamReader::NoError && m_started)
                return false;
            m_xml.readNext();
            if (m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
                m_started = true;
                return m_xml.error() == QXmlStreamReader::NoError && !m_xml.atEnd();
            }
            if (m_inflated) {
                // All of the part has been read: either it ended after its root element, or it is cut short.
                return false;
            }
            QByteArray chunk(64 * 1024, Qt::Uninitialized);
            const zip_int64_t n = m_file ? zip_fread(m_file.get(), chunk.data(), zip_uint64_t(chunk.size())) : -1;
            if (n < 0) {
                m_readError = true;
                return false;
            }
            if (n == 0)
                m_inflated = true;
            chunk.truncate(qsizetype(n));
            m_xml.addData(chunk);
            m_started = true;
        }
    }

    // Whether the part could not be read to its end (inflating failed or the XML is broken).
    bool failed() const
    {
        if (m_readError)
            return true;
        const auto e = m_xml.error();
        return e != QXmlStreamReader::NoError && !(e == QXmlStreamReader::PrematureEndOfDocumentError && m_rootClosed);
    }
    void rootClosed() { m_rootClosed = true; }

    // The text of the current element up to its end (the reader must be on its start).
    QString elementText()
    {
        QString text;
        int depth = 1;
        while (depth > 0 && next()) {
            if (m_xml.isStartElement())
                ++depth;
            else if (m_xml.isEndElement())
                --depth;
            else if (m_xml.isCharacters())
                text += m_xml.text();
        }
        return text;
    }

private:
    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
    QXmlStreamReader m_xml;
    bool m_inflated = false;
    bool m_readError = false;
    bool m_started = false;
    bool m_rootClosed = false;
};

QString attribute(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

// A relationship id ("r:id"), whatever prefix the file gives its namespace.
QString relationshipId(const QXmlStreamReader& xml)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

// Column index (0 = A) of a reference such as "AB12"; -1 when it has no letters.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        ++letters;
    }
    return letters == 0 || column > 16384 ? -1 : column - 1;
}

QString folderOf(const QString& partPath)
{
    const qsizetype slash = partPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : partPath.left(slash + 1);
}

QString relationshipsOf(const QString& partPath)
{
    const qsizetype slash = partPath.lastIndexOf(QLatin1Char('/'));
    return folderOf(partPath) + QStringLiteral("_rels/") + partPath.mid(slash + 1) + QStringLiteral(".rels");
}

// A relationship target as a path inside the archive.
QString resolveTarget(const QString& baseFolder, const QString& target)
{
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseFolder + target;
    QStringList parts;
    for (const QString& p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == u"..")
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != u".")
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

// Serial day number of an ISO date-time, as a number cell would hold it.
double serialOf(const QString& iso, bool date1904)
{
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(iso.left(10), Qt::ISODate), QTime(0, 0));
    if (!dt.isValid())
        return 0;
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double days = double(base.daysTo(dt.date()));
    return days + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

} // namespace

struct XlsxReader::Private {
    std::unique_ptr<zip_t, ZipCloser> zip;
    QString error;
    QString sheetName;
    bool date1904 = false;
    QStringList sharedStrings;
    QHash<int, QString> customFormats;   // numFmtId -> code
    QList<int> cellFormats;              // cellXfs index -> numFmtId
    QHash<int, QString> formatOfStyle;   // cache of cellXfs index -> code
    std::unique_ptr<XmlPart> sheet;
    bool sheetDone = false;
    int lastRow = 0;

    zip_int64_t locate(const QString& name) const
    {
        const QByteArray n = name.toUtf8();
        zip_int64_t index = zip_name_locate(zip.get(), n.constData(), 0);
        if (index < 0)
            index = zip_name_locate(zip.get(), n.constData(), ZIP_FL_NOCASE);
        return index;
    }

    // Relationship id -> target of a part; the type's last path segment is kept as "#type".
    QHash<QString, QString> relationships(const QString& partPath, const QString& relsPath)
    {
        QHash<QString, QString> out;
        XmlPart part(zip.get(), locate(relsPath));
        while (part.next()) {
            QXmlStreamReader& x = part.xml();
            if (x.isStartElement() && x.name() == u"Relationship") {
                const QString target = resolveTarget(folderOf(partPath), attribute(x, QLatin1StringView("Target")));
                out.insert(attribute(x, QLatin1StringView("Id")), target);
                const QString type = attribute(x, QLatin1StringView("Type")).section(QLatin1Char('/'), -1);
                if (!out.contains(QLatin1Char('#') + type))
                    out.insert(QLatin1Char('#') + type, target);
            }
        }
        return out;
    }

    bool readWorkbook(QString* sheetPath, QString* stringsPath, QString* stylesPath)
    {
        QString workbookPath = relationships(QString(), QStringLiteral("_rels/.rels")).value(QStringLiteral("#officeDocument"));
        if (workbookPath.isEmpty() || locate(workbookPath) < 0)
            workbookPath = QStringLiteral("xl/workbook.xml");
        const QHash<QString, QString> rels = relationships(workbookPath, relationshipsOf(workbookPath));
        *stringsPath = rels.value(QStringLiteral("#sharedStrings"));
        *stylesPath = rels.value(QStringLiteral("#styles"));

        XmlPart part(zip.get(), locate(workbookPath));
        if (!part.isOpen())
            return false;
        while (part.next()) {
            QXmlStreamReader& x = part.xml();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"workbookPr") {
                const QString v = attribute(x, QLatin1StringView("date1904"));
                date1904 = v == u"1" || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.name() == u"sheet") {
                sheetName = attribute(x, QLatin1StringView("name"));
                *sheetPath = rels.value(relationshipId(x));
                return !sheetPath->isEmpty();
            }
        }
        return false;
    }

    bool readSharedStrings(const QString& path)
    {
        if (path.isEmpty())
            return true;
        XmlPart part(zip.get(), locate(path));
        if (!part.isOpen())
            return true;   // a workbook without texts may leave the part out
        QString current;
        int phonetic = 0;
        while (part.next()) {
            QXmlStreamReader& x = part.xml();
            if (x.isStartElement()) {
                if (x.name() == u"si")
                    current.clear();
                else if (x.name() == u"rPh")
                    ++phonetic;
                else if (x.name() == u"t" && phonetic == 0)
                    current += part.elementText();
            } else if (x.isEndElement()) {
                if (x.name() == u"si")
                    sharedStrings << current;
                else if (x.name() == u"rPh")
                    --phonetic;
                else if (x.name() == u"sst")
                    part.rootClosed();
            }
        }
        return !part.failed();
    }

    bool readStyles(const QString& path)
    {
        if (path.isEmpty())
            return true;
        XmlPart part(zip.get(), locate(path));
        if (!part.isOpen())
            return true;
        bool inCellXfs = false;
        while (part.next()) {
            QXmlStreamReader& x = part.xml();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt")
                    customFormats.insert(attribute(x, QLatin1StringView("numFmtId")).toInt(), attribute(x, QLatin1StringView("formatCode")));
                else if (x.name() == u"cellXfs")
                    inCellXfs = true;
                else if (x.name() == u"xf" && inCellXfs)
                    cellFormats << attribute(x, QLatin1StringView("numFmtId")).toInt();
            } else if (x.isEndElement()) {
                if (x.name() == u"cellXfs")
                    inCellXfs = false;
                else if (x.name() == u"styleSheet")
                    part.rootClosed();
            }
        }
        return !part.failed();
    }

    QString formatCode(int style)
    {
        const auto it = formatOfStyle.constFind(style);
        if (it != formatOfStyle.constEnd())
            return *it;
        const int id = cellFormats.value(style, 0);
        const QString code = customFormats.contains(id) ? customFormats.value(id) : NumberFormat::builtInCode(id);
        formatOfStyle.insert(style, code);
        return code;
    }

    // Reads the cell on whose start the sheet is and stores it in the row.
    void readCell(SheetRow& row, int& column)
    {
        QXmlStreamReader& x = sheet->xml();
        const QString ref = attribute(x, QLatin1StringView("r"));
        const int c = ref.isEmpty() ? column + 1 : columnOf(ref);
        column = c < 0 ? column + 1 : c;
        const QString type = attribute(x, QLatin1StringView("t"));
        SheetCell cell;
        cell.formatCode = formatCode(attribute(x, QLatin1StringView("s")).toInt());
        QString value;
        bool hasValue = false;
        int depth = 1;
        while (depth > 0 && sheet->next()) {
            if (x.isStartElement()) {
                if (x.name() == u"v") {
                    value = sheet->elementText();
                    hasValue = true;
                } else if (x.name() == u"is") {
                    value = inlineText();
                    hasValue = true;
                } else {
                    ++depth;
                }
            } else if (x.isEndElement()) {
                --depth;
            }
        }
        if (!hasValue)
            return;
        if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            cell.type = SheetCell::Type::Text;
            cell.value = ok ? sharedStrings.value(index) : QString();
            cell.text = NumberFormat::formatText(cell.value, cell.formatCode);
        } else if (type == u"inlineStr" || type == u"str") {
            cell.type = SheetCell::Type::Text;
            cell.value = value;
            cell.text = NumberFormat::formatText(value, cell.formatCode);
        } else if (type == u"b") {
            cell.type = SheetCell::Type::Boolean;
            cell.value = value.trimmed();
            cell.text = NumberFormat::formatBoolean(cell.value == u"1" || cell.value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        } else if (type == u"e") {
            cell.type = SheetCell::Type::Error;
            cell.value = value;
            cell.text = value;
        } else {
            if (value.trimmed().isEmpty())
                return;
            cell.type = SheetCell::Type::Number;
            cell.value = value.trimmed();
            const double number = type == u"d" ? serialOf(cell.value, date1904) : cell.value.toDouble();
            cell.text = NumberFormat::formatNumber(number, cell.formatCode, date1904);
        }
        if (row.cells.size() <= column)
            row.cells.resize(column + 1);
        row.cells[column] = cell;
    }

    // The text of an inline string (<is>), its runs joined and its phonetic guide left out.
    QString inlineText()
    {
        QXmlStreamReader& x = sheet->xml();
        QString text;
        int depth = 1;
        int phonetic = 0;
        while (depth > 0 && sheet->next()) {
            if (x.isStartElement()) {
                if (x.name() == u"t" && phonetic == 0) {
                    text += sheet->elementText();
                    continue;
                }
                if (x.name() == u"rPh")
                    ++phonetic;
                ++depth;
            } else if (x.isEndElement()) {
                if (x.name() == u"rPh")
                    --phonetic;
                --depth;
            }
        }
        return text;
    }
};

XlsxReader::XlsxReader() : d(std::make_unique<Private>()) {}
XlsxReader::~XlsxReader() = default;

bool XlsxReader::open(const QString& path)
{
    *d = Private();
    const QString notWorkbook = QStringLiteral("O arquivo %1 não é uma planilha do Excel que possa ser lida.").arg(QFileInfo(path).fileName());
    if (!QFileInfo(path).isFile()) {
        d->error = QStringLiteral("O arquivo %1 não foi encontrado.").arg(path);
        return false;
    }
    int code = 0;
    d->zip.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!d->zip) {
        d->error = notWorkbook;
        return false;
    }
    QString sheetPath, stringsPath, stylesPath;
    if (!d->readWorkbook(&sheetPath, &stringsPath, &stylesPath) || d->locate(sheetPath) < 0) {
        d->error = notWorkbook;
        return false;
    }
    if (!d->readSharedStrings(stringsPath) || !d->readStyles(stylesPath)) {
        d->error = QStringLiteral("O arquivo %1 está danificado.").arg(QFileInfo(path).fileName());
        return false;
    }
    d->sheet = std::make_unique<XmlPart>(d->zip.get(), d->locate(sheetPath));
    if (!d->sheet->isOpen()) {
        d->error = notWorkbook;
        return false;
    }
    return true;
}

QString XlsxReader::errorString() const
{
    return d->error;
}

QString XlsxReader::sheetName() const
{
    return d->sheetName;
}

bool XlsxReader::readRow(SheetRow& row)
{
    row = SheetRow();
    if (!d->sheet || d->sheetDone)
        return false;
    XmlPart& part = *d->sheet;
    QXmlStreamReader& x = part.xml();
    while (part.next()) {
        if (x.isEndElement() && x.name() == u"sheetData") {
            d->sheetDone = true;
            return false;
        }
        if (!x.isStartElement() || x.name() != u"row")
            continue;
        const QString r = attribute(x, QLatin1StringView("r"));
        row.number = r.isEmpty() ? d->lastRow + 1 : r.toInt();
        d->lastRow = row.number;
        int column = -1;
        while (part.next()) {
            if (x.isStartElement() && x.name() == u"c")
                d->readCell(row, column);
            else if (x.isEndElement() && x.name() == u"row")
                return true;
        }
        break;
    }
    d->sheetDone = true;
    if (part.failed())
        d->error = QStringLiteral("A planilha \"%1\" está danificada: %2").arg(d->sheetName, x.errorString());
    return false;
}
