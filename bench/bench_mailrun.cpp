// bench_mailrun: the main program's mail run (managers, contacts, administrator and unit digests)
// with every kind ticked and every mailer due, text lists inline, through an SMTP server over TLS on
// 127.0.0.1, against the statements it runs bare plus the SMTP sends alone of the same messages;
// the same run with PDF attachments beside it. With `--program brevalto`, the alerts program's
// whole pass over the database instead (its selection, payment days, renewals and mail run through
// its own transport), against its statements bare plus the sends alone of the messages it sent.
//
//   bench_mailrun [--program velmora|brevalto] [--contracts N] [--payments N] [--seed S] [--runs R]
//                 [--database PATH] [--regenerate]

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "AlertPass.h"
#include "MailPeers.h"
#include "BenchPrompter.h"
#include "Prompter.h"
#include "VerificaAlertas.h"
#include "alerts/AlertListFolder.h"
#include "alerts/AlertsDataModule.h"
#include "alerts/AlertSelection.h"
#include "alerts/ProgramMailRun.h"
#include "calc/BalanceSql.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "mail/CurlTransport.h"
#include "mail/MailDispatcher.h"
#include "mail/MailText.h"
#include "mail/MainAlertMailSender.h"
#include "mail/MainMail.h"
#include "startup/SharedState.h"
#include "values/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace bench;

namespace {

// Keeps what the run sent, so that the same messages can be sent again bare.
struct KeepingSender : AlertMailSender {
    // Held by reference and not owned, so the wrapped sender must outlive this object.
    AlertMailSender& inner;
    // Grows with each accepted mail until a caller clears it; the wrapper itself never empties it.
    QList<AlertMail> sent;
    // A running total in milliseconds over the calls to send, so a caller wanting the figure of
    // one run sets it back to zero first.
    double sendingMs = 0;
    explicit KeepingSender(AlertMailSender& s)
        : inner(s)
    {
    }
    // Passes the mail on and hands back the inner outcome unchanged, so the mail run behaves as it
    // would without the wrapper.
    AlertMailOutcome send(const AlertMail& mail) override
    {
        AlertMailOutcome outcome;
        // Just the inner call is inside the timer; the copy kept for the bare side is made after
        // it and does not count as sending time.
        sendingMs += millis([&] { outcome = inner.send(mail); });
        // A mail that failed is not kept, so the bare side repeats deliveries that succeeded and
        // is not charged for the others.
        if (outcome.sent)
            sent << mail;
        return outcome;
    }
};

// Names handed to AlertSelection::statementFor to get the SQL behind each alert list. Both
// programs' bare sides walk this table, so an entry added or removed here changes both baselines.
const char* const kLists[] = {"qMostraCV", "QMostraEV", "QMostraVGV", "qMostraCA", "qMostraEA", "QMostraVG",
                              "qMostraRecurso", "qMostraRecursoI", "qMostraPG", "qPrograma", "qMostraCS",
                              "qDocNao", "qMostraRenova"};

// Prepares, binds the values in order to the question marks, and runs. A failure prints the
// driver's message with the SQL and returns false, so calls can be chained with && and stop at the
// first one that fails. On success q stays open on its result for the caller to read.
bool exec(QSqlQuery& q, const QString& sql, const QVariantList& values = {})
{
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    QTextStream(stderr) << "SQL falhou: " << q.lastError().text() << "\n" << sql << "\n";
    return false;
}

// Managers (one of 40 per contract), one contact per entity on each of its contracts with every
// switch on, and an address for every unit's manager.
bool addPeople(QSqlDatabase db)
{
    // All the rows are written in one transaction, so a failure part-way leaves none of them
    // behind.
    QSqlQuery q(db);
    db.transaction();
    // The links and switches are emptied first because the loop below uses plain inserts for them;
    // people and contacts use UPDATE OR INSERT and need no emptying.
    bool ok = exec(q, QStringLiteral("DELETE FROM GESTORCONTRATO")) && exec(q, QStringLiteral("DELETE FROM CONTATOREG"))
              && exec(q, QStringLiteral("DELETE FROM PARAMETRIZA"));
    for (int i = 0; ok && i < 40; ++i)
        ok = exec(q, QStringLiteral("UPDATE OR INSERT INTO RESPONSAVEIS (RESPONSAVEL, EMAIL, ENVIAEMAIL, FREQEMAIL) "
                                    "VALUES (?, ?, 'S', 7) MATCHING (RESPONSAVEL)"),
                  {QStringLiteral("Gestor %1").arg(i), QStringLiteral("gestor%1@velmora.test").arg(i)});
    // A second query walks the contracts, because q is prepared anew for each write inside the
    // loop and would lose its place in the result.
    QSqlQuery keys(db);
    ok = ok && keys.exec(QStringLiteral("SELECT ANO, CONTRATO, ENTIDADE FROM REGISTRO"));
    QSet<QString> entities;
    int n = 0;
    while (ok && keys.next()) {
        const QVariantList key{keys.value(0), keys.value(1), keys.value(2)};
        const QString entity = keys.value(2).toString();
        // The name comes from the entity's hash, so the contracts of one entity all get the same
        // contact without a lookup table. Two entities may land on the same number; the match on
        // both NOME and ENTIDADE keeps their rows apart.
        const QString contact = QStringLiteral("Contato ") + QString::number(qHash(entity) % 100000);
        // The contact row is written when an entity is first met. The set already holds the new
        // entity when the address is built, so numbering starts at 1: the first entity gets
        // contato1, the second contato2.
        if (!entities.contains(entity)) {
            entities.insert(entity);
            ok = exec(q, QStringLiteral("UPDATE OR INSERT INTO CONTATOS (NOME, ENTIDADE, EMAIL) VALUES (?, ?, ?) "
                                        "MATCHING (NOME, ENTIDADE)"),
                      {contact, entity, QStringLiteral("contato%1@velmora.test").arg(entities.size())});
        }
        // Managers are dealt out in turn by n++ % 40: contracts 0, 40 and 80 go to Gestor 0,
        // contract 41 to Gestor 1. This spreads the contracts evenly whatever their number.
        ok = ok
             && exec(q, QStringLiteral("INSERT INTO GESTORCONTRATO (ANO, CONTRATO, ENTIDADE, RESPONSAVEL) VALUES (?, ?, ?, ?)"),
                     key + QVariantList{QStringLiteral("Gestor %1").arg(n++ % 40)})
             && exec(q, QStringLiteral("INSERT INTO CONTATOREG (ANO, CONTRATO, ENTIDADE, CONTATO) VALUES (?, ?, ?, ?)"),
                     key + QVariantList{contact})
             && exec(q, QStringLiteral("INSERT INTO PARAMETRIZA (ANO, CONTRATO, ENTIDADE, TERMINOCONTRATO, LIMITEEVENTO, "
                                       "GARANTIAVENCE, REAJUSTECONTRATO, DOCUMENTOPENDENTE, PRAZORECURSO, PAGTONF, "
                                       "ENTREGANF) VALUES (?, ?, ?, 'S', 'S', 'S', 'S', 'S', 'S', 'S', 'S')"),
                     key);
    }
    // The units all share one address, so their digests are told apart by content and not by
    // recipient.
    ok = ok && exec(q, QStringLiteral("UPDATE UNIDADENEGOCIO SET EMAILGESTOR = 'unidade@velmora.test', ENVIAEMAILGESTOR = 'S'"));
    // The comma expression rolls back and then yields false, so the caller sees one result for
    // both a failed statement and a failed commit.
    return ok ? db.commit() : (db.rollback(), false);
}

// The same messages again, straight through the transport: what the peer received is sent as it
// came (envelope, subject, text body). The text run attaches nothing.
void resendAlone(const MailSettings& settings, const QString& admin, const QList<QJsonObject>& messages)
{
    // Each message is rebuilt from the JSON record the peer kept, and is sent with its own
    // sendSmtp call, one after the other.
    for (const QJsonObject& m : messages) {
        CurlTransport::SmtpMessage message;
        message.fromAddress = admin;
        message.fromName = QStringLiteral("Quorvane");
        message.replyTo = admin;
        // The envelope recipients are taken as the peer received them, so a message that went to
        // several addresses goes to the same ones again.
        for (const QJsonValue& to : m.value(QStringLiteral("rcptTos")).toArray())
            message.recipients << to.toString();
        message.subject = m.value(QStringLiteral("headers")).toObject().value(QStringLiteral("Subject")).toString();
        message.priority = CurlTransport::SmtpMessage::Priority::Normal;
        const QJsonArray parts = m.value(QStringLiteral("parts")).toArray();
        // The payload is kept in base64 and is decoded to the raw bytes of the first part. Later
        // parts are not read, which is why this serves the text run and not the one with
        // attachments.
        message.plainLatin1 =
            QByteArray::fromBase64(parts.at(0).toObject().value(QStringLiteral("payload")).toString().toLatin1());
        CurlTransport::sendSmtp(settings, message);
    }
}

// Clears the last-sent dates of the configuration, managers, people and contract switches, and
// empties the log of sent mails. Without it a second run would find its mails already sent and
// have less to do than the first.
bool resetDates(QSqlDatabase db)
{
    QSqlQuery q(db);
    return exec(q, QStringLiteral("UPDATE CONFIGURA SET DATAUEMAIL = NULL, DATAUEMAILG = NULL"))
           && exec(q, QStringLiteral("UPDATE GESTORCONTRATO SET DATAUEMAIL = NULL"))
           && exec(q, QStringLiteral("UPDATE RESPONSAVEIS SET DATAUEMAIL = NULL"))
           && exec(q, QStringLiteral("UPDATE PARAMETRIZA SET DCONTRATO = NULL, DEVENTO = NULL, DGARANTIA = NULL, "
                                     "DREAJUSTE = NULL, DDOCUMENTO = NULL, DRECURSO = NULL, DPAGTO = NULL, DENTREGA = NULL"))
           && exec(q, QStringLiteral("DELETE FROM EMAILENVIADOS"));
}

// Pairs of runs as measure() takes them, with the dates put back before each pair, untimed, so that
// every run sends the same mails.
template<typename Reset, typename Ours, typename Bare>
Pair measureFromReset(int runs, Reset&& reset, Ours&& ours, Bare&& bare)
{
    // The warm-up calls ours before bare, which matters to callers whose bare side repeats the
    // messages gathered by the latest run of ours.
    reset();
    ours();  // warm-up: the pages in the cache for both
    bare();
    Pair p;
    for (int i = 0; i < runs; ++i) {
        reset();
        // Even pairs time ours first and odd pairs time bare first, so a drift or a cache warmed
        // by the first of the two does not always favour the same side. With three runs the order
        // is ours-bare, bare-ours, ours-bare.
        if (i % 2 == 0) {
            p.ours << millis(ours);
            p.bare << millis(bare);
        } else {
            p.bare << millis(bare);
            p.ours << millis(ours);
        }
    }
    return p;
}

// The mailers' reads, as both programs run them.
QStringList mailerStatements()
{
    QStringList statements;
    // The managers' read. The conditions on address, switch and frequency match what addPeople
    // fills in, so its 40 managers pass them.
    statements << QStringLiteral(
        "select GestorContrato.Ano, GestorContrato.Entidade, GestorContrato.Contrato, GestorContrato.Responsavel, "
        "GestorContrato.DataUEmail, Responsaveis.Email, Responsaveis.EnviaEmail, Responsaveis.FreqEmail "
        "from GestorContrato, Responsaveis where (GestorContrato.Responsavel = Responsaveis.Responsavel) and "
        "(Responsaveis.Email is not null) and (Responsaveis.EnviaEmail = 'S') and (Responsaveis.FreqEmail is not null)");
    statements << QStringLiteral(
        "select ContatoReg.Ano, ContatoReg.Contrato, ContatoReg.Entidade, ContatoReg.Contato, Contatos.Email "
        "from ContatoReg, Registro, Contatos where (Contatos.Email is not null) and (ContatoReg.Contato = Contatos.Nome) "
        "and (ContatoReg.Entidade = Contatos.Entidade) and (ContatoReg.Ano = Registro.Ano) and "
        "(ContatoReg.Contrato = Registro.Contrato) and (ContatoReg.Entidade = Registro.Entidade)");
    statements << QStringLiteral("select P.* from Parametriza P, Registro R where (P.Ano = R.Ano) and "
                                 "(P.Contrato = R.Contrato) and (P.Entidade = R.Entidade)");
    statements << QStringLiteral("select Gerente, EmailGestor, Unidade From UnidadeNegocio where "
                                 "(EnviaEmailGestor = 'S') and (EmailGestor is not null)");
    // The grouped sums come from the program's own helper, so this baseline follows any change
    // made there.
    for (const QString& read : groupedSumStatements())
        statements << read;
    return statements;
}

void runStatements(const QSqlDatabase& db, const QVector<AlertSelection::Statement>& alertStatements)
{
    for (const AlertSelection::Statement& st : alertStatements) {
        // A list can come back with no SQL, which means there is nothing to run for it.
        if (st.sql.isEmpty())
            continue;
        QSqlQuery list(db);
        // Set before the query runs, so the driver need not cache rows that are read once from
        // first to last.
        list.setForwardOnly(true);
        list.prepare(st.sql);
        // The parameter names are stored without their colon, which is added here to form the
        // placeholder: key "x" binds ":x".
        for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
            list.bindValue(QLatin1Char(':') + it.key(), it.value());
        // The rows are read to the end, because the program pays for fetching them as well as for
        // executing. A failing list is reported and the others still run.
        if (list.exec())
            readRows(list);
        else
            QTextStream(stderr) << "SQL falhou: " << list.lastError().text() << "\n";
    }
}

// The alerts program's pass over the database as its walk gives it each time: the opening, the
// selection, the payment days, the renewals and the mail run with this database's settings, lists
// in the body ("T"), through the SMTP peer.
int alertsProgramBench(const BenchOptions& o, QTextStream& out, QSqlDatabase db, const QString& path,
                       const MailPeers::Certificate& certificate, MailPeers::SmtpPeer& smtp, const QString& admin,
                       const QDate& today)
{
    QDir().mkpath(AlertListFolder::path());
    AlertsDataModule dm;
    AlertsOpening opening;
    QStringList log, errors;
    auto tell = [&log](const QString& message) { log << message; };
    QSqlQuery q(db);
    // Switches the body or attachment mode in the database itself, since the pass takes its
    // settings from there and not from arguments.
    auto setFileType = [&](const QString& tipo) {
        return exec(q, QStringLiteral("UPDATE CONFIGURA SET MODOSERVE = 'SMTP', TIPOARQENVIA = ?"), {tipo});
    };
    VerificaAlertas pass({certificate.cert, [] { return true; }});
    auto runPass = [&] {
        // The opening is kept outside the lambda so that the code after the first pass can tell a
        // database that did not open from a pass that sent nothing.
        opening = dm.abrebase(path, DatabaseCredentials::fromSettings(nullptr), tell);
        if (opening.falha)
            return;
        AlertPassContext context{dm,
                                 opening,
                                 QString(),
                                 AlertBoxes{},
                                 tell,
                                 [](const QString&) {},
                                 [&errors](const QString& line) { errors << line; },
                                 [] { return false; }};
        pass.run(context);
    };
    // The messages and errors are cleared with the dates, so the error count printed later belongs
    // to the last measured pass and not to the sum of them.
    auto reset = [&] {
        log.clear();
        errors.clear();
        resetDates(db);
    };
    if (!setFileType(QStringLiteral("T")))
        return 1;

    // One pass first, untimed: the messages it sends are the ones the bare side sends again.
    reset();
    // The peer's list keeps growing through the whole program. Its size before the pass marks
    // where this pass's messages start, and mid() takes the rest.
    const qsizetype before = smtp.messages().size();
    runPass();
    const QList<QJsonObject> messages = smtp.messages().mid(before);
    if (opening.falha || messages.isEmpty()) {
        QTextStream(stderr) << "O programa de alertas não enviou nada:\n" << log.join(QLatin1Char('\n')) << "\n";
        return 1;
    }
    QHash<QString, int> byRecipient;
    for (const QJsonObject& m : messages)
        ++byRecipient[m.value(QStringLiteral("rcptTos")).toArray().at(0).toString().section(QLatin1Char('@'), 0, 0)
                        .remove(QRegularExpression(QStringLiteral("[0-9]+$")))];

    // Bare: the statements of the selection (this program's lists, no suspended list), the payment
    // days, the apostilles' marking and list, the mailers' reads, and the same messages sent alone.
    dm.TblConfigura->first();
    // Read from the opened database, so the bare statements use the thresholds the pass itself
    // finds there; defaults stand in when none can be read.
    const AlertThresholds t = readAlertThresholds(*dm.TblConfigura).value_or(AlertThresholds{});
    AlertSelectionOptions options;
    options.suspendedList = false;
    options.renewalsByEndDate = true;
    const AlertSelection selection(dm.alertLists(), dm.connectionName(), options);
    QVector<AlertSelection::Statement> alertStatements;
    // qMostraCS is left out here to agree with suspendedList = false above, and the two lists
    // below are added for this program. A change to the options needs the matching change here.
    for (const char* list : kLists)
        if (QLatin1String(list) != QLatin1String("qMostraCS"))
            alertStatements << selection.statementFor(QLatin1String(list), t, today);
    for (const char* list : {"qMostraCI", "qMostraInd"})
        alertStatements << selection.statementFor(QLatin1String(list), t, today);
    QStringList statements = mailerStatements();
    statements << QStringLiteral("select first 1 * from CONFIGURA")
               << QStringLiteral("select ANO, CONTRATO, ENTIDADE, DIABASEPAGTO, DIASANTES, UNIDADENEGOCIO, VLINICIAL "
                                 "from Registro where (DIABASEPAGTO is not null)")
               << QStringLiteral("select Ano, Contrato, Entidade, DtInicio, DtFinal, UnidadeNegocio, Tipo "
                                 "from Registro where (GA = 'S') order by Ano, Contrato, Entidade");
    // The same host, account and administrator that main writes into CONFIGURA, so both sides log
    // in to the same peer in the same way.
    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = smtp.port();
    settings.user = QStringLiteral("remetente");
    settings.password = QStringLiteral("certa");
    settings.adminAddress = admin;
    settings.caFile = certificate.cert;

    const Pair whole = measureFromReset(
        o.runs, reset, runPass, [&] {
            // The walk opens the database again at each pass: its connection is looked up each time.
            const QSqlDatabase passDb = QSqlDatabase::database(dm.connectionName(), false);
            runStatements(passDb, alertStatements);
            // Runs before the reads because the last of the statements selects the contracts with
            // GA = 'S', the mark this step is there to set.
            GeraApostilamento(dm.connectionName(), today, nullptr);
            readAll(passDb, statements);
            resendAlone(settings, admin, messages);
        });
    out << "Alerts program pass, lists in the body (" << messages.size() << " mails:";
    for (auto it = byRecipient.cbegin(); it != byRecipient.cend(); ++it)
        out << " " << it.value() << " " << it.key();
    out << "; " << errors.size() << " errors)\n";
    out << "  our pass:                             " << range(whole.ours) << "\n";
    out << "  bare statements + SMTP sends alone:   " << range(whole.bare) << "\n";
    out << "  ratio our/bare (median of pairs):     " << QString::number(whole.ratio(), 'f', 3) << "   (target <= 1.5)\n";
    if (!errors.isEmpty())
        out << "  first error: " << errors.first() << "\n";

    // The bare side has no PDF counterpart, so from here on plain times are reported without a
    // ratio. The switch comes after the text figures because it changes the database for the
    // passes that follow.
    if (!setFileType(QStringLiteral("P")))
        return 1;
    QVector<double> pdfRuns;
    qsizetype pdfMails = 0;
    for (int i = 0; i < o.runs; ++i) {
        reset();
        // Marks where this run's mails start in the peer's list; pdfMails is overwritten each time
        // and ends with the count of the last run.
        const qsizetype from = smtp.messages().size();
        pdfRuns << millis(runPass);
        pdfMails = smtp.messages().size() - from;
    }
    out << "  PDF lists attached, our pass:         " << range(pdfRuns) << " (" << pdfMails << " mails)\n";
    return 0;
}

} // namespace

// Long on purpose: one measured script, from the generated database through both programs' runs to the figures.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is being built, so this has to come first.
    // It lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    // Set before parse, so that it serves as the default and --runs can replace it.
    o.runs = 3;
    const QString usage = QStringLiteral("Uso: bench_mailrun [--program velmora|brevalto] [--contracts N] [--payments N] "
                                         "[--seed S] [--runs R] [--database CAMINHO] [--regenerate]");
    QStringList args = app.arguments();
    QString program = QStringLiteral("velmora");
    // The option is taken out of the list before BenchOptions sees it. Index 0 is the program's
    // own name, hence the test for more than 0. When --program is the last argument, value() gives
    // an empty string, qMin removes one entry instead of two, and the check below prints the
    // usage.
    if (const qsizetype at = args.indexOf(QStringLiteral("--program")); at > 0) {
        program = args.value(at + 1);
        args.remove(at, qMin<qsizetype>(2, args.size() - at));
    }
    if ((program != QLatin1String("velmora") && program != QLatin1String("brevalto")) || !o.parse(args, usage)) {
        QTextStream(stderr) << usage << "\n";
        return 2;
    }
    QTextStream out(stdout);
    if (!o.ensureDatabase(out))
        return 1;
    // Holds the database copy, the certificate and the ini file, and is deleted with its contents
    // when main returns.
    QTemporaryDir home;
    qputenv("VELMORA_HOME", home.path().toUtf8());
    const QString copy = home.filePath(QStringLiteral("VELMORA.FDB"));
    // The work is done on a copy, because people, settings and sent dates are written during the
    // runs; the generated database stays as it was for the next start.
    if (!QFile::copy(o.databasePath(), copy)) {
        QTextStream(stderr) << "Não foi possível copiar " << o.databasePath() << "\n";
        return 1;
    }
    // QFile::copy carries over the permissions of the source, so a read-only database would
    // otherwise give a copy that cannot be written.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const MailPeers::Certificate certificate =
        MailPeers::makeCertificate(home.path(), QStringLiteral("servidor"), QStringLiteral("127.0.0.1"));
    MailPeers::SmtpPeer smtp;
    if (certificate.cert.isEmpty() || !smtp.start(certificate, QStringLiteral("remetente"), QStringLiteral("certa"))) {
        QTextStream(stderr) << "Servidor SMTP de teste não iniciou\n";
        return 1;
    }
    // Gives the program's own sender the certificate to check the peer against. The bare side gets
    // it directly through settings.caFile.
    QFile ini(home.filePath(QStringLiteral("Pele.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Email]\r\nCertificadoCA=servidor.pem\r\n");
    ini.close();

    const QDate today = o.generator.reference;
    // The clock stands at nine on the generator's reference date, so the alerts that fall due
    // depend on the generated data and not on the day the benchmark is run.
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    SilentPrompter prompter;
    // The pointer is to a local of main, so the prompter has to stay alive for as long as anything
    // may ask through it.
    Prompter::setInstance(&prompter);
    TDM dm;
    TDM2 dm2;
    QString error;
    const DatabaseCredentials account = DatabaseCredentials::fromSettings(nullptr);
    if (!dm.connectTo(copy, account, &error) || !dm2.connectTo(copy, account, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    QSqlDatabase db = dm.database();
    QSqlQuery q(db);
    const QString admin = QStringLiteral("admin@velmora.test");
    // Ticks the mailers and sets their frequencies to 0. The peer's port is bound as a value
    // because it is known only once the peer has started.
    if (!exec(q, QStringLiteral("UPDATE CONFIGURA SET AVISO1 = 30, AVISO2 = 30, AVISO3 = 30, AVISO4 = 30, TEMPOINDICA = 10, "
                                "ANTECEDENF = 10, MANTEMAVISO = 14, GERAAPOSTILAMENTO = 'S', HOST = '127.0.0.1', PORT = ?, "
                                "USEDID = 'remetente', PASSWORD = 'certa', EMAILADMI = ?, ENVIAEMAIL = 'S', "
                                "FREQUENCIAEMAIL = 0, ENVIAEMAILADMIN = 'S', FREQUENCIAADMIN = 0, ENVIAEMAILGERENTE = 'S', "
                                "FREQUENCIAGERENTE = 0, TEXTOEMAIL = NULL"),
              {smtp.port(), admin})
        || !addPeople(db))
        return 1;
    exec(q, QStringLiteral("SELECT COUNT(*) FROM REGISTRO"));
    q.next();
    out << "Database " << o.databasePath() << ": " << q.value(0).toLongLong() << " contracts; " << o.runs << " runs each\n\n";
    // The alerts program opens the database by its own route, so it branches off before the main
    // program's lists are built.
    if (program == QLatin1String("brevalto")) {
        const int code = alertsProgramBench(o, out, db, copy, certificate, smtp, admin, today);
        Clock::setFixed({});
        return code;
    }

    // The same numbers as in the UPDATE of CONFIGURA above, here for the selection. The two must
    // be changed together, or the lists and the settings of the run would disagree.
    AlertThresholds t;
    t.aviso1 = t.aviso2 = t.aviso3 = t.aviso4 = 30;
    t.tempoIndica = 10;
    t.antecedeNF = 10;
    t.mantemAviso = 14;
    t.geraApostilamento = true;
    QueryDataset qRegistro;
    qRegistro.setConnectionName(dm.connectionName());
    const AlertDatasets lists = contractModuleLists(dm, dm2, &qRegistro);
    AlertSelection selection(lists, dm.connectionName());
    // These three calls fill the data sets that the runs are given as in.sets. They are made once
    // and outside the timing, while the bare side times the same lists' statements.
    selection.mostravencido(t, today);
    selection.GeraAlertaPagamento(t, today);
    selection.openRenewals(t, today);

    SharedState state;
    state.ConfigModoServe = QStringLiteral("SMTP");
    MainMail mainMail(state, dm2, &prompter);
    // Replaces the dispatcher's connection check with a fixed yes, since the peer is on this
    // machine and no network is needed.
    mainMail.dispatcher().isConnected = [] { return true; };
    MainAlertMailSender mainSender(state, mainMail);
    // Wraps the real sender, so the timed run still goes through the program's own path to the
    // peer.
    KeepingSender sender(mainSender);

    QSet<int> every;
    for (int k = 1; k <= 16; ++k)
        every << k;
    // Where the time goes: the mailers commit each date and log row on its own.
    auto nextTransaction = [&db] {
        // Reads the database-wide transaction counter; two readings subtracted give the number
        // started in between. A failed read gives 0.
        QSqlQuery m(db);
        return m.exec(QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")) && m.next() ? m.value(0).toLongLong()
                                                                                                 : 0;
    };
    qint64 transactions = 0;
    auto run = [&](bool pdf) {
        const qint64 before = nextTransaction();
        // The guard fires when the lambda returns, after the mail run has ended, so the second
        // reading takes in all its commits without a separate step after the return.
        const auto counted = qScopeGuard([&] { transactions = nextTransaction() - before; });
        // The settings row is read again for each run, because resetDates has just cleared its
        // dates and an older record would still carry the previous ones.
        exec(q, QStringLiteral("SELECT * FROM CONFIGURA"));
        q.next();
        ProgramMailRunInputs in(sender);
        in.connectionName = dm.connectionName();
        in.gates = MailRunGateOptions::main(QStringLiteral("A"));
        in.settings = MailRunSettings::fromRecord(q.record());
        in.today = today;
        in.sets = lists;
        in.tickedKinds = every;
        in.greeting = {QStringLiteral("Prezado(a),")};
        // attachLists and fileType go together: true with "P" for PDF files, false with "T" for
        // text in the body.
        in.attachLists = pdf;
        in.fileType = pdf ? QStringLiteral("P") : QStringLiteral("T");
        in.geraApostilamento = true;
        in.tell = [](const QString& text) { QTextStream(stderr) << text << "\n"; };
        return runProgramMailRun(in);
    };

    // Bare: the statements the run reads and the sends of the same messages.
    QVector<AlertSelection::Statement> alertStatements;
    for (const char* list : kLists)
        alertStatements << selection.statementFor(QLatin1String(list), t, today);
    const QStringList statements = mailerStatements();

    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = smtp.port();
    settings.user = QStringLiteral("remetente");
    settings.password = QStringLiteral("certa");
    settings.adminAddress = admin;
    settings.caFile = certificate.cert;

    // Both are filled by the timed run and read outside it: the result for the printed counts, the
    // mails for the bare side.
    MailRunResult last;
    QList<AlertMail> messages;
    const Pair whole = measureFromReset(
        o.runs, [&] { resetDates(db); },
        [&] {
            // The sender appends, so without this the bare side would repeat the mails of all the
            // runs so far: after the warm-up and one timed run, twice as many as one run sends.
            sender.sent.clear();
            sender.sendingMs = 0;
            last = run(false);
            // In odd pairs the bare side runs first and uses the mails of the previous pair. They
            // serve equally well, because the reset makes each run send the same ones.
            messages = sender.sent;
        },
        [&] {
            runStatements(db, alertStatements);
            readAll(db, statements);
            // The list shares its data with sender.sent; as_const keeps the loop from making a
            // deep copy inside the timed part.
            for (const AlertMail& mail : std::as_const(messages)) {
                CurlTransport::SmtpMessage m;
                m.fromAddress = admin;
                m.fromName = QString::fromLatin1(MailText::ProductName);
                m.replyTo = admin;
                // The administrator is put ahead of the mail's own recipients, so a mail to two
                // people goes out with three envelope addresses.
                m.recipients = QStringList{admin} + mail.recipients;
                m.subject = mail.subject;
                // The body goes through the same conversion helpers as the program uses, so the
                // cost of building the HTML falls on the bare side too.
                m.htmlLatin1 = MailText::latin1Html(MailDispatcher::smtpBody(mail.text()));
                CurlTransport::sendSmtp(settings, m);
            }
        });
    // Printed before the PDF loop, which overwrites last with its own results.
    out << "Mail run, text inline (" << last.managers.sent << " managers, " << last.contacts.sent << " contacts, "
        << last.administrator.sent << " administrator, " << last.units.sent << " units; " << last.managers.failed
        + last.contacts.failed + last.administrator.failed + last.units.failed << " failed)\n";
    out << "  our run:                              " << range(whole.ours) << "\n";
    out << "  bare statements + SMTP sends alone:   " << range(whole.bare) << "\n";
    // Reset at the start of each run, so this is the share of the last text run alone. The rest of
    // that run went on reading, composing and recording.
    out << "  of which in the program's sender:     " << QString::number(sender.sendingMs, 'f', 1) << " ms (last run)\n";
    out << "  transactions started during the run:  " << transactions << "\n";
    out << "  ratio our/bare (median of pairs):     " << QString::number(whole.ratio(), 'f', 3) << "   (target <= 1.5)\n";
    QVector<double> pdfRuns;
    for (int i = 0; i < o.runs; ++i) {
        resetDates(db);
        // The reset stays outside the timer, as in the paired runs, and again lets each run find
        // its mails due.
        pdfRuns << millis([&] { last = run(true); });
    }
    out << "  PDF attachments, our run:             " << range(pdfRuns) << " (" << last.administrator.sent + last.units.sent
        << " digests)\n";
    // An empty date-time releases the fixed clock before the program ends.
    Clock::setFixed({});
    return 0;
}
