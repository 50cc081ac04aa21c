#include "WindowRegistry.h"

#include "BudgetForecastWindow.h"

// The budget forecast of the report centre.
void registerBudgetForecastWindow(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm93"), [](WindowContext& c) { openBudgetForecast(c.session, c.owner); });
}
