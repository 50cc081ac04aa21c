#pragma once

#include "Prompter.h"

#include <QQueue>
#include <QStringList>
#include <optional>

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

    // A line of text: the next typed answer (an empty optional gives up); gives up when none is queued.
    bool inputText(const QString& caption, const QString& prompt, QString& value) override
    {
        m_shown.append({QStringLiteral("input"), prompt, caption});
        m_inputDefaults << value;
        if (m_typed.isEmpty() || !m_typed.head().has_value()) {
            if (!m_typed.isEmpty())
                m_typed.dequeue();
            return false;
        }
        value = *m_typed.dequeue();
        return true;
    }

    void answer(bool yes) { m_answers.enqueue(yes); }
    void type(std::optional<QString> text) { m_typed.enqueue(std::move(text)); }
    // The texts the input boxes started from.
    const QStringList& inputDefaults() const { return m_inputDefaults; }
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
    void clear()
    {
        m_shown.clear();
        m_inputDefaults.clear();
    }

private:
    QList<Shown> m_shown;
    QQueue<bool> m_answers;
    QQueue<QString> m_files;
    QQueue<std::optional<QString>> m_typed;
    QStringList m_inputDefaults;
};
