#pragma once

#include "display/ContractDisplay.h"

#include <QObject>
#include <QString>
#include <functional>

namespace Ui {
class ContractEditPage;
}
class ContractSummaries;
class ExcelExport;
class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QueryDataset;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QWidget;
class ContractEditing;
class Session;
class StopLightSensor;
class TXDBNumEdit;
class TXNumEdit;

// The contract pages of the main window's notebook: "Mostra" (the read-only summary), "Edita"
// (the contract with its totals, panels and records) and the counters of "Lista". Controls are
// bound to the contract module's datasets; what is derived from the row comes from
// ContractDisplay as a DisplayStatus and is only applied here.
class ContractPages : public QObject {
    Q_OBJECT
public:
    ContractPages(QStackedWidget* notebook, Session& session, ContractDisplay& display, QObject* parent = nullptr);

    void applyStatus(const DisplayStatus& status);
    void applyNotes(const NoteBalance& notes);
    // Empties the two document combos (start-up).
    void clearDocumentCombos();

    // The panels of the "Edita" page.
    void sBitBtn35Click();   // composition panel
    void sButton1Click();    // "Nova"
    void sButton2Click();    // "Exclui"
    void sButton3Click();    // "Fecha" of the composition
    void sButton4Click();    // "Imprime" of the composition: its preview
    void SpeedButton8Click();  // "AVISOS E LEMBRETES"
    void SpeedButton3Click();  // its "Fecha"
    void M30();                // "CONFIGURAÇÃO DO CÁLC. VL DISPONÍVEL"
    void SpeedButton2Click();  // its "Fecha"
    // Field defaults on entering an empty field.
    void DBDateEdit1Enter();   // DATACELEBRA from DTINICIO
    void XDBDateEdit7Enter();  // PREVULTEMBARQ from DTFINAL minus 25 days
    void SpeedButton11Click(); // clears PROCESSO2
    // The "EXTRATO" panel: the statement to a file (M15) or to the statement mail (M16).
    void sBitBtn42Click();
    void sButton7Click();      // "Ação"
    void sButton6Click();      // "Fecha"
    void M15();
    void M16();
    // Opens the statement mail window once the statement is written (the window registry's job).
    std::function<void()> openStatementMail;
    // How files are opened (tests replace it).
    std::function<int(const QString& program, const QStringList& arguments)> openRunner;

    // Whether the contract page is locked (its data-aware controls read-only).
    bool locked() const { return m_locked; }
    // The page's edit life cycle: lock (post the contract, controls read-only), unlock, post.
    void SomenteLeitura();
    void PermiteGravar();
    bool GravaRegistro();
    // The contract editor behind the "Edita" page (key fields, numbering, deletion).
    ContractEditing* editing() const { return m_editing; }
    void sBitBtn4Click();   // "Novo (Ins)": a new contract (also the Ins key)
    void sBitBtn7Click();   // "Exclui": deletes the contract
    void sBitBtn2Click();   // "Destrava"
    void sBitBtn3Click();   // "Trava"

    // Runs a main-window command by its handler's name ("sBitBtn8Click"); the page's command
    // buttons and the records' double clicks go through it.
    std::function<void(const QString&)> runCommand;
    // The description panels and the entity data of the "Edita" page.
    void SpeedButton20Click();  // "DESCRIÇÃO DA MULTA RESCISÓRIA"
    void SpeedButton22Click();  // its "Fecha"
    void SpeedButton25Click();  // "DESCRIÇÃO DA FORMA DE PAGAMENTO"
    void SpeedButton13Click();  // its "Fecha"
    void SpeedButton33Click();  // "DADOS DA ENTIDADE"
    void Button1Click();        // its "X"
    void sBitBtn1Click();       // the calculator
    // The records panel: opened (its tabs shown) or folded to its strip.
    void SpeedButton31Click();
    void SpeedButton32Click();
    bool recordsExpanded() const;
    // The records' grid double clicks, by the grid's name ("DBGrid2" → "sBitBtn8Click").
    static QString recordsCommand(const QString& grid);

    // Page buttons that belong to the main window.
    std::function<void()> onEditar;
    std::function<void()> onEncerrar;

    // The five totals of the "Lista" page and their export (the query of the active tab).
    ContractSummaries* summaries() const { return m_summaries; }
    QTabWidget* PageControl3() const { return m_pageControl3; }
    QueryDataset* activeSummary() const;
    bool sBitBtn50Click();
    ExcelExport* ExcelExport1() const { return m_excel; }
    // "Ver": opens the document of the combo's description (ComboBox1 "Edita", ComboBox3 "Mostra").
    void verDocumento(QComboBox* combo);
    QComboBox* ComboBox1() const { return m_combo1; }
    QComboBox* ComboBox3() const { return m_combo3; }
    // The tenders tab: the selected tender's detail, "Lotes/Produtos", the double click and
    // "Ver Edital".
    QueryDataset* qMostraLicita() const { return m_qMostraLicita; }
    void MostraLicitacao();
    void sBitBtn24Click();
    void SMDBGrid3DblClick();
    void sBitBtn25Click();
    // Name completion in the entity (DBEdit10) and business-unit (DBEdit11) fields.
    void completeName(QLineEdit* edit, bool entity);
    void clearOnEscape(QLineEdit* edit, const QString& field);

    // The page's pop-up panels: opening one closes the one in front; Esc closes it.
    void openPanel(QFrame* panel);
    bool closeOpenPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildShowPage(QWidget* page);
    QWidget* buildEditPage(QWidget* page);
    void buildListPage(QWidget* page);
    QFrame* buildCompositionPanel(QWidget* page);
    QFrame* buildRemindersPanel(QWidget* page);
    QFrame* buildBalancePanel(QWidget* page);
    QFrame* buildStatementPanel(QWidget* page);
    QPushButton* commandButton(const QString& caption, const QString& name);
    // A button that runs the main-window command of its name ("sBitBtn29" runs "sBitBtn29Click").
    void connectCommand(QAbstractButton* button);
    // The view buttons of a page's header (SpeedButton15, 12, 16): the one of the page shown stays pressed.
    void connectViewButtons(const QList<QToolButton*>& buttons, int page);
    // Binds the form's read-only value boxes, each named "lbl" and its field.
    void bindValueBoxes(QWidget* form, Dataset* d, const QStringList& fields);
    // The page's counters of active and closed contracts, refreshed with the display.
    void addCounters(QHBoxLayout* row, const QString& activeName, const QString& closedName);
    // The "Edita" form's fields, locked, and its records' grids with their double clicks.
    void bindEditFields(const Ui::ContractEditPage& ui);
    void bindRecords(const Ui::ContractEditPage& ui);
    QFrame* buildDescriptionPanel(QWidget* page, const QString& name, const QString& title, const QString& field,
                                  const QString& closeName, const QRect& geometry);
    QFrame* buildEntityPanel(QWidget* page);
    QPushButton* newContractButton();
    QHBoxLayout* pageHeader(int page);
    void buildTendersTab(QWidget* tab);
    void installCompletion();
    void command(const QString& handler);
    Dataset* contract() const;
    void setComboItems(QComboBox* combo, const QStringList& items, const QString& text);

    QStackedWidget* m_notebook;
    QList<QPair<QFrame*, std::function<void()>>> m_panelClosers;
    Session& m_session;
    ContractDisplay& m_display;
    bool m_locked = true;
    ContractEditing* m_editing = nullptr;
    QList<QLabel*> m_activeCounters, m_closedCounters;
    StopLightSensor* m_light = nullptr;
    QComboBox* m_combo1 = nullptr;
    QComboBox* m_combo2 = nullptr;
    QComboBox* m_combo3 = nullptr;
    QLabel* m_phasePanel = nullptr;
    QGroupBox* m_totalsBevel = nullptr;
    QList<TXDBNumEdit*> m_totalEdits;
    TXDBNumEdit* m_available = nullptr;
    TXNumEdit* m_saldo = nullptr;
    QFrame* m_importPanel = nullptr;
    QFrame* m_notesPanel = nullptr;
    QTabWidget* m_pageControl1 = nullptr;
    QTabWidget* m_pageControl2 = nullptr;
    QWidget* m_tabAdicionais = nullptr;
    QWidget* m_tabObjeto = nullptr;
    QWidget* m_tabLicitacoes = nullptr;
    QWidget* m_tabApostilamento = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_apostilleButton = nullptr;
    QPushButton* m_noteButton = nullptr;
    QFrame* m_compositionPanel = nullptr;
    QFrame* m_remindersPanel = nullptr;
    QFrame* m_balancePanel = nullptr;
    QFrame* m_statementPanel = nullptr;
    QPushButton* m_compositionNew = nullptr;
    QPushButton* m_compositionDelete = nullptr;
    QList<TXDBNumEdit*> m_compositionValues;
    QCheckBox* m_grossBox = nullptr;
    QToolButton* m_compositionPick = nullptr;
    QFrame* m_recordsPanel = nullptr;
    QToolButton* m_expandRecords = nullptr;
    QToolButton* m_collapseRecords = nullptr;
    QFrame* m_panel1 = nullptr;
    QFrame* m_panel2 = nullptr;
    QFrame* m_panel4 = nullptr;
    QueryDataset* m_qDadosEntidade = nullptr;
    ContractSummaries* m_summaries = nullptr;
    QTabWidget* m_pageControl3 = nullptr;
    ExcelExport* m_excel = nullptr;
    QueryDataset* m_qMostraLicita = nullptr;
};
