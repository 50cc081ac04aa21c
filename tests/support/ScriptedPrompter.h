#pragma once

#include "Prompter.h"

#include <QQueue>
#include <QStringList>

// Records every text shown and answers questions from queues; an unanswered question is No
// (or an empty file name), so a test never blocks on a box.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind;  // "information", "warning", "error", "confirm", "open", "save"
        QString text;
        QString caption;
    };

    void information(const QString& text, const QString& caption = {}) override { m_shown.append({QStringLiteral("information"), text, caption}); }
    void warning(const QString& text, const QString& caption = {}) override { m_shown.append({QStringLiteral("warning"), text, caption}); }
    void error(const QString& text, const QString& caption = {}) override { m_shown.append({QStringLiteral("error"), text, caption}); }
    bool confirm(const QString& text, const QString& caption = QStringLiteral("Confirmação")) override
    {
        m_shown.append({QStringLiteral("confirm"), text, caption});
        return m_answers.isEmpty() ? false : m_answers.dequeue();
    }
    QString openFileName(const QString& caption, const QString&, const QString&) override
    {
        m_shown.append({QStringLiteral("open"), QString(), caption});
        return m_files.isEmpty() ? QString() : m_files.dequeue();
    }
    QString saveFileName(const QString& caption, const QString&, const QString&) override
    {
        m_shown.append({QStringLiteral("save"), QString(), caption});
        return m_files.isEmpty() ? QString() : m_files.dequeue();
    }

    void answer(bool yes) { m_answers.enqueue(yes); }
    void chooseFile(const QString& path) { m_files.enqueue(path); }
    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const
    {
        QStringList out;
        for (const Shown& s : m_shown)
            if (!s.text.isEmpty())
                out << s.text;
        return out;
    }
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    QQueue<bool> m_answers;
    QQueue<QString> m_files;
};
