#pragma once

#include <QDialog>
#include <QHash>

class QCheckBox;
class QPlainTextEdit;
class QTableView;
class QueryDataset;
class Session;
class TXDateEdit;
class WindowRegistry;

// "Consulta e-mails enviados para gestores e contatos": the sent-mail log of a period, with the
// person each mail went to, the text of the mail picked and the list printed.
class SentMailWindow : public QDialog {
    Q_OBJECT
public:
    explicit SentMailWindow(Session& session, QWidget* parent = nullptr);

    QueryDataset* emails() const { return m_emails; }
    TXDateEdit* firstDate() const { return m_first; }
    TXDateEdit* secondDate() const { return m_second; }
    QPlainTextEdit* detail() const { return m_detail; }

public Q_SLOTS:
    // Reads the log again for the period of the two dates.
    void Filtro();
    // Shows the mail of the grid's current row in the detail panel.
    void Listar();
    // "Imprime": the list of the period, with the mails' texts when asked for.
    bool sButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readNames();
    QString recipientName(const QString& email) const;

    Session& m_session;
    QueryDataset* m_emails;
    TXDateEdit* m_first;
    TXDateEdit* m_second;
    QTableView* m_grid;
    QWidget* m_panel;
    QPlainTextEdit* m_detail;
    QCheckBox* m_withText;
    // The names of the addresses, read once per reading of the log: contacts, people, unit managers.
    QHash<QString, QString> m_contacts, m_people, m_unitManagers;
    bool m_shown = false;
};

void registerSentMailWindow(WindowRegistry& registry);
