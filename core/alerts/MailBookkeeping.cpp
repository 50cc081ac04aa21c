#include "MailBookkeeping.h"

#include "db/SqlExec.h"
#include "db/StatementDeadline.h"
#include "values/Win1252.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace {

// Tries past a taken key at most this many times: more means something else is wrong.
constexpr int kLogAttempts = 1000;
// A claim tries again this many times, while the run that held its rows ends its mail and the
// rows keep changing, before it leaves the recipient to that run.
constexpr int kClaimAttempts = 5;
// What a claim waits for a run that holds its rows. Only a run that has died frees them past it:
// the embedded engine notices a holder's process is gone when a wait on its rows ends, and frees
// them then. One brief try after the wait finds them free, so the recipient of a run that died
// is mailed now rather than left again.
std::atomic<qint64> claimWaitMs{3000};
constexpr std::chrono::milliseconds kAfterWait{500};

// Firebird's answer to a lock on a row that another transaction holds or changed after ours began
// (SQLCODE -913 deadlock / update conflict, -901 lock conflict).
bool isLockConflict(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    if (code == QLatin1String("-913") || code == QLatin1String("-901"))
        return true;
    const QString text = e.databaseText();
    return text.contains(QLatin1String("update conflicts"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("deadlock"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("lock conflict"), Qt::CaseInsensitive);
}

void tell(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

MailBookkeeping::MailBookkeeping(QString connectionName)
    : m_connection(std::move(connectionName))
{
}

MailBookkeeping::~MailBookkeeping()
{
    m_prepared.clear();
    // A group left open was never meant to be kept.
    if (m_grouped)
        database().rollback();
    if (m_own.isEmpty())
        return;
    {
        QSqlDatabase own = QSqlDatabase::database(m_own, false);
        own.close();
    }
    QSqlDatabase::removeDatabase(m_own);
}

QSqlDatabase MailBookkeeping::database()
{
    if (!m_own.isEmpty())
        return QSqlDatabase::database(m_own, false);
    static QAtomicInt serial;
    const QString name = m_connection + QStringLiteral("#mailbooks") + QString::number(serial.fetchAndAddRelaxed(1));
    QSqlDatabase own = QSqlDatabase::cloneDatabase(m_connection, name);
    if (own.open()) {
        m_own = name;
        return own;
    }
    own = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    // Without a second connection the program's own one still records the mail.
    return QSqlDatabase::database(m_connection, false);
}

bool MailBookkeeping::beginMail(QString* error)
{
    if (m_grouped)
        return true;
    QSqlDatabase db = database();
    m_grouped = db.transaction();
    if (!m_grouped)
        tell(error, db.lastError().text());
    return m_grouped;
}

bool MailBookkeeping::commitMail(QString* error)
{
    if (!m_grouped)
        return true;
    m_grouped = false;
    m_prepared.clear();
    QSqlDatabase db = database();
    if (db.commit())
        return true;
    tell(error, db.lastError().text());
    db.rollback();
    return false;
}

void MailBookkeeping::abandonMail()
{
    if (!m_grouped)
        return;
    m_grouped = false;
    m_prepared.clear();
    database().rollback();
}

std::chrono::milliseconds MailBookkeeping::claimWait()
{
    return std::chrono::milliseconds(claimWaitMs.load());
}

void MailBookkeeping::setClaimWait(std::chrono::milliseconds wait)
{
    claimWaitMs = qMax<qint64>(0, wait.count());
}

MailBookkeeping::Claim MailBookkeeping::lockRows(const QString& sql, const QVariantList& values,
                                                 QVector<QVariantList>* rows, QString* error,
                                                 std::optional<std::chrono::milliseconds> within, bool* timedOut)
{
    // Inside a group a claim runs one statement per contract of its mail: each is prepared once
    // for the group and bound again for the next contract.
    QSqlQuery unshared;
    QSqlQuery* query = &unshared;
    bool ok = true;
    if (m_grouped) {
        auto it = m_prepared.find(sql);
        if (it == m_prepared.end()) {
            QSqlQuery prepared(database());
            prepared.setForwardOnly(true);
            if (prepared.prepare(sql))
                it = m_prepared.insert(sql, std::move(prepared));
            else {
                unshared = std::move(prepared);
                ok = false;
            }
        }
        if (ok) {
            query = &*it;
            for (int i = 0; i < values.size(); ++i)
                query->bindValue(i, values.at(i));
        }
    } else {
        unshared = QSqlQuery(database());
        unshared.setForwardOnly(true);
        ok = unshared.prepare(sql);
        for (const QVariant& v : values)
            unshared.addBindValue(v);
    }
    QSqlQuery& q = *query;
    // Firebird locks each row as it is fetched: every row is read before the claim counts, and the
    // deadline covers the fetching too.
    auto fetch = [rows](QSqlQuery& running) {
        if (!running.exec())
            return false;
        const int columns = running.record().count();
        while (running.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << running.value(i);
            if (rows)
                rows->append(row);
        }
        return true;
    };
    bool cancelled = false;
    if (ok && within)
        ok = Database::exec(q, [&](QSqlQuery& running) {
            bool ran = false;
            cancelled = Database::runWithin(running.driver(), *within, [&] { ran = fetch(running); });
            return ran;
        });
    else if (ok)
        ok = Database::exec(q, fetch);
    const QSqlError e = q.lastError();
    if (ok && e.type() == QSqlError::NoError)
        return Claim::Held;
    if (rows)
        rows->clear();
    tell(error, e.text());
    if (cancelled) {
        if (timedOut)
            *timedOut = true;
        return Claim::Busy;
    }
    return isLockConflict(e) ? Claim::Busy : Claim::Failed;
}

bool MailBookkeeping::read(const QString& sql, const QVariantList& values, QVector<QVariantList>* rows, QString* error)
{
    // Without a lock clause the rows come as they are; a refusal is no lock conflict here.
    return lockRows(sql, values, rows, error) == Claim::Held;
}

MailBookkeeping::Claim MailBookkeeping::claim(const QString& lockSql, const QVariantList& values,
                                              QVector<QVariantList>* rows, QString* error)
{
    return claim(QVector<Lock>{Lock{lockSql, values}}, rows, error);
}

MailBookkeeping::Claim MailBookkeeping::claim(const QVector<Lock>& locks, QVector<QVariantList>* rows, QString* error)
{
    using namespace std::chrono;
    // A group left open by the caller is not this claim's to keep.
    abandonMail();
    const steady_clock::time_point until = steady_clock::now() + claimWait();
    bool waitedOut = false;
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        if (!beginMail(error))
            return Claim::Failed;
        Claim got = Claim::Held;
        bool timedOut = false;
        if (rows)
            rows->clear();
        for (const Lock& lock : locks) {
            const milliseconds left = waitedOut ? kAfterWait
                                                : qMax(milliseconds(0), duration_cast<milliseconds>(until - steady_clock::now()));
            QVector<QVariantList> locked;
            got = lockRows(lock.sql, lock.values, &locked, error, left, &timedOut);
            if (got != Claim::Held)
                break;
            if (rows)
                *rows += locked;
        }
        if (got == Claim::Held)
            return got;
        abandonMail();
        if (rows)
            rows->clear();
        if (got == Claim::Failed)
            return got;
        if (timedOut) {
            // Still held after the wait and the try that follows it: the holder is mailing him.
            if (waitedOut)
                return Claim::Busy;
            waitedOut = true;
        }
        // Otherwise the other run ended its mail: a new transaction sees what it wrote.
    }
    return Claim::Busy;
}

bool MailBookkeeping::execCommitted(const QString& sql, const QVariantList& values, QString* error)
{
    if (m_grouped) {
        auto it = m_prepared.find(sql);
        if (it == m_prepared.end()) {
            QSqlQuery prepared(database());
            if (!prepared.prepare(sql)) {
                tell(error, prepared.lastError().text());
                return false;
            }
            it = m_prepared.insert(sql, std::move(prepared));
        }
        QSqlQuery& q = *it;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (q.exec())
            return true;
        tell(error, q.lastError().text());
        return false;
    }
    QSqlDatabase db = database();
    if (!db.transaction()) {
        tell(error, db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    ok = ok && Database::exec(q);
    if (!ok)
        tell(error, q.lastError().text());
    q.finish();
    if (ok && !db.commit()) {
        tell(error, db.lastError().text());
        ok = false;
    }
    if (!ok)
        db.rollback();
    return ok;
}

bool MailBookkeeping::dateAssignment(const ContractKey& contract, const QString& responsavel, const QDate& day,
                                     QString* error)
{
    const QVariant ano = contract.ano ? QVariant(*contract.ano) : QVariant(QMetaType(QMetaType::LongLong));
    return execCommitted(QStringLiteral("UPDATE GESTORCONTRATO SET DATAUEMAIL = ? WHERE ANO = ? AND CONTRATO = ? "
                                        "AND ENTIDADE = ? AND RESPONSAVEL = ?"),
                         {day, ano, contract.contrato, contract.entidade, responsavel}, error);
}

bool MailBookkeeping::dateContactKinds(const ContractKey& contract, const QStringList& dateColumns, const QDate& day,
                                       QString* error)
{
    // The columns are spliced into the statement, so only the row's own date columns pass.
    static const QStringList columns{QStringLiteral("DCONTRATO"), QStringLiteral("DADITIVO"),   QStringLiteral("DEVENTO"),
                                     QStringLiteral("DREAJUSTE"), QStringLiteral("DRECURSO"),   QStringLiteral("DPAGTO"),
                                     QStringLiteral("DENTREGA"),  QStringLiteral("DAVALIACAO"), QStringLiteral("DGARANTIA"),
                                     QStringLiteral("DDOCUMENTO")};
    if (dateColumns.isEmpty())
        return true;
    QStringList assignments;
    QVariantList values;
    for (const QString& column : dateColumns) {
        if (!columns.contains(column)) {
            tell(error, QStringLiteral("Coluna de data desconhecida: ") + column);
            return false;
        }
        assignments << column + QStringLiteral(" = ?");
        values << day;
    }
    const QVariant ano = contract.ano ? QVariant(*contract.ano) : QVariant(QMetaType(QMetaType::LongLong));
    values << ano << contract.contrato << contract.entidade;
    return execCommitted(QStringLiteral("UPDATE PARAMETRIZA SET %1 WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?")
                             .arg(assignments.join(QStringLiteral(", "))),
                         values, error);
}

bool MailBookkeeping::datePerson(const QString& responsavel, const QDate& day, QString* error)
{
    return execCommitted(QStringLiteral("UPDATE RESPONSAVEIS SET DATAUEMAIL = ? WHERE RESPONSAVEL = ?"),
                         {day, responsavel}, error);
}

bool MailBookkeeping::dateDigest(Digest digest, const QDate& day, QString* error)
{
    return execCommitted(digest == Digest::Administrator ? QStringLiteral("UPDATE CONFIGURA SET DATAUEMAIL = ?")
                                                         : QStringLiteral("UPDATE CONFIGURA SET DATAUEMAILG = ?"),
                         {day}, error);
}

bool MailBookkeeping::logSent(const QDateTime& when, const QString& email, const QString& text, QString* error,
                              QDateTime* stored)
{
    QSqlDatabase db = database();
    // A null text stays null in the log (the alerts program's text-mode digests log none).
    const QVariant bytes = text.isNull() ? QVariant(QMetaType::fromType<QByteArray>())
                                         : QVariant(Win1252::encode(text).value_or(text.toUtf8()));
    QDateTime at = when;
    for (int attempt = 0; attempt < kLogAttempts; ++attempt, at = at.addMSecs(1)) {
        QString failure;
        if (execCommitted(QStringLiteral("INSERT INTO EMAILENVIADOS (DATA, EMAIL, TEXTO) VALUES (?, ?, ?)"),
                          {at, email, bytes}, &failure)) {
            if (stored)
                *stored = at;
            return true;
        }
        // Only a key already taken is worth another try.
        QSqlQuery taken(db);
        taken.prepare(QStringLiteral("SELECT COUNT(*) FROM EMAILENVIADOS WHERE DATA = ? AND EMAIL = ?"));
        taken.addBindValue(at);
        taken.addBindValue(email);
        if (!Database::exec(taken) || !taken.next() || taken.value(0).toInt() == 0) {
            tell(error, failure);
            return false;
        }
    }
    tell(error, QStringLiteral("Não consegui registrar o e-mail enviado para ") + email);
    return false;
}

MailWrites::MailWrites(MailBookkeeping& books)
    : m_books(books)
{
    m_books.beginMail();
}

MailWrites::~MailWrites()
{
    if (m_open)
        m_books.commitMail();
}

void MailWrites::note(bool written, const QString& failure)
{
    m_writes.append({written, failure});
}

QStringList MailWrites::commit()
{
    m_open = false;
    const bool kept = m_books.commitMail();
    QStringList failures;
    for (const auto& [written, failure] : std::as_const(m_writes))
        if (!kept || !written)
            failures << failure;
    m_writes.clear();
    return failures;
}
