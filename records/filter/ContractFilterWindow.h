#pragma once

#include "ContractFilter.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QList>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QueryDataset;
class TXDateEdit;
struct SharedState;

// "Filtrar e localizar de contratos" (TForm21): lists the contracts of the user's business units
// under up to sixteen criteria, again after every keystroke or choice, numbered and coloured by
// phase and expiry; a double click hands the contract's key to the main window (AnoAtual,
// ContratoAtual, EntidadeAtual) and closes. The criteria are kept in FiltroContratos between
// openings. Nothing is written to the database.
class ContractFilterWindow : public QDialog {
    Q_OBJECT
public:
    ContractFilterWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
    ~ContractFilterWindow() override;

    // The criteria as the controls hold them.
    ContractFilterCriteria criteria() const;
    // Reads the list again (Gera).
    void Gera();
    // "Limpa campos".
    void LimpaCampos();
    // Double click on a row: hands its key over and closes.
    void pick(int row);

    QueryDataset* list() const { return m_list; }
    QTableView* grid() const { return m_grid; }
    QString countText() const;
    int phaseNumber() const { return m_faseNumero; }
    int aviso2() const { return m_aviso2; }
    // The colour of a row of the list.
    FilterRowColour rowColour(int row) const;

    QLineEdit* edit(int n) const { return m_edits.value(n - 1); }   // Edit1 .. Edit11
    QComboBox* tipoList() const { return m_tipo; }
    QComboBox* faseList() const { return m_fase; }
    QComboBox* naturezaList() const { return m_natureza; }
    TXDateEdit* dateEdit(int n) const { return m_dates.value(n - 1); }   // DateEdit1 .. DateEdit4

    // Choosing a phase: its number is looked up, then the list is read again.
    void faseChosen();
    // Leaving "Ano": a text that is not a year is refused.
    void anoLeft();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillLists();
    void restore();
    void lookUpPhase();
    QString connection() const { return m_connection; }

    SharedState& m_state;
    QString m_connection;
    QueryDataset* m_list;
    QTableView* m_grid = nullptr;
    QList<QLineEdit*> m_edits;
    QList<TXDateEdit*> m_dates;
    QComboBox* m_tipo = nullptr;
    QComboBox* m_fase = nullptr;
    QComboBox* m_natureza = nullptr;
    QButtonGroup* m_sort = nullptr;
    QLabel* m_count = nullptr;
    QHash<qint64, QString> m_phaseNames;
    int m_faseNumero = 0;
    int m_aviso2 = 0;
    int m_numbered = 0;
    QDate m_today;   // of the last reading of the list
    bool m_loading = true;
};
