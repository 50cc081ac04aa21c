#include "AlertsProgram.h"
#include "AlertsWindow.h"
#include "BrevaltoFixture.h"
#include "FirebirdPeer.h"
#include "Installation.h"
#include "Screenshot.h"
#include "alerts/AlertListFolder.h"
#include "alerts/AlertsDataModule.h"
#include "db/DatabaseReach.h"
#include "MailPeers.h"
#include "ini/IniFile.h"

#include "paths/DataFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// What the pass saw, kept by the test: the program owns the pass and frees it with its walk when
// it ends, so nothing is read from the pass itself afterwards.
struct PassRecord {
    QStringList visitedNow()
    {
        QMutexLocker lock(&mutex);
        return visited;
    }

    QMutex mutex;
    QStringList visited;
    QStringList admins;
    QStringList failOn;
    int mailsEach = 0;   // the mails each database that passes "sends"
    int leftEach = 0;    // and those it leaves to another run
    bool hold = false;
    QSemaphore entered;
    QSemaphore release;
};

// Notes every database it is given and the administrator address it was opened with; fails on
// the databases it is told to, and can hold the walk inside a database until released.
class RecordingPass : public AlertPass {
public:
    explicit RecordingPass(PassRecord& record) : m_record(record) {}

    void run(AlertPassContext& context) override
    {
        {
            QMutexLocker lock(&m_record.mutex);
            m_record.visited << context.caminhoDataBase;
            m_record.admins << context.opening.settings.emailadministrador;
        }
        if (m_record.hold) {
            m_record.entered.release();
            m_record.release.acquire();
        }
        if (m_record.failOn.contains(context.caminhoDataBase))
            throw std::runtime_error("falha simulada no envio");
        context.mailsSent += m_record.mailsEach;
        context.mailsLeft += m_record.leftEach;
    }

private:
    PassRecord& m_record;
};

QStringList messagesOf(const QStringList& log)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d (.*)$"));
    QStringList out;
    for (const QString& line : log) {
        const auto m = stamp.match(line);
        out << (m.hasMatch() ? m.captured(1) : QStringLiteral("<unstamped> ") + line);
    }
    return out;
}

} // namespace

// The walk over the databases of Pele.ini: slots in order, one database's failure costing only
// that database, the timer armed again after every walk, no walk inside another, and the end
// waiting for the database in hand.
class TestBrevaltoWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walksSlotsInOrderAndSurvivesFailures();
    void noWalkInsideAnotherAndEndWaitsForTheDatabaseInHand();
    void databasesThatCannotBeOpenedNameTheCause();
    void serverThatStallsCostsTheDeadlineOnly_data();
    void serverThatStallsCostsTheDeadlineOnly();
};

void TestBrevaltoWalk::walksSlotsInOrderAndSurvivesFailures()
{
    TestDatabase first, skipped, throwing, last;
    for (TestDatabase* db : {&first, &skipped, &throwing, &last})
        QVERIFY(db->isValid());
    QVERIFY(setSettings(first, phpSettings(QStringLiteral("primeira@orgao.gov.br"))));
    QVERIFY(setSettings(skipped, {{QStringLiteral("EMAILADMI"), QStringLiteral("b@orgao.gov.br")},
                                  {QStringLiteral("MODOSERVE"), QStringLiteral("LOOK")}}));
    QVERIFY(setSettings(throwing, phpSettings(QStringLiteral("terceira@orgao.gov.br"))));
    QVERIFY(setSettings(last, phpSettings(QStringLiteral("ultima@orgao.gov.br"))));
    const QString unreachable = first.folder() + QStringLiteral("/nao-existe/BASE.FDB");

    Installation home(databaseSlots({{0, first.path()},
                                     {5, unreachable},
                                     {42, skipped.path()},
                                     {77, throwing.path()},
                                     {99, last.path()}},
                                    QStringLiteral("7")));
    // Lists left by an earlier run go before the first walk; a folder kept there stays.
    QVERIFY(QDir(home.dir.path()).mkpath(QStringLiteral("lembretes/guardados")));
    QFile leftOver(home.dir.filePath(QStringLiteral("lembretes/Contratos_Vencidos.txt")));
    QVERIFY(leftOver.open(QIODevice::WriteOnly));
    leftOver.close();
    IniFile ini(home.ini);
    PassRecord recorded;
    auto pass = std::make_unique<RecordingPass>(recorded);
    recorded.failOn << throwing.path();
    recorded.mailsEach = 2;
    recorded.leftEach = 1;
    AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr), std::move(pass));
    QSignalSpy finished(&program, &AlertsProgram::walkFinished);
    QCOMPARE(program.window().lastPassText(), QStringLiteral("Nenhuma verificação concluída desde o início do programa."));
    program.window().show();  // the first showing starts the walks
    QVERIFY(finished.wait(120000));

    QCOMPARE(recorded.visitedNow(), (QStringList{first.path(), throwing.path(), last.path()}));
    // Each database is mailed with its own settings.
    QCOMPARE(recorded.admins, (QStringList{QStringLiteral("primeira@orgao.gov.br"), QStringLiteral("terceira@orgao.gov.br"),
                                            QStringLiteral("ultima@orgao.gov.br")}));
    // The unreachable one and the failing pass are logged; the unusable settings are not.
    QCOMPARE(messagesOf(program.log()),
             (QStringList{QStringLiteral("Abertura de base de dados ") + unreachable + QStringLiteral(": arquivo não encontrado"),
                          QStringLiteral("Erro na verificação de alertas da base de dados %1: falha simulada no envio")
                              .arg(throwing.path())}));
    QVERIFY(QDir(DataFolder::path()).exists(QStringLiteral("alertas")));
    QCOMPARE(QDir(AlertListFolder::path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("guardados")});
    // Armed again for the interval of Pele.ini, once.
    QVERIFY(program.Timer1().isActive());
    QVERIFY(program.Timer1().isSingleShot());
    QCOMPARE(program.Timer1().interval(), 7 * 60000);
    QCOMPARE(program.window().balloonText(), QStringLiteral("Iniciando processo, abrindo base de dados..."));
    // The window tells of the walk: when it ended, its databases, the mails that went (and those
    // left to another run that was sending them) and what failed.
    const QStringList lastPass = program.window().lastPassText().split(QLatin1Char('\n'));
    QCOMPARE(lastPass.size(), 4);
    QVERIFY2(QRegularExpression(QStringLiteral("^Terminada em \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(lastPass[0]).hasMatch(),
             qPrintable(lastPass[0]));
    const QStringList walked{first.path(), unreachable, skipped.path(), throwing.path(), last.path()};
    QCOMPARE(lastPass[1], QStringLiteral("Bases de dados: ") + walked.join(QStringLiteral(", ")));
    QCOMPARE(lastPass[2], QStringLiteral("E-mails enviados: 4 (2 deixados para outra execução)"));
    QVERIFY2(lastPass[3].startsWith(QStringLiteral("Falhas: 2 (a última: %1").arg(program.log().last().left(60))), qPrintable(lastPass[3]));
    QTest::qWait(50);   // the window lays itself out again around the longer text
    saveScreenshot(program.window(), QStringLiteral("brevalto_lastpass.png"));

    // The interval box changes the next arming, not the one in hand.
    program.window().setIntervalText(QStringLiteral("3"));
    program.Edit1Exit();
    QCOMPARE(program.Timer1().interval(), 7 * 60000);
    program.Timer1().start(0);
    QVERIFY(finished.wait(120000));
    QCOMPARE(recorded.visitedNow().size(), 6);
    QCOMPARE(program.Timer1().interval(), 3 * 60000);
}

void TestBrevaltoWalk::noWalkInsideAnotherAndEndWaitsForTheDatabaseInHand()
{
    TestDatabase a, b;
    QVERIFY(setSettings(a, phpSettings(QStringLiteral("a@orgao.gov.br"))));
    QVERIFY(setSettings(b, phpSettings(QStringLiteral("b@orgao.gov.br"))));
    Installation home(databaseSlots({{0, a.path()}, {4, b.path()}}, QStringLiteral("5")));
    IniFile ini(home.ini);
    PassRecord recorded;
    auto pass = std::make_unique<RecordingPass>(recorded);
    recorded.hold = true;
    AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr), std::move(pass));
    QSignalSpy finished(&program, &AlertsProgram::walkFinished);
    QSignalSpy ended(&program, &AlertsProgram::ended);
    program.FormShow();
    QVERIFY(QTest::qWaitFor([&] { return recorded.entered.tryAcquire(); }, 120000));
    QVERIFY(program.isWalking());

    // The timer running out inside a walk starts no second one.
    program.Timer1().start(0);
    QTest::qWait(100);
    QCOMPARE(recorded.visitedNow(), QStringList{a.path()});

    // Asked to end inside the first database: it is finished, the second is not begun.
    program.end(true);
    QVERIFY(ended.isEmpty());
    recorded.release.release();
    QVERIFY(ended.wait(120000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(recorded.visitedNow(), QStringList{a.path()});
    QVERIFY(!program.Timer1().isActive());
    QVERIFY(QFile::exists(AlertsProgram::diretorio()));
}

// Each database that cannot be opened is logged with what is wrong with it, a server that does not
// answer costs the probe's deadline only, and the walk goes on to the next database.
void TestBrevaltoWalk::databasesThatCannotBeOpenedNameTheCause()
{
    TestDatabase last;
    QVERIFY(last.isValid());
    QVERIFY(setSettings(last, phpSettings(QStringLiteral("ultima@orgao.gov.br"))));
    QTemporaryDir scratch;
    const QString missing = scratch.filePath(QStringLiteral("nao-existe.fdb"));
    const QString folder = scratch.filePath(QStringLiteral("pasta.fdb"));
    QVERIFY(QDir().mkpath(folder));
    const QString text = scratch.filePath(QStringLiteral("texto.fdb"));
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const int closed = MailPeers::freePort();   // nothing listens there
    const QString refused = QStringLiteral("127.0.0.1/%1:%2").arg(closed).arg(last.path());
    FirebirdPeer dead(FirebirdPeer::Answer::NoConnection);
    QVERIFY(dead.port() > 0);
    const QString silent = dead.location(last.path());
    ShortServerDeadline deadline(1000);

    Installation home(databaseSlots({{0, missing}, {1, folder}, {2, text}, {3, refused}, {4, silent}, {5, last.path()}},
                                    QStringLiteral("7")));
    IniFile ini(home.ini);
    PassRecord recorded;
    AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr), std::make_unique<RecordingPass>(recorded));
    QSignalSpy finished(&program, &AlertsProgram::walkFinished);
    program.window().show();
    QVERIFY(finished.wait(120000));

    QCOMPARE(recorded.visitedNow(), QStringList{last.path()});
    const QString opening = QStringLiteral("Abertura de base de dados ");
    QCOMPARE(messagesOf(program.log()),
             (QStringList{opening + missing + QStringLiteral(": arquivo não encontrado"),
                          opening + folder + QStringLiteral(": o caminho é uma pasta, não um arquivo de base de dados"),
                          opening + text + QStringLiteral(": o arquivo não é uma base de dados do Firebird"),
                          opening + refused
                              + QStringLiteral(": conexão recusada pelo servidor 127.0.0.1:%1 (o Firebird não está em "
                                               "execução ou a porta está errada)")
                                    .arg(closed),
                          opening + silent + QStringLiteral(": o servidor 127.0.0.1:%1 não respondeu").arg(dead.port())}));
}

void TestBrevaltoWalk::serverThatStallsCostsTheDeadlineOnly_data()
{
    addStallingServerRows();
}

// A server that takes the connection and then stalls, whatever it sent before, is logged as not
// answering once the deadline passed, and the walk goes on to the next database.
void TestBrevaltoWalk::serverThatStallsCostsTheDeadlineOnly()
{
    QFETCH(FirebirdPeer::Answer, answer);
    TestDatabase last;
    QVERIFY(setSettings(last, phpSettings(QStringLiteral("ultima@orgao.gov.br"))));
    FirebirdPeer peer(answer);
    QVERIFY(peer.port() > 0);
    const ShortServerDeadline deadline(2000);
    Installation home(databaseSlots({{0, peer.location()}, {1, last.path()}}, QStringLiteral("7")));
    IniFile ini(home.ini);
    PassRecord recorded;
    AlertsProgram program(ini, DatabaseCredentials::fromSettings(nullptr), std::make_unique<RecordingPass>(recorded));
    QSignalSpy finished(&program, &AlertsProgram::walkFinished);
    QElapsedTimer clock;
    clock.start();
    program.window().show();
    QTRY_VERIFY_WITH_TIMEOUT(!program.log().isEmpty(), 120000);
    QVERIFY2(clock.elapsed() < deadline.ms() + 5000, qPrintable(QString::number(clock.elapsed())));
    // The walk may have ended while the log was awaited: wait() would wait for a second end.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 120000);

    QCOMPARE(messagesOf(program.log()),
             QStringList{QStringLiteral("Abertura de base de dados %1: o servidor 127.0.0.1:%2 não respondeu")
                             .arg(peer.location())
                             .arg(peer.port())});
    QCOMPARE(recorded.visitedNow(), QStringList{last.path()});
}

QTEST_MAIN(TestBrevaltoWalk)
#include "tst_brevalto_walk.moc"
