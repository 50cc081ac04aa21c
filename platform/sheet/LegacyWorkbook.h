#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Workbooks in the old binary Excel format (.xls) are turned into .xlsx by LibreOffice, run
// headless with a profile of its own (so that it neither waits for nor disturbs a LibreOffice the
// user has open) and writing into a temporary folder; the user's file is only read.
class LegacyWorkbook {
public:
    // `program` is LibreOffice's launcher, looked up on PATH when it is a bare name.
    explicit LegacyWorkbook(QString program = QStringLiteral("soffice"));
    ~LegacyWorkbook();

    // Whether the file is an old binary workbook (by its content, whatever its name says).
    static bool isLegacy(const QString& path);

    // Converts `path`; the .xlsx made lives until this object goes. Empty with errorString() on failure.
    QString convert(const QString& path);
    QString errorString() const { return m_error; }

    // Called about ten times a second while LibreOffice works, so that a window stays painted.
    std::function<void()> whileWaiting;

    // The message for a computer without LibreOffice.
    static QString missingMessage();

private:
    QString m_program;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_error;
};
