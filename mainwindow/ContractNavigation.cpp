#include "MainWindow.h"

#include "ContractPage.h"
#include "Prompter.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "display/ContractDisplay.h"
#include "navigation/ContractSearch.h"
#include "navigation/ContractSummaries.h"
#include "startup/ErrorTranslation.h"
#include "startup/Session.h"

#include <QStackedWidget>

namespace {

const QString kKeyFilter = QStringLiteral("ANO = :ANO AND CONTRATO = :CONTRATO AND ENTIDADE = :ENTIDADE");

enum class Reopen {
    Ordered,      // the search box: the keyed statement in key order
    WithinUnits,  // the search again and the filter: the key within the user's units
};

// Reopens the contract of the shared state's key; an error is shown to the user.
bool reopenContract(MainWindow& w, Reopen how)
{
    SharedState& s = w.state();
    TableDataset* reg = w.session().DM()->tblRegistros;
    reg->close();
    reg->setParam(QStringLiteral("ANO"), s.AnoAtual);
    reg->setParam(QStringLiteral("CONTRATO"), s.ContratoAtual);
    reg->setParam(QStringLiteral("ENTIDADE"), s.EntidadeAtual);
    if (how == Reopen::Ordered) {
        reg->setFilter(kKeyFilter);
        reg->setOrderBy(QStringLiteral("ANO, CONTRATO, ENTIDADE"));
    } else {
        const ContractScope scope = ContractScope::of(s);
        reg->setFilter(kKeyFilter + scope.clause(true));
        reg->setOrderBy(QString());
        reg->setParam(QStringLiteral("USUARIO"), scope.usuario);
    }
    if (!reg->open(Dataset::ErrorPolicy::Quiet)) {
        if (Prompter* p = Prompter::instance())
            p->error(translateError(reg->lastError()));
        return false;
    }
    return true;
}

// The contract row stays in edit between user actions, never on behalf of a consultation user.
void editContract(MainWindow& w)
{
    Dataset* reg = w.session().DM()->tblRegistros;
    if (w.state().UsuarioTipo != QLatin1String("C") && reg->isOpen() && !reg->isEmpty() && !reg->isEditing())
        reg->edit();
}

void showTotals(MainWindow& w)
{
    w.contractDisplay()->senaforo();
    w.contractDisplay()->CalculaTotaisEmpenho();
}

// The number in ContratoAtual, as a contract number and then as a process number, among the
// contracts of the user's units. Not found: the message and the last contract of the units.
bool numberSearch(MainWindow& w, Reopen how)
{
    SharedState& s = w.state();
    const std::optional<FoundContract> found = findContractByNumber(w.session().DM()->database(), s.ContratoAtual, ContractScope::of(s));
    if (!found) {
        if (Prompter* p = Prompter::instance())
            p->information(QStringLiteral("Contrato não encontrado!"));
        w.MostraUltimoContrato();
        return false;
    }
    // The typed text stays in ContratoAtual until the contract found is on screen.
    const QString typed = s.ContratoAtual;
    s.AnoAtual = found->ano;
    s.ContratoAtual = found->contrato;
    s.EntidadeAtual = found->entidade;
    if (!reopenContract(w, how)) {
        s.ContratoAtual = typed;
        return false;
    }
    return true;
}

} // namespace

void MainWindow::LocalizaContrato()
{
    SharedState& s = state();
    // An edit that could not be stored stays on screen (its reason was told), not dropped for another.
    if (!m_pages->GravaRegistro())
        return;
    QString numero = s.ContratoAtual;
    Prompter* p = Prompter::instance();
    // Given up: the contract on screen stays.
    if (!p || !p->inputText(QStringLiteral("Localizar contrato"), QStringLiteral("Nº Contrato ou processo"), numero))
        return;
    s.ContratoAtual = numero;
    m_pages->summaries()->close();
    if (numberSearch(*this, Reopen::Ordered)) {
        editContract(*this);
        showTotals(*this);
    }
    SomenteLeitura();
}

void MainWindow::RecarregaContrato()
{
    m_pages->summaries()->close();
    if (numberSearch(*this, Reopen::WithinUnits)) {
        editContract(*this);
        // senaforo reopens the contract's records itself.
        showTotals(*this);
    }
    SomenteLeitura();
}

void MainWindow::FiltraContratos()
{
    SharedState& s = state();
    if (!m_pages->GravaRegistro())
        return;
    Dataset* reg = m_session.DM()->tblRegistros;
    if (reg->isOpen() && !reg->isEmpty()) {
        s.AnoAtual = int(reg->asInteger(QStringLiteral("ANO")));
        s.ContratoAtual = reg->asString(QStringLiteral("CONTRATO"));
        s.EntidadeAtual = reg->asString(QStringLiteral("ENTIDADE"));
    }
    m_pages->summaries()->close();
    if (const WindowEntry* entry = m_registry->window(QStringLiteral("TForm21")); entry && entry->open) {
        const WindowOpener open = entry->open;
        WindowContext context{m_session, this};
        open(context);
    }
    // The key the window left, within the user's units: a key outside them shows an empty page.
    if (reopenContract(*this, Reopen::WithinUnits)) {
        if (reg->isEmpty())
            m_display->AbreDetalhesContrato();
        editContract(*this);
        showTotals(*this);
    }
    SomenteLeitura();
    m_notebook->setCurrentIndex(1);
}
