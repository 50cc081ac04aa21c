#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QTableView;
class QueryDataset;
struct SharedState;

// "Registros da ordem de fornecimento/serviço": the programmed payments of every contract charged
// to the order in hand (OrdemEscolhida), with the order's total, used value and balance.
class OrderBalanceWindow : public QDialog {
    Q_OBJECT
public:
    OrderBalanceWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
    ~OrderBalanceWindow() override;

    QueryDataset* rows() const { return m_rows.get(); }
    // The three figures as shown: "Total da ordem", "Valor utilizado", "Saldo disponível".
    QString figure(const QString& caption) const;
    // Reads the list and the figures again.
    void mostra();
    void Saldos();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SharedState& m_state;
    const QString m_connection;
    std::unique_ptr<QueryDataset> m_rows;
    QLabel* m_total = nullptr;
    QLabel* m_used = nullptr;
    QLabel* m_available = nullptr;
    QList<QLabel*> m_captions;
};
