#pragma once

#include "DataModule.h"

class TDM3 : public DataModule {
    Q_OBJECT
public:
    explicit TDM3(QObject* parent = nullptr);
};
