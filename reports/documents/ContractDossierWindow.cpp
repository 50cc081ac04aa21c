/*
 * Lets the user choose which parts of the dossier to print for the current contract, then previews
 * it. Checkboxes are built from the shared option list and keyed by caption; showing the window
 * brings the detail datasets onto the contract and ticks the options whose dataset has rows.
 * Printing turns the ticks into report options and hands over the same live datasets, found
 * through one name lookup used by both steps. The contract row is copied and the payment taxes are
 * queried afresh for each print.
 */
#include "ContractDossierWindow.h"

#include "banner/TitlePanel.h"
#include "ContractDossier.h"
#include "ListingReport.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Dataset.h"
#include "display/ContractDisplay.h"
#include "payments/PaymentPrintouts.h"
#include "startup/Session.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace {

// The datasets of the contract data module that each table section reads.
const QHash<QString, const char*>& contractSources()
{
    // Two report sources are absent on purpose: the contract row and the payment taxes are built
    // by Imprimir, not looked up in the data module. The keys must match the names used by the
    // layout, since these same names register the datasets with the report.
    static const QHash<QString, const char*> sources{
        {ContractDossier::kBanks, "tblBanco"},          {ContractDossier::kManagers, "tblGestorContrato"},
        {ContractDossier::kContacts, "TblContatoReg"},  {ContractDossier::kApostilles, "TblApostilamento"},
        {ContractDossier::kAmendments, "tblAditivos"},  {ContractDossier::kResources, "tblRecursos"},
        {ContractDossier::kEvents, "TblEventos"},       {ContractDossier::kAdjustments, "TblReajustes"},
        {ContractDossier::kPayments, "TblPagamentos"},  {ContractDossier::kGuarantees, "tblGarantias"},
        {ContractDossier::kDocuments, "TblDocContrato"}, {ContractDossier::kFines, "TblMultas"},
        {ContractDossier::kEvaluations, "TblAnalise"},
    };
    return sources;
}

const QHash<QString, const char*>& entitySources()
{
    // Kept apart from the contract map because these two datasets live in DM2 rather than DM.
    static const QHash<QString, const char*> sources{{ContractDossier::kEntityData, "TblDadosEntidade"},
                                                      {ContractDossier::kEntityTaxes, "TblTribEntidade"}};
    return sources;
}

// Tries the contract map first, then the entity map, so the map that holds a name also decides
// which data module is asked. An unknown name gives null, and callers test the result before using
// it.
Dataset* sourceDataset(Session& session, const QString& name)
{
    if (const auto c = contractSources().constFind(name); c != contractSources().constEnd())
        return session.DM()->dataset(QLatin1String(*c));
    if (const auto e = entitySources().constFind(name); e != entitySources().constEnd())
        return session.DM2()->dataset(QLatin1String(*e));
    return nullptr;
}

} // namespace

ContractDossierWindow::ContractDossierWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm45"));
    setWindowTitle(QStringLiteral("Impressão de contrato"));

    QLabel* title = titlePanel(QStringLiteral("IMPRESSÃO DO CONTRATO"), this);

    auto* grid = new QGridLayout;
    const QVector<ContractDossier::Option>& all = ContractDossier::options();
    // Rounds up so that an odd count puts the extra box in the first column. With 7 options
    // perColumn is 4, and index 5 lands at row 5 % 4 = 1, column 5 / 4 = 1.
    const int perColumn = (int(all.size()) + 1) / 2;
    for (int i = 0; i < all.size(); ++i) {
        auto* box = new QCheckBox(all[i].caption, this);
        box->setObjectName(QStringLiteral("CheckBox") + QString::number(i + 1));
        // Sections read from the contract row start on; record sections follow their rows.
        box->setChecked(all[i].dataset.isEmpty());
        // The caption is the key for refresh, option() and the report alike, so two options must
        // not share one.
        m_options.insert(all[i].caption, box);
        grid->addWidget(box, i % perColumn, i / perColumn);
    }

    auto* note1 = new QLabel(QStringLiteral("Opções marcadas acima possuem registro, "), this);
    auto* note2 = new QLabel(QStringLiteral("para não imprimir desmarque."), this);
    note1->setObjectName(QStringLiteral("Label1"));
    note2->setObjectName(QStringLiteral("Label2"));

    auto* print = new QPushButton(QStringLiteral("Imprimir"), this);
    print->setObjectName(QStringLiteral("sButton1"));
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton2"));
    // QDialog makes its push buttons auto-default, which would let Enter in a checkbox press one;
    // here Enter is meant to move the focus instead.
    for (QPushButton* b : {print, close})
        b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &ContractDossierWindow::Imprimir);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(note1);
    layout->addWidget(note2);
    layout->addStretch();
    layout->addLayout(buttons);
}

void ContractDossierWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Refreshing then would tick again the sections the user had just cleared.
    if (!event->spontaneous())
        refresh();
}

void ContractDossierWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter walks from one option to the next; when a button has the focus the key goes on to
    // QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!qobject_cast<QPushButton*>(focusWidget())) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void ContractDossierWindow::refresh()
{
    // The child datasets on the contract row, the entity datasets on its entity.
    ContractDisplay display(m_session);
    QString error;
    // A failure is reported but does not stop the loop below, which still ticks sections whose
    // datasets are open and have rows.
    if (!display.AbreDetalhesContrato(&error)) {
        if (Prompter* p = m_session.prompter())
            p->error(QStringLiteral("Ocorreu o seguinte erro: ") + error);
    }
    // This pass can only tick boxes. A section without rows keeps the unticked state given by the
    // constructor, and options without a dataset are left alone.
    for (const ContractDossier::Option& o : ContractDossier::options()) {
        if (o.dataset.isEmpty())
            continue;
        Dataset* d = sourceDataset(m_session, o.dataset);
        if (d && d->isOpen() && !d->isEmpty()) {
            d->first();
            m_options.value(o.caption)->setChecked(true);
        }
    }
}

// Cleared options are included with the value false, so the report receives an entry for each box
// rather than only for the ticked ones.
QVariantMap ContractDossierWindow::chosen() const
{
    QVariantMap options;
    for (auto it = m_options.begin(); it != m_options.end(); ++it)
        options.insert(it.key(), it.value()->isChecked());
    return options;
}

// Returns false without previewing when there is no current contract row; otherwise the result is
// that of the preview.
bool ContractDossierWindow::Imprimir()
{
    Dataset* contract = m_session.DM()->tblRegistros;
    if (!contract || !contract->isOpen() || contract->isEmpty())
        return false;
    TDM2* dm2 = m_session.DM2();
    // The phase name is looked up in this table while the row is copied, so it has to be opened
    // before contractRow runs.
    if (Dataset* phases = dm2->dataset(QStringLiteral("TblFases")); phases && !phases->isOpen())
        phases->open(Dataset::ErrorPolicy::Quiet);
    std::unique_ptr<MemoryTable> row(ContractDossier::contractRow(*contract, dm2->dataset(QStringLiteral("TblDadosEntidade")),
                                                                  dm2->dataset(QStringLiteral("TblFases")), nullptr));
    // The taxes of every payment of the contract, nested under their payment.
    // A failed read prints the dossier without them, as an empty list would.
    const std::unique_ptr<QueryDataset> taxes =
        PaymentPrintouts::contractTaxes(m_session.DM()->connectionName(), contract->value(QStringLiteral("ANO")),
                                        contract->value(QStringLiteral("CONTRATO")), contract->value(QStringLiteral("ENTIDADE")));

    // The sources hold bare pointers. The row and the taxes stay owned by the smart pointers
    // above, which must outlive the previewReport call.
    ReportSources sources;
    sources.options = chosen();
    sources.datasets.insert(ContractDossier::kContract, row.get());
    if (taxes)
        sources.datasets.insert(ContractDossier::kPaymentTaxes, taxes.get());
    // Neither map contains the contract or payment tax names, so this loop cannot replace the two
    // entries inserted above. Datasets that are not open are left out.
    for (const QString& name : contractSources().keys() + entitySources().keys())
        if (Dataset* d = sourceDataset(m_session, name); d && d->isOpen())
            sources.datasets.insert(name, d);

    ReportLayout layout = ContractDossier::layout();
    ReportHeader header = companyReportHeader(m_session.DM()->database());
    return previewReport(layout, *row, header, this, sources);
}

void openContractDossier(Session& session, QWidget* owner)
{
    ContractDossierWindow w(session, owner);
    w.exec();
}
