#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QTableView;
class TableDataset;
struct SharedState;

// "Check List para o contrato": the contract's check list built from the item register, with
// each item's status, planned and real dates and notes, and its printout.
class CheckListWindow : public QDialog {
    Q_OBJECT
public:
    CheckListWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
    ~CheckListWindow() override;

    TableDataset* rows() const { return m_rows.get(); }
    QTableView* grid() const { return m_grid; }

    // "Monta": the two-list dialog, then the contract's rows made what its right list holds.
    void Monta();
    // "Muda status" and the grid's double click.
    void mudaStatus();
    // "Imprimir": stores the pending row, then the report on screen.
    bool imprimir();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editCurrent();
    void postPending();

    SharedState& m_state;
    const QString m_connection;
    std::unique_ptr<TableDataset> m_rows;
    QTableView* m_grid = nullptr;
    QWidget* m_notes = nullptr;
};
