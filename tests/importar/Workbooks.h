#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <xlsxwriter.h>
#include <zip.h>

// Workbooks for the importer's tests, written the ways the users' files come: by libxlsxwriter
// (shared strings, or inline strings in its constant-memory mode) and by LibreOffice from a
// flat-XML spreadsheet.
namespace Workbooks {

// A cell to write: a text (QString), a number (double), a boolean, or nothing (invalid QVariant);
// `format` is the number format code ("" for General).
struct Cell {
    QVariant value;
    QString format;
};
using Row = QList<Cell>;

inline Cell text(const QString& t) { return {t, {}}; }
inline Cell number(double n, const QString& format = {}) { return {n, format}; }

// Writes one sheet per list of rows (the first list is the first sheet); rows start at row 1.
inline bool write(const QString& path, const QList<QList<Row>>& sheets, bool inlineStrings = false,
                  const QStringList& names = {})
{
    lxw_workbook_options options = {};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb)
        return false;
    QHash<QString, lxw_format*> formats;
    auto formatOf = [&](const QString& code) -> lxw_format* {
        if (code.isEmpty())
            return nullptr;
        if (!formats.contains(code)) {
            lxw_format* f = workbook_add_format(wb);
            format_set_num_format(f, code.toUtf8().constData());
            formats.insert(code, f);
        }
        return formats.value(code);
    };
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        const QByteArray name = names.value(s).toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.isEmpty() ? nullptr : name.constData());
        for (qsizetype r = 0; r < sheets[s].size(); ++r) {
            const Row& row = sheets[s][r];
            for (qsizetype c = 0; c < row.size(); ++c) {
                const Cell& cell = row[c];
                lxw_format* f = formatOf(cell.format);
                if (cell.value.typeId() == QMetaType::QString)
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.value.toString().toUtf8().constData(), f);
                else if (cell.value.typeId() == QMetaType::Bool)
                    worksheet_write_boolean(ws, lxw_row_t(r), lxw_col_t(c), cell.value.toBool(), f);
                else if (cell.value.isValid())
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.value.toDouble(), f);
            }
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Converts a file with LibreOffice headless into `outDir` ("xlsx" or "xls"); the path made, or "".
inline QString convert(const QString& source, const QString& to, const QString& outDir, const QString& profile)
{
    QProcess p;
    p.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                                        QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                        QStringLiteral("--convert-to"), to, QStringLiteral("--outdir"), outDir, source});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return {};
    const QString made = QDir(outDir).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + to);
    return QFile::exists(made) ? made : QString();
}

// Replaces one part of an archive (to reorder a workbook's sheets the way Excel does when the user
// drags a tab).
inline bool replacePart(const QString& archive, const QString& part, const QByteArray& content)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), 0, &code);
    if (!z)
        return false;
    // zip_source_buffer does not copy: the buffer must outlive zip_close.
    static QByteArray keep;
    keep = content;
    zip_source_t* src = zip_source_buffer(z, keep.constData(), zip_uint64_t(keep.size()), 0);
    const bool ok = src && zip_file_add(z, part.toUtf8().constData(), src, ZIP_FL_OVERWRITE) >= 0;
    if (!ok && src)
        zip_source_free(src);
    return zip_close(z) == 0 && ok;
}

inline QByteArray readPart(const QString& archive, const QString& part)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, part.toUtf8().constData(), 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, part.toUtf8().constData(), 0);
        out.resize(qsizetype(st.size));
        if (f) {
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_discard(z);
    return out;
}

} // namespace Workbooks
