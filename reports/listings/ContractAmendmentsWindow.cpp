/*
 * Builds a dialog over two datasets held by reference, so both must outlive the window. The
 * contract supplies the key labels and the heading block of the report; the amendments supply the
 * grid and the report's rows. The constructor copies the contract's key into labels once, puts a
 * heading proxy over the amendments' own model, and then hides and reorders grid columns by field
 * name. Imprime reads both datasets again on each call, so the print follows their state at that
 * moment and not the labels on screen.
 */
#include "ContractAmendmentsWindow.h"

#include "banner/TitlePanel.h"
#include "ListingReport.h"
#include "ReportRenderer.h"
#include "ReportText.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "values/Formats.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid's columns: field and heading.
const QVector<QPair<QString, QString>> kColumns{{QStringLiteral("ADITIVO"), QStringLiteral("Número")},
                                                {QStringLiteral("DTINICIO"), QStringLiteral("Dt Início")},
                                                {QStringLiteral("DTFINAL"), QStringLiteral("Dt Término")},
                                                {QStringLiteral("VLCONTRATUAL"), QStringLiteral("Vl Contratual")},
                                                {QStringLiteral("VLADITIVO"), QStringLiteral("Vl Aditivo")},
                                                {QStringLiteral("VALOR"), QStringLiteral("Vl Contratual (novo)")}};

// The amendments' own model with the window's headings.
class HeadedColumns : public QIdentityProxyModel {
public:
    // The dataset must be the one whose model becomes the source, because headerData matches its
    // field indexes against section numbers.
    HeadedColumns(const Dataset& data, QObject* parent) : QIdentityProxyModel(parent), m_data(data) {}
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // A heading is found by field name, so it stays right when the query's column order
        // changes. If VALOR is field 7, section 7 reads "Vl Contratual (novo)". Moving columns in
        // the view does not disturb this, since the section passed here is the logical one.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            for (const auto& [field, heading] : kColumns)
                if (m_data.fieldIndex(field) == section)
                    return heading;
        // Row headers, other roles and fields outside kColumns keep what the source model gives.
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    const Dataset& m_data;
};

// A null field gives an empty string, so a caption joined to it prints with nothing after it.
QString text(const Dataset& d, const QString& field)
{
    const QVariant v = d.value(field);
    return v.isNull() ? QString() : v.toString();
}

// A null value reaches Formats::date as an invalid QDate, so the look of a missing date is decided
// there.
QString date(const Dataset& d, const QString& field)
{
    return Formats::date(d.value(field).toDate());
}

// Positions are written twice, in the headings and in the detail, and must change together.
// Columns stand one unit apart: the first covers 0 to 24 and the next starts at 25, and so on to
// the last, which ends at 250 + 34 = 284.
ReportLayout amendmentsReport()
{
    ReportLayout r;
    r.title = QStringLiteral("RELAÇÃO DE ADITIVOS DO CONTRATO");
    r.orientation = QPageLayout::Landscape;
    auto heading = [](const QString& t, double left, double width, Qt::Alignment align = Qt::AlignLeft) {
        ReportItem i = ReportItem::label(t, left, width).bolded();
        i.align = align;
        return i;
    };
    r.headings = ReportBand::of({heading(QStringLiteral("ADITIVO"), 0, 24), heading(QStringLiteral("DT INÍCIO"), 25, 22, Qt::AlignHCenter),
                                 heading(QStringLiteral("DT TÉRMINO"), 48, 22, Qt::AlignHCenter),
                                 heading(QStringLiteral("DESCRIÇÃO"), 71, 120), heading(QStringLiteral("VL CONTRATO"), 192, 28, Qt::AlignRight),
                                 heading(QStringLiteral("VL ADITIVO"), 221, 28, Qt::AlignRight),
                                 heading(QStringLiteral("VL CONTRATUAL (NOVO)"), 250, 34, Qt::AlignRight)});
    r.headings.background = QColor(220, 220, 220);
    // The part after the semicolon is for negative amounts and puts them in parentheses.
    const QString amount = QStringLiteral("#,0.00;(#,0.00)");
    // Centring is set on the item's align member, so the two date items are built before the band.
    ReportItem start = ReportItem::value(QStringLiteral("DTINICIO"), 25, 22).formatted(QStringLiteral("dd/mm/yyyy"));
    start.align = Qt::AlignHCenter;
    ReportItem end = ReportItem::value(QStringLiteral("DTFINAL"), 48, 22).formatted(QStringLiteral("dd/mm/yyyy"));
    end.align = Qt::AlignHCenter;
    // The amendment's own text, as plain text.
    r.detail = ReportBand::of({ReportItem::value(QStringLiteral("ADITIVO"), 0, 24), start, end,
                               ReportItem::value(QStringLiteral("DESCRICAO"), 71, 120).rich(),
                               ReportItem::value(QStringLiteral("VLCONTRATUAL"), 192, 28).right().formatted(amount),
                               ReportItem::value(QStringLiteral("VLADITIVO"), 221, 28).right().formatted(amount),
                               ReportItem::value(QStringLiteral("VALOR"), 250, 34).right().formatted(amount)});
    return r;
}

} // namespace

ContractAmendmentsWindow::ContractAmendmentsWindow(Dataset& contract, Dataset& amendments, const QString& connectionName,
                                                   QWidget* parent)
    : QDialog(parent)
    , m_contract(contract)
    , m_amendments(amendments)
    , m_connection(connectionName)
{
    setObjectName(QStringLiteral("TForm52"));
    setWindowTitle(QStringLiteral("Relação de aditivos ao contrato"));
    QLabel* title = titlePanel(QStringLiteral("RELAÇÃO DE ADITIVOS AO CONTRATO"), this);

    auto* key = new QGridLayout;
    const QVector<QPair<QString, QString>> keyFields{{QStringLiteral("Ano"), QStringLiteral("ANO")},
                                                     {QStringLiteral("Contrato"), QStringLiteral("CONTRATO")},
                                                     {QStringLiteral("Entidade"), QStringLiteral("ENTIDADE")}};
    for (int i = 0; i < keyFields.size(); ++i) {
        key->addWidget(new QLabel(keyFields[i].first, this), 0, i);
        // The label takes a copy of the value; it does not follow the contract dataset afterwards.
        auto* value = new QLabel(text(contract, keyFields[i].second), this);
        // Numbering starts at one: ANO is DBText1, CONTRATO DBText2 and ENTIDADE DBText3.
        value->setObjectName(QStringLiteral("DBText") + QString::number(i + 1));
        value->setFrameShape(QFrame::StyledPanel);
        key->addWidget(value, 1, i);
    }
    key->setColumnStretch(2, 1);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(new HeadedColumns(amendments, this));
    // The proxy has no columns until it gets its source, so this must come before the column loops
    // and the resizing below. The cast holds because the model was set one line earlier.
    static_cast<QIdentityProxyModel*>(m_grid->model())->setSourceModel(amendments.model());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Holds logical indexes in the order of kColumns; a negative one marks a field the dataset
    // lacks, which then simply has no column.
    QVector<int> shown;
    for (const auto& column : kColumns)
        shown << amendments.fieldIndex(column.first);
    for (int c = 0; c < m_grid->model()->columnCount(); ++c)
        m_grid->setColumnHidden(c, !shown.contains(c));
    // moveSection works on visual positions, and each move shifts other sections, so the position
    // is looked up afresh every time. With shown starting 4, 0, the first pass moves section 4 to
    // the front, which pushes section 0 to position 1, where the second pass finds it already in
    // place.
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i] >= 0)
            m_grid->horizontalHeader()->moveSection(m_grid->horizontalHeader()->visualIndex(shown[i]), i);

    m_grid->resizeColumnsToContents();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("sButton1"));
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton2"));
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
    // them.
    for (QPushButton* b : {print, close})
        b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this] { Imprime(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(key);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(760, 420);
}

bool ContractAmendmentsWindow::Imprime()
{
    // The false argument keeps Qt from opening a closed connection. Only the labels of this header
    // are replaced below; the rest stays as companyReportHeader filled it.
    ReportHeader header = companyReportHeader(QSqlDatabase::database(m_connection, false));
    // The contract block, from the contract in hand.
    header.labels = {QStringLiteral("Nº  DO CONTRATO: ") + text(m_contract, QStringLiteral("CONTRATO")) +
                         QStringLiteral("    PROCESSO: ") + text(m_contract, QStringLiteral("PROCESSO2")),
                     QStringLiteral("ENTIDADE: ") + text(m_contract, QStringLiteral("ENTIDADE")) + QStringLiteral("    BASE LEGAL: ") +
                         text(m_contract, QStringLiteral("LEI")),
                     QStringLiteral("UNIDADE DE NEGÓCIO: ") + text(m_contract, QStringLiteral("UNIDADENEGOCIO")) +
                         QStringLiteral("    DATA CELEBRAÇÃO: ") + date(m_contract, QStringLiteral("DATACELEBRA")),
                     QStringLiteral("VIGÊNCIA: ") + date(m_contract, QStringLiteral("DTINICIO")) + QStringLiteral(" A ") +
                         date(m_contract, QStringLiteral("DTFINAL")),
                     QStringLiteral("OBJETO: ") + reportRichText(m_contract.value(QStringLiteral("OBJETO")))};
    // DTINICIO and DTFINAL exist in both datasets: the header above took the contract's, while the
    // detail band prints those of the amendment rows passed here.
    return previewReport(amendmentsReport(), m_amendments, header, this);
}
