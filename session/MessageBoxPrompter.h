/*
 * Implements the Prompter interface with modal Qt dialogs, owned by a fixed parent when one is set
 * and otherwise by the window in front.
 */
#pragma once

#include "Prompter.h"

class QWidget;

// The real prompter: Qt message boxes and file dialogs, with Portuguese buttons.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    // Passing nullptr goes back to choosing the owner each time a dialog opens.
    void setParent(QWidget* parent) { m_parent = parent; }

    void information(const QString& text, const QString& caption = {}) override;
    void warning(const QString& text, const QString& caption = {}) override;
    void error(const QString& text, const QString& caption = {}) override;
    bool confirm(const QString& text, const QString& caption = QStringLiteral("Confirmação")) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value) override;

private:
    QWidget* parentWidget() const;
    // Not owned, and not cleared when the widget is destroyed, so it must outlive its use here or
    // be replaced through setParent().
    QWidget* m_parent;
};
