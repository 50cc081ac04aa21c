#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

class IniFile;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class Session;
class TableDataset;
class TXDBDateEdit;
class TXDateEdit;
class ImageBinder;

// "Configurações do aplicativo": the administrator's window over the settings row (company
// data and logo, alert lead times, mail switches, general switches, receipt), the skin, the
// users window and the maintenance routines. The row stays in edit while the window is open and
// is saved with its closing defaults when the window closes.
class SettingsWindow : public QDialog {
    Q_OBJECT
public:
    SettingsWindow(Session& session, IniFile& ini, QWidget* parent = nullptr);

    // Opens the window for the logged-in user: refused unless he is an administrator. True when
    // the window was shown. `openWindow` opens the mail windows ("TForm91", "TForm47") by name.
    static bool open(Session& session, IniFile& ini, QWidget* parent, std::function<void(const QString&)> openWindow = {});

    QTabWidget* pages() const { return m_pages; }
    // The control bound to a column of CONFIGURA (edits, check boxes, the logo, the receipt text).
    QWidget* control(const QString& column) const { return m_controls.value(column); }
    QButtonGroup* radioGroup(const QString& column) const { return m_radios.value(column); }
    QPushButton* button(const QString& objectName) const;
    QLineEdit* skinField() const { return m_skin; }
    QLineEdit* prefixFrom() const { return m_from; }
    QLineEdit* prefixTo() const { return m_to; }
    TXDateEdit* historyDate() const { return m_historyDate; }
    QLabel* logo() const { return m_logo; }

    // Opens the users window; tests replace it.
    std::function<void()> openUsers;
    // Opens another window of the program by its name; unset, the mail buttons do nothing.
    std::function<void(const QString& id)> openWindow;

public Q_SLOTS:
    void loadLogo();
    void clearLogo();
    void chooseSkin();
    void limpaData();
    void excluiHistorico();
    void defineParaTodos();
    void trocaPrefixo();
    void corrigeRtf();
    void removeInconsistencias();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    QWidget* companyPage();
    QWidget* noticesPage();
    QWidget* mailPage();
    QWidget* generalPage();
    QWidget* receiptPage();
    QLineEdit* edit(const QString& column, int maxWidth = 0);
    QCheckBox* check(const QString& column, const QString& text);
    QButtonGroup* radios(const QString& column, const QStringList& texts, QWidget* box);
    QPushButton* pushButton(const QString& name, const QString& text);
    void bindFields();
    void writePending();
    void openMailWindow(const QString& id);

    Session& m_session;
    IniFile& m_ini;
    TableDataset* m_cfg;
    QTabWidget* m_pages;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QButtonGroup*> m_radios;
    QLabel* m_logo = nullptr;
    ImageBinder* m_logoBinder = nullptr;
    QLineEdit* m_skin = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    TXDateEdit* m_historyDate = nullptr;
    QString m_skinFile;
    bool m_shown = false;
};
