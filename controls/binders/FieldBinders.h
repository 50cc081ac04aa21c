#pragma once

#include "binders/FieldBinder.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// A one-line edit: empty text stores null; the text is written when the edit is left
// (Return or focus) or when the row is posted. CNPJ/CPF and CEP fields take digits and their
// punctuation only.
class LineEditBinder : public FieldBinder {
    Q_OBJECT
public:
    LineEditBinder(QLineEdit* edit, Dataset* dataset, const QString& field);

protected:
    void show(const QVariant& value) override;
    QVariant widgetValue() const override;
    void setWritable(bool writable) override;

private:
    QLineEdit* const m_edit;
};

// A check box over a flag column: ticked stores checkedValue, unticked uncheckedValue; a
// value that is neither (null included) shows unticked. Written at once.
class CheckBoxBinder : public FieldBinder {
    Q_OBJECT
public:
    CheckBoxBinder(QCheckBox* box, Dataset* dataset, const QString& field, const QVariant& checkedValue,
                   const QVariant& uncheckedValue);

protected:
    void show(const QVariant& value) override;
    QVariant widgetValue() const override;
    void setWritable(bool writable) override;

private:
    QCheckBox* const m_box;
    const QVariant m_checked;
    const QVariant m_unchecked;
};

// A group of radio buttons over a column of codes: the group's buttons, in the order they were
// added, stand for values[0], values[1], ...; a value not in the list shows no button checked.
// Written at once.
class RadioGroupBinder : public FieldBinder {
    Q_OBJECT
public:
    RadioGroupBinder(QButtonGroup* group, Dataset* dataset, const QString& field, const QVariantList& values);

protected:
    void show(const QVariant& value) override;
    QVariant widgetValue() const override;
    void setWritable(bool writable) override;

private:
    QButtonGroup* const m_group;
    const QVariantList m_values;
};

// A picture stored as the bytes of an image file, in a Blob field or in a text blob (whose
// Windows-1252 decoding keeps every byte). The label shows it, or nothing when the field is
// empty or holds no image Qt can read.
class ImageBinder : public FieldBinder {
    Q_OBJECT
public:
    ImageBinder(QLabel* label, Dataset* dataset, const QString& field);

    // Stores new image bytes (empty: null), putting the row in edit where allowed; false
    // when the field cannot be written.
    bool setImageData(const QByteArray& bytes);
    QByteArray imageData() const { return m_bytes; }
    bool hasImage() const { return !m_bytes.isEmpty(); }

protected:
    void show(const QVariant& value) override;
    QVariant widgetValue() const override;
    void setWritable(bool) override {}

private:
    QLabel* const m_label;
    QByteArray m_bytes;
};

// A multi-line plain-text memo: lines are stored with CR LF breaks, as the Windows controls
// that share these columns write them; empty text stores null. Written when the memo is left
// or the row is posted.
class MemoBinder : public FieldBinder {
    Q_OBJECT
public:
    MemoBinder(QPlainTextEdit* memo, Dataset* dataset, const QString& field);

protected:
    void show(const QVariant& value) override;
    QVariant widgetValue() const override;
    void setWritable(bool writable) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* const m_memo;
};

// One line of caller code per bound control.
namespace Bind {
LineEditBinder* edit(QLineEdit* edit, Dataset* dataset, const QString& field);
CheckBoxBinder* check(QCheckBox* box, Dataset* dataset, const QString& field,
                      const QVariant& checkedValue = QStringLiteral("S"),
                      const QVariant& uncheckedValue = QStringLiteral("N"));
RadioGroupBinder* radio(QButtonGroup* group, Dataset* dataset, const QString& field, const QVariantList& values);
ImageBinder* image(QLabel* label, Dataset* dataset, const QString& field);
MemoBinder* memo(QPlainTextEdit* memo, Dataset* dataset, const QString& field);
} // namespace Bind
