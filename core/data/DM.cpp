#include "DM.h"

TDM::TDM(QObject* parent)
    : DataModule(QStringLiteral("DM"), parent)
{
}
