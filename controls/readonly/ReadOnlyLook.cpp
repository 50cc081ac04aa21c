/*
 * Switches a field between read-only and writable and gives it the matching look. apply sets the
 * widget's own read-only flag and then calls show, which records the state in the kProperty
 * property, recolours the background and has the style polish the field again.
 */
#include "readonly/ReadOnlyLook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QVariant>

namespace ReadOnlyLook {

namespace {

void setReadOnly(QWidget* field, bool readOnly)
{
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->setReadOnly(readOnly);
    else if (auto* t = qobject_cast<QTextEdit*>(field))
        t->setReadOnly(readOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(field))
        p->setReadOnly(readOnly);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(field))
        s->setReadOnly(readOnly);
    else if (auto* c = qobject_cast<QComboBox*>(field); c && c->lineEdit())
        c->lineEdit()->setReadOnly(readOnly);
}

} // namespace

void show(QWidget* field, bool readOnly)
{
    // The property is the memory of the look, so a repeated call stops here. On a new field it is
    // unset and reads as false.
    if (!field || isShown(field) == readOnly)
        return;
    field->setProperty(kProperty, readOnly);
    QPalette pal = field->palette();
    // The writable colour comes from the application's palette for this widget's class, because
    // the field's own palette may already hold the read-only colour.
    const QPalette normal = QApplication::palette(field);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base,
                     readOnly ? normal.color(group, QPalette::Window) : normal.color(group, QPalette::Base));
    }
    field->setPalette(pal);
    // The line edit inside an editable combo carries its own property and palette.
    if (auto* c = qobject_cast<QComboBox*>(field); c && c->lineEdit())
        show(c->lineEdit(), readOnly);
    // A skin's rule on the property applies only once the field is polished again.
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

void apply(QWidget* field, bool readOnly)
{
    if (!field)
        return;
    setReadOnly(field, readOnly);
    show(field, readOnly);
}

bool isShown(const QWidget* field)
{
    return field && field->property(kProperty).toBool();
}

} // namespace ReadOnlyLook
