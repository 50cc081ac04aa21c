/*
 * Declares the business units register as plain data plus three callbacks that the register window
 * calls while it runs. The data names the table, the fields, the rename targets, the deletion
 * guard, the search and the printed list. The callbacks share one mark, a dynamic property on the
 * window: "Nova" sets it, showing the window clears it, and leaving the key edit reads it to
 * decide whether the row is a new unit to store and grant to all users. SEQUENCIA has its own
 * small button that opens it until the key edit is left again.
 */
#include "BusinessUnits.h"

#include "CadastroPadrao.h"
#include "binders/FieldBinder.h"
#include "data/DM2.h"
#include "db/Dataset.h"

#include <QPushButton>

namespace {

using Kind = RegisterField::Kind;
// Name of the window property that holds "I" from a click on "Nova" until the new unit is stored
// or its name turns out to be taken.
const char* const kNewUnit = "novaUnidade";

// Two columns of width 95 starting at 0 and 100, so a gap of 5 stays between them. The value names
// must match the columns selected by listReport.sql.
ReportLayout unitsReport()
{
    ReportLayout layout;
    layout.title = QStringLiteral("RELAÇÃO DE UNIDADES DE NEGÓCIOS");
    ReportItem unit = ReportItem::label(QStringLiteral("UNIDADE"), 0, 95);
    ReportItem manager = ReportItem::label(QStringLiteral("GERENTE"), 100, 95);
    unit.bold = manager.bold = true;
    layout.headings = ReportBand::of({unit, manager});
    layout.headings.ruleBelow = 0.3;
    layout.detail = ReportBand::of({ReportItem::value(QStringLiteral("UNIDADE"), 0, 95),
                                    ReportItem::value(QStringLiteral("GERENTE"), 100, 95)});
    return layout;
}

// Without a table dataset the editor has no binder, and the call does nothing.
void sequenceWritable(CadastroPadrao& w, bool writable)
{
    if (FieldBinder* b = w.binder(QStringLiteral("SEQUENCIA")))
        b->setReadOnly(!writable);
}

} // namespace

RegisterDeclaration businessUnitsDeclaration()
{
    RegisterDeclaration d;
    d.formName = QStringLiteral("TForm11");
    d.caption = QStringLiteral("Cadastramento de Unidades de Negócio");
    d.dataset = QStringLiteral("TblUnidade");
    d.table = QStringLiteral("UNIDADENEGOCIO");
    d.key = QStringLiteral("UNIDADE");
    d.keyLabel = QStringLiteral("Unidade");
    d.fields = {{"GERENTE", "Gerente (principal executivo)"},
                {"CODIGOUNIDADE", "Código Unidade", Kind::Upper},
                {"SEQUENCIA", "Sequência", Kind::Number},
                {"SEQAUTOMATICA", "Habilita seq automática", Kind::Check},
                {"TIPO", "Tipo de unidade", Kind::Combo,
                 "select Distinct(TIPO) AS TIPO From UNIDADENEGOCIO order By TIPO"},
                {"EMAILGESTOR", "E-mail"},
                {"ENVIAEMAILGESTOR", "Envia cópia e-mail para  gerente", Kind::Check},
                {"CNPJCPF", "CNPJ/CPF"},
                {"IERG", "Inscr Est / RG"},
                {"ENDERECO", "Endereço"},
                {"BAIRRO", "Bairro"},
                {"CIDADE", "Cidade"},
                {"ESTADO", "UF", Kind::Upper},
                {"CEP", "CEP"},
                {"TELEFONE", "Telefone"},
                {"FAX", "FAX"},
                {"SITE", "Site", Kind::Lower}};
    d.formColumns = 2;
    d.gridColumns = {{"UNIDADE", "Unidade de negócio"}, {"CNPJCPF", "CNPJ/CPF"}, {"GERENTE", "Gerente"},
                     {"CODIGOUNIDADE", "Código"}};
    d.lockable = true;
    // Pairs of table and column. NOTAEMPENHO stands twice because two of its columns name a unit,
    // and the same pairs return in guardAlso below.
    d.renames = {{"REGISTRO", "UNIDADENEGOCIO"},
                 {"COMPOSICAO2", "UNIDADEGESTORA"},
                 {"NOTAEMPENHO", "UG"},
                 {"NOTAEMPENHO", "UGR"},
                 {"RESTRITO", "UNIDADENEGOCIO"}};
    d.renameQuestion = QStringLiteral("Modifica Unidade de Negócios em todos os registros para este que foi alterado");
    d.reloadContract = true;
    d.guardSql = QStringLiteral("SELECT COUNT(UNIDADENEGOCIO) AS TOTAL FROM REGISTRO WHERE UNIDADENEGOCIO = ?");
    d.guardRefusal = QStringLiteral("Existem contratos cadastrados para esta Unidade!");
    // The unit's grants (RESTRITO) go with it; the other rows that name it keep it.
    d.guardAlso = {{"COMPOSICAO2", "UNIDADEGESTORA"}, {"NOTAEMPENHO", "UG"}, {"NOTAEMPENHO", "UGR"}};
    d.deleteQuestion = QStringLiteral("Vai excluir esta Unidade de Negócio");
    d.newRowDefaults = {{"SEQAUTOMATICA", "N"}, {"ENVIAEMAILGESTOR", "S"}};
    // Only the units granted to the user are found, whatever the case typed.
    d.searchSql = QStringLiteral("SELECT UNIDADE FROM UNIDADENEGOCIO WHERE (UPPER(UNIDADE) LIKE ?) "
                                 "AND UNIDADE IN (SELECT UNIDADENEGOCIO FROM RESTRITO WHERE USUARIO = ?) "
                                 "ORDER BY UNIDADE");
    d.searchUpper = true;
    d.searchByUser = true;
    d.note = QStringLiteral("Após cadastrar, a unidade de negócio  ficará acessível para todos os usuários, para "
                            "alterar acesse a tela de cadastramento de usuários.");
    d.listReport.button = QStringLiteral("Relação de unidades");
    d.listReport.sql = QStringLiteral("select UNIDADE, GERENTE from UNIDADENEGOCIO order by UNIDADE");
    d.listReport.layout = unitsReport();

    // Runs at the end of the window's constructor, when "Nova" already exists. The window's own
    // click handler was connected earlier, so the new row is begun before the mark is set.
    d.onBuild = [](CadastroPadrao& w) {
        if (auto* nova = w.findChild<QPushButton*>(QStringLiteral("Nova")))
            QObject::connect(nova, &QPushButton::clicked, &w, [&w] { w.setProperty(kNewUnit, QStringLiteral("I")); });
        QPushButton* a = w.addFieldButton(QStringLiteral("SEQUENCIA"), QStringLiteral("A"), QStringLiteral("LiberaSequencia"));
        QObject::connect(a, &QPushButton::clicked, &w, [&w] {
            if (!w.isLocked())
                sequenceWritable(w, true);
        });
    };
    // Clears a mark left over from an earlier showing, so an existing unit is not taken for a new
    // one.
    d.onShow = [](CadastroPadrao& w) { w.setProperty(kNewUnit, QString()); };
    // Called both when the focus leaves the key edit and when the window closes with the focus
    // still in it.
    d.onKeyLeft = [](CadastroPadrao& w, RegisterKeyOutcome outcome) {
        Dataset* t = w.engine().table();
        const bool isNew = w.property(kNewUnit).toString() == QLatin1String("I");
        if (isNew && outcome == RegisterKeyOutcome::NewKey && t) {
            // The unit is stored first; only a stored unit of its own is granted to everybody.
            if (t->post()) {
                if (auto* dm2 = qobject_cast<TDM2*>(w.module()))
                    dm2->LiberaUnidadeTodos();
                // Cleared only after a successful post: if the row was not stored, the mark stays
                // and the next leaving of the key can try again.
                w.setProperty(kNewUnit, QString());
            }
        } else if (isNew && outcome == RegisterKeyOutcome::Taken) {
            // The name was another unit's: the new row is gone and nobody gets anything.
            w.setProperty(kNewUnit, QString());
        }
        // Posting ends the edit state, so an unlocked window puts the row back in edit and the
        // user can go on to the other fields.
        if (t && !t->isEmpty() && !t->isEditing() && !w.isLocked())
            t->edit();
        // Unlocking the window opens SEQUENCIA along with the other bound fields; leaving the key
        // closes it until "A" is pressed.
        sequenceWritable(w, false);
    };
    return d;
}
