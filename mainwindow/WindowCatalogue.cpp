/*
 * Fills one registry with the openers and navigation commands of the program's modules. Modules
 * come in through three routes: a function that sets its own openers, a listing module handed to
 * registerListingModule, and two openers written directly here. Nothing is shown while this runs;
 * the windows are created later, when their openers are called.
 */
#include "AbcCurveListings.h"
#include "AmendmentImportListings.h"
#include "ChildRecordListings.h"
#include "AdjustmentEvaluationListings.h"
#include "ContractFilingListings.h"
#include "ContractsSignedListings.h"
#include "ContractDossierWindow.h"
#include "ReceiptProtocolWindow.h"
#include "ManagerListings.h"
#include "RegisterListings.h"
#include "ListingWindows.h"
#include "PaymentListings.h"
#include "PhaseAndOverviewWindows.h"
#include "UsedAvailableListings.h"
#include "WindowRegistry.h"

// These functions are declared here and not taken from their modules' headers, so a name or
// parameter list changed in a module is noticed when the program is linked, not when this file is
// compiled.
void registerReferenceWindows(WindowRegistry& registry);
void registerContractToolWindows(WindowRegistry& registry);
void registerEntityWindows(WindowRegistry& registry);
void registerContractDocumentWindows(WindowRegistry& registry);
void addNavigationCommands(WindowRegistry& registry);
void registerContractEditorWindows(WindowRegistry& registry);
void registerEvaluationFineWindows(WindowRegistry& registry);
void registerShipmentProgrammingWindows(WindowRegistry& registry);
void registerApostilleWindows(WindowRegistry& registry);
void registerGuaranteeBankWindows(WindowRegistry& registry);
void registerInvoiceWindows(WindowRegistry& registry);
void registerDocumentWindows(WindowRegistry& registry);
void registerPaymentWindows(WindowRegistry& registry);
void registerContractListWindows(WindowRegistry& registry);
void registerTenderWindows(WindowRegistry& registry);
void registerProductWindows(WindowRegistry& registry);
void registerContactSwitchesWindow(WindowRegistry& registry);
void registerMailSettingsWindows(WindowRegistry& registry);
void registerStatementMailWindow(WindowRegistry& registry);
void registerSentMailWindow(WindowRegistry& registry);
void registerAlertDashboard(WindowRegistry& registry);
void registerProjectionIndexWindows(WindowRegistry& registry);
void registerBudgetForecastWindow(WindowRegistry& registry);

// Each module that has windows gives one function that sets their openers; one line per module
// below keeps the map of the program in one place. A module of listing windows (a file of
// reports/listings/ giving `ListingModule xxxListings();`) is registered by the line
// `registerListingModule(registry, xxxListings());`.

void installWindows(WindowRegistry& registry)
{
    // Order counts only where an id is given twice: setOpener replaces the earlier opener, so the
    // last call wins, while the caption changes only when the later call brings one that is not
    // empty. An opener that looks up another window does so when it runs, so the window it needs
    // may be registered further down.
    registerReferenceWindows(registry);
    registerPhaseAndOverviewWindows(registry);
    registerContractToolWindows(registry);
    registerContractDocumentWindows(registry);
    registerEntityWindows(registry);
    addNavigationCommands(registry);
    registerContractEditorWindows(registry);
    registerEvaluationFineWindows(registry);
    registerShipmentProgrammingWindows(registry);
    registerApostilleWindows(registry);
    registerGuaranteeBankWindows(registry);
    registerInvoiceWindows(registry);
    registerDocumentWindows(registry);
    registerPaymentWindows(registry);
    registerContractListWindows(registry);
    // The call to paymentListings() builds the module's description and registerListingModule
    // takes it over into the registry; a new listing module needs only its header above and a line
    // of this form.
    registerListingModule(registry, paymentListings());
    registerTenderWindows(registry);
    registerProductWindows(registry);
    registerListingModule(registry, contractsSignedListings());
    registerContactSwitchesWindow(registry);
    registerMailSettingsWindows(registry);
    registerStatementMailWindow(registry);
    registerSentMailWindow(registry);
    registerListingModule(registry, managerListings());
    registerListingModule(registry, amendmentImportListings());
    registerListingModule(registry, registerListings());
    registerListingModule(registry, childRecordListings());
    registerUnitContractsWindow(registry);
    registerContractAmendmentsWindow(registry);
    // No caption is given for these two, so a caption already listed for the id is kept; an id not
    // listed before is added with an empty one.
    registry.setOpener(QStringLiteral("TForm119"), [](WindowContext& c) { openReceiptProtocol(c.session, c.owner); });
    registry.setOpener(QStringLiteral("TForm45"), [](WindowContext& c) { openContractDossier(c.session, c.owner); });
    registerListingModule(registry, abcCurveListings());
    registerListingModule(registry, contractFilingListings());
    registerListingModule(registry, adjustmentEvaluationListings());
    registerAlertDashboard(registry);
    registerListingModule(registry, usedAvailableListings());
    registerProjectionIndexWindows(registry);
    registerBudgetForecastWindow(registry);
}
