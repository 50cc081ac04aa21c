#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Pele.ini as the Windows programs wrote it: section and key names compared
// without case, values kept verbatim (backslashes included), every other line and
// the order of the file preserved on rewrite. QSettings can do none of these.
//
// Encodings: UTF-16 (little or big endian) and UTF-8 with their byte-order mark; without
// one, UTF-8, or Windows-1252 when the bytes are not valid UTF-8. A rewrite keeps the
// encoding the file had (a new file is UTF-8). A file that cannot be read or decoded is
// refused: the copy is empty, unreadable() says why, and it is never rewritten.
// Lines that are neither a section, a key nor a comment are kept as they stand and
// otherwise ignored.
//
// The three programs share the file and write it while the others run: a save takes the
// lock file beside it (Pele.ini.lock), reads the file again, changes there only the keys
// this copy changed since its last save, and puts the result over the old file in one
// rename. A save that fails changes nothing in the file and keeps the changes in memory,
// to be written by the next save.
class IniFile {
public:
    enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    // The lock file the programs take around every write of `iniPath`.
    static QString lockPath(const QString& iniPath);

    // Rereads the file (a missing file is an empty one), with this copy's unsaved changes kept
    // over it. false when it exists and cannot be read or decoded: see unreadable().
    bool reload();
    // Why the file was refused at the last reading; empty when it was read.
    const QString& unreadable() const { return m_unreadable; }
    // The text that tells the user the file was refused, naming it; empty when it was read.
    QString refusalText() const;
    Encoding encoding() const { return m_encoding; }

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Changes the copy in memory; save() writes it.
    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    // Whether changes made here wait for a save.
    bool hasUnsavedChanges() const { return !m_pending.empty(); }

    // Writes this copy's changes into the file as it is now (created with its folder when
    // missing), under the shared lock, atomically. false with the reason in Portuguese when the
    // lock could not be taken in time, the file cannot be read or decoded, a value cannot be
    // written in the file's encoding, or the new file could not be written whole.
    bool save(QString* error = nullptr);
    // setValue + save, the write-through of the old programs.
    bool write(const QString& section, const QString& key, const QString& value, QString* error = nullptr);

    // How long a save waits for another program's write to end (milliseconds).
    void setLockWait(int ms) { m_lockWait = ms; }
    static constexpr int DefaultLockWait = 5000;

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
    // The file as it was read: its lines, encoding and line break.
    struct Contents {
        std::vector<Line> lines;
        Encoding encoding = Encoding::Utf8;
        QString newline = QStringLiteral("\r\n");
        QString unreadable;  // why it was refused
    };
    // One change made here and not yet saved, replayed over the file's current contents.
    struct Change {
        QString section;
        QString key;
        QString value;
        bool removal = false;
    };

    Contents readFile() const;
    static void parse(Contents& into, const QString& content);
    static int findEntry(const std::vector<Line>& lines, const QString& section, const QString& key);
    static int findSection(const std::vector<Line>& lines, const QString& section);
    // Applies one change; true when the lines changed.
    static bool apply(std::vector<Line>& lines, const Change& change);
    bool writeContents(Contents& contents, QString* error) const;
    void adopt(Contents contents);

    QString m_path;
    std::vector<Line> m_lines;
    std::vector<Change> m_pending;
    Encoding m_encoding = Encoding::Utf8;
    QString m_newline = QStringLiteral("\r\n");
    QString m_unreadable;
    int m_lockWait = DefaultLockWait;
};
