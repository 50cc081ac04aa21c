/*
 * Builds the window for a contract's scheduled payments on top of ChildEditor and adds the rules
 * that tie a payment to an order. The declaration's onBuild hook runs build, which creates a
 * ProgrammingController as a child of the window and puts its event filter on the edits. Leaving
 * an edit leads to the controller, which either checks date and order or stores the row; recompute
 * then rewrites the figures when values may have moved. The chosen order travels to and from the
 * other windows through the session state. The free functions at the end look the controller up by
 * name and have no effect when there is none.
 */
#include "ProgrammingWindow.h"

#include "ChildEditor.h"
#include "Prompter.h"
#include "ScheduleFigures.h"
#include "contractdocs/OrderBalanceWindow.h"
#include "contractdocs/OrdersWindow.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "schedule/ScheduleSummary.h"
#include "startup/ErrorTranslation.h"
#include "startup/Session.h"
#include "values/Formats.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These names serve both as dataset fields and as the programmingField values by which the event
// filter tells the edits apart.
const QString kData = QStringLiteral("DATA");
const QString kNumOrdem = QStringLiteral("NUMORDEM");
const QString kValor = QStringLiteral("VALOR");
const QString kPagto = QStringLiteral("PAGTO");

// recompute addresses these captions by position, so their order must match the values written
// there. They are also keys in the figures hash, which both lists share, so a caption may not
// occur twice.
const QStringList kContractFigures{QStringLiteral("Qt programado"), QStringLiteral("Total programado"),
                                   QStringLiteral("Valor disponível para programação"), QStringLiteral("Total pago"),
                                   QStringLiteral("Valor disponível para pagamento")};
const QStringList kOrderFigures{QStringLiteral("Total"), QStringLiteral("Valor utilizado"), QStringLiteral("Saldo disponível")};

Dataset* orders(Session& s)
{
    return s.DM2()->dataset(QStringLiteral("TblOrdemFornece"));
}

QSqlDatabase database(Session& s)
{
    // With false, Qt hands back the connection as it stands and does not try to open it.
    return QSqlDatabase::database(s.DM()->connectionName(), false);
}

// Holds the behaviour of one window: the check of date and order, the storing of payments and
// orders, and the figures. Its widget pointers are filled in by build, so its methods must not run
// before build has finished.
class ProgrammingController : public QObject {
public:
    // The window is the parent, so the controller is deleted with it and can be found among its
    // direct children.
    ProgrammingController(ChildEditor& w, ProgrammingOpeners openers)
        : QObject(&w)
        , m_window(w)
        , m_openers(std::move(openers))
    {
        // controllerOf searches for this name; the two must stay the same.
        setObjectName(QStringLiteral("ProgrammingController"));
    }

    // Value labels by caption, filled by figureBox. A missing caption yields a null label, which
    // recompute would dereference.
    QHash<QString, QLabel*> figures;
    // Caption labels on which a mouse click recomputes the figures.
    QList<QLabel*> clickable;
    QGroupBox* orderPanel = nullptr;
    QLabel* orderDate = nullptr;
    QLabel* orderNumber = nullptr;
    // The edit for the new order's amount, which gets the focus when the panel opens.
    QWidget* orderValue = nullptr;

    Session& session() const { return m_window.session(); }
    Dataset* rows() const { return m_window.dataset(); }
    // A row just being inserted counts even if the dataset still reports itself empty.
    bool hasRow() const { return rows() && rows()->isOpen() && (!rows()->isEmpty() || rows()->isEditing()); }

    ContractKey key() const
    {
        // Built from the session state on each call, so it follows the contract in hand and is not
        // kept between calls.
        const SharedState& s = session().state;
        return ContractKey::make(s.AnoAtual, s.ContratoAtual, s.EntidadeAtual);
    }

    // Reads the sums again and writes them into the labels. The contract figures and the balance
    // of the current row's order are separate queries, so the second is refreshed even if the
    // first gives nothing.
    void recompute()
    {
        Dataset* contract = session().DM()->tblRegistros;
        // Without an open contract dataset the available amounts are worked out from a zero total.
        const Money totalCt = contract && contract->isOpen() ? contract->asMoney(QStringLiteral("TOTALCT")) : Money();
        const ScheduledPaid r = ::SomaPrograma(database(session()), key(), totalCt);
        // The scheduled and paid halves may each be absent; the labels of an absent half keep
        // their last text.
        if (r.scheduled) {
            figures.value(kContractFigures[0])->setText(QString::number(r.scheduled->quantity));
            figures.value(kContractFigures[1])->setText(Formats::amount(r.scheduled->total));
            figures.value(kContractFigures[2])->setText(Formats::amount(r.scheduled->available));
        }
        if (r.paid) {
            figures.value(kContractFigures[3])->setText(Formats::amount(r.paid->total));
            figures.value(kContractFigures[4])->setText(Formats::amount(r.paid->available));
        }
        // Without a row the balance is asked for an empty order number.
        const OrderBalance b = orderBalance(database(session()), hasRow() ? rows()->asString(kNumOrdem) : QString());
        figures.value(kOrderFigures[0])->setText(Formats::amount(b.total));
        figures.value(kOrderFigures[1])->setText(Formats::amount(b.used));
        figures.value(kOrderFigures[2])->setText(Formats::amount(b.available));
    }

    // Stores the row in hand; a row that cannot be stored says why and stays in edit.
    bool store()
    {
        // The order number is part of the payment's key, so a blank one is replaced by kNoOrder
        // before the row is posted.
        if (rows() && rows()->isEditing() && rows()->asString(kNumOrdem).trimmed().isEmpty())
            rows()->setValue(kNumOrdem, QString::fromLatin1(kNoOrder));
        return m_window.storePending();
    }

    // Ends both the check and the store, so the current row is in edit again even after a cancel
    // or a post.
    void editAgain()
    {
        if (hasRow())
            rows()->edit();
    }

    // Checks the date and order of the current row. A missing order may be created on the spot,
    // and a payment that already exists under the same date and order replaces the row in hand. If
    // the check could not be made, the row is left as it is.
    void verifica()
    {
        // The question about a missing order can take the focus from an edit, which would start
        // this check again from inside itself.
        if (m_checking || !hasRow())
            return;
        Dataset* d = rows();
        // Copied out now, because the cancel further down takes the typed values out of the row
        // while the search still needs them.
        const QDate data = d->asDate(kData);
        const QString numOrdem = d->asString(kNumOrdem);
        const bool stored = d->state() != Dataset::State::Insert;
        // A stored row also passes its stored date and order, so the check can tell the row's own
        // entry from another; an inserted row passes an invalid date and an empty number.
        const ProgrammingCheck c = ::Verifica(database(session()), key(), data, numOrdem,
                                              stored ? d->oldValue(kData).toDate() : QDate(),
                                              stored ? d->oldValue(kNumOrdem).toString() : QString());
        if (!c.checked)
            return;
        m_checking = true;
        // Left in the session state, where the order windows find it.
        session().state.OrdemEscolhida = c.order;
        // The panel opens only if the order was missing, the order dataset is there and the offer
        // reported success.
        if (c.orderMissing && orders(session()) && offerOrderCreation(*m_window.prompter(), *orders(session()), numOrdem, data))
            showOrderPanel(numOrdem, data);
        if (c.duplicate) {
            // The stored payment with this date and order is the one to edit.
            d->cancel();
            // The payment may be stored but not yet loaded in this list. If the first search
            // misses, the list is read again and searched once more.
            if (!d->locate({kData, kNumOrdem}, {data, numOrdem}) && d->refresh())
                d->locate({kData, kNumOrdem}, {data, numOrdem});
        }
        editAgain();
        m_checking = false;
    }

    // Brings the typed number into its normal form before the check, so that the check and the
    // stored row use the same spelling. An already normal number is not written again.
    void orderLeft()
    {
        if (hasRow() && rows()->isEditing()) {
            const QString typed = rows()->asString(kNumOrdem);
            const QString normal = normalisedOrderNumber(typed);
            if (normal != typed)
                rows()->setValue(kNumOrdem, normal);
        }
        verifica();
    }

    void showOrderPanel(const QString& number, const QDate& date)
    {
        orderNumber->setText(number);
        orderDate->setText(Formats::date(date));
        orderPanel->show();
        orderValue->setFocus();
    }

    // Posts the order begun in the panel. With no order in edit it does no more than hide the
    // panel, so the Enter key, the button and the closing of the window can each call it without
    // knowing whether one is pending.
    void storeOrder()
    {
        Dataset* o = orders(session());
        orderPanel->hide();
        if (!o || !o->isEditing())
            return;
        // A quiet post leaves the message to the lines below, which show the error translated. The
        // order is then cancelled, not kept in edit, because its panel is already hidden.
        if (!o->post(Dataset::ErrorPolicy::Quiet)) {
            if (o->lastError().isError())
                m_window.prompter()->error(translateError(o->lastError()));
            o->cancel();
        }
        recompute();
    }

    // The figures are read again only after a successful store, since they come from the database
    // and a refused row has changed nothing there.
    void valueOrDateLeft()
    {
        if (store())
            recompute();
        editAgain();
    }

    void clearPayment()
    {
        // edit() has to succeed first; a row that cannot be edited keeps its payment date.
        if (!hasRow() || !rows()->edit())
            return;
        // An invalid variant empties the field. The store that follows is the same one as on
        // leaving the payment date.
        rows()->setValue(kPagto, QVariant());
        valueOrDateLeft();
    }

    // Starts a new payment first and then lets the user pick an order for it. If none is picked,
    // the new row stays with its default values.
    void importOrder()
    {
        if (!m_window.newRow())
            return;
        bool picked = false;
        if (m_openers.orders)
            picked = m_openers.orders(session(), &m_window);
        // The session state may still hold the date of an earlier choice, which is why picked is
        // tested along with it.
        const QDate date = session().state.DataOrdemEscolhida;
        // Dates up to and including 1 January 1900 count as no date: 1900-01-01 is passed over,
        // 1900-01-02 is taken. The row must still be in edit after the order window has closed.
        if (picked && date.isValid() && date > QDate(1900, 1, 1) && rows()->isEditing()) {
            rows()->setValue(kData, date);
            rows()->setValue(kNumOrdem, session().state.OrdemEscolhida);
        }
        recompute();
        if (QWidget* e = m_window.editor(kData))
            e->setFocus();
    }

    void showOrderPayments()
    {
        // A row in edit with a blank number gets kNoOrder here, so the message below is left for
        // the case without a row or with a stored blank number.
        store();
        const QString number = hasRow() ? rows()->asString(kNumOrdem).trimmed() : QString();
        if (number.isEmpty()) {
            m_window.prompter()->information(QStringLiteral("Informe o número da ordem de fornecimento/serviço"));
            return;
        }
        // The opener receives just the session and a parent, so the number reaches the other
        // window through the state.
        session().state.OrdemEscolhida = number;
        if (m_openers.orderPayments)
            m_openers.orderPayments(session(), &m_window);
    }

protected:
    // Sees the events of the watched widgets before they do. Returning false lets the event go on
    // to its widget; true ends it here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window going away loses its focus too; there is nothing to check then.
        if (!m_window.isVisible())
            return false;
        // Empty for the clickable captions, which carry no such property; they are recognised by
        // the list instead.
        const QString field = watched->property("programmingField").toString();
        if (event->type() == QEvent::MouseButtonRelease && clickable.contains(watched)) {
            recompute();
            return false;
        }
        // Enter in the order's amount stores the order and goes no further; other keys reach the
        // edit as usual.
        if (field == QLatin1String("ORDERVALUE") && event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                storeOrder();
                return true;
            }
            return false;
        }
        // The order's amount belongs to another dataset, so leaving it must not check or store the
        // payment.
        if (event->type() != QEvent::FocusOut || field.isEmpty() || field == QLatin1String("ORDERVALUE"))
            return false;
        // The edit writes its text into the row first.
        watched->event(event);
        // Leaving the date or the order number only checks the pair, because both belong to the
        // key; leaving the amount or the payment date stores the row.
        if (field == kData)
            verifica();
        else if (field == kNumOrdem)
            orderLeft();
        else
            valueOrDateLeft();
        // The edit has already handled this event in the direct call above; true keeps Qt from
        // delivering it a second time.
        return true;
    }

private:
    ChildEditor& m_window;
    ProgrammingOpeners m_openers;
    // True while verifica is at work.
    bool m_checking = false;
};

// Null when build has not run for this window, so callers test the result. The name must be unique
// among the window's direct children.
ProgrammingController* controllerOf(const ChildEditor& w)
{
    return w.findChild<ProgrammingController*>(QStringLiteral("ProgrammingController"), Qt::FindDirectChildrenOnly);
}

// Lays out one box of captions and values, and registers each value label with the controller
// under its caption. With clickable set, the captions also get the event filter.
QGroupBox* figureBox(const QString& title, const QStringList& captions, ProgrammingController* c, QWidget* parent,
                     bool clickable)
{
    auto* box = new QGroupBox(title, parent);
    auto* list = new FigureList;
    box->setLayout(list);
    for (const QString& caption : captions) {
        const bool quantity = caption == QLatin1String("Qt programado");
        c->figures.insert(caption, list->add(caption, caption, quantity ? QStringLiteral("0") : Formats::amount(Money()), box));
        if (clickable) {
            QLabel* l = list->captionOf(caption);
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(c);
            c->clickable << l;
        }
    }
    return box;
}

// Creates the controller first, because the boxes and edits below register with it, and connects
// the dataset last, when the labels that recompute writes to exist.
void build(ChildEditor& w, const ProgrammingOpeners& openers)
{
    auto* c = new ProgrammingController(w, openers);
    Session& s = w.session();
    Dataset* contract = s.DM()->tblRegistros;

    // The contract across the window: its key, its values and its totals.
    auto* contractBox = new QGroupBox(QStringLiteral("Contrato"), &w);
    contractBox->setObjectName(QStringLiteral("GroupContrato"));
    auto* grid = new QGridLayout(contractBox);
    grid->setVerticalSpacing(3);
    // One logical column takes two grid columns, label and value. ENTIDADE at column 2 with span 2
    // has its label in grid column 4 and its value across 2 * 2 - 1 = 3 columns, 5 to 7.
    auto cell = [&](int row, int col, const QString& label, const QString& field, bool money, int span = 1) {
        grid->addWidget(new QLabel(label, contractBox), row, col * 2);
        QLineEdit* e = contractValue(contract, field, contractBox, money);
        // A value that spans several columns must be free of its width limit, or it would not fill
        // them.
        if (span > 1)
            e->setMaximumWidth(QWIDGETSIZE_MAX);
        grid->addWidget(e, row, col * 2 + 1, 1, span * 2 - 1);
    };
    cell(0, 0, QStringLiteral("Ano:"), QStringLiteral("ANO"), false);
    cell(0, 1, QStringLiteral("Contrato:"), QStringLiteral("CONTRATO"), false);
    cell(0, 2, QStringLiteral("Entidade:"), QStringLiteral("ENTIDADE"), false, 2);
    cell(1, 0, QStringLiteral("Unidade Negócio:"), QStringLiteral("UNIDADENEGOCIO"), false);
    cell(1, 1, QStringLiteral("Total do contrato:"), QStringLiteral("TOTALCT"), true);
    cell(1, 2, QStringLiteral("Vl previsto mensal:"), QStringLiteral("VLINICIAL"), true);
    cell(1, 3, QStringLiteral("Moeda:"), QStringLiteral("SIMBOLO"), false);
    auto* payments = new QLabel(QStringLiteral("Pagamentos"), contractBox);
    auto* totalsLabel = new QLabel(QStringLiteral("Totais"), contractBox);
    QFont bold = payments->font();
    bold.setBold(true);
    payments->setFont(bold);
    totalsLabel->setFont(bold);
    grid->addWidget(payments, 2, 0);
    // Grid column 6 is the label column of logical column 3, so this heading stands over the
    // available amount.
    grid->addWidget(totalsLabel, 2, 6);
    cell(3, 0, QStringLiteral("Agendados"), QStringLiteral("TOTAGENDADOS"), true);
    cell(3, 1, QStringLiteral("Programados"), QStringLiteral("TOTPROG"), true);
    cell(3, 2, QStringLiteral("Pagos"), QStringLiteral("TOTPAGO"), true);
    cell(4, 0, QStringLiteral("Registrados"), QStringLiteral("TOTREGISTRADOS"), true);
    cell(4, 1, QStringLiteral("Utilizado"), QStringLiteral("TOTUTILIZADO"), true);
    cell(3, 3, QStringLiteral("Disponível"), QStringLiteral("VALOR"), true);
    if (auto* root = qobject_cast<QVBoxLayout*>(w.layout()))
        root->insertWidget(1, contractBox);
    w.sideArea()->addWidget(figureBox(QStringLiteral("Programação e pagamentos"), kContractFigures, c, &w, false));
    w.sideArea()->addWidget(figureBox(QStringLiteral("Ordem de fornecimento/serviço"), kOrderFigures, c, &w, true));
    w.sideArea()->addStretch(1);

    for (const QString& f : {kData, kNumOrdem, kValor, kPagto})
        if (QWidget* e = w.editor(f)) {
            // Focus events go to the widget that really holds the focus, which in a composite edit
            // is an inner line edit. Both the edit and its inner ones are therefore marked and
            // filtered.
            QList<QWidget*> targets{e};
            for (QLineEdit* inner : e->findChildren<QLineEdit*>())
                targets << inner;
            for (QWidget* t : targets) {
                t->setProperty("programmingField", f);
                t->installEventFilter(c);
            }
        }

    auto* clear = new QToolButton(&w);
    clear->setObjectName(QStringLiteral("SpeedButton5"));
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Limpa a data do pagamento"));
    // A button that takes no focus leaves it in the edit, so a click here does not first set off
    // the check or store of leaving a field.
    clear->setFocusPolicy(Qt::NoFocus);
    placeBeside(w.editor(kPagto), clear);
    QObject::connect(clear, &QToolButton::clicked, c, [c] { c->clearPayment(); });
    auto* info = new QToolButton(&w);
    info->setObjectName(QStringLiteral("SpeedButton6"));
    info->setText(QStringLiteral("I"));
    info->setToolTip(QStringLiteral("Pagamentos programados da ordem"));
    info->setFocusPolicy(Qt::NoFocus);
    placeBeside(w.editor(kNumOrdem), info);
    QObject::connect(info, &QToolButton::clicked, c, [c] { c->showOrderPayments(); });

    QPushButton* import = w.addButton(QStringLiteral("Importa OF"), QStringLiteral("sButton4"));
    QObject::connect(import, &QPushButton::clicked, c, [c] { c->importOrder(); });

    // The order begun by the creation question: its value is typed here.
    c->orderPanel = new QGroupBox(QStringLiteral("ORDEM FORNECIMENTO/SERVIÇO"), &w);
    c->orderPanel->setObjectName(QStringLiteral("SMFramePanel1"));
    auto* panel = new QHBoxLayout(c->orderPanel);
    panel->addWidget(new QLabel(QStringLiteral("Dt programada"), c->orderPanel));
    c->orderDate = new QLabel(c->orderPanel);
    c->orderDate->setObjectName(QStringLiteral("OrdemData"));
    panel->addWidget(c->orderDate);
    panel->addWidget(new QLabel(QStringLiteral("Nº Ordem"), c->orderPanel));
    c->orderNumber = new QLabel(c->orderPanel);
    c->orderNumber->setObjectName(QStringLiteral("OrdemNumero"));
    panel->addWidget(c->orderNumber);
    panel->addWidget(new QLabel(QStringLiteral("Valor"), c->orderPanel));
    auto* value = new TXDBNumEdit(c->orderPanel);
    value->setObjectName(QStringLiteral("XDBNumEdit2"));
    value->setDecimals(2);
    // Bound to the order dataset, not to the payments: what is typed goes into the order begun by
    // verifica.
    value->setDataSource(orders(s));
    value->setDataField(kValor);
    value->setMaximumWidth(170);
    value->setProperty("programmingField", QStringLiteral("ORDERVALUE"));
    value->installEventFilter(c);
    // The inner edits need the mark too; without it Enter typed in one of them would not store the
    // order.
    for (QLineEdit* inner : value->findChildren<QLineEdit*>()) {
        inner->setProperty("programmingField", QStringLiteral("ORDERVALUE"));
        inner->installEventFilter(c);
    }
    c->orderValue = value;
    panel->addWidget(value);
    auto* closePanel = new QPushButton(QStringLiteral("Fecha"), c->orderPanel);
    closePanel->setObjectName(QStringLiteral("FechaOrdem"));
    // In a dialog, Enter pressed in another field can trigger an auto-default button; this keeps
    // it from closing the panel.
    closePanel->setAutoDefault(false);
    QObject::connect(closePanel, &QPushButton::clicked, c, [c] { c->storeOrder(); });
    panel->addWidget(closePanel);
    panel->addStretch(1);
    c->orderPanel->hide();
    w.bottomArea()->addWidget(c->orderPanel);

    if (Dataset* d = w.dataset()) {
        // The order figures depend on the current row, so they follow each move in the list.
        QObject::connect(d, &Dataset::currentChanged, c, [c] { c->recompute(); });
        QObject::connect(d, &Dataset::stateChanged, c, [c, d](Dataset::State st) {
            // The return to browsing, as after a post or a cancel, is when stored values may have
            // changed. A closed dataset is skipped.
            if (st == Dataset::State::Browse && d->isOpen())
                c->recompute();
        });
    }
}

// The openers used in normal running. Both windows run modally, so the caller continues when they
// are closed; the first reports whether an order was picked.
ProgrammingOpeners standardOpeners()
{
    ProgrammingOpeners o;
    o.orders = [](Session& s, QWidget* parent) {
        OrdersWindow w(s.state, s.DM2()->connectionName(), orders(s), parent);
        w.exec();
        return w.picked();
    };
    o.orderPayments = [](Session& s, QWidget* parent) {
        OrderBalanceWindow w(s.state, s.DM()->connectionName(), parent);
        w.exec();
    };
    return o;
}

// Describes the window to ChildEditor: fields, columns, texts and the hooks through which the
// controller comes into play.
ChildEditorDeclaration declaration(const ProgrammingOpeners& openers)
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm48");
    d.caption = QStringLiteral("Programação de pagamentos");
    d.title = QStringLiteral("PROGRAMAÇÃO DE PAGAMENTOS");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblProgramaPG; };
    d.fields = {
        EditorField::date(kData, QStringLiteral("Dt programada")).named(QStringLiteral("DBDateEdit1")),
        EditorField::text(kNumOrdem, QStringLiteral("Nº Ordem")).named(QStringLiteral("DBEdit1")).besidePrevious(),
        EditorField::number(kValor, QStringLiteral("Valor")).withDecimals(2).named(QStringLiteral("XDBNumEdit1")).besidePrevious(),
        EditorField::date(kPagto, QStringLiteral("Data do Pagto")).named(QStringLiteral("XDBDateEdit2")).besidePrevious(),
        EditorField::richText(QStringLiteral("OBSERVA"), QStringLiteral("Observação")),
    };
    d.columns = {{kData, QStringLiteral("Data")},
                 {kNumOrdem, QStringLiteral("Nº Ordem")},
                 {kValor, QStringLiteral("Valor")},
                 {kPagto, QStringLiteral("Dt Pagto")}};
    d.newButtonText = QStringLiteral("Nova");
    d.todayFields = {kData};
    // A payment carries "S/N" until it is charged to an order; the order is part of its key.
    d.newValues = {{kNumOrdem, QString::fromLatin1(kNoOrder)}};
    d.focusAfterNew = kData;
    d.keyField = kData;
    d.deleteQuestion = QStringLiteral("Vai excluir esta programação de pagto?");
    d.start = EditorStart::First;
    d.contractHeader = false;
    d.width = 1150;
    d.height = 660;
    // The openers are captured by value, because the hook runs after this function has returned
    // and its reference may be gone.
    d.onBuild = [openers](ChildEditor& w) { build(w, openers); };
    // The figures are read on showing, and the focus then goes to the date, where the check starts
    // when it is left.
    d.onShow = [](ChildEditor& w) {
        SomaPrograma(w);
        if (QWidget* e = w.editor(kData))
            e->setFocus();
    };
    d.onNew = [](ChildEditor& w) {
        // The expected monthly value of the contract; none when it cannot be read.
        Dataset* contract = w.session().DM()->tblRegistros;
        // With no contract row or no expected value the amount of the new payment is left
        // untouched.
        if (contract && contract->isOpen() && !contract->isEmpty() && !contract->value(QStringLiteral("VLINICIAL")).isNull())
            w.dataset()->setValue(kValor, contract->value(QStringLiteral("VLINICIAL")));
    };
    d.afterDelete = [](ChildEditor& w) { SomaPrograma(w); };
    // A pending order is posted or dropped before the window goes. The payment is not posted here;
    // it just gets kNoOrder for a blank number.
    d.beforeClose = [](ChildEditor& w) {
        if (ProgrammingController* c = controllerOf(w)) {
            c->storeOrder();
            if (w.dataset() && w.dataset()->isEditing() && w.dataset()->asString(kNumOrdem).trimmed().isEmpty())
                w.dataset()->setValue(kNumOrdem, QString::fromLatin1(kNoOrder));
        }
    };
    return d;
}

} // namespace

ChildEditorDeclaration programmingDeclaration()
{
    return declaration(standardOpeners());
}

ChildEditor* createProgrammingWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(programmingDeclaration(), session, parent);
}

// Takes the caller's own openers in place of the standard ones. Either may be empty, since the
// controller tests them before calling.
ChildEditor* createProgrammingWindow(Session& session, const ProgrammingOpeners& openers, QWidget* parent)
{
    return new ChildEditor(declaration(openers), session, parent);
}

// Refreshes the labels of a window; the sums themselves come from the function of the same name
// that recompute calls with a database and a key.
void SomaPrograma(ChildEditor& window)
{
    if (ProgrammingController* c = controllerOf(window))
        c->recompute();
}

// Runs the same check as leaving the date, without normalising the order number first.
void Verifica(ChildEditor& window)
{
    if (ProgrammingController* c = controllerOf(window))
        c->verifica();
}

void importOrder(ChildEditor& window)
{
    if (ProgrammingController* c = controllerOf(window))
        c->importOrder();
}

void showOrderPayments(ChildEditor& window)
{
    if (ProgrammingController* c = controllerOf(window))
        c->showOrderPayments();
}

void clearPayment(ChildEditor& window)
{
    if (ProgrammingController* c = controllerOf(window))
        c->clearPayment();
}

// Same effect as Enter in the order's amount or the button of the panel.
void storeNewOrder(ChildEditor& window)
{
    if (ProgrammingController* c = controllerOf(window))
        c->storeOrder();
}

// The caption must be spelled as in the two lists above; an unknown one gives an empty string.
QString programmingFigure(const ChildEditor& window, const QString& caption)
{
    const ProgrammingController* c = controllerOf(window);
    const QLabel* l = c ? c->figures.value(caption) : nullptr;
    return l ? l->text() : QString();
}

bool orderPanelVisible(const ChildEditor& window)
{
    const ProgrammingController* c = controllerOf(window);
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // window around it is not shown.
    return c && c->orderPanel && !c->orderPanel->isHidden();
}
