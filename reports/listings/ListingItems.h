#pragma once

#include "ListingReport.h"
#include "ReportLayout.h"

// Small pieces the listing declarations share: the amount format, bold captions, right-aligned
// amounts and what the window's panel holds.
namespace listing {

inline const QString kAmount = QStringLiteral("#,0.00;(#,0.00)");

inline ReportItem caption(const QString& text, double left, double width, bool right = false)
{
    ReportItem i = ReportItem::label(text, left, width).bolded();
    if (right)
        i.right();
    return i;
}

inline ReportItem amount(const QString& field, double left, double width)
{
    return ReportItem::value(field, left, width).right().formatted(kAmount);
}

// The text of a panel control as the user left it.
inline QString listText(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    return s.values.value(d.indexOf(name)).text;
}

inline bool ticked(const ListingDeclaration& d, const ListingState& s, const QString& name)
{
    return s.values.value(d.indexOf(name)).active;
}

} // namespace listing
