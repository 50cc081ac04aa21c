/*
 * Shows contracts by payment day in one grid and a per-day list in another, both backed by
 * in-memory tables the window owns. The constructor only builds widgets; Pesquisa fills the tables
 * when the program shows the window and again when the box is clicked. It also keeps the total in
 * m_total, which the synthesis prints, so tables and total come from the same run. Both print
 * methods preview straight from those tables, and done empties them on closing.
 */
#include "PaymentDateProjectionWindow.h"

#include "banner/TitlePanel.h"
#include "ListingReport.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Two-section mask: the part after the semicolon puts a minus in front of negative amounts. Both
// printed layouts share it, so list and synthesis agree.
const QString kAmount = QStringLiteral("#,0.00;-#,0.00");

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Qt makes push buttons inside a dialog auto-default, which would let Enter in another control
    // press one of them. Here Enter belongs to eventFilter, which uses it to move the focus.
    b->setAutoDefault(false);
    return b;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Positions are pairs of left and width. The heading line and the detail band repeat the same
// pairs, so a column has to be moved in both. The last one, VALOR, starts at 169 and is 28 wide,
// which ends at 197.
ReportLayout PaymentDateProjectionWindow::listLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE CONTRATOS PELA DATA DE PAGAMENTO");
    ReportGroup date;
    date.field = QStringLiteral("DATA");
    date.header.pointSize = 9;
    date.header.ruleAbove = 0.3;
    date.header.lines = {
        ReportLine{{ReportItem::label(QStringLiteral("Data:"), 0, 12).bolded(),
                    ReportItem::value(QStringLiteral("DATA"), 13, 30).formatted(QStringLiteral("dd/mm/yyyy")).bolded()},
                   {}},
        ReportLine{{ReportItem::label(QStringLiteral("ANO"), 0, 14).bolded(),
                    ReportItem::label(QStringLiteral("CONTRATO"), 16, 32).bolded(),
                    ReportItem::label(QStringLiteral("ENTIDADE"), 50, 70).bolded(),
                    ReportItem::label(QStringLiteral("UNIDADE DE NEGÓCIO"), 122, 45).bolded(),
                    ReportItem::label(QStringLiteral("VALOR"), 169, 28).right().bolded()},
                   {}},
    };
    // The sum starts at 97 and is 100 wide, so it ends at 197 like the VALOR column above it. The
    // grand total in the summary uses the same pair.
    date.footer.pointSize = 8;
    date.footer.lines = {ReportLine{
        {ReportItem::sum(QStringLiteral("Total da data ..............................."), QStringLiteral("VALOR"), 97, 100)
             .formatted(kAmount)
             .bolded()},
        {}}};
    // The braces copy the group, so its header and footer must be complete before this step.
    r.groups = {date};
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("ANO"), 0, 14),
                               ReportItem::value(QStringLiteral("CONTRATO"), 16, 32),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 50, 70).growing(),
                               ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 122, 45).growing(),
                               ReportItem::value(QStringLiteral("VALOR"), 169, 28).formatted(kAmount).right()});
    r.summary.pointSize = 9;
    r.summary.ruleAbove = 0.3;
    r.summary.lines = {ReportLine{
        {ReportItem::sum(QStringLiteral("Total geral...................................."), QStringLiteral("VALOR"), 97,
                         100)
             .formatted(kAmount)
             .bolded()},
        {}}};
    return r;
}

// The total comes in as finished text and is printed as a label, not summed from the rows. The
// function is static and cannot see m_total, so ImprimirSintese passes the line in.
ReportLayout PaymentDateProjectionWindow::synthesisLayout(const QString& totalLine)
{
    ReportLayout r;
    r.title = QStringLiteral("SÍNTESE DE PAGAMENTO PELA DATA");
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("DATA"), 0, 30).formatted(QStringLiteral("dd/mm/yyyy")),
                               ReportItem::value(QStringLiteral("VALOR"), 32, 40).formatted(kAmount).right()});
    r.summary.pointSize = 9;
    r.summary.ruleAbove = 0.3;
    r.summary.lines = {ReportLine{{ReportItem::label(totalLine, 0, 120).bolded()}, {}}};
    return r;
}

PaymentDateProjectionWindow::PaymentDateProjectionWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_list(PaymentDateProjection::makeList())
    , m_days(PaymentDateProjection::makeDays())
{
    setObjectName(QStringLiteral("TForm103"));
    setWindowTitle(QStringLiteral("Relação de contratos pela data de pagamento"));

    m_box = new QCheckBox(QStringLiteral("Se o dia base de pagamento não tiver sido definido para o contrato considerar "
                                         "o dia de aniversário do mesmo."),
                          this);
    m_box->setObjectName(QStringLiteral("CheckBox1"));
    // Ticked from the start, so the first search already falls back to the anniversary day. The
    // clicked signal comes from the user's clicks and not from setChecked, so this starts no
    // search.
    m_box->setChecked(true);
    connect(m_box, &QCheckBox::clicked, this, &PaymentDateProjectionWindow::Pesquisa);

    QTableView* list = grid(*m_list, QStringLiteral("DBGrid1"));
    // The field number is also the view's logical column. moveSection wants visual positions,
    // hence visualIndex, while setColumnWidth still takes the logical number after the move: if
    // DIA were field 5, it would show at 0 and still be column 5.
    const int dia = m_list->fieldIndex(QStringLiteral("DIA"));
    // The calculated day stands after the stored fields in the table; the grid shows it first.
    list->horizontalHeader()->moveSection(list->horizontalHeader()->visualIndex(dia), 0);
    // Undoes the stretch that grid() switches on, so that the spare width goes to ENTIDADE and not
    // to the last column.
    list->horizontalHeader()->setStretchLastSection(false);
    list->setColumnWidth(dia, 40);
    list->horizontalHeader()->setSectionResizeMode(m_list->fieldIndex(QStringLiteral("ENTIDADE")), QHeaderView::Stretch);
    list->setColumnWidth(m_list->fieldIndex(QStringLiteral("ANO")), 50);
    list->setColumnWidth(m_list->fieldIndex(QStringLiteral("UNIDADENEGOCIO")), 160);
    list->setColumnWidth(m_list->fieldIndex(QStringLiteral("VALOR")), 120);
    QTableView* days = grid(*m_days, QStringLiteral("DBGrid2"));
    days->setColumnWidth(0, 40);
    days->setMaximumWidth(220);

    auto* grids = new QGridLayout;
    grids->addWidget(boldLabel(QStringLiteral("RELAÇÃO DE CONTRATOS"), this), 0, 0);
    grids->addWidget(boldLabel(QStringLiteral("FILTRO POR DIA"), this), 0, 1);
    grids->addWidget(list, 1, 0);
    grids->addWidget(days, 1, 1);
    grids->setColumnStretch(0, 1);

    auto* relacao = button(QStringLiteral("Imprimir Relação"), QStringLiteral("sButton1"), this);
    auto* sintese = button(QStringLiteral("Imprimir Síntese"), QStringLiteral("sButton2"), this);
    auto* fecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton4"), this);
    connect(relacao, &QPushButton::clicked, this, &PaymentDateProjectionWindow::ImprimirRelacao);
    connect(sintese, &QPushButton::clicked, this, &PaymentDateProjectionWindow::ImprimirSintese);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(relacao);
    buttons->addWidget(sintese);
    buttons->addWidget(fecha);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titlePanel(QStringLiteral("RELAÇÃO DE CONTRATOS PELA DATA DE  PAGAMENTO"), this));
    layout->addWidget(m_box);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    resize(980, 560);

    // Has to come after every widget is built: findChildren walks the whole tree, views' inner
    // widgets included, but a child added later would not get the Enter handling.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Takes the filter off while the window is still whole. The child widgets live longer than this
// class's own members: QWidget's destructor deletes them after m_list and m_days have gone.
PaymentDateProjectionWindow::~PaymentDateProjectionWindow()
{
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

// Builds a read-only, single-row-selection view on the table's model. The view does not own that
// model; the window's table does. Hidden columns and captions come from the field list, with field
// c taken as model column c.
QTableView* PaymentDateProjectionWindow::grid(MemoryTable& table, const QString& name)
{
    auto* g = new QTableView(this);
    g->setObjectName(name);
    // The model must be set before the loop below, which hides its columns and writes captions
    // into it.
    g->setModel(table.model());
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    for (int c = 0; c < table.fields().size(); ++c) {
        g->setColumnHidden(c, !table.fields()[c].visible);
        g->model()->setHeaderData(c, Qt::Horizontal, table.fields()[c].label);
    }
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void PaymentDateProjectionWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. They are skipped, so the rows on screen stay; a show asked for by the program
    // searches again.
    if (!event->spontaneous())
        Pesquisa();
}

// Refills both tables for today's date and the state of the box. The call does more than read: its
// outcome also tells whether the projection was stored. At most one warning appears, with a failed
// read taking precedence over a failed write, and without a prompter none does.
void PaymentDateProjectionWindow::Pesquisa()
{
    const PaymentDateProjection::Outcome out = PaymentDateProjection::Pesquisa(
        m_session.DM()->database(), *m_list, *m_days, m_box->isChecked(), Clock::today());
    m_total = out.total;
    // An unread list or an unwritten projection would pass for an empty or an up-to-date one.
    Prompter* p = m_session.prompter();
    if (p && !out.listRead)
        p->warning(ListingMessages().readFailure);
    else if (p && !out.stored)
        p->warning(QStringLiteral("Não foi possível gravar a projeção dos contratos sem dia base de pagamento."));
}

bool PaymentDateProjectionWindow::ImprimirRelacao()
{
    // The preview gets the very table the grid shows, so the current row is noted first and
    // restored afterwards. A negative number means there is no row to go back to.
    const int at = m_list->recNo();
    const bool shown = previewReport(listLayout(), *m_list, companyReportHeader(m_session.DM()->database()), this);
    if (at >= 0)
        m_list->moveTo(at);
    return shown;
}

// Prints the per-day table with the total kept by the last Pesquisa, and restores the current day
// in the same way as ImprimirRelacao.
bool PaymentDateProjectionWindow::ImprimirSintese()
{
    const int at = m_days->recNo();
    const bool shown = previewReport(synthesisLayout(PaymentDateProjection::synthesisTotal(m_total)), *m_days,
                                     companyReportHeader(m_session.DM()->database()), this);
    if (at >= 0)
        m_days->moveTo(at);
    return shown;
}

// Accept, reject and the title bar's close button all end here in QDialog, so the tables are
// emptied however the window is left. A later show fills them again.
void PaymentDateProjectionWindow::done(int result)
{
    m_list->clear();
    m_days->clear();
    QDialog::done(result);
}

bool PaymentDateProjectionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter, on the main keys or the keypad, acts like Tab. Push buttons are left out so that
        // they get the key themselves. Returning true stops the event, so neither the control nor
        // the dialog sees it.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void openPaymentDateProjection(Session& session, QWidget* owner)
{
    // Lives on the stack although it has a parent: exec blocks until the window closes, and the
    // window is destroyed here before the owner can delete it.
    PaymentDateProjectionWindow w(session, owner);
    w.exec();
}
