#pragma once

#include "forecast/BudgetForecast.h"

#include <QDialog>
#include <QElapsedTimer>
#include <array>
#include <memory>

class MemoryTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;
class QWidget;
class Session;
class TXDateEdit;
struct ReportLayout;

// TblContratos: one row per contract with a positive forecast, its twelve period texts and
// shares and their TOTAL, kept ordered by nature, year and contract (the analytic report's groups).
std::unique_ptr<MemoryTable> makeForecastTable(QObject* parent = nullptr);
// Empties the table and fills it with the run's rows.
void fillForecastTable(const BudgetForecast& forecast, MemoryTable& table);

// TForm93 "Relatórios e consultas gerenciais": the budget forecast of the current contracts over
// the next twelve months, its grid and details, and the summary and analytic reports. The rules
// are core/forecast's; the window shows them.
class BudgetForecastWindow : public QDialog {
    Q_OBJECT
public:
    explicit BudgetForecastWindow(Session& session, QWidget* parent = nullptr);
    ~BudgetForecastWindow() override;

    MemoryTable* TblContratos() const { return m_table.get(); }
    TXDateEdit* dateEdit() const { return m_date; }
    QComboBox* natureBox() const { return m_nature; }
    QCheckBox* suspendedBox() const { return m_suspended; }
    QTableView* grid() const { return m_grid; }
    QWidget* detailsPanel() const { return m_details; }
    const ForecastTotals& totals() const { return m_totals; }

    // The summary (A4 portrait) and the analytic report (A4 landscape, a group per nature) of the
    // last run, with the current filter line.
    ReportLayout summaryLayout() const;
    ReportLayout analyticLayout() const;

public Q_SLOTS:
    // "Consultar": false when nothing was forecast (no start date, contracts unreadable).
    bool GeraPrevisao();
    bool ImprimeResumo();
    bool ImprimeAnalitico();
    void SMDBGrid1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void build();
    QWidget* buildPeriods();
    QWidget* buildDetails();
    void fillNatures();
    void pickNature();
    void showTotals(const ForecastTotals& totals, bool repaint);
    void showPeriods(const ForecastPeriods& periods);
    QString filterLine(const QString& natureCaption, const QString& separator) const;

    Session& m_session;
    std::unique_ptr<MemoryTable> m_table;
    TXDateEdit* m_date = nullptr;
    QComboBox* m_nature = nullptr;
    QCheckBox* m_suspended = nullptr;
    std::array<QLabel*, kForecastPeriods> m_periodLabels{};
    std::array<QLabel*, kForecastPeriods> m_totalLabels{};
    QLabel* m_grand = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_grid = nullptr;
    QWidget* m_details = nullptr;
    ForecastPeriods m_periods{};
    ForecastTotals m_totals;
    QElapsedTimer m_sinceRepaint;
    bool m_shown = false;
};

// Creates the window over the main window, shows it modally and frees it.
void openBudgetForecast(Session& session, QWidget* owner);
