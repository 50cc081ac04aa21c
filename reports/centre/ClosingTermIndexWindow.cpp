/*
 * Counts active and closed contracts between two dates and shows them as totals, an index and a
 * pie chart that can be saved to a file. There is no button to start the count: leaving either
 * date edit reaches eventFilter, which queues calcular. That method stores the counts in m_counts
 * and refreshes the chart and the labels from them. GravarGrafico saves the chart as it stands at
 * that moment and does not count again.
 */
#include "ClosingTermIndexWindow.h"

#include "PieChart.h"
#include "Prompter.h"
#include "banner/TitlePanel.h"
#include "data/DM.h"
#include "dateedit/DateEdit.h"
#include "paths/DataFolder.h"
#include "startup/Session.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Without auto-default, a button does not become the dialog's default merely by having the focus,
// which suits the use of Enter in eventFilter.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The captions are filled up with dots as leaders, and a fixed-width font gives every dot and
// digit the same width.
QLabel* totalLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

ClosingTermIndexWindow::ClosingTermIndexWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm94"));
    setWindowTitle(QStringLiteral("Índice de contratos sem termo de encerramento"));

    m_from = new TXDateEdit(this);
    m_from->setObjectName(QStringLiteral("DateEdit1"));
    m_to = new TXDateEdit(this);
    m_to->setObjectName(QStringLiteral("DateEdit2"));
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("A partir de ..."), this));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("até"), this));
    period->addWidget(m_to);
    period->addStretch();

    auto* totals = new QGroupBox(QStringLiteral("TOTAIS CONTRATOS"), this);
    // These texts stand until the first successful count replaces them.
    m_ativos = totalLabel(QStringLiteral("ATIVOS.................0"), QStringLiteral("Label3"), totals);
    m_encerrados = totalLabel(QStringLiteral("ENCERRADOS.....0"), QStringLiteral("Label4"), totals);
    m_icse = totalLabel(QStringLiteral("ICSE......................."), QStringLiteral("Label6"), totals);
    auto* totalsLayout = new QVBoxLayout(totals);
    totalsLayout->addWidget(m_ativos);
    totalsLayout->addWidget(m_encerrados);
    totalsLayout->addWidget(m_icse);
    totalsLayout->addStretch();

    m_chart = new PieChart(this);
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_chart->setTitle(QStringLiteral("Índice de Contratos Sem Termo de Encerramento"));
    m_chart->setMinimumSize(420, 300);

    auto* body = new QHBoxLayout;
    body->addWidget(totals);
    body->addWidget(m_chart, 1);

    auto* gravar = button(QStringLiteral("Gravar Gráfico"), QStringLiteral("sButton1"), this);
    auto* fecha = button(QStringLiteral("Fecha"), QStringLiteral("sButton4"), this);
    connect(gravar, &QPushButton::clicked, this, &ClosingTermIndexWindow::GravarGrafico);
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(gravar);
    buttons->addWidget(fecha);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titlePanel(QStringLiteral("ÍNDICE DE CONTRATOS  SEM TERMO DE ENCERRAMENTO"), this));
    layout->addLayout(period);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(760, 460);

    // Must stay after the last widget has been created: findChildren also finds nested children,
    // but a widget added later would miss both the Enter handling and, if it were a date edit, the
    // counting.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

ClosingTermIndexWindow::~ClosingTermIndexWindow()
{
    // The child widgets are destroyed by the base class, after this class's part of the object is
    // gone. Removing the filter first keeps their last events from reaching it.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
}

// Needs both dates. While one is missing or invalid it returns quietly, so the user can fill in
// the first date without a message and any earlier result stays on screen.
void ClosingTermIndexWindow::calcular()
{
    const QDate from = m_from->dateValue();
    const QDate to = m_to->dateValue();
    if (!from.isValid() || !to.isValid())
        return;
    QString error;
    const std::optional<ClosingTermIndex::Counts> counts =
        ClosingTermIndex::count(m_session.DM()->database(), from, to, &error);
    // A failed count leaves m_counts, the chart and the labels as they were, so they still agree
    // with each other.
    if (!counts) {
        if (Prompter* p = m_session.prompter())
            p->error(QStringLiteral("Não foi possível contar os contratos do período."));
        return;
    }
    m_counts = *counts;
    // The old slices go first, or the two new ones would be added to those of the previous count.
    m_chart->clear();
    m_chart->addSlice(QStringLiteral("Ativos"), m_counts.ativos, Qt::green);
    m_chart->addSlice(QStringLiteral("Encerrados"), m_counts.encerrados, Qt::red);
    m_chart->setTitle(ClosingTermIndex::chartTitle(m_from->dateText(), m_to->dateText()));
    m_ativos->setText(ClosingTermIndex::ativosText(m_counts.ativos));
    m_encerrados->setText(ClosingTermIndex::encerradosText(m_counts.encerrados));
    m_icse->setText(ClosingTermIndex::icseText(ClosingTermIndex::ICSE(m_counts)));
}

// Asks for confirmation, then for a name, checks the name and only then writes. Each refusal or
// failure returns false, and true means the file was saved.
bool ClosingTermIndexWindow::GravarGrafico()
{
    Prompter* p = m_session.prompter();
    if (!p || !p->confirm(QStringLiteral("Deseja realmente gravar o gráfico ? ")))
        return false;
    QString name;
    if (!p->inputText(QStringLiteral("Informe nome para o gráfico"), QStringLiteral("Nome"), name))
        return false;
    // No path comes back when the name is not a plain file name, and nothing has been written by
    // then.
    const std::optional<QString> path = ClosingTermIndex::chartFile(DataFolder::path(), name);
    if (!path) {
        p->warning(QStringLiteral("Informe apenas o nome do arquivo, sem barras nem \"..\"."));
        return false;
    }
    // Stored before the save, so the session keeps this path even when writing the file fails.
    m_session.state.CaminhoArquivo = *path;
    QString error;
    if (!ClosingTermIndex::saveChart(m_chart->picture(), *path, &error)) {
        p->error(QStringLiteral("Não foi possível gravar o gráfico em ") + *path + QStringLiteral(": ") + error
                 + QLatin1Char('.'));
        return false;
    }
    p->information(QStringLiteral("O gráfico foi salvo com o nome de ") + name + QStringLiteral(".bmp,") + QLatin1Char('\n')
                   + QStringLiteral("na pasta ") + *path);
    return true;
}

bool ClosingTermIndexWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The edit completes its text when it is left, after this filter: count once it has.
    if (event->type() == QEvent::FocusOut && (watched == m_from || watched == m_to))
        QTimer::singleShot(0, this, &ClosingTermIndexWindow::calcular);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Push buttons are left out so that Enter still reaches them. For the other widgets it
        // moves the focus on, and returning true keeps the key from the widget and from the
        // dialog.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void openClosingTermIndex(Session& session, QWidget* owner)
{
    ClosingTermIndexWindow w(session, owner);
    w.exec();
}
