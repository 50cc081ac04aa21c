#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

class Dataset;
class FieldDataLink;
class Prompter;
class QWidget;

// A value that a field cannot store ("abc" in a number, a number too large for it, a text longer
// than its column) is refused where it was typed: the window says why, the control keeps the
// text and gets the focus back, and the window does not close over it. The register and the child-record editor
// windows (and any window with data-aware controls) share this one rule.
class FieldRefusals : public QObject {
    Q_OBJECT
public:
    FieldRefusals(QWidget* window, std::function<Prompter*()> prompter);

    // Watches the data-aware controls the window holds now; call again after adding some.
    void watchControls();
    // Writes every pending change of the window's controls into `dataset`; false, after saying
    // why (unless that was just said) and putting the focus on the control, when one refuses.
    bool commitAll(Dataset* dataset);

private:
    void refused(FieldDataLink* link);
    QWidget* controlOf(FieldDataLink* link) const;

    QWidget* m_window;
    std::function<Prompter*()> m_prompter;
    QSet<FieldDataLink*> m_watched;
    bool m_committing = false;
    QPointer<FieldDataLink> m_lastRefused;
    QString m_lastMessage;
};
