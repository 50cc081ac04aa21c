#pragma once

#include "indicators/ClosingTermIndex.h"

#include <QDialog>

class PieChart;
class QLabel;
class Session;
class TXDateEdit;

// TForm94 "Índice de contratos sem termo de encerramento": the open and closed contracts of a period,
// their pie and the index ICSE (ClosingTermIndex's rules); the chart can be saved as a bitmap in the
// data folder.
class ClosingTermIndexWindow : public QDialog {
    Q_OBJECT
public:
    explicit ClosingTermIndexWindow(Session& session, QWidget* parent = nullptr);
    ~ClosingTermIndexWindow() override;

    TXDateEdit* fromEdit() const { return m_from; }
    TXDateEdit* toEdit() const { return m_to; }
    PieChart* chart() const { return m_chart; }
    ClosingTermIndex::Counts counts() const { return m_counts; }

public Q_SLOTS:
    // Runs once both dates are given.
    void calcular();
    // "Gravar Gráfico": true when the picture was written.
    bool GravarGrafico();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Session& m_session;
    ClosingTermIndex::Counts m_counts;
    TXDateEdit* m_from = nullptr;
    TXDateEdit* m_to = nullptr;
    QLabel* m_ativos = nullptr;
    QLabel* m_encerrados = nullptr;
    QLabel* m_icse = nullptr;
    PieChart* m_chart = nullptr;
};

// Creates the window over the main window, shows it modally and frees it.
void openClosingTermIndex(Session& session, QWidget* owner);
