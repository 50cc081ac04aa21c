/*
 * Tests the projection of contract payments onto days of the current month. Contracts with a base
 * day form the list; those without one take the day of their start date, go into ALERTAPAGTO and
 * are summed by date for the synthesis. After the date rule itself, one set of contracts is run
 * through Pesquisa directly, through the window with its two reports, and through a refill that
 * the database refuses. The clock stands at 10 February 2026, so days past the 28th have to be
 * lowered.
 */
#include "PaymentDateProjectionWindow.h"
#include "ReadBack.h"
#include "ReportRenderer.h"
#include "Screenshot.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "db/Database.h"
#include "db/Dataset.h"
#include "indicators/PaymentDateProjection.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

const QDate kToday(2026, 2, 10);

struct Contract {
    const char* contrato;
    // Empty leaves DIABASEPAGTO out of the row, and the contract then goes by the day of its start
    // date.
    std::optional<int> diaBase;
    QDate inicio;
    int ativo;
    // Kept as text, so that an amount such as 200.25 is handed to the insert without passing
    // through a double.
    const char* valor;
};

// February of a common year. With a base day: "B-31" (lowered to the 28th), "B-05" (suspended) and
// the closed "B-FECH". Without: "S-31" and "S-28" both on the 28th, "S-03" on the 3rd, "S-SEM" with no
// start date and the closed "S-FECH".
const Contract kContracts[] = {
    {"B-31", 31, QDate(2024, 5, 2), 0, "1000.50"},
    {"B-05", 5, QDate(2025, 1, 9), 3, "20"},
    {"B-FECH", 10, QDate(2025, 1, 9), 1, "999"},
    {"S-31", std::nullopt, QDate(2020, 1, 31), 0, "200.25"},
    {"S-28", std::nullopt, QDate(2021, 7, 28), 2, "100"},
    {"S-03", std::nullopt, QDate(2019, 3, 3), 0, "50"},
    {"S-SEM", std::nullopt, QDate(), 0, "70"},
    {"S-FECH", std::nullopt, QDate(2019, 3, 4), 1, "80"},
};

struct Fixture {
    TestDatabase db;
    Session session{DatabaseCredentials::fromSettings(nullptr)};
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    // Paths in the order of printing, so the last one is the report just made.
    QStringList pdfs;

    Fixture()
    {
        Prompter::setInstance(&prompter);
        session.setPrompter(&prompter);
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
        // The number is the list's size before the new path joins it: r0.pdf, then r1.pdf. Unlike
        // a single fixed name, this keeps earlier reports.
        setReportPreviewHandler([this](ReportRenderer& r, QWidget*) {
            pdfs << dir.filePath(QStringLiteral("r%1.pdf").arg(pdfs.size()));
            return r.writePdf(pdfs.last());
        });
    }
    // The preview handler holds this and the prompter is a member, so both are withdrawn while the
    // fixture still exists.
    ~Fixture()
    {
        setReportPreviewHandler({});
        session.FechaBases();
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }
    // Inserts the contracts before the session connects and stops at the first failure. The closed
    // ones go in as well, so that the tests can show they are passed over.
    bool connect()
    {
        for (const Contract& c : kContracts) {
            QVariantMap row{{QStringLiteral("ANO"), 2026},
                            {QStringLiteral("CONTRATO"), QLatin1String(c.contrato)},
                            {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa Serviços")},
                            {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("U1")},
                            {QStringLiteral("ATIVO"), c.ativo},
                            {QStringLiteral("VLINICIAL"), QLatin1String(c.valor)}};
            if (c.diaBase)
                row.insert(QStringLiteral("DIABASEPAGTO"), *c.diaBase);
            if (c.inicio.isValid())
                row.insert(QStringLiteral("DTINICIO"), c.inicio);
            if (!db.insert(QStringLiteral("REGISTRO"), row))
                return false;
        }
        session.state.CaminhoBase = db.path();
        session.state.UsuarioNome = QStringLiteral("gestor");
        session.state.UsuarioTipo = QStringLiteral("A");
        return session.ConectaBases();
    }
    // Usable once connect has succeeded, as it goes through the session's DM.
    QSqlDatabase database() const { return session.DM()->database(); }
};

// "CONTRATO dd/mm/yyyy valor" per row of the list, in its order.
QStringList rows(const MemoryTable& t, const QStringList& fields)
{
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r) {
        QStringList line;
        for (const QString& f : fields) {
            const QVariant v = t.value(r, t.fieldIndex(f));
            // Dates get their own format because a QVariant would turn them into ISO text,
            // 2026-02-05 instead of 05/02/2026.
            line << (v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString());
        }
        out << line.join(QLatin1Char(' '));
    }
    return out;
}

// Sorted by contract, so the order of insertion does not matter. Amounts come back from the table
// with four decimals, 50 as 50.0000, while the in-memory lists give 50.
QStringList stored(Fixture& f)
{
    QStringList out;
    QSqlQuery q(f.database());
    q.exec(QStringLiteral("select CONTRATO, DATA, VALOR from ALERTAPAGTO order by CONTRATO"));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                + moneyFromValue(q.value(2))->toPlainString();
    return out;
}

} // namespace

class TestPaymentProjection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void projectedDay_data();
    void projectedDay();
    void rerunsRewriteTheStartDayProjection();
    void windowListsAndPrints();
    void refusedRewriteKeepsTheTableAndIsTold();
};

void TestPaymentProjection::projectedDay_data()
{
    QTest::addColumn<int>("dia");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("expected");   // null: no date
    // On 20 March the 5th is past, yet the result stays 5 March and does not move on to April.
    QTest::newRow("5 whether passed or not") << 5 << QDate(2026, 3, 20) << QDate(2026, 3, 5);
    // A day beyond the month's end is lowered to its last day: 31 becomes 28 here and 29 in the
    // leap year below.
    QTest::newRow("31 in February") << 31 << QDate(2026, 2, 1) << QDate(2026, 2, 28);
    QTest::newRow("30 in February") << 30 << QDate(2026, 2, 27) << QDate(2026, 2, 28);
    QTest::newRow("31 in a leap February") << 31 << QDate(2024, 2, 10) << QDate(2024, 2, 29);
    QTest::newRow("29 in a leap February") << 29 << QDate(2024, 2, 10) << QDate(2024, 2, 29);
    QTest::newRow("31 in a 30-day month") << 31 << QDate(2026, 4, 30) << QDate(2026, 4, 30);
    QTest::newRow("31 in December") << 31 << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    QTest::newRow("first day") << 1 << QDate(2026, 7, 31) << QDate(2026, 7, 1);
    // Below 1 nothing is adjusted: there is no date at all, whereas a day that is too high is
    // lowered.
    QTest::newRow("day 0") << 0 << QDate(2026, 2, 10) << QDate();
    QTest::newRow("negative day") << -4 << QDate(2026, 2, 10) << QDate();
}

void TestPaymentProjection::projectedDay()
{
    QFETCH(int, dia);
    QFETCH(QDate, today);
    QFETCH(QDate, expected);
    const std::optional<QDate> got = PaymentDateProjection::projectedDate(dia, today);
    // Turns the missing date into the null QDate that the data rows use for it.
    QCOMPARE(got.value_or(QDate()), expected);
}

void TestPaymentProjection::rerunsRewriteTheStartDayProjection()
{
    Fixture f;
    QVERIFY(f.connect());
    // A row left by an earlier pass is replaced, not added to.
    QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ALERTAPAGTO (DATA, ENTIDADE, ANO, CONTRATO, VALOR, UNIDADENEGOCIO) "
                                     "VALUES ('2026-02-03', 'Alfa Serviços', 2026, 'S-03', 50, 'U1')")));
    // The same two tables serve all four runs, so Pesquisa has to empty them itself; otherwise
    // their rows would pile up.
    auto list = PaymentDateProjection::makeList();
    auto days = PaymentDateProjection::makeDays();
    // S-31 is lowered to the 28th. S-SEM has no start date to take a day from and S-FECH is
    // closed, so neither is stored.
    const QStringList projected{QStringLiteral("S-03 03/02/2026 50.0000"), QStringLiteral("S-28 28/02/2026 100.0000"),
                                QStringLiteral("S-31 28/02/2026 200.2500")};
    for (int run = 0; run < 3; ++run) {
        const PaymentDateProjection::Outcome out =
            PaymentDateProjection::Pesquisa(f.database(), *list, *days, true, kToday);
        QVERIFY(out.listRead);
        QVERIFY(out.stored);
        QCOMPARE(stored(f), projected);
        // 50 + 100 + 200.25 = 350.25, given in cents. The base-day contracts are not part of this
        // total.
        QCOMPARE(out.total, Money::fromCents(35025));
        // S-28 and S-31 share 28 February and become one row: 100 + 200.25 = 300.25.
        QCOMPARE(rows(*days, {QStringLiteral("DATA"), QStringLiteral("VALOR")}),
                 (QStringList{QStringLiteral("03/02/2026 50"), QStringLiteral("28/02/2026 300.25")}));
        // DIA holds the lowered day, 28 for B-31, and the rows run by date. The closed B-FECH is
        // missing.
        QCOMPARE(rows(*list, {QStringLiteral("CONTRATO"), QStringLiteral("DATA"), QStringLiteral("DIA"), QStringLiteral("VALOR")}),
                 (QStringList{QStringLiteral("B-05 05/02/2026 5 20"), QStringLiteral("B-31 28/02/2026 28 1000.5")}));
    }

    // Without the box the table holds nothing of an earlier run: the synthesis never shows stale days.
    const PaymentDateProjection::Outcome off = PaymentDateProjection::Pesquisa(f.database(), *list, *days, false, kToday);
    QVERIFY(off.stored);
    QVERIFY(stored(f).isEmpty());
    QVERIFY(days->isEmpty());
    QCOMPARE(off.total, Money());
    // The base-day list does not depend on the flag and keeps its two contracts.
    QCOMPARE(list->recordCount(), 2);
}

void TestPaymentProjection::windowListsAndPrints()
{
    Fixture f;
    QVERIFY(f.connect());
    PaymentDateProjectionWindow w(f.session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("TForm103"));
    // Opening the window has already run the projection with the box ticked: two contracts in the
    // list and two dates in the synthesis.
    QCOMPARE(w.TblAlertaPagto()->recordCount(), 2);
    QCOMPARE(w.days()->recordCount(), 2);
    saveScreenshot(w, QStringLiteral("TForm103.png"));

    w.findChild<QPushButton*>(QStringLiteral("sButton1"))->click();
    QCOMPARE(f.pdfs.size(), 1);
    const QString list = ReadBack::pdfText(f.pdfs.last());
    // The general total is 1,000.50 + 20 = 1,020.50, without the 999 of the closed contract.
    for (const char* text : {"RELAÇÃO DE CONTRATOS PELA DATA DE PAGAMENTO", "Data:", "05/02/2026", "28/02/2026",
                             "UNIDADE DE NEGÓCIO", "Total da data", "Total geral", "1,000.50", "1,020.50"})
        QVERIFY2(list.contains(QString::fromUtf8(text)), text);
    QVERIFY(list.indexOf(QStringLiteral("05/02/2026")) < list.indexOf(QStringLiteral("28/02/2026")));
    QVERIFY(!list.contains(QStringLiteral("B-FECH")));
    QVERIFY(!list.contains(QStringLiteral("S-31")));

    w.findChild<QPushButton*>(QStringLiteral("sButton2"))->click();
    QCOMPARE(f.pdfs.size(), 2);
    const QString synthesis = ReadBack::pdfText(f.pdfs.last());
    for (const char* text : {"SÍNTESE DE PAGAMENTO PELA DATA", "Total.... 350.25", "03/02/2026", "300.25"})
        QVERIFY2(synthesis.contains(QString::fromUtf8(text)), text);

    // Unticking reruns at once: the start-day contracts leave the synthesis.
    w.startDayBox()->click();
    QVERIFY(w.days()->isEmpty());
    QCOMPARE(w.total(), Money());
    QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from ALERTAPAGTO")).toInt(), 0);
    w.startDayBox()->click();
    // Ticking again fills the table anew with S-03, S-28 and S-31.
    QCOMPARE(f.db.scalar(QStringLiteral("select count(*) from ALERTAPAGTO")).toInt(), 3);
    QVERIFY(f.prompter.shown().isEmpty());
}

void TestPaymentProjection::refusedRewriteKeepsTheTableAndIsTold()
{
    Fixture f;
    // The database refuses one contract's row halfway through the refill.
    QVERIFY(f.db.exec(QStringLiteral("CREATE EXCEPTION E_RECUSA 'recusado'")));
    // Rejects S-28 alone, so the rows of S-03 and S-31 would be accepted. The refill must still
    // leave none of them behind.
    QVERIFY(f.db.exec(QStringLiteral("CREATE TRIGGER T_RECUSA FOR ALERTAPAGTO BEFORE INSERT AS BEGIN "
                                     "IF (NEW.CONTRATO = 'S-28') THEN EXCEPTION E_RECUSA; END")));
    QVERIFY(f.db.exec(QStringLiteral("INSERT INTO ALERTAPAGTO (DATA, ENTIDADE, ANO, CONTRATO, VALOR, UNIDADENEGOCIO) "
                                     "VALUES ('2026-01-07', 'Alfa Serviços', 2025, 'ANTIGO', 9, 'U1')")));
    QVERIFY(f.connect());
    PaymentDateProjectionWindow w(f.session);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // ANTIGO is back and alone, so emptying the table and refilling it are undone together.
    QCOMPARE(stored(f), QStringList{QStringLiteral("ANTIGO 07/01/2026 9.0000")});
    // The user is told once. The failure touches the start-day contracts, and the base-day list
    // below is still filled.
    QCOMPARE(f.prompter.texts(),
             QStringList{QStringLiteral("Não foi possível gravar a projeção dos contratos sem dia base de pagamento.")});
    QCOMPARE(w.TblAlertaPagto()->recordCount(), 2);
}

QTEST_MAIN(TestPaymentProjection)
#include "tst_paymentprojection.moc"
