#pragma once

#include "db/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;

// A read-only value box (the contract summary page, payment entry's totals): a label showing a
// field of the current row as the dataset formats it, following the row and its changes.
// (Writing widgets use the field binders.)
class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(Dataset* dataset, const QString& field, QObject* owner);

    // The field's text as the dataset shows it (display format), empty for no row.
    QString text() const;
    Dataset* dataset() const { return m_dataset; }
    const QString& field() const { return m_field; }

    static FieldBinding* label(QLabel* label, Dataset* dataset, const QString& field);

    std::function<void()> refresh;

private:
    QPointer<Dataset> m_dataset;
    QString m_field;
};
