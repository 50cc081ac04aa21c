#pragma once

#include "DataModule.h"

class TDM : public DataModule {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
};
