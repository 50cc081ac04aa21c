#include "WindowRegistry.h"

#include "ChildEditor.h"
#include "InvoiceWindows.h"

#include <memory>

// The child windows of an invoice. The payment entry window puts the invoice in hand where
// records/invoice/InvoiceWindows.h says (the shared state's NotaFiscalPagamento, SeqPagamento,
// ValorPagamento for the taxes; DM's TblPagamentos on the invoice for the commitment notes)
// before it runs these openers.
void registerInvoiceWindows(WindowRegistry& r)
{
    r.setOpener(
        QStringLiteral("TForm40"),
        [&r](WindowContext& c) {
            Session& session = c.session;
            auto entityTaxes = [&r, &session](QWidget* parent) {
                if (const WindowEntry* e = r.window(QStringLiteral("TForm39")); e && e->open) {
                    WindowContext inner{session, parent};
                    e->open(inner);
                }
            };
            const std::unique_ptr<ChildEditor> w(createInvoiceTaxesWindow(c.session, c.owner, entityTaxes));
            w->exec();
        },
        QStringLiteral("Tributos para o contrato"));
    r.setOpener(
        QStringLiteral("TForm122"),
        [](WindowContext& c) {
            const std::unique_ptr<ChildEditor> w(createInvoiceNotesWindow(c.session, c.owner));
            w->exec();
        },
        QStringLiteral("Nota Fiscal - Notas de Empenho "));
}
