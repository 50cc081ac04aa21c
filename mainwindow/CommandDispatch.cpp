#include "MainWindow.h"

#include "ContractEditing.h"
#include "ContractPage.h"
#include "Prompter.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "startup/Session.h"
#include "values/Money.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace {
const QString kNoPermission = QStringLiteral("Sem permissão para acessar este módulo");
const QString kNotYet = QStringLiteral("Esta função ainda não está disponível nesta versão do programa.");
}

// The main window takes its function keys before any of its controls, so they work while a
// field has the focus; a modal window in front keeps its own keys.
class FunctionKeys : public QObject {
public:
    explicit FunctionKeys(MainWindow* window)
        : QObject(window)
        , m_window(window)
    {
    }

    static QString command(int key)
    {
        switch (key) {
        case Qt::Key_End:
            return QStringLiteral("sBitBtn21Click");
        case Qt::Key_Insert:
            return QStringLiteral("sBitBtn4Click");
        case Qt::Key_F2:
            return QStringLiteral("sBitBtn6Click");
        default:
            break;
        }
        if (key >= Qt::Key_F3 && key <= Qt::Key_F11)
            return QStringLiteral("sBitBtn%1Click").arg(8 + key - Qt::Key_F3);
        return {};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != m_window || QApplication::activeModalWidget() || !m_window->startedUp())
            return false;
        const QString handler = command(static_cast<QKeyEvent*>(event)->key());
        if (handler.isEmpty())
            return false;
        // A key does what its button does; the command's own rights check refuses it when the
        // user's rights disabled the button.
        m_window->runCommand(handler);
        return true;
    }

private:
    MainWindow* m_window;
};

void MainWindow::installFunctionKeys()
{
    qApp->installEventFilter(new FunctionKeys(this));
}

void MainWindow::SomenteLeitura()
{
    m_pages->SomenteLeitura();
}

bool MainWindow::runCommand(const QString& handler)
{
    Command* found = m_registry->command(handler);
    if (!found)
        return false;
    // The command may be replaced while it runs (a window that registers another); work on a copy.
    const Command c = *found;
    SharedState& s = state();
    Prompter* p = m_session.prompter();
    if (c.lockFirst)
        SomenteLeitura();
    if ((c.refuseConsultation && s.UsuarioTipo == QLatin1String("C")) || m_deniedCommands.contains(handler)) {
        if (p)
            p->warning(kNoPermission);
        return false;
    }
    Dataset* contract = m_session.DM()->tblRegistros;
    const bool hasRow = contract && contract->isOpen() && !contract->isEmpty();
    if (c.needsRow && !hasRow) {
        if (p && !c.noRowText.isEmpty())
            p->information(c.noRowText);
        return false;
    }
    if (c.lockBefore)
        SomenteLeitura();
    // The lock could not store the contract (the reason was told): the command would drop or
    // read past the edit on screen.
    if ((c.lockFirst || c.lockBefore) && m_pages->editing()->saveFailed())
        return false;
    if (hasRow) {
        if (c.handOver == HandOver::Key) {
            takeContractKey();
        } else if (c.handOver == HandOver::Entity) {
            s.EntidadeAtual = contract->asString(QStringLiteral("ENTIDADE"));
        }
        if (c.value == ContractValue::TotalCt)
            s.ValorContratualAtual = moneyFromValue(contract->value(QStringLiteral("TOTALCT"))).value_or(Money()).toDouble();
        else if (c.value == ContractValue::VlInicial)
            s.ValorContratualAtual = moneyFromValue(contract->value(QStringLiteral("VLINICIAL"))).value_or(Money()).toDouble();
    }
    if (c.before && !c.before(*this))
        return false;
    if (c.run)
        c.run(*this);
    else if (!openWindow(c.window))
        return false;
    if (c.after)
        c.after(*this);
    // A window on the contract in hand may have changed what its totals and counters read.
    if (c.needsRow && !c.run && contract && contract->isOpen() && !contract->isEmpty()) {
        // The contract's figures are worked out when its row is read: a row the lock left in
        // edit with nothing changed is read again too, and goes back into edit.
        const bool reEdit = contract->state() == Dataset::State::Edit && !contract->isModified();
        if (reEdit)
            contract->cancel();
        // It is read by its key as it now stands: a contract created since the list was opened
        // is not the one the statement was opened for.
        for (const QString& k : {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")})
            contract->setParam(k, contract->value(k));
        if (!contract->isEditing())
            contract->refresh();
        if (reEdit)
            contract->edit();
        refreshDisplay();
    }
    return true;
}

bool MainWindow::openWindow(const QString& id)
{
    const WindowEntry* w = m_registry->window(id);
    if (!w || !w->open) {
        if (Prompter* p = m_session.prompter())
            p->information(kNotYet, w ? w->caption : QString());
        return false;
    }
    // The entry may be replaced while its window runs.
    const WindowOpener open = w->open;
    WindowContext context{m_session, this};
    open(context);
    return true;
}
