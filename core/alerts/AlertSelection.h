#pragma once

#include "db/Dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The selection of everything that is due or overdue: the alert lists of the contract module, the
// price-adjustment anniversaries, the payment-day alerts, the renewals and the contracts without this
// year's apostilamento. The main program and the alerts program run this one selection; what differs
// between them is said by AlertSelectionOptions, never by a second copy of the statements.

// The alert windows of the settings row, in whole days.
struct AlertThresholds {
    int aviso1 = 0;        // expired contracts: ended at least this many days ago
    int aviso2 = 0;        // contracts due within this many days
    int aviso3 = 0;        // events and guarantees overdue at least this many days
    int aviso4 = 0;        // events and guarantees due within this many days
    int tempoIndica = 0;   // adjustment anniversaries this many days ahead
    int antecedeNF = 0;    // payments, programmed payments and inspections this many days ahead
    int mantemAviso = 0;   // payment-day and renewal windows
    bool geraApostilamento = false;
};

// Reads the thresholds from the first row of the settings table (empty columns count as 0).
// Nothing when the table has no row. MANTEMAVISO is read as stored; the main program replaces it by
// its own copy (14 when empty) before selecting.
std::optional<AlertThresholds> readAlertThresholds(Dataset& configura);

struct AlertSelectionOptions {
    // Restricts every contract statement to the business units granted to this user; empty: every unit.
    QString restrictToUser;
    // The suspended-contracts list (the alerts program does not select it).
    bool suspendedList = true;
    // The renewals also list contracts whose end date, brought forward by DIASANTES, is in the window.
    bool renewalsByEndDate = false;
    // Told the label of each step or row that failed (the alerts program logs them; the main program
    // passes over them in silence, as its users only see the lists).
    std::function<void(const QString& label)> log;
    // Asked before each step with the name of the list it is about to read ("qMostraCV" ...,
    // "qRegistro", "TblAlertaPagto"); false stops the selection there and every later step is
    // skipped. A selection running on a worker stops so when its program closes.
    std::function<bool(const QString& list)> proceed;
};

// The datasets the selection fills. A null pointer leaves that list out.
struct AlertDatasets {
    QueryDataset* qMostraCV = nullptr;
    QueryDataset* QMostraEV = nullptr;
    QueryDataset* QMostraVGV = nullptr;
    QueryDataset* qMostraCA = nullptr;
    QueryDataset* qMostraEA = nullptr;
    QueryDataset* QMostraVG = nullptr;
    QueryDataset* qMostraRecurso = nullptr;
    QueryDataset* qMostraRecursoI = nullptr;
    QueryDataset* qMostraPG = nullptr;
    QueryDataset* qPrograma = nullptr;
    QueryDataset* qMostraCI = nullptr;
    QueryDataset* qMostraCS = nullptr;
    QueryDataset* qMostraInd = nullptr;
    QueryDataset* qDocNao = nullptr;
    QueryDataset* qMostraRenova = nullptr;
    QueryDataset* qRegistro = nullptr;   // contracts flagged for apostilamento
    Dataset* TblIndicaAux = nullptr;
    Dataset* TblAlertaPagto = nullptr;
};

class TDM;
class TDM2;
// The lists as the contract and register modules hold them (the payment-day table is the register
// module's); `qRegistro` is the caller's, as each program keeps its own.
AlertDatasets contractModuleLists(TDM& dm, TDM2& dm2, QueryDataset* qRegistro);

class AlertSelection {
public:
    AlertSelection(AlertDatasets datasets, QString connectionName, AlertSelectionOptions options = {});

    // Rebuilds and opens the alert lists and the anniversaries; flags the apostilamentos when the
    // thresholds ask for it. The count restarts at 0.
    void mostravencido(const AlertThresholds& thresholds, const QDate& today);
    // Refills the payment-day table; adds its kept rows to the count.
    void GeraAlertaPagamento(const AlertThresholds& thresholds, const QDate& today);
    // Opens the renewals list; adds 1 to the count when it opened. False when it failed.
    bool openRenewals(const AlertThresholds& thresholds, const QDate& today);

    // Lists opened plus anniversary and payment-day rows kept (QuantidadeAlertas): 0 only when all failed.
    int count() const { return m_count; }
    // Whether `proceed` stopped the selection: what it filled is then incomplete.
    bool stopped() const { return m_stopped; }
    void setCount(int count) { m_count = count; }

    // The statement a list was last opened with, and its parameters (for tests and the benchmark).
    struct Statement {
        QString sql;
        QVariantHash params;
    };
    // The fixed statement of one list for these thresholds; empty for an unknown list.
    Statement statementFor(const QString& list, const AlertThresholds& thresholds, const QDate& today) const;

private:
    bool openList(QueryDataset* list, const Statement& statement, const QString& failureLabel);
    void fillAnniversaries(const AlertThresholds& thresholds, const QDate& today);
    QString restriction() const;
    bool goOn(const QString& list);

    AlertDatasets m_sets;
    QString m_connection;
    AlertSelectionOptions m_options;
    int m_count = 0;
    bool m_stopped = false;
};

// The anniversary of "DD/MM" in today's year and the days between it and today, when it is an alert:
// at most `tempoIndica` days ahead or 7 days past. Nothing for an invalid date or outside the window.
std::optional<int> anniversaryTempo(const QString& mesAno, const QDate& today, int tempoIndica);

// The payment date of this month for a payment base day (lowered to the month's last day) when today
// is inside its window, from `diasAntes` days before to `mantemAviso` days after, both included.
// `valid` is false when the day makes no date (0 or negative).
std::optional<QDate> paymentDayAlert(int diaBase, int diasAntes, int mantemAviso, const QDate& today,
                                     bool* valid = nullptr);

// Marks REGISTRO.GA "S" for the current multi-year contracts that have no apostilamento referring to
// today's year and "N" for every other contract, in one transaction; then reopens `qRegistro` (when
// given) on the flagged contracts. False when the marking failed (nothing of it is kept then).
bool GeraApostilamento(const QString& connectionName, const QDate& today, QueryDataset* qRegistro,
                       const std::function<void(const QString&)>& log = {});

// The last day of the month of `day`.
QDate UltimoDiaMes(const QDate& day);

// Removes every file of `folder`; returns "Não consegui excluir <path>" for each file that stayed.
QStringList ExcluirArquivos(const QString& folder);

// The contracts with incomplete data (any key column, unit or dates empty, or the unit "Não definida"),
// every unit. The columns are those of the window that lists them.
QString incompleteContractsSql();
