/*
 * Previews two lists of contract apostilles from one dialog: those still pending and those
 * registered, the latter optionally within a period. choose() shows the controls of the selected
 * list, and print() pairs the query of that list with its layout and passes both to the preview.
 * The query builders return an open dataset owned by the caller, or nullptr with a message in
 * error. The position of an entry in a sort list is also the id of its radio button, which print()
 * passes on as the sort index.
 */
#include "ApostilleReport.h"

#include "ListingReport.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "alerts/AlertSelection.h"
#include "data/ContractFields.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "startup/ErrorTranslation.h"
#include "values/Clock.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace ApostilleReport {

const QList<SortChoice>& pendingSorts()
{
    static const QList<SortChoice> sorts{
        {QStringLiteral("Ano, contrato, entidade"), QStringLiteral("Ano, Contrato, Entidade")},
        {QStringLiteral("Contrato"), QStringLiteral("Contrato")},
        {QStringLiteral("Unidade de Negócio"), QStringLiteral("UnidadeNegocio")},
        {QStringLiteral("Entidade, ano, contrato"), QStringLiteral("Entidade, Ano, Contrato")},
        {QStringLiteral("Tipo de contrato, Entidade"), QStringLiteral("Tipo, Entidade")},
    };
    return sorts;
}

// An index has a meaning only together with its list: the first four entries equal those of
// pendingSorts(), but index 4 sorts by date and number here and by type and entity there.
const QList<SortChoice>& registeredSorts()
{
    static const QList<SortChoice> sorts{
        {QStringLiteral("Ano, contrato, entidade"), QStringLiteral("Ano, Contrato, Entidade")},
        {QStringLiteral("Contrato"), QStringLiteral("Contrato")},
        {QStringLiteral("Unidade de Negócio"), QStringLiteral("UnidadeNegocio")},
        {QStringLiteral("Entidade, ano, contrato"), QStringLiteral("Entidade, Ano, Contrato")},
        {QStringLiteral("Data, Número"), QStringLiteral("Data, Numero")},
        {QStringLiteral("Número"), QStringLiteral("Numero")},
        {QStringLiteral("Empenho"), QStringLiteral("Empenho")},
        {QStringLiteral("Tipo de contrato"), QStringLiteral("Tipo")},
    };
    return sorts;
}

namespace {

// An index outside the list falls back to the first entry; that covers the -1 of a button group
// with nothing checked. Column names cannot be bound as parameters, so the text goes into the
// statement itself, taken only from the fixed lists above.
QString orderBy(const QList<SortChoice>& sorts, int index)
{
    return sorts.value(index < 0 || index >= sorts.size() ? 0 : index).orderBy;
}

// Takes ownership of the query. On failure the message is copied out before the query is destroyed
// with the parameter that holds it; error may be null when the caller does not want the text.
std::unique_ptr<QueryDataset> openQuery(std::unique_ptr<QueryDataset> q, QString* error)
{
    if (!q->open(Dataset::ErrorPolicy::Quiet)) {
        if (error)
            *error = q->lastError().message;
        return nullptr;
    }
    return q;
}

QDate dateOf(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The marking step has to run first, because the statement selects on the GA column. If it fails,
// nothing is listed, rather than a list built on marks from an earlier run.
std::unique_ptr<QueryDataset> pendingQuery(const QString& connectionName, const QDate& today, int sortIndex, QString* error)
{
    if (!GeraApostilamento(connectionName, today, nullptr)) {
        if (error)
            *error = QStringLiteral("Não foi possível marcar os contratos sem apostilamento.");
        return nullptr;
    }
    auto q = std::make_unique<QueryDataset>(
        QStringLiteral("select Ano, Contrato, Entidade, DtInicio, DtFinal, UnidadeNegocio, Tipo From Registro "
                       "where (GA = :Sim)  order By ")
        + orderBy(pendingSorts(), sortIndex));
    q->setObjectName(QStringLiteral("qRegistro"));
    q->setConnectionName(connectionName);
    q->setParam(QStringLiteral("Sim"), QStringLiteral("S"));
    return openQuery(std::move(q), error);
}

// from and to are used only when all is false, so they may be invalid otherwise. The join on year,
// contract and entity means that an apostille without a matching Registro row does not appear.
std::unique_ptr<QueryDataset> registeredQuery(const QString& connectionName, bool all, const QDate& from,
                                              const QDate& to, int sortIndex, QString* error)
{
    QString sql = QStringLiteral(
        "select Apostilamento.*, Registro.UnidadeNegocio, Registro.Tipo From Apostilamento, Registro "
        "where (Apostilamento.Ano=Registro.Ano) and (Apostilamento.Contrato=Registro.Contrato) "
        "and (Apostilamento.Entidade=Registro.Entidade) ");
    // Both ends belong to the period. The two parameters are bound below under the same condition,
    // so that statement and parameters stay in step.
    if (!all)
        sql += QStringLiteral(" and (Apostilamento.Data >= :vDat) and (Apostilamento.Data <= :vDet)");
    sql += QStringLiteral(" order By ") + orderBy(registeredSorts(), sortIndex);
    auto q = std::make_unique<QueryDataset>(sql);
    q->setObjectName(QStringLiteral("qApostilamento"));
    q->setConnectionName(connectionName);
    if (!all) {
        q->setParam(QStringLiteral("vDat"), from);
        q->setParam(QStringLiteral("vDet"), to);
    }
    Field status;
    status.name = QStringLiteral("DSTATUS");
    status.size = 50;
    status.calculated = true;
    q->addCalculatedField(status);
    q->onCalcFields = [](Dataset& d) {
        d.setCalculated(QStringLiteral("DSTATUS"), ContractFields::apostilleStatusText(d.asString(QStringLiteral("STATUS"))));
    };
    return openQuery(std::move(q), error);
}

// The pointers must not be null. The checks stop at the first failure, so message names one
// problem; from and to are written even then and must not be used after a false.
bool readPeriod(const QString& fromText, const QString& toText, QDate* from, QDate* to, QString* message)
{
    *from = dateOf(fromText);
    *to = dateOf(toText);
    if (!from->isValid()) {
        *message = QStringLiteral("Informe uma data inicial válida para o período (dd/mm/aaaa).");
        return false;
    }
    if (!to->isValid()) {
        *message = QStringLiteral("Informe uma data final válida para o período (dd/mm/aaaa).");
        return false;
    }
    // Compared only once both dates are known to be valid. Equal dates pass as a period of one
    // day; 06/03/2024 to 05/03/2024 is refused.
    if (*from > *to) {
        *message = QStringLiteral("A data inicial do período é posterior à data final.");
        return false;
    }
    return true;
}

// The texts are printed as entered, not reformatted from the parsed dates. The conditional binds
// more loosely than +, so the whole concatenation belongs to the second branch.
QString periodLine(bool all, const QString& fromText, const QString& toText)
{
    return all ? QStringLiteral("Período: Todos") : QStringLiteral("Período: ") + fromText + QStringLiteral(" a ") + toText;
}

namespace {

ReportItem heading(const char* text, double left, double width)
{
    ReportItem i = ReportItem::label(QString::fromUtf8(text), left, width);
    i.bold = true;
    return i;
}

} // namespace

// Headings and detail repeat the same left and width pairs, so a column has to be changed in both.
// Columns stand 2 units apart: CONTRATO runs from 16 to 60 and the next starts at 62; the last
// ends at 216 + 68 = 284.
ReportLayout pendingLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE APOSTILAMENTOS PENDENTES (NÃO CADASTRADOS)");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({heading("ANO", 0, 14), heading("CONTRATO", 16, 44), heading("UNIDADE DE NEGÓCIO", 62, 70),
                                 heading("ENTIDADE", 134, 80), heading("TIPO DE CONTRATO", 216, 68)});
    r.headings.ruleBelow = 0.3;
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("ANO"), 0, 14), ReportItem::value(QStringLiteral("CONTRATO"), 16, 44),
                               ReportItem::value(QStringLiteral("UNIDADENEGOCIO"), 62, 70),
                               ReportItem::value(QStringLiteral("ENTIDADE"), 134, 80),
                               ReportItem::value(QStringLiteral("TIPO"), 216, 68)});
    return r;
}

// One record takes four detail lines: the columns, then business unit and contract type under the
// entity, then the note across the rest of the width (52 + 232 = 284). The heading TIPO stands
// over the STATUS field, not over the TIPO field, which is the contract type.
ReportLayout registeredLayout()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE APOSTILAMENTOS NO PERÍODO");
    r.orientation = QPageLayout::Landscape;
    r.headings = ReportBand::of({heading("ANO", 0, 12), heading("CONTRATO", 14, 36), heading("ENTIDADE/UNIDADE DE NEGÓCIO", 52, 80),
                                 heading("TIPO", 134, 12), heading("REF", 148, 14), heading("NÚMERO", 164, 34),
                                 heading("EMPENHO", 200, 34), heading("VALOR", 236, 26).right(), heading("DATA", 264, 20)});
    r.headings.ruleBelow = 0.3;
    auto v = [](const char* field, double left, double width) { return ReportItem::value(QString::fromLatin1(field), left, width); };
    ReportBand& d = r.detail;
    d.ruleBelow = 0.1;
    d.lines.append(ReportLine{{v("ANO", 0, 12), v("CONTRATO", 14, 36), v("ENTIDADE", 52, 80).growing(), v("STATUS", 134, 12),
                               v("REFERENTE", 148, 14), v("NUMERO", 164, 34), v("EMPENHO", 200, 34),
                               v("VALOR", 236, 26).right().formatted(QStringLiteral("#,##0.00")),
                               v("DATA", 264, 20).formatted(QStringLiteral("dd/mm/yyyy"))}});
    d.lines.append(ReportLine{{v("UNIDADENEGOCIO", 52, 80).growing()}});
    d.lines.append(ReportLine{{v("TIPO", 52, 80).growing()}});
    d.lines.append(ReportLine{{v("OBSERVA", 52, 232).rich()}});

    // The sum's box ends at 206 + 56 = 262, the same right edge as the VALOR column at 236 + 26,
    // so the total stands under the amounts it adds.
    ReportItem total = ReportItem::sum(QString(), QStringLiteral("VALOR"), 206, 56);
    total.format = QStringLiteral("#,##0.00");
    total.bold = true;
    ReportItem legend = ReportItem::label(
        QStringLiteral("Legenda tipo de apostilamento: V - Variação do valor contratual       E - Empenho de dotação "
                       "orçamentária suplementar       C - Compensação ou penalização financeira"),
        0, 284);
    legend.grows = true;
    r.summary.lines.append(ReportLine{{heading("Total..........................", 150, 56), total}});
    r.summary.lines.append(ReportLine{{legend}});
    r.summary.ruleAbove = 0.3;
    r.summary.pointSize = 8;
    return r;
}

} // namespace ApostilleReport

using namespace ApostilleReport;

ApostilleReportWindow::ApostilleReportWindow(const QString& connectionName, QWidget* parent)
    : QDialog(parent)
    , m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm97"));
    setWindowTitle(QStringLiteral("Relação de apostilamentos"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("RELAÇÃO DE APOSTILAMENTO"), this);
    title->setObjectName(QStringLiteral("titulo"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);

    m_pending = new QRadioButton(QStringLiteral("Relação de apostilamentos NÃO CADASTRADOS "), this);
    m_pending->setObjectName(QStringLiteral("RadioButton1"));
    m_registered = new QRadioButton(QStringLiteral("Relação de apostilamentos CADASTRADOS"), this);
    m_registered->setObjectName(QStringLiteral("RadioButton2"));
    layout->addWidget(m_pending);
    layout->addWidget(m_registered);

    auto* period = new QHBoxLayout;
    m_all = new QCheckBox(QStringLiteral("Todos"), this);
    m_all->setObjectName(QStringLiteral("CheckBox1"));
    m_from = new TXDateEdit(this);
    m_from->setObjectName(QStringLiteral("DateEdit1"));
    m_to = new TXDateEdit(this);
    m_to->setObjectName(QStringLiteral("DateEdit2"));
    period->addWidget(m_all);
    period->addSpacing(12);
    period->addWidget(new QLabel(QStringLiteral("Período "), this));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("a"), this));
    period->addWidget(m_to);
    period->addStretch(1);
    layout->addLayout(period);

    m_pendingSort = sortGroup(QStringLiteral("RadioGroup1"), pendingSorts(), &m_pendingOrder);
    m_registeredSort = sortGroup(QStringLiteral("RadioGroup2"), registeredSorts(), &m_registeredOrder);
    layout->addWidget(m_pendingSort);
    layout->addWidget(m_registeredSort);
    layout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("Imprimir"));
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("Fecha"));
    for (QPushButton* b : {print, close}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    // Connected only after the widgets exist, since choose() touches the period controls and both
    // sort boxes. A change of list toggles both buttons and so runs choose() twice, with the same
    // result, because it sets everything from the current state.
    connect(m_pending, &QRadioButton::toggled, this, [this] { choose(); });
    connect(m_registered, &QRadioButton::toggled, this, [this] { choose(); });
    connect(m_all, &QCheckBox::toggled, this, [this] { allToggled(); });
    // The explicit this-> is needed because the local button named print hides the method.
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    m_pending->setChecked(true);
    choose();
    resize(560, 330);
}

// items must not be empty, as the button with id 0 is checked at the end. The new group is
// returned through the pointer and belongs to the box.
QGroupBox* ApostilleReportWindow::sortGroup(const QString& name, const QList<SortChoice>& items, QButtonGroup** group)
{
    auto* box = new QGroupBox(QStringLiteral("Ordenar a relação por ...  "), this);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    *group = new QButtonGroup(box);
    // Two columns are filled from top to bottom, with the odd item on the left: 5 items give (5 +
    // 1) / 2 = 3 rows, so item 3 goes to row 0 of column 1.
    const int rows = (int(items.size()) + 1) / 2;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i].item, box);
        b->setObjectName(name + QString::number(i));
        (*group)->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    (*group)->button(0)->setChecked(true);
    return box;
}

// Puts the controls into the starting state of the chosen list: registered enables and ticks the
// "all" box, pending disables and clears it, since that list has no period. The sort boxes are
// only hidden, so each keeps its selection.
void ApostilleReportWindow::choose()
{
    const bool registered = m_registered->isChecked();
    m_all->setEnabled(registered);
    {
        // The box's own handler would enable the dates; both stay disabled on a change of list.
        const QSignalBlocker block(m_all);
        m_all->setChecked(registered);
    }
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    m_pendingSort->setVisible(!registered);
    m_registeredSort->setVisible(registered);
}

void ApostilleReportWindow::allToggled()
{
    const bool dates = !m_all->isChecked();
    m_from->setEnabled(dates);
    m_to->setEnabled(dates);
}

// Acts on the list selected at the time, so the list has to be chosen before the sort. An index
// without a button changes nothing.
void ApostilleReportWindow::setSortIndex(int index)
{
    QButtonGroup* group = m_registered->isChecked() ? m_registeredOrder : m_pendingOrder;
    if (QAbstractButton* b = group->button(index))
        b->setChecked(true);
}

bool ApostilleReportWindow::print()
{
    Prompter* p = Prompter::instance();
    QString error;
    std::unique_ptr<QueryDataset> rows;
    ReportHeader header = companyReportHeader(QSqlDatabase::database(m_connection, false));
    ReportLayout layout;
    if (m_pending->isChecked()) {
        rows = pendingQuery(m_connection, Clock::today(), m_pendingOrder->checkedId(), &error);
        layout = pendingLayout();
    } else {
        const bool all = m_all->isChecked();
        QDate from, to;
        QString message;
        // The period is read only when it will be used. With the "all" box ticked, from and to
        // stay invalid, which registeredQuery() does not look at.
        if (!all && !readPeriod(m_from->dateText(), m_to->dateText(), &from, &to, &message)) {
            p->warning(message);
            return false;
        }
        rows = registeredQuery(m_connection, all, from, to, m_registeredOrder->checkedId(), &error);
        layout = registeredLayout();
        header.labels << periodLine(all, m_from->dateText(), m_to->dateText());
    }
    // A list that could not be read is told, never shown as an empty report.
    if (!rows) {
        p->error(translateError(error));
        return false;
    }
    return previewReport(layout, *rows, header, this);
}

// Enter moves to the next control instead of reaching QDialog, which could click a default button.
void ApostilleReportWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
