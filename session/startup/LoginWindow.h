#pragma once

#include "db/DatabaseReach.h"
#include "startup/DatabaseList.h"

#include <QDialog>
#include <optional>

class IniFile;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// "VALIDAÇÃO DE ACESSO": connects the data modules to a database of the Pele.ini list and
// checks the user against USUARIOS. It can be left only by logging in, by giving up ("Encerra
// aplicação") or after three failed attempts; with Travasaida "sim" giving up is not offered.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    LoginWindow(Session& session, IniFile& ini, QWidget* parent = nullptr);

    // Reads and repairs the database list and fills the list box.
    void verbases();
    // Connects the modules to the chosen entry; false when a module could not open it.
    bool abrindo(int entry);
    int connectedEntry() const { return m_connected; }
    int failedAttempts() const { return m_failures; }
    bool travaSaida() const { return m_trava; }

    QComboBox* databaseList() const { return m_list; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QPushButton* loginButton() const { return m_login; }
    QPushButton* quitButton() const { return m_quit; }
    QLabel* companyLabel() const { return m_company; }
    // What the window waits on, while it connects.
    QLabel* statusLabel() const { return m_status; }

public Q_SLOTS:
    void AcessaSistema();
    void EncerraAplicacao();

Q_SIGNALS:
    // Shown and connected to the first entry (or told why not) and still open: ready for a user.
    void ready();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // The work of the first showing: the database list and the connection to its first entry.
    void prepare();
    void chooseFromList();
    void openUsersAndSettings();
    void setTicks(bool visible);
    // Asks the server while the window goes on answering; none when the window was left meanwhile.
    std::optional<QString> probeWhileConnecting(const Database::ServerAddress& server);
    void setConnecting(const QString& status);

    Session& m_session;
    IniFile& m_ini;
    QVector<DatabaseEntry> m_entries;
    QComboBox* m_list;
    QLabel* m_listLabel;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLabel* m_userTick;
    QLabel* m_passwordTick;
    QPushButton* m_login;
    QPushButton* m_quit;
    QLabel* m_company;
    QLabel* m_status;
    int m_connected = -1;
    int m_failures = 0;
    bool m_mayClose = false;
    bool m_trava = false;
    bool m_shown = false;
    bool m_connecting = false;
};
