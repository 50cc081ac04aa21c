/*
 * Walks a list of databases one after another and hands each to the alert pass, adding up the mail
 * counts on the way. walk() drives processDatabase(), which opens the database through the data
 * module, gives the pass a context whose callbacks emit this object's signals, and turns
 * exceptions into log lines. The stop flag is looked at between databases and lent to the pass
 * through the context.
 */
#include "AlertWalk.h"

#include "AlertLog.h"
#include "VerificaAlertas.h"
#include "alerts/AlertListFolder.h"
#include "alerts/AlertsDataModule.h"
#include "paths/DataFolder.h"
#include "values/Clock.h"

#include <QDir>

#include <exception>

AlertWalk::AlertWalk(DatabaseCredentials credentials, std::unique_ptr<AlertPass> pass, QObject* parent)
    : QObject(parent)
    , m_credentials(std::move(credentials))
    , m_pass(pass ? std::move(pass) : std::make_unique<VerificaAlertas>())
{
}

AlertWalk::~AlertWalk() = default;

void AlertWalk::log(const QString& message)
{
    emit logged(AlertLog::line(Clock::now(), message));
}

void AlertWalk::CriarDiretorio()
{
    QDir(DataFolder::path()).mkpath(QStringLiteral("alertas"));
    // The main program may be writing or mailing its lists there: emptied only under the lock.
    const AlertListFolderLock lock;
    if (!lock.isLocked()) {
        log(lock.errorText());
        return;
    }
    if (!AlertListFolder::PreparaPastaLembretes())
        log(QStringLiteral("Exclusão de arquivos auxiliares"));
}

void AlertWalk::walk(const QStringList& BasesVA, const AlertBoxes& boxes)
{
    if (!m_dm)
        m_dm = std::make_unique<AlertsDataModule>();
    // The counts restart with each walk and grow database by database, so they are totals only
    // once walkFinished() is out.
    m_mailsSent = 0;
    m_mailsLeft = 0;
    for (const QString& caminhoDataBase : BasesVA) {
        if (caminhoDataBase.isEmpty())
            continue;
        // Leaving the loop rather than the method lets walkFinished() go out after a stop as well.
        if (m_stop)
            break;
        processDatabase(caminhoDataBase, boxes);
    }
    emit walkFinished();
}

void AlertWalk::processDatabase(const QString& caminhoDataBase, const AlertBoxes& boxes)
{
    emit balloon(QStringLiteral("Iniciando processo, abrindo base de dados..."));
    // Declared outside the try block so that the handler can take the password out of the
    // exception's text.
    QString secret;
    // One database's failure, whatever it is, is logged and costs only that database.
    try {
        const AlertsOpening opening = m_dm->abrebase(caminhoDataBase, m_credentials,
                                                     [this](const QString& message) { log(message); });
        secret = opening.settings.senhaid;
        if (opening.falha) {
            emit balloon(QStringLiteral("Falha na verificação da base de dados"));
            return;
        }
        AlertPassContext context{*m_dm,
                                 opening,
                                 caminhoDataBase,
                                 boxes,
                                 [this](const QString& message) { log(message); },
                                 [this](const QString& text) { emit balloon(text); },
                                 [this](const QString& line) { emit errorLine(line); },
                                 [this] { return stopRequested(); }};
        m_pass->run(context);
        // Reached only when the pass returns; one that throws adds nothing to the totals.
        m_mailsSent += context.mailsSent;
        m_mailsLeft += context.mailsLeft;
    } catch (const std::exception& e) {
        // An error text can quote credentials, so both the mail password and the database password
        // are removed before it is logged.
        const QString what = Database::scrub(Database::scrub(QString::fromLocal8Bit(e.what()), secret),
                                             m_credentials.password);
        log(QStringLiteral("Erro na verificação de alertas da base de dados %1: %2").arg(caminhoDataBase, what));
    } catch (...) {
        log(QStringLiteral("Erro na verificação de alertas da base de dados %1").arg(caminhoDataBase));
    }
}
