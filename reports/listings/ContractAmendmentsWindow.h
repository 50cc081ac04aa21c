#pragma once

#include <QDialog>

class Dataset;
class QTableView;

// TForm52 "Relação de aditivos ao contrato": the amendments of the contract in hand, as the
// contract data module holds them, in a read-only grid and a landscape report.
class ContractAmendmentsWindow : public QDialog {
    Q_OBJECT
public:
    ContractAmendmentsWindow(Dataset& contract, Dataset& amendments, const QString& connectionName, QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    bool Imprime();

private:
    Dataset& m_contract;
    Dataset& m_amendments;
    QString m_connection;
    QTableView* m_grid = nullptr;
};
