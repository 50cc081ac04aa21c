#pragma once

#include "DataModule.h"

// The tenders module: tenders, their item groups (lotes) with the products and the awarded
// bids, the participants and their bids, and the bidding modalities.
class TDM3 : public DataModule {
    Q_OBJECT
public:
    explicit TDM3(QObject* parent = nullptr);
};
