#include "DM2.h"

TDM2::TDM2(QObject* parent)
    : DataModule(QStringLiteral("DM2"), parent)
{
}
