#pragma once

#include <QDialog>
#include <memory>

class Session;
class TableDataset;

// "Dados da licitação": the contract's side of a tender. The products of every lot of the tender
// in LicitacaoAtual awarded to the contract's entity, with the quantity supplied (typed here) and
// the quantity remaining. Its own dataset, both values bound, so any name reads as it is.
class TenderDataWindow : public QDialog {
    Q_OBJECT
public:
    TenderDataWindow(Session& session, QWidget* parent = nullptr);
    ~TenderDataWindow() override;

    TableDataset* products() const { return m_products.get(); }
    // Reads the rows; false (after "Nenhum produto para este filtro") when they cannot be read.
    bool load();
    // The first product of the lot before or after the current one.
    void priorLot();
    void nextLot();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    Session& m_session;
    std::unique_ptr<TableDataset> m_products;
};

// Opens the window for LicitacaoAtual; it closes at once when its rows cannot be read.
void showTenderData(Session& session, QWidget* parent);
