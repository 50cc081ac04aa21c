#include "DM3.h"

TDM3::TDM3(QObject* parent)
    : DataModule(QStringLiteral("DM3"), parent)
{
}
