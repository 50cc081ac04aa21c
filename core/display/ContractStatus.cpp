/*
 * Turns values of a contract row into a light, colours, captions and control names. The functions
 * keep no state and depend on their arguments alone. An empty balance or shipment option counts as
 * 0, whereas an empty phase is not phase 0 and gets the default colour.
 */
#include "ContractStatus.h"

TrafficLight contractTrafficLight(const QDate& dtFinal, std::optional<qint64> ativo, int warningDays, const QDate& today)
{
    TrafficLight light = TrafficLight::Green;
    // The end date itself is not yet late. With 10 warning days and an end on the 20th, the 10th
    // is green, the 11th to the 20th are yellow and the 21st is red.
    if (!dtFinal.isValid() || today > dtFinal)
        light = TrafficLight::Red;
    else if (today > dtFinal.addDays(-warningDays))
        light = TrafficLight::Yellow;
    if (ativo && *ativo == 1)
        light = TrafficLight::Green;
    return light;
}

Rgb phaseColour(std::optional<qint64> ativo)
{
    if (ativo) {
        switch (*ativo) {
        case 0: return {192, 220, 192};
        case 1: return {255, 0, 0};
        case 999: return {255, 251, 240};
        default: break;
        }
    }
    return {166, 202, 240};
}

std::optional<QString> balanceCaption(std::optional<qint64> consideraAgpg)
{
    switch (consideraAgpg.value_or(0)) {
    case 0: return QStringLiteral("TOTAIS AGENDADOS");
    case 1: return QStringLiteral("TOTAIS REALIZADOS");
    case 2: return QStringLiteral("TOTAIS PROGRAMADOS");
    case 3: return QStringLiteral("TOTAIS PROGRAMADOS/PAGOS");
    case 4: return QStringLiteral("TOTAIS REGISTRADOS");
    case 5: return QStringLiteral("TOTAIS EMPENHADOS");
    default: return std::nullopt;
    }
}

QStringList TotalEdits::all()
{
    return {Agendados, Pagos, Programados, Registrados, Embarques, EmbarquesPagos, Empenhados};
}

QStringList highlightedTotals(std::optional<qint64> consideraAgpg, std::optional<qint64> consideraEmbarq,
                              bool typeUsesShipments)
{
    QStringList on;
    switch (consideraAgpg.value_or(0)) {
    case 0: on = {TotalEdits::Agendados}; break;
    case 1: on = {TotalEdits::Pagos}; break;
    case 2: on = {TotalEdits::Programados}; break;
    case 3: on = {TotalEdits::Programados, TotalEdits::Pagos}; break;
    case 4: on = {TotalEdits::Registrados}; break;
    case 5: on = {TotalEdits::Empenhados}; break;
    default: break;
    }
    const qint64 embarq = consideraEmbarq.value_or(0);
    // With balance option 3 and shipment option 2, both payment totals are removed and only
    // EmbarquesPagos remains. With 5 and 1, Empenhados and Embarques are both highlighted. A
    // shipment option above 2 removes the payment totals and adds nothing.
    if (typeUsesShipments && embarq > 0) {
        // The four payment totals go back to plain; the commitment total keeps its colour.
        for (const QString& e : {TotalEdits::Agendados, TotalEdits::Pagos, TotalEdits::Programados, TotalEdits::Registrados})
            on.removeAll(e);
        if (embarq == 1)
            on << TotalEdits::Embarques;
        else if (embarq == 2)
            on << TotalEdits::EmbarquesPagos;
    }
    return on;
}

QString commitmentNoteLine(const QDate& data, const QString& numero)
{
    // A note without a date keeps the separator, so its line begins with " - Nº ".
    return (data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString()) + QStringLiteral(" - Nº ") + numero;
}
