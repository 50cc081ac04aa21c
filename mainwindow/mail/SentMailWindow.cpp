/*
 * Lists the mails sent in a period, shows the full text of the row chosen and prints the list.
 * Filtro drives it: it closes the query, checks the two dates, reloads the address-to-name maps
 * and reopens the query, whose calculated recipient column reads those maps. The window's first
 * showing and the date fields start Filtro, while keys and clicks on the grid start Listar, which
 * fills the panel below. Both are queued when they come from the event filter, so that the widget
 * handles its event first.
 */
#include "SentMailWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "ListingReport.h"
#include "Prompter.h"
#include "ReportRenderer.h"
#include "WindowRegistry.h"
#include "data/DM2.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Consulta e-mails enviados para gestores e contatos");
// Ties the check box to the report: sButton1Click sets the option under this key and the text line
// in relata() is printed on it, so both must use the same constant.
const QString kWithText = QStringLiteral("texto");

// Each address to the name of the first row that holds it.
QHash<QString, QString> namesOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QHash<QString, QString> names;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failed prepare or query gives an empty map instead of an error; the addresses it would
    // have held are then looked for in the next map, and at last shown as "Administrador".
    if (!q.prepare(sql))
        return names;
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!Database::exec(q))
        return names;
    while (q.next()) {
        const QString email = q.value(0).toString();
        // Rows with an empty address are skipped because "is not null" in the queries lets them
        // through. The queries have no order, so which of two rows with the same address comes
        // first is up to the database.
        if (!email.isEmpty() && !names.contains(email))
            names.insert(email, q.value(1).toString());
    }
    return names;
}

// The columns run from 0 to 22, 24 to 104 and 106 to 196. The message text starts at 4 and is 192
// wide, so it ends at the same 196 as the address column.
ReportLayout relata()
{
    ReportLayout l;
    l.title = QStringLiteral("RELAÇÃO DE E-MAILS ENCAMINHADOS NO PERÍODO");
    l.headings = ReportBand::of({ReportItem::label(QStringLiteral("DATA"), 0, 22).bolded(),
                                 ReportItem::label(QStringLiteral("DESTINATÁRIO"), 24, 80).bolded(),
                                 ReportItem::label(QStringLiteral("EMAIL"), 106, 90).bolded()});
    l.headings.ruleBelow = 0.3;
    l.detail = ReportBand::of({ReportItem::value(QStringLiteral("DATA"), 0, 22).formatted(QStringLiteral("dd/mm/yyyy")),
                               ReportItem::value(QStringLiteral("Destinatario"), 24, 80),
                               ReportItem::value(QStringLiteral("EMAIL"), 106, 90)});
    ReportLine text{{ReportItem::value(QStringLiteral("TEXTO"), 4, 192).growing()}, ReportCondition::option(kWithText)};
    l.detail.lines.append(text);
    return l;
}

} // namespace

SentMailWindow::SentMailWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_emails(new QueryDataset(QStringLiteral("select * From EmailEnviados where (Data >= :vDat) and (Data < :vDet) "
                                               "order By Data, Email"),
                                this))
{
    setObjectName(QStringLiteral("TForm75"));
    setWindowTitle(kTitle);
    m_emails->setObjectName(QStringLiteral("qEmails"));
    m_emails->setConnectionName(session.DM2()->connectionName());
    m_emails->setReadOnly(true);
    m_emails->setDisplayFormat(QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy HH:mm"));
    m_emails->addCalculatedField(Field::calc(QStringLiteral("Destinatario"), FieldType::String, 50));
    // Runs for the rows of the open query and reads the name maps, so readNames() has to come
    // before open(), as it does in Filtro. No query is made for each row.
    m_emails->onCalcFields = [this](Dataset& d) {
        d.setCalculated(QStringLiteral("Destinatario"), recipientName(d.asString(QStringLiteral("EMAIL"))));
    };

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QLabel(QStringLiteral("CONSULTA E RELAÇÃO DE E-MAILS ENVIADOS"), this);
    QFont f = bar->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    bar->setFont(f);
    bar->setAlignment(Qt::AlignCenter);
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setMinimumHeight(30);
    layout->addWidget(bar);

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("E-mails enviados de"), this));
    m_first = new TXDateEdit(this);
    m_first->setObjectName(QStringLiteral("DateEdit1"));
    m_first->setMaximumWidth(130);
    period->addWidget(m_first);
    period->addWidget(new QLabel(QStringLiteral("a"), this));
    m_second = new TXDateEdit(this);
    m_second->setObjectName(QStringLiteral("DateEdit2"));
    m_second->setMaximumWidth(130);
    period->addWidget(m_second);
    period->addStretch();
    layout->addLayout(period);
    // Leaving a date field runs the query again; the event filter adds the mouse press on the
    // field.
    for (TXDateEdit* e : {m_first, m_second}) {
        e->installEventFilter(this);
        connect(e, &ButtonEdit::OnExit, this, &SentMailWindow::Filtro);
    }

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("SMDBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    DatasetGridBinding::bind(m_grid, m_emails,
                             {{QStringLiteral("DATA"), QStringLiteral("Data"), 16},
                              {QStringLiteral("Destinatario"), QStringLiteral("Destinatário"), 40},
                              {QStringLiteral("EMAIL"), QStringLiteral("E-mail"), 40}});
    m_grid->installEventFilter(this);
    // Qt delivers mouse events to the viewport of a scrolling view and key events to the view
    // itself, so the filter is needed on both.
    m_grid->viewport()->installEventFilter(this);
    layout->addWidget(m_grid, 2);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    auto* pl = new QVBoxLayout(m_panel);
    pl->setContentsMargins(0, 0, 0, 0);
    m_detail = new QPlainTextEdit(m_panel);
    m_detail->setObjectName(QStringLiteral("Memo1"));
    ReadOnlyLook::apply(m_detail);
    m_detail->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    m_detail->setFont(mono);
    pl->addWidget(m_detail);
    // Stays hidden until Listar has a row to show.
    m_panel->hide();
    layout->addWidget(m_panel, 1);

    auto* bottom = new QHBoxLayout;
    m_withText = new QCheckBox(QStringLiteral("Incluir mensagem do e-mail no relatório"), this);
    m_withText->setObjectName(QStringLiteral("CheckBox1"));
    bottom->addWidget(m_withText);
    bottom->addStretch();
    auto* print = new QPushButton(QStringLiteral("Imprime"), this);
    print->setObjectName(QStringLiteral("sButton1"));
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton3"));
    for (QPushButton* b : {print, close}) {
        // With auto-default on, Enter on a focused button would press it; without it the key
        // reaches keyPressEvent, which moves the focus on.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(print, &QPushButton::clicked, this, &SentMailWindow::sButton1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(bottom);
    resize(900, 600);
}

// The starting period is set on the first showing only, so a window that is hidden and shown again
// keeps the dates the user typed. Seven days back to today covers eight whole days: on the 15th it
// runs from the 8th to the 15th. Filtro is called after both dates are in place, as it needs the
// two of them valid.
void SentMailWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    const QDate today = Clock::today();
    m_first->setDateValue(today.addDays(-7));
    m_second->setDateValue(today);
    Filtro();
    m_first->setFocus();
}

// Called at every Filtro, so names changed while the window is open show up at the next filtering.
void SentMailWindow::readNames()
{
    const QSqlDatabase db = m_session.DM2()->database();
    m_contacts = namesOf(db, QStringLiteral("select EMAIL, NOME from CONTATOS where EMAIL is not null"));
    m_people = namesOf(db, QStringLiteral("select EMAIL, RESPONSAVEL from RESPONSAVEIS where EMAIL is not null"));
    // Unit managers only of the units the user is granted, administrators included.
    m_unitManagers = namesOf(db, QStringLiteral("select EMAILGESTOR, GERENTE from UNIDADENEGOCIO where EMAILGESTOR is not null "
                                                "and UNIDADE in (select UNIDADENEGOCIO from RESTRITO where USUARIO = ?)"),
                             {m_session.state.UsuarioNome});
}

// The first map that holds the address wins: contacts, then responsible people, then unit
// managers. The match is exact, case included. A manager of a unit not granted to the user is in
// no unit map, so unless another map has the address it too shows as "Administrador".
QString SentMailWindow::recipientName(const QString& email) const
{
    for (const auto* names : {&m_contacts, &m_people, &m_unitManagers}) {
        const auto it = names->constFind(email);
        // Cut to the 50 characters the calculated field is declared with.
        if (it != names->constEnd())
            return it->left(50);
    }
    return QStringLiteral("Administrador");
}

void SentMailWindow::Filtro()
{
    // Closed before the dates are checked, so a wrong date leaves no open query whose rows belong
    // to an earlier period.
    m_emails->close();
    const QDate first = m_first->dateValue(), second = m_second->dateValue();
    if (!first.isValid() || !second.isValid()) {
        // Names the field at fault: the second when the first is valid, otherwise the first, even
        // if both are wrong.
        if (Prompter* p = m_session.prompter())
            p->warning(QStringLiteral("'%1' não é uma data válida").arg(first.isValid() ? m_second->text() : m_first->text()));
        return;
    }
    readNames();
    // Whole days: from the first day's midnight to the next midnight after the second.
    m_emails->setParam(QStringLiteral("vDat"), QDateTime(first, QTime(0, 0)));
    // With 1 May to 3 May the bounds are 1 May 00:00 and 4 May 00:00; as the query uses "<" for
    // the upper one, a mail of 3 May 23:59 is listed and one of 4 May 00:00 is not.
    m_emails->setParam(QStringLiteral("vDet"), QDateTime(second.addDays(1), QTime(0, 0)));
    m_emails->open(Dataset::ErrorPolicy::Quiet);
}

void SentMailWindow::Listar()
{
    // Cleared before the test for rows, so a click on an empty grid also removes the message shown
    // earlier.
    m_panel->hide();
    m_detail->clear();
    if (!m_emails->isOpen() || m_emails->isEmpty())
        return;
    // The labels are padded to one width so that the colons line up in the fixed-width font.
    QStringList lines{QStringLiteral("Data         : ") + m_emails->asDate(QStringLiteral("DATA")).toString(QStringLiteral("dd/MM/yyyy")),
                      QStringLiteral("Destinatário : ") + m_emails->asString(QStringLiteral("Destinatario")),
                      QStringLiteral("E-mail       : ") + m_emails->asString(QStringLiteral("EMAIL")),
                      QString(113, QLatin1Char('-'))};
    QString text = m_emails->asString(QStringLiteral("TEXTO"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_detail->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + text);
    m_panel->show();
}

// Prints the rows of the last filtering, while the period in the header comes from the date fields
// as they read now. Returns what previewReport returns.
bool SentMailWindow::sButton1Click()
{
    ReportHeader header = companyReportHeader(m_session.DM2()->database());
    header.labels << QStringLiteral("Período: ") + m_first->text() + QStringLiteral(" a ") + m_second->text();
    ReportSources sources;
    sources.options.insert(kWithText, m_withText->isChecked());
    return previewReport(relata(), *m_emails, header, this, sources);
}

bool SentMailWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if ((watched == m_grid || watched == m_grid->viewport())
        && (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::MouseButtonPress
            || t == QEvent::MouseButtonRelease)) {
        // The base result is passed on, so the grid still gets the event. A click queues Listar at
        // the press and again at the release; the second run just fills the panel anew.
        const bool handled = QDialog::eventFilter(watched, event);
        // After the grid has moved to the row the key or the click chose.
        QMetaObject::invokeMethod(this, &SentMailWindow::Listar, Qt::QueuedConnection);
        return handled;
    }
    if ((watched == m_first || watched == m_second) && t == QEvent::MouseButtonPress)
        QMetaObject::invokeMethod(this, &SentMailWindow::Filtro, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

// Enter walks through the fields instead of reaching QDialog, which would treat it as a press of
// the default button. Other keys, Esc among them, keep the dialog's own handling.
void SentMailWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void registerSentMailWindow(WindowRegistry& registry)
{
    registry.setOpener(QStringLiteral("TForm75"), [](WindowContext& c) {
        SentMailWindow w(c.session, c.owner);
        // Blocks until the window is closed; the window and the query it owns are then destroyed,
        // so each opening starts again with the default period.
        w.exec();
    }, kTitle);
}
