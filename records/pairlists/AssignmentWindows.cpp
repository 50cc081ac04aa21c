/*
 * Fills the declarations that turn the one generic pair-of-lists window into three concrete ones:
 * contacts of a contract, managers and inspectors of a contract, taxes of an entity. Each
 * declaration is plain data plus a few callbacks; the create functions hand it to PairListWindow,
 * whose PairListLinks opens the linked table and runs the statement for the left list. The column
 * names given here must exist in the linked table, since they are used for filtering, ordering,
 * binding and inserting.
 */
#include "AssignmentWindows.h"

#include "PairListWindow.h"

PairListDeclaration contractContactsDeclaration()
{
    PairListDeclaration d;
    d.formName = QStringLiteral("TForm17");
    d.caption = QStringLiteral("Contatos para este Contrato");
    d.leftCaption = QStringLiteral("CONTATOS DA ENTIDADE");
    d.rightCaption = QStringLiteral("CONTATO PARA ESTE CONTRATO");
    d.hintLines = {QStringLiteral("Crie os contatos no cadastramento de"),
                   QStringLiteral("Entidades/Dados da Entidade, após"),
                   QStringLiteral("selecione os contatos para este Contrato.")};
    d.detailsTitle = QStringLiteral("INFORMAÇÕES DO CONTATO");
    // The placeholder narrows the names to the entity in hand. PairListLinks::refresh binds it
    // because the statement names it; the first column of the result is what the left list shows.
    d.availableSql = QStringLiteral("select NOME from CONTATOS where ENTIDADE = :ENTIDADE order by ENTIDADE, NOME");
    d.linkedTable = QStringLiteral("CONTATOREG");
    d.nameColumn = QStringLiteral("CONTATO");
    d.nameTitle = QStringLiteral("Contato");
    // The two callbacks work as a pair: PairListLinks calls the first before the linked rows are
    // opened and the second straight after, handing it a function that returns the connection.
    d.declareFields = [](Dataset& rows) { ContractFields::declareContactFields(rows); };
    d.installFields = [](Dataset& rows, ContractFields::DatabaseSource db) { ContractFields::installContactFields(rows, std::move(db)); };
    d.details = {{QStringLiteral("FUNÇÃO"), QStringLiteral("FUNCAO")},
                 {QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE")},
                 {QStringLiteral("RAMAL"), QStringLiteral("RAMAL")},
                 {QStringLiteral("E-MAIL"), QStringLiteral("EMAIL")},
                 {QStringLiteral("CELULAR"), QStringLiteral("CELULAR")}};
    return d;
}

// Here the left list is the whole register, the same for each contract, so the statement has no
// placeholder. The links still hang on the default scope of year, contract and entity.
PairListDeclaration contractManagersDeclaration()
{
    PairListDeclaration d;
    d.formName = QStringLiteral("TForm24");
    d.caption = QStringLiteral("Gestores e fiscais para o contrato");
    d.leftCaption = QStringLiteral("GESTORES/FISCAIS CADASTRADOS");
    d.rightCaption = QStringLiteral("GESTOR/FISCAL PARA ESTE CONTRATO");
    d.hintLines = {QStringLiteral("Crie os gestores/fiscais no"),
                   QStringLiteral("cadastramento de Gestores/Fiscais,"),
                   QStringLiteral("após selecione-os para este Contrato.")};
    d.detailsTitle = QStringLiteral("INFORMAÇÕES SOBRE O GESTOR/FISCAL");
    d.availableSql = QStringLiteral("select RESPONSAVEL from RESPONSAVEIS order by RESPONSAVEL");
    d.linkedTable = QStringLiteral("GESTORCONTRATO");
    d.nameColumn = QStringLiteral("RESPONSAVEL");
    d.nameTitle = QStringLiteral("Gestor/Fiscal");
    // A new link starts as a manager: link() writes "G" into TIPO, and the designation panel then
    // opens with "Gestor" checked.
    d.insertDefaults = {{QStringLiteral("TIPO"), QStringLiteral("G")}};
    d.declareFields = [](Dataset& rows) { ContractFields::declareManagerFields(rows); };
    d.installFields = [](Dataset& rows, ContractFields::DatabaseSource db) { ContractFields::installManagerFields(rows, std::move(db)); };
    // The label TIPO shows the field DESCREVETIPO, not the column TIPO itself; the raw letter is
    // changed through the radio buttons of the designation panel.
    d.details = {{QStringLiteral("FUNÇÃO"), QStringLiteral("FUNCAO")},
                 {QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE")},
                 {QStringLiteral("RAMAL"), QStringLiteral("RAMAL")},
                 {QStringLiteral("CELULAR"), QStringLiteral("CELULAR")},
                 {QStringLiteral("TIPO"), QStringLiteral("DESCREVETIPO")},
                 {QStringLiteral("DESCRIÇÃO DA FUNÇÃO"), QStringLiteral("TIPOGESTOR")},
                 {QStringLiteral("PORTARIA"), QStringLiteral("PORTARIA")},
                 {QStringLiteral("DT PORTARIA"), QStringLiteral("DTPORTARIA")},
                 {QStringLiteral("ÚLT. LEMBRETE"), QStringLiteral("DATAUEMAIL")},
                 {QStringLiteral("MATRÍCULA"), QStringLiteral("MATRICULA")},
                 {QStringLiteral("E-MAIL"), QStringLiteral("EMAIL")}};
    d.designationPanel = true;
    d.registerButton = QStringLiteral("Cadastrar gestor/fiscal");
    return d;
}

PairListWindow* createContractContactsWindow(SharedState& state, const QString& connectionName, QWidget* parent)
{
    // The declaration is a temporary that ends with this statement. That is enough, because
    // PairListLinks keeps its own copy and the window reads that one after construction.
    return new PairListWindow(contractContactsDeclaration(), state, connectionName, parent);
}

PairListWindow* createContractManagersWindow(SharedState& state, const QString& connectionName, QWidget* parent)
{
    return new PairListWindow(contractManagersDeclaration(), state, connectionName, parent);
}

PairListDeclaration entityTaxesDeclaration()
{
    PairListDeclaration d;
    d.formName = QStringLiteral("TForm39");
    d.caption = QStringLiteral("Tributos da entidade");
    d.title = QStringLiteral("IDENTIFICAÇÃO DE TRIBUTOS DA ENTIDADE");
    d.leftCaption = QStringLiteral("TRIBUTOS CADASTRADOS");
    d.rightCaption = QStringLiteral("TRIBUTOS PARA ESTA ENTIDADE");
    d.hintLines = {QStringLiteral("Crie os tributos no cadastramento "), QStringLiteral("de tributos, após selecione os "),
                   QStringLiteral("tributos para esta entidade.")};
    d.availableSql = QStringLiteral("select TRIBUTO from TRIBUTOS order by TRIBUTO");
    d.linkedTable = QStringLiteral("TRIBENTIDADE");
    d.nameColumn = QStringLiteral("TRIBUTO");
    // Replaces the default three scope columns, so a tax link is filtered and inserted by entity
    // alone and is the same whichever contract is in hand. The contract header is switched off to
    // match, and with no details declared the details panel stays disabled.
    d.scopeColumns = {QStringLiteral("ENTIDADE")};
    d.contractHeader = false;
    d.registerButton = QStringLiteral("Tributos");
    return d;
}

PairListWindow* createEntityTaxesWindow(SharedState& state, const QString& connectionName, QWidget* parent)
{
    return new PairListWindow(entityTaxesDeclaration(), state, connectionName, parent);
}
