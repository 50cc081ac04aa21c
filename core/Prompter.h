#pragma once

#include <QString>
#include <QStringList>

// How windows and services talk to the user: every message box and file question goes
// through here, so that tests can script the answers and read the texts.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual void information(const QString& text, const QString& caption = {}) = 0;
    virtual void warning(const QString& text, const QString& caption = {}) = 0;
    virtual void error(const QString& text, const QString& caption = {}) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString& text, const QString& caption = QStringLiteral("Confirmação")) = 0;
    // A file to open or save; empty when the user gives up.
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    // A line of text, starting from `value` and written back into it; false when the user gives
    // up (value unchanged). Without somebody to ask, the answer is "gave up".
    virtual bool inputText(const QString& caption, const QString& prompt, QString& value) { return false; }

    // The application's prompter (set by each program at start-up; tests set a scripted one).
    static Prompter* instance();
    static void setInstance(Prompter* prompter);
};
