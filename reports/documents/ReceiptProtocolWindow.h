#pragma once

#include <QDialog>
#include <memory>

class MemoryTable;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class Session;
class TXDateEdit;
struct ReportLayout;

// TForm119 "Emissão de protocolo de recebimento de contrato": takes a protocol number, lists the
// contracts typed one by one, prints the receipt with a signature block per contract and records
// the listed contracts in PROTOCOLO. The rules are ReceiptProtocol's; the window shows them.
class ReceiptProtocolWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReceiptProtocolWindow(Session& session, QWidget* parent = nullptr);
    ~ReceiptProtocolWindow() override;

    int NumeroProtocolo() const { return m_numero; }
    MemoryTable* TblCaptado() const { return m_list.get(); }
    QLineEdit* contractEdit() const { return m_contrato; }
    TXDateEdit* dateEdit() const { return m_data; }
    QLineEdit* timeEdit() const { return m_hora; }
    QPlainTextEdit* notesEdit() const { return m_notas; }
    QTableView* grid() const { return m_grid; }

    // The receipt over the list.
    static ReportLayout receiptLayout();

public Q_SLOTS:
    // Closing the window closes the list and the protocol dataset.
    void done(int result) override;
    void NovoProtocolo();
    // Leaving the contract edit with text in it.
    void AdicionaContrato();
    bool ImprimirProtocolo();
    void RemoveSelecionado();
    void LimpaTodos();
    void BuscaProtocolo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setNow();
    void emptyList();
    bool handleKey(QObject* watched, QKeyEvent* key);

    Session& m_session;
    std::unique_ptr<MemoryTable> m_list;
    int m_numero = 0;
    QLabel* m_numeroLabel = nullptr;
    QLineEdit* m_contrato = nullptr;
    TXDateEdit* m_data = nullptr;
    QLineEdit* m_hora = nullptr;
    QPlainTextEdit* m_notas = nullptr;
    QTableView* m_grid = nullptr;
    bool m_adding = false;
};

// Creates the window over the main window, shows it modally and frees it.
void openReceiptProtocol(Session& session, QWidget* owner);
