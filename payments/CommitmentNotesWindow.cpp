/*
 * Builds the editor for the commitment notes of the current contract and prints a single note. A
 * declaration describes the fields, list columns and hooks to the generic ChildEditor; its build
 * hook attaches a controller that adds totals, a movements grid, look-ups and buttons. Saving,
 * moving between notes, deleting, and leaving the date, value or event all end in one recompute,
 * which stores the row, puts it back in edit and reads the balance from the database, in that
 * order, so the totals include what was just typed. Notes and contract are datasets shared through
 * the session, whose state also holds the contract key. Printing works on an in-memory copy of the
 * row and does not save it.
 */
#include "CommitmentNotesWindow.h"

#include "ChildEditor.h"
#include "ListingReport.h"
#include "ReportRenderer.h"
#include "data/DM.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "display/CommitmentNotes.h"
#include "extenso/VexnoExtenso.h"
#include "lookup/LookupDialog.h"
#include "payments/PaymentPrintouts.h"
#include "startup/Session.h"
#include "values/Formats.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// These names serve both as dataset columns and as keys for finding an editor in the window, so
// the declaration, the controller and the printed layout must share them.
const QString kEvento = QStringLiteral("EVENTO");
const QString kData = QStringLiteral("DATA");
const QString kValor = QStringLiteral("VALOR");
const QString kUg = QStringLiteral("UG");
const QString kUgr = QStringLiteral("UGR");
// The note's column differs from the contract's, which is NATUREZADESP; the new-note hook copies
// one into the other.
const QString kNatureza = QStringLiteral("NATUREZADESPESA");

// The totals block: caption and object name of each line.
struct TotalLine {
    const char* caption;
    const char* name;
};
// Array order is the row order in the box. Each name is also the key that recompute() and
// shownTotal() use, so renaming one here without changing the literals there leaves that label
// blank, with no error.
const TotalLine kTotals[] = {{"Criadas e reforço..........", "TotalCriadas"},
                             {"Anuladas e pagas........", "TotalAnuladas"},
                             {"Saldo.........................", "TotalSaldo"},
                             {"Total para empenhar....", "TotalParaEmpenhar"}};

// What TForm85 adds to the child-record editor: the totals and movements, their triggers, the
// look-ups of units and nature, and the printed note. A child of the window, found by its name.
class NotesController : public QObject {
public:
    // Passing the window as QObject parent ties the controller's life to it, which also keeps the
    // m_window reference valid for as long as the controller handles events.
    NotesController(ChildEditor& w, std::function<void(const QString&, QWidget*)> openWindow)
        : QObject(&w)
        , m_window(w)
        , m_openWindow(std::move(openWindow))
        , m_notas(createTblNotas(this))
    {
        // controllerOf() finds the controller by this name, so it must stay the same in both
        // places and be unique among the window's direct children.
        setObjectName(QStringLiteral("NotesController"));
    }

    // Fetched from the window at each call instead of being kept, like the contract below, so the
    // controller holds no dataset pointer of its own.
    Dataset* notes() const { return m_window.dataset(); }
    Dataset* contract() const { return m_window.session().DM()->tblRegistros; }
    MemoryTable* movements() const { return m_notas; }
    QString symbol() const { return contract()->asString(QStringLiteral("SIMBOLO")); }

    // Meant to run once per window, after ChildEditor has made its field editors, because it looks
    // them up to place buttons beside them and to watch them. It fills in no amounts: the labels
    // stay blank until the first recompute(), which the show hook triggers.
    void build()
    {
        auto* box = new QGroupBox(&m_window);
        box->setObjectName(QStringLiteral("GroupTotais"));
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const TotalLine& t : kTotals) {
            grid->addWidget(new QLabel(QString::fromUtf8(t.caption), box), row, 0);
            auto* value = new QLabel(box);
            value->setObjectName(QLatin1String(t.name));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(value, row++, 1);
            // Keeps a plain pointer for lookup by name; the group box owns the label.
            m_totals.insert(QLatin1String(t.name), value);
        }
        auto* value = new QLabel(&m_window);
        value->setObjectName(QStringLiteral("ValorContratual"));
        m_contractValue = value;

        auto* title = new QLabel(QStringLiteral("NOTAS DE EMPENHO DESTE CONTRATO"), &m_window);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        auto* movementsGrid = new QTableView(&m_window);
        movementsGrid->setObjectName(QStringLiteral("GridNotas"));
        // The grid shows a derived list that recompute() refills, so anything typed here would not
        // reach the notes.
        movementsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        movementsGrid->verticalHeader()->hide();
        movementsGrid->horizontalHeader()->setStretchLastSection(true);
        DatasetGridBinding::bind(movementsGrid, m_notas,
                                 {{QStringLiteral("Evento"), QStringLiteral("Evento"), 9},
                                  {QStringLiteral("Data"), QStringLiteral("Data"), 10},
                                  {QStringLiteral("Numero"), QStringLiteral("Número"), 10},
                                  {QStringLiteral("Valor"), QStringLiteral("Valor"), 13},
                                  {QStringLiteral("Tipo"), QStringLiteral("Tipo"), 4}});
        movementsGrid->setMinimumWidth(380);
        m_movementsGrid = movementsGrid;
        auto* valueRow = new QHBoxLayout;
        valueRow->addWidget(new QLabel(QStringLiteral("Valor contratual"), &m_window));
        valueRow->addWidget(value, 1);
        // The order of these calls is the order from top to bottom: contract value, title,
        // movements, totals. The stretch factor of 1 gives spare height to the movements grid.
        m_window.sideArea()->addLayout(valueRow);
        m_window.sideArea()->addWidget(title);
        m_window.sideArea()->addWidget(movementsGrid, 1);
        m_window.sideArea()->addWidget(box);

        auto lookupButton = [&](const QString& name, const QString& hint) {
            auto* b = new QToolButton(&m_window);
            b->setObjectName(name);
            b->setText(QStringLiteral("..."));
            b->setToolTip(hint);
            return b;
        };
        QToolButton* ug = lookupButton(QStringLiteral("BtnConsultaUG"), QStringLiteral("Consulta dinâmica"));
        QToolButton* units = lookupButton(QStringLiteral("BtnUnidades"), QStringLiteral("Cadastramento de Unidades de Negócio"));
        units->setText(QStringLiteral("+"));
        QToolButton* ugr = lookupButton(QStringLiteral("BtnConsultaUGR"), QStringLiteral("Consulta dinâmica"));
        QToolButton* nature = lookupButton(QStringLiteral("BtnConsultaNatureza"), QStringLiteral("Consulta dinâmica"));
        m_window.besideEditor(kUg, {}, {ug, units});
        m_window.besideEditor(kUgr, {}, {ugr});
        m_window.besideEditor(kNatureza, {}, {nature});
        // The number picks the kind of look-up: both unit fields use 2, the nature of expense uses
        // 3.
        connect(ug, &QToolButton::clicked, this, [this] { pick(kUg, 2); });
        connect(ugr, &QToolButton::clicked, this, [this] { pick(kUgr, 2); });
        connect(nature, &QToolButton::clicked, this, [this] { pick(kNatureza, 3); });
        // The button does nothing when the window was created without a callback for opening other
        // windows.
        connect(units, &QToolButton::clicked, this, [this] {
            if (m_openWindow)
                m_openWindow(QStringLiteral("TForm11"), &m_window);
        });

        if (QWidget* ptres = m_window.editor(QStringLiteral("PTRES")))
            ptres->setToolTip(QStringLiteral("Programa de Trabalho Resumido"));

        QPushButton* save = m_window.addButton(QStringLiteral("Grava"), QStringLiteral("BitBtnGrava"));
        // Saving has no routine of its own: recompute() posts the row before it reads the totals.
        connect(save, &QPushButton::clicked, this, [this] { recompute(); });
        QPushButton* prior = m_window.addButton(QStringLiteral("<"), QStringLiteral("NavAnterior"));
        prior->setToolTip(QStringLiteral("Anterior"));
        connect(prior, &QPushButton::clicked, this, [this] { step(&Dataset::prior); });
        QPushButton* next = m_window.addButton(QStringLiteral(">"), QStringLiteral("NavProximo"));
        next->setToolTip(QStringLiteral("Próximo"));
        connect(next, &QPushButton::clicked, this, [this] { step(&Dataset::next); });
        QPushButton* print = m_window.addButton(QStringLiteral("Impressão"), QStringLiteral("BitBtnImprime"));
        connect(print, &QPushButton::clicked, this, [this] { CommitmentNotesWindow::print(m_window); });

        // Leaving the date or the value, and a click in the event group, recompute at once.
        for (const QString& f : {kData, kValor, kEvento})
            if (QWidget* e = m_window.editor(f)) {
                // Marks the outermost widget of the field. Focus may sit in an inner widget, such
                // as the line edit of a date editor, so eventFilter() climbs the parents until it
                // meets this property.
                e->setProperty("notesField", f);
                e->installEventFilter(this);
                // An event filter sees only the object it is installed on, so the inner widgets
                // need it as well. Children created after this loop are not watched.
                for (QWidget* child : e->findChildren<QWidget*>())
                    child->installEventFilter(this);
            }
        // buttonClicked is emitted for clicks and not when code checks a button, so loading
        // another note into the radio group does not start a recompute.
        if (QWidget* events = m_window.editor(kEvento))
            if (auto* group = events->findChild<QButtonGroup*>())
                connect(group, &QButtonGroup::buttonClicked, this, [this] { recompute(); });
    }

    // Opens the look-up with the field's present value and writes the result into the row. The row
    // must accept edit mode first; if edit() refuses, the choice is dropped. Nothing is posted
    // here, so the new value is stored at the next save, step or recompute.
    void pick(const QString& field, int kind)
    {
        Session& s = m_window.session();
        const QString picked = pickLookupValue(&m_window, s.state, s.DM()->connectionName(), kind, notes()->asString(field));
        if (notes()->edit())
            notes()->setValue(field, picked);
    }

    // Moves to the neighbouring note given by a Dataset member pointer, prior or next. A row in
    // edit is posted first, and if that is refused the move is abandoned, so the user stays on the
    // note with its typed values. After the move, recompute() puts the newly current row in edit.
    void step(void (Dataset::*move)())
    {
        if (notes()->isEditing() && !notes()->post())
            return;
        (notes()->*move)();
        recompute();
    }

    // Stores the current note and refreshes all that is derived from the notes. The post must come
    // before the database read, otherwise the totals would lag one change behind. When the post is
    // refused the refresh still runs, with the figures the database holds without that change.
    void recompute()
    {
        // Posting or re-entering edit can set off signals or focus changes that lead back here;
        // such nested calls return at once.
        if (m_busy)
            return;
        // The flag is cleared only at the end of the method. A return added in between must clear
        // it too, or every later call would do nothing.
        m_busy = true;
        Dataset* d = notes();
        // A refused save (a number already used) has been shown; the note stays in edit.
        if (d->isEditing())
            d->post();
        // After a successful post the row has left edit mode, so it is reopened and the user can
        // go on typing. After a refused one it is still in edit and this is skipped.
        if (!d->isEditing())
            d->edit();
        const Session& s = m_window.session();
        // The notes are selected by year, contract and entity from the session state, not by the
        // row shown, so the result covers the whole contract.
        const CommitmentNotesResult r = readCommitmentNotes(
            s.DM()->database(), ContractKey::make(s.state.AnoAtual, s.state.ContratoAtual, s.state.EntidadeAtual));
        m_balance = r.balance;
        // The contract total comes from the current row of the contract dataset, whereas credit
        // and debit come from the database read above.
        const Money totalCt = contract()->asMoney(QStringLiteral("TOTALCT"));
        const QString simbolo = symbol();
        // Writes the contract's currency symbol, a space and the formatted amount. A name missing
        // from m_totals is skipped.
        auto show = [&](const char* name, const Money& m) {
            if (QLabel* l = m_totals.value(QLatin1String(name)))
                l->setText(simbolo + QLatin1Char(' ') + Formats::amount(m));
        };
        show("TotalCriadas", r.balance.credit);
        show("TotalAnuladas", r.balance.debit);
        show("TotalSaldo", r.balance.saldo());
        show("TotalParaEmpenhar", totalParaEmpenhar(totalCt, r.balance));
        m_contractValue->setText(simbolo + QLatin1Char(' ') + Formats::amount(totalCt));
        // The grid is bound to this in-memory table, so refilling it is what updates the movements
        // on screen.
        fillTblNotas(*m_notas, r.movements);
        m_busy = false;
    }

    // Returns the label's text as displayed, currency symbol included, not a number. It is empty
    // for an unknown name and before the first recompute().
    QString shown(const QString& name) const
    {
        QLabel* l = m_totals.value(name);
        return l ? l->text() : QString();
    }

protected:
    // Handles a real departure from the date, value or event field. Returning false lets Qt
    // deliver the event as usual; returning true means it has already been delivered here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        // Only the user leaves a control: not the window closing or going to the background,
        // nor the date edit opening its calendar.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::OtherFocusReason || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* top = w;
        // Ends at the marked editor, or at null when no ancestor carries the mark. For a line edit
        // inside the date editor, the first step up may already reach the mark.
        while (top && !top->property("notesField").isValid())
            top = top->parentWidget();
        if (!top)
            return false;
        // Leaving for another part of the same control is not leaving it.
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == top || top->isAncestorOf(focus)))
            return false;
        // The edit writes its value into the row first.
        watched->event(event);
        recompute();
        return true;
    }

private:
    ChildEditor& m_window;
    std::function<void(const QString&, QWidget*)> m_openWindow;
    MemoryTable* m_notas;
    // Value labels by object name, filled once in build().
    QHash<QString, QLabel*> m_totals;
    QLabel* m_contractValue = nullptr;
    QTableView* m_movementsGrid = nullptr;
    NoteBalance m_balance;
    bool m_busy = false;
};

// Gives null when the window has no controller, which the callers check. The class has no Q_OBJECT
// macro, so the search tells it from other children by name, not by type.
NotesController* controllerOf(ChildEditor& w)
{
    return w.findChild<NotesController*>(QStringLiteral("NotesController"), Qt::FindDirectChildrenOnly);
}

// ---- the printed note ---------------------------------------------------------------------------

ReportItem caption(const QString& text, double left, double width)
{
    return ReportItem::label(text, left, width).bolded();
}

// Collects lines into one report band; the text size is 9 points unless the caller gives another.
ReportBand bandOf(std::initializer_list<ReportLine> lines, double points = 9)
{
    ReportBand b;
    b.lines = QVector<ReportLine>(lines);
    b.pointSize = points;
    return b;
}

ReportLine lineOf(std::initializer_list<ReportItem> items)
{
    return ReportLine{QVector<ReportItem>(items), {}};
}

// Ticked when the event's first letter is the box's initial.
ReportItem eventBox(const QString& label, QChar initial, double left)
{
    ReportItem i = ReportItem::tickBox(QString(), label, left, 40);
    // The comparison is case-sensitive and looks at one character: "Reforço" starts with R, so of
    // the three boxes only REFORÇO is ticked. The empty check must come first because at(0) needs
    // a character; a note without an event leaves the boxes unticked.
    i.tick = ReportCondition::when([initial](const ReportRow& row) {
        const QString e = row.value(kEvento).toString();
        return !e.isEmpty() && e.at(0) == initial;
    });
    return i;
}

ReportLayout noteLayout(const QString& words)
{
    ReportLayout l;
    l.title = QStringLiteral("NOTA DE EMPENHO");
    ReportItem wordsItem = ReportItem::label(QString(), 0, 190).growing();
    // The amount in words is not a column of the row, so it is supplied by a function. The text is
    // captured by value because the layout is used after this function has returned.
    wordsItem.compute = [words](const Dataset&, int) { return words; };
    ReportBand identification = bandOf({lineOf({caption(QStringLiteral("IDENTIFICAÇÃO"), 0, 60)}),
                                        lineOf({ReportItem::value(kUg, 0, 90, QStringLiteral("UNIDADE GESTORA")),
                                                ReportItem::value(QStringLiteral("NUMERO"), 92, 50, QStringLiteral("NÚMERO DO DOCUMENTO")),
                                                ReportItem::value(kData, 144, 45, QStringLiteral("DATA DE EMISSÃO"))
                                                    .formatted(QStringLiteral("dd/mm/yyyy"))}),
                                        lineOf({ReportItem::value(QStringLiteral("ENTIDADE"), 0, 190, QStringLiteral("CREDOR"))}),
                                        lineOf({caption(QStringLiteral("TIPO DE EMPENHO"), 0, 40),
                                                eventBox(QStringLiteral("CRIAÇÃO"), QLatin1Char('C'), 42),
                                                eventBox(QStringLiteral("REFORÇO"), QLatin1Char('R'), 84),
                                                eventBox(QStringLiteral("ANULAÇÃO"), QLatin1Char('A'), 126)}),
                                        lineOf({ReportItem::value(kValor, 0, 60, QStringLiteral("VALOR"))
                                                    .formatted(QStringLiteral("#,0.00;-#,0.00")).bolded(),
                                                ReportItem::value(QStringLiteral("CONTRATO"), 92, 90, QStringLiteral("CONTRATO"))}),
                                        lineOf({wordsItem})});
    identification.ruleBelow = 0.3;
    ReportBand classification = bandOf({lineOf({caption(QStringLiteral("CLASSIFICAÇÃO"), 0, 60)}),
                                        lineOf({ReportItem::value(kUgr, 0, 190, QStringLiteral("UNIDADE DE NEGÓCIO DE REFERÊNCIA"))}),
                                        lineOf({ReportItem::value(QStringLiteral("FONTE"), 0, 30, QStringLiteral("FONTE")),
                                                ReportItem::value(QStringLiteral("CONVENIO"), 32, 40, QStringLiteral("CONVÊNIO")),
                                                ReportItem::value(QStringLiteral("PTRES"), 74, 30, QStringLiteral("PTRES")),
                                                ReportItem::value(QStringLiteral("PI"), 106, 40, QStringLiteral("PROGRAMA INTERNO")),
                                                ReportItem::value(QStringLiteral("SUBITEM"), 148, 30, QStringLiteral("SUB-ITEM"))}),
                                        lineOf({ReportItem::value(kNatureza, 0, 190, QStringLiteral("NATUREZA DA DESPESA"))}),
                                        lineOf({caption(QStringLiteral("DESCRIÇÃO"), 0, 60)}),
                                        lineOf({ReportItem::value(QStringLiteral("DESCRICAO"), 0, 190).rich()}),
                                        lineOf({caption(QStringLiteral("OBSERVAÇÕES"), 0, 60)}),
                                        lineOf({ReportItem::value(QStringLiteral("OBSERVACAO"), 0, 190).rich()})});
    classification.ruleBelow = 0.3;
    ReportBand signatures = bandOf({lineOf({ReportItem::dateLine(QString(), 0, 70)}),
                                    lineOf({ReportItem::signature(QStringLiteral("ORDENADOR DE DESPESA"), 0, 90),
                                            ReportItem::signature(QStringLiteral("SECRETÁRIO DE FINANÇAS E CONTABILIDADE"), 100, 90)})});
    signatures.padding = 4;
    // Identification and classification are joined into a single detail band for the note, and the
    // signatures go into the summary that follows it.
    l.detail = identification;
    l.detail.lines += classification.lines;
    l.summary = signatures;
    return l;
}

} // namespace

// Describes the window to ChildEditor as data plus hooks. The hooks receive the window as an
// argument and look up its controller each time, so the declaration itself holds no window or
// dataset.
ChildEditorDeclaration commitmentNotesDeclaration(std::function<void(const QString& id, QWidget* parent)> openWindow)
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm85");
    d.caption = QStringLiteral("NOTAS DE EMPENHO DO CONTRATO");
    // Resolved from the session when asked for, since no session is known while the declaration is
    // being built.
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblNotaEmpenho; };
    d.fields = {
        EditorField::text(QStringLiteral("NUMERO"), QStringLiteral("Número")),
        EditorField::date(kData, QStringLiteral("Data")).besidePrevious(),
        EditorField::number(kValor, QStringLiteral("Valor")).withDecimals(2).besidePrevious(),
        EditorField::radio(kEvento, QStringLiteral("Evento"),
                           {QStringLiteral("Criação"), QStringLiteral("Reforço"), QStringLiteral("Anulação")},
                           {QStringLiteral("Criação"), QStringLiteral("Reforço"), QStringLiteral("Anulação")}, 3),
        EditorField::text(kUg, QStringLiteral("Unidade de Negócio -")),
        EditorField::text(kUgr, QStringLiteral("Unidade de Negócio de Referência")).besidePrevious(),
        EditorField::text(QStringLiteral("PTRES"), QStringLiteral("PTRES")),
        EditorField::text(QStringLiteral("FONTE"), QStringLiteral("Fonte")).besidePrevious(),
        EditorField::text(QStringLiteral("SUBITEM"), QStringLiteral("Sub-item")).besidePrevious(),
        EditorField::text(kNatureza, QStringLiteral("Natureza da despesa")),
        EditorField::text(QStringLiteral("PI"), QStringLiteral("PI - Programa Interno")),
        EditorField::text(QStringLiteral("CONVENIO"), QStringLiteral("Nº do convênio")).besidePrevious(),
        EditorField::radio(QStringLiteral("CONVENIOSN"), QStringLiteral("Convênio ?"), {QStringLiteral("Sim"), QStringLiteral("Não")},
                           {QStringLiteral("S"), QStringLiteral("N")}, 2)
            .besidePrevious(),
        EditorField::richText(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")),
        // Side by side, so that the form fits a small screen's height.
        EditorField::richText(QStringLiteral("OBSERVACAO"), QStringLiteral("Observações")).besidePrevious(),
    };
    d.columns = {{QStringLiteral("NUMERO"), QStringLiteral("Número")},
                 {kData, QStringLiteral("Data")},
                 {kValor, QStringLiteral("Valor")},
                 {kEvento, QStringLiteral("Evento")},
                 {QStringLiteral("TIPO"), QStringLiteral("Tipo")},
                 {kUg, QStringLiteral("UG")},
                 {kUgr, QStringLiteral("UGR")},
                 {QStringLiteral("PTRES"), QStringLiteral("PTRES")},
                 {QStringLiteral("FONTE"), QStringLiteral("Fonte")},
                 {kNatureza, QStringLiteral("Natureza da despesa")},
                 {QStringLiteral("SUBITEM"), QStringLiteral("Sub-item")},
                 {QStringLiteral("PI"), QStringLiteral("PI")},
                 {QStringLiteral("CONVENIO"), QStringLiteral("Convênio")}};
    d.editPage = QStringLiteral("Entrada de nota de empenho");
    d.listPage = QStringLiteral("Notas de empenho do contrato");
    d.width = 1180;
    d.height = 660;
    // Defaults must be values the radio fields store, not their captions: CONVENIOSN stores S or N
    // behind Sim and Não, so its default is N. The event stores its caption, and the printed tick
    // boxes depend on the first letter of that text.
    d.newValues = {{QStringLiteral("CONVENIOSN"), QStringLiteral("N")}, {kEvento, QStringLiteral("Criação")}};
    d.todayFields = {kData};
    d.focusAfterNew = kData;
    d.keyField = kData;
    d.deleteQuestion = QStringLiteral("Vai excluir esta nota de empenho");
    d.start = EditorStart::Last;
    d.editOnShow = true;
    // The callback is copied, not moved, so the hook can run more than once. The controller needs
    // no delete because the window is its parent.
    d.onBuild = [openWindow](ChildEditor& w) { (new NotesController(w, openWindow))->build(); };
    // Gives the labels their first amounts, which build() leaves blank, and leaves the current
    // note in edit.
    d.onShow = [](ChildEditor& w) {
        if (NotesController* c = controllerOf(w))
            c->recompute();
    };
    // Starts a new note from the contract's nature of expense and business unit. The one unit
    // fills both the managing and the reference field; both remain editable.
    d.onNew = [](ChildEditor& w) {
        Dataset* contract = w.session().DM()->tblRegistros;
        Dataset* note = w.dataset();
        note->setValue(kNatureza, contract->value(QStringLiteral("NATUREZADESP")));
        note->setValue(kUg, contract->value(QStringLiteral("UNIDADENEGOCIO")));
        note->setValue(kUgr, contract->value(QStringLiteral("UNIDADENEGOCIO")));
    };
    // The deleted note no longer counts, so balance and movements are read again.
    d.afterDelete = [](ChildEditor& w) {
        if (NotesController* c = controllerOf(w))
            c->recompute();
    };
    return d;
}

ChildEditor* createCommitmentNotesWindow(Session& session, std::function<void(const QString& id, QWidget* parent)> openWindow,
                                         QWidget* parent)
{
    return new ChildEditor(commitmentNotesDeclaration(std::move(openWindow)), session, parent);
}

namespace CommitmentNotesWindow {

// Lets other code read a total by its object name, for example "TotalSaldo", without knowing the
// controller. A window without a controller gives empty text.
QString shownTotal(ChildEditor& window, const QString& objectName)
{
    NotesController* c = controllerOf(window);
    return c ? c->shown(objectName) : QString();
}

void recompute(ChildEditor& window)
{
    if (NotesController* c = controllerOf(window))
        c->recompute();
}

// Previews the current note without posting it. Returns false when there is no open dataset or no
// note to print; otherwise the result is that of the preview.
bool print(ChildEditor& window)
{
    Dataset* note = window.dataset();
    // An empty dataset is still accepted while in edit, since the first note of a contract may be
    // begun but not stored.
    if (!note || !note->isOpen() || (note->isEmpty() && !note->isEditing()))
        return false;
    // The note's words are in reais whatever the contract's currency.
    const QString words = VexnoExtenso::ValorPorExtenso(note->asMoney(kValor), QStringLiteral("real"), QStringLiteral("reais"));
    const std::unique_ptr<MemoryTable> row =
        PaymentPrintouts::copyRows(*note, {note->recNo()}, {});
    // A note begun and not yet stored prints as it stands.
    if (note->state() == Dataset::State::Insert && row->isEmpty() && row->append()) {
        // Copies field by field under the same names, because the layout finds its values by
        // column name.
        for (const Field& f : note->fields())
            row->setValue(f.name, note->value(f.name));
        row->post(Dataset::ErrorPolicy::Quiet);
    }
    const QSqlDatabase db = window.session().DM()->database();
    ReportHeader header = companyReportHeader(db);
    QSqlQuery q(db);
    // Takes the number from the first row returned. If the query fails, finds no row or gives an
    // empty value, the header keeps the labels it already had.
    if (Database::exec(q, QStringLiteral("SELECT CNPJ FROM CONFIGURA")) && q.next() && !q.value(0).toString().isEmpty())
        header.labels = {QStringLiteral("CNPJ: ") + q.value(0).toString()};
    return previewReport(noteLayout(words), *row, header, &window);
}

} // namespace CommitmentNotesWindow
