#include "ContractBalance.h"

#include "db/Dataset.h"

void declareContractBalanceFields(Dataset&)
{
}

void CalculaSaldoContrato(Dataset&, const QSqlDatabase&, const QDate&)
{
}
