/*
 * Holds an INI file as a list of lines, each with its original text beside the parsed section, key
 * and value, so that a rewrite alters only the changed entries. Reading goes from raw bytes
 * through decode() to parse(), and adopt() installs the result. A change is applied to the lines
 * in memory and also queued in m_pending. Saving takes the lock, reads the file afresh, replays
 * the queue over it, writes the result if anything changed, and only then empties the queue and
 * adopts the new contents.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace {

// Decides whether two section or key names are the same, so [Dados] and [DADOS] are one section to
// the look-ups.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kUtf16LeBom("\xFF\xFE");
const QByteArray kUtf16BeBom("\xFE\xFF");

QString encodingName(IniFile::Encoding e)
{
    switch (e) {
    case IniFile::Encoding::Utf8: return QStringLiteral("UTF-8");
    case IniFile::Encoding::Utf8Bom: return QStringLiteral("UTF-8 com BOM");
    case IniFile::Encoding::Utf16LE: return QStringLiteral("UTF-16 LE");
    case IniFile::Encoding::Utf16BE: return QStringLiteral("UTF-16 BE");
    case IniFile::Encoding::Windows1252: return QStringLiteral("Windows-1252");
    }
    return {};
}

// Callers test `error` before using `text`, which may be partly filled when decoding fails.
struct Decoded {
    QString text;
    IniFile::Encoding encoding = IniFile::Encoding::Utf8;
    QString error;  // why the bytes are not text in the encoding their mark names
};

// The UTF-16 after a byte-order mark: whole code units, every surrogate paired.
Decoded decodeUtf16(const QByteArray& body, IniFile::Encoding encoding)
{
    Decoded d;
    d.encoding = encoding;
    // Checked after the mark has been removed: a body of 5 bytes is two code units and half of a
    // third, and is refused.
    if (body.size() % 2 != 0) {
        d.error = QStringLiteral("o texto em %1 termina no meio de um caractere").arg(encodingName(encoding));
        return d;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a next call.
    QStringDecoder decoder(encoding == IniFile::Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    d.text = decoder.decode(body);
    if (decoder.hasError() || !QStringView(d.text).isValidUtf16())
        d.error = QStringLiteral("o texto não é %1 válido").arg(encodingName(encoding));
    return d;
}

// The marks are tried first, and a file that carries one is held to it: bad bytes after a mark are
// an error, with no fallback. Without a mark, UTF-8 is tried before Windows-1252, because nearly
// any bytes pass as the latter. The bytes E3 6F, for example, are not valid UTF-8 and so read as
// "ão". A file of plain ASCII counts as UTF-8.
Decoded decode(const QByteArray& raw)
{
    if (raw.startsWith(kUtf8Bom)) {
        Decoded d;
        d.encoding = IniFile::Encoding::Utf8Bom;
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        d.text = utf8.decode(QByteArrayView(raw).sliced(kUtf8Bom.size()));
        if (utf8.hasError())
            d.error = QStringLiteral("o arquivo começa pela marca de UTF-8, mas o texto não é UTF-8 válido");
        return d;
    }
    if (raw.startsWith(kUtf16LeBom))
        return decodeUtf16(raw.mid(kUtf16LeBom.size()), IniFile::Encoding::Utf16LE);
    if (raw.startsWith(kUtf16BeBom))
        return decodeUtf16(raw.mid(kUtf16BeBom.size()), IniFile::Encoding::Utf16BE);
    Decoded d;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    d.text = utf8.decode(raw);
    if (!utf8.hasError())
        return d;
    // Every byte is a character of Windows-1252 (the five it leaves out stand for the control
    // characters of the same number), so such a file always reads and writes back the same.
    QStringDecoder cp1252("windows-1252");
    d.encoding = IniFile::Encoding::Windows1252;
    // Where Qt offers no windows-1252 codec the text is read as Latin-1; encode() then refuses to
    // write the file back.
    d.text = cp1252.isValid() ? QString(cp1252.decode(raw)) : QString::fromLatin1(raw);
    return d;
}

// The text in the file's encoding, with its mark; nothing when a character has no form there.
std::optional<QByteArray> encode(const QString& text, IniFile::Encoding encoding)
{
    // Starts with just the mark, since the encoder below is not asked to write one itself.
    QByteArray out;
    QStringConverter::Encoding to = QStringConverter::Utf8;
    switch (encoding) {
    case IniFile::Encoding::Utf8: break;
    case IniFile::Encoding::Utf8Bom: out = kUtf8Bom; break;
    case IniFile::Encoding::Utf16LE: out = kUtf16LeBom; to = QStringConverter::Utf16LE; break;
    case IniFile::Encoding::Utf16BE: out = kUtf16BeBom; to = QStringConverter::Utf16BE; break;
    case IniFile::Encoding::Windows1252: {
        QStringEncoder cp1252("windows-1252");
        const QByteArray bytes = cp1252.encode(text);
        if (!cp1252.isValid() || cp1252.hasError())
            return std::nullopt;
        return bytes;
    }
    }
    QStringEncoder encoder(to, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    // The separate check catches a lone surrogate in the text, which decodeUtf16() would refuse
    // when the file is next read.
    if (encoder.hasError() || !QStringView(text).isValidUtf16())
        return std::nullopt;
    return out + bytes;
}

// Call it right after a failed tryLock(), while the lock still holds the reason.
QString lockFailureText(const QLockFile& lock, const QString& lockPath)
{
    const QString name = QDir::toNativeSeparators(lockPath);
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("o arquivo está sendo gravado por outro programa (%1); tente novamente").arg(name);
    case QLockFile::PermissionError:
        return QStringLiteral("sem permissão para criar %1").arg(name);
    default:
        return QStringLiteral("não foi possível criar %1").arg(name);
    }
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    reload();
}

QString IniFile::lockPath(const QString& iniPath)
{
    return iniPath + QStringLiteral(".lock");
}

QString IniFile::refusalText() const
{
    if (m_unreadable.isEmpty())
        return {};
    return QStringLiteral("O arquivo de configuração %1 não pôde ser lido: %2. Ele não será alterado; corrija-o ou "
                          "restaure uma cópia.")
        .arg(QDir::toNativeSeparators(m_path), m_unreadable);
}

// Leaves the object untouched and returns what the file holds now, so that save() can merge into
// it before adopting anything. A missing file gives the defaults: no lines, UTF-8, CRLF and no
// error. A refused one gives no lines and the reason in `unreadable`.
IniFile::Contents IniFile::readFile() const
{
    Contents c;
    QFile f(m_path);
    if (!f.exists())
        return c;
    if (!f.open(QIODevice::ReadOnly)) {
        c.unreadable = f.errorString();
        return c;
    }
    const QByteArray raw = f.readAll();
    // readAll() returns whatever it got before a failure, so only the error state tells a short
    // reading from a whole one.
    if (f.error() != QFileDevice::NoError) {
        c.unreadable = f.errorString();
        return c;
    }
    Decoded d = decode(raw);
    if (!d.error.isEmpty()) {
        c.unreadable = d.error;
        return c;
    }
    c.encoding = d.encoding;
    // LF is used only when the file has no CRLF at all; a file that mixes the two is rewritten
    // with CRLF throughout.
    if (!d.text.contains(QStringLiteral("\r\n")) && d.text.contains(QLatin1Char('\n')))
        c.newline = QStringLiteral("\n");
    parse(c, d.text);
    return c;
}

bool IniFile::reload()
{
    Contents c = readFile();
    const bool read = c.unreadable.isEmpty();
    // The queue is replayed in the order the changes were made, so the last one for a key wins. It
    // is not emptied, as nothing has been written yet.
    for (const Change& change : m_pending)
        apply(c.lines, change);
    adopt(std::move(c));
    return read;
}

// Does not touch m_pending: reload() has to keep the queue, and save() clears it separately.
void IniFile::adopt(Contents contents)
{
    m_lines = std::move(contents.lines);
    m_encoding = contents.encoding;
    m_newline = contents.newline;
    m_unreadable = contents.unreadable;
}

void IniFile::parse(Contents& into, const QString& content)
{
    QString current;
    QString normalised = content;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // The break that ends the last line would otherwise leave an extra empty line, and each
    // rewrite would add one more.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& text : lines) {
        Line line;
        line.text = text;
        const QString t = text.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            line.kind = Kind::Section;
            // Takes the text up to the first "]": in "[Dados] x" it is at position 6, so mid(1, 5)
            // gives "Dados".
            line.section = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
            current = line.section;
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))
                   && !t.startsWith(QLatin1Char('='))) {
            // Splits at the first "=", so "Filtro = a=b" gives the key "Filtro" and the value
            // "a=b". Entries above the first section header get an empty section name.
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            line.kind = Kind::Entry;
            line.section = current;
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
        into.lines.push_back(std::move(line));
    }
}

int IniFile::findSection(const std::vector<Line>& lines, const QString& section)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Kind::Section && sameName(lines[i].section, section))
            return int(i);
    return -1;
}

// Returns the first match or -1. An entry is found by its section's name, so one under a second
// header of the same name is reached too.
int IniFile::findEntry(const std::vector<Line>& lines, const QString& section, const QString& key)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.kind == Kind::Entry && sameName(l.section, section) && sameName(l.key, key))
            return int(i);
    }
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return findEntry(m_lines, section, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findEntry(m_lines, section, key);
    return i >= 0 ? m_lines[size_t(i)].value : defaultValue;
}

// A name that occurs more than once is listed once, in the spelling of its first occurrence.
QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& l : m_lines)
        if (l.kind == Kind::Section && !out.contains(l.section, Qt::CaseInsensitive))
            out << l.section;
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    for (const Line& l : m_lines)
        if (l.kind == Kind::Entry && sameName(l.section, section) && !out.contains(l.key, Qt::CaseInsensitive))
            out << l.key;
    return out;
}

// Used both on the copy in memory and on the freshly read file, so the two follow the same rules.
// Its result tells save() whether a write is needed at all.
bool IniFile::apply(std::vector<Line>& lines, const Change& change)
{
    if (change.removal) {
        bool removed = false;
        // Removes every duplicate of the key, since leaving one would bring an older value back.
        // The search starts again each time because erasing shifts the indexes.
        for (int i = findEntry(lines, change.section, change.key); i >= 0;
             i = findEntry(lines, change.section, change.key)) {
            lines.erase(lines.begin() + i);
            removed = true;
        }
        return removed;
    }
    const int i = findEntry(lines, change.section, change.key);
    if (i >= 0) {
        Line& l = lines[size_t(i)];
        if (l.value == change.value)
            return false;
        l.value = change.value;
        // A dirty entry is written as key=value in the file's own spelling of the key: "Cor = 1"
        // set to 2 becomes "Cor=2".
        l.dirty = true;
        return true;
    }
    Line entry;
    entry.kind = Kind::Entry;
    entry.key = change.key;
    entry.value = change.value;
    entry.dirty = true;
    const int s = findSection(lines, change.section);
    if (s < 0) {
        Line head;
        head.kind = Kind::Section;
        head.section = change.section;
        head.text = QLatin1Char('[') + change.section + QLatin1Char(']');
        entry.section = change.section;
        lines.push_back(head);
        lines.push_back(entry);
        return true;
    }
    entry.section = lines[size_t(s)].section;
    // After the last entry of the section, so that blank lines between sections stay where they were.
    size_t insertAt = size_t(s) + 1;
    // With the header at 0, entries at 1 and 2, a blank line at 3 and the next header at 4,
    // insertAt ends at 3 and the new entry goes before the blank line.
    for (size_t j = size_t(s) + 1; j < lines.size() && lines[j].kind != Kind::Section; ++j)
        if (lines[j].kind == Kind::Entry)
            insertAt = j + 1;
    lines.insert(lines.begin() + std::ptrdiff_t(insertAt), entry);
    return true;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // Kept even when the copy already holds the value: another program may have written the key
    // since, and this program's choice is the one it saves.
    const Change change{section, key, value, false};
    apply(m_lines, change);
    m_pending.push_back(change);
}

void IniFile::remove(const QString& section, const QString& key)
{
    const Change change{section, key, QString(), true};
    apply(m_lines, change);
    m_pending.push_back(change);
}

// Changes `contents` only after the commit: the dirty entries then take the text just written,
// ready to be adopted. On failure the file and the member copy stay as they were.
bool IniFile::writeContents(Contents& contents, QString* error) const
{
    QString out;
    for (const Line& l : contents.lines) {
        if (l.kind == Kind::Entry && l.dirty)
            out += l.key + QLatin1Char('=') + l.value;
        else
            out += l.text;
        out += contents.newline;
    }
    const std::optional<QByteArray> bytes = encode(out, contents.encoding);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("um valor tem caracteres que a codificação do arquivo (%1) não representa")
                         .arg(encodingName(contents.encoding));
        return false;
    }
    QSaveFile f(m_path);
    // The write is buffered: a full disk shows only when the buffer goes out, and QSaveFile
    // would still put the short file over the old one. Nothing replaces it unless all went out.
    if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size() || !f.flush()
        || f.error() != QFileDevice::NoError || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    for (Line& l : contents.lines) {
        if (l.kind == Kind::Entry && l.dirty) {
            l.text = l.key + QLatin1Char('=') + l.value;
            l.dirty = false;
        }
    }
    return true;
}

bool IniFile::save(QString* error)
{
    const QFileInfo info(m_path);
    // The lock file lives in the same folder, so the folder has to exist before the lock is tried.
    if (!info.absoluteDir().exists())
        QDir().mkpath(info.absolutePath());
    const QString lockName = lockPath(m_path);
    QLockFile lock(lockName);
    // Held until the function returns by any path, so reading, merging and replacing happen as one
    // step for programs that take the same lock.
    if (!lock.tryLock(m_lockWait)) {
        if (error)
            *error = lockFailureText(lock, lockName);
        return false;
    }
    // What the other programs wrote since this copy was read stays; only this copy's own
    // changes go over it.
    Contents current = readFile();
    if (!current.unreadable.isEmpty()) {
        if (error)
            *error = QStringLiteral("o arquivo não pôde ser lido: ") + current.unreadable;
        m_unreadable = current.unreadable;
        return false;
    }
    bool changed = false;
    for (const Change& change : m_pending)
        changed = apply(current.lines, change) || changed;
    // When the file already holds every queued value it is not rewritten, and the save still
    // succeeds. On a failed write the queue stays for the next save.
    if (changed && !writeContents(current, error))
        return false;
    m_pending.clear();
    adopt(std::move(current));
    return true;
}

bool IniFile::write(const QString& section, const QString& key, const QString& value, QString* error)
{
    setValue(section, key, value);
    return save(error);
}
