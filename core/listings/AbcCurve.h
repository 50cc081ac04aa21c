#pragma once

#include <QString>

// The ABC classes of a ranking by contract value, cut by the number of contracts rather than by
// cumulated value: of N ranked contracts the first N x 20 div 100 are class A, the following ones
// up to position N x 30 div 100 class B, the rest class C.
namespace AbcCurve {

struct Limits {
    int a = 0;   // last position of class A (0: no A)
    int b = 0;   // last position of class B (not above `a`: no B)
};

Limits limits(int count);

// "A", "B" or "C" for a 1-based position among `count` ranked contracts.
QString curva(int position, int count);

} // namespace AbcCurve
