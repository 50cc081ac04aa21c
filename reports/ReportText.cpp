#include "ReportText.h"

#include "rtf/RichText.h"

QString reportRichText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // The stored text breaks lines the Windows way; a printed line breaks on LF alone.
    QString text = value.typeId() == QMetaType::QByteArray ? RichtToStr(value.toByteArray()) : RichtToStr(value.toString());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}
