#pragma once

#include <QGridLayout>
#include <QHash>
#include <QString>

class Dataset;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// The figures beside a schedule: each a caption with a dot leader and its value, found by the
// caption (tests and clickable captions use it).
class FigureList : public QGridLayout {
public:
    FigureList() = default;
    // Adds a figure; its value label is named `name` and starts as `initial`.
    QLabel* add(const QString& caption, const QString& name, const QString& initial, QWidget* parent);
    QLabel* captionOf(const QString& caption) const { return m_captions.value(caption); }

private:
    QHash<QString, QLabel*> m_captions;
};

// A read-only line over a field of the contract row, named after the field; `money` shows it as
// an amount ("#,###,##0.00").
QLineEdit* contractValue(Dataset* contract, const QString& field, QWidget* parent, bool money = false);

// Places `extra` right after `editor` in whatever layout holds it (a small button beside an edit).
bool placeBeside(QWidget* editor, QWidget* extra);
