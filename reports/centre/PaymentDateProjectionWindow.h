#pragma once

#include "indicators/PaymentDateProjection.h"

#include <QDialog>
#include <memory>

class MemoryTable;
class QCheckBox;
class QTableView;
class Session;
struct ReportLayout;

// TForm103 "Relação de contratos pela data de pagamento": the contracts not closed by the day of
// this month they are paid on, and the projected total of each day. The projection is
// PaymentDateProjection's; the window shows it and prints the list and the synthesis.
class PaymentDateProjectionWindow : public QDialog {
    Q_OBJECT
public:
    explicit PaymentDateProjectionWindow(Session& session, QWidget* parent = nullptr);
    ~PaymentDateProjectionWindow() override;

    MemoryTable* TblAlertaPagto() const { return m_list.get(); }
    MemoryTable* days() const { return m_days.get(); }
    QCheckBox* startDayBox() const { return m_box; }
    Money total() const { return m_total; }

    // The list by date, and the per-day synthesis with its total line.
    static ReportLayout listLayout();
    static ReportLayout synthesisLayout(const QString& totalLine);

public Q_SLOTS:
    void Pesquisa();
    bool ImprimirRelacao();
    bool ImprimirSintese();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid(MemoryTable& table, const QString& name);

    Session& m_session;
    std::unique_ptr<MemoryTable> m_list;
    std::unique_ptr<MemoryTable> m_days;
    Money m_total;
    QCheckBox* m_box = nullptr;
};

// Creates the window over the main window, shows it modally and frees it.
void openPaymentDateProjection(Session& session, QWidget* owner);
