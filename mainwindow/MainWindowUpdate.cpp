#include "MainWindow.h"

#include "Prompter.h"
#include "ini/IniFile.h"
#include "startup/Session.h"
#include "startup/WaitWindow.h"
#include "update/ProgramUpdate.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>

bool MainWindow::VerificaAtualizacao()
{
    ProgramUpdate update(ProgramUpdate::Settings::forRunningProgram(m_ini, state().OpcaoAcessaFTP));
    QPointer<WaitWindow> wait;
    update.onUpdating = [&](const QString& text) {
        wait = new WaitWindow(this);
        wait->ProgressBar1()->show();
        // The long line must be in place before the window takes its size.
        wait->Label1()->setText(text);
        wait->show();
        wait->MostraMensagem(text);
    };
    update.onTransfer = [&](const TransferProgress& p) {
        if (!wait)
            return;
        wait->Label2()->setText(p.percentLine);
        wait->Label3()->setText(p.transferredLine);
        wait->ProgressBar1()->setRange(0, p.barMaximum);
        wait->ProgressBar1()->setValue(p.barValue);
        QApplication::processEvents();
    };
    const ProgramUpdate::Result r = update.run();
    if (wait)
        wait->close();
    if (!r.message.isEmpty()) {
        qWarning("%s", qPrintable(r.message));
        statusBar()->showMessage(r.message);
        if (r.tellUser)
            if (Prompter* p = m_session.prompter())
                p->warning(r.message);
    }
    if (r.outcome != ProgramUpdate::Outcome::Installed)
        return false;
    // The program file now holds the new version: start it and end this run. Its path was taken
    // before the rename, since the running image now answers to the backup's name.
    QProcess::startDetached(update.programPath(), {}, update.settings().targets.folder);
    EncerraProcesso();
    return true;
}
