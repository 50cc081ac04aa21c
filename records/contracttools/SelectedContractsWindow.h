#pragma once

#include <QDialog>

class ContractPicker;
class DatasetNavigator;
class QPushButton;
class QTableView;
class Session;
class TableDataset;

// "Relação de contratos selecionados": the one list of contracts to print, kept in SELECIONADOS
// for the whole installation. Contracts are picked by entity, year and number and inserted one by
// one; "Imprimir" previews one block per selected contract.
class SelectedContractsWindow : public QDialog {
    Q_OBJECT
public:
    explicit SelectedContractsWindow(Session& session, QWidget* parent = nullptr);
    ~SelectedContractsWindow() override;

    ContractPicker* picker() const { return m_picker; }
    QTableView* grid() const { return m_grid; }
    DatasetNavigator* navigator() const { return m_navigator; }
    TableDataset* selections() const { return m_selected; }

    // "Inserir": the chosen contract joins the list; one already there becomes the current one.
    bool Inserir();
    // "Imprimir": the report of the list (preview).
    bool Imprimir();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void restrictToUserUnits();

    Session& m_session;
    TableDataset* m_selected;
    ContractPicker* m_picker;
    QTableView* m_grid;
    DatasetNavigator* m_navigator;
    QPushButton* m_insert;
    QPushButton* m_print;
    bool m_shown = false;
};
