/*
 * Describes two child windows of an invoice, its taxes and its commitment notes, as declarations
 * that a ChildEditor carries out through hooks such as onBuild, onShow and afterClose. The tax
 * window first completes the invoice's rows in the database with InvoiceTaxes::prefill() and then
 * reopens its dataset to show them. The notes window narrows the shared TblPagEmpenho to one
 * invoice while it is open, and wholeContract() has to widen it again afterwards. Both find their
 * invoice through the session: the taxes through values in the shared state, the notes through the
 * current row of TblPagamentos.
 */
#include "InvoiceWindows.h"
#include "readonly/ReadOnlyLook.h"

#include "ChildEditor.h"
#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "numedit/DBNumEdit.h"
#include "pairlists/AssignmentWindows.h"
#include "pairlists/PairListWindow.h"
#include "startup/ErrorTranslation.h"
#include "startup/Session.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");
const QString kNotaFiscal = QStringLiteral("NOTAFISCAL");
const QString kSeq = QStringLiteral("SEQ");
const QString kData = QStringLiteral("DATA");
const QString kEmpenho = QStringLiteral("EMPENHO");
const QString kValor = QStringLiteral("VALOR");

// Binds the five key columns under fixed names. The update and the insert in prefill() both use
// it, so they address the same row; a statement passed here has to contain all five placeholders.
void bindKey(QSqlQuery& q, const InvoiceKey& key)
{
    q.bindValue(QStringLiteral(":ANO"), key.ano);
    q.bindValue(QStringLiteral(":CONTRATO"), key.contrato);
    q.bindValue(QStringLiteral(":ENTIDADE"), key.entidade);
    q.bindValue(QStringLiteral(":NOTAFISCAL"), key.notaFiscal);
    q.bindValue(QStringLiteral(":SEQ"), key.seq);
}

// Returns false in every case, so a caller can report and leave in one statement. The database's
// own message is preferred, with the general text as fallback when the driver supplies none; a
// null error pointer drops the message.
bool fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = translateError(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                        : q.lastError().databaseText());
    return false;
}

// A computed or looked-up amount: shown with its cents, never typed.
void amountOnly(ChildEditor& w, const QString& field)
{
    // The cast gives null when the field has no editor or one of another kind, and the field is
    // then left as it is. Without focus, the control is passed over when the user tabs through the
    // window.
    if (auto* e = qobject_cast<TXDBNumEdit*>(w.editor(field))) {
        e->setDataReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMaximumWidth(160);
    }
}

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    ReadOnlyLook::apply(e);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

namespace InvoiceTaxes {

// Gives the invoice one TRIBCONTRATO row per tax of the entity: an update fills the gaps of an
// existing row, an insert adds a missing one. Running it again keeps the values already there,
// which lets showTaxes() call it repeatedly. It stops at the first failing statement; an entity
// without taxes is a success with nothing written.
bool prefill(QSqlDatabase db, const InvoiceKey& key, double invoiceValue, QString* error)
{
    QSqlQuery taxes(db);
    taxes.setForwardOnly(true);
    // The left join keeps a tax that has no row in TRIBUTOS. Its percentage is then null, and a
    // later run can still fill it through coalesce.
    taxes.prepare(QStringLiteral("Select E.TRIBUTO, T.PERCENTUAL from TRIBENTIDADE E "
                                 "left join TRIBUTOS T on T.TRIBUTO = E.TRIBUTO "
                                 "where E.ENTIDADE = :ENTIDADE order by E.TRIBUTO"));
    taxes.bindValue(QStringLiteral(":ENTIDADE"), key.entidade);
    if (!Database::exec(taxes))
        return fail(taxes, error);
    // The taxes are collected and the query finished before anything is written, so no read cursor
    // stays open during the updates and inserts.
    QList<QPair<QString, QVariant>> defaults;
    while (taxes.next())
        defaults.append({taxes.value(0).toString(), taxes.value(1)});
    taxes.finish();

    for (const auto& [tributo, percentual] : defaults) {
        // What the user typed stays; only empty values take the defaults.
        QSqlQuery update(db);
        // With a default of 11 and an invoice value of 1000, a row holding 1.5 and no base keeps
        // 1.5 and gets base 1000.00. The casts give the parameters a definite type and scale
        // inside coalesce.
        update.prepare(QStringLiteral(
            "Update TRIBCONTRATO set PERCENTUAL = coalesce(PERCENTUAL, cast(:PERCENTUAL as numeric(9,3))), "
            "BASECALCULO = coalesce(BASECALCULO, cast(:BASE as numeric(18,2))) "
            "where ANO = :ANO and CONTRATO = :CONTRATO and ENTIDADE = :ENTIDADE and NOTAFISCAL = :NOTAFISCAL "
            "and SEQ = :SEQ and TRIBUTO = :TRIBUTO"));
        bindKey(update, key);
        update.bindValue(QStringLiteral(":TRIBUTO"), tributo);
        update.bindValue(QStringLiteral(":PERCENTUAL"), percentual);
        update.bindValue(QStringLiteral(":BASE"), invoiceValue);
        if (!Database::exec(update))
            return fail(update, error);
        // This relies on a matched row counting as affected even when coalesce kept both of its
        // values. Just a tax without a row goes on to the insert; otherwise a second row with the
        // same key would be attempted.
        if (update.numRowsAffected() > 0)
            continue;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "Insert into TRIBCONTRATO (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, TRIBUTO, PERCENTUAL, BASECALCULO) "
            "values (:ANO, :CONTRATO, :ENTIDADE, :NOTAFISCAL, :SEQ, :TRIBUTO, :PERCENTUAL, :BASE)"));
        bindKey(insert, key);
        insert.bindValue(QStringLiteral(":TRIBUTO"), tributo);
        insert.bindValue(QStringLiteral(":PERCENTUAL"), percentual);
        insert.bindValue(QStringLiteral(":BASE"), invoiceValue);
        if (!Database::exec(insert))
            return fail(insert, error);
    }
    return true;
}

} // namespace InvoiceTaxes

namespace CommitmentNotes {

// Gives no value for a blank number, a failed query or an unknown note, without telling them apart
// or reporting an error. noteLeft() then keeps the amount already in the row.
std::optional<double> chargeValue(QSqlDatabase db, const QVariant& ano, const QVariant& contrato,
                                  const QVariant& entidade, const QString& numero)
{
    if (numero.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The creation's value is the note's own; a reinforcement counts only without one.
    q.prepare(QStringLiteral("Select VALOR from NOTAEMPENHO where ANO = :ANO and CONTRATO = :CONTRATO and "
                             "ENTIDADE = :ENTIDADE and NUMERO = :VNUMERO and ((EVENTO = :vtipoa) or (EVENTO = :vtipob)) "
                             "order by case when EVENTO = :vprimeiro then 0 else 1 end"));
    q.bindValue(QStringLiteral(":ANO"), ano);
    q.bindValue(QStringLiteral(":CONTRATO"), contrato);
    q.bindValue(QStringLiteral(":ENTIDADE"), entidade);
    q.bindValue(QStringLiteral(":VNUMERO"), numero);
    // The creation event is bound twice, once to select rows and once to sort them first. For a
    // note with a reinforcement of 200 and a creation of 500 the result is 500; with the
    // reinforcement alone it is 200.
    q.bindValue(QStringLiteral(":vtipoa"), QStringLiteral("Criação"));
    q.bindValue(QStringLiteral(":vtipob"), QStringLiteral("Reforço"));
    q.bindValue(QStringLiteral(":vprimeiro"), QStringLiteral("Criação"));
    // One row is read and the rest ignored, so the sort order decides the amount; reinforcements
    // are not added up.
    if (!Database::exec(q) || !q.next())
        return std::nullopt;
    return q.value(0).toDouble();
}

} // namespace CommitmentNotes

// ---- "Tributos para o contrato" ------------------------------------------------------------------

namespace {

// The values are matched to InvoiceKey by position, so their order has to follow the order of its
// members.
InvoiceKey invoiceInHand(const SharedState& s)
{
    return {s.AnoAtual, s.ContratoAtual, s.EntidadeAtual, s.NotaFiscalPagamento, s.SeqPagamento};
}

// Opening, and again after a deletion or the entity's taxes changed: the invoice gets every tax
// of its entity, then the list is read again from the first tax.
void showTaxes(ChildEditor& w)
{
    // storePending() comes first because prefill() works on the table itself: a value still being
    // typed has to be there for coalesce to keep it. If storing fails, the list stays open on the
    // unfinished row.
    Dataset* taxes = w.dataset();
    if (!taxes || !w.storePending())
        return;
    Session& s = w.session();
    // A failed prefill is reported, but the list is still read again below, so the window shows
    // the rows that do exist.
    QString error;
    // Without an invoice in hand there is nothing to fill.
    if (!s.state.NotaFiscalPagamento.isEmpty() && !InvoiceTaxes::prefill(s.DM()->database(), invoiceInHand(s.state), s.state.ValorPagamento, &error))
        w.prompter()->error(error);
    // prefill() writes through its own statements, which the open dataset does not see; closing
    // and reopening brings in the new rows.
    taxes->close();
    w.openOnScope();
    taxes->first();
}

} // namespace

ChildEditorDeclaration invoiceTaxesDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm40");
    d.caption = QStringLiteral("Tributos para o contrato");
    d.title = QStringLiteral("TRIBUTOS PARA O CONTRATO");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblTribContrato; };
    // The number and sequence come from the same state fields as invoiceInHand(), so the window
    // lists the rows prefill() writes. They are functions so that the values are taken from the
    // session when asked for, not when the declaration is made.
    d.scope = EditorScope::contractPlus(
        {{kNotaFiscal, [](Session& s) -> QVariant { return s.state.NotaFiscalPagamento; }},
         {kSeq, [](Session& s) -> QVariant { return s.state.SeqPagamento; }}});
    d.fields = {
        EditorField::readOnly(QStringLiteral("TRIBUTO"), QStringLiteral("Tributo")),
        EditorField::number(QStringLiteral("BASECALCULO"), QStringLiteral("Base cálculo")).withDecimals(2),
        EditorField::number(QStringLiteral("PERCENTUAL"), QStringLiteral("Percentual")).withDecimals(1).besidePrevious(),
        EditorField::number(kValor, QStringLiteral("Valor")).withDecimals(2).besidePrevious(),
        EditorField::richText(QStringLiteral("OBSERVA"), QStringLiteral("Observações:")),
    };
    d.columns = {{QStringLiteral("TRIBUTO"), QStringLiteral("Tributo")},
                 {QStringLiteral("BASECALCULO"), QStringLiteral("Base Cálc")},
                 {QStringLiteral("PERCENTUAL"), QStringLiteral("Percentual")},
                 {kValor, QStringLiteral("Valor")}};
    d.deleteQuestion = QStringLiteral("Vai excluir este tributo do contrato ?");
    d.deleteNeedsRow = true;
    d.start = EditorStart::First;
    d.width = 860;
    d.height = 620;
    d.onBuild = [](ChildEditor& w) {
        // The rows come from the entity's taxes: there is nothing to add by hand.
        if (auto* novo = w.findChild<QPushButton*>(QStringLiteral("Novo")))
            novo->hide();
        // prefill() supplies the percentage and the base but leaves VALOR out of both its
        // statements, and the user cannot type it here either.
        amountOnly(w, kValor);
        auto* currency = new QGridLayout;
        currency->addWidget(new QLabel(QStringLiteral("Moeda"), &w), 0, 0);
        // The symbol is copied once while the window is built; unlike the bound fields of the
        // notes window, it does not follow a later change of the contract row.
        QLineEdit* symbol = readOnlyEdit(&w, QStringLiteral("SIMBOLO"));
        symbol->setMaximumWidth(60);
        // The contract row carries its currency's symbol.
        symbol->setText(w.session().DM()->tblRegistros->asString(QStringLiteral("SIMBOLO")));
        currency->addWidget(symbol, 1, 0);
        w.sideArea()->addLayout(currency);
        w.sideArea()->addStretch(1);
        auto* list = new QLabel(QStringLiteral("RELAÇÃO DE TRIBUTOS PARA ESTA ENTIDADE"), &w);
        QFont bold = list->font();
        bold.setBold(true);
        list->setFont(bold);
        list->setAlignment(Qt::AlignCenter);
        // Inserting at the grid's own index puts the heading directly above it and moves the grid
        // down one place.
        if (auto* root = qobject_cast<QVBoxLayout*>(w.layout())) {
            const int at = root->indexOf(w.grid());
            if (at >= 0)
                root->insertWidget(at, list);
        }
        QPushButton* prior = w.addButton(QStringLiteral("Anterior"), QStringLiteral("SpeedButton1"));
        QPushButton* next = w.addButton(QStringLiteral("Próximo"), QStringLiteral("SpeedButton2"));
        // This button gets its action in createInvoiceTaxesWindow(), which has the callback it
        // needs and finds the button by the name "SpeedButton8". Both places have to use the same
        // name.
        QPushButton* entityTaxes = w.addButton(QStringLiteral("Tributos da entidade"), QStringLiteral("SpeedButton8"));
        // The move happens once the current row's changes are stored; if that fails, the user
        // stays on the row. With the window as context, the connection ends with it, so the
        // captured reference does not outlive it.
        QObject::connect(prior, &QPushButton::clicked, &w, [&w] {
            if (w.dataset() && w.storePending())
                w.dataset()->prior();
        });
        QObject::connect(next, &QPushButton::clicked, &w, [&w] {
            if (w.dataset() && w.storePending())
                w.dataset()->next();
        });
        Q_UNUSED(entityTaxes);
    };
    d.onShow = showTaxes;
    // A deleted tax that the entity still has is inserted again with its default percentage and
    // the invoice value as base, so deleting it amounts to resetting it. One the entity no longer
    // has stays deleted.
    d.afterDelete = showTaxes;
    return d;
}

// Adds to the declaration what it cannot hold: the action of the entity taxes button, which
// depends on the caller's callback. The lambda copies that callback, because it runs long after
// this function has returned.
ChildEditor* createInvoiceTaxesWindow(Session& session, QWidget* parent, std::function<void(QWidget*)> editEntityTaxes)
{
    auto* w = new ChildEditor(invoiceTaxesDeclaration(), session, parent);
    if (auto* button = w->findChild<QPushButton*>(QStringLiteral("SpeedButton8"))) {
        QObject::connect(button, &QPushButton::clicked, w, [w, editEntityTaxes] {
            Session& s = w->session();
            if (!w->storePending())
                return;
            // The shared entity is set from the contract row before the entity's taxes are edited,
            // since both the window opened below and the prefill() that follows read it from
            // there. The value stays changed afterwards.
            Dataset* contract = s.DM()->tblRegistros;
            if (contract && contract->isOpen() && !contract->isEmpty())
                s.state.EntidadeAtual = contract->asString(kEntidade);
            // showTaxes() runs as soon as the callback returns, so the callback has to finish the
            // editing first, as exec() does in the other branch.
            if (editEntityTaxes) {
                editEntityTaxes(w);
            } else {
                const std::unique_ptr<PairListWindow> taxes(
                    createEntityTaxesWindow(s.state, s.DM2()->connectionName(), w));
                taxes->exec();
            }
            showTaxes(*w);
        });
    }
    return w;
}

// ---- "Nota Fiscal - Notas de Empenho " -----------------------------------------------------------

namespace {

Dataset* invoice(Session& s)
{
    return s.DM()->TblPagamentos;
}

// Reads from the current payment row and gives an invalid QVariant when the dataset is missing,
// closed or empty, so callers need no check of their own.
QVariant invoiceValue(Session& s, const QString& field)
{
    Dataset* p = invoice(s);
    return p && p->isOpen() && !p->isEmpty() ? p->value(field) : QVariant();
}

// Back to all of the contract's charges, once.
void wholeContract(TableDataset* charges)
{
    // The filter text itself records whether the narrowing is still in force. Both afterClose and
    // the window's destroyed signal lead here; the second call finds no NOTAFISCAL in the filter
    // and leaves the dataset untouched.
    if (charges->filter().contains(kNotaFiscal, Qt::CaseInsensitive)) {
        if (charges->isEditing())
            charges->cancel();
        charges->close();
        charges->setFilterColumns({kAno, kContrato, kEntidade});
        charges->open(Dataset::ErrorPolicy::Quiet);
    }
}

// Leaving "Nº empenho": the row takes the invoice's key and payment date again and is charged
// with the note's value; an unknown note leaves the value as it was.
void noteLeft(ChildEditor& w)
{
    Dataset* charges = w.dataset();
    if (!charges || !charges->isOpen())
        return;
    // Merely passing through an empty note field must not start an edit. A row already being
    // edited goes on, and so does a stored row that has a note number.
    if (!charges->isEditing() && (charges->isEmpty() || charges->asString(kEmpenho).isEmpty()))
        return;
    if (!charges->edit())
        return;
    // The key has to be in the row before chargeValue() below, which takes the year, contract and
    // entity from that row.
    w.writeScope();
    Session& s = w.session();
    const QVariant paid = invoiceValue(s, QStringLiteral("PAGTO"));
    if (charges->value(kData) != paid)
        charges->setValue(kData, paid);
    const std::optional<double> value = CommitmentNotes::chargeValue(
        s.DM()->database(), charges->value(kAno), charges->value(kContrato), charges->value(kEntidade),
        charges->asString(kEmpenho));
    if (value)
        charges->setValue(kValor, *value);
}

} // namespace

ChildEditorDeclaration invoiceNotesDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm122");
    d.caption = QStringLiteral("Nota Fiscal - Notas de Empenho ");
    d.title = QStringLiteral("NOTA(S) DE EMPENHO");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblPagEmpenho; };
    // The invoice number comes from the current payment row, not from the shared state as in the
    // tax window, and SEQ takes no part in this scope.
    d.scope = EditorScope::contractPlus(
        {{kNotaFiscal, [](Session& s) -> QVariant { return invoiceValue(s, kNotaFiscal); }}});
    d.fields = {
        EditorField::text(kEmpenho, QStringLiteral("Nº empenho")),
        EditorField::readOnly(kData, QStringLiteral("Data pagto")).besidePrevious(),
        EditorField::number(kValor, QStringLiteral("Valor")).withDecimals(2).besidePrevious(),
    };
    d.columns = {{kEmpenho, QStringLiteral("Nº Empenho")},
                 {kData, QStringLiteral("Data")},
                 {kValor, QStringLiteral("Valor")}};
    d.keyField = kEmpenho;
    d.focusAfterNew = kEmpenho;
    d.deleteQuestion = QStringLiteral("Realmente deseja excluir este registro ?");
    d.start = EditorStart::First;
    d.width = 760;
    d.height = 520;
    d.onBuild = [](ChildEditor& w) {
        Session& s = w.session();
        // The amount comes from the note through noteLeft(), so the user enters the number and not
        // the value.
        amountOnly(w, kValor);
        // The charges of this invoice only, while the window is open.
        if (auto* charges = qobject_cast<TableDataset*>(w.dataset())) {
            // An edit left open elsewhere is stored if possible and dropped if not, so that the
            // dataset is not closed in the middle of it.
            if (charges->isEditing() && !charges->post(Dataset::ErrorPolicy::Quiet))
                charges->cancel();
            // The filter columns are changed while the dataset is closed, the same order
            // wholeContract() keeps on the way back.
            charges->close();
            charges->setFilterColumns({kAno, kContrato, kEntidade, kNotaFiscal});
            // Closed in any way, the window leaves the contract's charges open as it found them.
            QObject::connect(&w, &QObject::destroyed, charges, [charges] { wholeContract(charges); });
        }
        auto* box = new QGridLayout;
        box->addWidget(new QLabel(QStringLiteral("Nota Fiscal"), &w), 0, 0);
        box->addWidget(new QLabel(QStringLiteral("Data"), &w), 0, 1);
        // These two show the invoice and its date from TblPagamentos, a different dataset from the
        // one the window edits, hence the separate binders.
        QLineEdit* nota = readOnlyEdit(&w, QStringLiteral("NotaFiscal"));
        QLineEdit* data = readOnlyEdit(&w, QStringLiteral("DataNota"));
        if (Dataset* p = invoice(s)) {
            (new LineEditBinder(nota, p, kNotaFiscal))->setReadOnly(true);
            (new LineEditBinder(data, p, kData))->setReadOnly(true);
        }
        nota->setMaximumWidth(130);
        data->setMaximumWidth(110);
        box->addWidget(nota, 1, 0);
        box->addWidget(data, 1, 1);
        w.sideArea()->addLayout(box);
        w.sideArea()->addStretch(1);
        auto* list = new QLabel(QStringLiteral("NOTAS DE EMPENHO REGISTRADAS NA NOTA FISCAL"), &w);
        QFont bold = list->font();
        bold.setBold(true);
        list->setFont(bold);
        list->setAlignment(Qt::AlignCenter);
        if (auto* root = qobject_cast<QVBoxLayout*>(w.layout())) {
            const int at = root->indexOf(w.grid());
            if (at >= 0)
                root->insertWidget(at, list);
        }
        // editingFinished comes on Enter as well as on loss of focus, so noteLeft() may run twice
        // for one entry; the second run sets the same values again.
        if (auto* number = qobject_cast<QLineEdit*>(w.editor(kEmpenho)))
            QObject::connect(number, &QLineEdit::editingFinished, &w, [&w] { noteLeft(w); });
    };
    // A new charge starts with the invoice's payment date; noteLeft() sets it again if the two
    // differ when the note number is left.
    d.onNew = [](ChildEditor& w) {
        w.dataset()->setValue(kData, invoiceValue(w.session(), QStringLiteral("PAGTO")));
    };
    // The other windows see all of the contract's charges again.
    d.afterClose = [](ChildEditor& w) {
        if (auto* charges = qobject_cast<TableDataset*>(w.dataset()))
            wholeContract(charges);
    };
    return d;
}

// The declaration's own hooks cover the whole behaviour, so unlike the tax window nothing has to
// be connected here.
ChildEditor* createInvoiceNotesWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(invoiceNotesDeclaration(), session, parent);
}
