#pragma once

#include "calc/BalanceRules.h"

#include <optional>

// What a supply/service order (ORDEMFORNECE) has programmed, still has available and has tied up in
// payments. The sums are read per order by grouped statements; an order without rows gets none.
struct OrderFigures {
    Money programmed;   // VLPROGRAMADO: every programmed payment of the order with a value, any date
    Money available;    // VLDISPONIVEL: the order's value less what is programmed
    Money linked;       // VLVINCULADO: the net value of the payments tied to the order
};

OrderFigures computeOrderFigures(const Money& orderValue, const std::optional<Money>& programmedSum,
                                 const std::optional<PaymentSums>& paymentSums = std::nullopt);
