/*
 * Describes the contract events window to ChildEditor and adds a panel that creates events in bulk
 * from a register of standard ones. The panel's open() reads the automatic standard events through
 * EventGeneration::offered and lists them with check boxes; Registra() collects the ticked ones,
 * stores the event being edited and passes the choice to EventGeneration::generate. The inserts go
 * straight to the database, past the events dataset, so that dataset is closed and opened again
 * afterwards to show them. The contract's key and start date come from the session's tblRegistros
 * dataset.
 */
#include "EventsWindow.h"

#include "ChildEditor.h"
#include "Prompter.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "dateedit/DateEdit.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/ErrorTranslation.h"
#include "startup/Session.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace EventGeneration {

// Counts first and reads afterwards. A count that fails or finds nothing gives an empty list,
// while a failure of the second query gives nullopt; open() answers both with the same message.
// count(EVENTO) skips rows whose EVENTO is null, so a register whose marked rows have no name
// counts as empty.
std::optional<QList<StandardEvent>> offered(QSqlDatabase db)
{
    QSqlQuery count(db);
    count.setForwardOnly(true);
    count.prepare(QStringLiteral("Select count(EVENTO) as TOTAL From EventosPadrao where automatico = :sim"));
    count.bindValue(QStringLiteral(":sim"), QStringLiteral("S"));
    if (!Database::exec(count) || !count.next() || count.value(0).toInt() <= 0)
        return QList<StandardEvent>();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("Select EVENTO, PRAZO From EventosPadrao where automatico = :sim"));
    q.bindValue(QStringLiteral(":sim"), QStringLiteral("S"));
    if (!Database::exec(q))
        return std::nullopt;
    QList<StandardEvent> events;
    while (q.next())
        events.append({q.value(0).toString(), q.value(1).toInt()});
    return events;
}

// Each chosen event is inserted by its own statement and no transaction is opened here, so a
// rejected one does not undo those before it. The name goes to ASSUNTO; EVENTO, the description in
// the events table, is left unset. The return value counts successful inserts, not events chosen:
// with three chosen and one already there on that date it is 2.
int generate(QSqlDatabase db, const QVariant& ano, const QVariant& contrato, const QVariant& entidade,
             const QList<StandardEvent>& chosen, const QDate& base, QString* error)
{
    int added = 0;
    for (const StandardEvent& e : chosen) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("Insert into EVENTOS (ANO,CONTRATO,ENTIDADE,ASSUNTO,DATA,DTLIMITE) "
                                 "VALUES (:ANO,:CONTRATO,:ENTIDADE,:ASSUNTO,:DATA,:DTLIMITE) "));
        q.bindValue(QStringLiteral(":ANO"), ano);
        q.bindValue(QStringLiteral(":CONTRATO"), contrato);
        q.bindValue(QStringLiteral(":ENTIDADE"), entidade);
        q.bindValue(QStringLiteral(":ASSUNTO"), e.name);
        q.bindValue(QStringLiteral(":DATA"), base);
        // The deadline counts calendar days from the base date: base 1 March with 30 days gives 31
        // March. With 0 days, which is also what a null PRAZO reads as, it is the base date
        // itself.
        q.bindValue(QStringLiteral(":DTLIMITE"), base.addDays(e.days));
        // A duplicate key neither counts as added nor reports an error, so the same events can be
        // registered again for one date without repeating them. Of the other failures the first is
        // kept, because *error is written only while it is empty; the caller has to pass in an
        // empty string.
        if (Database::exec(q)) {
            ++added;
        } else if (!Database::isDuplicateKey(q.lastError()) && error && error->isEmpty()) {
            *error = translateError(q.lastError().databaseText());
        }
    }
    return added;
}

} // namespace EventGeneration

namespace {

// The panel "EVENTOS PADRÃO": the offered events to tick, the base date, "Registra" and "Fecha".
class StandardEventsPanel : public QFrame {
public:
    StandardEventsPanel(ChildEditor& w)
        : QFrame(&w)
        , m_window(w)
    {
        setObjectName(QStringLiteral("Panel3"));
        setFrameShape(QFrame::StyledPanel);
        auto* l = new QVBoxLayout(this);
        auto* title = new QLabel(QStringLiteral("EVENTOS PADRÃO"), this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setAlignment(Qt::AlignCenter);
        l->addWidget(title);
        auto* body = new QHBoxLayout;
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("CheckListBox1"));
        body->addWidget(m_list, 1);
        auto* side = new QVBoxLayout;
        side->addWidget(new QLabel(QStringLiteral("Data base"), this));
        m_base = new TXDateEdit(this);
        m_base->setObjectName(QStringLiteral("DataBase"));
        m_base->setMaximumWidth(130);
        side->addWidget(m_base);
        auto* registra = new QPushButton(QStringLiteral("Registra"), this);
        registra->setObjectName(QStringLiteral("Registra"));
        auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
        fecha->setObjectName(QStringLiteral("FechaPadrao"));
        for (QPushButton* b : {registra, fecha})
            b->setAutoDefault(false);
        side->addWidget(registra);
        side->addWidget(fecha);
        side->addStretch(1);
        body->addLayout(side);
        l->addLayout(body);
        connect(registra, &QPushButton::clicked, this, [this] { Registra(); });
        connect(fecha, &QPushButton::clicked, this, &QWidget::hide);
        setMaximumHeight(200);
        hide();
    }

    // "Registra eventos a partir do padrão".
    void open()
    {
        const std::optional<QList<StandardEvent>> events = EventGeneration::offered(m_window.session().DM2()->database());
        if (!events || events->isEmpty()) {
            m_window.prompter()->information(QStringLiteral("Nenhum evento padrão cadastrado!"));
            return;
        }
        m_events = *events;
        m_list->clear();
        for (const StandardEvent& e : m_events) {
            auto* item = new QListWidgetItem(e.name, m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // An item shows a check box once it has a check state, so the unticked state is set
            // explicitly.
            item->setCheckState(Qt::Unchecked);
        }
        // The contract's start date is proposed as the base date. With no open contract dataset or
        // no valid DTINICIO, the field keeps the date it already holds.
        Dataset* contract = m_window.session().DM()->tblRegistros;
        const QDate start = contract && contract->isOpen() ? contract->asDate(QStringLiteral("DTINICIO")) : QDate();
        if (start.isValid())
            m_base->setDateValue(start);
        show();
    }

    void Registra()
    {
        const QDate base = m_base->dateValue();
        // A text that is blank or begins with a space is refused even if dateValue() returns a
        // valid date, so no deadlines are worked out from a field whose text starts unfilled.
        if (!base.isValid() || m_base->text().startsWith(QLatin1Char(' ')) || m_base->text().trimmed().isEmpty()) {
            m_window.prompter()->information(QStringLiteral("data não foi informada!"));
            return;
        }
        QList<StandardEvent> chosen;
        // List row i stands for m_events[i], as open() fills both in the same order: ticks on rows
        // 0 and 2 choose m_events[0] and m_events[2]. With no ticks nothing is inserted, but the
        // events are still read again below.
        for (int i = 0; i < m_list->count() && i < m_events.size(); ++i)
            if (m_list->item(i)->checkState() == Qt::Checked)
                chosen << m_events[i];
        Session& s = m_window.session();
        Dataset* contract = s.DM()->tblRegistros;
        // Whatever was typed into the event in hand is stored before the list is read again.
        if (!m_window.storePending())
            return;
        QString error;
        EventGeneration::generate(s.DM2()->database(), contract->value(QStringLiteral("ANO")),
                                  contract->value(QStringLiteral("CONTRATO")), contract->value(QStringLiteral("ENTIDADE")),
                                  chosen, base, &error);
        if (!error.isEmpty())
            m_window.prompter()->error(error);
        // generate() writes with its own queries, so the open dataset does not hold the new rows.
        // It is closed, given the key of the contract in hand and opened to read them. This also
        // runs after an error, since other events may have been added.
        if (Dataset* events = m_window.dataset()) {
            events->close();
            events->setParam(QStringLiteral("ANO"), contract->value(QStringLiteral("ANO")));
            events->setParam(QStringLiteral("CONTRATO"), contract->value(QStringLiteral("CONTRATO")));
            events->setParam(QStringLiteral("ENTIDADE"), contract->value(QStringLiteral("ENTIDADE")));
            events->open();
        }
    }

private:
    ChildEditor& m_window;
    QListWidget* m_list;
    TXDateEdit* m_base;
    QList<StandardEvent> m_events;
};

} // namespace

ChildEditorDeclaration eventsDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm14");
    d.caption = QStringLiteral("Cadastramento de eventos do contrato");
    d.title = QStringLiteral("CADASTRAMENTO DE EVENTOS CONTRATUAIS");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblEventos; };
    // besidePrevious() refers to the entry just before it, so the order of the fields also decides
    // the pairs: ASSUNTO goes with DATA, REALIZADO with DTLIMITE.
    d.fields = {
        EditorField::date(QStringLiteral("DATA"), QStringLiteral("Data da criação")),
        EditorField::text(QStringLiteral("ASSUNTO"), QStringLiteral("Evento")).besidePrevious(),
        EditorField::date(QStringLiteral("DTLIMITE"), QStringLiteral("Data limite realização")),
        EditorField::date(QStringLiteral("REALIZADO"), QStringLiteral("Data da realização")).besidePrevious(),
        EditorField::richText(QStringLiteral("EVENTO"), QStringLiteral("Descrição do evento")),
    };
    d.columns = {{QStringLiteral("DATA"), QStringLiteral("Data criação")},
                 {QStringLiteral("DTLIMITE"), QStringLiteral("Dt Limite")},
                 {QStringLiteral("REALIZADO"), QStringLiteral("Dt Realização")},
                 {QStringLiteral("ASSUNTO"), QStringLiteral("Evento")}};
    d.todayFields = {QStringLiteral("DATA")};
    d.focusAfterNew = QStringLiteral("DATA");
    d.keyField = QStringLiteral("DATA");
    d.deleteQuestion = QStringLiteral("Vai excluir este evento");
    d.start = EditorStart::Last;
    d.editOnShow = true;
    d.height = 680;
    d.onBuild = [](ChildEditor& w) {
        auto* panel = new StandardEventsPanel(w);
        w.bottomArea()->addWidget(panel);
        QPushButton* generate = w.addButton(QStringLiteral("Registra eventos a partir do padrão"), QStringLiteral("BitBtn4"));
        QObject::connect(generate, &QPushButton::clicked, panel, [panel] { panel->open(); });
        // Present as in the window users know; it has nothing to send, and says so.
        QPushButton* mail = w.addButton(QStringLiteral("Enviar E-mail (serviço e-mail)"), QStringLiteral("BitBtn5"));
        QObject::connect(mail, &QPushButton::clicked, &w, [&w] {
            if (Prompter* p = w.prompter())
                p->information(kNoEventMail);
        });
    };
    return d;
}

ChildEditor* createEventsWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(eventsDeclaration(), session, parent);
}
