/*
 * Holds the work behind the contract's check list, apart from its window: reading the lists to
 * choose from, applying a choice, switching a status and describing the printout. Acrescenta reads
 * both lists directly from the database, while reconcile changes an open dataset and uses
 * difference to delete and add no more than needed, so rows that stay keep their dates and notes.
 * The contract is identified by the year, contract and entity held in SharedState.
 */
#include "CheckList.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/SharedState.h"

#include <QImage>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace CheckList {

// The sets give quick look-ups; the loops run over the lists to keep their order. Held {A, B} and
// wanted {B, C, C} give remove {A} and add {C}: the check on c.add drops the repeated C, which
// would otherwise be inserted twice.
Changes difference(const QStringList& held, const QStringList& wanted)
{
    const QSet<QString> heldSet(held.cbegin(), held.cend());
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());
    Changes c;
    for (const QString& name : held)
        if (!wantedSet.contains(name))
            c.remove << name;
    for (const QString& name : wanted)
        if (!heldSet.contains(name) && !c.add.contains(name))
            c.add << name;
    return c;
}

Lists Acrescenta(const QString& connectionName, const SharedState& state)
{
    Lists lists;
    // The false argument keeps Qt from opening a closed connection here. The two queries are
    // independent: if one cannot be prepared or run, its list stays empty and the other is still
    // tried.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.prepare(QStringLiteral("select DESCRICAO from ITENSCLIST where DESCRICAO not in (select DESCRICAO from CHECKLIST "
                                 "where ANO = :ANO and CONTRATO = :CONTRATO and ENTIDADE = :ENTIDADE) order by DESCRICAO"))) {
        q.bindValue(QStringLiteral(":ANO"), state.AnoAtual);
        q.bindValue(QStringLiteral(":CONTRATO"), state.ContratoAtual);
        q.bindValue(QStringLiteral(":ENTIDADE"), state.EntidadeAtual);
        if (Database::exec(q))
            while (q.next())
                lists.available << q.value(0).toString();
    }
    QSqlQuery c(db);
    c.setForwardOnly(true);
    if (c.prepare(QStringLiteral("select DESCRICAO from CHECKLIST where ANO = :ANO and CONTRATO = :CONTRATO "
                                 "and ENTIDADE = :ENTIDADE order by DESCRICAO"))) {
        c.bindValue(QStringLiteral(":ANO"), state.AnoAtual);
        c.bindValue(QStringLiteral(":CONTRATO"), state.ContratoAtual);
        c.bindValue(QStringLiteral(":ENTIDADE"), state.EntidadeAtual);
        if (Database::exec(c))
            while (c.next())
                lists.chosen << c.value(0).toString();
    }
    return lists;
}

bool reconcile(Dataset& rows, const QStringList& wanted, const SharedState& state)
{
    const QString description = QStringLiteral("DESCRICAO");
    if (rows.isEditing() && !rows.post())
        return false;
    QStringList held;
    for (int row = 0; row < rows.recordCount(); ++row)
        held << rows.value(row, rows.fieldIndex(description)).toString();
    const Changes changes = difference(held, wanted);
    bool ok = true;
    // Removals come before additions. Names that differ in case alone count as different, so such
    // a change is a removal and an addition, and in a database whose keys ignore case the old row
    // must go first.
    for (const QString& name : changes.remove) {
        // The row found is compared exactly before it is deleted, so a looser match by locate()
        // counts as a failure and deletes nothing.
        if (!rows.locate(description, name) || rows.value(description).toString() != name) {
            ok = false;
            continue;
        }
        // remove() stands first so that it still runs after an earlier failure.
        ok = rows.remove() && ok;
    }
    for (const QString& name : changes.add) {
        if (!rows.append()) {
            ok = false;
            continue;
        }
        rows.setValue(QStringLiteral("ANO"), state.AnoAtual);
        rows.setValue(QStringLiteral("CONTRATO"), state.ContratoAtual);
        rows.setValue(QStringLiteral("ENTIDADE"), state.EntidadeAtual);
        rows.setValue(description, name);
        // Cancelling drops the rejected row, so the next append does not start with it still in
        // edit.
        if (!rows.post()) {
            rows.cancel();
            ok = false;
        }
    }
    rows.first();
    return ok;
}

bool toggleStatus(Dataset& rows)
{
    if (rows.isEmpty() || !(rows.isEditing() || rows.edit()))
        return false;
    const bool done = rows.asString(QStringLiteral("STATUS")) == QLatin1String("S");
    return rows.setValue(QStringLiteral("STATUS"), done ? QStringLiteral("N") : QStringLiteral("S"));
}

ReportLayout reportLayout()
{
    ReportLayout l;
    l.title = QStringLiteral("CHECK-LIST DO CONTRATO");
    l.headings = ReportBand::of({ReportItem::label(QStringLiteral("ITEM"), 0, 110).bolded(),
                                 ReportItem::label(QStringLiteral("STATUS"), 112, 16).bolded(),
                                 ReportItem::label(QStringLiteral("DT PREVISTA"), 130, 30).bolded(),
                                 ReportItem::label(QStringLiteral("DT REALIZADA"), 162, 34).bolded()});
    l.headings.ruleBelow = 0.3;
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("DESCRICAO"), 0, 110).growing(),
                               ReportItem::value(QStringLiteral("STATUS"), 112, 16),
                               ReportItem::value(QStringLiteral("DATAPREV"), 130, 30).formatted(QStringLiteral("dd/mm/yyyy")),
                               ReportItem::value(QStringLiteral("DATAREAL"), 162, 34).formatted(QStringLiteral("dd/mm/yyyy"))});
    // The notes take a line of their own under the item. They start at 4 and are 192 wide, ending
    // at 196, the same edge as the last column (162 + 34).
    l.detail.lines.append(ReportLine{{ReportItem::value(QStringLiteral("OBSERVA"), 4, 192).rich()}});
    l.detail.ruleBelow = 0.1;
    return l;
}

ReportHeader reportHeader(const QString& connectionName, const SharedState& state)
{
    ReportHeader h;
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    // Without a settings row the company and logo stay empty, and the contract labels are still
    // filled in.
    if (Database::exec(q, QStringLiteral("select RAZAO, LOGO from CONFIGURA")) && q.next()) {
        h.company = q.value(0).toString();
        const QByteArray logo = q.value(1).toByteArray();
        if (!logo.isEmpty())
            h.logo = QImage::fromData(logo);
    }
    h.labels = {QStringLiteral("ANO: %1    CONTRATO: %2").arg(state.AnoAtual).arg(state.ContratoAtual),
                QStringLiteral("ENTIDADE: %1").arg(state.EntidadeAtual)};
    return h;
}

} // namespace CheckList
