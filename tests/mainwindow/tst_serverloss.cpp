#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/DatabaseCreator.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDate kToday(2026, 3, 10);

// A database on the Firebird server the tests share, open to the server's own user, with the
// administrator "gestor" and one contract.
struct ServerDatabase {
    QTemporaryDir dir{QStringLiteral("/tmp/velmora-server-XXXXXX")};
    QString location;

    bool make(const QString& host)
    {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                              | QFile::WriteOther | QFile::ExeOther);
        const QString file = dir.filePath(QStringLiteral("server.fdb"));
        if (!QFile::copy(TestDatabase::templatePath(), file))
            return false;
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
        location = host + QLatin1Char(':') + file;
        bool ok = false;
        {
            QSqlDatabase db = Database::open(QStringLiteral("seed"), location, DatabaseCredentials::fromSettings(nullptr));
            QSqlQuery q(db);
            ok = db.isValid() && DatabaseCreator::addAdministrator(db, QStringLiteral("gestor"), QStringLiteral("Senha 1"))
                 && q.exec(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) VALUES ('gestor', 'Secretaria de Obras')"));
        }
        Database::close(QStringLiteral("seed"));
        return ok && contract(QStringLiteral("014/2026"));
    }
    // Another workstation stores a contract.
    bool contract(const QString& number)
    {
        bool ok = false;
        {
            QSqlDatabase db = Database::open(QStringLiteral("other"), location, DatabaseCredentials::fromSettings(nullptr));
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, DTINICIO, DTFINAL, ATIVO, UNIDADENEGOCIO) "
                                     "VALUES (2026, ?, 'Construtora Horizonte Ltda', ?, ?, 0, 'Secretaria de Obras')"));
            q.addBindValue(number);
            q.addBindValue(QDate(2026, 1, 15));
            q.addBindValue(QDate(2026, 12, 31));
            ok = db.isValid() && q.exec();
        }
        Database::close(QStringLiteral("other"));
        return ok;
    }
    // Drops every attachment and refuses new ones, as a stopped server does, without touching
    // the server other work shares; "-online" brings it back.
    void gfix(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("gfix"), args + QStringList{location});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
};

QString text(QWidget& w, const char* name)
{
    auto* l = w.findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<none>");
}

} // namespace

class TestServerLoss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    }
    void cleanup()
    {
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }

    // The main window on a contract while the database goes away and comes back: the count and
    // the look-ups of its page tell the loss once and show no 0 meanwhile; the next action after
    // the return works on the same window.
    void countsTellTheLossOnceAndRecover()
    {
        const QString host = qEnvironmentVariable("VELMORA_TEST_FB_SERVER");
        if (host.isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("CI must run the server test: scripts/test.sh starts a server and sets VELMORA_TEST_FB_SERVER");
            QSKIP("VELMORA_TEST_FB_SERVER is not set (scripts/test.sh starts a server and sets it)");
        }
        ServerDatabase server;
        QVERIFY(server.make(host));
        Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + server.location,
                           QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
        IniFile ini(inst.ini);
        Session session(DatabaseCredentials::fromSettings(&ini));
        {
            MainWindow w(session, ini);
            w.resize(1280, 720);
            startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("Senha 1"));
            w.show();
            QCoreApplication::processEvents();
            QWidget& page = *w.Notebook1()->widget(0);
            QCOMPARE(text(page, "lblCONTRATO"), QStringLiteral("014/2026"));
            QCOMPARE(text(page, "Label97"), QStringLiteral("1"));
            QVERIFY(m_prompter.texts().isEmpty());

            server.gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")});
            // The server drops the attachments a moment after the shutdown is ordered.
            QTRY_VERIFY_WITH_TIMEOUT((w.refreshDisplay(), !m_prompter.texts().isEmpty()), 10000);
            QCOMPARE(m_prompter.texts(), QStringList{Database::connectionLostText()});
            QCOMPARE(text(page, "Label97"), QStringLiteral("1"));
            // Still down: a second action says nothing more.
            w.refreshDisplay();
            QCoreApplication::processEvents();
            QCOMPARE(m_prompter.texts().size(), 1);

            server.gfix({QStringLiteral("-online")});
            QVERIFY(server.contract(QStringLiteral("015/2026")));
            w.refreshDisplay();
            QTest::qWait(50);
            QCOMPARE(text(page, "Label97"), QStringLiteral("2"));
            QCOMPARE(text(page, "lblCONTRATO"), QStringLiteral("014/2026"));
            QCOMPARE(w.state().ContratoAtual, QStringLiteral("014/2026"));
            QCOMPARE(m_prompter.texts().size(), 1);
        }
    }

private:
    ScriptedPrompter m_prompter;
};

QTEST_MAIN(TestServerLoss)
#include "tst_serverloss.moc"
