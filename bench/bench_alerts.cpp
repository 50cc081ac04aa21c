// bench_alerts: the whole alert selection (every list, the anniversaries, the payment days and the
// renewals) through our code against the bare statements it runs, in one run with their ratio; the
// time from login to a main window ready to use, and to the start-up's alert lists in it.
//
//   bench_alerts [--contracts N] [--payments N] [--seed S] [--runs R] [--database PATH] [--regenerate]

#include "BenchOptions.h"
#include "BenchTiming.h"
#include "AlertCommands.h"
#include "MainWindow.h"
#include "WindowRegistry.h"
#include "Prompter.h"
#include "alerts/AlertSelection.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Database.h"
#include "db/DatabaseCreator.h"
#include "db/SchemaCheck.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTemporaryDir>

using namespace bench;

namespace {

// Answers every question without a window, so the start-up runs through.
class SilentPrompter : public Prompter {
public:
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void error(const QString& text, const QString&) override { QTextStream(stderr) << text << "\n"; }
    bool confirm(const QString&, const QString&) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

const char* const kLists[] = {"qMostraCV", "QMostraEV", "QMostraVGV", "qMostraCA", "qMostraEA", "QMostraVG",
                              "qMostraRecurso", "qMostraRecursoI", "qMostraPG", "qPrograma", "qMostraCI",
                              "qMostraCS", "qMostraInd", "qDocNao", "qMostraRenova"};

qint64 runBare(const QSqlDatabase& db, const QVector<AlertSelection::Statement>& statements)
{
    qint64 values = 0;
    for (const AlertSelection::Statement& s : statements) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(s.sql);
        for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!q.exec()) {
            QTextStream(stderr) << "SQL falhou: " << q.lastError().text() << "\n" << s.sql << "\n";
            return -1;
        }
        values += readRows(q);
    }
    return values;
}

} // namespace

// Long on purpose: one measured script: each alert list against its bare statement, then the login.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchOptions o;
    if (!o.parse(app.arguments(), QStringLiteral("Uso: bench_alerts [--contracts N] [--payments N] [--seed S] "
                                                 "[--runs R] [--database CAMINHO] [--regenerate]")))
        return 2;
    QTextStream out(stdout);
    const QString path = o.databasePath();
    QString error;
    if (!o.ensureDatabase(out))
        return 1;
    // The start-up writes (closing expired contracts, the apostilamento flags): it works on a copy.
    QTemporaryDir home;
    const QString copy = home.filePath(QStringLiteral("VELMORA.FDB"));
    if (!QFile::copy(path, copy)) {
        QTextStream(stderr) << "Não foi possível copiar " << path << "\n";
        return 1;
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const QDate today = o.generator.reference;
    Clock::setFixed(QDateTime(today, QTime(9, 0)));
    SilentPrompter prompter;
    Prompter::setInstance(&prompter);
    int status = 0;

    {
        TDM dm;
        TDM2 dm2;
        const DatabaseCredentials account = DatabaseCredentials::fromSettings(nullptr);
        if (!dm.connectTo(copy, account, &error) || !dm2.connectTo(copy, account, &error)) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        QSqlDatabase db = dm.database();
        // A database generated before the alert indexes gets them here, as the login adds them.
        QStringList upgradeFailures;
        SchemaCheck::addMissing(db, &upgradeFailures);
        if (!upgradeFailures.isEmpty()) {
            QTextStream(stderr) << upgradeFailures.join(QLatin1Char('\n')) << "\n";
            return 1;
        }
        QSqlQuery q(db);
        q.exec(QStringLiteral("UPDATE CONFIGURA SET AVISO1 = 30, AVISO2 = 30, AVISO3 = 30, AVISO4 = 30, TEMPOINDICA = 10, "
                              "ANTECEDENF = 10, MANTEMAVISO = 14, GERAAPOSTILAMENTO = 'S', LEMBRETEINICIO = 'S', "
                              "VERAVISOINICIO = 'N', STATUSENCERRA = 'S'"));
        q.exec(QStringLiteral("SELECT COUNT(*) FROM REGISTRO"));
        q.next();
        out << "Database " << path << ": " << q.value(0).toLongLong() << " contracts; " << o.runs << " runs each\n\n";

        AlertThresholds t;
        t.aviso1 = t.aviso2 = t.aviso3 = t.aviso4 = 30;
        t.tempoIndica = 10;
        t.antecedeNF = 10;
        t.mantemAviso = 14;
        const AlertDatasets lists = contractModuleLists(dm, dm2, nullptr);
        AlertSelection selection(lists, dm.connectionName());

        QVector<AlertSelection::Statement> bare;
        for (const char* list : kLists)
            bare << selection.statementFor(QLatin1String(list), t, today);
        bare << AlertSelection::Statement{
            QStringLiteral("select ANO, CONTRATO, ENTIDADE, DIABASEPAGTO, DIASANTES, UNIDADENEGOCIO, VLINICIAL "
                           "from Registro where (DIABASEPAGTO is not null)"),
            {}};
        int count = 0;
        const Pair whole = measure(
            o.runs,
            [&] {
                selection.mostravencido(t, today);
                selection.GeraAlertaPagamento(t, today);
                selection.openRenewals(t, today);
                count = selection.count();
            },
            [&] {
                if (runBare(db, bare) < 0)
                    status = 1;
            });
        out << "Alert selection (" << count << " lists opened and rows kept";
        for (const char* list : {"qMostraCV", "qMostraCA", "qMostraPG", "qMostraCI"})
            out << ", " << list << " " << dm.dataset(QLatin1String(list))->recordCount();
        out << ")\n";
        out << "  our code (datasets + loops):         " << range(whole.ours) << "\n";
        out << "  bare statements, every value read:   " << range(whole.bare) << "\n";
        out << "  ratio our/bare (median of pairs):    " << QString::number(whole.ratio(), 'f', 3)
            << "   (target <= 1.3)\n\n";

        // Where the time goes: each list opened on its own against its bare statement.
        out << "Per list (one run each, ms ours / bare):\n";
        for (const char* list : kLists) {
            auto* d = qobject_cast<QueryDataset*>(dm.dataset(QLatin1String(list)));
            const AlertSelection::Statement s = selection.statementFor(QLatin1String(list), t, today);
            const double ours = millis([&] {
                d->close();
                d->setSql(s.sql);
                for (auto it = s.params.cbegin(); it != s.params.cend(); ++it)
                    d->setParam(it.key(), it.value());
                d->open(Dataset::ErrorPolicy::Quiet);
            });
            const double plain = millis([&] { runBare(db, {s}); });
            out << "  " << list << ": " << d->recordCount() << " rows, " << QString::number(ours, 'f', 1) << " / "
                << QString::number(plain, 'f', 1) << "\n";
        }
        const double payments = millis([&] { selection.GeraAlertaPagamento(t, today); });
        out << "  payment days: " << dm2.dataset(QStringLiteral("TblAlertaPagto"))->recordCount() << " rows, "
            << QString::number(payments, 'f', 1) << "\n\n";

        QString password = QStringLiteral("bench-senha");
        q.exec(QStringLiteral("DELETE FROM USUARIOS WHERE NOME = 'bench'"));
        if (!DatabaseCreator::addAdministrator(db, QStringLiteral("bench"), password, &error)) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        dm.disconnectFromDatabase();
        dm2.disconnectFromDatabase();
    }

    // Login to a main window usable: the start-up (tables, settings, closing expired contracts,
    // contract list, last contract, restrictions), which leaves the alert selection (lists, payment
    // days and renewals) reading on its worker; then login to the lists handed to the window.
    QVector<double> startups;
    QVector<double> listsReady;
    for (int i = 0; i < o.runs; ++i) {
        qputenv("VELMORA_HOME", home.path().toUtf8());
        QFile ini(home.filePath(QStringLiteral("Pele.ini")));
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write(QStringLiteral("[Base Dados]\nCaminho00=%1\n[Atualizado]\nAcessaFTP=não\n").arg(copy).toUtf8());
        ini.close();
        IniFile settings(ini.fileName());
        Session session(DatabaseCredentials::fromSettings(&settings));
        MainWindow w(session, settings);
        w.runLogin = [&settings](MainWindow& mw) {
            LoginWindow login(mw.session(), settings, &mw);
            QObject::connect(&login, &LoginWindow::ready, &login, [&login] {
                login.userEdit()->setText(QStringLiteral("bench"));
                login.passwordEdit()->setText(QStringLiteral("bench-senha"));
                login.loginButton()->click();
            }, Qt::SingleShotConnection);
            login.exec();
        };
        w.EncerraProcesso = [&status] { status = 1; };
        // The start-up ends by showing the alert dashboard, which would wait for a user: the time
        // measured runs up to the moment it would appear.
        w.registry().setOpener(QStringLiteral("TForm26"), [](WindowContext&) {});
        QElapsedTimer sinceLogin;
        sinceLogin.start();
        w.startUp();
        startups << double(sinceLogin.nsecsElapsed()) / 1e6;
        while (w.alerts().startupAlertsPending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        listsReady << double(sinceLogin.nsecsElapsed()) / 1e6;
        if (w.state().UsuarioNome != QLatin1String("bench") || w.state().QuantidadeAlertas <= 0)
            status = 1;
        session.FechaBases();
    }
    out << "Login to main window usable (alerts still reading):   " << range(startups) << "   (target <= 1000 ms)\n";
    out << "Login to the start-up's alert lists in the window:    " << range(listsReady) << "   (target <= 2000 ms)\n";
    Prompter::setInstance(nullptr);
    return status;
}
