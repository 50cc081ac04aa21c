// The main window's alert commands: start-up alerts, the renewals notice and the list of contracts
// with incomplete data, on a real database through the real start-up.
#include "Screenshot.h"
#include "AlertCommands.h"
#include "LoginFixture.h"
#include "MainWindow.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "startup/LoginWindow.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QDate kToday(2026, 3, 20);


// Runs `onModal` on the next modal window named `name` that opens, then presses Esc on it.
void whenModalOpens(const QString& name, std::function<void(QWidget*)> onModal, QStringList* seen)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, name, onModal, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name)
            return;
        timer->stop();
        timer->deleteLater();
        *seen << modal->objectName();
        onModal(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    timer->start();
}

} // namespace

class TestAlertCommands : public QObject {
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
        Prompter::setInstance(nullptr);
        Clock::setFixed({});
    }
    void startupRunsAlertsAndRenewalsNotice();
    void noSettingsRowSaysConfigure();
    void incompleteContractsPickTheContract();
    void renewalsFromTheMenuSayWhenThereIsNone();

private:
    ScriptedPrompter m_prompter;
};

void TestAlertCommands::startupRunsAlertsAndRenewalsNotice()
{
    TestDatabase db;
    {
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("s")));
    }
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET LEMBRETEINICIO = 'S', VERAVISOINICIO = 'S', MANTEMAVISO = 2, "
                                   "STATUSENCERRA = 'N'")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO, DTFINAL, DTAVISO, "
                                   "DIASANTES, ATIVO, DESCRICAO) VALUES (2026, '12/2026', 'Alfa', 'Sede', '2026-01-01', "
                                   "'2026-12-31', ?, 5, 0, ?)"),
                    {kToday.addDays(5), QByteArray("Renovar a loca\xe7\xe3o do pr\xe9" "dio")}));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    QStringList modals;
    QHash<QString, QString> shown;
    whenModalOpens(
        QStringLiteral("TForm156"),
        [&shown](QWidget* notice) {
            for (const char* name : {"DTAVISO", "CONTRATO", "DIASANTES", "ENTIDADE", "UNIDADENEGOCIO"})
                shown.insert(QLatin1String(name), notice->findChild<QLabel*>(QLatin1String(name))->text());
            shown.insert(QStringLiteral("DESCRICAO"),
                         notice->findChild<QPlainTextEdit*>(QStringLiteral("DESCRICAO"))->toPlainText());
            saveScreenshot(*notice, QStringLiteral("TForm156.png"));
        },
        &modals);
    whenModalOpens(QStringLiteral("TForm26"), [](QWidget*) {}, &modals);
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));

    // "Verificar alertas" ran after the notice: every list opened, so the dashboard came up.
    QCOMPARE(modals, (QStringList{QStringLiteral("TForm156"), QStringLiteral("TForm26")}));
    QCOMPARE(shown.value(QStringLiteral("CONTRATO")), QStringLiteral("12/2026"));
    QCOMPARE(shown.value(QStringLiteral("DTAVISO")), QStringLiteral("25/03/2026"));
    QCOMPARE(shown.value(QStringLiteral("DIASANTES")), QStringLiteral("5"));
    QCOMPARE(shown.value(QStringLiteral("DESCRICAO")), QStringLiteral("Renovar a locação do prédio"));
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join(QLatin1Char('|'))));
    QVERIFY(w.state().QuantidadeAlertas >= 13);
    QVERIFY(session.DM()->qMostraRenova->isOpen());
    QCOMPARE(session.DM()->qMostraRenova->recordCount(), 1);
    QVERIFY(w.action(QStringLiteral("Verificar alertas"))->isEnabled());
}

void TestAlertCommands::noSettingsRowSaysConfigure()
{
    TestDatabase db;
    {
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("s")));
    }
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM CONFIGURA")));
    QVERIFY(session.DM2()->dataset(QStringLiteral("TblConfigura"))->refresh());
    m_prompter.clear();
    w.action(QStringLiteral("Verificar alertas"))->trigger();
    QCOMPARE(m_prompter.texts(), (QStringList{QStringLiteral("Configure exibição."), QStringLiteral("Nenhum alerta para mostrar")}));
}

void TestAlertCommands::incompleteContractsPickTheContract()
{
    TestDatabase db;
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO) "
                                   "VALUES (2025, '3/2025', 'Beta', 'Outra', '2025-01-01')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, UNIDADENEGOCIO, DTINICIO, DTFINAL) "
                                   "VALUES (2025, '4/2025', 'Beta', 'Outra', '2025-01-01', '2025-12-31')")));
    Session session(DatabaseCredentials::fromSettings(nullptr));
    session.state.CaminhoBase = db.path();
    session.state.UsuarioTipo = QStringLiteral("O");  // a restricted user still sees every unit here
    QVERIFY(session.ConectaBases());
    int located = 0;
    IncompleteContractsWindow window(session, [&located] { ++located; });
    window.resize(1000, 400);
    saveScreenshot(window, QStringLiteral("TForm44.png"));
    QCOMPARE(window.rows().recordCount(), 1);
    QTableView* grid = window.grid();
    QCOMPARE(grid->model()->headerData(grid->horizontalHeader()->logicalIndex(2), Qt::Horizontal).toString(),
             QStringLiteral("Unidade Negócio"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QModelIndex cell = grid->model()->index(0, 0);
    // A double click in a view follows a press on the same cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QCOMPARE(located, 1);
    QCOMPARE(session.state.AnoAtual, 2025);
    QCOMPARE(session.state.ContratoAtual, QStringLiteral("3/2025"));
    QCOMPARE(session.state.EntidadeAtual, QStringLiteral("Beta"));
    QCOMPARE(window.result(), int(QDialog::Accepted));
    session.FechaBases();
}

QTEST_MAIN(TestAlertCommands)
#include "tst_alertcommands.moc"

// "Lembretes programados" asked from the menu with nothing due says so; at start-up it stays quiet.
void TestAlertCommands::renewalsFromTheMenuSayWhenThereIsNone()
{
    TestDatabase db;
    {
        QSqlDatabase c = db.connect();
        QVERIFY(DatabaseCreator::addAdministrator(c, QStringLiteral("gestor"), QStringLiteral("s")));
    }
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET LEMBRETEINICIO = 'N', VERAVISOINICIO = 'S', STATUSENCERRA = 'N'")));
    Installation inst({QStringLiteral("[Base Dados]"), QStringLiteral("Caminho00=") + db.path(),
                       QStringLiteral("[Atualizado]"), QStringLiteral("AcessaFTP=não")});
    IniFile ini(inst.ini);
    Session session(DatabaseCredentials::fromSettings(&ini));
    MainWindow w(session, ini);
    startAs(w, ini, QStringLiteral("gestor"), QStringLiteral("s"));
    QVERIFY2(m_prompter.texts().isEmpty(), qPrintable(m_prompter.texts().join("|")));
    w.action(QStringLiteral("Lembretes programados"))->trigger();
    QCOMPARE(m_prompter.texts(), QStringList{AlertCommands::kNoRenewals});
}
