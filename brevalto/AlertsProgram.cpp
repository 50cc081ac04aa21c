/*
 * Runs the alerts program around its window: a timer on the window's thread starts a walk, the
 * walk runs on a worker thread, and its end restarts the timer. Control crosses to the worker by
 * queued calls and comes back by signals, so the lists and flags here are touched on one thread
 * only. m_walking and m_ending decide who finishes the program: end() itself when idle, otherwise
 * onWalkFinished().
 */
#include "AlertsProgram.h"

#include "AlertInterval.h"
#include "AlertLog.h"
#include "AlertWalk.h"
#include "AlertsWindow.h"
#include "mail/MailSettingsFile.h"
#include "VerificaAlertas.h"
#include "Prompter.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "startup/DatabaseList.h"
#include "values/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QSystemTrayIcon>
#include <climits>

namespace {

// The product is formed in 64 bits and capped at what a timer accepts: 120 minutes give 7,200,000
// ms, 35,791 still fit, and 35,792 or more give INT_MAX.
int intervalMs(int minutes)
{
    return int(std::min<qint64>(qint64(minutes) * 60000, INT_MAX));
}

} // namespace

AlertsProgram::AlertsProgram(IniFile& ini, DatabaseCredentials credentials, std::unique_ptr<AlertPass> pass,
                             QObject* parent)
    : QObject(parent)
    , m_ini(ini)
    , m_window(std::make_unique<AlertsWindow>())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AlertsProgram::Timer1Timer);

    if (!pass)
        pass = std::make_unique<VerificaAlertas>(VerificaAlertas::Options{mailCaFile(ini), {}});
    // Created without a parent, because Qt does not move an object with a parent to another
    // thread.
    m_walk = new AlertWalk(std::move(credentials), std::move(pass));
    m_walk->moveToThread(&m_thread);
    // Deleted on its own thread when that ends, with the data module and its connection.
    connect(&m_thread, &QThread::finished, m_walk, &QObject::deleteLater);
    connect(m_walk, &AlertWalk::balloon, m_window.get(), &AlertsWindow::setBalloon);
    connect(m_walk, &AlertWalk::errorLine, m_window.get(), &AlertsWindow::addErrorLine);
    connect(m_walk, &AlertWalk::logged, this, &AlertsProgram::appendLog);
    connect(m_walk, &AlertWalk::walkFinished, this, &AlertsProgram::onWalkFinished);
    m_thread.setObjectName(QStringLiteral("AlertWalk"));
    m_thread.start();

    connect(m_window.get(), &AlertsWindow::firstShown, this, &AlertsProgram::FormShow);
    connect(m_window.get(), &AlertsWindow::intervalLeft, this, &AlertsProgram::Edit1Exit);
    connect(m_window.get(), &AlertsWindow::encerrarRequested, this, [this] { end(false); });
    connect(m_window.get(), &AlertsWindow::closeRequested, this, [this] { end(true); });
}

AlertsProgram::~AlertsProgram()
{
    // The pointer is null here when finishEnding() has already let the thread delete the walk.
    // Otherwise the stop request comes first, since quit() takes effect only once the running walk
    // returns to the event loop.
    if (m_walk)
        m_walk->requestStop();
    m_thread.quit();
    m_thread.wait();
}

QString AlertsProgram::diretorio()
{
    return QDir(DataFolder::path()).filePath(QStringLiteral("logerros.txt"));
}

void AlertsProgram::FormShow()
{
    // Queued on the walk's thread, so the window does not wait for the folder work; the first walk
    // is queued later and runs after it.
    QMetaObject::invokeMethod(m_walk.data(), [walk = m_walk.data()] { walk->CriarDiretorio(); });
    verbases();
    m_window->setBalloon(QStringLiteral("Iniciando processo... "));
    m_log.clear();
    m_timer.start(30);
}

void AlertsProgram::verbases()
{
    // The list has a fixed 100 slots, so an entry's number can index it directly and must lie
    // between 0 and 99.
    m_bases = QStringList(100, QString());
    if (!m_ini.reload()) {
        // Walked with nothing rather than with the default database; the file stays as it is.
        appendLog(AlertLog::line(Clock::now(), m_ini.refusalText()));
        m_window->addErrorLine(m_ini.refusalText());
        return;
    }
    // The leading colons pick the free function that reads the list; the plain name would mean
    // this method.
    for (const DatabaseEntry& entry : ::verbases(m_ini))
        m_bases[entry.number] = entry.path;
    m_tempoalerta = AlertInterval::read(m_ini);
    m_window->setIntervalText(QString::number(m_tempoalerta));
}

void AlertsProgram::Edit1Exit()
{
    const auto minutes = AlertInterval::parse(m_window->intervalText());
    if (!minutes) {
        if (Prompter* prompter = Prompter::instance())
            prompter->information(QStringLiteral("Tempo de intervalo deve ser um número!"));
        m_window->setIntervalText(QString::number(AlertInterval::kDefaultMinutes));
    }
    m_tempoalerta = minutes.value_or(AlertInterval::kDefaultMinutes);
    // After a refused entry this writes the default, so the file, the box and the running value
    // agree.
    AlertInterval::write(m_ini, m_tempoalerta);
}

void AlertsProgram::Timer1Timer()
{
    if (m_walking || m_ending)
        return;
    m_walking = true;
    const QStringList bases = m_bases;
    m_walkBases.clear();
    for (const QString& base : bases)
        if (!base.isEmpty())
            m_walkBases << base;
    // Emptied before the walk is queued, so that the failures shown afterwards belong to this walk
    // alone.
    m_walkFailures.clear();
    const AlertBoxes boxes = m_window->boxes();
    // The lambda holds copies, so later changes to the list or the boxes do not reach a walk under
    // way.
    QMetaObject::invokeMethod(m_walk.data(), [walk = m_walk.data(), bases, boxes] { walk->walk(bases, boxes); });
}

void AlertsProgram::onWalkFinished()
{
    // Cleared before the signal goes out: a listener that calls end() then finishes at once, and
    // the second finishEnding() below returns on m_ended.
    m_walking = false;
    m_window->showLastPass({Clock::now(), m_walkBases, m_walk ? m_walk->mailsSent() : 0, m_walkFailures,
                            m_walk ? m_walk->mailsLeft() : 0});
    emit walkFinished();
    if (m_ending) {
        finishEnding();
        return;
    }
    m_timer.start(intervalMs(m_tempoalerta));
}

void AlertsProgram::appendLog(const QString& line)
{
    m_log.append(line);
    // Whatever the walk logs is something that went wrong.
    if (m_walking)
        m_walkFailures.append(line);
}

void AlertsProgram::end(bool writeLog)
{
    // The first request wins, its choice about writing the log included.
    if (m_ending)
        return;
    m_ending = true;
    m_writeLog = writeLog;
    m_timer.stop();
    m_window->trayIcon()->hide();
    m_walk->requestStop();
    // With a walk under way the finish is left to onWalkFinished(), so the window's thread does
    // not block on a database.
    if (!m_walking)
        finishEnding();
}

void AlertsProgram::finishEnding()
{
    if (m_ended)
        return;
    m_ended = true;
    // The walk is idle: its thread ends at once, and what it said last is taken in before the log
    // is written.
    m_thread.quit();
    m_thread.wait();
    QCoreApplication::sendPostedEvents(this);
    if (m_writeLog) {
        const QStringList lines = m_log;
        m_log.clear();
        AlertLog::save(diretorio(), lines);
    }
    emit ended();
}
