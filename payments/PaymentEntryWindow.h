#pragma once

#include "databinding/DatasetGridBinding.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>

namespace Ui {
class PaymentEntryPage;
}
class Dataset;
class MemoryTable;
class QAbstractButton;
class QFrame;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QueryDataset;
class Session;
class TXDBNumEdit;
class QWidget;

// What payment entry needs from its opener.
struct PaymentEntryHooks {
    // Recomputes the contract's payment totals (DM.TblDisponiveis) after a save.
    std::function<bool()> totalizaPagamentos;
    // Opens another window of the program (TForm40, TForm122, TForm69, TForm31) over `parent`
    // and returns when it closes.
    std::function<void(const QString& id, QWidget* parent)> openWindow;
    // The print-outs "Recibo", "Espelho" and "Relação de pagamentos" of the saved payment.
    std::function<void(const QString& printOut, QWidget* parent)> print;
};

// "Entrada de pagamentos" (TForm32): the payments of the contract in hand, edited in DM's
// TblPagamentos as the main window opened it, with their programmed payment, order, taxes,
// fines, commitment charges and the contract's payment totals. The current row stays in edit
// while the window is open; every command that needs the row stored stops when the database
// refuses it.
// The payments' list: its columns and their titles (also where the contract page lists them).
QList<GridColumn> paymentListColumns();

class PaymentEntryWindow : public QDialog {
    Q_OBJECT
public:
    PaymentEntryWindow(Session& session, PaymentEntryHooks hooks, QWidget* parent = nullptr);
    ~PaymentEntryWindow() override;

    // Commands, as their buttons run them.
    void Novo();
    bool Atualiza();
    void Anterior();
    void Proximo();
    void Localizar();
    void Exclui();
    void Fecha();
    void ValorContratual();
    void Tributos();
    void TransfereMultas();
    void Multas();
    void ApagaPagto();
    void ApagaOrdem();
    void VerOrdem();
    void MesmaNota();
    void NotasEmpenho();
    void RegistraEmpenho();
    void Imprime(const QString& printOut);

    // Loads what the window shows of the current payment (charges, commitment totals,
    // same-invoice button, order box, programmed value).
    void CarregaPagamento();
    // Sums the invoice's taxes into DEDUZ2V ("Tributos").
    void SomaTributos();

    Dataset* payments() const { return m_p; }
    QueryDataset* charges() const { return m_charges; }
    QueryDataset* sameInvoice() const { return m_same; }
    MemoryTable* TblNotas() const { return m_notas; }
    QString shown(const QString& objectName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(void (Dataset::*move)());
    void build();
    QWidget* buildHeader();
    QWidget* buildEntryPage();
    void bindCalculation(const Ui::PaymentEntryPage& ui);
    QWidget* buildTotals();
    QWidget* buildButtons();
    void buildPanels();
    QFrame* floatingPanel(const QString& objectName, const QString& title, QVBoxLayout** layout);
    void bindField(QWidget* w);
    void watch(QWidget* w, const QString& field);
    void fieldEntered(const QString& field);
    void fieldLeft(const QString& field);

    bool hasRows() const;
    bool isPaid() const;
    void editRow();
    bool store();               // posts the row; false (shown) when refused
    // A refusal is told; closing, not again when the same change was just refused.
    bool storeKeyChange(bool closing = false);
    void totals();
    void applyPaidLock();
    void showNoteTotals();
    void showOrderBox();
    void showProgrammed();
    void carryPagto();
    void reloadKeepingRow();
    void showPanel(QFrame* panel);
    void inform(const QString& text);
    void finish();

    Session& m_session;
    PaymentEntryHooks m_hooks;
    Dataset* m_p = nullptr;
    QueryDataset* m_charges = nullptr;
    QueryDataset* m_same = nullptr;
    MemoryTable* m_notas = nullptr;

    QTabWidget* m_pages = nullptr;
    QHash<QString, QWidget*> m_fields;
    QHash<QObject*, QString> m_watched;
    QLabel* m_programmedCaption = nullptr;
    QLabel* m_programmedValue = nullptr;
    QLabel* m_lockedWhy = nullptr;
    QLineEdit* m_orderData = nullptr;
    QLineEdit* m_orderValor = nullptr;
    QLineEdit* m_orderDisponivel = nullptr;
    QLineEdit* m_saldoPagar = nullptr;
    QAbstractButton* m_sameButton = nullptr;
    QFrame* m_samePanel = nullptr;
    QFrame* m_notesPanel = nullptr;
    QLabel* m_credit = nullptr;
    QLabel* m_debit = nullptr;
    QLabel* m_balance = nullptr;
    QString m_refusedKeyChange;   // the key change last refused, as storeKeyChange tells it
    bool m_opened = false;
    bool m_finished = false;
    bool m_busy = false;
};

// The window over `parent`, ready for exec().
PaymentEntryWindow* createPaymentEntryWindow(Session& session, PaymentEntryHooks hooks, QWidget* parent = nullptr);
