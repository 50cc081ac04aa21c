#include "Session.h"
#include "db/DatabaseReach.h"
#include "db/SchemaCheck.h"

#include "Prompter.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "data/DM3.h"
#include "paths/DataFolder.h"

#include <QDir>
#include <QFileInfo>

Session::Session(const DatabaseCredentials& credentials, QObject* parent)
    : QObject(parent)
    , m_credentials(credentials)
    , m_dm(new TDM(this))
    , m_dm2(new TDM2(this))
    , m_dm3(new TDM3(this))
{
    // The contract row and the payment sums of both modules share the main window's copy.
    m_dm->setConsideraBrutoAtual(&state.ConsideraBrutoAtual);
    m_dm2->setConsideraBrutoAtual(&state.ConsideraBrutoAtual);
}

Session::~Session()
{
    FechaBases();
}

Prompter* Session::prompter() const
{
    return m_prompter ? m_prompter : Prompter::instance();
}

void Session::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
    for (DataModule* m : {static_cast<DataModule*>(m_dm), static_cast<DataModule*>(m_dm2), static_cast<DataModule*>(m_dm3)})
        m->setPrompter(prompter);
}

namespace {

// Why the database could not be opened, in the user's words: what is wrong with the file when it
// is on this computer (missing, not readable and writable, not a database), else the engine's
// reason (a server that does not answer, a refused account). Never the password.
QString openFailure(const QString& location, const QString& engineText)
{
    if (!location.isEmpty() && !DataFolder::isServerLocation(location)) {
        const QFileInfo file(DataFolder::resolve(location));
        if (!file.exists())
            return QStringLiteral("O arquivo %1 não existe.").arg(QDir::toNativeSeparators(file.filePath()));
        if (!file.isFile() || !file.isReadable() || !file.isWritable())
            return QStringLiteral("Sem permissão para ler e gravar o arquivo %1.").arg(QDir::toNativeSeparators(file.filePath()));
        if (engineText.contains(QLatin1String("not a valid database"), Qt::CaseInsensitive))
            return QStringLiteral("O arquivo %1 não é uma base de dados.").arg(QDir::toNativeSeparators(file.filePath()));
    }
    const qsizetype colon = engineText.indexOf(QLatin1String(": "));
    return colon < 0 ? engineText : engineText.mid(colon + 2);
}

} // namespace

QString olderSchemaText(const QString& location, const QStringList& missing)
{
    QStringList parts;
    const int shown = std::min<int>(missing.size(), 8);
    for (int i = 0; i < shown; ++i) {
        const qsizetype dot = missing[i].indexOf(QLatin1Char('.'));
        parts << (dot < 0 ? QStringLiteral("a tabela %1").arg(missing[i])
                          : QStringLiteral("a coluna %1 da tabela %2").arg(missing[i].mid(dot + 1), missing[i].left(dot)));
    }
    if (missing.size() > shown)
        parts << QStringLiteral("mais %1 itens").arg(missing.size() - shown);
    const QString list = parts.size() == 1 ? parts.first() : parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + parts.last();
    return QStringLiteral("A base de dados %1 é de uma versão anterior deste programa: %2 %3. "
                          "Atualize a base de dados; até lá, totais e campos que dependem delas ficarão em branco "
                          "e as gravações que as usam falharão.")
        .arg(QDir::toNativeSeparators(location), missing.size() == 1 ? QStringLiteral("falta") : QStringLiteral("faltam"), list);
}

bool Session::ConectaBases()
{
    const std::optional<Database::ServerAddress> server = Database::serverOf(state.CaminhoBase);
    return ConectaBases(server ? Database::probeServer(*server) : QString());
}

bool Session::ConectaBases(const QString& serverCause)
{
    state.EncerrarAplicacao = false;
    FechaBases();
    if (DataFolder::isWindowsPath(state.CaminhoBase)) {
        // A path of the old Windows installation: the database client would take the drive
        // letter for a server's name and go looking for it on the network.
        if (Prompter* p = prompter())
            p->error(QStringLiteral("O caminho da base de dados \"%1\" é de uma instalação Windows e não é válido "
                                    "neste computador. Corrija-o no arquivo Pele.ini.")
                         .arg(state.CaminhoBase));
        state.EncerrarAplicacao = true;
        return false;
    }
    const struct {
        DataModule* module;
        const char* message;
    } modules[] = {
        {m_dm, "Base de dados geral não pode ser aberta!"},
        {m_dm2, "Base de dados cadastramentos não pode ser aberta!"},
        {m_dm3, "Base de dados licitações não pode ser aberta!"},
    };
    // Once the server is known not to answer, the other modules are told so without waiting on it.
    QString unanswered = serverCause;
    if (!unanswered.isEmpty())
        qWarning("%s", qPrintable(unanswered));
    for (const auto& m : modules) {
        QString error;
        if (unanswered.isEmpty() && m.module->connectTo(state.CaminhoBase, m_credentials, &error))
            continue;
        QString why = unanswered;
        if (why.isEmpty()) {
            // The reason goes to the log without the account; the user sees the module's message.
            error = Database::scrub(error, m_credentials.password);
            qWarning("%s", qPrintable(error));
            why = openFailure(state.CaminhoBase, error);
            if (const std::optional<Database::ServerAddress> server = Database::serverOf(state.CaminhoBase))
                if (Database::openFailureCause(state.CaminhoBase, error) == Database::unansweredText(*server))
                    unanswered = why;
        }
        if (Prompter* p = prompter())
            p->error(QString::fromUtf8(m.message) + QLatin1Char('\n') + why);
        state.EncerrarAplicacao = true;
    }
    if (!state.EncerrarAplicacao) {
        // An older database opens all the same: what it lacks is told now, not met later as
        // blank totals and failing saves.
        const QStringList lacking = SchemaCheck::missing(m_dm->database());
        if (!lacking.isEmpty())
            if (Prompter* p = prompter())
                p->warning(olderSchemaText(state.CaminhoBase, lacking));
        // The indexes and sequences added since the database was made: without them the lists
        // read whole tables. One that cannot be made now is tried again at the next login.
        QStringList failures;
        SchemaCheck::addMissing(m_dm->database(), &failures);
        for (const QString& failure : std::as_const(failures))
            qWarning("%s", qPrintable(failure));
    }
    return !state.EncerrarAplicacao;
}

void Session::FechaBases()
{
    m_dm->disconnectFromDatabase();
    m_dm2->disconnectFromDatabase();
    m_dm3->disconnectFromDatabase();
}
