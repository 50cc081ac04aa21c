#pragma once

#include "startup/StartupRules.h"

#include <QHash>
#include <QSet>
#include <QMainWindow>
#include <functional>
#include <memory>

class AlertCommands;
class ContractDisplay;
class ContractPages;
struct DisplayStatus;
class IniFile;
class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class Session;
struct SharedState;
class WaitWindow;
class WindowRegistry;

// The main window (its frame): title, the whole menu, the status labels and the start-up that
// runs on its first showing. Every command goes through the window registry; a window not part
// of the program yet is announced under its caption.
class Prompter;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Session& session, IniFile& ini, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() const { return m_session; }
    SharedState& state() const;

    // Runs the login; the default shows the login window modally. Tests replace it.
    std::function<void(MainWindow&)> runLogin;
    // Ends the program at once (EncerraProcesso); the default quits the event loop.
    std::function<void()> EncerraProcesso;

    // Start-up on the first showing: login, registers, settings, contract list, rights.
    void startUp();
    bool startedUp() const { return m_started; }
    // Pele.ini: skin and the update switch (asked once when missing).
    void MudaPele();
    void VerConfiguracao();
    void applyRestrictions();
    // "Tem certeza que deseja encerrar o sistema ?", then closes on Yes.
    void Encerrar1Click();
    // The end asked by a signal (kill, Ctrl+C, the session closing): saves what "Encerrar" saves
    // (the focused field's text, the rows of open windows, the contract) without asking anybody,
    // writes what could not be saved to logerros.txt, and closes.
    void terminate();
    // The update check of the start-up; true when a new version was installed and the
    // program is restarting.
    bool VerificaAtualizacao();

    // Makes a built command available and runs `handler` when it is chosen.
    void setCommand(const QString& caption, std::function<void()> handler);
    AlertCommands& alerts() const { return *m_alerts; }

    QAction* action(const QString& caption) const { return m_actions.value(caption); }
    QMenu* menu(const QString& caption) const { return m_menus.value(caption); }
    QLabel* Label20() const { return m_label20; }
    QLabel* Label47() const { return m_label47; }
    QStackedWidget* Notebook1() const { return m_notebook; }
    ContractDisplay* contractDisplay() const { return m_display; }
    ContractPages* contractPages() const { return m_pages; }
    // Opens the contract of AnoAtual, ContratoAtual, EntidadeAtual on the page "Edita".
    bool MostraContrato();
    // Shows the last contract of the user's business units.
    void MostraUltimoContrato();
    // The map of every window and command; `runCommand` runs one by its handler's name
    // ("sBitBtn8Click") with its steps. False when the command did not open or run anything.
    WindowRegistry& registry() const { return *m_registry; }
    bool runCommand(const QString& handler);
    // Opens one window of the registry by its id; a window not built yet is announced.
    bool openWindow(const QString& id);
    // The contract page's lock (post the contract, page read-only); errors are swallowed.
    void SomenteLeitura();
    // Search and navigation: the number search, the search again of the contract in hand by
    // its number, and the contract filter.
    void LocalizaContrato();
    void RecarregaContrato();
    void FiltraContratos();
    // Steps the commands take around their windows (errors are swallowed; the display shows
    // what could be read).
    void refreshDisplay();          // senaforo
    void reopenDetails();           // AbreDetalhesContrato
    void recomputeNotes();          // CalculaTotaisEmpenho
    void filterUserUnits();         // FiltraUnidadesUsuario
    void showEditPage();
    void takeContractKey();         // AnoAtual, ContratoAtual, EntidadeAtual := the contract row
    void postContract();
    bool contractKeyComplete() const;
    bool hasEntities() const;
    void positionEntities();        // every entity, ordered, on EntidadeAtual
    bool ensureMailParameters();    // the contract's PARAMETRIZA row, created with every flag "N"
    void reopenTotals(const QString& table); // qTotal := sum and count of the contract's positive values
    bool takeTenderNumber();        // LicitacaoAtual := the tender row's NUMERO; false when unset
    // The lookup buttons of the contract pages ("SpeedButton1Click" ...): the lookup dialog on the
    // field's value, then the picked value written into the contract (or composition) row.
    bool lookupInto(const QString& handler);
    // Around a lookup of a key field (entity, unit): note the key before, and run the field's
    // exit rules after (key change, numbering).
    std::function<void()> beforeKeyLookup;
    std::function<void(const QString& field)> afterKeyLookup;
    // Messages the start-up showed on the wait window, in order (for the log and tests).
    const QStringList& startupMessages() const { return m_startupMessages; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void wireAlertCommands();
    QAction* addItem(QMenu* menu, const QString& caption, const QString& handler, bool available = true);
    void installOwnWindows();
    void installFunctionKeys();
    void loadSkin();
    void openTables(WaitWindow* wait);
    void openContractList();
    void say(WaitWindow* wait, const QString& text);
    void setAccess(const QString& caption, const ControlAccess& access);
    void applyDisplayMenus(const DisplayStatus& status);

    Session& m_session;
    IniFile& m_ini;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QLabel* m_label20;
    QLabel* m_label47;
    QStackedWidget* m_notebook;
    ContractDisplay* m_display = nullptr;
    ContractPages* m_pages = nullptr;
    QStringList m_startupMessages;
    bool m_started = false;
    std::unique_ptr<AlertCommands> m_alerts;
    std::unique_ptr<WindowRegistry> m_registry;
    // Commands whose control the user's rights disabled: refused on every route (menu, button,
    // key, double click), not only where the control itself can be clicked.
    QSet<QString> m_deniedCommands;
    // From terminate() on nobody is asked anything: texts go to the log, questions are No.
    std::unique_ptr<Prompter> m_unattended;
};
