#pragma once

#include <QDialog>
#include <functional>

class Dataset;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class Session;
class TDM3;
struct SharedState;

// What the tender register needs from the program around it: the other windows it opens (the
// entity register "TForm4" through the window registry) and the entity lookup (kind 1). Tests
// replace them.
struct TenderWindowHooks {
    std::function<void(const QString& formName, QWidget* parent)> openWindow;
    // The entity chosen in the lookup dialog, starting from `current` (returned when none is chosen).
    std::function<QString(QWidget* parent, const QString& current)> pickEntity;
    // Shows the lot-product editor for the current tender and lot; default: the real one.
    std::function<void(QWidget* parent)> editLotProducts;
};

// "Registro de licitações": a tender from its notice to the award, on the tender module's datasets.
// Three pages (tenders, lots with their products, participants with their bids), the tie-break
// panel and the report choice. Rules (closed guard, numbering, deletions, award, bids) are
// TenderRules'; every statement runs on the module's connection.
class TenderRegisterWindow : public QDialog {
    Q_OBJECT
public:
    TenderRegisterWindow(Session& session, SharedState& state, TenderWindowHooks hooks, QWidget* parent = nullptr);
    ~TenderRegisterWindow() override;

    // The loading chain: each reopens its dataset on the rows in hand and runs the next.
    void AbreLicitacoes();
    void AbreLotes();
    void AbreProdutosLote();
    void AbreParticipantes();
    void AbrePropostas();
    void reopen(Dataset& rows, const QList<QPair<QString, QVariant>>& params);

    Dataset* tenders() const { return m_tenders; }
    Dataset* lots() const { return m_lots; }
    Dataset* products() const { return m_products; }
    Dataset* participants() const { return m_participants; }
    Dataset* bids() const { return m_bids; }
    Dataset* tieBreak() const { return m_tieBreak; }
    QTabWidget* pages() const { return m_pages; }
    QFrame* tieBreakPanel() const { return m_tiePanel; }
    QFrame* reportPanel() const { return m_reportPanel; }

    // The commands, as their buttons run them.
    void newTender();
    void saveTender();
    void chooseNotice();
    void reopenTender();
    void deleteTender();
    void newLot();
    void saveLot();
    void deleteLot();
    void lotProducts();
    void newParticipant();
    void saveParticipant();
    void pickEntityFromLookup();
    void pickEntityFromRegister();
    void deleteParticipant();
    void generateBids();
    void saveBid();
    void zeroBid();
    void showTieBreak();
    void Desempate();
    void award();
    void printLots();
    void chooseParticipantsReport();
    void printParticipants();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildTenderPage();
    QWidget* buildLotPage();
    QWidget* buildParticipantPage();
    void buildTieBreakPanel();
    QPushButton* button(const QString& text, const QString& name, void (TenderRegisterWindow::*slot)());
    QWidget* navigator(Dataset* dataset, const QString& name, void (TenderRegisterWindow::*after)());
    QTableView* grid(Dataset* dataset, const QString& name, const QList<struct GridColumn>& columns);
    bool tenderChecked();
    bool guardRefuses(int command, bool* silent = nullptr);
    QString numero() const;
    QString lote() const;
    void showFailure(const QString& error);
    void postQuietly(Dataset* dataset);
    // Stores the lot in hand, or tells why it cannot be stored and keeps it as typed. Closing, a
    // lot refused again for the number another lot holds, as it was told, is dropped instead
    // (PendingRow::postOnClose).
    bool storeLot(bool closing = false);

    Session& m_session;
    SharedState& m_state;
    TenderWindowHooks m_hooks;
    TDM3* m_dm;
    Dataset* m_tenders;
    Dataset* m_lots;
    Dataset* m_products;
    Dataset* m_participants;
    Dataset* m_bids;
    Dataset* m_tieBreak;
    QTabWidget* m_pages = nullptr;
    QFrame* m_tiePanel = nullptr;
    QLabel* m_tieProduct = nullptr;
    QTableView* m_tieGrid = nullptr;
    QFrame* m_reportPanel = nullptr;
    QCheckBox* m_allEntities = nullptr;
    QComboBox* m_entityChoice = nullptr;
    bool m_loading = false;
    QString m_numeroLicitacao, m_loteLicitacao, m_produtoLicitacao;
    qint64 m_vinculoParticipante = 0;
};

// The window as the main window's registry opens it.
TenderRegisterWindow* createTenderRegisterWindow(Session& session, SharedState& state, TenderWindowHooks hooks,
                                                 QWidget* parent);
