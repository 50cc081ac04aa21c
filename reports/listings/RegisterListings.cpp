/*
 * Declares three register listings, contractual entities, their contacts and the business units,
 * and hands them over as one module table. Each listing function fills a declaration with the
 * pieces of its SQL, its messages, its printed layout from the matching report function and its
 * spreadsheet columns; the entity and contact listings add filters. Field names are the link
 * between these parts, so a column renamed in a select must be renamed in the layout and sheet as
 * well. Entities also need a preparatory write: their window is made by a function that first
 * fills in missing registry rows, because the listing's join would otherwise drop those entities.
 */
#include "RegisterListings.h"
#include "ListingItems.h"
#include "db/SqlExec.h"

#include <QSqlQuery>
#include <array>

using listing::listText;

namespace {

using F = ListingFilter;

// Fixed bold text. Left and width are millimetres; the layouts below leave 1 mm between
// neighbours, so an item at 0 with width 60 is followed by one at 61.
ReportItem caption(const QString& text, double left, double width)
{
    return ReportItem::label(text, left, width).bolded();
}

// A field's value that carries its own caption, for blocks without a separate heading row. The
// text comes second here but last in ReportItem::value, so mind the order when replacing one call
// by the other.
ReportItem captioned(const QString& field, const QString& text, double left, double width)
{
    return ReportItem::value(field, left, width, text);
}

// Turns triples of field, heading and Excel heading into sheet columns. Every column is declared
// as text, including codes such as CEP and CNPJ/CPF, so none of them is declared a number. The
// callers pass plain literals, which Qt converts to QString as UTF-8; the accented headings depend
// on this file being saved in that encoding.
QVector<SheetColumn> textColumns(const QVector<std::array<QString, 3>>& columns)
{
    QVector<SheetColumn> out;
    // The third element is empty for most columns. Where the two headings differ it carries the
    // other wording: ESTADOCOBRA gives "UF de cobrança" as heading and "UF cobrança" as excel.
    for (const auto& [field, heading, excel] : columns)
        out.append({field, heading, SheetValue::Text, excel});
    return out;
}

// One block per entity: a two-line header with its identity, then address, billing address,
// remarks and, on request, contacts. The full-width lines end at 197 mm, for example 152 + 45 in
// the header and 177 + 20 in the address line, so widening one item means taking the space from
// another.
ReportLayout entitiesReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE ENTIDADES CADASTRADAS");
    r.titlePointSize = 10;
    ReportGroup entity;
    // Grouping needs the rows of one entity next to each other, which the order clause of
    // entitiesListing provides.
    entity.field = QStringLiteral("ENTIDADE");
    // These two lines carry no condition of their own, unlike the detail lines, which each depend
    // on a filled field. Telephone and fax sit on the address line and so follow ENDERECO; a row
    // added by completeEntityRegistry has "N/C" there and therefore still prints that line.
    entity.header.lines = {
        ReportLine{{captioned(QStringLiteral("ENTIDADE"), QStringLiteral("ENTIDADE"), 0, 110).bolded(),
                    captioned(QStringLiteral("TIPO"), QStringLiteral("TIPO "), 111, 40),
                    captioned(QStringLiteral("CNPJCPF"), QStringLiteral("CNPJ/CPF"), 152, 45)},
                   {}},
        ReportLine{{captioned(QStringLiteral("IERG"), QStringLiteral("INSCR. EST. / RG"), 0, 40),
                    captioned(QStringLiteral("TIPODOC"), QStringLiteral("TIPO DE TRIBUTAÇÃO"), 41, 60),
                    captioned(QStringLiteral("SITE"), QStringLiteral("SITE"), 102, 95)},
                   {}},
    };
    entity.header.ruleAbove = 0.3;
    r.groups = {entity};
    // Each block only when it has something to show.
    r.detail.lines = {
        // A telephone number "(61) 99999-8888" needs its 20 mm; the address gives them.
        ReportLine{{captioned(QStringLiteral("ENDERECO"), QStringLiteral("ENDEREÇO"), 0, 61),
                    captioned(QStringLiteral("BAIRRO"), QStringLiteral("BAIRRO"), 62, 32),
                    captioned(QStringLiteral("CIDADE"), QStringLiteral("CIDADE"), 95, 35),
                    captioned(QStringLiteral("ESTADO"), QStringLiteral("UF"), 131, 8),
                    captioned(QStringLiteral("CEP"), QStringLiteral("CEP"), 140, 15),
                    captioned(QStringLiteral("TELEFONE"), QStringLiteral("TELEFONE"), 156, 20),
                    captioned(QStringLiteral("FAX"), QStringLiteral("FAX"), 177, 20)},
                   ReportCondition::filled(QStringLiteral("ENDERECO"))},
        ReportLine{{captioned(QStringLiteral("ENDERECOCOBRA"), QStringLiteral("ENDEREÇO DE COBRANÇA"), 0, 61),
                    captioned(QStringLiteral("BAIRRCOBRA"), QStringLiteral("BAIRRO"), 62, 32),
                    captioned(QStringLiteral("CIDADECOBRA"), QStringLiteral("CIDADE"), 95, 35),
                    captioned(QStringLiteral("ESTADOCOBRA"), QStringLiteral("UF"), 131, 8),
                    captioned(QStringLiteral("CEPCOBRA"), QStringLiteral("CEP"), 140, 15)},
                   ReportCondition::filled(QStringLiteral("ENDERECOCOBRA"))},
        ReportLine{{caption(QStringLiteral("OBSERVAÇÕES"), 0, 60)}, ReportCondition::filled(QStringLiteral("OBSERVACOES"))},
        ReportLine{{ReportItem::value(QStringLiteral("OBSERVACOES"), 0, 197).rich()},
                   ReportCondition::filled(QStringLiteral("OBSERVACOES"))},
    };
    // The contacts come from a second query, tied to the current entity by ENTIDADE. "Contatos"
    // must match the source name in subListSources of entitiesListing, and "IncluirContatos" the
    // option name given there both to the check box and to the source.
    ReportSubList contacts;
    contacts.source = QStringLiteral("Contatos");
    contacts.keys = {QStringLiteral("ENTIDADE")};
    contacts.condition = ReportCondition::option(QStringLiteral("IncluirContatos"));
    contacts.title = ReportBand::of({caption(QStringLiteral("CONTATOS DA ENTIDADE"), 0, 80)});
    contacts.detail = ReportBand::of({captioned(QStringLiteral("NOME"), QStringLiteral("Nome"), 5, 50),
                                      captioned(QStringLiteral("FUNCAO"), QStringLiteral("Função"), 56, 35),
                                      captioned(QStringLiteral("EMAIL"), QStringLiteral("Email"), 92, 55),
                                      captioned(QStringLiteral("TELEFONE"), QStringLiteral("Telefone"), 148, 24),
                                      captioned(QStringLiteral("CELULAR"), QStringLiteral("Celular"), 173, 24)});
    r.subLists = {contacts};
    return r;
}

// Contacts grouped under their entity. The column captions are part of the group header, so they
// are repeated for each entity instead of standing once as page headings.
ReportLayout contactsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTATOS DE ENTIDADES CONTRATUAIS");
    r.titlePointSize = 10;
    ReportGroup entity;
    entity.field = QStringLiteral("ENTIDADE");
    entity.header.lines = {
        ReportLine{{caption(QStringLiteral("ENTIDADE:"), 0, 20), ReportItem::value(QStringLiteral("ENTIDADE"), 21, 170).bolded()},
                   {}},
        ReportLine{{caption(QStringLiteral("NOME"), 0, 60), caption(QStringLiteral("TELEFONE"), 61, 30),
                    caption(QStringLiteral("CELULAR"), 92, 30), caption(QStringLiteral("EMAIL"), 123, 74)},
                   {}},
    };
    entity.header.ruleAbove = 0.3;
    r.groups = {entity};
    // Left edges and widths repeat those of the captions in the group header (0, 61, 92, 123);
    // change both together or the columns no longer line up.
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("NOME"), 0, 60),
                               ReportItem::value(QStringLiteral("TELEFONE"), 61, 30),
                               ReportItem::value(QStringLiteral("CELULAR"), 92, 30),
                               ReportItem::value(QStringLiteral("EMAIL"), 123, 74)});
    return r;
}

// A flat table without groups, so its captions are in the headings band. The landscape page allows
// lines up to 284 mm (152 + 132), and headings and detail must keep the same positions.
ReportLayout unitsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE UNIDADES DE NEGÓCIO");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({caption(QStringLiteral("CÓDIGO"), 0, 30), caption(QStringLiteral("UNIDADE"), 31, 120),
                                 caption(QStringLiteral("GERENTE"), 152, 132)});
    r.headings.ruleBelow = 0.2;
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("CODIGOUNIDADE"), 0, 30),
                               ReportItem::value(QStringLiteral("UNIDADE"), 31, 120),
                               ReportItem::value(QStringLiteral("GERENTE"), 152, 132)});
    r.detail.pointSize = 9;
    return r;
}

} // namespace

// Returns the number of rows added, 0 when every entity already had one, or -1 when the statement
// fails; Qt also gives -1 when the driver cannot tell the count. Running it again is harmless,
// since entities completed earlier no longer match.
int completeEntityRegistry(const QSqlDatabase& db)
{
    // One "N/C" row for each entity without its registry data, so that every entity is listed.
    QSqlQuery q(db);
    // With entities A, B and C and registry rows for A and C, this inserts only B and the function
    // returns 1. Columns other than ENTIDADE and ENDERECO are left to the table's defaults.
    if (!Database::exec(q, QStringLiteral("insert into DADOSENTIDADE (ENTIDADE, ENDERECO) select ENTIDADE, 'N/C' from ENTIDADE "
                               "where ENTIDADE not in (select ENTIDADE from DADOSENTIDADE)")))
        return -1;
    return q.numRowsAffected();
}

// TIPO, used by the report and the sheet, comes through Entidade.*; the other registry fields are
// named one by one, so a new DadosEntidade column must be added to the select before a layout can
// use it.
ListingDeclaration entitiesListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm65");
    d.caption = QStringLiteral("Relação de entidades contratuais");
    d.panelTitle = QStringLiteral("RELAÇÃO DE ENTIDADES CONTRATUAIS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qEntidades");
    // The registry data's own columns, so that ENTIDADE comes once.
    d.select = QStringLiteral(
        "select Entidade.*, DadosEntidade.NOMEFANTASIA, DadosEntidade.CODIGO, DadosEntidade.CNPJCPF, DadosEntidade.IERG, "
        "DadosEntidade.ENDERECO, DadosEntidade.BAIRRO, DadosEntidade.CIDADE, DadosEntidade.ESTADO, DadosEntidade.CEP, "
        "DadosEntidade.TELEFONE, DadosEntidade.FAX, DadosEntidade.ENDERECOCOBRA, DadosEntidade.BAIRRCOBRA, "
        "DadosEntidade.CIDADECOBRA, DadosEntidade.ESTADOCOBRA, DadosEntidade.CEPCOBRA, DadosEntidade.OBSERVACOES, "
        "DadosEntidade.TIPODOC, DadosEntidade.SITE from entidade, DadosEntidade");
    // An inner join: an entity without a DadosEntidade row does not appear at all, which is why
    // makeEntitiesWindow completes the registry first.
    d.where = QStringLiteral(" where (Entidade.Entidade=DadosEntidade.Entidade)");
    d.order = QStringLiteral(" order by Entidade.Entidade");
    d.restriction = UnitRestriction::None;
    // The check box adds no condition to the query; its option name switches the contacts
    // sub-list.
    d.filters = {F::option(QStringLiteral("CheckBox2"), QStringLiteral("Incluir contatos na relação"),
                           QStringLiteral("IncluirContatos"))};
    d.messages.empty = QStringLiteral("Nenhuma entidade cadastrada");
    d.messages.emptyStopsPrint = true;
    d.messages.emptyStopsExport = true;
    d.report = entitiesReport();
    d.reportLabels = [](const ListingDeclaration&, const ListingState&) { return QStringList(); };
    // Reads the contacts of all entities, sorted by entity and then name; the sub-list's key picks
    // those of the entity being printed. The last string names the option this source belongs to.
    d.subListSources = {{QStringLiteral("Contatos"), QStringLiteral("select * From Contatos Order By Entidade, Nome"),
                         QStringLiteral("IncluirContatos")}};
    d.sheetTitle = QStringLiteral("Quorvane - Entidades Contratuais");
    d.sheetColumns = textColumns({{"ENTIDADE", "Entidade", {}},
                                  {"ENDERECO", "Endereço", {}},
                                  {"BAIRRO", "Bairro", {}},
                                  {"CIDADE", "Cidade", {}},
                                  {"ESTADO", "UF", {}},
                                  {"CEP", "CEP", {}},
                                  {"CNPJCPF", "CNPJ/CPF", {}},
                                  {"IERG", "Inscr Est/RG", {}},
                                  {"TIPO", "Tipo de entidade", {}},
                                  {"TIPODOC", "Tipo de tributação", {}},
                                  {"TELEFONE", "Telefone", {}},
                                  {"FAX", "FAX", {}},
                                  {"ENDERECOCOBRA", "Endereço de cobrança", {}},
                                  {"BAIRRCOBRA", "Bairro de cobrança", {}},
                                  {"CIDADECOBRA", "Cidade de cobrança", {}},
                                  {"ESTADOCOBRA", "UF de cobrança", "UF cobrança"},
                                  {"CEPCOBRA", "Cep de cobranças", "Cep cobrança"}});
    d.sheetLines = [](const ListingDeclaration&, const ListingState&, SheetLayout) { return QStringList{QString()}; };
    d.sheetBlankRowInCalc = false;
    return d;
}

// Contacts narrowed by entity, expense nature and contract type. The last two are not columns
// taken from the contact: they are looked up in Registro through the contact's entity.
ListingDeclaration contactsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm66");
    d.caption = QStringLiteral("Relação de Contatos");
    d.panelTitle = QStringLiteral("RELAÇÃO DE CONTATOS");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qContatos");
    d.select = QStringLiteral("select * From Contatos");
    // Leaves out contacts without a name, and also gives the filter clauses, which begin with
    // "and", a where to follow. Removing it would break the statement as soon as a filter is
    // applied.
    d.where = QStringLiteral(" where (Nome is not null) ");
    d.order = QStringLiteral(" order By Entidade, Nome");
    d.restriction = UnitRestriction::None;
    // Each clause's placeholder must equal the parameter name after it, as :natureza and
    // "natureza". The Registro conditions use a subquery rather than a join, so a contact whose
    // entity has three matching contracts is still listed once. With both nature and type chosen,
    // the two subqueries are independent: one contract may satisfy the first and another the
    // second.
    d.filters = {
        F::list(QStringLiteral("ComboBox1"), QStringLiteral("Entidade"), QStringLiteral("Todas as entidades"),
                QStringLiteral("select ENTIDADE from Entidade order by Entidade"), QStringLiteral(" and (Entidade = :vEntidade) "),
                QStringLiteral("vEntidade"), 1, QStringLiteral("SpeedButton1")),
        F::list(QStringLiteral("ComboBox2"), QStringLiteral("Natureza da despesa"), QStringLiteral("Todas as naturezas de despesa"),
                QStringLiteral("select NATUREZADESP from NATUREZADESPESA order by NaturezaDesp"),
                QStringLiteral(" and ENTIDADE in (Select ENTIDADE From Registro where NaturezaDesp = :natureza)"),
                QStringLiteral("natureza"), 3, QStringLiteral("SpeedButton2")),
        F::list(QStringLiteral("ComboBox3"), QStringLiteral("Tipo de contrato"), QStringLiteral("Todos os tipos"),
                QStringLiteral("select TIPO from TIPO order by tipo"),
                QStringLiteral(" and ENTIDADE in (Select ENTIDADE From Registro where Tipo = :tipo)"), QStringLiteral("tipo"), 5,
                QStringLiteral("SpeedButton3")),
    };
    d.messages.empty = QStringLiteral("Nenhuma contato cadastrado");
    d.messages.emptyToldOnPrint = false;
    d.messages.emptyStopsExport = true;
    d.report = contactsReport();
    // Shared by the report and the sheet so that both describe the same choices; just the wording
    // before the entity differs, "Entidades: " in print and "Entidade: " in the sheet. It captures
    // nothing and is copied into both callbacks, which therefore remain valid after this function
    // returns.
    auto lines = [](const ListingDeclaration& decl, const ListingState& s, const QString& entity) {
        return QStringList{entity + listText(decl, s, QStringLiteral("ComboBox1")),
                           QStringLiteral("Natureza da despesa: ") + listText(decl, s, QStringLiteral("ComboBox2")),
                           QStringLiteral("Tipo de contrato: ") + listText(decl, s, QStringLiteral("ComboBox3"))};
    };
    d.reportLabels = [lines](const ListingDeclaration& decl, const ListingState& s) {
        return lines(decl, s, QStringLiteral("Entidades: "));
    };
    d.sheetTitle = QStringLiteral("Quorvane - Contatos");
    d.sheetColumns = textColumns({{"ENTIDADE", "Entidade", {}},
                                  {"NOME", "Contato", {}},
                                  {"TELEFONE", "Telefone", {}},
                                  {"CELULAR", "Celular", {}},
                                  {"EMAIL", "Email", {}}});
    d.sheetLines = [lines](const ListingDeclaration& decl, const ListingState& s, SheetLayout) {
        return lines(decl, s, QStringLiteral("Entidade: "));
    };
    d.sheetBlankRowInCalc = false;
    return d;
}

// Unlike the other two listings, this one is limited by user and offers no filters.
ListingDeclaration unitsListing()
{
    ListingDeclaration d;
    d.formName = QStringLiteral("TForm67");
    d.caption = QStringLiteral("Relação de Unidades de negócio");
    d.panelTitle = QStringLiteral("RELAÇÃO DE UNIDADES DE NEGÓCIO");
    d.printCaption = QStringLiteral("Imprimir");
    d.queryName = QStringLiteral("qUnidades");
    d.select = QStringLiteral("Select * From UnidadeNegocio ");
    d.order = QStringLiteral(" order By Unidade");
    // The user's own units, administrators included.
    d.restriction = UnitRestriction::Everyone;
    // This clause brings its own "where", as the declaration sets none; if a where is ever added,
    // this must become an "and". A user without rows in RESTRITO gets an empty listing.
    d.restrictionClause = QStringLiteral(" where UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)");
    d.messages.empty = QStringLiteral("Nenhuma Unidade de Negócio cadastrada");
    d.messages.emptyToldOnPrint = false;
    d.messages.emptyStopsExport = true;
    d.report = unitsReport();
    d.reportLabels = [](const ListingDeclaration&, const ListingState&) { return QStringList(); };
    d.sheetTitle = QStringLiteral("Quorvane - Unidades de Negócio");
    d.sheetColumns = textColumns({{"CODIGOUNIDADE", "Código", {}}, {"UNIDADE", "Unidade", {}}, {"GERENTE", "Gerente", {}}});
    d.sheetLines = [](const ListingDeclaration&, const ListingState&, SheetLayout) { return QStringList{QString()}; };
    d.sheetBlankRowInCalc = false;
    return d;
}

// The registry must be completed before the window exists, so that its query already finds the
// added rows. The result is not used: if the insert fails the window is still made and lists the
// entities that have a registry row.
std::unique_ptr<ListingReportWindow> makeEntitiesWindow(SharedState& state, const QString& connection, QWidget* owner)
{
    // The false keeps Qt from opening the connection here, so it must already be open under this
    // name.
    completeEntityRegistry(QSqlDatabase::database(connection, false));
    return std::make_unique<ListingReportWindow>(entitiesListing(), state, connection, owner);
}

// The form names repeat the formName set in each declaration and must stay equal to them. Entities
// alone supply a window function, because of the registry step; the other two leave that place
// empty.
ListingModule registerListings()
{
    return {
        {QStringLiteral("TForm65"), QStringLiteral("Entidades contratuais"), &entitiesListing, &makeEntitiesWindow},
        {QStringLiteral("TForm66"), QStringLiteral("Contatos"), &contactsListing, {}},
        {QStringLiteral("TForm67"), QStringLiteral("Unidades de Negócio"), &unitsListing, {}},
    };
}
