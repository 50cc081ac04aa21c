/*
 * Declares the adjustments window and adds its own behaviour through a controller object. The
 * declaration's hooks call build(), which creates the controller, tags the three value edits and
 * connects the dataset's signals. Focus changes in those edits then drive the calculation between
 * original value, percentage and adjusted value, while row, field and state changes reload the
 * index values shown beside them. The last adjustment is compared with the contract total, which
 * may be updated in the contract row on confirmation. An adjustment can also be written as an
 * amendment through AdjustmentRules.
 */
#include "AdjustmentsWindow.h"

#include "AdjustmentRules.h"
#include "AmendmentsWindow.h"
#include "ChildEditor.h"
#include "Prompter.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "startup/Session.h"
#include "values/Money.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace {

// These names serve several purposes at once: dataset fields, grid columns and, for the three
// value fields, the tag by which eventFilter recognises an edit. DATA, INDICADOR and INDICE are
// also read from the index query.
const QString kData = QStringLiteral("DATA");
const QString kIndicador = QStringLiteral("INDICADOR");
const QString kOriginal = QStringLiteral("VLORIGINAL");
const QString kPercentual = QStringLiteral("PERCENTUAL");
const QString kAtual = QStringLiteral("VLATUAL");
const QString kIndice = QStringLiteral("INDICE");

// Used for both side grids; whole rows are selected and nothing can be typed. The parent widget
// owns the grid.
QTableView* readOnlyGrid(QWidget* parent, const QString& name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// What the adjustments window adds to the pattern: the value calculations on leaving the value
// edits, the index values of the adjustment's indicator, the amendment of an adjustment and the
// close rule. A child of the window, found by its object name.
class AdjustmentsController : public QObject {
public:
    // The window is the parent of the controller and the controller that of the query, so both end
    // with the window and m_window stays valid. The class has no Q_OBJECT macro, so findChild
    // cannot tell it from other QObjects by type; the object name set here is what controllerOf()
    // relies on.
    explicit AdjustmentsController(ChildEditor& w)
        : QObject(&w)
        , m_window(w)
        , m_indexes(new QueryDataset(QString(), this))
    {
        setObjectName(QStringLiteral("AdjustmentsController"));
        m_indexes->setObjectName(QStringLiteral("qIndica"));
        m_indexes->setConnectionName(w.session().DM()->connectionName());
        Field indice = Field::make(kIndice, FieldType::Float);
        indice.displayFormat = QStringLiteral("##,##0.00000");
        indice.label = QStringLiteral("Índice em %");
        m_indexes->declareField(indice);
    }

    Dataset* rows() const { return m_window.dataset(); }
    QueryDataset* indexes() const { return m_indexes; }
    // An empty dataset still counts while it is being edited, which covers the first adjustment of
    // a contract before it is stored.
    bool hasCurrent() const { return rows() && rows()->isOpen() && (!rows()->isEmpty() || rows()->isEditing()); }

    // Closes the query first, so with no adjustment in hand the old index values do not stay
    // behind.
    void reloadIndexes()
    {
        m_indexes->close();
        if (!hasCurrent())
            return;
        const QDate date = rows()->asDate(kData);
        m_indexes->setSql(QStringLiteral("Select * From variacoes where (Data>= :Data) and (Data<= :Dete) and "
                                         "(INDICADOR = :Indicador) Order By Data"));
        // The period is 30 days either way, both ends included: for 5 March 2024 it runs from 4
        // February to 4 April. Without a valid date both limits are null, and since an SQL
        // comparison with null is never true, no rows come back.
        m_indexes->setParam(QStringLiteral("Data"), date.isValid() ? QVariant(date.addDays(-30)) : QVariant());
        m_indexes->setParam(QStringLiteral("Dete"), date.isValid() ? QVariant(date.addDays(30)) : QVariant());
        m_indexes->setParam(QStringLiteral("Indicador"), rows()->value(kIndicador));
        m_indexes->open(Dataset::ErrorPolicy::Quiet);
    }

    // Runs each time the original value or percentage edit loses focus, changed or not, and puts
    // the row in edit. With 200 and 5 percent it writes 210.
    void computeAdjusted()
    {
        if (!hasCurrent() || !rows()->edit())
            return;
        rows()->setValue(kAtual, AdjustmentRules::adjustedValue(rows()->asFloat(kOriginal), rows()->asFloat(kPercentual)));
    }

    // Notes the amount on entering the edit, so that adjustedCheck() can tell on leaving whether
    // it was changed. An amount with no Money form counts as a default Money.
    void adjustedEntered()
    {
        if (hasCurrent())
            m_remembered = Money::fromDouble(rows()->asFloat(kAtual)).value_or(Money());
    }

    // Works in two stages: first the percentage of the row in hand follows a changed adjusted
    // value, then the last adjustment is compared with the contract's total. Also run after a
    // deletion, for the second stage.
    void adjustedCheck()
    {
        if (!hasCurrent())
            return;
        const double adjusted = rows()->asFloat(kAtual);
        const double original = rows()->asFloat(kOriginal);
        // An untouched amount leaves the percentage alone, so merely passing through the edit does
        // not replace it with a recalculated one. With an original value of zero or less there is
        // no percentage to derive and the field keeps its value.
        if (Money::fromDouble(adjusted).value_or(Money()) != m_remembered) {
            if (const std::optional<double> p = AdjustmentRules::percentFrom(original, adjusted); p && rows()->edit())
                rows()->setValue(kPercentual, *p);
        }
        // The contract total is held against the last adjustment, not the one just edited, so the
        // cursor moves there and the values below are read again.
        rows()->last();
        if (!hasCurrent())
            return;
        const double last = rows()->asFloat(kAtual);
        // The remembered amount must follow the cursor; otherwise the next check would compare
        // this row with an amount from another one.
        m_remembered = Money::fromDouble(last).value_or(Money());
        Dataset* contract = m_window.session().DM()->tblRegistros;
        if (!contract || !contract->isOpen() || contract->isEmpty())
            return;
        // Both sides are compared as Money, so differences below its precision do not raise the
        // question.
        const Money total = contract->asMoney(QStringLiteral("TOTALCT"));
        const Money lastMoney = Money::fromDouble(last).value_or(Money());
        if (total == lastMoney)
            return;
        const QString question = QStringLiteral("Reajuste calculado e é diferente do valor contratual atual. ") + QLatin1Char('\n')
                               + QStringLiteral("Você deseja que o sistema altere automaticamente o valor contratual do contrato ?");
        if (!m_window.prompter()->confirm(question, QStringLiteral("Confirmação")))
            return;
        // The contract row stays in edit: the main window stores it with its next save.
        if (contract->edit())
            contract->setValue(QStringLiteral("TOTALCT"), QVariant::fromValue(lastMoney));
    }

    // INDICE in the index query is a percentage, while the adjustment's INDICE holds the fraction:
    // 0.52 is stored as PERCENTUAL 0.52 and INDICE 0.0052. On an original value of 1000 the
    // adjusted value becomes 1005.20.
    void pickIndex()
    {
        if (!hasCurrent() || m_indexes->isEmpty() || !rows()->edit())
            return;
        const double index = m_indexes->asFloat(kIndice);
        rows()->setValue(kPercentual, index);
        rows()->setValue(kIndice, index / 100.0);
        computeAdjusted();
    }

    // Takes the values from the row as it stands, including changes not yet stored. A valid date
    // is required because the amendment's number is built from it.
    void createAmendment()
    {
        if (!hasCurrent() || !rows()->asDate(kData).isValid())
            return;
        AdjustmentRules::Adjustment a;
        a.date = rows()->asDate(kData);
        a.indicator = rows()->asString(kIndicador);
        a.original = rows()->asFloat(kOriginal);
        a.adjusted = rows()->asFloat(kAtual);
        a.percent = rows()->asFloat(kPercentual);
        AdjustmentRules::writeAmendment(*m_window.session().DM(), m_window.session().state, a);
        // The amendments window opens whatever writeAmendment() returned. The unique_ptr deletes
        // it after exec(), and Qt then removes it from its parent's children, so it is not deleted
        // twice.
        const std::unique_ptr<ChildEditor> amendments(createAmendmentsWindow(m_window.session(), &m_window));
        amendments->exec();
    }

    // Closing: an unsaved new row without a date goes; a stored adjustment whose date was cleared
    // keeps its stored date (the edit is cancelled), it is never deleted.
    void beforeClose()
    {
        m_indexes->close();
        Dataset* d = rows();
        // Only a row being edited without a valid date is cancelled here; one with a date is left
        // in edit for the window to deal with.
        if (!d || !d->isEditing() || d->asDate(kData).isValid())
            return;
        d->cancel();
    }

protected:
    // Watches the tagged edits; for an untagged widget the property is empty and the event passes
    // through. Leaving the adjusted value derives the percentage, leaving either of the others
    // derives the adjusted value.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QString field = watched->property("adjustmentField").toString();
        if (event->type() == QEvent::FocusIn && field == kAtual) {
            adjustedEntered();
        } else if (event->type() == QEvent::FocusOut && !field.isEmpty()) {
            // The edit writes its value into the row first.
            watched->event(event);
            if (field == kAtual)
                adjustedCheck();
            else
                computeAdjusted();
            // The edit has already received this event through the direct call above; returning
            // false would deliver it a second time.
            return true;
        }
        return false;
    }

private:
    ChildEditor& m_window;
    QueryDataset* m_indexes;
    // The adjusted value at the last focus-in or check, against which adjustedCheck() looks for a
    // change.
    Money m_remembered;
};

// Null until build() has created the controller, so callers test the result. The search stops at
// direct children and does not reach into child windows such as the amendments one.
AdjustmentsController* controllerOf(ChildEditor& w)
{
    return w.findChild<AdjustmentsController*>(QStringLiteral("AdjustmentsController"), Qt::FindDirectChildrenOnly);
}

// The controller comes first, because the event filters, the index grid and the connections below
// all refer to it.
void build(ChildEditor& w)
{
    auto* c = new AdjustmentsController(w);
    for (const QString& f : {kOriginal, kPercentual, kAtual})
        if (QWidget* e = w.editor(f)) {
            // The tag must be set for eventFilter to act on the edit; it holds the field's name.
            e->setProperty("adjustmentField", f);
            e->installEventFilter(c);
        }

    // The index values around the adjustment's date.
    auto* note = new QLabel(QStringLiteral("Serão apresentadas os índices do indicador do padrão do contrato para um ") + QLatin1Char('\n')
                                + QStringLiteral("período compreendido entre um mês antes e um após a data do reajuste."),
                            &w);
    note->setObjectName(QStringLiteral("Label8"));
    note->setWordWrap(true);
    QTableView* indexes = readOnlyGrid(&w, QStringLiteral("DBGrid2"));
    DatasetGridBinding::bind(indexes, c->indexes(),
                             {{kIndicador, QStringLiteral("Indicador"), 8}, {kData, QStringLiteral("Data"), 10},
                              {kIndice, QStringLiteral("Índice em %"), 11}});
    indexes->setMinimumWidth(330);
    // Passing the controller as context ends the connection when the controller goes, so the
    // lambda cannot run on a deleted object.
    QObject::connect(indexes, &QTableView::doubleClicked, c, [c] { c->pickIndex(); });
    auto* pick = new QLabel(QStringLiteral("Duplo clique para selecionar"), &w);
    pick->setObjectName(QStringLiteral("Label9"));
    w.sideArea()->addWidget(note);
    w.sideArea()->addWidget(indexes, 2);
    w.sideArea()->addWidget(pick);

    // The contract's adjustment programming, shown only.
    auto* programming = new QLabel(QStringLiteral("PROGRAMAÇÕES ") + QLatin1Char('\n') + QStringLiteral("PARA O CONTRATO"), &w);
    programming->setObjectName(QStringLiteral("Label10"));
    QFont bold = programming->font();
    bold.setBold(true);
    programming->setFont(bold);
    programming->setAlignment(Qt::AlignCenter);
    QTableView* plan = readOnlyGrid(&w, QStringLiteral("DBGrid3"));
    // Only bound here; the dataset is opened for the contract when the window is shown.
    DatasetGridBinding::bind(plan, w.session().DM()->tblIndicaContrato,
                             {{kIndicador, QStringLiteral("Indicador")}, {QStringLiteral("MESANO"), QStringLiteral("Mês/Ano")}});
    plan->setMaximumHeight(110);
    w.sideArea()->addWidget(programming);
    w.sideArea()->addWidget(plan, 1);

    QPushButton* amendment = w.addButton(QStringLiteral("Criar Aditivo do Reajuste"), QStringLiteral("BitBtn4"));
    QObject::connect(amendment, &QPushButton::clicked, c, [c] { c->createAmendment(); });

    // The index values follow the adjustment in hand, its date and its indicator.
    if (Dataset* d = w.dataset()) {
        QObject::connect(d, &Dataset::currentChanged, c, [c] { c->reloadIndexes(); });
        // An empty field name is taken as a change that may concern the whole row. Changes to the
        // value fields do not run the query again.
        QObject::connect(d, &Dataset::fieldChanged, c, [c](const QString& f) {
            if (f.isEmpty() || f.compare(kData, Qt::CaseInsensitive) == 0 || f.compare(kIndicador, Qt::CaseInsensitive) == 0)
                c->reloadIndexes();
        });
        // Starting or cancelling a new row in an empty list changes what hasCurrent() reports, so
        // the state is followed as well.
        QObject::connect(d, &Dataset::stateChanged, c, [c] { c->reloadIndexes(); });
    }
}

} // namespace

// The hooks fetch the controller through controllerOf() each time, so the declaration keeps no
// pointer to a window.
ChildEditorDeclaration adjustmentsDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm15");
    d.caption = QStringLiteral("Cadastramento de Reajustes");
    d.title = QStringLiteral("CADASTRAMENTO DE REAJUSTES AO CONTRATO");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblReajustes; };
    d.fields = {
        EditorField::date(kData, QStringLiteral("Data reajuste")),
        EditorField::lookup(kIndicador, QStringLiteral("Indicador financeiro"),
                            [](Session& s) -> Dataset* { return s.DM2()->table(QStringLiteral("tblIndicadores")); },
                            kIndicador)
            .besidePrevious(),
        EditorField::number(kOriginal, QStringLiteral("Valor contratual")),
        EditorField::number(kPercentual, QStringLiteral("Índice em %")).withDecimals(4).besidePrevious(),
        EditorField::number(kAtual, QStringLiteral("Valor reajustado")).besidePrevious(),
        EditorField::richText(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")),
    };
    d.columns = {{kData, QStringLiteral("Dt Reajuste")},
                 {kOriginal, QStringLiteral("Vl contratual")},
                 {kIndicador, QStringLiteral("Indicador")},
                 {kPercentual, QStringLiteral("% Reaj")},
                 {kAtual, QStringLiteral("Valor Atual")}};
    d.todayFields = {kData};
    d.focusAfterNew = kData;
    d.keyField = kData;
    d.deleteQuestion = QStringLiteral("Vai excluir este reajuste");
    // Opens on the last adjustment, the same row adjustedCheck() compares with the contract total.
    d.start = EditorStart::Last;
    d.height = 660;
    d.width = 1000;

    d.onBuild = [](ChildEditor& w) { build(w); };
    d.onShow = [](ChildEditor& w) {
        w.openOnScope(w.session().DM()->tblIndicaContrato);
        if (AdjustmentsController* c = controllerOf(w))
            c->reloadIndexes();
    };
    // A new adjustment starts from the contract's current value held in the session state, so
    // usually only the percentage or the adjusted value is left to enter.
    d.onNew = [](ChildEditor& w) {
        w.dataset()->setValue(kOriginal, w.session().state.ValorContratualAtual);
    };
    // The order matters: adjustedEntered() remembers the last remaining row's amount, so
    // adjustedCheck() sees no change, leaves its percentage alone and goes on to the contract
    // total. If 210 was deleted and 200 remains, a total of 210 brings up the question. With no
    // adjustment left, nothing is asked.
    d.afterDelete = [](ChildEditor& w) {
        if (AdjustmentsController* c = controllerOf(w)) {
            w.dataset()->last();
            c->adjustedEntered();
            c->adjustedCheck();
        }
    };
    d.beforeClose = [](ChildEditor& w) {
        if (AdjustmentsController* c = controllerOf(w))
            c->beforeClose();
    };
    return d;
}

ChildEditor* createAdjustmentsWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(adjustmentsDeclaration(), session, parent);
}
