#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <memory>

#include "values/Money.h"

class Dataset;
class QLineEdit;
class QTableView;
class QueryDataset;
class TableDataset;
struct SharedState;

// "Cadastramento de ordens de fornecimento/serviço": the register of supply/service orders and,
// at the same time, the picker of one. A double click on either list picks the order: its number
// and date go to OrdemEscolhida and DataOrdemEscolhida and the window closes.
class OrdersWindow : public QDialog {
    Q_OBJECT
public:
    // `sharedOrders`: the orders dataset other windows read, read again when this one closes.
    OrdersWindow(SharedState& state, const QString& connectionName, Dataset* sharedOrders = nullptr,
                 QWidget* parent = nullptr);
    ~OrdersWindow() override;

    TableDataset* orders() const { return m_orders.get(); }
    QueryDataset* filtered() const { return m_filtered.get(); }
    QTableView* ordersGrid() const { return m_ordersGrid; }
    QTableView* filteredGrid() const { return m_filteredGrid; }
    QLineEdit* filterEdit() const { return m_filter; }
    bool picked() const { return m_picked; }

    // The right list: orders whose number holds the text of "Filtrar", without case.
    void Filtro();
    void nova();
    void exclui();
    // Picks the current order of `from` (either list).
    void pick(Dataset* from);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void readProgrammed();
    void followFiltered();

    SharedState& m_state;
    const QString m_connection;
    Dataset* m_shared;
    std::unique_ptr<TableDataset> m_orders;
    std::unique_ptr<QueryDataset> m_filtered;
    QHash<QString, Money> m_programmed;
    QTableView* m_ordersGrid = nullptr;
    QTableView* m_filteredGrid = nullptr;
    QLineEdit* m_filter = nullptr;
    QLineEdit* m_number = nullptr;
    bool m_picked = false;
    bool m_closing = false;
    bool m_filtering = false;
};
