/*
 * Collects the commitment notes and payments of one contract as a list of movements with a credit
 * and debit balance, and shows such a list in a memory table. readCommitmentNotes() makes one pass
 * over each of the two tables, adding every row to both the balance and the list. fillTblNotas()
 * then copies the list into the table made by createTblNotas(), whose Tipo field is worked out by
 * notaTipo() from the event text.
 */
#include "CommitmentNotes.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QSqlQuery>

namespace {

// Strips blanks at both ends but no other white space, so "Reforço   " compares equal to
// "Reforço". The result is a view into the caller's text and must not outlive it.
QStringView trimmedBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    return s.sliced(b, e - b);
}

// Values that are not doubles are parsed from their decimal text, which avoids a detour through
// binary rounding. Null stays nullopt, so a movement without a value can be told from one of zero.
std::optional<Money> moneyOrEmpty(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::Double)
        return Money::fromDouble(v.toDouble());
    return Money::fromDecimalText(v.toString());
}

// Without a year a typed null is bound; in SQL "ANO = NULL" matches no row, so the result is then
// empty.
QVariant anoValue(const ContractKey& key)
{
    return key.ano ? QVariant::fromValue<qint64>(*key.ano) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

// Creation 1000, reinforcement 200 and annulment 150 give credit 1200 and debit 150. A missing
// event counts as credit; an event not named here changes neither sum.
void NoteBalance::addNote(const QString& evento, bool eventoIsNull, const Money& valor)
{
    const QStringView e = trimmedBlanks(evento);
    if (eventoIsNull || e.isEmpty() || e == u"Criação" || e == u"Reforço")
        credit += valor;
    else if (e == u"Anulação")
        debit += valor;
}

// Also knows "Pagamento", which the payment pass writes as the event of its rows.
QString notaTipo(const QString& evento, bool eventoIsNull)
{
    const QStringView e = trimmedBlanks(evento);
    if (eventoIsNull || evento.isEmpty() || e == u"Criação" || e == u"Reforço")
        return QStringLiteral("C");
    if (e == u"Anulação" || e == u"Pagamento")
        return QStringLiteral("D");
    return {};
}

CommitmentNotesResult readCommitmentNotes(const QSqlDatabase& db, const ContractKey& key)
{
    CommitmentNotesResult r;
    const QVariantList keyValues{anoValue(key), key.contrato, key.entidade};
    const ReadTransaction reads(db);
    // Binds the key in the order ANO, CONTRATO, ENTIDADE, which both selects must keep. A pass
    // that fails adds nothing and does not stop the other one.
    auto pass = [&](const QString& sql, auto&& row) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return;
        for (const QVariant& v : keyValues)
            q.addBindValue(v);
        if (!Database::exec(q))
            return;
        while (q.next())
            row(q);
    };
    pass(QStringLiteral("SELECT EVENTO, DATA, NUMERO, VALOR FROM NOTAEMPENHO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"),
         [&](const QSqlQuery& q) {
             NoteMovement m;
             m.eventoIsNull = q.value(0).isNull();
             m.evento = q.value(0).toString();
             m.data = q.value(1).toDate();
             m.numero = q.value(2).toString();
             m.valor = moneyOrEmpty(q.value(3));
             // A note without a value adds zero here but is still listed.
             r.balance.addNote(m.evento, m.eventoIsNull, m.valor.value_or(Money()));
             r.movements << m;
         });
    pass(QStringLiteral("SELECT DATA, EMPENHO, VALOR FROM PAGEMPENHO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"),
         [&](const QSqlQuery& q) {
             NoteMovement m;
             // The payment select has no event column, so the event is supplied here.
             m.evento = QStringLiteral("Pagamento");
             m.data = q.value(0).toDate();
             m.numero = q.value(1).toString();
             m.valor = moneyOrEmpty(q.value(2));
             r.balance.addPayment(m.valor.value_or(Money()));
             r.movements << m;
         });
    return r;
}

MemoryTable* createTblNotas(QObject* parent)
{
    QVector<Field> fields{Field::make(QStringLiteral("Evento"), FieldType::String, 10),
                          Field::make(QStringLiteral("Data"), FieldType::Date),
                          Field::make(QStringLiteral("Numero"), FieldType::String, 20),
                          Field::make(QStringLiteral("Valor"), FieldType::Money)};
    // Fields are reached by position, so these indexes must follow the order of the list above.
    // Four decimals are kept although two are shown.
    fields[3].scale = 4;
    fields[1].displayFormat = QStringLiteral("dd/mm/yyyy");
    fields[3].displayFormat = QStringLiteral("#,###,###,##0.00");
    auto* notas = new MemoryTable(fields, {QStringLiteral("Data"), QStringLiteral("Numero"), QStringLiteral("Evento")}, parent);
    notas->setObjectName(QStringLiteral("TblNotas"));
    notas->addCalculatedField(Field::calc(QStringLiteral("Tipo"), FieldType::String, 1));
    notas->onCalcFields = [](Dataset& d) {
        d.setCalculated(QStringLiteral("Tipo"), notaTipo(d.asString(QStringLiteral("Evento")), d.isNull(QStringLiteral("Evento"))));
    };
    notas->open();
    return notas;
}

void fillTblNotas(MemoryTable& notas, const QVector<NoteMovement>& movements)
{
    if (!notas.isOpen())
        notas.open();
    notas.clear();
    for (const NoteMovement& m : movements) {
        if (!notas.append())
            continue;
        // A null event is left unset, so that Tipo sees it as null and gives "C".
        if (!m.eventoIsNull)
            notas.setValue(QStringLiteral("Evento"), m.evento);
        if (m.data.isValid())
            notas.setValue(QStringLiteral("Data"), m.data);
        notas.setValue(QStringLiteral("Numero"), m.numero);
        if (m.valor)
            notas.setValue(QStringLiteral("Valor"), QVariant::fromValue(*m.valor));
        // A refused row is cancelled so that it does not stay pending when the next one is
        // appended.
        if (!notas.post(Dataset::ErrorPolicy::Quiet))
            notas.cancel();
    }
    // Appending leaves the cursor at the last row added, so it is moved back to the start.
    notas.first();
}
