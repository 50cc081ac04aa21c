/*
 * Describes the reference registers as data and finds them by form name. build() starts each
 * declaration with make(), adds its fields, delete guards, questions and hooks, and appends it
 * under its menu caption; all() builds the list once and byForm() copies one entry out of it. The
 * hooks receive the window when they run and reach the dataset through its engine. Where a hook
 * writes by KeyTransaction it goes past the dataset, so the dataset is refreshed afterwards, or
 * its row in hand is changed to match.
 */
#include "ReferenceRegisters.h"

#include "CadastroPadrao.h"
#include "IndicatorVariations.h"
#include "startup/SharedState.h"
#include "db/Dataset.h"
#include "keys/KeyTransaction.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Kind = RegisterField::Kind;

} // namespace

// True means that the user agreed and both updates succeeded. An empty register, a missing
// prompter, a No or a failed update gives false and leaves the row in hand as it was. The prompter
// is required because nothing is cleared without an answer.
bool clearReminderDates(RegisterEngine& engine)
{
    Dataset* t = engine.table();
    if (!t || t->isEmpty())
        return false;
    Prompter* p = engine.prompter();
    if (!p || !p->confirm("Deseja limpar datas de e-mails lembretes enviadas para este gestor/fiscal ?"))
        return false;
    // While a row is being edited its name may already be retyped but not stored, and the tables
    // still know the old one. If A was changed to B in the edit, the updates must look for A. In
    // other states the current value is used.
    const QVariant manager = t->state() == Dataset::State::Edit ? t->oldValue("RESPONSAVEL") : t->value("RESPONSAVEL");
    // Both tables are handled in one run with one result, so the reply below speaks for the
    // register and the contracts together.
    const KeyChangeResult r = KeyTransaction::run(
        engine.database(), {{"UPDATE GESTORCONTRATO SET DATAUEMAIL = NULL WHERE RESPONSAVEL = ?", {manager}},
                            {"UPDATE RESPONSAVEIS SET DATAUEMAIL = NULL WHERE RESPONSAVEL = ?", {manager}}});
    if (!r.ok) {
        p->warning(r.message);
        return false;
    }
    // The updates did not touch the dataset's own row, which would go on showing the old date. It
    // is cleared there too, and nothing here posts it: the row stays pending until it is next
    // stored.
    if (t->edit())
        t->clearValue("DATAUEMAIL");
    return true;
}

namespace {

// The detail prints a single column, and TIPO has to be among the columns of the statement set as
// listReport.sql. The heading stands in a band of its own, ruled off from the rows.
ReportLayout contractTypesReport()
{
    ReportLayout layout;
    layout.title = "RELAÇÃO DE TIPOS DE CONTRATOS";
    layout.headings = ReportBand::of({ReportItem::label("TIPO DE CONTRATO", 0, 120).bolded()});
    layout.headings.ruleBelow = 0.3;
    layout.detail = ReportBand::of({ReportItem::value("TIPO", 0, 190)});
    return layout;
}

// Each manager takes two lines, with the captions given to the items themselves instead of a
// heading band. Positions and widths leave a small gap and share one right edge: the first line
// ends at 134 + 63 = 197 and the second at 126 + 71 = 197. A changed width means moving the items
// after it.
ReportLayout managersReport()
{
    ReportLayout layout;
    layout.title = "RELAÇÃO DE GESTORES E FISCAIS DE CONTRATO";
    ReportBand block;
    block.lines.append(ReportLine{{ReportItem::value("RESPONSAVEL", 0, 70, "Gestor/Fiscal").bolded(),
                                   ReportItem::value("FUNCAO", 72, 60, "Função"),
                                   ReportItem::value("UNIDADE", 134, 63, "Unidade de negócio")},
                                  {}});
    block.lines.append(ReportLine{{ReportItem::value("TELEFONE", 0, 35, "Telefone"),
                                   ReportItem::value("RAMAL", 37, 18, "Ramal"),
                                   ReportItem::value("CELULAR", 57, 35, "Celular"),
                                   ReportItem::value("MATRICULA", 94, 30, "Matrícula"),
                                   ReportItem::value("EMAIL", 126, 71, "E-mail")},
                                  {}});
    // With no heading band, this rule is what parts one manager's two lines from the next.
    block.ruleAbove = 0.2;
    layout.detail = block;
    return layout;
}

// Fills what the registers below have in common. Whatever a caller does not set afterwards keeps
// the default of RegisterDeclaration, such as module "DM2", the button text "Nova" and no guard on
// deletion.
RegisterDeclaration make(const QString& form, const QString& caption, const QString& dataset, const QString& table,
                         const QString& key, const QString& keyLabel, QList<ColumnRef> renames)
{
    RegisterDeclaration d;
    d.formName = form;
    d.caption = caption;
    d.dataset = dataset;
    d.table = table;
    d.key = key;
    d.keyLabel = keyLabel;
    d.renames = std::move(renames);
    return d;
}

// Long on purpose: every reference register's declaration in one list; each reads best beside the others.
QList<ReferenceRegister> build()
{
    QList<ReferenceRegister> list;

    RegisterDeclaration tipos = make("TForm3", "Cadastramento de Tipos de Contratos", "TblTipos", "TIPO", "TIPO",
                                     "Tipo de contrato", {{"REGISTRO", "TIPO"}});
    tipos.fields = {{"UTILIZAEMBARQUE", "Embarque", Kind::Check}};
    tipos.gridColumns = {{"TIPO", "Tipo de contrato"}, {"UTILIZAEMBARQUE", "Import"}};
    // Set as a hook because the controls do not exist while the list is being built. The editor is
    // tested for null before it is used.
    tipos.onBuild = [](CadastroPadrao& w) {
        if (QWidget* shipment = w.editor("UTILIZAEMBARQUE"))
            shipment->setToolTip("Ao marcar este campo o sistema permitirá o registro de informações do procedimento de "
                                 "importação.");
    };
    // Counts in the same column that a rename updates. With three contracts of the type the count
    // is 3 and the delete is refused with the text below; with none it is 0 and the guard lets it
    // pass.
    tipos.guardSql = "SELECT COUNT(TIPO) AS TOTAL FROM REGISTRO WHERE TIPO = ?";
    tipos.guardRefusal = "Existem contratos cadastrados para este tipo de contrato!";
    tipos.deleteQuestion = "Vai excluir este tipo";
    tipos.newRowDefaults = {{"UTILIZAEMBARQUE", "N"}};
    tipos.listReport.sql = "select TIPO from TIPO order by TIPO";
    tipos.listReport.layout = contractTypesReport();
    list.append({"Contrato", tipos});

    RegisterDeclaration tributos = make("TForm33", "Tributos", "TblTributos", "TRIBUTOS", "TRIBUTO", "Tributo",
                                        {{"TRIBCONTRATO", "TRIBUTO"}, {"TRIBENTIDADE", "TRIBUTO"}});
    tributos.fields = {{"PERCENTUAL", "Percentual", Kind::Number}};
    tributos.deleteQuestion = "Vai excluir este tributo ?";
    // The same two columns as in the renames: a tax still named there can be renamed, and the
    // copies follow, but it cannot be deleted.
    tributos.guardAlso = {{"TRIBCONTRATO", "TRIBUTO"}, {"TRIBENTIDADE", "TRIBUTO"}};
    tributos.newButtonText = "Novo";
    list.append({"Tributos", tributos});

    RegisterDeclaration tipoEntidade = make("TForm49", "Tipo de entidade", "tblTipoEntidade", "TIPOENTIDADE", "TIPO",
                                            "Tipo de entidade", {{"ENTIDADE", "TIPO"}});
    tipoEntidade.guardSql = "SELECT COUNT(TIPO) AS TOTAL FROM ENTIDADE WHERE TIPO = ?";
    tipoEntidade.guardRefusal = "Existem entidades cadastradas para este tipo!";
    tipoEntidade.deleteQuestion = "Vai excluir este tipo";
    tipoEntidade.newButtonText = "Novo";
    tipoEntidade.picker = RegisterPicker::ItemEscolhido;
    list.append({"Entidade", tipoEntidade});

    RegisterDeclaration gestores = make("TForm23", "Cadastramento de Gestores/Fiscais de Contratos", "TblGestores",
                                        "RESPONSAVEIS", "RESPONSAVEL", "Gestor/fiscal",
                                        {{"GESTORCONTRATO", "RESPONSAVEL"}});
    gestores.fields = {{"FUNCAO", "Função"},
                       {"MATRICULA", "Matrícula (quando aplicável)"},
                       {"TELEFONE", "Telefone"},
                       {"RAMAL", "Ramal"},
                       {"CELULAR", "Celular"},
                       {"EMAIL", "E-mail"},
                       {"ENVIAEMAIL", "Envia e-mail lembrete ?", Kind::Check},
                       {"FREQEMAIL", "Frequência (dias)", Kind::Number},
                       {"DATAUEMAIL", "Último e-mail lembrete", Kind::ReadOnly}};
    // These two columns show in the grid but have no field in the form, so their titles cannot
    // come from a field label.
    gestores.columnTitles = {{"UNIDADE", "Unidade de negócio"}, {"DATAALTERA", "Data de alteração"}};
    gestores.renameQuestion = "Modifica gestor em todos os registros para este que foi alterado";
    gestores.deleteQuestion = "Vai excluir este gestor";
    gestores.guardAlso = {{"GESTORCONTRATO", "RESPONSAVEL"}};
    // Only the flag is given to a new row, not the frequency. A frequency left empty is filled by
    // the check box handler or, at the latest, by onClose.
    gestores.newRowDefaults = {{"ENVIAEMAIL", "S"}};
    gestores.searchColumn = "RESPONSAVEL";
    gestores.newButtonText = "Novo";
    gestores.listReport.button = "Relação de gestores/fiscais";
    // managersReport() picks its values by column name, so each name used there must be selected
    // here; the order of the columns does not matter to it.
    gestores.listReport.sql = "select RESPONSAVEL, FUNCAO, UNIDADE, TELEFONE, RAMAL, EMAIL, MATRICULA, CELULAR "
                              "from RESPONSAVEIS order by RESPONSAVEL";
    gestores.listReport.layout = managersReport();
    gestores.onBuild = [](CadastroPadrao& w) {
        // The pointer is copied into the handlers below, which test it for null. They are
        // connected with the window as context, so they stop with it.
        Dataset* t = w.engine().table();
        // A manager given an e-mail gets the reminders unless told otherwise.
        if (auto* email = qobject_cast<QLineEdit*>(w.editor("EMAIL")))
            QObject::connect(email, &QLineEdit::editingFinished, &w, [t] {
                // Only an empty flag is filled. An "N" is an answer already given and stays, even
                // when the address is changed later.
                if (t && !t->isEmpty() && t->value("ENVIAEMAIL").toString().isEmpty()) {
                    t->edit();
                    t->setValue("ENVIAEMAIL", "S");
                }
            });
        // Ticking the reminders without a frequency gives one day at once, in the row in hand.
        if (auto* remind = qobject_cast<QCheckBox*>(w.editor("ENVIAEMAIL")))
            QObject::connect(remind, &QCheckBox::clicked, &w, [t] {
                // The clicked signal comes from the user's click and not from setChecked(), so
                // moving between rows does not set a frequency. The value is read from the
                // dataset, so the box must have written its "S" before this runs. edit() is called
                // only if the row is not already being edited.
                if (t && !t->isEmpty() && t->value("ENVIAEMAIL").toString() == QLatin1String("S")
                    && t->isNull("FREQEMAIL") && (t->isEditing() || t->edit()))
                    t->setValue("FREQEMAIL", 1);
            });
        QPushButton* clear = w.addButton("L", "Limpa", "Limpa a data do último e-mail enviado");
        QObject::connect(clear, &QPushButton::clicked, &w, [&w] { clearReminderDates(w.engine()); });
    };
    // Every manager who gets reminders has a frequency: one day when none was given.
    gestores.onClose = [](CadastroPadrao& w) {
        // Runs after the pending row was stored, so a row edited last is covered as well. A
        // manager with "S" and no frequency gets 1, one with "S" and 15 keeps 15, and one with "N"
        // is left alone.
        KeyTransaction::run(w.engine().database(),
                            {{"UPDATE RESPONSAVEIS SET FREQEMAIL = 1 WHERE ENVIAEMAIL = ? AND FREQEMAIL IS NULL", {"S"}}});
        // The update went straight to the table, so the dataset has to read its rows again to show
        // the new frequencies.
        if (Dataset* t = w.engine().table())
            t->refresh();
    };
    list.append({"Gestores/Fiscais de Contratos", gestores});

    RegisterDeclaration remunera = make("TForm25", "Forma de Pagamento", "TblRemunera", "REMUNERA", "FORMAREM",
                                        "Forma de pagamento", {{"REGISTRO", "FORMAREM"}});
    remunera.deleteQuestion = "Vai excluir esta  forma de remuneração ?";
    remunera.guardAlso = {{"REGISTRO", "FORMAREM"}};
    // A rename rewrites FORMAREM in REGISTRO, and a contract already loaded would otherwise go on
    // holding the old name.
    remunera.reloadContract = true;
    list.append({"Formas de pagamento", remunera});

    RegisterDeclaration indicadores = make("TForm27", "Cadastramento de indicadores financeiros", "tblIndicadores",
                                           "INDICADORES", "INDICADOR", "Indicador",
                                           {{"INDICACONTRATO", "INDICADOR"}, {"VARIACOES", "INDICADOR"}});
    indicadores.deleteQuestion = "Vai excluir este indicador ?";
    // The variations belong to the indicator, so they follow it both ways: renamed with it and
    // deleted with it. That is why VARIACOES is missing from the guard below, where the other
    // tables refuse the delete. An unused indicator with 12 variations goes together with its 12
    // rows.
    indicadores.deleteAlso = {"DELETE FROM VARIACOES WHERE INDICADOR = ?"};
    indicadores.guardAlso = {{"INDICACONTRATO", "INDICADOR"}, {"REGISTRO", "INDICADOR"}, {"REAJUSTES", "INDICADOR"}};
    indicadores.newButtonText = "Novo";
    // "Variações": the dated values of the indicator in hand, stored first when it is new.
    indicadores.onBuild = [](CadastroPadrao& w) {
        QPushButton* variations = w.addButton("Variações", "Variacoes");
        QObject::connect(variations, &QPushButton::clicked, &w, [&w] {
            Dataset* t = w.engine().table();
            // The order of the tests matters: post() is reached only for a row being edited, and a
            // failed post ends here, so that no variations are entered for an indicator that was
            // not stored.
            if (!t || t->isEmpty() || (t->isEditing() && !t->post()))
                return;
            const QString indicator = t->asString("INDICADOR");
            // The shared state may be absent, and the window does not depend on it: it gets the
            // indicator through its constructor.
            if (SharedState* state = w.engine().context().state)
                state->IndicadorAtual = indicator;
            // Lives on the stack, since exec() returns only after the window is closed and its
            // pending row was handled by done().
            IndicatorVariationsWindow window(indicator, w.module(), &w);
            window.exec();
        });
    };
    list.append({"Indicadores", indicadores});

    RegisterDeclaration documentos = make("TForm34", "Cadastramento de documentação e ações", "TblDocumentos",
                                          "DOCUMENTACAO", "DOCUMENTO", "Documento/ação",
                                          {{"DOCCONTRATO", "DOCUMENTO"}});
    documentos.deleteQuestion = "Vai excluir este documento ?";
    documentos.guardAlso = {{"DOCCONTRATO", "DOCUMENTO"}};
    documentos.searchColumn = "DOCUMENTO";
    documentos.newButtonText = "Novo(a)";
    list.append({"Documentação e ações", documentos});

    RegisterDeclaration garantias = make("TForm77", "Modalidades de garantias", "TblModalidade", "MODALIDADE",
                                         "MODALIDADE", "Modalidade", {{"GARANTIAS2", "MODALIDADE"}});
    garantias.deleteQuestion = "Vai excluir esta  modalidade";
    // Leaving the key edit stores the row at once: the guarantees window picks from this list.
    garantias.onKeyLeft = [](CadastroPadrao& w, RegisterKeyOutcome) {
        Dataset* t = w.engine().table();
        // The outcome of the key edit is not looked at; the row's own state decides. A row not
        // being edited, or one whose key is only blanks, is not stored.
        if (!t || !t->isEditing() || t->asString("MODALIDADE").trimmed().isEmpty())
            return;
        // A new row is stored even when it does not count as modified, while an existing row that
        // was opened for editing and not changed is left alone.
        if (t->state() != Dataset::State::Insert && !t->isModified())
            return;
        // Taken before the post, so that the same row can be found again by its key if storing or
        // re-sorting moves the current position.
        const QVariant key = t->value("MODALIDADE");
        if (t->post())
            t->locate("MODALIDADE", key);
    };
    garantias.guardAlso = {{"GARANTIAS2", "MODALIDADE"}};
    list.append({"Garantias", garantias});

    RegisterDeclaration checklist = make("TForm38", "Itens de check-list de contratos", "TblListaCheck", "ITENSCLIST",
                                         "DESCRICAO", "Item de check-list", {{"CHECKLIST", "DESCRICAO"}});
    checklist.deleteQuestion = "Vai excluir este item de check-list ?\rVai excluir em todos os contratos também.";
    // Takes the item out of the contracts' lists too, as the question warns. With no guard set, an
    // item in use does not refuse the delete.
    checklist.deleteAlso = {"DELETE FROM CHECKLIST WHERE DESCRICAO = ?"};
    checklist.searchColumn = "DESCRICAO";
    checklist.newButtonText = "Novo";
    list.append({"Itens para check-list do contrato", checklist});

    // The key has a different column name in each place: NATUREZADESP in REGISTRO but
    // NATUREZADESPESA in NOTAEMPENHO. The renames and the guards must keep to the name of the
    // table they address.
    RegisterDeclaration natureza = make("TForm53", "Cadastramento de natureza da despesa", "TblNatureza",
                                        "NATUREZADESPESA", "NATUREZADESP", "Natureza da despesa",
                                        {{"REGISTRO", "NATUREZADESP"}, {"NOTAEMPENHO", "NATUREZADESPESA"}});
    natureza.fields = {{"CODIGO", "Código"}};
    natureza.guardSql = "SELECT COUNT(NATUREZADESP) AS TOTAL FROM REGISTRO WHERE NATUREZADESP = ?";
    natureza.guardRefusal = "Existem contratos cadastrados para esta natureza de despesa!";
    natureza.deleteQuestion = "Vai excluir esta natureza da despesa ?";
    natureza.guardAlso = {{"NOTAEMPENHO", "NATUREZADESPESA"}};
    list.append({"Natureza da despesa", natureza});

    // The key column is DESCRICAO, while contracts hold its copy in a column called MOEDA, which
    // is also the name of this register's table.
    RegisterDeclaration moedas = make("TForm60", "Moedas", "TblMoedas", "MOEDA", "DESCRICAO", "Moeda",
                                      {{"REGISTRO", "MOEDA"}});
    moedas.fields = {{"PLURAL", "Plural", Kind::Upper}, {"SIMBOLO", "Símbolo", Kind::Upper}};
    moedas.deleteQuestion = "Vai excluir esta  moeda? ";
    moedas.guardAlso = {{"REGISTRO", "MOEDA"}};
    // An empty register starts with the national currency, stored when the window closes.
    moedas.onShow = [](CadastroPadrao& w) {
        Dataset* t = w.engine().table();
        if (!t)
            return;
        // The appended row is only filled here, not posted. Otherwise the window starts on the
        // first row, unless a row is being edited, because moving away would disturb it.
        if (t->isEmpty() && t->append()) {
            t->setValue("DESCRICAO", "REAL");
            t->setValue("PLURAL", "REAIS");
            t->setValue("SIMBOLO", "R$");
        } else if (!t->isEditing()) {
            t->first();
        }
    };
    list.append({"Moedas", moedas});

    // The key is the phase number, and contracts carry it in REGISTRO.ATIVO. Renumbering a phase
    // therefore changes the ATIVO of its contracts.
    RegisterDeclaration fases = make("TForm76", "Fases do contrato", "TblFases", "FASES", "NUMERO", "Nº Fase",
                                     {{"REGISTRO", "ATIVO"}});
    fases.integerKey = true;
    fases.fields = {{"FASE", "Fase"}, {"FASEPRECEDE", "Nº Fase Relativa", Kind::Number}};
    fases.columnTitles = {{"NOMEPRECEDE", "Fase Relativa"}};
    // Whole numbers to match integerKey. The refusal below names them as active, closed and
    // suspended; the onShow hook relies on 999 and the name handler on 0 and 1.
    fases.reservedKeys = {0LL, 1LL, 999LL};
    fases.reservedRenameRefusal = "Fases 0 , 1 e 999 reservadas para fase de contrato ativos, encerrados e suspenso.";
    fases.reservedDeleteRefusal = "Esta fase não pode ser excluída";
    fases.guardSql = "SELECT COUNT(*) AS TOTAL FROM REGISTRO WHERE ATIVO = ?";
    fases.guardRefusal = "Esta fase não pode ser excluída, pois existem contratos identificados nela.";
    // The contracts are counted before the user is asked, so nobody confirms the removal of a
    // phase that is then refused.
    fases.guardFirst = true;
    fases.deleteQuestion = "Vai excluir esta fase ?";
    fases.reloadContract = true;
    // The suspended phase is always there for the contracts that are put on hold.
    // The names of phases 0 and 1 (active, closed) stay as they are: a change is taken back.
    fases.onBuild = [](CadastroPadrao& w) {
        Dataset* t = w.engine().table();
        if (auto* name = qobject_cast<QLineEdit*>(w.editor("FASE")))
            QObject::connect(name, &QLineEdit::editingFinished, &w, [t] {
                // A new row is let through, as it has no stored name to go back to, and the null
                // test keeps a row without a number out of the comparison. Retitling phase 1 puts
                // its old name back, while phase 2 keeps the new one. Phase 999 is above the
                // limit, so its name may change.
                if (t && t->isEditing() && t->state() != Dataset::State::Insert && !t->isNull("NUMERO")
                    && t->asInteger("NUMERO") <= 1 && t->value("FASE") != t->oldValue("FASE"))
                    t->setValue("FASE", t->oldValue("FASE"));
            });
    };
    fases.onShow = [](CadastroPadrao& w) {
        Dataset* t = w.engine().table();
        // locate() both tests for the phase and moves to it, so on a register that has it the
        // window opens on phase 999 and nothing is written.
        if (!t || t->locate("NUMERO", 999))
            return;
        // Inserted directly into the table and not appended to the dataset, so the window does not
        // open with a row in edit. The refresh afterwards brings the new phase into the grid.
        KeyTransaction::run(w.engine().database(),
                            {{"INSERT INTO FASES (NUMERO, FASE) VALUES (?, ?)", {999, "Contrato SUSPENSO"}}});
        t->refresh();
    };
    list.append({"Fases do contrato", fases});

    RegisterDeclaration tipoGestor = make("TForm78", "Tipos de gestor/fiscal", "TblTipoGestor", "TIPOGESTOR", "TIPO",
                                          "Tipo de gestor/fiscal", {{"GESTORCONTRATO", "TIPOGESTOR"}});
    tipoGestor.deleteQuestion = "Vai excluir este tipo de gestor";
    // The same table as in the managers' guard but another column: there it names the person, here
    // the kind of manager.
    tipoGestor.guardAlso = {{"GESTORCONTRATO", "TIPOGESTOR"}};
    tipoGestor.newButtonText = "Novo";
    list.append({"Gestor/fiscal", tipoGestor});

    RegisterDeclaration localidades = make("TForm89", "Cadastramento de localidades", "TblLocalidades", "LOCALIDADES",
                                           "LOCALIDADE", "Localidade", {{"REGISTRO", "LOCAL"}});
    localidades.guardSql = "SELECT COUNT(LOCAL) AS TOTAL FROM REGISTRO WHERE LOCAL = ?";
    localidades.guardRefusal = "Existem contratos cadastrados para esta localidade!";
    localidades.deleteQuestion = "Vai excluir esta  localidade ?";
    list.append({"Localidades", localidades});

    RegisterDeclaration processos = make("TForm90", "Cadastramento de modalidade de processo licitatório",
                                         "TblProcessos", "PROCESSO", "PROCESSO", "Modalidade de licitação",
                                         {{"REGISTRO", "MODALIDADELICITA"}});
    // Its dataset is looked up in DM3; the other registers in this list stay with the default DM2.
    processos.module = "DM3";
    processos.deleteQuestion = "Vai excluir esta  modalidade ?";
    processos.guardAlso = {{"REGISTRO", "MODALIDADELICITA"}};
    list.append({"Licitação", processos});

    RegisterDeclaration eventos = make("TForm114", "Cadastro de eventos padrão para contratos", "TblEventosPadrao",
                                       "EVENTOSPADRAO", "EVENTO", "Evento", {{"EVENTOS", "ASSUNTO"}});
    eventos.fields = {{"PRAZO", "Prazo (em dias)", Kind::Number}, {"AUTOMATICO", "Padrão", Kind::Check}};
    // There is no guard and no deleteAlso here: a standard event can be deleted while EVENTOS
    // still has rows with its text, and those rows are not touched. A rename does reach them,
    // through ASSUNTO.
    eventos.deleteQuestion = "Vai excluir este evento padrão ?";
    eventos.newRowDefaults = {{"AUTOMATICO", "S"}};
    eventos.newButtonText = "Novo";
    list.append({"Eventos padrão", eventos});

    RegisterDeclaration plano = make("TForm120", "Plano de contas", "TblPlanoContas", "PLANOCONTAS", "IDENTIFICA",
                                     "Identificação", {{"PAGAMENTOS", "PLANOPAG"}});
    plano.fields = {{"DESCRICAO", "Descrição"}};
    plano.guardSql = "SELECT COUNT(PLANOPAG) AS TOTAL FROM PAGAMENTOS WHERE PLANOPAG = ?";
    plano.guardRefusal = "Existem pagamentos cadastrados para esta conta!";
    plano.deleteQuestion = "Vai excluir esta conta do plano de contas";
    // A double click only closes the window on the chosen row. Unlike the entity types above,
    // nothing is put into ItemEscolhido, so the opener has to read the row itself.
    plano.picker = RegisterPicker::CloseOnly;
    list.append({"Plano de contas", plano});

    return list;
}

} // namespace

namespace ReferenceRegisters {

// The list is built on the first call and kept until the program ends, so references into it stay
// valid. Its order is the order of the appends in build().
const QList<ReferenceRegister>& all()
{
    static const QList<ReferenceRegister> list = build();
    return list;
}

// Compares the whole name with case, and the first match wins, so form names must be unique in
// build(). "TForm60" gives the currencies, "tform60" an empty declaration. The result is a copy,
// and changing it leaves the shared list as it is.
RegisterDeclaration byForm(const QString& formName)
{
    for (const ReferenceRegister& r : all())
        if (r.declaration.formName == formName)
            return r.declaration;
    return {};
}

} // namespace ReferenceRegisters
