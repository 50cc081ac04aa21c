#pragma once

#include "ReportLayout.h"
#include "products/ContractProducts.h"

#include <QList>
#include <memory>

class MemoryTable;

// The three printed lists of the products: the catalogue's ("RELAÇÃO DE PRODUTOS", over the rows
// of the catalogue's search), a contract's lines ("RELAÇÃO DE PRODUTOS DO CONTRATO", a group per
// tender with its totals) and the lines of the chosen entities ("RELAÇÃO DE ENTIDADES x
// PRODUTOS", every second row on a grey band).
namespace ProductReports {

ReportLayout catalogueLayout();

ReportLayout contractProductsLayout();
// The print table of a contract's lines, in their order.
std::unique_ptr<MemoryTable> contractProductsTable(const QList<PrintedProductLine>& lines);

ReportLayout entityProductsLayout();
std::unique_ptr<MemoryTable> entityProductsTable(const QList<EntityProductRow>& rows);

} // namespace ProductReports
