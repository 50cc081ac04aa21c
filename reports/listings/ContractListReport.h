#pragma once

#include "ContractListQuery.h"
#include "ReportLayout.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class ContractListDetails;

// What the printed contract list shows besides its rows: the panel's texts for the header and the
// boxes that add lines and sub-lists under each card.
struct ContractListPrintOptions {
    QString contractType;     // ComboBox1
    QString entity;           // ComboBox3
    QString daysText;         // Edit1, as typed (kind 2's title)
    int days = 0;             // DiasTempo
    bool allPhases = true;    // "Todas"
    QString phase;            // the phase combo's text
    bool tenders = false;     // VERLICITACAO "S": the bidding block prints
    bool managers = false, unitManager = false, contacts = false;
    bool amendments = false, apostilles = false;
};

// The printed contract lists: one landscape card per contract for every kind, the kinds differing
// only in their titles, captions and labels.
namespace ContractListReport {

// The report option names the layout's conditions read.
inline const QString kAmendments = QStringLiteral("IncluirAditivos");
inline const QString kApostilles = QStringLiteral("IncluirApostilamentos");
inline const QString kTenders = QStringLiteral("VerLicitacao");
// The names of the sub-lists' datasets in ReportSources.
inline const QString kAmendmentRows = QStringLiteral("Aditivos");
inline const QString kApostilleRows = QStringLiteral("Apostilamento");

// The title of a kind (with the days of kinds 0 and 4, the typed days of kind 2).
QString title(ContractListKind kind, const ContractListPrintOptions& options);
// The lines under the title: type, entity, the days of kinds 0 and 4, the phase (none in kind 2).
QStringList labels(ContractListKind kind, const ContractListPrintOptions& options);

// Days between two dates, larger minus smaller; 0 when either is missing.
int DifDias(const QDate& a, const QDate& b);
// The "Tempo:" value of a contract ending on `dtFinal`: empty without an end date, else the days
// to or since it with " dia" below 2 and " dias" from 2.
QString timeText(const QDate& dtFinal, const QDate& today);
// The caption of that value in a kind's card; empty where the kind shows no time.
QString timeCaption(ContractListKind kind, const QDate& dtFinal, const QDate& today);

// The card layout of a kind. `details` gives the memo lines of each contract (may be null when
// no memo box is ticked); `today` counts the time of each contract.
ReportLayout layout(ContractListKind kind, const ContractListPrintOptions& options,
                    std::shared_ptr<const ContractListDetails> details, const QDate& today);

// The amendment and apostille statements the sub-lists read once per print.
QString amendmentRowsSql(int amendmentOrder);
QString apostilleRowsSql();

} // namespace ContractListReport
