#pragma once

#include "AlertDashboardWindow.h"

#include <memory>

class AlertMailSender;
class MainWindow;
class WindowRegistry;

// The dashboard as the main program opens it: its lists are the main window's alert lists, and
// the contract in hand, the statement mail and the mail settings go through the main window.
// `sender` replaces the main program's mail job (tests record the mails).
AlertDashboardWindow::Hooks mainWindowDashboardHooks(MainWindow& main, AlertMailSender* sender = nullptr);
std::unique_ptr<AlertDashboardWindow> makeMainDashboard(MainWindow& main);

// "TForm26" in the window registry: created over the main window, modal, freed on return.
void registerAlertDashboard(WindowRegistry& registry);
