#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Pele.ini as the Windows programs wrote it: section and key names compared
// without case, values kept verbatim (backslashes included), every other line and
// the order of the file preserved on rewrite. QSettings can do none of these.
//
// Reads UTF-8, or Windows-1252 when the bytes are not valid UTF-8; writes UTF-8.
// Lines that are neither a section, a key nor a comment are kept as they stand and
// otherwise ignored.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    // Rereads the file; a missing file is an empty one. false only when it exists and cannot be read.
    bool reload();

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Changes the copy in memory; save() writes it.
    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);

    // Writes the file (created with its folder when missing) atomically.
    bool save(QString* error = nullptr);
    // setValue + save, the write-through of the old programs.
    bool write(const QString& section, const QString& key, const QString& value, QString* error = nullptr);

private:
    enum class Kind { Section, Entry, Other };
    struct Line {
        Kind kind = Kind::Other;
        QString text;     // original text, reused when the line was not changed
        QString section;  // for sections: the name; for entries: the section they live in
        QString key;
        QString value;
        bool dirty = false;
    };

    void parse(const QString& content);
    int findEntry(const QString& section, const QString& key) const;
    int findSection(const QString& section) const;

    QString m_path;
    std::vector<Line> m_lines;
    QString m_newline = QStringLiteral("\r\n");
};
