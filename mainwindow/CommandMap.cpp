/*
 * Fills the registry with data that MainWindow::runCommand and openWindow act on later; no window
 * is opened here. Window entries go in first without an opener, then commands that point to them
 * by id. A command's flags switch on steps of one fixed sequence: first lock, rights, row, second
 * lock, hand-over of key or entity and value, before, the window, after. A before that returns
 * false ends the command, and after runs only once the window was really opened. Entries with
 * special needs are built by open or childCommand and then adjusted; most adjustments are made
 * ahead of addCommand, the child editors' through the pointer into the registry.
 */
#include "WindowRegistry.h"

#include "ContractToolWindows.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "data/DM.h"
#include "startup/Session.h"

// The map of the main window: every window it opens, under its caption, and every command with
// the steps around it. Windows not built yet are listed all the same, so that their commands are
// reachable and say so under the window's caption.

namespace {

// Pairs the id that commands refer to with the text shown to the user. Both point to string
// literals, so the tables own nothing and need no cleaning up.
struct Caption {
    const char* id;
    // UTF-8 text with accents, which is why it is converted differently from the id.
    const char* caption;
};

// Windows whose captions come from their own windows.
const Caption kWindows[] = {
        {"TForm10", "Cadastramento de Entidades Contratuais"},
        {"TForm101", "Relatório de licitações"},
        {"TForm102", "Atualização de informações"},
        {"TForm103", "Relação de contratos pela data de pagamento"},
        {"TForm104", "Substituição de Gestores em Massa"},
        {"TForm105", "Registra soluções sobre pendências do contrato"},
        {"TForm106", "Minutas de Contrato"},
        {"TForm107", "Gerador de relatório"},
        {"TForm108", "Curva ABC"},
        {"TForm109", "Monta relatório"},
        {"TForm11", "Cadastramento de Unidades de Negócio"},
        {"TForm111", "Cadastra variações para indicador"},
        {"TForm112", "Relação de notas de empenho por período"},
        {"TForm113", "Notas de empenho para contratos ativos"},
        {"TForm114", "Cadastro de eventos padrão para contratos"},
        {"TForm115", "Registra fases para o contrato"},
        {"TForm116", "Relação de contratos x fases"},
        {"TForm119", "Emissão de protocolo de recebimento de contrato"},
        {"TForm12", "Cadastramento de Contatos da entidade"},
        {"TForm120", "Plano de contas"},
        {"TForm121", "Relação de pagamentos (Plano de Contas)"},
        {"TForm122", "Nota Fiscal - Notas de Empenho "},
        {"TForm124", "Obter digitalização de documento"},
        {"TForm127", "Cadastramento de produtos"},
        {"TForm129", "Registra produtos para fornecimento no contrato"},
        {"TForm13", "Configurações do aplicativo"},
        {"TForm131", "Relação de Produtos x Entidades"},
        {"TForm132", "Selecionar contratos para exclusão"},
        {"TForm14", "Cadastramento de eventos do contrato"},
        {"TForm15", "Cadastramento de Reajustes"},
        {"TForm156", "Atenção"},
        {"TForm16", "Cadastramento de Recursos do Contrato"},
        {"TForm17", "Contatos para este Contrato"},
        {"TForm18", "Brindes para contatos"},
        {"TForm19", "Relação de brindes"},
        {"TForm2", "Termos Aditivos"},
        {"TForm20", "Avaliação do Contrato"},
        {"TForm21", "Filtrar e localizar de contratos"},
        {"TForm23", "Cadastramento de Gestores/Fiscais de Contratos"},
        {"TForm24", "Gestores e fiscais para o contrato"},
        {"TForm25", "Forma de Pagamento"},
        {"TForm26", "Mostra contratos e eventos vencidos e à vencer"},
        {"TForm27", "Cadastramento de indicadores financeiros"},
        {"TForm28", "Relação de contratos selecionados"},
        {"TForm3", "Cadastramento de Tipos de Contratos"},
        {"TForm30", "Localiza entidades"},
        {"TForm31", "Entrada de multas contratuais"},
        {"TForm32", "Entrada de pagamentos"},
        {"TForm33", "Tributos"},
        {"TForm34", "Cadastramento de documentação e ações"},
        {"TForm35", "Documentação e ações do contrato"},
        {"TForm36", "Garantias, avalistas e fiadores"},
        {"TForm37", "Check List para o contrato"},
        {"TForm38", "Itens de check-list de contratos"},
        {"TForm39", "Tributos da entidade"},
        {"TForm4", "Cadastramento de Entidades Cadastrais"},
        {"TForm40", "Tributos para o contrato"},
        {"TForm41", "Cadastro de usuários"},
        {"TForm43", "Registra indicadores e programa reajustes do contrato"},
        {"TForm44", "Contratos com informações incompletas"},
        {"TForm45", "Impressão de contrato"},
        {"TForm46", "Parametrização de envio de e-mail para contatos"},
        {"TForm48", "Programação de pagamentos"},
        {"TForm49", "Tipo de entidade"},
        {"TForm5", "Verificações"},
        {"TForm50", "Relação de pagamentos programados"},
        {"TForm52", "Relação de aditivos ao contrato"},
        {"TForm53", "Cadastramento de natureza da despesa"},
        {"TForm54", "Relação de pagamentos"},
        {"TForm56", "Consulta dinâmica"},
        {"TForm60", "Moedas"},
        {"TForm61", "Bancos"},
        {"TForm62", "Caminho de documentos digitais do contrato"},
        {"TForm63", "Cadastramento de informações sobre importação"},
        {"TForm68", "Cadastramento de ordens de fornecimento/serviço"},
        {"TForm69", "Registros da ordem de fornecimento/serviço"},
        {"TForm70", "Relação de ordens de fornecimento/serviço"},
        {"TForm71", "Relação de pagamentos por data da NF"},
        {"TForm72", "Relação de pagamentos consolidado"},
        {"TForm73", "Relação consolidada de ordens de fornecimento/serviço"},
        {"TForm74", "Pagamentos pela natureza da despesa"},
        {"TForm75", "Consulta e-mails enviados para gestores e contatos"},
        {"TForm76", "Fases do contrato"},
        {"TForm77", "Modalidades de garantias"},
        {"TForm78", "Tipos de gestor/fiscal"},
        {"TForm8", "Relatórios de contratos"},
        {"TForm83", "Relação de multas contratuais"},
        {"TForm85", "Notas de empenho do contrato"},
        {"TForm88", "Sobre..."},
        {"TForm89", "Cadastramento de localidades"},
        {"TForm90", "Cadastramento de modalidade de processo licitatório"},
        {"TForm91", "Configurar email"},
        {"TForm92", "Envio de extrato e mensagens para gestores/fiscais e contatos"},
        {"TForm93", "Relatórios e consultas gerenciais"},
        {"TForm94", "Índice de contratos sem termo de encerramento"},
        {"TForm95", "Troca de senha de usuário"},
        {"TForm96", "Apostilamento"},
        {"TForm97", "Relação de apostilamentos"},
        {"TForm98", "Registro de licitações"},
        {"TForm99", "Dados da licitação"},
};

// Reports and queries of the menus, captioned as the menu item that opens them.
const Caption kMenuWindows[] = {
    {"TForm51", "Relação de contratos celebrados no período"},
    {"TForm55", "Relação de contratos da entidade/unidade de negócio"},
    {"TForm57", "Relação de contratos Fiscais / Gestores"},
    {"TForm58", "Aditivos ativos e inativos"},
    {"TForm64", "Relação de informações de contratos de importação"},
    {"TForm65", "Entidades contratuais"},
    {"TForm66", "Contatos"},
    {"TForm67", "Unidades de Negócio"},
    {"TForm79", "Garantias contratuais"},
    {"TForm80", "Recursos alocados no contrato"},
    {"TForm81", "Eventos contratuais"},
    {"TForm82", "Reajustes aos contratos"},
    {"TForm84", "Resultado de avaliações"},
    {"TForm86", "Relação sintética de contratos (Valor utilizado e disponível)"},
    {"TForm87", "Relação de contratos com designação de gestor/fiscal"},
    {"TForm117", "Relação de contratos - dia base de pagamento"},
    {"TForm118", "Relação de contratos x local de arquivamento"},
    {"TForm125", "Relação de contratos - vigência"},
    {"TForm126", "Relação de contratos das Unidades de Negócios"},
    {"TForm29", "Relação de contratos selecionados"},
};

// The plainest command: a handler and a window, with everything else left at Command's defaults.
// An entry that needs a lock, a row or a hand-over must set it on the returned copy before
// addCommand, since the registry is not touched here.
Command open(const char* handler, const char* window)
{
    Command c;
    // The handler string is the key for everything else: runCommand looks the command up by it,
    // tests it against the user's denied commands, and FunctionKeys composes it from a key code.
    // Changing its spelling in one place cuts those links without any build error.
    c.handler = QString::fromLatin1(handler);
    c.window = QString::fromLatin1(window);
    return c;
}

// C: consultation users are refused; row: nothing without a contract shown; lock before; key := row.
Command childCommand(const char* handler, const char* window, bool refuse, bool row, bool lock, HandOver handOver)
{
    Command c = open(handler, window);
    c.refuseConsultation = refuse;
    // This flag acts twice in runCommand. Without a contract row the command stops, silently
    // unless noRowText is set; and after the window closes, it is also what makes the row be read
    // again and the display refreshed. An entry that passes false must refresh in its own after if
    // it needs to.
    c.needsRow = row;
    // This lock comes after the rights and row checks, so a refused command leaves the edit on
    // screen alone. lockFirst, which some entries below set instead, locks ahead of those checks.
    // With either one, the command ends if the contract could not be saved.
    c.lockBefore = lock;
    // Carried out only when a contract row is shown, and before the entry's own before step, which
    // can therefore count on the shared key or entity being set if there is a row.
    c.handOver = handOver;
    return c;
}

// Has the signature of an after step, so it can be assigned directly as well as called from the
// lambdas.
void senaforo(MainWindow& w)
{
    w.refreshDisplay();
}

} // namespace

// Long on purpose: the whole command map in one table, so a handler's window is found by reading down it.
void addMainCommands(WindowRegistry& r)
{
    // The empty third member is the opener. Until one is set, openWindow answers with the "not
    // available" message under this caption and returns false, so the command's after step is
    // skipped. The caption must go through fromUtf8: read as Latin-1, the two bytes of a "ç" would
    // become two wrong characters.
    for (const Caption& w : kWindows)
        r.addWindow(WindowEntry{QString::fromLatin1(w.id), QString::fromUtf8(w.caption), {}});
    for (const Caption& w : kMenuWindows)
        r.addWindow(WindowEntry{QString::fromLatin1(w.id), QString::fromUtf8(w.caption), {}});

    // Menu "Tabelas".
    for (const auto& [handler, window] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Documeentao1Click", "TForm34"}, {"Eventospadro1Click", "TForm114"}, {"Fasesdocontrato1Click", "TForm76"},
             {"Tipoderemunerao1Click", "TForm25"}, {"GestoresdeContratos1Click", "TForm23"}, {"Indicadores1Click", "TForm27"},
             {"Itensparachecklistdocontrato1Click", "TForm38"}, {"Localidades1Click", "TForm89"},
             {"Modalidadesdegarantias1Click", "TForm77"}, {"Processolicitatriomodalidades1Click", "TForm90"},
             {"Moedas1Click", "TForm60"}, {"naturezadadespesa1Click", "TForm53"}, {"Planodecontas1Click", "TForm120"},
             {"Produtos1Click", "TForm127"}, {"Ordemfornecimentoservio1Click", "TForm68"}, {"Tipodeentidade1Click", "TForm49"},
             {"TiposdeContrato1Click", "TForm3"}, {"Tipogestorfiscal1Click", "TForm78"}, {"Tributos1Click", "TForm33"},
             // "Relatórios" (the menu itself locks the contract when it opens).
             {"Aditivosvencidosavencereinativos1Click", "TForm58"}, {"Contatos1Click", "TForm66"},
             {"Contratosselecionados1Click", "TForm28"}, {"Relaodecontratoscelebradosnoperodo1Click", "TForm51"},
             {"Relaodecontratosdofornecedor1Click", "TForm55"}, {"ContratosAditivosvencidosavencerativos1Click", "TForm8"},
             {"RelaodecontratosFiscaisGestores1Click", "TForm57"},
             {"Relaodecontratoscomdesignaodegestorfiscal1Click", "TForm87"},
             {"RelaodecontratosdasUnidadesdeNegcios1Click", "TForm126"}, {"Relaodecontratosxfases1Click", "TForm116"},
             {"re4laodecontratosxlocaldearquivamento1Click", "TForm118"}, {"Relaodeimportaes1Click", "TForm64"},
             {"Geradorderelatrio1Click", "TForm109"}, {"Eventoscontratuais1Click", "TForm81"},
             {"garantiascontratuais1Click", "TForm79"}, {"Multascontratuais1Click", "TForm83"},
             {"Relaodenotasdeempenhoporperodo1Click", "TForm112"}, {"Relaodecontratosativosxnotasdeempenho1Click", "TForm113"},
             {"relaoconsolidadadepagamentos1Click", "TForm72"},
             {"Relaodenotasfiscaisentreguesagendadasepagas1Click", "TForm54"},
             {"relaodepagamentospornaturezadadespesa1Click", "TForm74"}, {"RelaodepagamentosPlanodeContas1Click", "TForm121"},
             {"Relaodepagamentospordatadanotafiscal1Click", "TForm71"}, {"Relaodecpagamentosprogramados1Click", "TForm50"},
             {"Produtos2Click", "TForm131"}, {"Relaoconsolidadadeordensdefornecimento1Click", "TForm73"},
             {"Relaodeordensdefornecimentoservio2Click", "TForm70"}, {"Recursosalocadosnocontrato1Click", "TForm80"},
             {"ndicedecontratossemtermodeencerramento1Click", "TForm94"}, {"CurvaABC1Click", "TForm108"},
             {"Reajustesaoscontratos1Click", "TForm82"}, {"Relaodecontratospordatadepagamento1Click", "TForm103"},
             {"Relaodecontratosdiabasedepagamento1Click", "TForm117"}, {"relaodecontratosvigncia1Click", "TForm125"},
             {"relaosintticadecontratos1Click", "TForm86"}, {"Relatriodeprevisooramentria1Click", "TForm93"},
             {"Resultadeavaliaes1Click", "TForm84"}, {"UnidadesdeNegcio2Click", "TForm67"},
             {"relaodelicitaes1Click", "TForm101"}, {"Brindes1ItemClick", "TForm18"},
             {"Consultaemailsenviadosparagestoresecontatos1Click", "TForm75"},
             {"Contratoscominformaesincompletas1Click", "TForm44"}, {"Minutas1ItemClick", "TForm106"},
             {"Configuraesdesenha1Click", "TForm95"}, {"SubstituiodeGestoresdeContratos1Click", "TForm104"},
             {"Sobre2Click", "TForm88"}})
        r.addCommand(open(handler, window));
    // The batch deletion may have taken the contract on screen with it.
    Command batchDeletion = open("Exclusodecontratosemlote1Click", "TForm132");
    // The command sets no row requirement, so runCommand does not read the contract again by
    // itself; this step has to do what is needed on screen.
    batchDeletion.after = refreshAfterContractDeletion;
    r.addCommand(batchDeletion);

    // Two reports on what is in hand: without it the menu item says so rather than do nothing.
    Command apostilles = open("Apostilamentos1Click", "TForm97");
    // Besides stopping the command when no contract is shown, this has the contract's row read
    // again once the report is closed.
    apostilles.needsRow = true;
    apostilles.noRowText = QStringLiteral("Nenhum registro para ser apresentado!");
    r.addCommand(apostilles);
    Command entitiesReport = open("Entidadescontratuais2Click", "TForm65");
    // Runs in place of a row check, because the report depends on entities and not on the contract
    // shown.
    entitiesReport.before = [](MainWindow& w) {
        if (w.hasEntities())
            return true;
        // The prompter may be null; the message is then dropped, but the command is refused all
        // the same.
        if (Prompter* p = w.session().prompter())
            p->information(QStringLiteral("Nenhuma entidade cadastrada"));
        return false;
    };
    r.addCommand(entitiesReport);

    // "Contrapartes", "Licitação", "Verificador".
    Command entities = open("EntidadesContratuais1Click", "TForm4");
    // The contract on screen is stored before its entity can be edited; if that fails, the window
    // does not open.
    entities.lockBefore = true;
    entities.handOver = HandOver::Entity;
    // Without a row requirement there is no automatic reading afterwards, so the details are
    // opened again here to pick up what was changed in the window.
    entities.after = [](MainWindow& w) { w.reopenDetails(); };
    r.addCommand(entities);
    Command units = open("UnidadesdeNegcio1Click", "TForm11");
    units.lockBefore = true;
    // The filter has no result to judge, so the step returns true and the window opens in every
    // case. SpeedButton23Click copies this same step further down, so a change here applies to
    // both ways into the window.
    units.before = [](MainWindow& w) {
        w.filterUserUnits();
        return true;
    };
    r.addCommand(units);
    Command tender = open("Registralicitao1Click", "TForm98");
    tender.handOver = HandOver::Key;
    // The key is taken again after the window closes, then the display is refreshed, and only then
    // is the contract locked and the edit page shown.
    tender.after = [](MainWindow& w) {
        w.takeContractKey();
        senaforo(w);
        w.SomenteLeitura();
        w.showEditPage();
    };
    r.addCommand(tender);
    Command verifier = open("Verificador1ItemClick", "TForm5");
    // Posts the contract instead of using a lock flag; the contract is locked in the after step.
    verifier.before = [](MainWindow& w) {
        w.postContract();
        return true;
    };
    verifier.after = [](MainWindow& w) {
        // A contract picked in the overview becomes the contract shown.
        if (w.state().ContratoEscolhido) {
            // The flag is cleared as it is used. Left set, the next closing of the window would
            // show the contract again even if nothing was picked that time.
            w.state().ContratoEscolhido = false;
            w.MostraContrato();
        }
        // Follows MostraContrato so that the refresh already works on the picked contract.
        senaforo(w);
        w.SomenteLeitura();
        w.showEditPage();
    };
    r.addCommand(verifier);

    // The child editors of the "Edita" page (buttons, function keys and the records' grids).
    const auto child = [&r](const char* handler, const char* window, ContractValue value) {
        // The shared rule of these editors: consultation users refused, a contract row required,
        // the contract locked, its key handed over. Handlers sBitBtn8Click to sBitBtn16Click are
        // also the targets of F3 to F11: FunctionKeys computes 8 + key - F3, so F3 gives 8, F7
        // gives 12 (the payments) and F11 gives 16 (the printing). Renumbering a handler moves its
        // function key.
        Command c = childCommand(handler, window, true, true, true, HandOver::Key);
        c.value = value;
        r.addCommand(c);
        // Returns the registered entry, not the local copy, which is gone when the lambda ends.
        // Callers attach before and after through this pointer, and do so straight away, before
        // another command is registered.
        return r.command(c.handler);
    };
    // TotalCt puts the row's TOTALCT into ValorContratualAtual before the window opens. After it
    // closes, the contract is locked before it is reloaded, and runCommand then reads the row once
    // more because the entry requires one.
    child("sBitBtn8Click", "TForm2", ContractValue::TotalCt)->after = [](MainWindow& w) {
        w.SomenteLeitura();
        w.RecarregaContrato();
        w.showEditPage();
    };
    // None leaves ValorContratualAtual as the last command set it: if sBitBtn10Click stored 1000,
    // opening this window afterwards still finds 1000 there. A window that relies on the amount
    // must name its source here.
    child("sBitBtn9Click", "TForm14", ContractValue::None);
    child("sBitBtn10Click", "TForm15", ContractValue::TotalCt);
    child("sBitBtn11Click", "TForm16", ContractValue::None);
    // The amount handed over is VLINICIAL, unlike the neighbouring editors that take TOTALCT.
    Command* payments = child("sBitBtn12Click", "TForm32", ContractValue::VlInicial);
    payments->before = [](MainWindow& w) {
        // The window edits the payments and shows the totals the main window read: they are read
        // for the contract in hand, which may have been created since they were last read.
        w.reopenDetails();
        return true;
    };
    // The display is refreshed and the contract locked here; the row itself is read again
    // afterwards by runCommand.
    payments->after = [](MainWindow& w) {
        senaforo(w);
        w.SomenteLeitura();
    };
    child("sBitBtn13Click", "TForm31", ContractValue::TotalCt);
    child("sBitBtn14Click", "TForm20", ContractValue::None);
    child("sBitBtn15Click", "TForm36", ContractValue::None);
    // Built without the helper above because it differs in two points: consultation users may
    // print, and the entity is handed over instead of the contract's key.
    Command print = childCommand("sBitBtn16Click", "TForm45", false, true, true, HandOver::Entity);
    r.addCommand(print);

    // The other buttons of the contract pages.
    Command programming = childCommand("sBitBtn22Click", "TForm48", true, true, true, HandOver::Key);
    programming.before = [](MainWindow& w) {
        // The window shows the sum and count of the contract's programmed payments.
        w.reopenTotals(QStringLiteral("PROGRAMAPAG"));
        return true;
    };
    r.addCommand(programming);
    // No row is required, so the window opens even with no contract shown. The key is then not
    // handed over, and no row is read again on return.
    r.addCommand(childCommand("sBitBtn43Click", "TForm43", true, false, false, HandOver::Key));
    // Open to consultation users too; only the user's own denied commands can refuse it.
    r.addCommand(childCommand("sButton5Click", "TForm52", false, false, false, HandOver::Key));
    // This and the next five entries do not lock. An edit with changes stays pending in the row
    // while the window is open, and on return runCommand skips the refresh for such a row, so the
    // typed values survive. A row in edit with nothing changed is cancelled, read again and put
    // back into edit.
    r.addCommand(childCommand("sBitBtn38Click", "TForm61", true, true, false, HandOver::Key));
    r.addCommand(childCommand("sBitBtn39Click", "TForm37", true, true, false, HandOver::Key));
    r.addCommand(childCommand("sBitBtn34Click", "TForm35", true, true, false, HandOver::Key));
    r.addCommand(childCommand("sBitBtn40Click", "TForm105", true, true, false, HandOver::Key));
    r.addCommand(childCommand("sBitBtn17Click", "TForm17", true, true, false, HandOver::Entity));
    r.addCommand(childCommand("sBitBtn30Click", "TForm24", true, true, false, HandOver::None));
    Command parameters = childCommand("sBitBtn48Click", "TForm46", true, true, false, HandOver::None);
    // Here the result matters: when ensureMailParameters returns false, the window is not opened.
    parameters.before = [](MainWindow& w) { return w.ensureMailParameters(); };
    r.addCommand(parameters);
    Command paths = childCommand("SpeedButton30Click", "TForm62", true, false, false, HandOver::Key);
    // Needed because the entry requires no row, and runCommand refreshes the display by itself
    // only for those that do.
    paths.after = senaforo;
    r.addCommand(paths);
    Command shipments = childCommand("sBitBtn5Click", "TForm63", true, true, true, HandOver::None);
    shipments.before = [](MainWindow& w) {
        // The window shows the sum and count of the contract's shipments.
        w.reopenTotals(QStringLiteral("EMBARQUE"));
        return true;
    };
    r.addCommand(shipments);
    Command notes = childCommand("sBitBtn19Click", "TForm85", true, true, false, HandOver::Key);
    // childCommand was given false for its lock, so the contract is locked once, ahead of the
    // rights and row checks. A consultation user is thus refused after the lock, not before it.
    notes.lockFirst = true;
    // The notes are recomputed before the display is refreshed; in the other order the refresh
    // would come too early for the new figures.
    notes.after = [](MainWindow& w) {
        w.recomputeNotes();
        senaforo(w);
    };
    r.addCommand(notes);
    Command apostille = childCommand("sBitBtn23Click", "TForm96", true, true, false, HandOver::Key);
    apostille.lockFirst = true;
    // The required row guarantees that there is a TOTALCT to take when the window opens; if it
    // holds no usable amount, a default Money is handed over.
    apostille.value = ContractValue::TotalCt;
    r.addCommand(apostille);
    Command taxes = childCommand("sBitBtn49Click", "TForm39", true, true, false, HandOver::Key);
    // Runs after the key hand-over and just before the window opens, so the entities are
    // positioned for the contract then in hand.
    taxes.before = [](MainWindow& w) {
        w.positionEntities();
        return true;
    };
    r.addCommand(taxes);
    Command products = childCommand("sBitBtn53Click", "TForm129", true, true, false, HandOver::Key);
    products.lockFirst = true;
    // Refreshes the display, then locks the contract again.
    products.after = [](MainWindow& w) {
        senaforo(w);
        w.SomenteLeitura();
    };
    r.addCommand(products);
    Command protocol = open("sBitBtn51Click", "TForm119");
    // Neither a row nor a user type is checked for this one; besides a denied command, only a
    // contract that could not be saved keeps the window from opening.
    protocol.lockFirst = true;
    r.addCommand(protocol);
    Command phases = childCommand("SpeedButton29Click", "TForm115", true, false, false, HandOver::Key);
    phases.lockFirst = true;
    // Takes the place of the row requirement, which is off for this entry: an incomplete contract
    // key stops the command here, after the lock has already run.
    phases.before = [](MainWindow& w) { return w.contractKeyComplete(); };
    // The window leaves the contract's new phase in the row: it is saved, and the display colours
    // and captions the phase panel by it.
    phases.after = [](MainWindow& w) {
        w.SomenteLeitura();
        senaforo(w);
    };
    r.addCommand(phases);
    // Opens the same window as the "Contrapartes" command, but locks ahead of the rights check and
    // has no after step, so the details are not opened again on return.
    Command entity = open("SpeedButton24Click", "TForm4");
    entity.lockFirst = true;
    entity.handOver = HandOver::Entity;
    r.addCommand(entity);
    Command unit = open("SpeedButton23Click", "TForm11");
    unit.lockFirst = true;
    unit.before = units.before;
    r.addCommand(unit);
    // The third value says whether the contract is locked first; of the three, only TForm3 asks
    // for it. All three hand over the entity when a row is shown.
    for (const auto& [handler, window, lock] : std::initializer_list<std::tuple<const char*, const char*, bool>>{
             {"SpeedButton26Click", "TForm89", false}, {"SpeedButton27Click", "TForm53", false}, {"SpeedButton28Click", "TForm3", true}}) {
        Command c = open(handler, window);
        c.lockFirst = lock;
        c.handOver = HandOver::Entity;
        r.addCommand(c);
    }
    addLookupCommands(r);
    Command lots = open("sBitBtn24Click", "TForm99");
    // The step both fetches the tender number and decides: a false result keeps the window closed.
    lots.before = [](MainWindow& w) { return w.takeTenderNumber(); };
    r.addCommand(lots);
    Command lotsGrid = open("SMDBGrid3DblClick", "TForm99");
    // The double click in the grid takes the button's step, so both ways in obey the same
    // condition.
    lotsGrid.before = lots.before;
    r.addCommand(lotsGrid);
}
