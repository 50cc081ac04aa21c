/*
 * Makes the small read-only pieces shown beside a schedule: captioned figures in a grid, lines
 * over a field of the contract row, and a way to set an extra widget next to an editor. The grid
 * remembers its captions by text, while the value label goes back to the caller, who updates it.
 * Amount lines format their own text on the dataset's signals; other lines leave that to a binder.
 */
#include "ScheduleFigures.h"
#include "readonly/ReadOnlyLook.h"

#include "binders/FieldBinders.h"
#include "db/Dataset.h"
#include "values/Formats.h"
#include "values/Money.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

QLabel* FigureList::add(const QString& caption, const QString& name, const QString& initial, QWidget* parent)
{
    // An empty QGridLayout already counts one row, so the first figure goes to row 1 and the next
    // to row 2.
    const int row = rowCount();
    auto* c = new QLabel(caption + QStringLiteral(" ........................................"), parent);
    c->setObjectName(caption);
    auto* v = new QLabel(initial, parent);
    v->setObjectName(name);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setMinimumWidth(110);
    QFont bold = v->font();
    bold.setBold(true);
    v->setFont(bold);
    addWidget(c, row, 0);
    addWidget(v, row, 1);
    m_captions.insert(caption, c);
    return v;
}

QLineEdit* contractValue(Dataset* contract, const QString& field, QWidget* parent, bool money)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(field);
    e->setFocusPolicy(Qt::NoFocus);
    if (money)
        e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(150);
    ReadOnlyLook::apply(e);
    if (!money) {
        (new LineEditBinder(e, contract, field))->setReadOnly(true);
        return e;
    }
    // Amounts in the program's fixed format, whatever the field's own display.
    auto show = [e, contract, field] {
        // Without a row, or with a null field, the line is blank rather than a zero amount.
        const bool has = contract && contract->isOpen() && (!contract->isEmpty() || contract->isEditing());
        e->setText(has && !contract->value(field).isNull() ? Formats::amount(contract->asMoney(field)) : QString());
    };
    if (contract) {
        // The line is the context object, so these connections end with it and show is not run for
        // a deleted line.
        QObject::connect(contract, &Dataset::currentChanged, e, show);
        QObject::connect(contract, &Dataset::stateChanged, e, show);
        QObject::connect(contract, &Dataset::fieldChanged, e, show);
    }
    show();
    return e;
}

namespace {

bool insertAfter(QLayout* layout, QWidget* editor, QWidget* extra)
{
    if (!layout)
        return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == editor) {
            if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
                // A label over the edit: put both in a row.
                if (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop) {
                    // The editor at index i leaves its column and a row holding both widgets takes
                    // the same index, so the label above keeps its place.
                    auto* row = new QHBoxLayout;
                    box->removeWidget(editor);
                    row->addWidget(editor);
                    row->addWidget(extra);
                    box->insertLayout(i, row);
                } else {
                    box->insertWidget(i + 1, extra);
                }
                return true;
            }
            return false;
        }
        if (insertAfter(item->layout(), editor, extra))
            return true;
    }
    return false;
}

} // namespace

bool placeBeside(QWidget* editor, QWidget* extra)
{
    return editor && editor->parentWidget() && insertAfter(editor->parentWidget()->layout(), editor, extra);
}
