#pragma once

#include "ContractListExport.h"
#include "ContractListQuery.h"
#include "ReportLayout.h"
#include "db/Dataset.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TXDateEdit;
class TXNumEdit;
struct SharedState;
class Prompter;

// What "Imprimir" hands to the preview: the contracts with their figures, the sub-lists' rows,
// the kind's layout and its header.
struct ContractListPrintJob {
    QueryDataset contracts, amendments, apostilles;
    ReportLayout layout;
    ReportHeader header;
    ReportSources sources;
};

// "Relatórios de contratos": lists of contracts by report kind, narrowed by the filter panel, and
// exported to a spreadsheet with their totals, amendments and apostilles.
class ContractListWindow : public QDialog {
    Q_OBJECT
public:
    ContractListWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);

    // The panel as the statements read it.
    ContractListPanel panel() const;
    // The statement of a kind for the panel, the user and today; the days read are kept.
    ContractListStatement build(ContractListKind kind, ContractListUse use);

    // "Imprimir" for a kind: the report in the screen preview; false (and nothing shown, nothing
    // told) when the selection has no contract.
    bool Imprimir(ContractListKind kind);
    // The rows, layout and header of that report, read for the preview; null when the selection
    // has no contract.
    std::unique_ptr<ContractListPrintJob> preparePrint(ContractListKind kind);

    // "Exporta para planilha" for a kind: the workbook written and handed to the spreadsheet
    // program; empty when the selection has no contract or the sheet could not be written.
    QString Exporta(ContractListKind kind);
    QString Exporta0() { return Exporta(ContractListKind::Expired); }
    QString Exporta1() { return Exporta(ContractListKind::Active); }
    QString Exporta2() { return Exporta(ContractListKind::Closed); }
    QString Exporta3() { return Exporta(ContractListKind::All); }
    QString Exporta4() { return Exporta(ContractListKind::Expiring); }
    QString Exporta5() { return Exporta(ContractListKind::ActiveOnDate); }

    int DiasTempo() const { return m_diasTempo; }
    int FaseEscolhida() const { return m_faseEscolhida; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void RadioGroup1Click();
    void Edit1Exit();
    void sButton1Click();
    void sButton2Click();
    Prompter* prompter() const;
    // Builds and opens the kind's contracts with their balances and look-ups; false when the
    // statement cannot run or selects nothing.
    bool openContracts(ContractListKind kind, ContractListUse use, QueryDataset& contracts);

    QGroupBox* buildKindBox();
    QGroupBox* buildOrderBoxes();
    QGroupBox* buildFilters();
    QGroupBox* buildOriginalBox();
    QGroupBox* buildRangeBox();
    void buildTimeBox();
    void buildDateBox();
    void buildIncludeBoxes();
    QComboBox* combo(const QString& name, const QString& allItem, int lookupKind, const QString& buttonName,
                     QWidget* parent, class QGridLayout* grid, int row, const QString& label);
    void fillCombo(QComboBox* combo, const QString& sql, const QVector<QPair<QString, QVariant>>& params = {});

    SharedState& m_state;
    QString m_connection;
    int m_diasTempo = 0;
    int m_faseEscolhida = 0;

    QButtonGroup* m_kind = nullptr;      // RadioGroup1
    QComboBox* m_type = nullptr;         // ComboBox1
    QComboBox* m_unit = nullptr;         // ComboBox2
    QComboBox* m_entity = nullptr;       // ComboBox3
    QComboBox* m_entityType = nullptr;   // ComboBox4
    QComboBox* m_nature = nullptr;       // ComboBox5
    QComboBox* m_modality = nullptr;     // ComboBox6
    QLabel* m_modalityLabel = nullptr;
    QToolButton* m_modalityButton = nullptr;  // SpeedButton1
    QCheckBox* m_allPhases = nullptr;    // CheckBox3
    QComboBox* m_phase = nullptr;        // DBLookupComboBox1
    QButtonGroup* m_original = nullptr;  // RadioGroup3
    TXNumEdit* m_lower = nullptr;        // XNumEdit1
    TXNumEdit* m_upper = nullptr;        // XNumEdit2
    QGroupBox* m_timeBox = nullptr;      // "Tempo"
    QLineEdit* m_days = nullptr;         // Edit1
    TXDateEdit* m_from = nullptr;        // DateEdit1
    TXDateEdit* m_to = nullptr;          // DateEdit2
    QGroupBox* m_dateBox = nullptr;      // GroupBox3
    TXDateEdit* m_date = nullptr;        // DateEdit3
    QGroupBox* m_orderBox = nullptr;     // rg1
    QButtonGroup* m_order = nullptr;
    QButtonGroup* m_amendmentOrder = nullptr;  // rg2
    QCheckBox* m_amendments = nullptr;   // CheckBox1
    QCheckBox* m_apostilles = nullptr;   // CheckBox4
    QCheckBox* m_managers = nullptr;     // CheckBox6
    QCheckBox* m_unitManager = nullptr;  // CheckBox7
    QCheckBox* m_contacts = nullptr;     // CheckBox5
    QCheckBox* m_calc = nullptr;         // CheckBox2
};

// Opens the window modally on the connection and frees it on return.
void openContractListWindow(SharedState& state, const QString& connectionName, QWidget* owner);
