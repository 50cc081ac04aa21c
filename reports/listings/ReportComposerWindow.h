#pragma once

#include "ReportLayout.h"
#include "listings/ReportComposition.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QListWidget;
struct SharedState;
class Prompter;

// The report page of a composition ("Gerador de relatório"): the company, page and date in the
// header, the title, the chosen columns' headings and one line per contract, the columns placed
// at their pixel places (96 dpi), each keeping a small blank before the next, landscape past
// the portrait width.
ReportLayout composedReport(const ReportComposition& composition);

// "Monta relatório": the user picks columns within the page's width, their order, the sort and
// the contracts' situation, and "Gerar" previews the list.
class ReportComposerWindow : public QDialog {
    Q_OBJECT
public:
    ReportComposerWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);

    const ReportComposition& composition() const { return m_composition; }

    void IncluirCampoClick();
    void RemoverCampoClick();
    void CampoUPClick() { moveChosen(-1); }
    void CampoDownClick() { moveChosen(1); }
    void OrdemUpClick() { moveSort(-1); }
    void OrdemDownClick() { moveSort(1); }
    // Builds and previews the report; false when nothing was shown.
    bool GerarClick();

protected:
    void keyPressEvent(class QKeyEvent* event) override;

private:
    void moveChosen(int step);
    void moveSort(int step);
    void refreshLists(const QString& selectChosen = {}, const QString& selectAvailable = {});
    void refreshSort(int select);
    Prompter* prompter() const;

    SharedState& m_state;
    QString m_connection;
    ReportComposition m_composition;
    QLineEdit* m_title = nullptr;        // Edit1
    QListWidget* m_available = nullptr;  // ListBox1
    QListWidget* m_chosen = nullptr;     // ListBox2
    QListWidget* m_sort = nullptr;       // CheckListBox1
    QButtonGroup* m_situation = nullptr; // RadioGroup1
};

// Opens the window modally and frees it on return.
void openReportComposer(SharedState& state, const QString& connectionName, QWidget* owner);
