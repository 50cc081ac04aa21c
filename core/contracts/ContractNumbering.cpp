#include "ContractNumbering.h"

#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"

#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace ContractNumbering {

QString format(Variant variant, const QString& codigo, qint64 sequencia, int ano)
{
    const bool numberField = variant == Variant::NumberField;
    const QString sequence = QStringLiteral("%1").arg(sequencia, numberField ? 3 : 9, 10, QLatin1Char('0'));
    const QString code = codigo.trimmed().isEmpty()
        ? (numberField ? QStringLiteral("000000000") : QStringLiteral("000"))
        : codigo.trimmed();
    return code + QLatin1Char('.') + sequence + QLatin1Char('/') + QString::number(ano);
}

QString tooLongMessage(const QString& number)
{
    return QStringLiteral("O número automático %1 tem mais de %2 caracteres e não foi usado.\n"
                          "Informe o número do contrato ou revise o código da unidade de negócio.")
        .arg(number)
        .arg(kMaxLength);
}

namespace {

// Firebird's SQLCODE for "deadlock" / "update conflicts with concurrent update": another
// workstation drew a number of the unit while this draw waited for the row.
constexpr int kUpdateConflictSqlCode = -913;
// A conflict only lasts while another draw commits; the next attempt sees its number. The bound
// merely keeps a broken database from looping for ever.
constexpr int kMaxAttempts = 100;

} // namespace

Outcome next(QSqlDatabase db, const QString& unidade, int ano, Variant variant)
{
    Outcome out;
    if (!db.isOpen() || !db.transaction())
        return out;
    auto fail = [&](const QSqlQuery& q) {
        db.rollback();
        out.message = translateError(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                            : q.lastError().databaseText());
        return out;
    };
    // The increase comes first: it locks the unit row, so the sequence read back is ours alone.
    // Drawn at the same moment elsewhere, it is tried again in a new transaction, which sees the
    // other's number.
    auto increase = [&] {
        auto q = std::make_unique<QSqlQuery>(db);
        q->prepare(QStringLiteral("UPDATE UNIDADENEGOCIO SET SEQUENCIA = COALESCE(SEQUENCIA, 0) + 1 "
                                  "WHERE UNIDADE = ? AND SEQAUTOMATICA = 'S'"));
        q->addBindValue(unidade);
        q->exec();
        return q;
    };
    std::unique_ptr<QSqlQuery> up = increase();
    for (int attempt = 1; up->lastError().isValid(); ++attempt) {
        if (up->lastError().nativeErrorCode().toInt() != kUpdateConflictSqlCode || attempt >= kMaxAttempts)
            return fail(*up);
        up.reset();
        db.rollback();
        if (!db.transaction())
            return out;
        up = increase();
    }
    if (up->numRowsAffected() != 1) {
        db.rollback();
        return out;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT CODIGOUNIDADE, SEQUENCIA FROM UNIDADENEGOCIO WHERE UNIDADE = ?"));
    q.addBindValue(unidade);
    if (!Database::exec(q))
        return fail(q);
    if (!q.next()) {
        db.rollback();
        return out;
    }
    const QString number = format(variant, q.value(0).toString(), q.value(1).toLongLong(), ano);
    q.finish();
    if (number.size() > kMaxLength) {
        db.rollback();
        out.message = tooLongMessage(number);
        return out;
    }
    if (!db.commit()) {
        db.rollback();
        out.message = translateError(db.lastError().databaseText());
        return out;
    }
    out.numbered = true;
    out.number = number;
    return out;
}

} // namespace ContractNumbering
