#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A PDF of fixed pages: a title area (title and company), a line of column captions and a grid
// of a fixed number of framed rows. The rows fill the pages in order; the grid of the last page
// is completed with blank rows drawn without their frame.
struct FramedGridDocument {
    QString title;
    QString company;
    QString creator;
    QStringList captions;
    QVector<double> widths;   // mm, one per caption
    int rowsPerPage = 30;
};

// Writes the rows (one text per column each) to `path`; false with *error when the file cannot
// be written.
bool writeFramedGridPdf(const QString& path, const FramedGridDocument& document, const QVector<QStringList>& rows,
                        QString* error = nullptr);
