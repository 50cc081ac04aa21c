/*
 * Reacts when the link of a bound control reports a refused value: it warns with the dataset's
 * error, if that error concerns the same field, and puts the focus back on the control. The same
 * handler serves single edits and commitAll(), which writes the pending changes link by link. Both
 * share the memory of the last refusal, so that a commit does not repeat a warning the user has
 * just read.
 */
#include "FieldRefusals.h"

#include "Prompter.h"
#include "db/Dataset.h"
#include "dateedit/FieldDataLink.h"
#include "startup/ErrorTranslation.h"

#include <QTimer>
#include <QWidget>

FieldRefusals::FieldRefusals(QWidget* window, std::function<Prompter*()> prompter)
    : QObject(window)
    , m_window(window)
    , m_prompter(std::move(prompter))
{
    watchControls();
}

void FieldRefusals::watchControls()
{
    for (FieldDataLink* link : m_window->findChildren<FieldDataLink*>()) {
        if (m_watched.contains(link))
            continue;
        m_watched.insert(link);
        connect(link, &FieldDataLink::refused, this, [this, link] { refused(link); });
        // When destroyed fires only the QObject part of the link is left, so the pointer serves as
        // a key and is not dereferenced.
        connect(link, &QObject::destroyed, this, [this, link] { m_watched.remove(link); });
    }
}

QWidget* FieldRefusals::controlOf(FieldDataLink* link) const
{
    for (QObject* o = link->parent(); o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w;
    return nullptr;
}

void FieldRefusals::refused(FieldDataLink* link)
{
    // The field's own refusal of the value; an edit that refuses by itself (a date edit) has
    // already said why.
    Dataset* d = link->dataset();
    const DatasetError e = d ? d->lastError() : DatasetError();
    const bool fieldError = (e.kind == DatasetError::Kind::Conversion || e.kind == DatasetError::Kind::Validation
                             || e.kind == DatasetError::Kind::TooLarge)
                         && e.field.compare(link->fieldName(), Qt::CaseInsensitive) == 0;
    const QString message = fieldError ? translateError(e) : QString();
    // Leaving a number field with "abc" in it warns; a commitAll() right after meets the same link
    // and message and only moves the focus.
    const bool toldAlready = m_lastRefused == link && m_lastMessage == message;
    m_lastRefused = link;
    m_lastMessage = message;
    if (!message.isEmpty() && !(m_committing && toldAlready))
        if (Prompter* p = m_prompter ? m_prompter() : nullptr)
            p->warning(message);
    // The text stays for the user to mend, in the control that holds it.
    if (QPointer<QWidget> w = controlOf(link)) {
        w->setFocus();
        // The second request runs from the event loop, after the current event, which may itself
        // still move the focus.
        QTimer::singleShot(0, w, [w] {
            if (w && w->isVisible())
                w->setFocus();
        });
    }
}

bool FieldRefusals::commitAll(Dataset* dataset)
{
    m_committing = true;
    bool ok = true;
    for (FieldDataLink* link : m_window->findChildren<FieldDataLink*>())
        if ((!dataset || link->dataset() == dataset) && !link->updateRecord()) {
            ok = false;
            break;
        }
    m_committing = false;
    // After a full commit the same mistake counts as new and is told again.
    if (ok) {
        m_lastRefused = nullptr;
        m_lastMessage.clear();
    }
    return ok;
}
