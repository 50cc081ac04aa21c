#include "WindowRegistry.h"

#include "ClosingTermIndexWindow.h"
#include "PaymentDateProjectionWindow.h"

// The payment-date projection and the index of contracts without closing term.
void registerProjectionIndexWindows(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm103"), [](WindowContext& c) { openPaymentDateProjection(c.session, c.owner); });
    r.setOpener(QStringLiteral("TForm94"), [](WindowContext& c) { openClosingTermIndex(c.session, c.owner); });
}
