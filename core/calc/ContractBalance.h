#pragma once

#include <QDate>
#include <QSqlDatabase>

class Dataset;

// The balance of a contract: payment sums, used and available value, term and committed totals,
// computed as calculated fields of a contract dataset (a REGISTRO row).

// Adds the balance and look-up calculated fields to a contract dataset (before it opens).
void declareContractBalanceFields(Dataset& contracts);
// Computes them for the row being calculated (call from the dataset's onCalcFields), reading the
// sums through `db`; `today` fixes the term figures.
void CalculaSaldoContrato(Dataset& contracts, const QSqlDatabase& db, const QDate& today);
