/*
 * Keeps plain widgets in step with one field of a dataset's current row. Each factory creates a
 * binding owned by its widget, sets refresh and runs it once; the dataset's signals run it again
 * later. Line edits, check boxes and radio groups also write back, but just while the dataset is
 * editing; labels and memos do not write.
 */
#include "FieldBinding.h"

#include "db/Dataset.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

FieldBinding::FieldBinding(Dataset* dataset, const QString& field, QObject* owner)
    : QObject(owner)
    , m_dataset(dataset)
    , m_field(field)
{
    // The signals are connected before the factory has set refresh, hence the test for an empty
    // function.
    auto again = [this] {
        if (refresh)
            refresh();
    };
    connect(dataset, &Dataset::currentChanged, this, again);
    connect(dataset, &Dataset::rowsReset, this, again);
    connect(dataset, &Dataset::stateChanged, this, again);
    connect(dataset, &Dataset::fieldChanged, this, [this, again](const QString& f) {
        if (f.compare(m_field, Qt::CaseInsensitive) == 0)
            again();
    });
}

QString FieldBinding::text() const
{
    if (!m_dataset || !m_dataset->isOpen() || m_dataset->isEmpty() || !m_dataset->hasField(m_field))
        return {};
    return m_dataset->displayText(m_field);
}

FieldBinding* FieldBinding::label(QLabel* label, Dataset* dataset, const QString& field)
{
    auto* b = new FieldBinding(dataset, field, label);
    b->refresh = [b, label] { label->setText(b->text()); };
    b->refresh();
    return b;
}

FieldBinding* FieldBinding::lineEdit(QLineEdit* edit, Dataset* dataset, const QString& field)
{
    auto* b = new FieldBinding(dataset, field, edit);
    b->refresh = [b, edit] {
        // Text being typed is not overwritten by a change elsewhere in the row. A focused edit
        // that is still unmodified does follow the row.
        if (!edit->hasFocus() || !edit->isModified())
            edit->setText(b->text());
    };
    QObject::connect(edit, &QLineEdit::editingFinished, b, [b, edit] {
        Dataset* d = b->dataset();
        if (!edit->isModified() || edit->isReadOnly() || !d || !d->isEditing())
            return;
        // The flag is cleared before setValue, because the resulting refresh would skip an edit
        // that still has the focus and counts as modified.
        edit->setModified(false);
        // An emptied edit stores null, not an empty string.
        d->setValue(b->field(), edit->text().isEmpty() ? QVariant() : QVariant(edit->text()));
    });
    b->refresh();
    return b;
}

FieldBinding* FieldBinding::memo(QPlainTextEdit* edit, Dataset* dataset, const QString& field)
{
    auto* b = new FieldBinding(dataset, field, edit);
    b->refresh = [b, edit] {
        if (!edit->hasFocus())
            edit->setPlainText(b->text());
    };
    b->refresh();
    return b;
}

FieldBinding* FieldBinding::checkBox(QCheckBox* box, Dataset* dataset, const QString& field)
{
    auto* b = new FieldBinding(dataset, field, box);
    b->refresh = [b, box] {
        // Without the blocker, showing a row would fire toggled and write "N" into a field that
        // was null.
        const QSignalBlocker block(box);
        box->setChecked(b->text() == QLatin1String("S"));
    };
    QObject::connect(box, &QCheckBox::toggled, b, [b](bool on) {
        Dataset* d = b->dataset();
        if (d && d->isEditing())
            d->setValue(b->field(), on ? QStringLiteral("S") : QStringLiteral("N"));
    });
    b->refresh();
    return b;
}

FieldBinding* FieldBinding::radioGroup(QButtonGroup* group, Dataset* dataset, const QString& field)
{
    auto* b = new FieldBinding(dataset, field, group);
    b->refresh = [b, group] {
        Dataset* d = b->dataset();
        const bool has = d && d->isOpen() && !d->isEmpty() && !d->isNull(b->field());
        // No row or a null field gives -1, which leaves the buttons unchecked.
        const int id = has ? int(d->asInteger(b->field())) : -1;
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while
        // the buttons are set.
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons()) {
            const QSignalBlocker block(button);
            button->setChecked(group->id(button) == id);
        }
        group->setExclusive(true);
    };
    QObject::connect(group, &QButtonGroup::idClicked, b, [b](int id) {
        Dataset* d = b->dataset();
        if (d && d->isEditing())
            d->setValue(b->field(), id);
    });
    b->refresh();
    return b;
}
