#pragma once

#include "ReportLayout.h"

#include <QString>
#include <QVector>

class Dataset;
class MemoryTable;
class QObject;

// The printed dossier of the contract in hand, "EXTRATO DO CONTRATO": the contract block, then
// one section per kind of record, each printed when its option is on. The sections are
// sub-lists of the one contract row over the contract's datasets as they stand.
namespace ContractDossier {

// One of the window's options: its caption (also the report option's name), the dataset whose
// rows switch it on when the window opens (empty: it starts on).
struct Option {
    QString caption;
    QString dataset;
};
const QVector<Option>& options();

// Names of the sources of the report's sub-lists (ReportSources::datasets).
inline const QString kContract = QStringLiteral("REGISTRO");
inline const QString kEntityData = QStringLiteral("DADOSENTIDADE");
inline const QString kEntityTaxes = QStringLiteral("TRIBENTIDADE");
inline const QString kBanks = QStringLiteral("BANCO");
inline const QString kManagers = QStringLiteral("GESTORCONTRATO");
inline const QString kContacts = QStringLiteral("CONTATOREG");
inline const QString kApostilles = QStringLiteral("APOSTILAMENTO");
inline const QString kAmendments = QStringLiteral("ADITIVOS");
inline const QString kResources = QStringLiteral("RECURSOS");
inline const QString kEvents = QStringLiteral("EVENTOS");
inline const QString kAdjustments = QStringLiteral("REAJUSTES");
inline const QString kPayments = QStringLiteral("PAGAMENTOS");
inline const QString kPaymentTaxes = QStringLiteral("TRIBCONTRATO");
inline const QString kGuarantees = QStringLiteral("GARANTIAS2");
inline const QString kDocuments = QStringLiteral("DOCCONTRATO");
inline const QString kFines = QStringLiteral("MULTAS");
inline const QString kEvaluations = QStringLiteral("ANALISE");

// The report over the contract row (see contractRow) with the sources above.
ReportLayout layout();

// The contract row as the report reads it: a copy of the current row of `contract` (its
// calculated fields included) with the entity's CNPJCPF and CODIGO and the phase name FASENOME
// (blank when no phase has the row's ATIVO) read from `entityData` and `phases`.
MemoryTable* contractRow(const Dataset& contract, const Dataset* entityData, const Dataset* phases, QObject* parent);

} // namespace ContractDossier
