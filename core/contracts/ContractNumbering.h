#pragma once

#include <QSqlDatabase>
#include <QString>

// The automatic contract number of a business unit: code "." sequence "/" year.
namespace ContractNumbering {

// Where the number is asked for: leaving the number field pads the sequence to 3 digits (a unit
// without code gets "000000000"), leaving the unit field pads it to 9 (a unit without code gets
// "000"). Both code-less forms fill CONTRATO's 18 characters exactly.
enum class Variant { NumberField, UnitField };

constexpr int kMaxLength = 18;  // REGISTRO.CONTRATO

QString format(Variant variant, const QString& codigo, qint64 sequencia, int ano);

struct Outcome {
    bool numbered = false;  // a number was given (and the unit's sequence consumed)
    QString number;
    QString message;        // for the user, when the unit has automatic numbers but none was given
};

// Gives the next number of `unidade` for the year `ano` when the unit numbers its contracts
// automatically (SEQAUTOMATICA "S"). The unit's SEQUENCIA is increased in the database itself
// and committed before the number is handed out, so two workstations never get the same
// number whatever their copy of the unit row says. A number longer than CONTRATO holds is not
// given: the increase is rolled back and the message says why.
Outcome next(QSqlDatabase db, const QString& unidade, int ano, Variant variant);

QString tooLongMessage(const QString& number);

} // namespace ContractNumbering
