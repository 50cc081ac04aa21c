#pragma once

#include <QString>

class QWidget;
class Session;

// The three print-outs of payment entry, declared on the report layer over the data module's
// datasets as payment entry leaves them (the payment saved and current):
// - "Espelho": "ESPELHO DO PAGAMENTO" of the current payment;
// - "Recibo": "RECIBO DE PAGAMENTO", which numbers the payment first when it has no number;
// - "Relação de pagamentos": "RELAÇÃO DE PAGAMENTOS", every payment of the contract.
// Shown in the report preview; false when nothing was shown (the reason through the prompter).
namespace PaymentPrintoutReports {

inline const QString kEspelho = QStringLiteral("Espelho");
inline const QString kRecibo = QStringLiteral("Recibo");
inline const QString kRelacao = QStringLiteral("Relação de pagamentos");

bool print(Session& session, const QString& printOut, QWidget* parent);

} // namespace PaymentPrintoutReports
