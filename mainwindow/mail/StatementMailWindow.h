#pragma once

#include "MainMail.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class Session;
class TableDataset;
class WindowRegistry;

// "Envio de extrato e mensagens para gestores/fiscais e contatos": the statement of the contract
// in hand (written just before by the contract page) mailed with a message the user may edit and
// the documents he attaches, to the people he ticks among the contract's unit manager, managers
// and supervisors, and contacts; each ticked address is recorded in the sent-mail log.
class StatementMailWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatementMailWindow(Session& session, QWidget* parent = nullptr);

    MainMail& mail() { return m_mail; }
    QListWidget* recipients() const { return m_recipients; }
    QListWidget* attachments() const { return m_attachments; }
    QPlainTextEdit* message() const { return m_message; }
    // The name and address of each recipient item, in item order.
    const QStringList& names() const { return m_names; }
    const QStringList& addresses() const { return m_addresses; }
    // How a document is handed to the desktop (tests record it instead).
    std::function<int(const QString&, const QStringList&)> openRunner;

    // The send and its log; false when nothing left.
    bool EnviaEmailGestor();

public Q_SLOTS:
    void sButton1Click();
    void SpeedButton33Click();
    void SpeedButton3Click();
    void sBitBtn28Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillMessage();
    void fillAttachments();
    void fillRecipients();
    void addRecipient(const QString& prefix, const QString& name, const QString& email);
    void recipientChanged(QListWidgetItem* item);
    QStringList tickedAddresses() const;

    Session& m_session;
    TableDataset* m_cfg;
    MainMail m_mail;
    QListWidget* m_recipients;
    QListWidget* m_attachments;
    QPlainTextEdit* m_message;
    QCheckBox* m_adminCopy;
    QPushButton* m_attach;
    QStringList m_names, m_addresses;
    bool m_refusing = false;
    bool m_shown = false;
};

void registerStatementMailWindow(WindowRegistry& registry);
