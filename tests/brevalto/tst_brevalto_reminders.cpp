// The alerts program's renewal reminders and contact mails, from a pass over a real database to
// the SMTP peer on 127.0.0.1: the reminders count the days left to the contract's end, in the
// administrator's lists and in the contact's block; the contact's event blocks give the event's
// dates and the contract's amounts, not its subject.
#include "BrevaltoFixture.h"
#include "MailPeers.h"
#include "PassHarness.h"
#include "VerificaAlertas.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace MailPeers;

namespace {

// The fixed day handed to the harness, from which the expected texts below are worked out: plus 12
// is 01/04/2026, plus 10 is 30/03/2026, minus 5 is 15/03/2026. Changing it means recomputing those
// strings.
const QDate kToday(2026, 3, 20);
const QString kEnt = QStringLiteral("Alfa Serviços Ltda");
const QString kAdmin = QStringLiteral("alertas@orgao.test");
const QString kUser = QStringLiteral("alertas");
const QString kPassword = QStringLiteral("s3nh@");
// Closes each expected block of the contact's mail. Blocks are compared line by line for equality,
// so the count of 65 hyphens matters.
const QString kRule(65, QLatin1Char('-'));

// Takes the last recipient of the envelope, not a header. A message without recipients gives an
// empty string, which matches neither address the test looks for.
QString address(const QJsonObject& message)
{
    return message.value(QStringLiteral("rcptTos")).toArray().last().toString();
}

// Decodes the first part only: base64, then Latin-1, then a split at CRLF. A message without parts
// still gives a list holding one empty string, so an empty list here means that no mail was found
// at all.
QStringList bodyLines(const QJsonObject& message)
{
    const QJsonObject body = message.value(QStringLiteral("parts")).toArray().at(0).toObject();
    const QByteArray bytes = QByteArray::fromBase64(body.value(QStringLiteral("payload")).toString().toLatin1());
    return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
}

// Whether `block` stands in `lines` as it is, line after line.
bool holds(const QStringList& lines, const QStringList& block)
{
    // A block longer than the text never enters the loop and is reported as not held.
    for (qsizetype i = 0; i + block.size() <= lines.size(); ++i)
        if (lines.mid(i, block.size()) == block)
            return true;
    return false;
}

// A contract of the entity with the amounts its blocks quote.
bool contract(TestDatabase& db, const QString& number, const QVariant& dtAviso, const QDate& dtFinal)
{
    // The bound values follow the columns, so dtFinal comes before dtAviso, the reverse of the
    // parameters; both are dates and a swap would go unnoticed by the compiler. The three amounts
    // of 1000 are what the blocks later quote as 1,000.00.
    return db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TIPO, UNIDADENEGOCIO, DTINICIO, DTFINAL, "
                                  "DTAVISO, DIASANTES, ATIVO, VLINICIAL, VLCONTINICIAL, TOTALCT, MOEDA, CONSIDERAAGPG, DESCRICAO) "
                                  "VALUES (2026, ?, ?, 'Serviços', 'Sede', '2026-01-01', ?, ?, 10, 0, 1000, 1000, 1000, "
                                  "'Real', 0, 'Renovar o serviço')"),
                   {number, kEnt, dtFinal, dtAviso});
}

} // namespace

class TestBrevaltoReminders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void remindersAndContactBlocksOverSmtp();

private:
    QTemporaryDir m_dir;
    Certificate m_certificate;
    SmtpPeer m_smtp;
};

// Qt Test runs this before the test function and skips that function if a check here fails, so the
// test can count on a listening peer.
void TestBrevaltoReminders::initTestCase()
{
    m_certificate = makeCertificate(m_dir.path(), QStringLiteral("servidor"), QStringLiteral("127.0.0.1"));
    QVERIFY2(!m_certificate.cert.isEmpty(), "openssl could not make the certificate");
    QVERIFY2(m_smtp.start(m_certificate, kUser, kPassword), "the SMTP peer did not start");
}

// Fills a database, runs one pass on the fixed day, then checks the same day counts in four
// places: the data module's list, the contact's mail, the administrator's mail and the list file.
void TestBrevaltoReminders::remindersAndContactBlocksOverSmtp()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // HOST, PORT, user and password must agree with what the peer was started with; the port is
    // asked of the running peer rather than fixed.
    QVERIFY(setSettings(db, {{QStringLiteral("EMAILADMI"), kAdmin}, {QStringLiteral("MODOSERVE"), QStringLiteral("SMTP")},
                             {QStringLiteral("HOST"), QStringLiteral("127.0.0.1")}, {QStringLiteral("PORT"), m_smtp.port()},
                             {QStringLiteral("USEDID"), kUser}, {QStringLiteral("PASSWORD"), kPassword},
                             {QStringLiteral("TIPOARQENVIA"), QStringLiteral("T")}, {QStringLiteral("AVISO1"), 0},
                             {QStringLiteral("AVISO2"), 30}, {QStringLiteral("AVISO3"), 0}, {QStringLiteral("AVISO4"), 30},
                             {QStringLiteral("MANTEMAVISO"), 3}, {QStringLiteral("ENVIAEMAIL"), QStringLiteral("S")},
                             {QStringLiteral("FREQUENCIAEMAIL"), 0}, {QStringLiteral("ENVIAEMAILADMIN"), QStringLiteral("S")},
                             {QStringLiteral("FREQUENCIAADMIN"), 0}, {QStringLiteral("ENVIAEMAILGERENTE"), QStringLiteral("N")}}));
    // The contracts name their currency 'Real'; this row gives it the symbol that the expected
    // amounts carry, as in "R$ 1,000.00".
    QVERIFY(db.insert(QStringLiteral("MOEDA"), {{QStringLiteral("DESCRICAO"), QStringLiteral("Real")},
                                                {QStringLiteral("SIMBOLO"), QStringLiteral("R$")}}));
    // Noticed in 7 days, ending in 12: the reminder counts the 12 days left. One without a notice
    // date, reminded by its end alone, counts its 10.
    QVERIFY(contract(db, QStringLiteral("RENOV"), kToday.addDays(7), kToday.addDays(12)));
    // A null QVariant typed as a date stores NULL in DTAVISO.
    QVERIFY(contract(db, QStringLiteral("RENOV-FIM"), QVariant(QMetaType(QMetaType::QDate)), kToday.addDays(10)));
    // Ends 286 days after kToday, so it must stay out of the renewal list and serves only to carry
    // the events.
    QVERIFY(contract(db, QStringLiteral("EVT"), QVariant(QMetaType(QMetaType::QDate)), QDate(2026, 12, 31)));
    // One limit is 5 days past and the other 4 days ahead, giving one expired and one due block.
    // Both have a subject, so its absence from the mail means something.
    for (const auto& [limite, assunto] : {std::pair{kToday.addDays(-5), "Vistoria técnica"},
                                          std::pair{kToday.addDays(4), "Reunião de medição"}})
        QVERIFY(db.insert(QStringLiteral("EVENTOS"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QStringLiteral("EVT")},
                                                      {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("DATA"), QDate(2026, 1, 5)},
                                                      {QStringLiteral("ASSUNTO"), QString::fromUtf8(assunto)},
                                                      {QStringLiteral("DTLIMITE"), limite}}));
    QVERIFY(db.insert(QStringLiteral("CONTATOS"), {{QStringLiteral("NOME"), QStringLiteral("Bruno")}, {QStringLiteral("ENTIDADE"), kEnt},
                                                   {QStringLiteral("EMAIL"), QStringLiteral("bruno@fornecedor.test")}}));
    // Ties Bruno to each contract and switches on one column for it, renewals for RENOV and event
    // limits for EVT. RENOV-FIM gets no such rows and is looked for only in the administrator's
    // lists.
    for (const auto& [number, column] : {std::pair{"RENOV", "REAJUSTECONTRATO"}, std::pair{"EVT", "LIMITEEVENTO"}}) {
        QVERIFY(db.insert(QStringLiteral("CONTATOREG"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QLatin1String(number)},
                                                         {QStringLiteral("ENTIDADE"), kEnt}, {QStringLiteral("CONTATO"), QStringLiteral("Bruno")}}));
        QVERIFY(db.insert(QStringLiteral("PARAMETRIZA"), {{QStringLiteral("ANO"), 2026}, {QStringLiteral("CONTRATO"), QLatin1String(number)},
                                                          {QStringLiteral("ENTIDADE"), kEnt}, {QLatin1String(column), QStringLiteral("S")}}));
    }

    PassHarness h(kToday);
    QVERIFY(h.open(db));
    // Counted before the pass so that only the messages it sends are examined.
    const qsizetype before = m_smtp.messages().size();
    VerificaAlertas pass({m_certificate.cert, [] { return true; }});
    h.run(pass);
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(QLatin1Char('\n'))));
    // The comparison includes the order: RENOV's 12 comes before RENOV-FIM's 10, so the rows are
    // not sorted by days left.
    QCOMPARE(h.column(h.dm.alertLists().qMostraRenova, QStringLiteral("TEMPO")), (QStringList{QStringLiteral("12"), QStringLiteral("10")}));

    QStringList contact, admin;
    // Should an address receive several mails, the last one is kept.
    for (const QJsonObject& m : m_smtp.messages().mid(before)) {
        if (address(m) == QLatin1String("bruno@fornecedor.test"))
            contact = bodyLines(m);
        else if (address(m) == kAdmin)
            admin = bodyLines(m);
    }
    QVERIFY2(!contact.isEmpty(), "the contact was not mailed");
    QVERIFY2(!admin.isEmpty(), "the administrator was not mailed");

    const QStringList head{QStringLiteral("Unidade de negócio: Sede"), QStringLiteral("Entidade: ") + kEnt,
                           QStringLiteral("Ano: 2026")};
    const QStringList amounts{QStringLiteral("Vl Inicial: R$ 1,000.00"), QStringLiteral("Vl contratual: R$ 1,000.00"),
                              QStringLiteral("Vl disponível: R$ 1,000.00")};
    const QStringList renewal = QStringList{QStringLiteral("RENOVAÇÃO DE CONTRATO")} + head
        + QStringList{QStringLiteral("Contrato: RENOV"), QStringLiteral("Data início: 01/01/2026"),
                      QStringLiteral("Data término: 01/04/2026")}
        + amounts + QStringList{QStringLiteral("Tempo: 12"), kRule};
    // Days past the limit are written without a sign: 15/03 to 20/03 gives 5, and only the title
    // tells it from a due event.
    const QStringList expired = QStringList{QStringLiteral("EVENTO VENCIDO")} + head
        + QStringList{QStringLiteral("Contrato: EVT"), QStringLiteral("Data limite: 15/03/2026")} + amounts
        + QStringList{QStringLiteral("Tempo: 5"), kRule};
    const QStringList due = QStringList{QStringLiteral("EVENTO À VENCER")} + head
        + QStringList{QStringLiteral("Contrato: EVT"), QStringLiteral("Data limite: 24/03/2026")} + amounts
        + QStringList{QStringLiteral("Tempo: 4"), kRule};
    const QString text = contact.join(QLatin1Char('\n'));
    QVERIFY2(holds(contact, renewal), qPrintable(text));
    QVERIFY2(holds(contact, expired), qPrintable(text));
    QVERIFY2(holds(contact, due), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Assunto")), qPrintable(text));

    // The administrator's list of reminders counts the same days, as does its file.
    const QString digest = admin.join(QLatin1Char('\n'));
    // This looks for a whole line, not a fragment, so the two spaces before "Tempo" count and
    // nothing may stand around the text.
    QVERIFY2(admin.contains(QStringLiteral("Dt término: 01/04/2026  Tempo: 12")), qPrintable(digest));
    QVERIFY2(admin.contains(QStringLiteral("Dt término: 30/03/2026  Tempo: 10")), qPrintable(digest));
    // Read after the pass has ended, so the file must outlive it; it is expected in Latin-1 with
    // CRLF line ends.
    QFile list(QDir(AlertListFolder::path()).filePath(QStringLiteral("Lembretes_Programados.txt")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QStringList listed = QString::fromLatin1(list.readAll()).split(QStringLiteral("\r\n"));
    QVERIFY2(listed.contains(QStringLiteral("Dt término: 01/04/2026  Tempo: 12")), qPrintable(listed.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestBrevaltoReminders)
#include "tst_brevalto_reminders.moc"
