/*
 * Applies the rules that depend on the date and on the user: it switches contracts between open
 * and closed by end date, and turns the user's type and flags into a map of access per control.
 * The map is built in layers, first everything enabled, then the flags of users who are not
 * administrators, then the type "C" limits. Later layers only take access away, so their order
 * never gives back what an earlier one removed. Nothing here touches a widget; the caller applies
 * the map.
 */
#include "StartupRules.h"

#include "SharedState.h"
#include "db/SqlExec.h"

#include <QSqlQuery>

void EncerraVencidos(const QSqlDatabase& db, const QDate& today)
{
    // Each statement commits on its own; a failure of one does not stop the other.
    QSqlQuery q(db);
    // The cast drops a time of day, so a contract is still open on its last day: with today at 10
    // May, an end date of 10 May reopens and one of 9 May does not.
    q.prepare(QStringLiteral("UPDATE Registro SET Ativo=0 where (cast(DTFinal as date) >= :vdat) and  (DTFinal is not null) and (Ativo = 1)"));
    q.bindValue(QStringLiteral(":vdat"), today);
    Database::exec(q);
    // The date test is the exact opposite of the first one, so a row changed by the first
    // statement cannot be changed back by this one.
    q.prepare(QStringLiteral("UPDATE Registro SET Ativo=1 where (cast(DTFinal as date) < :vdat) and  (DTFinal is not null) and (Ativo = 0)"));
    q.bindValue(QStringLiteral(":vdat"), today);
    Database::exec(q);
}

bool mayUseCommitmentNotes(const SharedState& s)
{
    // Only an exact "S" grants the right; an empty flag refuses it.
    return s.PermissaoANE == QLatin1String("S");
}

QHash<QString, ControlAccess> VerificaRestricoes(const SharedState& s)
{
    QHash<QString, ControlAccess> a;
    // Every user starts with everything enabled.
    for (const char* name : {"Destrava", "Trava", "Novo (Ins)", "Exclui", "Aditivos (F3)", "Eventos (F4)",
                             "Reajustes (F5)", "Recursos (F6)", "Pagamentos (F7)", "Multas (F8)", "Avaliação (F9)",
                             "Garantias (F10)", "sBitBtn53", "Programação",
                             "Cadastramento de Unidades de Negócio", "Cadastramento de Entidades Contratuais",
                             "Cadastramento de Localidades de ação do contrato", "Alteração da fase do contrato",
                             "Tabelas", "Contrapartes", "Relatórios", "Configurações de administração",
                             "Produtos", "Brindes", "Consulta emails enviados para gestores e contatos",
                             "Relatórios/consultas gerenciais", "Substituição de Gestores de Contratos", "Licitação"})
        a.insert(QString::fromUtf8(name), {});
    // These two entries follow the notes right for every type, administrators included, and no
    // later step changes them.
    const bool notes = mayUseCommitmentNotes(s);
    a.insert(QStringLiteral("Notas de Empenho"), {notes, notes});
    a.insert(QStringLiteral("sBitBtn19"), {notes, notes});

    // Only an exact "N" disables, so an empty flag leaves the control enabled. The names must
    // match the keys above to the letter: operator[] would quietly add a misspelt one as a new
    // entry and leave the real control enabled.
    auto disableWhenN = [&](const QString& flag, std::initializer_list<const char*> names) {
        if (flag != QLatin1String("N"))
            return;
        for (const char* n : names)
            a[QString::fromUtf8(n)].enabled = false;
    };
    if (s.UsuarioTipo != QLatin1String("A")) {
        a[QStringLiteral("Configurações de administração")].enabled = false;
        disableWhenN(s.PermissaoAAD, {"Aditivos (F3)"});
        disableWhenN(s.PermissaoAEV, {"Eventos (F4)"});
        disableWhenN(s.PermissaoARE, {"Reajustes (F5)"});
        disableWhenN(s.PermissaoARC, {"Recursos (F6)"});
        disableWhenN(s.PermissaoAPA, {"Pagamentos (F7)"});
        disableWhenN(s.PermissaoAMU, {"Multas (F8)"});
        disableWhenN(s.PermissaoAVA, {"Avaliação (F9)"});
        disableWhenN(s.PermissaoAGA, {"Garantias (F10)"});
        disableWhenN(s.PermissaoCAC, {"Novo (Ins)", "Exclui"});
        disableWhenN(s.PermissaoAPR, {"Programação"});
        disableWhenN(s.PermissaoCRS, {"Relatórios"});
        disableWhenN(s.PermissaoCGS, {"Tabelas", "Contrapartes"});
        disableWhenN(s.PermissaoPRC, {"sBitBtn53"});
        // This flag works the other way round from those above: anything but "S" takes the entry
        // out of sight, and its enabled value stays true.
        a[QStringLiteral("Produtos")].visible = s.PermissaoCPR == QLatin1String("S");
    }
    // Type "C" has passed through the block above as well, so this adds to its flags. An "S" flag
    // does not help here: with PermissaoAAD at "S", "Aditivos (F3)" still ends up disabled.
    // Entries not named here, such as "Relatórios", keep what the flags gave them.
    if (s.UsuarioTipo == QLatin1String("C")) {
        for (const char* n : {"Destrava", "Trava", "Novo (Ins)", "Exclui", "Aditivos (F3)", "Eventos (F4)",
                              "Reajustes (F5)", "Recursos (F6)", "Pagamentos (F7)", "Multas (F8)", "Avaliação (F9)",
                              "Garantias (F10)", "sBitBtn53", "Programação", "Tabelas", "Contrapartes",
                              "Brindes", "Configurações de administração",
                              "Consulta emails enviados para gestores e contatos", "Relatórios/consultas gerenciais",
                              "Substituição de Gestores de Contratos", "Licitação"})
            a[QString::fromUtf8(n)].enabled = false;
    }
    return a;
}
