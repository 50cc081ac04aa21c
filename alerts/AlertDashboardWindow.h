#pragma once

#include "alerts/AlertListFiles.h"
#include "alerts/AlertSelection.h"
#include "ReportLayout.h"
#include "excelexport/ExcelExport.h"
#include "startup/Utilities.h"

#include <QDialog>
#include <QHash>
#include <QVector>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class Session;

// One grid of the dashboard: where it sits, what it shows, the list file its view button opens and
// the button that mails about its row's contract.
struct DashboardGrid {
    int page;
    const char* heading;
    const char* grid;
    const char* dataset;
    QVector<QPair<const char*, const char*>> columns;   // caption, field
    const char* viewButton;                               // empty: none
    std::optional<AlertListKind> list;
    const char* sendButton;                               // empty: none
    bool yellowWhenSolved;
};
const QVector<DashboardGrid>& dashboardGrids();

// One item of the report panel's check list: its caption, its list and its report section.
struct DashboardReportItem {
    const char* caption;
    const char* dataset;
    int section;          // the section's number, which also orders the printed document
    const char* title;
};
const QVector<DashboardReportItem>& dashboardReportItems();
// The fields a report section prints, in its order.
QStringList dashboardSectionFields(int section);

// Whether a row of an alert list is covered by a registered solution (SOLUCIONADO "S").
bool dashboardRowSolved(const Dataset* rows, int row);
// The reminder side panel's lines: the notice date when there is one, a rule, the text's lines.
QString dashboardReminderText(const QVariant& dtAviso, const QString& descricao);

// The settings the window copies when it is shown, for the mail run.
struct DashboardMailCopies {
    QString emailAdmi;
    int frequenciaEmail = 0;
    int frequenciaAdmin = 0;
    int frequenciaGerente = 0;
};

// "Mostra contratos e eventos vencidos e à vencer": every alert list the main window's selection
// has just opened, on its page; from here the user jumps to a contract, opens a list as a file,
// mails a statement about a row's contract, prints or exports lists and starts the mail run. The
// lists stay the main window's: the window only reads them.
class AlertDashboardWindow : public QDialog {
    Q_OBJECT
public:
    // What the window asks of the main program.
    struct Hooks {
        std::function<void()> showContract;       // MostraContrato on the state's AnoAtual/ContratoAtual/EntidadeAtual
        std::function<void()> sendStatement;      // the statement mail of that contract (M16)
        std::function<void()> openMailSettings;   // "Configurações email"
        // The mail run with the ticked kinds (AlertasAssinalados, 1 = ticked); true when the
        // window is to close afterwards.
        std::function<bool(const QVector<int>& assinalados, const DashboardMailCopies& copies)> mailRun;
        OpenRunner openRunner;                    // the desktop hand-off (tests record it)
        ExcelExport::Opener sheetOpener;          // empty: the desktop's spreadsheet program
    };

    AlertDashboardWindow(Session& session, const AlertDatasets& lists, Hooks hooks, QWidget* owner = nullptr);
    ~AlertDashboardWindow() override;

    QTableView* grid(const QString& name) const;
    Dataset* list(const QString& dataset) const;
    QTabWidget* pages() const { return m_pages; }
    QFrame* mailPanel() const { return m_panel1; }
    QFrame* reportPanel() const { return m_panel2; }
    QFrame* reminderPanel() const { return m_sidePanel; }
    QListWidget* reminderLines() const { return m_listBox1; }
    const DashboardMailCopies& mailCopies() const { return m_copies; }

    // Rules of the showing: who may send and configure, the apostilamento page, the copies.
    void FormShow();
    // Double click of a grid: the row's contract becomes the one in hand and the window closes.
    void jumpToRow(const QString& gridName, int row);
    // A send button: the row's contract, the statement mail over the window.
    void sendAbout(const QString& gridName);
    // A view button: the list exported for every unit and opened.
    void viewList(AlertListKind kind);
    // The reminder side panel from the current reminder.
    void MostraLembrete();

    void sButton1Click();   // "Relação"
    void sButton2Click();   // "Fecha e Envia E-mail"
    void sButton3Click();   // "Configurações email"
    void sButton5Click();   // "Enviar E-mail"
    void sButton6Click();   // the mail panel's "Fecha"
    void sButton7Click();   // "Imprimir"
    void sButton8Click();   // the report panel's "Fecha"
    void sButton9Click();   // "Exporta para Excel"
    void sBitBtn1Click();   // the payment alerts' print

    // The ticked items of the report panel (0 to 16), in item order.
    QVector<int> tickedItems() const;
    void setTicked(int item, bool ticked);
    // The document "Imprimir" previews for these items.
    ReportDocument lembretesDocument(const QVector<int>& items) const;
    ReportHeader companyHeader() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QWidget* top);
    QWidget* buildPage(int page);
    void buildMailPanel();
    void buildReportPanel();
    void buildSidePanel();
    void takeRowKey(Dataset& rows, int row);

    Session& m_session;
    AlertDatasets m_lists;
    Hooks m_hooks;
    QHash<QString, Dataset*> m_byName;
    QHash<QString, QTableView*> m_grids;
    QTabWidget* m_pages = nullptr;
    QWidget* m_apostillePage = nullptr;
    QFrame* m_panel1 = nullptr;
    QFrame* m_panel2 = nullptr;
    QFrame* m_sidePanel = nullptr;
    QListWidget* m_listBox1 = nullptr;
    QListWidget* m_checkList = nullptr;
    QVector<QCheckBox*> m_mailBoxes;
    QVector<QToolButton*> m_sendButtons;
    QPushButton* m_settingsButton = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_company = nullptr;
    DashboardMailCopies m_copies;
    bool m_shown = false;
};
