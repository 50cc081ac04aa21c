#include "AlertSelectionWorker.h"

#include "calc/Reminders.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QThread>

#include <atomic>

struct AlertSelectionWorker::Shared {
    std::atomic<bool> stop{false};
    // The worker's attachment while its connection is open, for a cancel from the program's thread.
    QMutex attachmentMutex;
    quint64 attachment = 0;

    // Written by the worker, read by the program once the worker ended.
    bool completed = false;
    Counts counts;
    std::vector<std::unique_ptr<QueryDataset>> queries;
    std::unique_ptr<QueryDataset> registro;
    std::unique_ptr<MemoryTable> anniversaries;
    std::unique_ptr<MemoryTable> paymentDays;
    AlertDatasets lists;

    void run(const Request& request, QThread* home);
};

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<int> serial;
    return QStringLiteral("selecao-alertas-%1").arg(serial.fetchAndAddRelaxed(1) + 1);
}

using ListMember = QueryDataset* AlertDatasets::*;

// The lists of the selection by their names in the program's modules.
ListMember memberFor(const QString& name)
{
    static const std::pair<const char*, ListMember> members[] = {
        {"qMostraCV", &AlertDatasets::qMostraCV},         {"QMostraEV", &AlertDatasets::QMostraEV},
        {"QMostraVGV", &AlertDatasets::QMostraVGV},       {"qMostraCA", &AlertDatasets::qMostraCA},
        {"qMostraEA", &AlertDatasets::qMostraEA},         {"QMostraVG", &AlertDatasets::QMostraVG},
        {"qMostraRecurso", &AlertDatasets::qMostraRecurso}, {"qMostraRecursoI", &AlertDatasets::qMostraRecursoI},
        {"qMostraPG", &AlertDatasets::qMostraPG},         {"qPrograma", &AlertDatasets::qPrograma},
        {"qMostraCI", &AlertDatasets::qMostraCI},         {"qMostraCS", &AlertDatasets::qMostraCS},
        {"qMostraInd", &AlertDatasets::qMostraInd},       {"qDocNao", &AlertDatasets::qDocNao},
        {"qMostraRenova", &AlertDatasets::qMostraRenova},
    };
    for (const auto& [list, member] : members)
        if (name == QLatin1String(list))
            return member;
    return nullptr;
}

} // namespace

void AlertSelectionWorker::Shared::run(const Request& request, QThread* home)
{
    const QString connection = nextConnectionName();
    QSqlDatabase db = Database::open(connection, request.location, request.credentials);
    if (!db.isValid())
        return;
    {
        QMutexLocker lock(&attachmentMutex);
        attachment = Database::attachmentOf(db);
    }
    // The worker's own lists, declared like the program's; their calculated fields are left to
    // the program's datasets, which compute them when they take the rows.
    for (const AlertQuery& alert : alertQueries()) {
        const ListMember member = memberFor(alert.name);
        if (!member)
            continue;
        auto q = std::make_unique<QueryDataset>();
        q->setObjectName(alert.name);
        q->setConnectionName(connection);
        declareAlertQuery(*q, alert);
        lists.*member = q.get();
        queries.push_back(std::move(q));
    }
    registro = std::make_unique<QueryDataset>();
    registro->setObjectName(QStringLiteral("qRegistro"));
    registro->setConnectionName(connection);
    lists.qRegistro = registro.get();
    anniversaries = std::make_unique<MemoryTable>(request.anniversaryFields, request.anniversaryIndex);
    anniversaries->setObjectName(QStringLiteral("TblIndicaAux"));
    paymentDays = std::make_unique<MemoryTable>(request.paymentDayFields, request.paymentDayIndex);
    paymentDays->setObjectName(QStringLiteral("TblAlertaPagto"));
    lists.TblIndicaAux = request.anniversaryFields.isEmpty() ? nullptr : anniversaries.get();
    lists.TblAlertaPagto = request.paymentDayFields.isEmpty() ? nullptr : paymentDays.get();

    AlertSelectionOptions options = request.options;
    options.proceed = [this, check = request.options.proceed](const QString& list) {
        return !stop.load() && (!check || check(list)) && !stop.load();
    };
    AlertSelection selection(lists, connection, options);
    if (request.lists) {
        selection.mostravencido(request.thresholds, request.today);
        counts.lists = selection.count();
    }
    if (request.paymentDays) {
        selection.setCount(0);
        selection.GeraAlertaPagamento(request.thresholds, request.today);
        counts.paymentDays = selection.count();
    }
    if (request.renewals)
        counts.renewalsOpened = selection.openRenewals(request.thresholds, request.today);
    completed = !selection.stopped() && !stop.load();

    {
        QMutexLocker lock(&attachmentMutex);
        attachment = 0;
    }
    db = QSqlDatabase();
    Database::close(connection);
    // The lists belong to the program's thread from here on, where they are handed over.
    for (const auto& q : queries)
        q->moveToThread(home);
    for (Dataset* d : {static_cast<Dataset*>(registro.get()), static_cast<Dataset*>(anniversaries.get()),
                       static_cast<Dataset*>(paymentDays.get())})
        d->moveToThread(home);
}

AlertSelectionWorker::AlertSelectionWorker(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
}

AlertSelectionWorker::~AlertSelectionWorker()
{
    stop();
}

void AlertSelectionWorker::start(Request request)
{
    if (m_thread)
        return;
    QThread* home = thread();
    // The worker holds the shared part only, so that a worker left to finish on its own outlives
    // this object safely.
    m_thread = QThread::create([shared = m_shared, request = std::move(request), home] { shared->run(request, home); });
    m_thread->setObjectName(QStringLiteral("AlertSelectionWorker"));
    connect(m_thread, &QThread::finished, this, [this] {
        m_done = true;
        Q_EMIT finished();
    });
    m_thread->start();
}

bool AlertSelectionWorker::isRunning() const
{
    return m_thread && !m_done;
}

bool AlertSelectionWorker::completed() const
{
    return m_done && m_shared->completed && !m_shared->stop.load();
}

const AlertSelectionWorker::Counts& AlertSelectionWorker::counts() const
{
    return m_shared->counts;
}

bool AlertSelectionWorker::adoptInto(const AlertDatasets& target)
{
    if (!completed())
        return false;
    const AlertDatasets& read = m_shared->lists;
    for (const AlertQuery& alert : alertQueries()) {
        const ListMember member = memberFor(alert.name);
        if (!member || !(target.*member) || !(read.*member))
            continue;
        QueryDataset& from = *(read.*member);
        QueryDataset& to = *(target.*member);
        if (!from.isOpen()) {
            // A list the selection did not open stays as it was when it did not run; one that
            // failed to open is closed, as after a failed opening.
            if (!from.sql().isEmpty())
                to.close();
            continue;
        }
        to.setSql(from.sql());
        to.adoptRows(from);
    }
    if (target.qRegistro && read.qRegistro->isOpen()) {
        target.qRegistro->setSql(read.qRegistro->sql());
        target.qRegistro->adoptRows(*read.qRegistro);
    } else if (target.qRegistro && !read.qRegistro->sql().isEmpty()) {
        target.qRegistro->close();
    }
    // The memory tables are emptied and refilled by the steps that ran.
    if (target.TblIndicaAux && read.TblIndicaAux && read.TblIndicaAux->isOpen())
        target.TblIndicaAux->adoptRows(*read.TblIndicaAux);
    if (target.TblAlertaPagto && read.TblAlertaPagto && read.TblAlertaPagto->isOpen())
        target.TblAlertaPagto->adoptRows(*read.TblAlertaPagto);
    return true;
}

void AlertSelectionWorker::stop(int waitMs)
{
    if (!m_thread)
        return;
    m_shared->stop.store(true);
    if (m_done) {
        m_thread->wait();
    } else {
        {
            QMutexLocker lock(&m_shared->attachmentMutex);
            Database::cancelRunningStatement(m_shared->attachment);
        }
        if (!m_thread->wait(QDeadlineTimer(waitMs))) {
            qWarning("A seleção de alertas não terminou a tempo; seu resultado será descartado.");
            m_thread->disconnect(this);
            // Left to end on its own; it deletes itself once it has.
            QThread* left = m_thread;
            connect(left, &QThread::finished, left, &QObject::deleteLater);
            m_thread = nullptr;
            m_done = true;
            return;
        }
    }
    delete m_thread;
    m_thread = nullptr;
    m_done = true;
}
