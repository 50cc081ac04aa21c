#pragma once

#include <QString>
#include <QVariant>

// The text a report prints for a rich-text field (an RTF document in a blob, or plain text).
// Reports and exports call only this, so that a fuller reader of rich text replaces it in one place.
QString reportRichText(const QVariant& value);
