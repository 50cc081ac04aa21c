#pragma once

#include "MainMail.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class Session;
class TableDataset;
class WindowRegistry;

// "Configurar email": the transport, server, administrator and signature settings of the
// settings row, with a test message sent through the transport chosen. The row stays in edit
// while the window is open; each test and the closing save it with its attachment defaults and
// bring the program's copies of the transport settings up to date.
class MailSettingsWindow : public QDialog {
    Q_OBJECT
public:
    explicit MailSettingsWindow(Session& session, QWidget* parent = nullptr);

    // The mail the test goes through (tests point its certificate and network check elsewhere).
    MainMail& mail() { return m_mail; }
    // Opens the reminder-text editor over the same settings row; the registry's opener unless replaced.
    std::function<void()> openReminderText;

    // Fills the two attachment defaults and saves the row; false (the error told) when it cannot be saved.
    bool GravaPadroesEmail();

public Q_SLOTS:
    void DBRadioGroup4Click();
    void sButton6Click();
    void SpeedButton4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    QWidget* smtpPanel();
    QWidget* phpPanel();
    QLineEdit* edit(const QString& column, QWidget* parent, bool integer = false);
    QString chosenTransport() const;
    void reopen();

    Session& m_session;
    TableDataset* m_cfg;
    MainMail m_mail;
    QButtonGroup* m_transport = nullptr;
    QLineEdit* m_testAddress = nullptr;
    QWidget* m_smtp = nullptr;
    QWidget* m_php = nullptr;
    bool m_shown = false;
};

// "Texto para o e-mail de envio de lembrete ao Gestor/Fiscal": the reminder text of the settings
// row in a plain editor, stored when the window closes.
class ReminderTextWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReminderTextWindow(Session& session, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    Session& m_session;
    TableDataset* m_cfg;
    QPlainTextEdit* m_editor;
    bool m_shown = false;
};

// The openers of "TForm91" and "TForm47".
void registerMailSettingsWindows(WindowRegistry& registry);
