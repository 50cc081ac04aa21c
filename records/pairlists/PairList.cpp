/*
 * Keeps the links between one contract or entity and the names of a register. The constructor
 * fixes the scope values and prepares the linked table; refresh reads the linked names and then
 * the register, and subtracts the first from the second. Linking and unlinking first settle a
 * pending edit, then change one row, and end in a refresh so that both name lists follow the
 * table.
 */
#include "PairList.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/SharedState.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSet>

QStringList availableNames(const QStringList& candidates, const QStringList& linked)
{
    // The set makes each lookup cheap on long registers. A name linked once removes all its copies
    // from the candidates, while repeated names that are not linked stay repeated.
    const QSet<QString> taken(linked.cbegin(), linked.cend());
    QStringList out;
    for (const QString& name : candidates)
        if (!taken.contains(name))
            out << name;
    return out;
}

namespace {
const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");
}

PairListLinks::PairListLinks(const PairListDeclaration& declaration, const SharedState& state,
                             const QString& connectionName)
    : m_decl(declaration), m_connection(connectionName)
{
    // The scope is copied once; if the shared state moves to another contract later, this object
    // keeps working on the one it was built for.
    m_anoValue = state.AnoAtual;
    m_contrato = state.ContratoAtual;
    m_entidade = state.EntidadeAtual;
    m_linked = new TableDataset(m_decl.linkedTable, m_decl.scopeColumns + QStringList{m_decl.nameColumn});
    m_linked->setObjectName(m_decl.linkedTable);
    m_linked->setConnectionName(m_connection);
    m_linked->setFilterColumns(m_decl.scopeColumns);
    m_linked->setOrderBy(m_decl.nameColumn);
    for (const QString& column : m_decl.scopeColumns)
        m_linked->setParam(column, scopeValue(column));
    if (m_decl.declareFields)
        m_decl.declareFields(*m_linked);
    if (m_decl.installFields) {
        // The lambda holds its own copy of the connection name, so it does not depend on this
        // object. The false argument fetches the connection without trying to open it.
        const QString conn = m_connection;
        m_decl.installFields(*m_linked, [conn] { return QSqlDatabase::database(conn, false); });
    }
}

PairListLinks::~PairListLinks()
{
    delete m_linked;
}

QVariant PairListLinks::scopeValue(const QString& column) const
{
    if (column == kAno)
        return m_anoValue;
    if (column == kContrato)
        return m_contrato;
    // Any column other than ANO and CONTRATO gets the entity, so a new kind of scope column needs
    // its own branch here.
    return m_entidade;
}

bool PairListLinks::refresh()
{
    m_linkedNames.clear();
    m_available.clear();
    const bool linkedOk = m_linked->isOpen() ? m_linked->refresh() : m_linked->open(Dataset::ErrorPolicy::Quiet);
    if (!linkedOk)
        return false;
    // The current row is noted before the names are collected and restored after; a negative
    // number means there is no row to return to.
    const int keep = m_linked->recNo();
    for (int row = 0; row < m_linked->recordCount(); ++row)
        m_linkedNames << m_linked->value(row, m_linked->fieldIndex(m_decl.nameColumn)).toString();
    if (keep >= 0)
        m_linked->moveTo(keep);

    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(m_decl.availableSql))
        return false;
    // Only the placeholders the statement names are bound: the driver refuses unknown ones.
    const QVector<QPair<QString, QVariant>> scope{
        {kAno, m_anoValue}, {kContrato, m_contrato}, {kEntidade, m_entidade}};
    // For example, the contacts statement names just :ENTIDADE and gets one value; the tax
    // statement names none and gets nothing bound.
    for (const auto& [name, value] : scope)
        if (m_decl.availableSql.contains(QLatin1Char(':') + name))
            q.bindValue(QLatin1Char(':') + name, value);
    if (!Database::exec(q))
        return false;
    QStringList candidates;
    while (q.next())
        candidates << q.value(0).toString();
    m_available = availableNames(candidates, m_linkedNames);
    return true;
}

Dataset::ErrorPolicy PairListLinks::postPolicy() const
{
    return m_decl.reportPostErrors ? Dataset::ErrorPolicy::Report : Dataset::ErrorPolicy::Quiet;
}

void PairListLinks::postPending()
{
    // A row that cannot be stored is cancelled, so the dataset leaves its editing state before the
    // caller moves, appends or deletes.
    if (m_linked->isEditing() && !m_linked->post(postPolicy()))
        m_linked->cancel();
}

bool PairListLinks::link(const QString& name)
{
    postPending();
    // The check uses the names of the last refresh and compares them exactly, so a second link of
    // the same name is refused before a row is appended.
    if (name.isEmpty() || m_linkedNames.contains(name))
        return false;
    if (!m_linked->append())
        return false;
    for (const QString& column : m_decl.scopeColumns)
        m_linked->setValue(column, scopeValue(column));
    m_linked->setValue(m_decl.nameColumn, name);
    // The defaults are written last, so one that named a scope column or the name column would
    // override the value set above.
    for (auto it = m_decl.insertDefaults.cbegin(); it != m_decl.insertDefaults.cend(); ++it)
        m_linked->setValue(it.key(), it.value());
    if (!m_linked->post(postPolicy())) {
        m_linked->cancel();
        refresh();
        return false;
    }
    refresh();
    // The refresh reorders the rows by name, so the new link has to be looked up again to become
    // the current row.
    select(name);
    return true;
}

bool PairListLinks::select(const QString& name)
{
    if (!m_linked->isOpen())
        return false;
    for (int row = 0; row < m_linked->recordCount(); ++row)
        if (m_linked->value(row, m_linked->fieldIndex(m_decl.nameColumn)).toString() == name)
            return m_linked->moveTo(row);
    return false;
}

bool PairListLinks::unlink(const QString& name)
{
    postPending();
    // remove() acts on the current row, so the delete goes ahead just when the name was found and
    // made current.
    if (!select(name))
        return false;
    const bool ok = m_linked->remove(postPolicy());
    refresh();
    return ok;
}

bool PairListLinks::unlinkAll()
{
    postPending();
    bool ok = true;
    // Deletes the first row until none is left: three links take three passes. The break matters,
    // since a row that refuses to go would stay first and the loop would not end.
    while (m_linked->isOpen() && !m_linked->isEmpty()) {
        m_linked->first();
        if (!m_linked->remove(postPolicy())) {
            ok = false;
            break;
        }
    }
    refresh();
    return ok;
}

// Lists the name, then the details, then the bespoke columns. Titles keep their first letter and
// lower the rest, so "FUNÇÃO" becomes "Função" and "DT PORTARIA" becomes "Dt portaria".
QList<GridColumn> linkedColumns(const PairListDeclaration& declaration)
{
    QList<GridColumn> columns{{declaration.nameColumn, declaration.nameTitle}};
    // The details panel's labels are capitals; a column title reads as a sentence.
    for (const auto& [label, field] : declaration.details)
        columns.append({field, label.left(1) + label.mid(1).toLower()});
    columns += declaration.detailColumns;
    return columns;
}
