#pragma once

#include "DataModule.h"

class TDM2 : public DataModule {
    Q_OBJECT
public:
    explicit TDM2(QObject* parent = nullptr);
};
