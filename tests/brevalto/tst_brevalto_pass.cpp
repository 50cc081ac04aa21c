// The alert pass of the alerts program on a real database with a fixed "today": the lists it
// selects for every unit, the renewals by end date, the payment days, the anniversaries, the
// apostilamento flags, the count on the balloon and the log lines of its failing rows.
#include "BrevaltoFixture.h"
#include "PassHarness.h"
#include "VerificaAlertas.h"

#include <QTest>

namespace {

const QDate kToday(2026, 3, 20);
const QString kEnt = QStringLiteral("Alfa Serviços Ltda");

QVariant nullValue(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

struct Contract {
    QString number;
    QString unit = QStringLiteral("Sede");
    QVariant dtInicio = QDate(2026, 1, 1);
    QVariant dtFinal = nullValue(QMetaType::QDate);
    QVariant dtAviso = nullValue(QMetaType::QDate);
    QVariant diasAntes = nullValue(QMetaType::Int);
    QVariant diaBase = nullValue(QMetaType::Int);
    int ativo = 0;
};

bool add(TestDatabase& db, const Contract& c)
{
    return db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, DTINICIO, DTFINAL, "
                                  "DTAVISO, DIASANTES, DIABASEPAGTO, ATIVO, VLINICIAL) "
                                  "VALUES (2026, ?, ?, 'Serviços', ?, ?, ?, ?, ?, ?, ?, 100)"),
                   {c.number, kEnt, c.unit, c.dtInicio, c.dtFinal, c.dtAviso, c.diasAntes, c.diaBase, c.ativo});
}

} // namespace

class TestBrevaltoPass : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectsEveryUnitByThisProgramsRules();
    void renewalWindow_data();
    void renewalWindow();
};

void TestBrevaltoPass::selectsEveryUnitByThisProgramsRules()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVariantMap settings = phpSettings(QStringLiteral("admin@orgao.gov.br"));
    settings.insert({{QStringLiteral("AVISO1"), 0}, {QStringLiteral("AVISO2"), 0}, {QStringLiteral("AVISO3"), 0},
                     {QStringLiteral("AVISO4"), 0}, {QStringLiteral("ANTECEDENF"), 0}, {QStringLiteral("TEMPOINDICA"), 5},
                     {QStringLiteral("MANTEMAVISO"), 3}, {QStringLiteral("GERAAPOSTILAMENTO"), QStringLiteral("S")}});
    QVERIFY(setSettings(db, settings));
    // Expired in two units: both are listed, as this program restricts to no user.
    QVERIFY(add(db, {QStringLiteral("VENC-SEDE"), QStringLiteral("Sede"), QDate(2026, 1, 1), kToday.addDays(-1)}));
    QVERIFY(add(db, {QStringLiteral("VENC-FILIAL"), QStringLiteral("Filial"), QDate(2026, 1, 1), kToday.addDays(-2)}));
    // Renewals: by end date only; by notice date and end date at once (listed once); out of the window.
    Contract byEnd{QStringLiteral("RENOV-FIM")};
    byEnd.dtFinal = kToday.addDays(10);
    byEnd.diasAntes = 10;
    QVERIFY(add(db, byEnd));
    Contract both{QStringLiteral("RENOV-DOIS")};
    both.dtAviso = kToday.addDays(7);
    both.dtFinal = kToday.addDays(12);
    both.diasAntes = 10;
    QVERIFY(add(db, both));
    Contract far{QStringLiteral("RENOV-LONGE")};
    far.dtFinal = kToday.addDays(14);
    far.diasAntes = 10;
    QVERIFY(add(db, far));
    // Payment days: the 20th is due today; day 0 makes no date.
    Contract pays{QStringLiteral("PAGTO")};
    pays.dtFinal = QDate(2026, 12, 31);
    pays.diaBase = 20;
    QVERIFY(add(db, pays));
    Contract zero{QStringLiteral("PAGTO-ZERO")};
    zero.dtFinal = QDate(2026, 12, 31);
    zero.diaBase = 0;
    QVERIFY(add(db, zero));
    // Multi-year, begun in an earlier year, without this year's apostilamento.
    Contract multi{QStringLiteral("APOST")};
    multi.dtInicio = QDate(2024, 5, 1);
    multi.dtFinal = QDate(2028, 1, 1);
    QVERIFY(add(db, multi));
    // Anniversaries: two days ahead is kept; 31/02 makes no date.
    for (const auto& [indicador, mesAno] : {std::pair{"IPCA", "22/03"}, std::pair{"IGPM", "31/02"}})
        QVERIFY(db.insert(QStringLiteral("INDICACONTRATO"),
                          {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("PAGTO")},
                           {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("INDICADOR"), QString::fromLatin1(indicador)},
                           {QStringLiteral("MESANO"), QString::fromLatin1(mesAno)}}));
    // Left by an earlier pass.
    QVERIFY(db.insert(QStringLiteral("ALERTAPAGTO"), {{QStringLiteral("DATA"), kToday.addDays(-30)},
                                                      {QStringLiteral("CONTRATO"), QStringLiteral("ANTIGO")}}));

    PassHarness h(kToday);
    QVERIFY(h.open(db));
    VerificaAlertas pass;
    h.run(pass);
    const AlertDatasets lists = h.dm.alertLists();

    QCOMPARE(h.column(lists.qMostraCV), (QStringList{QStringLiteral("VENC-FILIAL"), QStringLiteral("VENC-SEDE")}));
    QCOMPARE(h.column(lists.qMostraRenova), (QStringList{QStringLiteral("RENOV-DOIS"), QStringLiteral("RENOV-FIM")}));
    QCOMPARE(h.column(lists.TblAlertaPagto), QStringList{QStringLiteral("PAGTO")});
    QCOMPARE(h.column(lists.TblIndicaAux, QStringLiteral("INDICADOR")), QStringList{QStringLiteral("IPCA")});
    QCOMPARE(h.column(lists.TblIndicaAux, QStringLiteral("TEMPO")), QStringList{QStringLiteral("2")});
    QCOMPARE(h.column(lists.qRegistro), QStringList{QStringLiteral("APOST")});
    // The closed contracts are selected too, though no mail lists them.
    QVERIFY(lists.qMostraCI->isOpen());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ALERTAPAGTO")).toInt(), 0);

    // Twelve lists and the one anniversary kept.
    QCOMPARE(h.balloons, (QStringList{QStringLiteral("Verificando contratos vencidos para alertas..."),
                                      QStringLiteral("Registradss 13 ações para envio de email!"),
                                      QStringLiteral("Verificando pagamentos..."),
                                      QStringLiteral("Verificando renovações...")}));
    QCOMPARE(h.log, (QStringList{QStringLiteral("Mês/Ano indicação do contrato PAGTO "),
                                 QStringLiteral("data de pagamento inválido 0")}));
}

void TestBrevaltoPass::renewalWindow_data()
{
    QTest::addColumn<QVariant>("mantemAviso");
    QTest::addColumn<int>("daysAhead");   // end date minus DIASANTES, from today
    QTest::addColumn<bool>("listed");
    // This program reads MANTEMAVISO as stored: empty is a window of today alone.
    QTest::newRow("vazio, hoje") << nullValue(QMetaType::Int) << 0 << true;
    QTest::newRow("vazio, amanhã") << nullValue(QMetaType::Int) << 1 << false;
    QTest::newRow("vazio, ontem") << nullValue(QMetaType::Int) << -1 << false;
    QTest::newRow("2, depois de amanhã") << QVariant(2) << 2 << true;
    QTest::newRow("2, três dias atrás") << QVariant(2) << -3 << false;
}

void TestBrevaltoPass::renewalWindow()
{
    QFETCH(QVariant, mantemAviso);
    QFETCH(int, daysAhead);
    QFETCH(bool, listed);
    TestDatabase db;
    QVERIFY(db.isValid());
    QVariantMap settings = phpSettings(QStringLiteral("admin@orgao.gov.br"));
    settings.insert(QStringLiteral("MANTEMAVISO"), mantemAviso);
    QVERIFY(setSettings(db, settings));
    Contract c{QStringLiteral("RENOV")};
    c.dtFinal = kToday.addDays(daysAhead + 30);
    c.diasAntes = 30;
    QVERIFY(add(db, c));

    PassHarness h(kToday);
    QVERIFY(h.open(db));
    VerificaAlertas pass;
    h.run(pass);
    QCOMPARE(h.column(h.dm.alertLists().qMostraRenova), listed ? QStringList{QStringLiteral("RENOV")} : QStringList{});
}

QTEST_MAIN(TestBrevaltoPass)
#include "tst_brevalto_pass.moc"
