/*
 * Gives the fixed moment while a valid one is set, otherwise the system time.
 */
#include "Clock.h"

namespace Clock {

namespace {
QDateTime g_fixed;
}

QDate today()
{
    return now().date();
}

QDateTime now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void setFixed(const QDateTime& when)
{
    g_fixed = when;
}

} // namespace Clock
