#pragma once

#include "alerts/AlertSelection.h"
#include "alerts/AlertSelectionWorker.h"

#include <QDialog>
#include <functional>
#include <memory>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QTableView;
class Session;
class WaitWindow;
class QWidget;

// The main program's alert commands: the selection over the contract module's lists, "Verificar
// alertas", "Lembretes programados" and the start-up alerts.
class AlertCommands {
public:
    AlertCommands(Session& session, QWidget* owner);
    ~AlertCommands();

    // Opens the alert dashboard once the lists are filled; until the dashboard exists the caller
    // installs what stands for it.
    std::function<void()> openDashboard;
    // Shows the page "Edita" of the main window.
    std::function<void()> showEditPage;

    // The selection with this user's restriction; the lists stay open for the dashboard.
    // "Configure exibição." when the settings row is missing.
    void mostravencido();
    // `selectionFresh`: the lists were selected just before; only the payment days and renewals run.
    void Verificarlembretes1Click(bool selectionFresh = false);
    // "Lembretes programados"; at start-up (quietWhenNone) nothing is said when there is none.
    void Lembretesprogramados1Click(bool quietWhenNone = false);
    static const QString kNoRenewals;
    // Start-up steps: alerts, renewals notice, "Verificar alertas", as the settings ask. The
    // selection runs on a worker with its own connection and the window stays usable meanwhile;
    // the notice and the dashboard come when the lists are in.
    void runAtStartup();
    // Whether the start-up's selection is still being read.
    bool startupAlertsPending() const { return m_startupRun != nullptr; }
    // A command that needs the lists before the start-up's selection ended waits for it under the
    // wait window and takes the lists; the start-up's own windows are then left to that command.
    void awaitStartupAlerts();
    // Ends the start-up's selection without taking anything (the program is closing).
    void stopStartupAlerts();
    // After the start-up's alert windows: the start-up's last step (the page it ends on).
    std::function<void()> afterStartupAlerts;
    // Asked on the worker before each list of the start-up's selection (false stops it); a test
    // slows the selection down with it.
    std::function<bool(const QString& list)> startupSelectionHook;

    QueryDataset* qRegistro() const { return m_qRegistro.get(); }
    AlertSelection& selection() { return *m_selection; }

private:
    std::optional<AlertThresholds> thresholds();
    bool openRenewals();
    void makeSelection();
    void runStartupInPlace();
    void startupSelectionDone(bool showWindows);
    void showStartupWindows(bool renewalsOpened);
    // The dashboard, or "Nenhum alerta para mostrar" when nothing was counted; then the edit page.
    void showAlerts();

    Session& m_session;
    QWidget* m_owner;
    std::unique_ptr<QueryDataset> m_qRegistro;
    std::unique_ptr<AlertSelection> m_selection;
    std::unique_ptr<AlertSelectionWorker> m_startupRun;
    QEventLoop* m_waiting = nullptr;   // a command waiting for the start-up's lists
};

// "Atenção": the renewals notice over the current row of the renewals list.
class RenewalNoticeWindow : public QDialog {
    Q_OBJECT
public:
    RenewalNoticeWindow(Dataset& renewals, QWidget* owner = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRow();

    Dataset& m_rows;
    QHash<QString, QLabel*> m_values;
    QPlainTextEdit* m_descricao;
};

// "Contratos com informações incompletas": every unit's contracts lacking a key part, unit or dates.
// A double click hands the row's key to the shared state and calls `locate`.
class IncompleteContractsWindow : public QDialog {
    Q_OBJECT
public:
    IncompleteContractsWindow(Session& session, std::function<void()> locate, QWidget* owner = nullptr);
    ~IncompleteContractsWindow() override;

    QueryDataset& rows() { return *m_rows; }
    QTableView* grid() const { return m_grid; }
    void pick(int row);

private:
    Session& m_session;
    std::function<void()> m_locate;
    std::unique_ptr<QueryDataset> m_rows;
    QTableView* m_grid;
};
