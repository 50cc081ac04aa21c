/*
 * Classes a rank by two whole-number cut-offs: for 7 contracts they are 1 and 2, so position 3 is
 * already C.
 */
#include "AbcCurve.h"

namespace AbcCurve {

Limits limits(int count)
{
    if (count <= 0)
        return {};
    // The 64-bit product keeps a large count from overflowing before the division.
    return {int(qint64(count) * 20 / 100), int(qint64(count) * 30 / 100)};
}

QString curva(int position, int count)
{
    const Limits l = limits(count);
    if (position <= l.a)
        return QStringLiteral("A");
    if (position <= l.b)
        return QStringLiteral("B");
    return QStringLiteral("C");
}

} // namespace AbcCurve
