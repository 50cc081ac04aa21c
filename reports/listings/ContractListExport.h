#pragma once

#include "ContractListQuery.h"
#include "SheetExport.h"

class ContractListDetails;
class Dataset;

// What the contract list's sheet shows above its headings, and which blocks go under each contract.
struct ContractListSheetHeader {
    QString company;        // RAZAO of the settings row
    QString contractType;   // texts of the type, unit and entity combos
    QString unit;
    QString entity;
    int days = 0;           // DiasTempo
    bool allPhases = true;  // "Todas"
    QString phase;          // the phase shown in the phase combo
    bool amendments = false;   // "Incluir a relação de aditivos "
    bool apostilles = false;   // "Incluir a relação de apostilamentos"
    QDate reference;        // DateEdit3, the "Data limite" of kind 5
};

namespace ContractListExport {

// The sheet's title for a kind in a layout ("Quorvane - Vencidos" and the like).
QString title(ContractListKind kind, SheetLayout layout);

// The cells of the sheet of a kind: the lines of rows 1 to 7, the headings in row 8, then one row per
// contract of `contracts` (a contract query with the list's balance and look-up fields) in its
// order, each directly followed by its amendment block and then its apostille block from `details`
// (when ticked and the contract has rows; no amendment row leaves the apostilles out too); kind 5
// leaves one empty row after each contract. Calc gets every cell as text, Excel the values typed.
SheetPlan cells(ContractListKind kind, SheetLayout layout, const ContractListSheetHeader& header,
                const Dataset& contracts, const ContractListDetails* details);

} // namespace ContractListExport
