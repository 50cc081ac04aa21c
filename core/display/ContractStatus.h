#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What the contract page derives from the contract row for its status: traffic light, phase
// colour, the caption and highlight of the totals and the commitment-note combo lines. Plain
// values in, plain values out; the window only applies them.

enum class TrafficLight { Unknown, Red, Yellow, Green };

// Red when the end date is empty or passed, yellow inside the warning days before it, green
// otherwise; a closed contract (phase 1) is green whatever its dates.
TrafficLight contractTrafficLight(const QDate& dtFinal, std::optional<qint64> ativo, int warningDays, const QDate& today);

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The total the balance counts, and the other totals.
inline constexpr Rgb kTotalHighlight{143, 183, 207};
inline constexpr Rgb kTotalPlain{255, 248, 179};

// Background of the phase panel: sky blue for a user phase, money green for an active contract,
// red for a closed one, cream for a suspended one (999).
Rgb phaseColour(std::optional<qint64> ativo);

// Caption of the totals panel by the balance option; empty for an option it does not know
// (the caption then stays as it was).
std::optional<QString> balanceCaption(std::optional<qint64> consideraAgpg);

// The totals edits of the page, by their names.
namespace TotalEdits {
inline const QString Agendados = QStringLiteral("XDBNumEdit6");
inline const QString Programados = QStringLiteral("XDBNumEdit9");
inline const QString Pagos = QStringLiteral("XDBNumEdit7");
inline const QString Registrados = QStringLiteral("XDBNumEdit12");
inline const QString Empenhados = QStringLiteral("XDBNumEdit23");
inline const QString Embarques = QStringLiteral("XDBNumEdit10");
inline const QString EmbarquesPagos = QStringLiteral("XDBNumEdit11");
inline const QString Disponivel = QStringLiteral("XDBNumEdit8");
QStringList all();  // every totals edit but the available value
} // namespace TotalEdits

// The totals edits shown highlighted: the one the balance option counts, or, for a contract
// whose type uses shipments and whose shipment option is set, the shipment total instead of the
// payment totals.
QStringList highlightedTotals(std::optional<qint64> consideraAgpg, std::optional<qint64> consideraEmbarq,
                              bool typeUsesShipments);

// One line of the commitment-note combo: "dd/mm/yyyy - Nº NUMERO".
QString commitmentNoteLine(const QDate& data, const QString& numero);
