/*
 * Checks the rules applied while a program starts and a user logs in, from the wording of errors
 * to the list of databases, the password check and what the user may see. Table-driven tests take
 * their rows from the slot of the same name ending in _data, which Qt Test runs first. Tests that
 * need tables build a TestDatabase of their own and hand a connection or a TableDataset to the
 * rule under test. State that outlives a test is the prompter instance, the counters of HashCount
 * and the installed Qt translations, so resets and slot order matter.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Dataset.h"
#include "ini/IniFile.h"
#include "security/PasswordHash.h"
#include "startup/DatabaseList.h"
#include "startup/ErrorTranslation.h"
#include "startup/LoginCheck.h"
#include "startup/QtTranslations.h"
#include "startup/SharedState.h"
#include "startup/StartupRules.h"
#include "startup/Utilities.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Qt Test calls the private slots in the order of declaration and pairs a test with its _data slot
// by name alone. Renaming one without the other leaves QFETCH without a table to read.
class TestStartupRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorTranslation_data();
    void errorTranslation();
    void datasetErrorTranslation_data();
    void datasetErrorTranslation();
    void restrictions_data();
    void restrictions();
    void databaseList_data();
    void databaseList();
    void login();
    void everyLoginCostsOneHash();
    void closesExpiredContracts();
    void settingsCopy();
    void execFileMessages_data();
    void execFileMessages();
    void smallUtilities();
    // Has to stay the last slot: it installs translators on the application and doesn't remove
    // them, so a test placed after it would run with Qt's texts in Portuguese.
    void qtDialogsSpeakPortuguese();
};

void TestStartupRules::errorTranslation_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date") << "'31/02/2026' is not a valid date" << "Data inválida, proceda a correção.";
    QTest::newRow("required") << "Field 'Recurso' must have a value" << "É obrigatório o preenchimento do campo Recurso.";
    // Case counts for this rule. The same words with a capital K, in the next row, miss it and
    // fall through to the general message, which quotes the raw text after a carriage return.
    QTest::newRow("key violation") << "key violation." << "Houve violação de Chave. Registro já incluído.";
    QTest::newRow("Key violation (case)") << "Key violation." << "Ocorreu o seguinte erro: \rKey violation.";
    QTest::newRow("time") << "'25:00' is not a valid time" << "Hora inválida, proceda a correção.";
    // The refused value is lifted out of the quotes of the raw text, so '1,2,3' comes back inside
    // the sentence as 1,2,3.
    QTest::newRow("float") << "'1,2,3' is not a valid float" << "O valor 1,2,3 não é válido.";
    // The column name is cut out of the database's text: from "column NOME, value ..." only NOME
    // reaches the user.
    QTest::newRow("field value required") << "validation error for column NOME, value \"*** null ***\" field value required"
                                          << "Campo NOME deve ser preenchido.";
    QTest::newRow("duplicate value any case") << "Attempt to store duplicate value" << "Não é permitido valor duplicado. ";
    QTest::newRow("foreign key") << "violation of Foreign Key constraint" << "Operação não permitida, registro vinculado em outra tabela está faltando.";
    // What follows the opening quote of the constraint name is shown as it stands, inner quotes
    // included. That is why the expected text reads PK_REGISTRO" on table "REGISTRO" with its
    // first quote gone.
    QTest::newRow("unique key")
        << "violation of PRIMARY or UNIQUE KEY constraint \"PK_REGISTRO\" on table \"REGISTRO\""
        << "Registro Duplicado\r\nPK_REGISTRO\" on table \"REGISTRO\"";
    // Covers two things at once: this rule ignores case, unlike the one for "key violation", and
    // the text after the quote is cut. Of the 120 X characters put in, 100 come out.
    QTest::newRow("unique key lower case, cut at 100")
        << QStringLiteral("violation of primary or unique key constraint \"") + QString(120, QLatin1Char('X'))
        << QStringLiteral("Registro Duplicado\r\n") + QString(100, QLatin1Char('X'));
    // The shown text ends at the line break. The second line of the raw error carries column
    // values, here a stored password hash, and must not reach the window.
    QTest::newRow("unique key never shows the key's values")
        << "violation of PRIMARY or UNIQUE KEY constraint \"PK_USUARIOS\" on table \"USUARIOS\"\nProblematic key value is (\"NOME\" = 'a', \"SENHA\" = 'pbkdf2')"
        << "Registro Duplicado\r\nPK_USUARIOS\" on table \"USUARIOS\"";
    QTest::newRow("refresh") << "Must apply updates before refreshing data" << "É necessário aplicar as alterações antes de atualizar os dados.";
    QTest::newRow("mask") << "Invalid input value" << "Valor digitado não é valido conforme a máscara.";
    // A number refused by the database outside the datasets (a statement of a rule, a sum).
    QTest::newRow("number beyond its column")
        << "arithmetic exception, numeric overflow, or string truncation\nnumeric value is out of range"
        << "O valor digitado é grande demais para o campo.";
    QTest::newRow("sum beyond what the database adds up")
        << "Integer overflow.  The result of an integer operation caused the most significant bit of the result to carry."
        << "O valor digitado é grande demais para o campo.";
    QTest::newRow("other") << "I/O error" << "Ocorreu o seguinte erro: \rI/O error";
    // The raw text fits two rules, the date and the key violation. The date message is expected,
    // so the order in which translateError tries its rules is part of its contract.
    QTest::newRow("first rule wins") << "'x' is not a valid date; key violation" << "Data inválida, proceda a correção.";
}

void TestStartupRules::errorTranslation()
{
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    QCOMPARE(translateError(raw), shown);
}

void TestStartupRules::datasetErrorTranslation_data()
{
    // The kind travels as an int, which Qt Test can store without a registered metatype; the test
    // casts it back to DatasetError::Kind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    using Kind = DatasetError::Kind;
    const QString duplicate = QStringLiteral("Houve violação de Chave. Registro já incluído.");
    // The dataset layer's refusals are already the window's words: shown as they are.
    QTest::newRow("duplicate") << int(Kind::DuplicateKey) << duplicate << duplicate;
    QTest::newRow("too large") << int(Kind::TooLarge) << "O valor digitado é grande demais para o campo."
                               << "O valor digitado é grande demais para o campo.";
    // The message "x" fits no translation rule, so getting "x" back shows that this kind skips the
    // translation. Through the general rule it would have become "Ocorreu o seguinte erro: \rx".
    QTest::newRow("still referenced") << int(Kind::StillReferenced) << "x" << "x";
    QTest::newRow("connection lost") << int(Kind::ConnectionLost) << "Conexão perdida" << "Conexão perdida";
    // Anything else goes through the translation of the error text.
    QTest::newRow("required") << int(Kind::RequiredField) << "Field 'Número' must have a value"
                              << "É obrigatório o preenchimento do campo Número.";
    QTest::newRow("other database error") << int(Kind::Database) << "lock conflict"
                                          << "Ocorreu o seguinte erro: \rlock conflict";
}

void TestStartupRules::datasetErrorTranslation()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    DatasetError e;
    e.kind = DatasetError::Kind(kind);
    e.message = message;
    QCOMPARE(translateError(e), shown);
}

// The value in "flags" goes to all fifteen permission fields, so a row fixes the outcome for a
// user type and a control, not which flag decided it. Enabled and visible are separate answers:
// some rights grey a control out, others take it away.
void TestStartupRules::restrictions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("flags");  // value for every permission flag
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    // The right to the notes (ANE) binds administrators too, while their other flags are ignored:
    // with the same N, "Aditivos (F3)" further down stays enabled and visible.
    QTest::newRow("admin ANE N hides and denies notes") << "A" << "N" << "Notas de Empenho" << false << false;
    QTest::newRow("admin ANE N hides the notes button") << "A" << "N" << "sBitBtn19" << false << false;
    QTest::newRow("operator ANE N hides the notes button") << "O" << "N" << "sBitBtn19" << false << false;
    // An empty ANE counts as refused, the opposite of the other flags: the row "operator empty
    // flag counts as granted" expects an empty value to leave "Pagamentos (F7)" enabled. A change
    // to the handling of empty flags must keep the two cases apart.
    QTest::newRow("operator empty ANE is no right") << "O" << "" << "Notas de Empenho" << false << false;
    QTest::newRow("operator ANE S keeps the notes button") << "O" << "S" << "sBitBtn19" << true << true;
    QTest::newRow("admin flags N not applied") << "A" << "N" << "Aditivos (F3)" << true << true;
    QTest::newRow("admin products menu shown") << "A" << "N" << "Produtos" << true << true;
    QTest::newRow("operator flag N disables") << "O" << "N" << "Pagamentos (F7)" << false << true;
    QTest::newRow("operator CAC N disables delete") << "O" << "N" << "Exclui" << false << true;
    QTest::newRow("operator CGS N disables registers") << "O" << "N" << "Contrapartes" << false << true;
    // For an operator CPR hides the products control and leaves it enabled, whereas the N rows
    // around it disable a control that stays in sight.
    QTest::newRow("operator CPR N hides products") << "O" << "N" << "Produtos" << true << false;
    QTest::newRow("operator flag S enables") << "O" << "S" << "Pagamentos (F7)" << true << true;
    QTest::newRow("operator empty flag counts as granted") << "O" << "" << "Pagamentos (F7)" << true << true;
    QTest::newRow("operator admin settings") << "O" << "S" << "Configurações de administração" << false << true;
    QTest::newRow("operator units button never disabled") << "O" << "N" << "Cadastramento de Unidades de Negócio" << true << true;
    // For type C the flags don't help: even with S everywhere the control is disabled. Reports
    // and, given ANE, the notes remain open to this type.
    QTest::newRow("consultation with S still disabled") << "C" << "S" << "Aditivos (F3)" << false << true;
    QTest::newRow("consultation tender menu") << "C" << "S" << "Licitação" << false << true;
    QTest::newRow("consultation reports stay") << "C" << "S" << "Relatórios" << true << true;
    QTest::newRow("consultation ANE S shows notes") << "C" << "S" << "Notas de Empenho" << true << true;
}

void TestStartupRules::restrictions()
{
    QFETCH(QString, type);
    QFETCH(QString, flags);
    QFETCH(QString, control);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    SharedState s;
    s.UsuarioTipo = type;
    // Loops over pointers to the fields, so that the row's value lands in the members of s
    // themselves and not in copies.
    for (QString* f : {&s.PermissaoAAD, &s.PermissaoAEV, &s.PermissaoARE, &s.PermissaoARC, &s.PermissaoAPA,
                       &s.PermissaoAMU, &s.PermissaoAVA, &s.PermissaoAGA, &s.PermissaoANE, &s.PermissaoCAC,
                       &s.PermissaoAPR, &s.PermissaoCRS, &s.PermissaoCGS, &s.PermissaoCPR, &s.PermissaoPRC})
        *f = flags;
    const auto access = VerificaRestricoes(s);
    // A control name unknown to the rules has to fail here. Without this check the next lines
    // would compare whatever the lookup yields for an absent key.
    QVERIFY(access.contains(control));
    QCOMPARE(access[control].enabled, enabled);
    QCOMPARE(access[control].visible, visible);
}

// A row gives the bytes of the ini file, the labels expected from it and the value that Caminho00
// must have afterwards. Empty bytes mean that no file is written at all.
void TestStartupRules::databaseList_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("path00");
    QTest::addColumn<bool>("hasOldKey");
    QTest::newRow("missing file") << QByteArray() << QStringList{QStringLiteral("00 Base Principal")} << "Dados\\VELMORA.FDB" << false;
    // The unnumbered Caminho is the old form of the main entry: its value moves to Caminho00, and
    // the entry gets the default name because no Nome00 exists.
    QTest::newRow("old key only") << QByteArray("[Base Dados]\r\nCaminho=C:\\velho\\X.FDB\r\n")
                                  << QStringList{QStringLiteral("00 Base Principal")} << "C:\\velho\\X.FDB" << false;
    // With both forms present the numbered key wins. The value of the old one, perdido.fdb, is
    // dropped and not kept as a second entry.
    QTest::newRow("old and new keys") << QByteArray("[Base Dados]\r\nCaminho=perdido.fdb\r\nCaminho00=novo.fdb\r\nNome00=Matriz\r\n")
                                      << QStringList{QStringLiteral("00 Matriz")} << "novo.fdb" << false;
    // Entries come out by number, though 42 stands first in the file, and Caminho07 yields no
    // entry because its path is empty. The section name in lower case and the plain line feeds
    // must be accepted as well.
    QTest::newRow("00, 05 and 42 in order")
        << QByteArray("[base dados]\nCaminho42=c.fdb\nNome42=Filial 42\nCaminho00=a.fdb\nNome00=Matriz\nCaminho05=b.fdb\nNome05=Filial 5\nCaminho07=\n")
        << QStringList{QStringLiteral("00 Matriz"), QStringLiteral("05 Filial 5"), QStringLiteral("42 Filial 42")} << "a.fdb" << false;
}

void TestStartupRules::databaseList()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, labels);
    QFETCH(QString, path00);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Pele.ini");
    if (!ini.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    IniFile file(path);
    // verbases does two jobs: it returns the entries and repairs the file. The first IniFile is
    // still in scope when the file is read again below, so the repair has to be on disk when the
    // call returns; for the missing file this means that one was created.
    const auto entries = verbases(file);
    QStringList got;
    for (const auto& e : entries)
        got << e.label();
    QCOMPARE(got, labels);
    IniFile reread(path);  // what was repaired is in the file
    QCOMPARE(reread.value(QStringLiteral("Base Dados"), QStringLiteral("Caminho00")), path00);
    QVERIFY(!reread.contains(QStringLiteral("Base Dados"), QStringLiteral("Caminho")));
    // The number is recovered from the label text, for instance 42 from "42 Filial 42". Text
    // without a number gives 0 instead of an error.
    QCOMPARE(entryNumberOf(got.last()), entries.last().number);
    QCOMPARE(entryNumberOf(QStringLiteral("xx")), 0);
}

void TestStartupRules::login()
{
    TestDatabase db;
    QSqlDatabase c = db.connect();
    const QString hash = PasswordHash::make(QStringLiteral("Segredo"));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO USUARIOS (NOME, SENHA, TIPO, AAD) VALUES ('ana', ?, 'O', 'N')"), {hash}));
    // This password is stored as plain text, the form that checkLogin still accepts and converts
    // further down.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO USUARIOS (NOME, SENHA, TIPO) VALUES ('velho', 'abc 1', 'A')")));
    TableDataset u(QStringLiteral("USUARIOS"), {QStringLiteral("NOME"), QStringLiteral("SENHA")});
    u.setConnectionName(c.connectionName());
    u.setOrderBy(QStringLiteral("NOME, SENHA"));
    QVERIFY(u.open());

    QVERIFY(checkLogin(u, QStringLiteral("ana"), QStringLiteral("Segredo")));
    // A successful check leaves the dataset on the row of the user found. setUser reads the type
    // and the flags from that row, so it has to come after checkLogin and before the dataset is
    // moved.
    QCOMPARE(u.asString(QStringLiteral("NOME")), QStringLiteral("ana"));
    SharedState s;
    s.setUser(u);
    QCOMPARE(s.UsuarioTipo, QStringLiteral("O"));
    QCOMPARE(s.PermissaoAAD, QStringLiteral("N"));
    QVERIFY(!checkLogin(u, QStringLiteral("ANA"), QStringLiteral("Segredo")));      // name case counts
    QVERIFY(!checkLogin(u, QStringLiteral("ana"), QStringLiteral("segredo")));      // password case counts
    QVERIFY(!checkLogin(u, QStringLiteral("ana"), QStringLiteral("Segredo ")));     // trailing blank counts
    QVERIFY(!checkLogin(u, QStringLiteral("ana"), QString()));

    // A typed password of an older database: accepted once, then stored as a hash.
    QVERIFY(!checkLogin(u, QStringLiteral("velho"), QStringLiteral("abc")));
    QVERIFY(checkLogin(u, QStringLiteral("velho"), QStringLiteral("abc 1")));
    // Read straight from the table, not from the dataset, to prove that the successful login above
    // stored the hash.
    const QString stored = db.scalar(QStringLiteral("SELECT SENHA FROM USUARIOS WHERE NOME = 'velho'")).toString();
    QVERIFY(PasswordHash::isHash(stored));
    // Loads the rows anew, so that the second login is judged by the hash now in the table and not
    // by a value held since the first open.
    QVERIFY(u.reopen());
    QVERIFY(checkLogin(u, QStringLiteral("velho"), QStringLiteral("abc 1")));
}

namespace {
// Counts the hash verifications of a login check and the hashes they were given.
struct HashCount {
    // Static because verify is passed to checkLogin without an object that could hold the counts.
    // They therefore last from one call to the next and are reset before each case.
    static inline int calls = 0;
    static inline QStringList hashes;
    static bool verify(const QString& password, const QString& stored)
    {
        ++calls;
        hashes << stored;
        // Returns the real verdict, so that counting doesn't alter which logins are accepted.
        return PasswordHash::verify(password, stored);
    }
};
} // namespace

void TestStartupRules::everyLoginCostsOneHash()
{
    TestDatabase db;
    QSqlDatabase c = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO USUARIOS (NOME, SENHA, TIPO) VALUES ('ana', ?, 'O')"),
                    {PasswordHash::make(QStringLiteral("Segredo"))}));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO USUARIOS (NOME, SENHA, TIPO) VALUES ('velho', 'abc 1', 'A')")));
    TableDataset u(QStringLiteral("USUARIOS"), {QStringLiteral("NOME"), QStringLiteral("SENHA")});
    u.setConnectionName(c.connectionName());
    QVERIFY(u.open());

    // A known name and an unknown one must take the same work, or the time of the answer
    // tells which names exist.
    const struct {
        const char* name;
        const char* password;
        bool accepted;
    } cases[] = {
        {"ana", "Segredo", true},
        {"ana", "errada", false},
        {"desconhecido", "Segredo", false},
        {"ANA", "Segredo", false},
        {"", "Segredo", false},
        {"velho", "abc", false},
        {"velho", "abc 1", true},   // typed password of an older database, rewritten as a hash
        {"velho", "abc 1", true},
    };
    // The cases share one dataset and their order matters. "velho" with the wrong password runs
    // while the plain text is still stored, the next case converts it, and the last one logs in
    // against the hash.
    for (const auto& k : cases) {
        HashCount::calls = 0;
        HashCount::hashes.clear();
        const bool accepted = checkLogin(u, QString::fromUtf8(k.name), QString::fromUtf8(k.password), HashCount::verify);
        // Name and password label the failure, since a failed check inside the loop would
        // otherwise give the same line for every case.
        const QByteArray what = QByteArray(k.name) + '/' + k.password;
        QVERIFY2(accepted == k.accepted, what.constData());
        QVERIFY2(HashCount::calls == 1, what.constData());
        // Holds for unknown names and plain-text passwords too: what gets verified must be a real
        // hash. value(0) gives an empty string when nothing was recorded, so that case fails here
        // instead of reading past the list.
        QVERIFY2(PasswordHash::isHash(HashCount::hashes.value(0)), what.constData());
        // Compares the part between the first and second "$" with that of a hash made now. The
        // hash verified for an unknown name must keep in step with PasswordHash::make, or the two
        // kinds of login would no longer do the same work.
        QVERIFY2(HashCount::hashes.value(0).section(QLatin1Char('$'), 1, 1)
                     == PasswordHash::make(QStringLiteral("x")).section(QLatin1Char('$'), 1, 1),
                 what.constData());
    }
}

void TestStartupRules::closesExpiredContracts()
{
    TestDatabase db;
    QSqlDatabase c = db.connect();
    // A fixed day is passed in, so the result doesn't depend on the date on which the test runs.
    const QDate today(2026, 6, 15);
    struct Row { const char* contrato; int ativo; const char* fim; int expected; };
    // The rule works both ways. ATIVO 0 with an end before today becomes 1 (14 June against 15
    // June), and 1 with an end today or later goes back to 0. Other values such as 999 and 7 stay
    // even when the end is long past, and so does 0 without an end date.
    const Row rows[] = {
        {"fechado-futuro", 1, "2026-12-31", 0},
        {"fechado-hoje", 1, "2026-06-15", 0},
        {"ativo-vencido", 0, "2026-06-14", 1},
        {"ativo-futuro", 0, "2026-07-01", 0},
        {"suspenso-vencido", 999, "2026-01-01", 999},
        {"fase-usuario", 7, "2026-01-01", 7},
        {"sem-fim", 0, nullptr, 0},
    };
    for (const Row& r : rows)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, ATIVO, DTFINAL) VALUES (2026, ?, 'E', ?, ?)"),
                        {QString::fromLatin1(r.contrato), r.ativo, r.fim ? QVariant(QDate::fromString(QLatin1String(r.fim), Qt::ISODate)) : QVariant()}));
    // One run over all seven rows together, so a condition that reaches too far would show in a
    // row that should have kept its value.
    EncerraVencidos(c, today);
    for (const Row& r : rows)
        QCOMPARE(db.scalar(QStringLiteral("SELECT ATIVO FROM REGISTRO WHERE CONTRATO = ?"), {QString::fromLatin1(r.contrato)}).toInt(), r.expected);
}

void TestStartupRules::settingsCopy()
{
    TestDatabase db;
    QSqlDatabase c = db.connect();
    TableDataset cfg(QStringLiteral("CONFIGURA"), {});
    cfg.setConnectionName(c.connectionName());
    // Prepares the fallbacks: an unknown TIPOARQENVIA becomes T, and null gives S for ENVIAANEXO,
    // 14 for MANTEMAVISO and 0 for AVISO2.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET TIPOARQENVIA = 'X', ENVIAANEXO = NULL, MANTEMAVISO = NULL, SERVEPHP = NULL, AVISO2 = NULL")));
    QVERIFY(cfg.open());
    SharedState s;
    // A value set beforehand makes it visible whether a null SERVEPHP leaves the field alone or
    // empties it.
    s.ConfigServePHP = QStringLiteral("antes");
    copySettings(cfg, s);
    QCOMPARE(s.ConfigTipoArqEnvia, QStringLiteral("T"));
    QCOMPARE(s.ConfigEnviaAnexo, QStringLiteral("S"));
    QCOMPARE(s.ConfigMantemAviso, 14);
    QCOMPARE(s.ConfigServePHP, QStringLiteral("antes"));  // null keeps the previous value
    QCOMPARE(s.ConfigAviso2, 0);
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET TIPOARQENVIA = 'P', ENVIAANEXO = 'N', MANTEMAVISO = 3, SERVEPHP = 'http://m'")));
    // copySettings reads the dataset and not the table, so the update above has to be fetched
    // first.
    QVERIFY(cfg.refresh());
    copySettings(cfg, s);
    QCOMPARE(s.ConfigTipoArqEnvia, QStringLiteral("P"));
    QCOMPARE(s.ConfigEnviaAnexo, QStringLiteral("N"));
    QCOMPARE(s.ConfigMantemAviso, 3);
    QCOMPARE(s.ConfigServePHP, QStringLiteral("http://m"));
    // The argument says whether the statement already has a condition: false opens one with
    // "where", true continues it with "and". The leading blanks let the text be appended directly,
    // and the caller still has to bind :USUARIO.
    QCOMPARE(RestricaoUnidade(false), QStringLiteral("  where UNIDADENEGOCIO in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)"));
    QVERIFY(RestricaoUnidade(true).startsWith(QStringLiteral("  and UNIDADENEGOCIO in")));
}

void TestStartupRules::execFileMessages_data()
{
    QTest::addColumn<QString>("target");       // "@" = an existing file
    QTest::addColumn<int>("exitCode");          // what xdg-open answers
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("runs");
    QTest::newRow("opened") << "@" << 0 << "" << true;
    // "#" is replaced by the temporary folder, so here the folder exists and the file doesn't. The
    // next row lacks the folder too and gets a message of its own; neither may start a program.
    QTest::newRow("missing file") << "#/nao-existe.pdf" << 0 << "O arquivo especificado não foi encontrado." << false;
    QTest::newRow("missing folder") << "/nao/existe/x.pdf" << 0 << "O caminho especificado não foi encontrado." << false;
    // The file is named, so that the user can open it with a program of choice.
    QTest::newRow("no program") << "@" << 3 << "Não há nenhum aplicativo associado à esta extensão.\nArquivo: @" << true;
    // -2 is what QProcess::execute returns when a program can't be started. To the user it means
    // the same as an exit code saying that no application is associated.
    QTest::newRow("xdg-open missing") << "@" << -2 << "Não há nenhum aplicativo associado à esta extensão.\nArquivo: @" << true;
    // An address isn't looked for on disk and goes to xdg-open unchanged, blank included.
    QTest::newRow("address") << "https://example.invalid/a b" << 0 << "" << true;
}

void TestStartupRules::execFileMessages()
{
    QFETCH(QString, target);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, runs);
    QTemporaryDir dir;
    // Blanks, a semicolon and an accent in the name: a command line put together for a shell would
    // break it apart.
    const QString existing = dir.path() + QStringLiteral("/relatório; rm -rf x.txt");
    QFile f(existing);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    target.replace(QLatin1Char('@'), existing).replace(QLatin1Char('#'), dir.path());
    message.replace(QLatin1Char('@'), QFileInfo(existing).absoluteFilePath());
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    QStringList ran;
    // Takes the place of the real start of a program: it records the program and its arguments and
    // answers with the exit code of the row, so nothing is opened during the test.
    const QString shown = ExecFile(target, [&](const QString& program, const QStringList& args) {
        ran << program << args;
        return exitCode;
    });
    // Must stand before the checks. A failing QCOMPARE returns at once, and the global instance
    // would then point to a prompter that no longer exists.
    Prompter::setInstance(nullptr);
    QCOMPARE(shown, message);
    // The message is both returned and shown to the user, exactly once; on success nothing is
    // shown.
    QCOMPARE(prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(!ran.isEmpty(), runs);
    if (runs)  // one argument, never through a shell
        QCOMPARE(ran, (QStringList{QStringLiteral("xdg-open"), target}));
}

void TestStartupRules::smallUtilities()
{
    QCOMPARE(NomeMes(3), QStringLiteral("março"));
    QCOMPARE(NomeMes(12), QStringLiteral("dezembro"));
    // A month beyond December gives an empty text, not an error.
    QCOMPARE(NomeMes(13), QString());
    QCOMPARE(tbFileSize(QStringLiteral("/nao/existe")), qint64(-1));
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/a"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("12345");
    // Closing writes out what QFile still buffers; measured earlier, the size on disk could be
    // less than 5.
    f.close();
    QCOMPARE(tbFileSize(f.fileName()), qint64(5));
}

// Qt's own buttons and dialogs (message boxes, print and file dialogs) in Portuguese, as the start-up
// of every program installs them.
void TestStartupRules::qtDialogsSpeakPortuguese()
{
    // Built before the installation, this box shows that the texts start out in English and that
    // the change comes from installQtTranslations. The second box is built afterwards and takes
    // the translated texts as it is created.
    QDialogButtonBox before(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    QDialogButtonBox after(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    QCOMPARE(after.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    QCOMPARE(after.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sim"));
}

// Needs the variant with a GUI application, because the last test creates widgets.
QTEST_MAIN(TestStartupRules)
#include "tst_startup_rules.moc"
