/*
 * Lets the user choose a period and a state for tenders and previews the matching report from a
 * modal dialog. The constructor builds the controls, filterChoice() reads them into a filter,
 * filtro() has TenderRules turn that filter into SQL and loads the rows, and print() previews them
 * with the layout and header from TenderReports. The loaded rows live in m_rows, which filtro()
 * replaces or clears each time it runs, so print() touches them only after filtro() returned true.
 */
#include "TenderReportWindow.h"

#include "Prompter.h"
#include "ReportRenderer.h"
#include "TenderReports.h"
#include "data/DM3.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TenderReportWindow::TenderReportWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm101"));
    setWindowTitle(QStringLiteral("Relatório de licitações"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("RELATÓRIO DE LICITAÇÕES"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::StyledPanel);
    title->setMinimumHeight(30);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    root->addWidget(title);

    auto* period = new QGroupBox(QStringLiteral("Período"), this);
    auto* pl = new QHBoxLayout(period);
    m_from = new TXDateEdit(period);
    m_from->setObjectName(QStringLiteral("DataInicial"));
    m_to = new TXDateEdit(period);
    m_to->setObjectName(QStringLiteral("DataFinal"));
    m_from->setDateValue(Clock::today());
    m_to->setDateValue(Clock::today());
    m_all = new QCheckBox(QStringLiteral("Todos"), period);
    m_all->setObjectName(QStringLiteral("Todos"));
    pl->addWidget(m_from);
    pl->addWidget(new QLabel(QStringLiteral("a"), period));
    pl->addWidget(m_to);
    pl->addSpacing(12);
    pl->addWidget(m_all);
    pl->addStretch(1);
    connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
        m_from->setEnabled(!all);
        m_to->setEnabled(!all);
    });
    // A new check box starts unticked, so this change emits toggled and runs the handler connected
    // above; the connection has to come first for that. The two calls below set the same disabled
    // state directly.
    m_all->setChecked(true);
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    root->addWidget(period);

    // The three radio buttons share this group box as parent, which is what makes Qt keep them
    // mutually exclusive.
    auto* states = new QGroupBox(this);
    auto* sl = new QHBoxLayout(states);
    m_active = new QRadioButton(QStringLiteral("Ativas"), states);
    m_active->setObjectName(QStringLiteral("Ativas"));
    m_closed = new QRadioButton(QStringLiteral("Encerradas"), states);
    m_closed->setObjectName(QStringLiteral("Encerradas"));
    m_both = new QRadioButton(QStringLiteral("Ativas e encerradas"), states);
    m_both->setObjectName(QStringLiteral("AtivasEncerradas"));
    m_both->setChecked(true);
    for (QRadioButton* r : {m_active, m_closed, m_both})
        sl->addWidget(r);
    root->addWidget(states);

    auto* buttons = new QHBoxLayout;
    auto* imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    imprimir->setObjectName(QStringLiteral("Imprimir"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    for (QPushButton* b : {imprimir, fecha}) {
        // QDialog makes its push buttons auto-default, and Enter would then press one. Turning
        // that off leaves Enter to keyPressEvent(), which uses it to move between fields.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Index 1 lies between the two buttons, so the stretch pushes them to opposite ends of the
    // row.
    buttons->insertStretch(1, 1);
    root->addLayout(buttons);
    connect(imprimir, &QPushButton::clicked, this, &TenderReportWindow::print);
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);
    resize(480, 240);
}

// Defined here because destroying m_rows needs the complete QueryDataset, which the header only
// forward-declares.
TenderReportWindow::~TenderReportWindow() = default;

TenderRules::ReportFilter TenderReportWindow::filterChoice() const
{
    TenderRules::ReportFilter f;
    f.allPeriod = m_all->isChecked();
    // The date texts are copied as typed, even when the whole period is chosen and the fields are
    // disabled; parsing is left to TenderRules::reportStatement().
    f.fromText = m_from->dateText();
    f.toText = m_to->dateText();
    f.state = m_active->isChecked()   ? TenderRules::TenderState::Active
              : m_closed->isChecked() ? TenderRules::TenderState::Closed
                                      : TenderRules::TenderState::Both;
    return f;
}

bool TenderReportWindow::filtro()
{
    QVariantMap params;
    QString error;
    const QString sql = TenderRules::reportStatement(filterChoice(), &params, &error);
    // An empty statement is the failure signal. The old rows are dropped as well, so rows() gives
    // null rather than the result of an earlier filter.
    if (sql.isEmpty()) {
        m_session.prompter()->information(error);
        m_rows.reset();
        return false;
    }
    // The assignment destroys the previous dataset, so a pointer obtained earlier from rows() must
    // not be kept across a call.
    m_rows = TenderReports::tendersRows(m_session.DM3()->connectionName(), sql, params);
    return true;
}

void TenderReportWindow::print()
{
    if (!filtro())
        return;
    previewReport(TenderReports::tendersLayout(), *m_rows,
                  TenderReports::header(m_session.DM3()->connectionName(),
                                        {QStringLiteral("Filtro: ") + TenderRules::reportFilterLine(filterChoice())}),
                  this);
}

void TenderReportWindow::keyPressEvent(QKeyEvent* event)
{
    // Main and keypad Enter arrive as different keys; both move the focus on. Other keys go to
    // QDialog, so Escape still closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
