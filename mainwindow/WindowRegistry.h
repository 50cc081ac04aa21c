#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class MainWindow;
class QWidget;
class Session;
struct SharedState;

// What a window's opener gets: the session (data modules, shared state, prompter) and the owner
// of the window (the main window).
struct WindowContext {
    Session& session;
    QWidget* owner;
    SharedState& state() const;
};

// Creates the window with `owner` as parent, shows it modally and frees it before returning
// (also when it throws). Windows that pick another contract change the state's Atual fields.
using WindowOpener = std::function<void(WindowContext&)>;

// One window the main window opens.
struct WindowEntry {
    QString id;        // the window's object name ("TForm2")
    QString caption;   // its title; a window not built yet is announced under it
    WindowOpener open; // empty while the window is not part of the program
};

// What is handed to a window in the shared state before it opens.
enum class HandOver {
    None,
    Key,    // AnoAtual, ContratoAtual, EntidadeAtual := the contract row's key
    Entity, // EntidadeAtual := the contract row's ENTIDADE only
};
enum class ContractValue {
    None,
    TotalCt,   // ValorContratualAtual := TOTALCT
    VlInicial, // ValorContratualAtual := VLINICIAL (the forecast monthly payment)
};

// One command of the main window (a menu item, a button, a key, a double click), by the name of
// its handler ("sBitBtn8Click"). The steps run in this order: lock (when lockFirst), refusal of
// consultation users, the row guard, the lock (when lockBefore), the hand-over, `before`, the
// window (or `run`), `after`. Errors of the lock and of the refreshes are swallowed.
struct Command {
    QString handler;
    QString window;          // the window opened; empty for commands that only `run`
    bool lockFirst = false;  // lock before the user-type check (the commands that lock first)
    bool refuseConsultation = false;
    bool needsRow = false;   // nothing happens when no contract is shown
    QString noRowText;       // what the user is told then; empty: nothing
    bool lockBefore = false;
    HandOver handOver = HandOver::None;
    ContractValue value = ContractValue::None;
    std::function<bool(MainWindow&)> before; // false ends the command before the window
    std::function<void(MainWindow&)> run;    // instead of a window
    std::function<void(MainWindow&)> after;
};

// The one table of every window and command of the main window. Later parts of the program
// only give their window's opener (setOpener); the commands around it stay as they are.
class WindowRegistry {
public:
    void addWindow(const WindowEntry& entry);
    // The window's opener; adds the window when it was not listed.
    void setOpener(const QString& id, WindowOpener open, const QString& caption = {});
    void addCommand(const Command& command);

    const WindowEntry* window(const QString& id) const;
    Command* command(const QString& handler);
    const Command* command(const QString& handler) const;
    QStringList windowIds() const { return m_windowOrder; }
    QStringList handlers() const { return m_commandOrder; }

private:
    QHash<QString, WindowEntry> m_windows;
    QHash<QString, Command> m_commands;
    QStringList m_windowOrder;
    QStringList m_commandOrder;
};

// The main window's own map: every window under its caption and every command with its steps.
void addMainCommands(WindowRegistry& registry);

// The lookup buttons of the contract pages.
void addLookupCommands(WindowRegistry& registry);

// Every module's windows, registered by one call each (WindowCatalogue.cpp).
void installWindows(WindowRegistry& registry);
