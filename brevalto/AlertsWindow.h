#pragma once

#include "AlertPass.h"

#include <QDateTime>
#include <QIcon>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;
class QTimer;
class QToolButton;

// What the window tells of the last walk over the databases.
struct AlertsLastPass {
    QDateTime finished;
    QStringList databases;   // as Pele.ini names them
    int mailsSent = 0;
    QStringList failures;    // the log lines the walk wrote
    int mailsLeft = 0;       // left to another run that was sending them
};

// The alerts program's window ("Sistema de Alertas - Quorvane"): the choices the mailers read, the
// interval between walks, the error panel, and the icon in the notification area it hides to.
class AlertsWindow : public QWidget {
    Q_OBJECT
public:
    explicit AlertsWindow(QWidget* parent = nullptr);
    ~AlertsWindow() override;

    // The boxes and the priority as they stand now.
    AlertBoxes boxes() const;

    // The status line: the tray icon's tooltip, and what its balloon says when the window hides.
    void setBalloon(const QString& text);
    QString balloonText() const { return m_balloon; }
    void addErrorLine(const QString& line);

    // The box "Última verificação": when the last walk ended, its databases, mails and failures.
    void showLastPass(const AlertsLastPass& pass);
    QString lastPassText() const;

    QString intervalText() const;
    void setIntervalText(const QString& text);

    // "Esconder": to the notification area, when there is one; the window stays otherwise.
    void Esconder();
    // "&Apresentar": back on screen.
    void Apresentar();
    // The error panel ("Erros detectados no sistema de alertas"), filling the window.
    void showErrorPanel();

    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* trayMenu() const { return m_menu; }

Q_SIGNALS:
    void firstShown();
    // The interval box was left.
    void intervalLeft();
    // "Encerrar" or the tray's "&Sair".
    void encerrarRequested();
    // The window was closed.
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildForm();
    void buildErrorPanel();
    void buildTray();
    void nextTrayFrame();

    QCheckBox* m_check1 = nullptr;
    QCheckBox* m_check2 = nullptr;
    QCheckBox* m_check3 = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QVector<QRadioButton*> m_priority;
    QFrame* m_panel1 = nullptr;
    QListWidget* m_listBox5 = nullptr;
    QLabel* m_lastPass = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
    QTimer* m_animation = nullptr;
    QVector<QIcon> m_frames;
    int m_frame = 0;
    QString m_balloon;
    bool m_shown = false;
};
