#pragma once

#include "ContractPhaseRules.h"
#include "databinding/DatasetGridBinding.h"

#include <QDialog>

class Dataset;
class QLabel;
class QPushButton;
class QTableView;
class RichTextEdit;
class Session;
class TXDBDateEdit;
class XDBLookUp;

// The phase history's columns and titles (also where the contract page lists it).
QList<GridColumn> contractPhaseColumns();

// "Registra fases para o contrato": the dated phase history of the contract in hand (AnoAtual,
// ContratoAtual, EntidadeAtual) in DM's TblAcoFases. A phase is accepted only after its
// predecessor (when the settings ask for it); on closing the contract row of the main window
// takes the phase of the latest row and is left in edit for the main window to save.
class ContractPhasesWindow : public QDialog {
    Q_OBJECT
public:
    explicit ContractPhasesWindow(Session& session, QWidget* parent = nullptr);
    ~ContractPhasesWindow() override;

    // Makes sure the contract has its initial rows, then reads the history again.
    void verifica();
    // Whether `phase` breaks the precedence rule for the current history row.
    bool verificaprecedente(qint64 phase);
    // The predecessor's name found by the last precedence test.
    const QString& predecessor() const { return m_predecessor; }

    // "Novo": a row dated today; "Exclui": the current row after the question.
    void sButton1Click();
    void sButton2Click();
    // Leaving the phase list: the duplicate and precedence tests of the row being edited.
    void RxDBLookupCombo1Exit();
    // The closing steps; false when the window must stay open (a row to complete or to fix).
    bool closeHistory();

    TXDBDateEdit* dateEdit() const { return m_date; }
    XDBLookUp* phaseCombo() const { return m_phase; }
    QTableView* grid() const { return m_grid; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ContractPhaseRules::Contract contract() const;
    std::optional<ContractPhaseRules::Entry> storedKey() const;
    void DBEdit1Enter();
    void showHeader();

    Session& m_session;
    Dataset* m_history;
    Dataset* m_contract;
    QString m_predecessor;
    bool m_shown = false;
    QLabel* m_header = nullptr;
    QTableView* m_grid = nullptr;
    TXDBDateEdit* m_date = nullptr;
    XDBLookUp* m_phase = nullptr;
    RichTextEdit* m_description = nullptr;
    DatasetGridBinding* m_binding = nullptr;
};
