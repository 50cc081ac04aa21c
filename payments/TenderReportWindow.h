#pragma once

#include "tenders/TenderRules.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QRadioButton;
class QueryDataset;
class Session;
class TXDateEdit;

// "Relatório de licitações": the tenders of a period, open, closed or both, with their four texts.
class TenderReportWindow : public QDialog {
    Q_OBJECT
public:
    TenderReportWindow(Session& session, QWidget* parent = nullptr);
    ~TenderReportWindow() override;

    // The choices on screen as the report's filter.
    TenderRules::ReportFilter filterChoice() const;
    // Rebuilds the query from the choices; false (after the message) when a date cannot be read.
    bool filtro();
    QueryDataset* rows() const { return m_rows.get(); }
    // "Imprimir": runs the query and previews the report.
    void print();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Session& m_session;
    TXDateEdit* m_from;
    TXDateEdit* m_to;
    QCheckBox* m_all;
    QRadioButton* m_active;
    QRadioButton* m_closed;
    QRadioButton* m_both;
    std::unique_ptr<QueryDataset> m_rows;
};
