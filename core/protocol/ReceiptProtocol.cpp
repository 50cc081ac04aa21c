/*
 * Hands out receipt protocol numbers from a Firebird sequence and keeps an in-memory list of
 * contracts in step with the PROTOCOLO rows stored under a number. A contract enters the list from
 * registro, passes to PROTOCOLO when the list is recorded, and leaves both on removal. The number
 * is not kept here: the caller takes it once and passes the same one to later recording and
 * removal. Between calls the state lives in the caller's list and in the database, and failures
 * come back as return values.
 */
#include "ReceiptProtocol.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

namespace ReceiptProtocol {

namespace {

// Must stay upper case: Firebird stores the unquoted name of CREATE SEQUENCE in upper case, and
// the lookup in RDB$GENERATORS compares the text exactly.
const QString kSequence = QStringLiteral("PROTOCOLO_NUMERO");

// The first column of a one-row select; invalid (and *error set) when it fails.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return {};
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    // A select that yields no row counts as a failure too, so callers need only test isValid().
    if (!Database::exec(q) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return {};
    }
    // A NULL column comes back as a valid but null QVariant; takeNumber relies on this to tell an
    // empty table from a failed select.
    return q.value(0);
}

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error = nullptr)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!Database::exec(q)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

Field listField(const QString& name, FieldType type, int size, const QString& label)
{
    Field f = Field::make(name, type, size);
    f.label = label;
    return f;
}

// GEN_ID hands each caller its own range, whatever other users do at the same moment.
qint64 advance(const QSqlDatabase& db, qint64 step, QString* error)
{
    // RDB$DATABASE holds exactly one row, so GEN_ID runs once per call. A rollback does not undo
    // its step, so a number taken and not used leaves a gap.
    const QVariant v = scalar(db, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(kSequence).arg(step), {}, error);
    return v.isValid() ? v.toLongLong() : 0;
}

} // namespace

QString sequenceName()
{
    return kSequence;
}

bool ensureSequence(const QSqlDatabase& db, QString* error)
{
    auto exists = [&] {
        const QVariant n = scalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?"),
                                  {kSequence}, error);
        return n.isValid() && n.toInt() > 0;
    };
    if (exists())
        return true;
    // Another user may create it at the same moment: then it is there all the same.
    exec(db, QStringLiteral("CREATE SEQUENCE %1").arg(kSequence), {}, error);
    // Asks again instead of relying on the result of CREATE, which fails when another user got
    // there first. The error text may then be filled although true is returned, so callers go by
    // the result.
    return exists();
}

int takeNumber(const QSqlDatabase& db, QString* error)
{
    if (!ensureSequence(db, error))
        return 0;
    qint64 n = advance(db, 1, error);
    if (n <= 0)
        return 0;
    const QVariant max = scalar(db, QStringLiteral("SELECT MAX(PROTOCOLO) FROM PROTOCOLO"), {}, error);
    if (!max.isValid())
        return 0;
    // With the sequence at 0 and 40 as the highest protocol, the first step gives n = 1 and the
    // second advances by 40, giving 41. If another user stepped in between, the result is higher
    // still, not a repeat. On an empty table highest is 0 and n stands.
    const qint64 highest = max.isNull() ? 0 : max.toLongLong();
    // Protocols recorded before the sequence existed (or by older programs) come first.
    if (n <= highest)
        n = advance(db, highest + 1 - n, error);
    // The sequence is read as 64 bits but protocols travel as int, so a number past that range is
    // refused as 0 rather than truncated.
    return n > 0 && n <= std::numeric_limits<int>::max() ? int(n) : 0;
}

std::unique_ptr<MemoryTable> makeList(QObject* parent)
{
    auto t = std::make_unique<MemoryTable>(
        QVector<Field>{listField(QStringLiteral("ANO"), FieldType::Integer, 0, QStringLiteral("Ano")),
                       listField(QStringLiteral("CONTRATO"), FieldType::String, 18, QStringLiteral("Contrato")),
                       listField(QStringLiteral("ENTIDADE"), FieldType::String, 100, QStringLiteral("Entidade")),
                       listField(QStringLiteral("TIPO"), FieldType::String, 50, QStringLiteral("Tipo")),
                       listField(QStringLiteral("UNIDADENEGOCIO"), FieldType::String, 50, QStringLiteral("Unidade de negócio")),
                       listField(QStringLiteral("OBJETO"), FieldType::Text, 0, QStringLiteral("Objeto")),
                       listField(QStringLiteral("OBSERVACOES"), FieldType::Text, 0, QStringLiteral("Observações"))},
        QStringList{QStringLiteral("CONTRATO")}, parent);
    t->setObjectName(QStringLiteral("TblCaptado"));
    t->setFieldVisible(QStringLiteral("OBJETO"), false);
    t->setFieldVisible(QStringLiteral("OBSERVACOES"), false);
    // Opened here so that the caller can append at once; addContract opens the list again if it
    // was closed since.
    t->open(Dataset::ErrorPolicy::Quiet);
    return t;
}

AddResult addContract(const QSqlDatabase& db, MemoryTable& list, const QString& contrato, const QString& notes,
                      const User& user)
{
    // The list is searched before the database, so a repeated contract costs no query.
    for (int r = 0; r < list.recordCount(); ++r)
        if (list.value(r, list.fieldIndex(QStringLiteral("CONTRATO"))).toString() == contrato)
            return AddResult::Duplicate;
    QString sql = QStringLiteral("Select * from registro where contrato = :contrato");
    // Restriction is the default: a type other than exactly "A", an empty one included, gets the
    // business unit filter.
    const bool restricted = user.tipo != QLatin1String("A");
    if (restricted)
        sql += QStringLiteral(" and UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)");
    QueryDataset q(sql);
    q.setConnectionName(db.connectionName());
    q.setParam(QStringLiteral("contrato"), contrato);
    if (restricted)
        q.setParam(QStringLiteral("USUARIO"), user.nome);
    if (!q.open(Dataset::ErrorPolicy::Quiet))
        return AddResult::QueryError;
    if (q.isEmpty())
        return AddResult::Unknown;
    // The select may return several rows for one number; only the first is copied. OBSERVACOES is
    // not among the copied fields, since the notes come from the caller.
    q.first();
    if (!list.isOpen())
        list.open(Dataset::ErrorPolicy::Quiet);
    list.append();
    for (const char* name : {"CONTRATO", "ANO", "ENTIDADE", "TIPO", "UNIDADENEGOCIO", "OBJETO"})
        list.setValue(QLatin1String(name), q.value(QLatin1String(name)));
    list.setValue(QStringLiteral("OBSERVACOES"), notes);
    if (!list.post(Dataset::ErrorPolicy::Quiet))
        list.cancel();
    return AddResult::Added;
}

bool isRecorded(const QSqlDatabase& db, int protocolo, const QString& contrato)
{
    const QVariant n = scalar(db, QStringLiteral("SELECT COUNT(*) FROM PROTOCOLO WHERE PROTOCOLO = ? AND CONTRATO = ?"),
                              {protocolo, contrato}, nullptr);
    return n.isValid() && n.toInt() > 0;
}

bool removeCurrent(const QSqlDatabase& db, MemoryTable& list, int protocolo)
{
    if (!list.isOpen() || list.isEmpty())
        return false;
    const QString contrato = list.asString(QStringLiteral("CONTRATO"));
    // The stored row goes first: if the database refuses the delete, the contract stays listed, so
    // the list does not lose sight of a row still recorded.
    if (isRecorded(db, protocolo, contrato)
        && !exec(db, QStringLiteral("DELETE FROM PROTOCOLO WHERE PROTOCOLO = ? AND CONTRATO = ?"), {protocolo, contrato}))
        return false;
    return list.remove(Dataset::ErrorPolicy::Quiet);
}

void removeAll(const QSqlDatabase& db, MemoryTable& list, int protocolo)
{
    list.first();
    // Stops at the first contract that cannot be removed; going on would meet the same row again
    // without end, since each turn starts from the first.
    while (list.isOpen() && !list.isEmpty()) {
        if (!removeCurrent(db, list, protocolo))
            break;
        list.first();
    }
}

std::optional<QTime> parseTime(const QString& text)
{
    // Surrounding blanks are dropped, so " 14:05 " reads as 14:05, while 25:00 or an empty text
    // gives nothing.
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    if (!t.isValid())
        return std::nullopt;
    return t;
}

int recordList(const QSqlDatabase& db, MemoryTable& list, int protocolo, const QDate& data, const QTime& hora)
{
    int added = 0;
    const int contrato = list.fieldIndex(QStringLiteral("CONTRATO"));
    for (int r = 0; r < list.recordCount(); ++r) {
        const QString c = list.value(r, contrato).toString();
        // Lets the list be recorded again after more contracts are added: those already stored
        // keep their first date and time. A failed lookup counts as not recorded, and the insert
        // then decides.
        if (isRecorded(db, protocolo, c))
            continue;
        // Seconds are dropped before storing, so 14:05:37 becomes 14:05:00. A refused insert does
        // not stop the loop.
        if (exec(db, QStringLiteral("INSERT INTO PROTOCOLO (PROTOCOLO, CONTRATO, DATA, HORA) VALUES (?, ?, ?, ?)"),
                 {protocolo, c, data, QTime(hora.hour(), hora.minute())}))
            ++added;
    }
    return added;
}

} // namespace ReceiptProtocol
