#include "OrderFigures.h"

OrderFigures computeOrderFigures(const Money& orderValue, const std::optional<Money>& programmedSum,
                                 const std::optional<PaymentSums>& paymentSums)
{
    OrderFigures f;
    f.programmed = programmedSum.value_or(Money());
    f.available = orderValue - f.programmed;
    // The net rule of the payment reports applied to the order's sums, kept to four decimals.
    if (paymentSums)
        f.linked = CalculaTotalPagamentoLiquido(*paymentSums);
    return f;
}
