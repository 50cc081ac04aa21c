#pragma once

#include "calc/BalanceSql.h"
#include "values/Money.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The blocks the contract list prints or exports under each contract, by the window's boxes.
struct ContractListDetailOptions {
    bool managers = false;      // CheckBox6 "Incluir gestores dos contratos"
    bool unitManager = false;   // CheckBox7 "Incluir gerente da unidade de negócio"
    bool contacts = false;      // CheckBox5 "Incluir contatos do contrato"
    bool amendments = false;    // CheckBox1 "Incluir a relação de aditivos "
    bool apostilles = false;    // CheckBox4 "Incluir a relação de apostilamentos"
    int amendmentOrder = 0;     // rg2
};

struct ContractAmendmentRow {
    QString aditivo;
    QDate dtInicio, dtFinal;
    std::optional<Money> vlAditivo, vlContratual;
    std::optional<Money> valor;   // the contract value after the amendment
    QString tipo;
    QByteArray descricao;         // rich text as stored
};

struct ContractApostilleRow {
    QString referente;
    QDate data;
    QString status;               // the kind's description
    std::optional<Money> valor;
    QString numero, empenho;
};

// What one contract shows under its line.
struct ContractDetail {
    QString endDate;              // "INDETER" without an end date, else "dd/mm/yyyy"
    QStringList lines;            // managers, unit manager, contacts: those ticked, in that order
    QVector<ContractAmendmentRow> amendments;
    QVector<ContractApostilleRow> apostilles;
};

// The detail blocks of a whole list, read once (one statement per ticked block) rather than a
// few statements per contract.
class ContractListDetails {
public:
    // Empty when a block's table cannot be read.
    static std::optional<ContractListDetails> read(const QSqlDatabase& db, const ContractListDetailOptions& options);

    // The detail of a contract row of the list.
    ContractDetail detailFor(const ContractKey& key, const QString& unidadeNegocio, const QDate& dtFinal) const;

private:
    ContractListDetailOptions m_options;
    QHash<ContractKey, QString> m_managers, m_contacts;
    QHash<QString, QString> m_unitManagers;
    QHash<ContractKey, QVector<ContractAmendmentRow>> m_amendments;
    QHash<ContractKey, QVector<ContractApostilleRow>> m_apostilles;
};
