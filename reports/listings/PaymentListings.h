#pragma once

#include "ListingModule.h"

// The payment, commitment-note, fine and supply-order listings of the "Relatórios" menu.
ListingModule paymentListings();

// Each window's declaration, by its form name.
ListingDeclaration notesByPeriodListing();        // TForm112
ListingDeclaration activeContractNotesListing();  // TForm113
ListingDeclaration paymentsListing();             // TForm54
ListingDeclaration paymentsByInvoiceDateListing();// TForm71
ListingDeclaration consolidatedPaymentsListing(); // TForm72
ListingDeclaration accountPaymentsListing();      // TForm121
ListingDeclaration paymentsByNatureListing();     // TForm74
ListingDeclaration contractFinesListing();        // TForm83
ListingDeclaration programmedPaymentsListing();   // TForm50
ListingDeclaration ordersListing();               // TForm70
ListingDeclaration consolidatedOrdersListing();   // TForm73

// The net committed value of every contract (ANO, CONTRATO, ENTIDADE, then the value and TOTALCT
// less it), one grouped read: "Criação", "Reforço" and a note without movement add, "Anulação"
// subtracts, any other movement counts nowhere, whatever the note's date.
QString committedNotesStatement();
