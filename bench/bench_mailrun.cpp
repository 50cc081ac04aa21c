// bench_mailrun: the main program's mail run (managers, contacts, administrator and unit digests)
// with every kind ticked and every mailer due, text lists inline, through an SMTP server over TLS on
// 127.0.0.1, against the statements it runs bare plus the SMTP sends alone of the same messages;
// the same run with PDF attachments beside it.
//
//   bench_mailrun [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--regenerate]

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "MailPeers.h"
#include "Prompter.h"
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
#include <QScopeGuard>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace bench;

namespace {

class SilentPrompter : public Prompter {
public:
    void information(const QString&, const QString&) override {}
    void warning(const QString& text, const QString&) override { QTextStream(stderr) << text << "\n"; }
    void error(const QString& text, const QString&) override { QTextStream(stderr) << text << "\n"; }
    bool confirm(const QString&, const QString&) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// Keeps what the run sent, so that the same messages can be sent again bare.
struct KeepingSender : AlertMailSender {
    AlertMailSender& inner;
    QList<AlertMail> sent;
    double sendingMs = 0;
    explicit KeepingSender(AlertMailSender& s)
        : inner(s)
    {
    }
    AlertMailOutcome send(const AlertMail& mail) override
    {
        AlertMailOutcome outcome;
        sendingMs += millis([&] { outcome = inner.send(mail); });
        if (outcome.sent)
            sent << mail;
        return outcome;
    }
};

const char* const kLists[] = {"qMostraCV", "QMostraEV", "QMostraVGV", "qMostraCA", "qMostraEA", "QMostraVG",
                              "qMostraRecurso", "qMostraRecursoI", "qMostraPG", "qPrograma", "qMostraCS",
                              "qDocNao", "qMostraRenova"};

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
    QSqlQuery q(db);
    db.transaction();
    bool ok = exec(q, QStringLiteral("DELETE FROM GESTORCONTRATO")) && exec(q, QStringLiteral("DELETE FROM CONTATOREG"))
              && exec(q, QStringLiteral("DELETE FROM PARAMETRIZA"));
    for (int i = 0; ok && i < 40; ++i)
        ok = exec(q, QStringLiteral("UPDATE OR INSERT INTO RESPONSAVEIS (RESPONSAVEL, EMAIL, ENVIAEMAIL, FREQEMAIL) "
                                    "VALUES (?, ?, 'S', 7) MATCHING (RESPONSAVEL)"),
                  {QStringLiteral("Gestor %1").arg(i), QStringLiteral("gestor%1@velmora.test").arg(i)});
    QSqlQuery keys(db);
    ok = ok && keys.exec(QStringLiteral("SELECT ANO, CONTRATO, ENTIDADE FROM REGISTRO"));
    QSet<QString> entities;
    int n = 0;
    while (ok && keys.next()) {
        const QVariantList key{keys.value(0), keys.value(1), keys.value(2)};
        const QString entity = keys.value(2).toString();
        const QString contact = QStringLiteral("Contato ") + QString::number(qHash(entity) % 100000);
        if (!entities.contains(entity)) {
            entities.insert(entity);
            ok = exec(q, QStringLiteral("UPDATE OR INSERT INTO CONTATOS (NOME, ENTIDADE, EMAIL) VALUES (?, ?, ?) "
                                        "MATCHING (NOME, ENTIDADE)"),
                      {contact, entity, QStringLiteral("contato%1@velmora.test").arg(entities.size())});
        }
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
    ok = ok && exec(q, QStringLiteral("UPDATE UNIDADENEGOCIO SET EMAILGESTOR = 'unidade@velmora.test', ENVIAEMAILGESTOR = 'S'"));
    return ok ? db.commit() : (db.rollback(), false);
}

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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    o.runs = 3;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_mailrun [--contracts N] [--payments N] [--seed S] "
                                                 "[--runs R] [--database CAMINHO] [--regenerate]")))
        return 2;
    QTextStream out(stdout);
    if (!o.ensureDatabase(out))
        return 1;
    QTemporaryDir home;
    qputenv("VELMORA_HOME", home.path().toUtf8());
    const QString copy = home.filePath(QStringLiteral("VELMORA.FDB"));
    if (!QFile::copy(o.databasePath(), copy)) {
        QTextStream(stderr) << "Não foi possível copiar " << o.databasePath() << "\n";
        return 1;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const MailPeers::Certificate certificate =
        MailPeers::makeCertificate(home.path(), QStringLiteral("servidor"), QStringLiteral("127.0.0.1"));
    MailPeers::SmtpPeer smtp;
    if (certificate.cert.isEmpty() || !smtp.start(certificate, QStringLiteral("remetente"), QStringLiteral("certa"))) {
        QTextStream(stderr) << "Servidor SMTP de teste não iniciou\n";
        return 1;
    }
    QFile ini(home.filePath(QStringLiteral("Pele.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Email]\r\nCertificadoCA=servidor.pem\r\n");
    ini.close();

    const QDate today = o.generator.reference;
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    SilentPrompter prompter;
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
    selection.mostravencido(t, today);
    selection.GeraAlertaPagamento(t, today);
    selection.openRenewals(t, today);

    SharedState state;
    state.ConfigModoServe = QStringLiteral("SMTP");
    MainMail mainMail(state, dm2, &prompter);
    mainMail.dispatcher().isConnected = [] { return true; };
    MainAlertMailSender mainSender(state, mainMail);
    KeepingSender sender(mainSender);

    QSet<int> every;
    for (int k = 1; k <= 16; ++k)
        every << k;
    // Where the time goes: the mailers commit each date and log row on its own.
    auto nextTransaction = [&db] {
        QSqlQuery m(db);
        return m.exec(QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")) && m.next() ? m.value(0).toLongLong()
                                                                                                 : 0;
    };
    qint64 transactions = 0;
    auto run = [&](bool pdf) {
        if (!resetDates(db))
            return MailRunResult{};
        const qint64 before = nextTransaction();
        const auto counted = qScopeGuard([&] { transactions = nextTransaction() - before; });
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
    QStringList statements;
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
    for (const QString& read : groupedSumStatements())
        statements << read;

    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = smtp.port();
    settings.user = QStringLiteral("remetente");
    settings.password = QStringLiteral("certa");
    settings.adminAddress = admin;
    settings.caFile = certificate.cert;

    MailRunResult last;
    QList<AlertMail> messages;
    const Pair whole = measure(
        o.runs,
        [&] {
            sender.sent.clear();
            sender.sendingMs = 0;
            last = run(false);
            messages = sender.sent;
        },
        [&] {
            for (const AlertSelection::Statement& st : std::as_const(alertStatements)) {
                QSqlQuery list(db);
                list.setForwardOnly(true);
                list.prepare(st.sql);
                for (auto it = st.params.cbegin(); it != st.params.cend(); ++it)
                    list.bindValue(QLatin1Char(':') + it.key(), it.value());
                if (list.exec())
                    readRows(list);
                else
                    QTextStream(stderr) << "SQL falhou: " << list.lastError().text() << "\n";
            }
            readAll(db, statements);
            for (const AlertMail& mail : std::as_const(messages)) {
                CurlTransport::SmtpMessage m;
                m.fromAddress = admin;
                m.fromName = QString::fromLatin1(MailText::ProductName);
                m.replyTo = admin;
                m.recipients = QStringList{admin} + mail.recipients;
                m.subject = mail.subject;
                m.htmlLatin1 = MailText::latin1Html(MailDispatcher::smtpBody(mail.text()));
                CurlTransport::sendSmtp(settings, m);
            }
        });
    out << "Mail run, text inline (" << last.managers.sent << " managers, " << last.contacts.sent << " contacts, "
        << last.administrator.sent << " administrator, " << last.units.sent << " units; " << last.managers.failed
        + last.contacts.failed + last.administrator.failed + last.units.failed << " failed)\n";
    out << "  our run:                              " << range(whole.ours) << "\n";
    out << "  bare statements + SMTP sends alone:   " << range(whole.bare) << "\n";
    out << "  of which in the program's sender:     " << QString::number(sender.sendingMs, 'f', 1) << " ms (last run)\n";
    out << "  transactions started during the run:  " << transactions << "\n";
    out << "  ratio our/bare (median of pairs):     " << QString::number(whole.ratio(), 'f', 3) << "   (target <= 1.5)\n";
    QVector<double> pdfRuns;
    for (int i = 0; i < o.runs; ++i)
        pdfRuns << millis([&] { last = run(true); });
    out << "  PDF attachments, our run:             " << range(pdfRuns) << " (" << last.administrator.sent + last.units.sent
        << " digests)\n";
    Clock::setFixed({});
    return 0;
}
