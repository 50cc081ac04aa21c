/*
 * Keeps a read-only display in step with one dataset field. Dataset signals for row, reset, state
 * and field changes lead to the refresh callback, which for a label pulls text() again; the
 * dataset may go away first, and the text is then empty.
 */
#include "binders/FieldBinding.h"

#include "db/Dataset.h"
#include "rtf/RichText.h"

#include <QLabel>

FieldBinding::FieldBinding(Dataset* dataset, const QString& field, QObject* owner)
    : QObject(owner)
    , m_dataset(dataset)
    , m_field(field)
{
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
    // Rich text shows as its words, never as its codes.
    return RichtToStr(m_dataset->displayText(m_field));
}

FieldBinding* FieldBinding::label(QLabel* label, Dataset* dataset, const QString& field)
{
    auto* b = new FieldBinding(dataset, field, label);
    b->refresh = [b, label] { label->setText(b->text()); };
    // The signals report later changes, so the first text is set here.
    b->refresh();
    return b;
}
