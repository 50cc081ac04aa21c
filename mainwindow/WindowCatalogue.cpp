#include "AmendmentImportListings.h"
#include "ContractsSignedListings.h"
#include "ManagerListings.h"
#include "RegisterListings.h"
#include "ListingWindows.h"
#include "PaymentListings.h"
#include "PhaseAndOverviewWindows.h"
#include "WindowRegistry.h"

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
void registerAlertDashboard(WindowRegistry& registry);

// Each module that has windows gives one function that sets their openers; one line per module
// below keeps the map of the program in one place. A module of listing windows (a file of
// reports/listings/ giving `ListingModule xxxListings();`) is registered by the line
// `registerListingModule(registry, xxxListings());`.

void installWindows(WindowRegistry& registry)
{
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
    registerListingModule(registry, paymentListings());
    registerTenderWindows(registry);
    registerProductWindows(registry);
    registerListingModule(registry, contractsSignedListings());
    registerContactSwitchesWindow(registry);
    registerListingModule(registry, managerListings());
    registerListingModule(registry, amendmentImportListings());
    registerListingModule(registry, registerListings());
    registerUnitContractsWindow(registry);
    registerContractAmendmentsWindow(registry);
    registerAlertDashboard(registry);
}
