#pragma once

#include "keys/ContractKeyService.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

struct SharedState;

// Rules of the contract editor that need no window: the key snapshot taken on the key fields,
// the defaults of a new contract, the phase that follows the end date, the placeholder of the
// reference registers and the process-number mask.
namespace ContractEditRules {

// Which key column the last exit of a key field concerns (ChaveAlterada).
enum KeyColumn { NoKey = 0, KeyAno = 1, KeyContrato = 2, KeyEntidade = 3 };

// The key as it was when a key field got the focus (…Antes) and as it is when one is left
// (…Depois). An exit always compares with the last enter of any key field.
struct KeySnapshot {
    int AnoAntes = 0;
    QString ContratoAntes;
    QString EntidadeAntes;
    int AnoDepois = 0;
    QString ContratoDepois;
    QString EntidadeDepois;
    QString UnidadeDepois;
    int ChaveAlterada = NoKey;

    void enter(const ContractKeyValues& key);
    void leave(const ContractKeyValues& key, const QString& unidade);
    // Leaving the year, number or entity: sets ChaveAlterada and says whether the key changed
    // (the cascade must run). Leaving the business unit never cascades.
    bool leaveKey(KeyColumn column, const ContractKeyValues& key, const QString& unidade);

    ContractKeyValues before() const { return {AnoAntes, ContratoAntes, EntidadeAntes}; }
    ContractKeyValues after() const { return {AnoDepois, ContratoDepois, EntidadeDepois}; }
};

// ATIVO after the end date was left: 1 (closed) once today is past it, else 0 (active); an empty
// end date means an open-ended term, active. Any other phase is overwritten.
int phaseForEndDate(const QDate& dtfinal, const QDate& today);

// The fields of a new contract row.
QVariantMap newContractDefaults(const SharedState& state, const QDate& today);

// The value a reference field takes when what was typed is not in its register.
inline const QString kPlaceholder = QStringLiteral("Não definida");

struct Placeholder {
    QString field;        // REGISTRO's column
    QString control;      // the page's control
    QString table;        // the register
    QString column;       // its key column
    QString messagePrefix;
    QString messageSuffix;
    bool skipEmpty = false;

    QString message(const QString& value) const { return messagePrefix + value + messageSuffix; }
};
// ENTIDADE, UNIDADENEGOCIO, LOCAL, TIPO, NATUREZADESP.
const QList<Placeholder>& placeholders();
const Placeholder* placeholderFor(const QString& field);

// Whether `value` is in the register (exact, case-sensitive).
bool isRegistered(QSqlDatabase db, const Placeholder& p, const QString& value, bool* ok = nullptr);
// Stores the placeholder row in the register unless it is there already; false on error.
bool insertPlaceholder(QSqlDatabase db, const Placeholder& p);

inline const QString kModalityQuestion = QStringLiteral("Modalidade de licitação não cadastrada, deseja cadastrar ? ");

// The contract's fields in which Enter breaks the line instead of moving to the next control.
const QStringList& multiLineFields();

// The process-number mask of the settings as the edit takes it ("" for none).
QString processMask(const QString& configMask);

} // namespace ContractEditRules
