/*
 * Shows every message, question, file choice and text prompt as a modal Qt dialog and returns once
 * the user has answered. The three message methods differ only in their icon and share one helper,
 * which falls back to the application's display name when the caption is empty. Each dialog asks
 * parentWidget() for its owner at the moment it opens, so it stacks above whatever window is then
 * in front.
 */
#include "MessageBoxPrompter.h"

#include <QInputDialog>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// QMessageBox titles only; the file and text dialogs take their caption as given.
QString titleOr(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

void show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& caption)
{
    QMessageBox box(icon, titleOr(caption), text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

} // namespace

QWidget* MessageBoxPrompter::parentWidget() const
{
    if (m_parent)
        return m_parent;
    // With no fixed parent a modal window comes before the active one, so a box raised from inside
    // a dialog is owned by that dialog.
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

void MessageBoxPrompter::information(const QString& text, const QString& caption)
{
    show(parentWidget(), QMessageBox::Information, text, caption);
}

void MessageBoxPrompter::warning(const QString& text, const QString& caption)
{
    show(parentWidget(), QMessageBox::Warning, text, caption);
}

void MessageBoxPrompter::error(const QString& text, const QString& caption)
{
    show(parentWidget(), QMessageBox::Critical, text, caption);
}

// Enter answers Yes, the default button. Escape or closing the box counts as No, the only button
// with a rejecting role, and gives false.
bool MessageBoxPrompter::confirm(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, titleOr(caption), text, QMessageBox::Yes | QMessageBox::No, parentWidget());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// An empty string means the user cancelled.
QString MessageBoxPrompter::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWidget(), caption, folder, filter);
}

QString MessageBoxPrompter::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parentWidget(), caption, folder, filter);
}

// The value is both the starting text and the result; on cancel it keeps what the caller put in.
bool MessageBoxPrompter::inputText(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog box(parentWidget());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancelar"));
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}
