#pragma once

#include "ContractsOverview.h"
#include "startup/Utilities.h"

#include <QDialog>
#include <QHash>
#include <array>
#include <functional>

class Dataset;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class QueryDataset;
class RichTextEdit;
class Session;

// "Verificações": counts of the contracts the user may see, a free-text search with the details
// of the contract found, six lists that each make a PDF in the data folder, and the way into the
// contract reports. Double-clicking a contract hands it back in AnoAtual, ContratoAtual,
// EntidadeAtual with ContratoEscolhido set and closes the window (Accepted); the main window
// then shows it.
class ContractsOverviewWindow : public QDialog {
    Q_OBJECT
public:
    using List = ContractsOverview::List;

    explicit ContractsOverviewWindow(Session& session, QWidget* parent = nullptr);
    ~ContractsOverviewWindow() override;

    // The windows this one opens (the entity register, the contract report centre), given by
    // the opener; a missing one is announced as not available.
    std::function<void(QWidget* parent)> openEntityRegister;
    std::function<void(QWidget* parent)> openReports;
    // Starts xdg-open for the PDF made; tests replace it.
    OpenRunner openRunner;

    // The counts, shown in the panel "DADOS INFORMATIVOS".
    void Inicia();
    const ContractsOverview::Counts& counts() const { return m_counts; }
    // "Nova busca" (also run on showing): phases, counts, lists hidden, search cleared.
    void sButton1Click();
    // The search over the contracts with the text of "Encontre o termo".
    void Edit1Change();
    // Opens one list over the whole window / hides it again.
    void openList(List list);
    void closeList(List list);
    // "Cria PDF" of a list: the file written (empty when it could not be written).
    QString criaPdf(List list);
    // Double-click on a contract row of `rows` (a list or the search result).
    void chooseContract(Dataset* rows);
    // Double-click on the entity list.
    void chooseEntity();

    Dataset* listRows(List list) const;
    Dataset* searchRows() const;
    QTableView* listGrid(List list) const;
    QTableView* searchGrid() const { return m_searchGrid; }
    QLineEdit* searchEdit() const { return m_search; }
    QWidget* listPanel(List list) const;
    QLabel* countLabel(int index) const { return m_countLabels[size_t(index)]; }
    QLabel* phaseLabel() const { return m_phaseName; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildMainPage();
    QWidget* buildListPanel(List list);
    void showPhaseName();
    QString companyName() const;

    Session& m_session;
    ContractsOverview::Counts m_counts;
    QStackedWidget* m_pages = nullptr;
    std::array<QLabel*, 6> m_countLabels{};
    std::array<QueryDataset*, 6> m_lists{};
    std::array<QTableView*, 6> m_listGrids{};
    std::array<QWidget*, 6> m_listPanels{};
    QueryDataset* m_searchRows = nullptr;
    QTableView* m_searchGrid = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_phaseName = nullptr;
    QHash<qint64, QString> m_phaseNames;
};
