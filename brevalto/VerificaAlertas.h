#pragma once

#include "AlertPass.h"
#include "AlertsMailSender.h"

#include <QString>
#include <functional>

class AlertSelection;
struct AlertThresholds;

// The alert pass over one database: every unit's alert lists, the anniversaries, the apostilamento
// flags, the payment days and the renewals, then the mail run under that database's own settings.
// It runs on the walk's thread and shows nothing but the balloon; every failure is a log line and
// costs only its step.
class VerificaAlertas : public AlertPass {
public:
    struct Options {
        QString caFile;                   // certificates the mail server is checked against
        std::function<bool()> online;     // empty: the machine's own check
    };

    VerificaAlertas() = default;
    explicit VerificaAlertas(Options options);

    void run(AlertPassContext& context) override;

    // The count the balloon shows once the lists are selected.
    static QString registeredText(int q);

private:
    Options m_options;
};
