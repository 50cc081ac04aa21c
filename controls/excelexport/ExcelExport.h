#pragma once

#include "db/Dataset.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// Copies an open dataset into a new spreadsheet workbook (.xlsx) and opens it in the desktop's
// spreadsheet program: one header row with the fields' display labels, one row a record, each
// value with its type (dates as dates, amounts as numbers in the program's amount format),
// fonts for the header and the data, optional column widths.
class ExcelExport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ExcelVisible READ excelVisible WRITE setExcelVisible)
    Q_PROPERTY(QFont FontTitles READ fontTitles WRITE setFontTitles)
    Q_PROPERTY(QColor FontTitlesColor READ fontTitlesColor WRITE setFontTitlesColor)
    Q_PROPERTY(int OrientationTitles READ orientationTitles WRITE setOrientationTitles)
    Q_PROPERTY(QFont FontData READ fontData WRITE setFontData)
    Q_PROPERTY(QColor FontDataColor READ fontDataColor WRITE setFontDataColor)
    Q_PROPERTY(TStyleColumnWidth StyleColumnWidth READ styleColumnWidth WRITE setStyleColumnWidth)
    Q_PROPERTY(int ColumnWidth READ columnWidth WRITE setColumnWidth)
    Q_PROPERTY(QString WorksheetName READ worksheetName WRITE setWorksheetName)
    Q_PROPERTY(QString FileName READ fileName WRITE setFileName)
public:
    // cwDefault leaves the widths alone, cwOwnerWidth gives every column ColumnWidth,
    // cwAutoFit fits every column to its contents.
    enum TStyleColumnWidth { cwDefault, cwOwnerWidth, cwAutoFit };
    Q_ENUM(TStyleColumnWidth)

    // Opens a written workbook; false when that could not be done.
    using Opener = std::function<bool(const QString& path)>;
    // Where failures go when nobody else shows them (the program routes it to its message boxes).
    using ErrorSink = std::function<void(const QString& message)>;

    // The program's formats as spreadsheet number formats.
    static constexpr const char* MoneyFormat = "#,###,###,##0.00";
    static constexpr const char* DateFormat = "dd/mm/yyyy";
    static constexpr const char* TimeFormat = "hh:mm";
    static constexpr const char* DateTimeFormat = "dd/mm/yyyy hh:mm";

    explicit ExcelExport(QObject* parent = nullptr);

    // True: the workbook is opened in the spreadsheet program once written.
    bool excelVisible() const { return m_excelVisible; }
    void setExcelVisible(bool v) { m_excelVisible = v; }
    QFont fontTitles() const { return m_fontTitles; }
    void setFontTitles(const QFont& f) { m_fontTitles = f; }
    QColor fontTitlesColor() const { return m_fontTitlesColor; }
    void setFontTitlesColor(const QColor& c) { m_fontTitlesColor = c; }
    // Degrees as the spreadsheet takes them (-90 to 90), or its constants for horizontal
    // (-4128), upward (-4171), downward (-4170) and stacked (-4166) text.
    int orientationTitles() const { return m_orientationTitles; }
    void setOrientationTitles(int degrees) { m_orientationTitles = degrees; }
    QFont fontData() const { return m_fontData; }
    void setFontData(const QFont& f) { m_fontData = f; }
    QColor fontDataColor() const { return m_fontDataColor; }
    void setFontDataColor(const QColor& c) { m_fontDataColor = c; }
    TStyleColumnWidth styleColumnWidth() const { return m_styleColumnWidth; }
    void setStyleColumnWidth(TStyleColumnWidth s) { m_styleColumnWidth = s; }
    // In the spreadsheet's column-width units (characters of the default font).
    int columnWidth() const { return m_columnWidth; }
    void setColumnWidth(int w) { m_columnWidth = w; }
    // Empty: the dataset's objectName.
    QString worksheetName() const { return m_worksheetName; }
    void setWorksheetName(const QString& name) { m_worksheetName = name; }
    // Empty (the default): every Execute writes a new file in the data folder's "Planilhas".
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }
    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset) { m_dataset = dataset; }

    void setOpener(Opener opener);
    static void setErrorSink(ErrorSink sink);

    // Writes the open dataset into a workbook and opens it (ExcelVisible). Does nothing and
    // returns false when there is no open dataset; a workbook that cannot be written, or not
    // opened, is reported to the error sink and LastError.
    bool Execute();

    QString LastFile() const { return m_lastFile; }
    QString LastError() const { return m_lastError; }
    // Fields written by the last Execute, in column order.
    QStringList ExportedFields() const { return m_exported; }

    // Name of column n (1-based): A..Z, AA..ZZ, AAA.. as the spreadsheet names them; "A" below 1.
    static QString ColumnLetter(int n);
    // Text, numbers, amounts, dates and times are exported; memo text and binary data are not.
    static bool IsExportable(FieldType type);
    // A sheet name the spreadsheet accepts: at most 31 characters, none of []:*?/\ (each becomes
    // "_"), no apostrophe at either end. Empty when nothing is left.
    static QString SheetName(const QString& wanted);

private:
    void fail(const QString& message);

    bool m_excelVisible = true;
    QFont m_fontTitles;
    QColor m_fontTitlesColor = QColor(0, 0, 0);
    int m_orientationTitles = 0;
    QFont m_fontData;
    QColor m_fontDataColor = QColor(0, 0, 0);
    TStyleColumnWidth m_styleColumnWidth = cwDefault;
    int m_columnWidth = 0;
    QString m_worksheetName;
    QString m_fileName;
    QPointer<Dataset> m_dataset;
    Opener m_opener;
    QString m_lastFile;
    QString m_lastError;
    QStringList m_exported;
};
