#pragma once

#include <QDate>
#include <QDateTime>

// The program's idea of "now". Calculations ask here instead of the system clock so that
// tests can fix the day.
namespace Clock {

QDate today();
QDateTime now();
// Fixes the clock (tests); an invalid value returns to the system clock.
void setFixed(const QDateTime& when);

} // namespace Clock
