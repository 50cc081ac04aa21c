#pragma once

#include "CommitmentNotes.h"
#include "ContractStatus.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Dataset;
class MemoryTable;
class QueryDataset;
class Session;

// The contract in hand, brought on screen: the contract row of DM.tblRegistros opened by the key
// of the shared state, its child datasets reopened on that key, the payment totals of
// DM.TblDisponiveis, the commitment-note list, and everything the page derives from the row
// (DisplayStatus). No widgets: the main window applies the status it is handed.

// The child datasets of DM shown with a contract, in the order they are reopened, with the order
// in force while a contract is shown.
struct ContractChild {
    const char* dataset;
    const char* orderBy;
};
const QVector<ContractChild>& contractChildren();

struct DisplayStatus {
    // Counters over all contracts: active (phase other than 1) and closed (phase 1).
    QString ativos = QStringLiteral("0");
    QString encerrados = QStringLiteral("0");
    // Settings-dependent controls.
    bool embarque = false;        // menu item, button "Importação"
    bool licitacao = false;       // menu "Licitação", tab "Licitações"
    bool apostilamento = false;   // button and tab "Apostilamento"
    bool notaEmpenho = false;     // button "Nota de Empenho", panel, menu
    bool infAdicionais = false;   // tab "Inf. adicionais" shown and active; else "Objeto" active

    bool contractShown = false;   // the row is open and the rest below was derived from it
    std::optional<QString> balanceCaption;   // empty: keep the caption
    Rgb phaseBackground = ::phaseColour(std::nullopt);
    std::optional<QString> phaseCaption;     // empty: keep the caption
    bool importPanel = false;     // the contract's type uses shipments
    TrafficLight light = TrafficLight::Unknown;
    QStringList documentPaths;    // DESCRICAO of the contract's CAMINHOS
    QStringList highlighted;      // names of the totals edits shown highlighted
    QStringList noteLines;        // commitment-note combo: newest first
    QString noteText = QStringLiteral("N/C");
};

class ContractDisplay : public QObject {
    Q_OBJECT
public:
    explicit ContractDisplay(Session& session, QObject* parent = nullptr);
    ~ContractDisplay() override;

    // Opens the contract whose key stands in AnoAtual, ContratoAtual, EntidadeAtual and refreshes
    // the display. False (with the database's text in `error`) when the contract cannot be opened.
    bool MostraContrato(QString* error = nullptr);
    // Shows the last contract of the user's business units; false, changing nothing, when the
    // user has none.
    bool MostraUltimoContrato();
    // Reopens the child datasets on the current contract row, narrows the entity and unit
    // registers and recomputes the payment totals. An error stops it (the datasets after the
    // failing one stay closed).
    bool AbreDetalhesContrato(QString* error = nullptr);
    // Recomputes DM.TblDisponiveis for the current contract row.
    bool TotalizaPagamentos();
    // Refreshes everything derived from the current row; the status is also signalled.
    DisplayStatus senaforo();
    // The commitment-note balance of the current row, with TblNotas refilled.
    NoteBalance CalculaTotaisEmpenho();

    const DisplayStatus& status() const { return m_status; }
    const NoteBalance& noteBalance() const { return m_notes; }
    MemoryTable* TblNotas() const { return m_tblNotas; }
    // The entity's tenders (tab "Licitações").
    QueryDataset* qLicita() const { return m_qLicita; }

    // Whether the contract is unlocked for editing: defaults the display fills in are only
    // written then, and never for a consultation user.
    void setUnlocked(bool unlocked) { m_unlocked = unlocked; }
    bool mayWrite() const;

    // Active (phase other than 1) and closed (phase 1) contracts, in one statement.
    static QString countStatement();

Q_SIGNALS:
    void statusChanged(const DisplayStatus& status);
    void notesChanged(const NoteBalance& balance);

private:
    Dataset* contracts() const;
    bool openContract(QString* error);
    void countContracts(DisplayStatus& s);
    bool typeUsesShipments(const QString& tipo);
    void openTenders(DisplayStatus& s);

    Session& m_session;
    DisplayStatus m_status;
    NoteBalance m_notes;
    MemoryTable* m_tblNotas = nullptr;
    QueryDataset* m_qLicita = nullptr;
    bool m_unlocked = false;
};
