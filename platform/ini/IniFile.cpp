#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decodeFile(const QByteArray& raw)
{
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    reload();
}

bool IniFile::reload()
{
    m_lines.clear();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray raw = f.readAll();
    if (!raw.contains("\r\n") && raw.contains('\n'))
        m_newline = QStringLiteral("\n");
    parse(decodeFile(raw));
    return true;
}

void IniFile::parse(const QString& content)
{
    QString current;
    QString normalised = content;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& text : lines) {
        Line line;
        line.text = text;
        const QString t = text.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            line.kind = Kind::Section;
            line.section = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
            current = line.section;
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))
                   && !t.startsWith(QLatin1Char('='))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            line.kind = Kind::Entry;
            line.section = current;
            line.key = t.left(eq).trimmed();
            line.value = t.mid(eq + 1).trimmed();
        }
        m_lines.push_back(std::move(line));
    }
}

int IniFile::findSection(const QString& section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].section, section))
            return int(i);
    return -1;
}

int IniFile::findEntry(const QString& section, const QString& key) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        if (l.kind == Kind::Entry && sameName(l.section, section) && sameName(l.key, key))
            return int(i);
    }
    return -1;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return findEntry(section, key) >= 0;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = findEntry(section, key);
    return i >= 0 ? m_lines[size_t(i)].value : defaultValue;
}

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

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const int i = findEntry(section, key);
    if (i >= 0) {
        Line& l = m_lines[size_t(i)];
        if (l.value != value) {
            l.value = value;
            l.dirty = true;
        }
        return;
    }
    Line entry;
    entry.kind = Kind::Entry;
    entry.key = key;
    entry.value = value;
    entry.dirty = true;
    int s = findSection(section);
    if (s < 0) {
        Line head;
        head.kind = Kind::Section;
        head.section = section;
        head.text = QLatin1Char('[') + section + QLatin1Char(']');
        entry.section = section;
        m_lines.push_back(head);
        m_lines.push_back(entry);
        return;
    }
    entry.section = m_lines[size_t(s)].section;
    // After the last entry of the section, so that blank lines between sections stay where they were.
    size_t insertAt = size_t(s) + 1;
    for (size_t j = size_t(s) + 1; j < m_lines.size() && m_lines[j].kind != Kind::Section; ++j)
        if (m_lines[j].kind == Kind::Entry)
            insertAt = j + 1;
    m_lines.insert(m_lines.begin() + std::ptrdiff_t(insertAt), entry);
}

void IniFile::remove(const QString& section, const QString& key)
{
    for (int i = findEntry(section, key); i >= 0; i = findEntry(section, key))
        m_lines.erase(m_lines.begin() + i);
}

bool IniFile::save(QString* error)
{
    QString out;
    for (const Line& l : m_lines) {
        if (l.kind == Kind::Entry && l.dirty)
            out += l.key + QLatin1Char('=') + l.value;
        else
            out += l.text;
        out += m_newline;
    }
    const QFileInfo info(m_path);
    if (!info.absoluteDir().exists())
        QDir().mkpath(info.absolutePath());
    QSaveFile f(m_path);
    const QByteArray bytes = out.toUtf8();
    // The write is buffered: a full disk shows only when the buffer goes out, and QSaveFile
    // would still put the short file over the old one. Nothing replaces it unless all went out.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()
        || f.error() != QFileDevice::NoError || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    for (Line& l : m_lines) {
        if (l.kind == Kind::Entry && l.dirty) {
            l.text = l.key + QLatin1Char('=') + l.value;
            l.dirty = false;
        }
    }
    return true;
}

bool IniFile::write(const QString& section, const QString& key, const QString& value, QString* error)
{
    setValue(section, key, value);
    return save(error);
}
