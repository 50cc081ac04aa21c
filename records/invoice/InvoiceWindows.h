#pragma once

#include "ChildEditorDeclaration.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class ChildEditor;
class QWidget;
class Session;

// The invoice in hand
// -------------------
// Both windows work on one invoice (a PAGAMENTOS row) of the contract in hand. The payment entry
// window sets, before opening either of them:
// - AnoAtual, ContratoAtual, EntidadeAtual of the shared state: the contract key;
// - for "Tributos para o contrato" (TForm40) the shared state's NotaFiscalPagamento (the
//   invoice's NOTAFISCAL), SeqPagamento (its SEQ) and ValorPagamento (its VALOR, the base a new
//   tax starts with); they are read while the window is open;
// - for "Nota Fiscal - Notas de Empenho " (TForm122) the current row of DM's TblPagamentos on the
//   invoice: its NOTAFISCAL, DATA and PAGTO (the payment date every charge is dated with).

// The key of an invoice's taxes.
struct InvoiceKey {
    int ano = 0;
    QString contrato;
    QString entidade;
    QString notaFiscal;
    int seq = 0;
};

namespace InvoiceTaxes {
// Every tax registered for the invoice's entity gets a row on the invoice: a missing one is
// added with the tax register's percentage and `invoiceValue` as base; an existing one keeps what
// the user typed and only gets the defaults where it is empty. Taxes the entity no longer has stay
// as they are. Running it again changes nothing. False with *error (translated) when a statement
// fails; the rows done before it stay.
bool prefill(QSqlDatabase db, const InvoiceKey& key, double invoiceValue, QString* error = nullptr);
} // namespace InvoiceTaxes

namespace CommitmentNotes {
// The value a payment charges to commitment note `numero` of the contract: the value it was
// created with ("Criação") or, lacking that, reinforced with ("Reforço"). Nothing for a note
// that does not exist, exists only as an annulment, or cannot be read.
std::optional<double> chargeValue(QSqlDatabase db, const QVariant& ano, const QVariant& contrato,
                                  const QVariant& entidade, const QString& numero);
} // namespace CommitmentNotes

// "Tributos para o contrato" (TForm40): the taxes withheld from the invoice in hand.
ChildEditorDeclaration invoiceTaxesDeclaration();
// The window; `editEntityTaxes` opens the entity's taxes ("Tributos da entidade") over `parent`
// and returns when it closes; without it the button edits them in the plain register window.
ChildEditor* createInvoiceTaxesWindow(Session& session, QWidget* parent = nullptr,
                                      std::function<void(QWidget*)> editEntityTaxes = {});

// "Nota Fiscal - Notas de Empenho " (TForm122): the commitment notes the invoice in hand charges.
ChildEditorDeclaration invoiceNotesDeclaration();
ChildEditor* createInvoiceNotesWindow(Session& session, QWidget* parent = nullptr);
