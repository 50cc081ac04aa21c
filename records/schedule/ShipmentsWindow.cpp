/*
 * Declares the editor window for the shipments of a contract and adds its summary of programmed
 * and paid amounts. The declaration gives ChildEditor the fields, columns and callbacks; onBuild
 * then creates a controller for the behaviour the declaration does not express. Focus events, the
 * clear button, deletes and the dataset's return to Browse lead to recompute(), which gets the
 * totals through the database and writes them into the labels. Scope, summary and numbering take
 * the contract from the current row of tblRegistros, so moving that row changes what they work on.
 */
#include "ShipmentsWindow.h"

#include "ChildEditor.h"
#include "ScheduleFigures.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "schedule/ScheduleSummary.h"
#include "startup/Session.h"
#include "values/Formats.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNumero = QStringLiteral("NUMERO");
const QString kPrevisto = QStringLiteral("PREVISTO");
const QString kFornecedor = QStringLiteral("FORNECEDOR");
const QString kValor = QStringLiteral("VALOR");
const QString kTaxa = QStringLiteral("TAXA");
const QString kPagto = QStringLiteral("PAGTO");

// The positions matter: recompute() writes 0 to 2 from the scheduled part and 3 and 4 from the
// paid part, and build() names the labels Figura1 to Figura5 in this order.
const QStringList kFigures{QStringLiteral("Qt programado"), QStringLiteral("Total programado"),
                           QStringLiteral("Valor disponível para embarque"), QStringLiteral("Total pago"),
                           QStringLiteral("Valor disponível para pagamento")};

Dataset* contractRow(Session& s)
{
    return s.DM()->tblRegistros;
}

// The shipments hang on the contract row of the main window, not on the key last handed over.
QVariant contractColumn(Session& s, const QString& column)
{
    // Without an open contract row the result is an invalid value, which the scope, the key and
    // the number query then carry instead of an old contract.
    Dataset* r = contractRow(s);
    return r && r->isOpen() && !r->isEmpty() ? r->value(column) : QVariant();
}

ContractKey contractKey(Session& s)
{
    return ContractKey::make(contractColumn(s, QStringLiteral("ANO")), contractColumn(s, QStringLiteral("CONTRATO")).toString(),
                             contractColumn(s, QStringLiteral("ENTIDADE")).toString());
}

QSqlDatabase database(Session& s)
{
    // The false keeps this look-up from opening a closed connection.
    return QSqlDatabase::database(s.DM()->connectionName(), false);
}

// The summary and the handlers the pattern does not give: leaving the value, the rate and the
// payment date recomputes it; the supplier list is read again when it is entered.
class ShipmentsController : public QObject {
public:
    // Being a child of the window, the controller is deleted with it; the object name is what
    // controllerOf() searches for.
    explicit ShipmentsController(ChildEditor& w)
        : QObject(&w)
        , m_window(w)
    {
        setObjectName(QStringLiteral("ShipmentsController"));
    }

    QHash<QString, QLabel*> figures;

    void recompute()
    {
        Session& s = m_window.session();
        // A closed contract dataset is passed on to the summary as a zero contract total.
        const Money totalCt = contractRow(s) && contractRow(s)->isOpen() ? contractRow(s)->asMoney(QStringLiteral("TOTALCT")) : Money();
        const ScheduledPaid r = ::SomaEmbarque(database(s), contractKey(s), totalCt);
        // Each part is optional; when one is missing its labels keep the text they had.
        if (r.scheduled) {
            figures.value(kFigures[0])->setText(QString::number(r.scheduled->quantity));
            figures.value(kFigures[1])->setText(Formats::amount(r.scheduled->total));
            figures.value(kFigures[2])->setText(Formats::amount(r.scheduled->available));
        }
        if (r.paid) {
            figures.value(kFigures[3])->setText(Formats::amount(r.paid->total));
            figures.value(kFigures[4])->setText(Formats::amount(r.paid->available));
        }
    }

    void refillSuppliers(QComboBox* combo)
    {
        // clear() also empties the edit line, so the typed text is kept and put back, even when
        // the list does not contain it.
        const QString typed = combo->currentText();
        QStringList names;
        QSqlQuery q(database(m_window.session()));
        q.setForwardOnly(true);
        if (Database::exec(q, QStringLiteral("select Distinct(Fornecedor) From Embarque Order By Fornecedor")))
            while (q.next())
                if (!q.value(0).isNull())
                    names << q.value(0).toString();
        // Blocked signals keep the refill from looking like a choice made by the user.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(names);
        combo->setEditText(typed);
    }

    void clearPayment()
    {
        Dataset* d = m_window.dataset();
        // An empty dataset is accepted only while a row is being inserted, and the date is cleared
        // only once edit() has succeeded.
        if (!d || !d->isOpen() || (d->isEmpty() && !d->isEditing()) || !d->edit())
            return;
        d->setValue(kPagto, QVariant());
        recompute();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window going away loses its focus too; there is nothing to check then.
        if (!m_window.isVisible())
            return false;
        // The filter sits on the combo's inner line edit, so the combo is its parent.
        if (event->type() == QEvent::FocusIn) {
            if (auto* combo = qobject_cast<QComboBox*>(watched->parent()); combo && watched->property("supplierList").toBool())
                refillSuppliers(combo);
        } else if (event->type() == QEvent::FocusOut && watched->property("recomputes").toBool()) {
            // The widget handles the focus loss first, so its own work on leaving is finished
            // before the summary is read; returning true stops a second delivery of the same
            // event.
            watched->event(event);
            recompute();
            // The row is put in edit state whether or not the value changed.
            if (Dataset* d = m_window.dataset(); d && d->isOpen() && (!d->isEmpty() || d->isEditing()))
                d->edit();
            return true;
        }
        return false;
    }

private:
    ChildEditor& m_window;
};

ShipmentsController* controllerOf(const ChildEditor& w)
{
    // The class has no Q_OBJECT, so its metaobject is that of QObject and the name alone tells the
    // controller from the window's other direct children.
    return w.findChild<ShipmentsController*>(QStringLiteral("ShipmentsController"), Qt::FindDirectChildrenOnly);
}

// The next free number among the contract's shipments: every shipment of a contract needs its own.
int nextNumber(Session& s)
{
    QSqlQuery q(database(s));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select max(Numero) from Embarque where (Ano = :vAno) and (Contrato = :vContrato) and (Entidade = :vEntidade)"));
    q.bindValue(QStringLiteral(":vAno"), contractColumn(s, QStringLiteral("ANO")));
    q.bindValue(QStringLiteral(":vContrato"), contractColumn(s, QStringLiteral("CONTRATO")));
    q.bindValue(QStringLiteral(":vEntidade"), contractColumn(s, QStringLiteral("ENTIDADE")));
    if (!Database::exec(q) || !q.next())
        return 1;
    // With stored numbers 1, 2 and 5 the result is 6, so gaps are not filled; without shipments
    // max() is null, which toInt() makes 0, and the first number is 1.
    return q.value(0).toInt() + 1;
}

void build(ChildEditor& w)
{
    // The controller comes first because the figures, event filters and connections below hang on
    // it.
    auto* c = new ShipmentsController(w);
    Dataset* contract = contractRow(w.session());

    auto* contractBox = new QGroupBox(QStringLiteral("Contrato"), &w);
    contractBox->setObjectName(QStringLiteral("GroupContrato"));
    auto* contractGrid = new QGridLayout(contractBox);
    contractGrid->addWidget(new QLabel(QStringLiteral("Total do contrato"), contractBox), 0, 0);
    contractGrid->addWidget(contractValue(contract, QStringLiteral("TOTALCT"), contractBox, true), 0, 1);
    contractGrid->addWidget(new QLabel(QStringLiteral("Moeda"), contractBox), 1, 0);
    contractGrid->addWidget(contractValue(contract, QStringLiteral("SIMBOLO"), contractBox), 1, 1);
    contractGrid->addWidget(new QLabel(QStringLiteral("Data previsão último embarque"), contractBox), 2, 0);
    contractGrid->addWidget(contractValue(contract, QStringLiteral("PREVULTEMBARQ"), contractBox), 2, 1);
    w.sideArea()->addWidget(contractBox);

    auto* summaryBox = new QGroupBox(QStringLiteral("Embarques e pagamentos"), &w);
    summaryBox->setObjectName(QStringLiteral("GroupResumo"));
    auto* list = new FigureList;
    summaryBox->setLayout(list);
    // The first figure is a count and starts as a plain 0; the others start as zero amounts.
    for (int i = 0; i < kFigures.size(); ++i)
        c->figures.insert(kFigures[i], list->add(kFigures[i], QStringLiteral("Figura%1").arg(i + 1),
                                                 i == 0 ? QStringLiteral("0") : Formats::amount(Money()), summaryBox));
    w.sideArea()->addWidget(summaryBox);
    w.sideArea()->addStretch(1);

    for (const QString& f : {kValor, kTaxa, kPagto})
        if (QWidget* e = w.editor(f)) {
            // Focus may go to a line edit inside a compound editor, so the inner edits are watched
            // as well as the editor itself.
            QList<QWidget*> targets{e};
            for (QLineEdit* inner : e->findChildren<QLineEdit*>())
                targets << inner;
            for (QWidget* t : targets) {
                t->setProperty("recomputes", true);
                t->installEventFilter(c);
            }
        }
    if (auto* combo = qobject_cast<QComboBox*>(w.editor(kFornecedor))) {
        combo->setMaximumWidth(QWIDGETSIZE_MAX);
        combo->setMinimumWidth(260);
        combo->lineEdit()->setProperty("supplierList", true);
        combo->lineEdit()->installEventFilter(c);
    }

    auto* clear = new QToolButton(&w);
    clear->setObjectName(QStringLiteral("SpeedButton5"));
    clear->setText(QStringLiteral("X"));
    clear->setToolTip(QStringLiteral("Limpa a data do pagamento"));
    // A click must not take the focus from an editor, or its FocusOut would recompute and start
    // editing before the click is handled.
    clear->setFocusPolicy(Qt::NoFocus);
    placeBeside(w.editor(kPagto), clear);
    QObject::connect(clear, &QToolButton::clicked, c, [c] { c->clearPayment(); });

    // What is stored changes the summary: after a save, a cancel or a delete.
    if (Dataset* d = w.dataset())
        QObject::connect(d, &Dataset::stateChanged, c, [c, d](Dataset::State s) {
            // The isOpen() test leaves out a state change that comes with the dataset closed.
            if (s == Dataset::State::Browse && d->isOpen())
                c->recompute();
        });
}

} // namespace

ChildEditorDeclaration shipmentsDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm63");
    d.caption = QStringLiteral("Cadastramento de informações sobre importação");
    d.title = QStringLiteral("PROGRAMAÇÃO DE EMBARQUES");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblEmbarque; };
    // The scope is given as functions, so the contract columns are read when the editor asks and
    // not when the declaration is made.
    d.scope = {{QStringLiteral("ANO"), [](Session& s) { return contractColumn(s, QStringLiteral("ANO")); }},
               {QStringLiteral("CONTRATO"), [](Session& s) { return contractColumn(s, QStringLiteral("CONTRATO")); }},
               {QStringLiteral("ENTIDADE"), [](Session& s) { return contractColumn(s, QStringLiteral("ENTIDADE")); }}};
    d.fields = {
        EditorField::date(kPrevisto, QStringLiteral("Dt programada")),
        EditorField::choice(kFornecedor, QStringLiteral("Fornecedor/Destinatário"), {}).besidePrevious(),
        EditorField::date(QStringLiteral("DATA"), QStringLiteral("Dt Embarque")),
        EditorField::text(QStringLiteral("MOEDA"), QStringLiteral("Moeda")).besidePrevious(),
        EditorField::date(QStringLiteral("PRAZO"), QStringLiteral("Dt Vencto")).besidePrevious(),
        EditorField::number(kTaxa, QStringLiteral("Taxa")).withDecimals(3).named(QStringLiteral("XDBNumEdit2")),
        EditorField::number(kValor, QStringLiteral("Valor")).withDecimals(2).named(QStringLiteral("XDBNumEdit1")).besidePrevious(),
        EditorField::readOnly(QStringLiteral("VALORTOTAL"), QStringLiteral("Valor total")).besidePrevious(),
        EditorField::date(kPagto, QStringLiteral("Data do Pagto")).named(QStringLiteral("XDBDateEdit2")).besidePrevious(),
        EditorField::text(QStringLiteral("PI"), QStringLiteral("PI - Fatura")),
        EditorField::text(QStringLiteral("DI"), QStringLiteral("DI - Declaração de importação")).besidePrevious(),
        EditorField::text(QStringLiteral("OPERADOR"), QStringLiteral("Operador")).besidePrevious(),
        EditorField::richText(QStringLiteral("PRODUTO"), QStringLiteral("Produto")),
        // Side by side, so that the form and the list fit a small screen's height.
        EditorField::richText(QStringLiteral("OBSERVACOES"), QStringLiteral("Observações")).besidePrevious(),
    };
    d.columns = {{kPrevisto, QStringLiteral("Dt Program")},
                 {kFornecedor, QStringLiteral("Fornecedor")},
                 {QStringLiteral("DATA"), QStringLiteral("Dt Embarque")},
                 {QStringLiteral("MOEDA"), QStringLiteral("Moeda")},
                 {kValor, QStringLiteral("Valor")},
                 {QStringLiteral("PRAZO"), QStringLiteral("Dt Vencto")},
                 {kPagto, QStringLiteral("Dt Pagto")},
                 {kTaxa, QStringLiteral("Taxa")},
                 {QStringLiteral("VALORTOTAL"), QStringLiteral("Vl Total")}};
    d.newButtonText = QStringLiteral("Nova");
    d.focusAfterNew = kPrevisto;
    d.deleteQuestion = QStringLiteral("Vai excluir esta programação de embarque?");
    d.deleteNeedsRow = true;
    d.start = EditorStart::First;
    d.width = 1150;
    d.height = 660;
    d.onBuild = [](ChildEditor& w) { build(w); };
    d.onShow = [](ChildEditor& w) {
        // The labels were built with zeros, so the stored figures are read when the window shows.
        SomaEmbarque(w);
        if (QWidget* e = w.editor(kPrevisto))
            e->setFocus();
    };
    // The number is set as soon as the new row begins, from the shipments already stored.
    d.onNew = [](ChildEditor& w) { w.dataset()->setValue(kNumero, nextNumber(w.session())); };
    d.afterDelete = [](ChildEditor& w) { SomaEmbarque(w); };
    return d;
}

ChildEditor* createShipmentsWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(shipmentsDeclaration(), session, parent);
}

void SomaEmbarque(ChildEditor& window)
{
    if (ShipmentsController* c = controllerOf(window))
        c->recompute();
}

QString shipmentFigure(const ChildEditor& window, const QString& caption)
{
    // An unknown caption or a window without the controller gives an empty string, which differs
    // from a figure of zero, since that is shown as text.
    const ShipmentsController* c = controllerOf(window);
    const QLabel* l = c ? c->figures.value(caption) : nullptr;
    return l ? l->text() : QString();
}
