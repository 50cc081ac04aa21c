#pragma once

#include "keys/ContractKeyService.h"

#include <QDialog>

class ContractPicker;
class DatasetNavigator;
class MemoryTable;
class QPushButton;
class QTableView;
class Session;

// "Selecionar contratos para exclusão": contracts picked into a list kept in memory and deleted
// together with every row that carries their key. Each contract is deleted in a transaction of
// its own: one that fails stays whole and in the list, and the others are deleted all the same.
// Only administrators delete.
class BatchDeletionWindow : public QDialog {
    Q_OBJECT
public:
    explicit BatchDeletionWindow(Session& session, QWidget* parent = nullptr);

    // The Portuguese text of the deletion question.
    static QString confirmationText();

    ContractPicker* picker() const { return m_picker; }
    MemoryTable* list() const { return m_list; }
    QTableView* grid() const { return m_grid; }
    DatasetNavigator* navigator() const { return m_navigator; }

    // "Inserir": the chosen contract joins the list; one already listed becomes the current one.
    bool Inserir();
    // "Excluir": deletes every listed contract; the number deleted.
    int Excluir();
    // The contracts the last "Excluir" deleted.
    const QList<ContractKeyValues>& deleted() const { return m_deleted; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Session& m_session;
    MemoryTable* m_list;
    ContractPicker* m_picker;
    QTableView* m_grid;
    DatasetNavigator* m_navigator;
    QList<ContractKeyValues> m_deleted;
};
