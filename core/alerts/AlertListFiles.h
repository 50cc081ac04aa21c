#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Dataset;
struct AlertDatasets;

// The alert list files: one per alert kind, lembretes/<fileName>.txt (and .pdf), the same layout
// whichever program writes them. Each listed row gives one block: the kind's title, the unit, the
// contract and year, the entity, the kind's own lines and a rule of 60 "-".

enum class AlertListKind {
    ContratosVencidos,
    ContratosParaVencer,
    LembretesProgramados,
    DocumentosPendentes,
    EventosParaVencer,
    EventosVencidos,
    GarantiasVencidas,
    GarantiasParaVencer,
    PagamentosAgendados,
    PagamentosProgramados,
    RecursosPendentes,
    RecursosInspecao,
    ReajustesParaVencer,
    ContratosSuspensos,
    ContratosEncerrados,
    ApostilamentosPendentes,
    AlertaPagamentos,
};

// One row's values by column name (a null QVariant for a null or absent column).
using AlertRowValues = std::function<QVariant(const QString& column)>;

struct AlertListKindInfo {
    AlertListKind kind;
    const char* fileName;       // without extension, case as written
    const char* dataset;        // the alert dataset the kind lists
    const char* title;          // first line of each block in the file
    const char* mailTitle;      // first line of each block in the mail text
    bool skipsSolved;           // rows whose SOLUCIONADO is "S" are left out unless the caller includes them
    std::optional<int> mailKind;  // the kind number of the mail run's switches; none: never mailed
    // The lines after "Entidade: " and before the rule, from the row's values alone.
    QStringList (*kindLines)(const AlertRowValues& row);
};

// The seventeen kinds, in the order of the dashboard's exporters.
const QVector<AlertListKindInfo>& alertListKinds();
const AlertListKindInfo& alertListKind(AlertListKind kind);
// The kind's dataset among the alert datasets (null when the caller left it out).
Dataset* alertListDataset(const AlertDatasets& sets, AlertListKind kind);

inline constexpr int AlertListRuleWidth = 60;
inline constexpr int AlertListDescriptionWidth = 60;

// The whole block of one row: the file's lines, or the mail text's (the same but for the title).
QStringList alertListBlock(const AlertListKindInfo& info, const AlertRowValues& row, bool forMail = false);

// The texts a value takes in a list: dates "dd/mm/yyyy" (nothing for an empty date), amounts
// "#,###,###,##0.00" exactly with two decimals, integers in decimal, null as nothing.
QString alertListText(const QVariant& value);
QString alertListDate(const QVariant& value);
QString alertListAmount(const QVariant& value);
