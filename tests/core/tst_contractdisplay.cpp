/*
 * Exercises the contract display from its single rules up to the state of the whole screen. Some
 * tests call free functions with tables of inputs: warning light, captions, highlighted totals,
 * availability sums and note types. The others fill a test database through Fixture, connect a
 * Session and read back what the display left in its status, its note table and the session's
 * datasets. There the order counts: rows are inserted first, connect() opens the session, show()
 * names the current contract in the session state, and MostraContrato() then loads it.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "display/CommitmentNotes.h"
#include "display/CompositionRules.h"
#include "display/ContractDisplay.h"
#include "display/ContractStatus.h"
#include "display/PaymentTotals.h"
#include "display/RegisterFilters.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QTest>

namespace {

// For literals known to parse: the result of Money::parse() is dereferenced without a check.
Money m(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

PaymentSums pay(const char* valor, const char* multas = "0", double outra = 0.0)
{
    PaymentSums s;
    s.valor = m(valor);
    s.multas = m(multas);
    s.outraDeducao = outra;
    return s;
}

// End dates in the tests are offsets from this day, and Fixture freezes the clock on it at 09:00,
// so results do not depend on the day of the run.
const QDate kToday(2026, 3, 10);

// A session connected to a fresh database with one contract, 2026 / "C-1" / "Alfa".
struct Fixture {
    // Declared before session and therefore destroyed after it, so the database object outlives
    // the session that has it open.
    TestDatabase db;
    Session session{DatabaseCredentials::fromSettings(nullptr)};
    ScriptedPrompter prompter;

    Fixture()
    {
        Prompter::setInstance(&prompter);
        session.setPrompter(&prompter);
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    }
    ~Fixture()
    {
        // The databases are closed first, while all members still exist. Clock and prompter
        // instance are static state shared by the whole process, so they are reset for the next
        // test, and the instance must not go on pointing at a destroyed member.
        session.FechaBases();
        Clock::setFixed({});
        Prompter::setInstance(nullptr);
    }
    // Call it after the test's rows are inserted. The user name selects the grants in RESTRITO,
    // and the S in PermissaoANE lets commitment notes be shown; some tests change these fields
    // afterwards to see the opposite case.
    bool connect()
    {
        session.state.CaminhoBase = db.path();
        session.state.UsuarioNome = QStringLiteral("gestor");
        session.state.UsuarioTipo = QStringLiteral("A");
        session.state.PermissaoANE = QStringLiteral("S");
        return session.ConectaBases();
    }
    bool contract(const QVariantMap& more = {})
    {
        QVariantMap row{{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("C-1")},
                        {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")}, {QStringLiteral("ATIVO"), 0},
                        {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("U1")}};
        // QVariantMap::insert() replaces the value of an existing key, so a test can override a
        // default such as ATIVO as well as add columns.
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return db.insert(QStringLiteral("REGISTRO"), row);
    }
    // A null pagto leaves the payment scheduled but unpaid. A modo of U puts it in the unit's
    // share, E in the entity's and an empty text in neither. SEQ and NUMORDEM are fixed, so nota
    // is what tells the payments of a test apart.
    bool payment(const char* nota, const char* modo, const char* valor, const QVariant& agendado, const QVariant& pagto,
                 const char* multas = "0")
    {
        return db.insert(QStringLiteral("PAGAMENTOS"),
                         {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("C-1")},
                          {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")}, {QStringLiteral("NOTAFISCAL"), QLatin1String(nota)},
                          {QStringLiteral("SEQ"), 1}, {QStringLiteral("NUMORDEM"), QStringLiteral("1")},
                          {QStringLiteral("DATA"), QDate(2026, 2, 1)}, {QStringLiteral("MODOUE"), QLatin1String(modo)},
                          {QStringLiteral("VALOR"), QLatin1String(valor)}, {QStringLiteral("MULTAS"), QLatin1String(multas)},
                          {QStringLiteral("AGENDADO"), agendado}, {QStringLiteral("PAGTO"), pagto}});
    }
    // A null QVariant for evento stores EVENTO as NULL, which counts as credit just like a
    // creation.
    bool note(const char* numero, const QVariant& evento, const char* valor, const QDate& data = QDate(2026, 1, 5))
    {
        return db.insert(QStringLiteral("NOTAEMPENHO"),
                         {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("C-1")},
                          {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")}, {QStringLiteral("NUMERO"), QLatin1String(numero)},
                          {QStringLiteral("EVENTO"), evento}, {QStringLiteral("VALOR"), QLatin1String(valor)},
                          {QStringLiteral("DATA"), data}});
    }
    // The date is fixed at 20/02/2026, later than the January notes of commitmentNotesAndList(),
    // so these rows come last in its list.
    bool chargedPayment(const char* nf, const char* empenho, const char* valor)
    {
        return db.insert(QStringLiteral("PAGEMPENHO"),
                         {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("C-1")},
                          {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")}, {QStringLiteral("NOTAFISCAL"), QLatin1String(nf)},
                          {QStringLiteral("EMPENHO"), QLatin1String(empenho)}, {QStringLiteral("DATA"), QDate(2026, 2, 20)},
                          {QStringLiteral("VALOR"), QLatin1String(valor)}});
    }
    ContractKey key() const { return ContractKey::make(2026, QStringLiteral("C-1"), QStringLiteral("Alfa")); }
    // Only names the current contract in the session state; nothing is loaded until
    // MostraContrato() runs.
    void show()
    {
        session.state.AnoAtual = 2026;
        session.state.ContratoAtual = QStringLiteral("C-1");
        session.state.EntidadeAtual = QStringLiteral("Alfa");
    }
};

} // namespace

class TestContractDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void trafficLight_data();
    void trafficLight();
    void phaseAndCaptions();
    void highlights_data();
    void highlights();
    void availability_data();
    void availability();
    void availabilityFromDatabase();
    void noteTipo_data();
    void noteTipo();
    void commitmentNotesAndList();
    void commitmentNotesEmpty();
    void unitAndEntityFilters();
    void compositionRows();
    void displayOfAContract();
    void lastContractOfTheUser();
};

void TestContractDisplay::trafficLight_data()
{
    QTest::addColumn<QDate>("dtFinal");
    QTest::addColumn<int>("ativo");
    QTest::addColumn<int>("aviso2");
    QTest::addColumn<int>("expected");
    const int red = int(TrafficLight::Red), yellow = int(TrafficLight::Yellow), green = int(TrafficLight::Green);
    QTest::newRow("no end date") << QDate() << 0 << 10 << red;
    // Yellow needs fewer days left than aviso2. With 0 days left, 5 warning days give yellow, but
    // 0 warning days give green, since 0 is not less than 0.
    QTest::newRow("ends today, warning days") << kToday << 0 << 5 << yellow;
    QTest::newRow("ends today, no warning days") << kToday << 0 << 0 << green;
    QTest::newRow("ended yesterday") << kToday.addDays(-1) << 0 << 5 << red;
    // The limit is strict: 4 days left against 5 is yellow, 5 against 5 is still green.
    QTest::newRow("inside the warning days") << kToday.addDays(4) << 0 << 5 << yellow;
    QTest::newRow("on the first warning day") << kToday.addDays(5) << 0 << 5 << green;
    QTest::newRow("far ahead") << kToday.addDays(60) << 0 << 5 << green;
    // An ativo of 1 closes the contract and wins over the date, so it is green even long after the
    // end or with no end date, which are red otherwise.
    QTest::newRow("closed, ended long ago") << kToday.addDays(-300) << 1 << 5 << green;
    QTest::newRow("closed, no end date") << QDate() << 1 << 5 << green;
    // The value 999 brings no such exemption: an end date 3 days ago is red, as for an active
    // contract.
    QTest::newRow("suspended, ended") << kToday.addDays(-3) << 999 << 5 << red;
}

void TestContractDisplay::trafficLight()
{
    QFETCH(QDate, dtFinal);
    QFETCH(int, ativo);
    QFETCH(int, aviso2);
    QFETCH(int, expected);
    // The current day is passed in, so this test needs neither Fixture nor the frozen clock.
    QCOMPARE(int(contractTrafficLight(dtFinal, ativo, aviso2, kToday)), expected);
}

void TestContractDisplay::phaseAndCaptions()
{
    // The parentheses around Rgb{...} keep the macro from splitting its arguments at the commas
    // inside the braces.
    QCOMPARE(phaseColour(0), (Rgb{192, 220, 192}));
    QCOMPARE(phaseColour(1), (Rgb{255, 0, 0}));
    QCOMPARE(phaseColour(999), (Rgb{255, 251, 240}));
    // A phase without a colour of its own and a missing phase share the same fallback.
    QCOMPARE(phaseColour(7), (Rgb{166, 202, 240}));
    QCOMPARE(phaseColour(std::nullopt), (Rgb{166, 202, 240}));
    const QStringList captions{QStringLiteral("TOTAIS AGENDADOS"), QStringLiteral("TOTAIS REALIZADOS"),
                               QStringLiteral("TOTAIS PROGRAMADOS"), QStringLiteral("TOTAIS PROGRAMADOS/PAGOS"),
                               QStringLiteral("TOTAIS REGISTRADOS"), QStringLiteral("TOTAIS EMPENHADOS")};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(balanceCaption(i), std::optional<QString>(captions[i]));
    // A missing option behaves like option 0, while 6, one past the last caption, gives none at
    // all.
    QCOMPARE(balanceCaption(std::nullopt), std::optional<QString>(captions[0]));
    QVERIFY(!balanceCaption(6));
    QCOMPARE(commitmentNoteLine(QDate(2026, 2, 3), QStringLiteral("2026NE0001")), QStringLiteral("03/02/2026 - Nº 2026NE0001"));
}

void TestContractDisplay::highlights_data()
{
    QTest::addColumn<int>("agpg");
    QTest::addColumn<int>("embarq");
    QTest::addColumn<bool>("shipments");
    QTest::addColumn<QStringList>("expected");
    using namespace TotalEdits;
    // Without shipments agpg decides alone: 3 names two totals, and an unknown number such as 8
    // names none.
    QTest::newRow("scheduled") << 0 << 0 << false << QStringList{Agendados};
    QTest::newRow("paid") << 1 << 0 << false << QStringList{Pagos};
    QTest::newRow("programmed") << 2 << 0 << false << QStringList{Programados};
    QTest::newRow("programmed and paid") << 3 << 0 << false << QStringList{Programados, Pagos};
    QTest::newRow("registered") << 4 << 0 << false << QStringList{Registrados};
    QTest::newRow("committed") << 5 << 0 << false << QStringList{Empenhados};
    QTest::newRow("unknown option") << 8 << 0 << false << QStringList{};
    // The embarq option counts only when the contract type has shipments; here it does not, so the
    // paid total stays highlighted.
    QTest::newRow("shipments, type without them") << 1 << 1 << false << QStringList{Pagos};
    // With shipments in use, their total takes the place of the one agpg would name, so 3 with
    // embarq 2 gives EmbarquesPagos alone. Option 5 is the exception: Empenhados stays and comes
    // first in the list.
    QTest::newRow("shipments") << 1 << 1 << true << QStringList{Embarques};
    QTest::newRow("paid shipments") << 3 << 2 << true << QStringList{EmbarquesPagos};
    QTest::newRow("shipments keep the committed colour") << 5 << 1 << true << QStringList{Empenhados, Embarques};
}

void TestContractDisplay::highlights()
{
    QFETCH(int, agpg);
    QFETCH(int, embarq);
    QFETCH(bool, shipments);
    QFETCH(QStringList, expected);
    QCOMPARE(highlightedTotals(agpg, embarq, shipments), expected);
}

void TestContractDisplay::availability_data()
{
    QTest::addColumn<QString>("bruto");
    QTest::addColumn<int>("agpg");
    QTest::addColumn<int>("embarq");
    QTest::addColumn<QString>("utilizado");
    QTest::addColumn<QString>("disponivel");
    // Scheduled U 100 (fine 10), E 50; paid U 300 (fine 20), E 200; programmed 700/400;
    // committed 900; shipments 800/600; contract 10000.
    QTest::newRow("empty flag counts net") << "" << 0 << 0 << "140" << "9860";
    // Net means less the fines: 300 - 20 + 200 = 480 paid, which leaves 10000 - 480 = 9520. The
    // empty flag works the same way on the scheduled sums, 100 - 10 + 50 = 140.
    QTest::newRow("N counts net") << "N" << 1 << 0 << "480" << "9520";
    // Gross leaves the fine in: 300 + 200 = 500.
    QTest::newRow("S counts gross") << "S" << 1 << 0 << "500" << "9500";
    // The flag is compared with its case, so a small s falls on the net side together with N and
    // the empty text.
    QTest::newRow("lower-case s counts net") << "s" << 1 << 0 << "480" << "9520";
    QTest::newRow("programmed") << "S" << 2 << 0 << "700" << "9300";
    // Option 3 takes the second amount of the programmed pair, 400, and not the 700 that option 2
    // uses.
    QTest::newRow("programmed and paid") << "S" << 3 << 0 << "400" << "9600";
    // The registered sums are 400 for the unit and 250 for the entity; the fine of 30 stays in
    // because the flag is S.
    QTest::newRow("registered") << "S" << 4 << 0 << "650" << "9350";
    QTest::newRow("committed") << "S" << 5 << 0 << "900" << "9100";
    // The shipment sums replace the one agpg picked: 800 for embarq 1 and 600 for embarq 2, each
    // taken from 10000.
    QTest::newRow("shipments override") << "S" << 1 << 1 << "800" << "9200";
    QTest::newRow("paid shipments override") << "S" << 4 << 2 << "600" << "9400";
    // An agpg outside the known options is not rescued by embarq, and disponivel stays 0 too
    // instead of showing the full 10000.
    QTest::newRow("another option leaves both 0") << "S" << 9 << 1 << "0" << "0";
}

void TestContractDisplay::availability()
{
    QFETCH(QString, bruto);
    QFETCH(int, agpg);
    QFETCH(int, embarq);
    QFETCH(QString, utilizado);
    QFETCH(QString, disponivel);
    AvailabilityInputs in;
    // Each of these pairs holds the unit's share first and the entity's second. The programmed and
    // shipment pairs hold the total first and the paid part second.
    in.scheduled = {pay("100", "10"), pay("50")};
    in.paid = {pay("300", "20"), pay("200")};
    in.registered = {pay("400", "30"), pay("250")};
    in.programmed = {m("700"), m("400")};
    in.committed = m("900");
    in.shipments = {m("800"), m("600")};
    const Availability a = computeAvailability({m("10000"), bruto, agpg, embarq}, in);
    QCOMPARE(a.utilizado, *Money::parse(utilizado));
    QCOMPARE(a.disponivel, *Money::parse(disponivel));
    QCOMPARE(a.contratual, m("10000"));
    // These three sums have to hold for every row of the table, so the totals are filled in
    // whichever option is in force.
    QCOMPARE(a.agendadosT, a.agendadosU + a.agendadosE);
    QCOMPARE(a.pagosT, a.pagosU + a.pagosE);
    QCOMPARE(a.registradosT, a.registradosU + a.registradosE);
}

void TestContractDisplay::availabilityFromDatabase()
{
    Fixture f;
    // CONSIDERAAGPG 1 makes the paid sums the amount used, and leaving the gross flag out means
    // net.
    QVERIFY(f.contract({{QStringLiteral("TOTALCT"), QStringLiteral("10000")}, {QStringLiteral("CONSIDERAAGPG"), 1}}));
    QVERIFY(f.payment("1", "U", "2000", QDate(2026, 2, 1), QDate(2026, 2, 5), "50"));
    QVERIFY(f.payment("2", "E", "1000", QDate(2026, 2, 1), QDate(2026, 2, 6)));
    QVERIFY(f.payment("3", "U", "300", QDate(2026, 3, 1), QVariant()));
    QVERIFY(f.payment("4", "", "999", QDate(2026, 3, 1), QDate(2026, 3, 2)));  // neither share
    // The blank after "Criação" must not keep the note from counting as credit.
    QVERIFY(f.note("N1", QStringLiteral("Criação "), "500"));
    QVERIFY(f.note("N2", QStringLiteral("Anulação"), "100"));
    QVERIFY(f.note("N3", QVariant(), "50"));
    QVERIFY(f.db.insert(QStringLiteral("PROGRAMAPAG"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("C-1")},
                                                      {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")}, {QStringLiteral("DATA"), QDate(2026, 4, 1)},
                                                      {QStringLiteral("NUMORDEM"), QStringLiteral("1")}, {QStringLiteral("VALOR"), QStringLiteral("700")}}));
    QVERIFY(f.connect());
    // The inputs are read directly before the display is used, so a wrong query can be told apart
    // from a wrong calculation.
    const std::optional<AvailabilityInputs> in = readAvailabilityInputs(f.session.DM()->database(), f.key());
    QVERIFY(in);
    QCOMPARE(in->paid.unit.valor, m("2000"));
    QCOMPARE(in->paid.unit.multas, m("50"));
    QCOMPARE(in->paid.entity.valor, m("1000"));
    QCOMPARE(in->scheduled.unit.valor, m("300"));
    // Registered takes paid and unpaid payments together: 2000 + 300.
    QCOMPARE(in->registered.unit.valor, m("2300"));
    // 500 created, less 100 annulled, plus 50 from the note without an event.
    QCOMPARE(in->committed, m("450"));
    QCOMPARE(in->programmed.total, m("700"));
    QVERIFY(in->programmed.paid.isZero());

    // Through the display: the empty flag counts net (2950 paid) and the row lands in TblDisponiveis.
    f.show();
    ContractDisplay display(f.session);
    QVERIFY(display.MostraContrato());
    Dataset* t = f.session.DM()->TblDisponiveis;
    QCOMPARE(t->recordCount(), 1);
    // The fine of 50 comes off the unit's 2000. With the entity's 1000 that makes 2950 used, and
    // 10000 - 2950 leaves 7050 available.
    QCOMPARE(t->asMoney(QStringLiteral("PagosU")), m("1950"));
    QCOMPARE(t->asMoney(QStringLiteral("PagosT")), m("2950"));
    QCOMPARE(t->asMoney(QStringLiteral("Utilizado")), m("2950"));
    QCOMPARE(t->asMoney(QStringLiteral("Disponivel")), m("7050"));
    QCOMPARE(t->asMoney(QStringLiteral("Empenhados")), m("450"));
    // ... while the contract row's own balance counts gross unless the flag is "N".
    QCOMPARE(f.session.DM()->tblRegistros->asMoney(QStringLiteral("TOTPAGO")), m("3999"));
}

void TestContractDisplay::noteTipo_data()
{
    QTest::addColumn<QString>("evento");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("tipo");
    // The null flag travels beside the text because a NULL event is typed as credit, while a text
    // that is not recognised gets no type.
    QTest::newRow("null") << QString() << true << "C";
    QTest::newRow("creation") << "Criação" << false << "C";
    QTest::newRow("creation with blank") << "Criação " << false << "C";
    QTest::newRow("reinforcement") << "Reforço" << false << "C";
    QTest::newRow("annulment") << "Anulação" << false << "D";
    QTest::newRow("payment") << "Pagamento" << false << "D";
    // Trailing blanks are forgiven but case is not, so such a note has an empty type and enters
    // neither credit nor debit.
    QTest::newRow("other case") << "criação" << false << "";
    QTest::newRow("other text") << "Estorno" << false << "";
}

void TestContractDisplay::noteTipo()
{
    QFETCH(QString, evento);
    QFETCH(bool, isNull);
    QFETCH(QString, tipo);
    QCOMPARE(notaTipo(evento, isNull), tipo);
}

void TestContractDisplay::commitmentNotesAndList()
{
    Fixture f;
    QVERIFY(f.contract());
    QVERIFY(f.note("N1", QStringLiteral("Criação"), "1000", QDate(2026, 1, 5)));
    QVERIFY(f.note("N2", QStringLiteral("Reforço"), "500", QDate(2026, 1, 20)));
    QVERIFY(f.note("N3", QStringLiteral("Anulação"), "200", QDate(2026, 1, 25)));
    QVERIFY(f.note("N4", QVariant(), "100", QDate(2026, 1, 6)));
    QVERIFY(f.note("N5", QStringLiteral("criação"), "7777", QDate(2026, 1, 7)));  // other case: ignored
    QVERIFY(f.chargedPayment("NF1", "N1", "300"));
    QVERIFY(f.chargedPayment("NF2", "N2", "150"));
    QVERIFY(f.connect());
    f.show();
    ContractDisplay display(f.session);
    QVERIFY(display.MostraContrato());
    const NoteBalance b = display.CalculaTotaisEmpenho();
    // Credit is N1, N2 and N4: 1000 + 500 + 100. Debit is the annulled 200 plus the payments
    // charged to notes, 300 + 150. N5 enters neither side.
    QCOMPARE(b.credit, m("1600"));
    QCOMPARE(b.debit, m("650"));
    QCOMPARE(b.saldo(), m("950"));

    MemoryTable* notas = display.TblNotas();
    // Five notes and two payments. N5 is listed with an empty Tipo even though the sums pass over
    // it.
    QCOMPARE(notas->recordCount(), 7);
    QStringList rows;
    // Date and amount are read with displayText(), so the expected rows fix their formats as well
    // as the values.
    for (notas->first(); !notas->eof(); notas->next())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(notas->displayText(QStringLiteral("Data")), notas->asString(QStringLiteral("Numero")),
                         notas->asString(QStringLiteral("Evento")), notas->displayText(QStringLiteral("Valor")),
                         notas->asString(QStringLiteral("Tipo")));
    // In the order of DATA, NUMERO, EVENTO; payments carry the note number and "Pagamento".
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("05/01/2026|N1|Criação|1,000.00|C"),
                       QStringLiteral("06/01/2026|N4||100.00|C"),
                       QStringLiteral("07/01/2026|N5|criação|7,777.00|"),
                       QStringLiteral("20/01/2026|N2|Reforço|500.00|C"),
                       QStringLiteral("25/01/2026|N3|Anulação|200.00|D"),
                       QStringLiteral("20/02/2026|N1|Pagamento|300.00|D"),
                       QStringLiteral("20/02/2026|N2|Pagamento|150.00|D"),
                   }));
}

void TestContractDisplay::commitmentNotesEmpty()
{
    Fixture f;
    QVERIFY(f.contract());
    QVERIFY(f.connect());
    f.show();
    ContractDisplay display(f.session);
    QVERIFY(display.MostraContrato());
    // With no notes the balance is zero rather than a failure, the list is empty and the note text
    // falls back to N/C.
    QVERIFY(display.CalculaTotaisEmpenho().saldo().isZero());
    QCOMPARE(display.TblNotas()->recordCount(), 0);
    QCOMPARE(display.status().noteText, QStringLiteral("N/C"));
}

void TestContractDisplay::unitAndEntityFilters()
{
    Fixture f;
    // An apostrophe would end a quoted SQL literal early, so a filter that pasted the name in
    // unescaped would fail here. The user o'neil puts the same question to the unit filter.
    const QString quoted = QStringLiteral("D'Ávila & Filhos");
    for (const QString& e : {quoted, QStringLiteral("Outra")}) {
        QVERIFY(f.db.insert(QStringLiteral("ENTIDADE"), {{QStringLiteral("ENTIDADE"), e}}));
        QVERIFY(f.db.insert(QStringLiteral("CONTATOS"), {{QStringLiteral("ENTIDADE"), e}, {QStringLiteral("NOME"), QStringLiteral("Ana")}}));
    }
    for (const char* u : {"U1", "U2", "U3"})
        QVERIFY(f.db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), QLatin1String(u)}}));
    // Removes any grants the new database starts with, so the two inserted next are the only ones.
    QVERIFY(f.db.exec(QStringLiteral("DELETE FROM RESTRITO")));
    QVERIFY(f.db.insert(QStringLiteral("RESTRITO"), {{QStringLiteral("USUARIO"), QStringLiteral("o'neil")}, {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("U3")}}));
    QVERIFY(f.db.insert(QStringLiteral("RESTRITO"), {{QStringLiteral("USUARIO"), QStringLiteral("o'neil")}, {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("U1")}}));
    QVERIFY(f.connect());
    TDM2& dm2 = *f.session.DM2();

    filtroentidade(dm2, quoted);
    for (const char* name : {"TblEntidades", "tblContatos"}) {
        Dataset* d = dm2.dataset(QLatin1String(name));
        QVERIFY2(d->isOpen(), name);
        // Both entities have a row in these tables, so a count of 1 shows that the filter is in
        // force.
        QCOMPARE(d->recordCount(), 1);
        QCOMPARE(d->asString(QStringLiteral("ENTIDADE")), quoted);
    }
    for (const char* name : {"TblDadosEntidade", "TblTribEntidade", "TblBrindes"})
        QVERIFY2(dm2.dataset(QLatin1String(name))->isOpen(), name);

    QVERIFY(FiltraUnidadesUsuario(dm2, QStringLiteral("o'neil")));
    Dataset* units = dm2.dataset(QStringLiteral("TblUnidade"));
    QStringList seen;
    for (units->first(); !units->eof(); units->next())
        seen << units->asString(QStringLiteral("UNIDADE"));
    // U2 has no grant and must be missing. U3 was granted before U1, so the expected order is by
    // unit and not by insertion.
    QCOMPARE(seen, (QStringList{QStringLiteral("U1"), QStringLiteral("U3")}));
    // A user without grants sees no units, not all of them, and the call still reports success.
    // The pointer in units is reused because the same dataset is filtered again.
    QVERIFY(FiltraUnidadesUsuario(dm2, QStringLiteral("ninguém")));
    QCOMPARE(units->recordCount(), 0);
}

void TestContractDisplay::compositionRows()
{
    Fixture f;
    QVERIFY(f.contract());
    QVERIFY(f.connect());
    f.show();
    ContractDisplay display(f.session);
    QVERIFY(display.MostraContrato());
    Dataset* comp = f.session.DM()->tblComposicao;
    const CompositionContract c{2026, QStringLiteral("C-1"), QStringLiteral("Alfa"), QStringLiteral("U1")};
    // Counts in the database and not in comp, so a row that is still pending in the dataset does
    // not show up.
    auto stored = [&] { return f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM COMPOSICAO2")).toInt(); };

    // Closing with nothing pending writes nothing: no empty row is begun.
    QVERIFY(closeComposition(*comp, c, false));
    QCOMPARE(stored(), 0);

    QVERIFY(newCompositionRow(*comp, c));
    // The row is only pending at this point; it already carries the placeholder item and the unit
    // passed in through c.
    QCOMPARE(comp->asString(QStringLiteral("ITEM")), QStringLiteral("N/I"));
    QCOMPARE(comp->asString(QStringLiteral("UNIDADEGESTORA")), QStringLiteral("U1"));
    // A locked contract writes nothing: the pending row is dropped.
    QVERIFY(closeComposition(*comp, c, true));
    QVERIFY(!comp->isEditing());
    QCOMPARE(stored(), 0);

    QVERIFY(newCompositionRow(*comp, c));
    comp->setValue(QStringLiteral("VALORA"), QVariant::fromValue(m("1500")));
    // The same pending state as before, but with the contract unlocked, so closing now stores the
    // row.
    QVERIFY(closeComposition(*comp, c, false));
    QCOMPARE(stored(), 1);
    QCOMPARE(f.db.scalar(QStringLiteral("SELECT UNIDADEGESTORA FROM COMPOSICAO2 WHERE ITEM = 'N/I'")).toString(), QStringLiteral("U1"));
}

void TestContractDisplay::displayOfAContract()
{
    Fixture f;
    // A warning span of 30 days goes with an end date 20 days ahead: 20 is less than 30, hence the
    // yellow light below.
    QVERIFY(f.db.exec(QStringLiteral("UPDATE CONFIGURA SET AVISO2 = 30, VERNOTAEMPENHO = 'S', VERLICITACAO = 'S'")));
    QVERIFY(f.db.insert(QStringLiteral("TIPO"), {{QStringLiteral("TIPO"), QStringLiteral("Importação")}, {QStringLiteral("UTILIZAEMBARQUE"), QStringLiteral("S")}}));
    QVERIFY(f.db.insert(QStringLiteral("FASES"), {{QStringLiteral("NUMERO"), 7}, {QStringLiteral("FASE"), QStringLiteral("Em apostilamento")}}));
    // Option 4 selects the registered caption. CONSIDERAEMBARQ 2 takes effect because the type
    // inserted above has UTILIZAEMBARQUE S, so the paid shipments are highlighted instead of the
    // registered totals.
    QVERIFY(f.contract({{QStringLiteral("TIPO"), QStringLiteral("Importação")}, {QStringLiteral("DTFINAL"), kToday.addDays(20)},
                        {QStringLiteral("CONSIDERAAGPG"), 4}, {QStringLiteral("CONSIDERAEMBARQ"), 2}}));
    QVERIFY(f.db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2025}, {QStringLiteral("CONTRATO"), QStringLiteral("X")},
                                                   {QStringLiteral("ENTIDADE"), QStringLiteral("Beta")}, {QStringLiteral("ATIVO"), 1}}));
    QVERIFY(f.db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2025}, {QStringLiteral("CONTRATO"), QStringLiteral("Y")},
                                                   {QStringLiteral("ENTIDADE"), QStringLiteral("Beta")}, {QStringLiteral("ATIVO"), 7}}));
    QVERIFY(f.note("N1", QStringLiteral("Criação"), "10", QDate(2026, 1, 5)));
    QVERIFY(f.note("N2", QStringLiteral("Reforço"), "10", QDate(2026, 2, 5)));
    // Inserted against alphabetical order, so the sorted documentPaths expected below cannot come
    // from the order of insertion.
    for (const char* d : {"Pasta do contrato", "Edital"})
        QVERIFY(f.db.insert(QStringLiteral("CAMINHOS"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("C-1")},
                                                       {QStringLiteral("ENTIDADE"), QStringLiteral("Alfa")}, {QStringLiteral("DESCRICAO"), QLatin1String(d)}}));
    QVERIFY(f.connect());
    f.session.DM2()->table(QStringLiteral("TblConfigura"))->open();
    // Has to run before MostraContrato(), so that the values written to CONFIGURA are in the
    // session state when the contract is shown.
    copySettings(*f.session.DM2()->dataset(QStringLiteral("TblConfigura")), f.session.state);
    f.show();
    ContractDisplay display(f.session);
    QVERIFY(display.MostraContrato());
    const DisplayStatus& s = display.status();
    QVERIFY(s.contractShown);
    // C-1 with ATIVO 0 and Y with ATIVO 7 make 2 active contracts, X with ATIVO 1 makes the closed
    // one. A phase such as 7 therefore still counts as active.
    QCOMPARE(s.ativos, QStringLiteral("2"));
    QCOMPARE(s.encerrados, QStringLiteral("1"));
    QCOMPARE(s.light, TrafficLight::Yellow);
    QCOMPARE(s.balanceCaption, std::optional<QString>(QStringLiteral("TOTAIS REGISTRADOS")));
    QCOMPARE(s.phaseCaption, std::optional<QString>(QStringLiteral("Contrato ATIVO")));
    QCOMPARE(s.phaseBackground, (Rgb{192, 220, 192}));
    QVERIFY(s.importPanel);
    QCOMPARE(s.highlighted, QStringList{TotalEdits::EmbarquesPagos});
    QCOMPARE(s.documentPaths, (QStringList{QStringLiteral("Edital"), QStringLiteral("Pasta do contrato")}));
    // The newest note comes first here, while TblNotas() runs from the oldest date on.
    QCOMPARE(s.noteLines, (QStringList{QStringLiteral("05/02/2026 - Nº N2"), QStringLiteral("05/01/2026 - Nº N1")}));
    QCOMPARE(s.noteText, s.noteLines.first());
    QVERIFY(s.notaEmpenho);
    QVERIFY(display.qLicita()->isOpen());
    // Every child dataset is open on the contract, with the order in force while it is shown.
    for (const ContractChild& c : contractChildren()) {
        TableDataset* t = f.session.DM()->table(QLatin1String(c.dataset));
        QVERIFY2(t->isOpen(), c.dataset);
        QCOMPARE(t->orderBy(), QLatin1String(c.orderBy));
    }
    QCOMPARE(f.session.DM()->TblNotaEmpenho->recordCount(), 2);
    // The display leaves the end-of-shipment date alone while the contract is locked.
    QVERIFY(f.session.DM()->tblRegistros->isNull(QStringLiteral("PREVULTEMBARQ")));
    display.setUnlocked(true);
    display.senaforo();
    // Once unlocked, senaforo() sets the date to 25 days before DTFINAL: 20 - 25 = -5 days from
    // kToday, which is 5 March 2026.
    QCOMPARE(f.session.DM()->tblRegistros->asDate(QStringLiteral("PREVULTEMBARQ")), kToday.addDays(20 - 25));

    // A phase missing from FASES keeps the caption; a consultation user's row is never edited.
    f.session.DM()->tblRegistros->cancel();
    // The cancel() just before drops the date written by senaforo(), so the null check below is
    // not answered by that earlier edit. Phase 55 has no row in FASES.
    QVERIFY(f.db.exec(QStringLiteral("UPDATE REGISTRO SET ATIVO = 55 WHERE CONTRATO = 'C-1'")));
    f.session.state.UsuarioTipo = QStringLiteral("C");
    QVERIFY(display.MostraContrato());
    QVERIFY(!display.status().phaseCaption);
    QCOMPARE(display.status().phaseBackground, (Rgb{166, 202, 240}));
    QVERIFY(!f.session.DM()->tblRegistros->isEditing());
    QVERIFY(f.session.DM()->tblRegistros->isNull(QStringLiteral("PREVULTEMBARQ")));

    // Without the notes right the settings show no notes.
    f.session.state.PermissaoANE = QStringLiteral("N");
    // Calling senaforo() is enough to apply the changed right; the contract is not loaded again.
    display.senaforo();
    QVERIFY(!display.status().notaEmpenho);
    QVERIFY(display.status().noteLines.isEmpty());
}

void TestContractDisplay::lastContractOfTheUser()
{
    Fixture f;
    QVERIFY(f.contract());
    QVERIFY(f.db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2025}, {QStringLiteral("CONTRATO"), QStringLiteral("Z")},
                                                   {QStringLiteral("ENTIDADE"), QStringLiteral("Beta")}, {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("U9")}}));
    QVERIFY(f.db.exec(QStringLiteral("DELETE FROM RESTRITO")));
    // The user gestor, set by connect(), is granted U9 alone. C-1 has the later year but belongs
    // to U1, so the contract to be shown is Z of 2025.
    QVERIFY(f.db.insert(QStringLiteral("RESTRITO"), {{QStringLiteral("USUARIO"), QStringLiteral("gestor")}, {QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("U9")}}));
    QVERIFY(f.connect());
    ContractDisplay display(f.session);
    // There is no show() before this call: it picks the contract and puts it in the session state
    // itself.
    QVERIFY(display.MostraUltimoContrato());
    QCOMPARE(f.session.state.ContratoAtual, QStringLiteral("Z"));
    QCOMPARE(f.session.DM()->tblRegistros->asString(QStringLiteral("ENTIDADE")), QStringLiteral("Beta"));

    // A user without granted units changes nothing.
    f.session.state.UsuarioNome = QStringLiteral("sem unidades");
    // The call returns false and leaves Z from the previous one in place instead of clearing the
    // current contract.
    QVERIFY(!display.MostraUltimoContrato());
    QCOMPARE(f.session.state.ContratoAtual, QStringLiteral("Z"));
}

// QTEST_MAIN chooses the application class by the Qt modules in use. The .moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestContractDisplay)
#include "tst_contractdisplay.moc"
