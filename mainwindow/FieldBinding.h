#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "db/Dataset.h"
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Small links between plain widgets and a field of a dataset's current row, for the contract
// page's text fields, check box and radio groups (dates and amounts use the data-aware edits).
// Each follows the row and its changes; the writing ones write only while the row is edited and
// they are not read-only.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(Dataset* dataset, const QString& field, QObject* owner);

    // The field's text as the dataset shows it (display format), empty for no row.
    QString text() const;
    Dataset* dataset() const { return m_dataset; }
    const QString& field() const { return m_field; }

    static FieldBinding* label(QLabel* label, Dataset* dataset, const QString& field);
    static FieldBinding* lineEdit(QLineEdit* edit, Dataset* dataset, const QString& field);
    static FieldBinding* memo(QPlainTextEdit* edit, Dataset* dataset, const QString& field);
    // "S" checked, "N" unchecked; writes "S"/"N".
    static FieldBinding* checkBox(QCheckBox* box, Dataset* dataset, const QString& field);
    // Button ids are the field's values.
    static FieldBinding* radioGroup(QButtonGroup* group, Dataset* dataset, const QString& field);

    std::function<void()> refresh;

private:
    QPointer<Dataset> m_dataset;
    QString m_field;
};
