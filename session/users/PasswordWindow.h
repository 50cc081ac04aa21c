#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// "Troca de senha de usuário": the logged-in user changes his own password, after typing the
// current one.
class PasswordWindow : public QDialog {
    Q_OBJECT
public:
    explicit PasswordWindow(Session& session, QWidget* parent = nullptr);

    QLabel* userLabel() const { return m_user; }
    QLineEdit* currentEdit() const { return m_current; }
    QLineEdit* newEdit() const { return m_new; }
    QLineEdit* retypeEdit() const { return m_retype; }
    QLabel* tick() const { return m_tick; }
    QPushButton* closeButton() const { return m_close; }
    // Whether the logged-in user has a row (the window closes at once when he has none).
    bool hasUser() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void currentChanged();
    void retypeLeft();

    Session& m_session;
    QLabel* m_user;
    QLineEdit* m_current;
    QLabel* m_tick;
    QLineEdit* m_new;
    QLineEdit* m_retype;
    QPushButton* m_close;
    bool m_checking = false;
};
