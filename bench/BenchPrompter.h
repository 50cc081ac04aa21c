#pragma once

#include "Prompter.h"

#include <QTextStream>

namespace bench {

// Answers every question without a window; warnings and errors go to stderr, where a run that
// went wrong shows why.
class SilentPrompter : public Prompter {
public:
    void information(const QString&, const QString&) override {}
    void warning(const QString& text, const QString&) override { QTextStream(stderr) << text << "\n"; }
    void error(const QString& text, const QString&) override { QTextStream(stderr) << text << "\n"; }
    bool confirm(const QString&, const QString&) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

} // namespace bench
