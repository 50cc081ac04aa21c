/*
 * Works the settings, users and password windows through their widgets and methods. Each test has
 * its own Installation, so nothing stored by one reaches another. The users and units a window is
 * to show are inserted first, then login() connects the session and opens its datasets, and the
 * window is built last, on that session. Messages, questions and file choices go through the
 * scripted prompter. Results are mostly read back from the database by a direct query, so a value
 * still waiting in a dataset's edit buffer does not pass for a saved one.
 */
#include "ScriptedPrompter.h"
#include "Screenshot.h"
#include "readonly/ReadOnlyLook.h"
#include "TestDatabase.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "dateedit/DateEdit.h"
#include "ini/IniFile.h"
#include "security/PasswordHash.h"
#include "settings/SettingsWindow.h"
#include "startup/Session.h"
#include "users/PasswordWindow.h"
#include "users/UserRules.h"
#include "users/UsersWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <QApplication>
#include <QFocusEvent>
#include <memory>

namespace {

// A database, a data folder with Pele.ini, and a session logged in as `user` on both.
struct Installation {
    // Members are destroyed in reverse order, so the session, which uses the database, the folder
    // and the prompter, stays last.
    TestDatabase db;
    QTemporaryDir home;
    std::unique_ptr<IniFile> ini;
    ScriptedPrompter prompter;
    std::unique_ptr<Session> session;

    // The environment variable belongs to the whole process, so no two Installations may be alive
    // at once: the second would redirect the first, and whichever ends first unsets it for both.
    Installation()
    {
        qputenv("VELMORA_HOME", home.path().toUtf8());
        QDir(home.path()).mkpath(QStringLiteral("Skins"));
        QFile f(home.filePath(QStringLiteral("Pele.ini")));
        f.open(QIODevice::WriteOnly);
        // The bytes c3 a3 are the UTF-8 form of ã, so the value reads "não". The o that follows is
        // not a hex digit and so ends the escape.
        f.write("[Skin]\nSkin=Claro\n[Atualizado]\nAcessaFTP=n\xc3\xa3o\n");
        // Flushes the text to disk before IniFile opens the same file by name.
        f.close();
        ini = std::make_unique<IniFile>(f.fileName());
    }
    ~Installation()
    {
        // The session goes while the variable, the folder and the prompter it points to still
        // exist.
        session.reset();
        qunsetenv("VELMORA_HOME");
    }
    // SENHA gets a hash, never the plain password. A failed QVERIFY returns from this helper only:
    // the test is marked as failed, but its remaining lines still run.
    void user(const QString& name, const QString& password, const QString& tipo)
    {
        QVERIFY(db.insert(QStringLiteral("USUARIOS"), {{QStringLiteral("NOME"), name},
                                                        {QStringLiteral("SENHA"), PasswordHash::make(password)},
                                                        {QStringLiteral("TIPO"), tipo}}));
    }
    // Puts name and type straight into the state, with no password and no look at USUARIOS, so a
    // test may log in as "adm" without inserting such a user. A second call would replace the
    // session and leave windows built on the old one with a dangling reference.
    void login(const QString& name, const QString& tipo)
    {
        session = std::make_unique<Session>(DatabaseCredentials::fromSettings(nullptr));
        session->setPrompter(&prompter);
        // Set before ConectaBases(), so that the session connects to this test's database.
        session->state.CaminhoBase = db.path();
        session->state.UsuarioNome = name;
        session->state.UsuarioTipo = tipo;
        QVERIFY(session->ConectaBases());
        QVERIFY(session->DM2()->table(QStringLiteral("TblConfigura"))->open());
        QVERIFY(session->DM2()->table(QStringLiteral("TblUsuarios"))->open());
    }
    // The content is filler and just the length counts. The file is closed when f goes out of
    // scope, so the caller finds it at full size.
    QString file(const QString& name, int size)
    {
        QFile f(home.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'B'));
        return f.fileName();
    }
    // Sorted, so that comparisons do not depend on the order in which the grants come. Needs
    // login() first, as it reads through the session's connection.
    QStringList grants(const QString& user) const
    {
        QStringList l = Users::filtrarestricao(session->DM()->database(), user).values();
        l.sort();
        return l;
    }
};

// Gives null for a unit that is not listed. The tests use the result unchecked, so they ask only
// for units inserted before the window was built.
QListWidgetItem* unitItem(UsersWindow& w, const QString& unit)
{
    const auto found = w.unitList()->findItems(unit, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// There is no common setup slot: each test builds an Installation on its stack, so the tests can
// run singly or in another order.
class TestSettingsWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyAdministratorsOpenTheSettings();
    void settingsRowSavedWithClosingDefaults();
    void logoLimitOnScreen();
    void skinChoice();
    void noSkinShowsNoPath();
    void maintenanceButtons();
    void mailButtonsOpenTheMailWindows();
    void unitGrantsInTheUsersWindow();
    void lastAdministratorKeepsTheWindowOpen();
    void newUserFromTheNavigator();
    void renameThroughTheNameField();
    void passwordWindow();
};

void TestSettingsWindows::onlyAdministratorsOpenTheSettings()
{
    Installation inst;
    inst.login(QStringLiteral("op"), QStringLiteral("O"));
    QVERIFY(!SettingsWindow::open(*inst.session, *inst.ini, nullptr));
    // Comparing the whole list shows that the refusal is the only message.
    QCOMPARE(inst.prompter.texts(), QStringList{QStringLiteral("Você não tem permissão para acessar este módulo")});
}

void TestSettingsWindows::settingsRowSavedWithClosingDefaults()
{
    Installation inst;
    // The row comes with the test database, so it is updated, not inserted. Both later columns
    // start at values that closing has to change: S must become N, and NULL must become T.
    QVERIFY(inst.db.exec(QStringLiteral("UPDATE CONFIGURA SET MODOSERVE = 'PHP', ENVIAANEXO = 'S', TIPOARQENVIA = NULL")));
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    SettingsWindow w(*inst.session, *inst.ini);
    w.show();
    saveScreenshot(w, QStringLiteral("settings.png"));
    QCOMPARE(w.objectName(), QStringLiteral("TForm13"));
    // The company's name is kept elsewhere: its box ignores typing and looks it.
    QLineEdit* razao = w.findChild<QLineEdit*>(QStringLiteral("DBEdit_RAZAO"));
    QVERIFY(razao && razao->isReadOnly());
    QVERIFY(ReadOnlyLook::isShown(razao));
    // An ordinary box as the counterpart, showing that the read-only look is not simply given to
    // every field.
    QVERIFY(!ReadOnlyLook::isShown(w.findChild<QLineEdit*>(QStringLiteral("DBEdit_CIDADE"))));
    QCOMPARE(w.windowTitle(), QStringLiteral("Configurações do aplicativo"));
    QCOMPARE(w.pages()->count(), 5);
    QCOMPARE(w.pages()->currentIndex(), 0);
    TableDataset* cfg = inst.session->DM2()->table(QStringLiteral("TblConfigura"));
    // The window holds the row in edit while it is open, which is why the tests can call
    // setValue() on it directly.
    QVERIFY(cfg->isEditing());
    cfg->setValue(QStringLiteral("CIDADE"), QStringLiteral("Curitiba"));
    w.button(QStringLiteral("BitBtn1"))->click();
    QVERIFY(!w.isVisible());
    QVERIFY(!cfg->isEditing());
    // One query covers three columns: N, T and Curitiba joined. In SQL, joining with a NULL gives
    // NULL, so a column left unset fails the comparison too.
    QCOMPARE(inst.db.scalar(QStringLiteral("select ENVIAANEXO || TIPOARQENVIA || CIDADE from CONFIGURA")).toString(),
             QStringLiteral("NTCuritiba"));
}

void TestSettingsWindows::logoLimitOnScreen()
{
    Installation inst;
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    // Even at four bytes a pixel this is 40 * 20 * 4 = 3200 bytes of image data, far below the
    // limit.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString small = inst.home.filePath(QStringLiteral("logo.bmp"));
    QVERIFY(image.save(small, "BMP"));
    // 30001 bytes must be refused, so the "30 kb" of the message cannot mean 30 * 1024 = 30720.
    const QString big = inst.file(QStringLiteral("grande.bmp"), 30001);
    SettingsWindow w(*inst.session, *inst.ini);
    w.show();
    // Queues the answer to the next file question; with nothing queued the question counts as
    // cancelled, as skinChoice() relies on.
    inst.prompter.chooseFile(small);
    w.loadLogo();
    QVERIFY(!w.logo()->pixmap().isNull());
    inst.prompter.chooseFile(big);
    w.loadLogo();
    QVERIFY(inst.prompter.texts().contains(
        QStringLiteral("A resolução da imagem é muito grande. \nConsidere utilizar imagens até 30 kb")));
    // A refused file also clears the logo loaded before it, so closing now stores NULL rather than
    // the small image.
    QVERIFY(w.logo()->pixmap().isNull());
    w.accept();
    QVERIFY(inst.db.scalar(QStringLiteral("select LOGO from CONFIGURA")).isNull());
    // A small one is stored byte for byte.
    SettingsWindow again(*inst.session, *inst.ini);
    again.show();
    inst.prompter.chooseFile(small);
    again.loadLogo();
    again.accept();
    QFile f(small);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared with the file itself, so storing a picture decoded and encoded anew could fail even
    // if it looked the same.
    QCOMPARE(inst.db.scalar(QStringLiteral("select LOGO from CONFIGURA")).toByteArray(), f.readAll());
}

void TestSettingsWindows::skinChoice()
{
    Installation inst;
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    SettingsWindow w(*inst.session, *inst.ini);
    w.show();
    // No .qss file is created in Skins. The path is built from the name in Pele.ini, and further
    // down the name is taken back from the chosen path: Escuro.qss gives Escuro.
    QCOMPARE(w.skinField()->text(), inst.home.path() + QStringLiteral("/Skins/Claro.qss"));
    // The alerts program and another workstation write meanwhile: the skin's write keeps theirs.
    IniFile other(inst.home.filePath(QStringLiteral("Pele.ini")));
    QVERIFY(other.write(QStringLiteral("TempoAlerta"), QStringLiteral("Tempo"), QStringLiteral("45")));
    QVERIFY(other.write(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP"), QStringLiteral("sim")));
    inst.prompter.chooseFile(inst.home.path() + QStringLiteral("/Skins/Escuro.qss"));
    w.chooseSkin();
    QCOMPARE(inst.session->state.NomePele, QStringLiteral("Escuro"));
    // Read by a new object, so the checks see what is on disk and not what the window's IniFile
    // has in memory.
    const IniFile stored(inst.home.filePath(QStringLiteral("Pele.ini")));
    QCOMPARE(stored.value(QStringLiteral("Skin"), QStringLiteral("Skin")), QStringLiteral("Escuro"));
    QCOMPARE(stored.value(QStringLiteral("TempoAlerta"), QStringLiteral("Tempo")), QStringLiteral("45"));
    // The window's IniFile was built when this entry still said "não"; writing that older content
    // back would undo the "sim" and lose TempoAlerta as well.
    QCOMPARE(stored.value(QStringLiteral("Atualizado"), QStringLiteral("AcessaFTP")), QStringLiteral("sim"));
    w.chooseSkin();  // cancelled: the chosen one is stored again
    QCOMPARE(w.skinField()->text(), inst.home.path() + QStringLiteral("/Skins/Escuro.qss"));
    QCOMPARE(inst.session->state.NomePele, QStringLiteral("Escuro"));
}

// With no skin chosen the field is empty, not a path ending in "/.qss".
void TestSettingsWindows::noSkinShowsNoPath()
{
    Installation inst;
    {
        QFile f(inst.home.filePath(QStringLiteral("Pele.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Atualizado]\nAcessaFTP=n\xc3\xa3o\n");
    }
    // Must come before the window is built, since the window is given a reference to the object
    // that this replaces.
    inst.ini = std::make_unique<IniFile>(inst.home.filePath(QStringLiteral("Pele.ini")));
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    SettingsWindow w(*inst.session, *inst.ini);
    w.show();
    QCOMPARE(w.skinField()->text(), QString());
}

void TestSettingsWindows::maintenanceButtons()
{
    Installation inst;
    // The contract names an entity for which no ENTIDADE row is inserted; BitBtn3 has to supply
    // exactly one.
    QVERIFY(inst.db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2025}, {QStringLiteral("CONTRATO"), QStringLiteral("1")},
                                                         {QStringLiteral("ENTIDADE"), QStringLiteral("Sumida")}, {QStringLiteral("ATIVO"), 0},
                                                         {QStringLiteral("DTINICIO"), QDate(2025, 1, 1)}}));
    QVERIFY(inst.db.insert(QStringLiteral("EMAILENVIADOS"), {{QStringLiteral("DATA"), QDateTime(QDate(2026, 1, 1), QTime(9, 0))},
                                                              {QStringLiteral("EMAIL"), QStringLiteral("a@b.c")}}));
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    SettingsWindow w(*inst.session, *inst.ini);
    w.show();
    w.button(QStringLiteral("BitBtn3"))->click();
    QCOMPARE(inst.db.scalar(QStringLiteral("select count(*) from ENTIDADE where ENTIDADE = 'Sumida'")).toInt(), 1);
    QCOMPARE(inst.db.scalar(QStringLiteral("select count(*) from ACOFASES")).toInt(), 1);

    // Empty prefixes are refused before any question.
    w.prefixTo()->setText(QStringLiteral("X:"));
    w.button(QStringLiteral("BitBtn9"))->click();
    // The list has been growing since login, so this also shows that BitBtn3 raised no message.
    QCOMPARE(inst.prompter.texts(), QStringList{QStringLiteral("Campo origem não pode ser nulo!")});
    inst.prompter.clear();

    // The history deletion with no date does nothing; with one it deletes up to it.
    w.button(QStringLiteral("BitBtn6"))->click();
    QCOMPARE(inst.db.scalar(QStringLiteral("select count(*) from EMAILENVIADOS")).toInt(), 1);
    // The mail was sent at 09:00 on this very day, so the whole day has to be included: a
    // comparison with midnight at its start would leave the row in place.
    w.historyDate()->setDateValue(QDate(2026, 1, 1));
    w.button(QStringLiteral("BitBtn6"))->click();
    QCOMPARE(inst.db.scalar(QStringLiteral("select count(*) from EMAILENVIADOS")).toInt(), 0);

    // "Define para todos os contratos" takes the values being edited, asked first.
    TableDataset* cfg = inst.session->DM2()->table(QStringLiteral("TblConfigura"));
    // These values are not posted, so the button has to take them from the edit buffer and not
    // from the stored row.
    cfg->setValue(QStringLiteral("CONSIDERAAGPG"), 4);
    cfg->setValue(QStringLiteral("CONSIDERAEMBARQ"), 2);
    w.button(QStringLiteral("BitBtn8"))->click();  // answered No
    // A question with no queued answer counts as No. REGISTRO holds a single contract at this
    // point, so the query needs no condition.
    QVERIFY(inst.db.scalar(QStringLiteral("select CONSIDERAAGPG from REGISTRO")).isNull());
    inst.prompter.answer(true);
    w.button(QStringLiteral("BitBtn8"))->click();
    // 4 * 10 + 2 = 42 checks both columns at once; exchanged values would give 24.
    QCOMPARE(inst.db.scalar(QStringLiteral("select CONSIDERAAGPG * 10 + CONSIDERAEMBARQ from REGISTRO")).toInt(), 42);
    QCOMPARE(inst.prompter.shown().last().text, QStringLiteral("Define este padrão de cálculo para todos os contratos"));
    QCOMPARE(inst.prompter.shown().last().caption, QStringLiteral("Confirmação"));

    // The RTF routine rewrites the line breaks of the contract in hand only.
    QVERIFY(inst.db.exec(QStringLiteral("UPDATE REGISTRO SET OBJETO = ?"), {QByteArray("{\\rtf1 a\nb}")}));
    QVERIFY(inst.db.insert(QStringLiteral("REGISTRO"), {{QStringLiteral("ANO"), 2025}, {QStringLiteral("CONTRATO"), QStringLiteral("2")},
                                                         {QStringLiteral("ENTIDADE"), QStringLiteral("Sumida")},
                                                         {QStringLiteral("OBJETO"), QByteArray("x\ny")}}));
    Dataset* contracts = inst.session->DM()->dataset(QStringLiteral("tblRegistros"));
    // These three parameters choose the contract in hand. The other contract has the same year and
    // entity and differs just in its number.
    contracts->setParam(QStringLiteral("ANO"), 2025);
    contracts->setParam(QStringLiteral("CONTRATO"), QStringLiteral("1"));
    contracts->setParam(QStringLiteral("ENTIDADE"), QStringLiteral("Sumida"));
    QVERIFY(contracts->open());
    w.button(QStringLiteral("BitBtn10"))->click();
    // The bare \n has become \r\n here, while contract 2 below keeps its own.
    QCOMPARE(inst.db.scalar(QStringLiteral("select OBJETO from REGISTRO where CONTRATO = '1'")).toByteArray(), QByteArray("{\\rtf1 a\r\nb}"));
    QCOMPARE(inst.db.scalar(QStringLiteral("select OBJETO from REGISTRO where CONTRATO = '2'")).toByteArray(), QByteArray("x\ny"));
}

void TestSettingsWindows::mailButtonsOpenTheMailWindows()
{
    Installation inst;
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    SettingsWindow w(*inst.session, *inst.ini);
    w.show();
    TableDataset* cfg = inst.session->DM2()->table(QStringLiteral("TblConfigura"));
    QStringList opened;
    // The mail windows find what was typed here stored, and this window gets its row back in edit.
    w.openWindow = [&](const QString& id) {
        opened << id + QLatin1Char(' ') + inst.db.scalar(QStringLiteral("select CIDADE from CONFIGURA")).toString()
                      + (cfg->isEditing() ? QStringLiteral(" editing") : QString());
    };
    // Starts from 0, so the 10 found at the end must have been set by the clicks.
    inst.session->state.ModoTexto = 0;
    for (const char* name : {"BitBtn7", "BitBtn4"}) {
        QPushButton* b = w.button(QLatin1String(name));
        QVERIFY(b && b->isEnabled());
        // The button's name serves as the city, so each entry shows that its own click stored the
        // value first.
        cfg->setValue(QStringLiteral("CIDADE"), QLatin1String(name));
        b->click();
        QVERIFY(cfg->isEditing());
    }
    // Neither entry ends in " editing": the row is posted before the window opens, and the check
    // in the loop shows it back in edit afterwards.
    QCOMPARE(opened, (QStringList{QStringLiteral("TForm91 BitBtn7"), QStringLiteral("TForm47 BitBtn4")}));
    QCOMPARE(inst.session->state.ModoTexto, 10);
}

void TestSettingsWindows::unitGrantsInTheUsersWindow()
{
    Installation inst;
    inst.user(QStringLiteral("adm"), QStringLiteral("1"), QStringLiteral("A"));
    inst.user(QStringLiteral("op"), QStringLiteral("1"), QStringLiteral("O"));
    for (const char* u : {"Norte", "Sul"})
        QVERIFY(inst.db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), QLatin1String(u)}}));
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    UsersWindow w(*inst.session);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TForm41"));
    QCOMPARE(w.unitList()->count(), 2);
    // No grant was inserted, so showing the window has itself given the administrator both units.
    QCOMPARE(inst.grants(QStringLiteral("adm")), QStringList({QStringLiteral("Norte"), QStringLiteral("Sul")}));
    TableDataset* users = w.users();
    QCOMPARE(users->asString(QStringLiteral("NOME")), QStringLiteral("adm"));
    // An administrator's unit comes back ticked.
    unitItem(w, QStringLiteral("Sul"))->setCheckState(Qt::Unchecked);
    QCOMPARE(unitItem(w, QStringLiteral("Sul"))->checkState(), Qt::Checked);
    QCOMPARE(inst.grants(QStringLiteral("adm")).size(), 2);
    // An operator's unit is granted and withdrawn by a click.
    w.navigatorButton(QStringLiteral("Próximo"))->click();
    // Moving to the next user must raise no message; if one comes, the failure prints its text.
    QVERIFY2(inst.prompter.texts().isEmpty(), qPrintable(inst.prompter.texts().join(u'|')));
    QCOMPARE(users->asString(QStringLiteral("NOME")), QStringLiteral("op"));
    // The tick seen for adm must not stay when the row moves: op has no grant yet.
    QCOMPARE(unitItem(w, QStringLiteral("Sul"))->checkState(), Qt::Unchecked);
    unitItem(w, QStringLiteral("Sul"))->setCheckState(Qt::Checked);
    // The grant is in the database as soon as the box is ticked, with no save in between.
    QCOMPARE(inst.grants(QStringLiteral("op")), QStringList{QStringLiteral("Sul")});
    unitItem(w, QStringLiteral("Sul"))->setCheckState(Qt::Unchecked);
    QVERIFY(inst.grants(QStringLiteral("op")).isEmpty());
    // Keys in the grid move the row too.
    QTest::keyClick(w.grid(), Qt::Key_Up);
    QCOMPARE(users->asString(QStringLiteral("NOME")), QStringLiteral("adm"));
    QTest::keyClick(w.grid(), Qt::Key_Down);
    QCOMPARE(users->asString(QStringLiteral("NOME")), QStringLiteral("op"));
    QCOMPARE(unitItem(w, QStringLiteral("Sul"))->checkState(), Qt::Unchecked);
    // Made an administrator, he gets every right at once.
    w.typeGroup()->button(0)->click();
    QCOMPARE(users->asString(QStringLiteral("TIPO")), QStringLiteral("A"));
    QCOMPARE(users->asString(QStringLiteral("CPR")), QStringLiteral("S"));
    w.accept();
    QVERIFY(!w.isVisible());
    QCOMPARE(inst.grants(QStringLiteral("op")).size(), 2);
    // TIPO and AAD joined: A for the type and S for the right, now read from the stored row.
    QCOMPARE(inst.db.scalar(QStringLiteral("select TIPO || AAD from USUARIOS where NOME = 'op'")).toString(), QStringLiteral("AS"));
}

void TestSettingsWindows::lastAdministratorKeepsTheWindowOpen()
{
    Installation inst;
    inst.user(QStringLiteral("adm"), QStringLiteral("1"), QStringLiteral("A"));
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    UsersWindow w(*inst.session);
    w.show();
    // Takes type A from the only user inserted, which would leave the system without an
    // administrator.
    w.typeGroup()->button(1)->click();
    w.accept();
    QVERIFY(w.isVisible());
    QCOMPARE(inst.prompter.texts().last(), QStringLiteral("Deve ser cadastrado pelo menos um usuário ADMINISTRADOR no sistema!"));
    // The refusal leaves the window usable, so putting the type back is enough for the next
    // accept() to close it.
    w.typeGroup()->button(0)->click();
    w.accept();
    QVERIFY(!w.isVisible());
}

void TestSettingsWindows::newUserFromTheNavigator()
{
    Installation inst;
    inst.user(QStringLiteral("adm"), QStringLiteral("1"), QStringLiteral("A"));
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    UsersWindow w(*inst.session);
    w.show();
    w.navigatorButton(QStringLiteral("Novo"))->click();
    TableDataset* users = w.users();
    QCOMPARE(users->state(), Dataset::State::Insert);
    // A new user starts as an administrator with the rights ticked, before anything is typed.
    QCOMPARE(users->asString(QStringLiteral("TIPO")), QStringLiteral("A"));
    QCOMPARE(w.typeGroup()->checkedId(), 0);
    QVERIFY(w.rightBox(QStringLiteral("AAD"))->isChecked());
    w.nameEdit()->setText(QStringLiteral("novo"));
    w.navigatorButton(QStringLiteral("Grava"))->click();
    // The save is refused and the new row stays in the window, so adding the password and saving
    // again is enough.
    QCOMPARE(inst.prompter.texts().last(), QStringLiteral("Informe a senha do usuário."));
    w.passwordEdit()->setText(QStringLiteral("segredo"));
    w.navigatorButton(QStringLiteral("Grava"))->click();
    QVERIFY(!users->isEditing());
    // The column holds a hash, so the typed password is checked with verify() and not compared as
    // text.
    QVERIFY(PasswordHash::verify(QStringLiteral("segredo"),
                                 inst.db.scalar(QStringLiteral("select SENHA from USUARIOS where NOME = 'novo'")).toString()));
    QVERIFY(w.passwordEdit()->text().isEmpty());
}

void TestSettingsWindows::renameThroughTheNameField()
{
    Installation inst;
    inst.user(QStringLiteral("adm"), QStringLiteral("1"), QStringLiteral("A"));
    inst.user(QStringLiteral("bia"), QStringLiteral("2"), QStringLiteral("O"));
    inst.user(QStringLiteral("op"), QStringLiteral("3"), QStringLiteral("O"));
    QVERIFY(inst.db.insert(QStringLiteral("UNIDADENEGOCIO"), {{QStringLiteral("UNIDADE"), QStringLiteral("Sul")}}));
    inst.login(QStringLiteral("adm"), QStringLiteral("A"));
    UsersWindow w(*inst.session);
    w.show();
    TableDataset* users = w.users();
    QVERIFY(users->locate(QStringLiteral("NOME"), QStringLiteral("op")));
    // The row was moved by locate() and not by the navigator, so the unit list is brought to op by
    // hand before a unit is ticked.
    w.Restrito();
    unitItem(w, QStringLiteral("Sul"))->setCheckState(Qt::Checked);
    // Enters the field, changes the name and leaves it again. The focus events are sent by hand,
    // so the test does not depend on the system giving its window the focus.
    auto typeName = [&](const QString& name) {
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        QApplication::sendEvent(w.nameEdit(), &in);
        w.nameEdit()->setText(name);
        QApplication::sendEvent(w.nameEdit(), &out);
    };
    // Into a name another user holds, without the password typed: refused, and the window
    // moves to the user named as typed.
    typeName(QStringLiteral("bia"));
    QCOMPARE(inst.prompter.texts().last(), QStringLiteral("Usuário já cadastrado"));
    QCOMPARE(users->asString(QStringLiteral("NOME")), QStringLiteral("bia"));
    // The refused rename must leave op stored under the old name.
    QCOMPARE(inst.db.scalar(QStringLiteral("select count(*) from USUARIOS where NOME = 'op'")).toInt(), 1);
    // A free name: the user and his grant move together.
    QVERIFY(users->locate(QStringLiteral("NOME"), QStringLiteral("op")));
    typeName(QStringLiteral("operador"));
    QCOMPARE(inst.db.scalar(QStringLiteral("select count(*) from USUARIOS where NOME = 'operador'")).toInt(), 1);
    QCOMPARE(inst.grants(QStringLiteral("operador")), QStringList{QStringLiteral("Sul")});
    QVERIFY(inst.grants(QStringLiteral("op")).isEmpty());
    QCOMPARE(unitItem(w, QStringLiteral("Sul"))->checkState(), Qt::Checked);
}

void TestSettingsWindows::passwordWindow()
{
    Installation inst;
    inst.user(QStringLiteral("ana"), QStringLiteral("velha"), QStringLiteral("O"));
    inst.login(QStringLiteral("ana"), QStringLiteral("O"));
    PasswordWindow w(*inst.session);
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("TForm95"));
    QCOMPARE(w.userLabel()->text(), QStringLiteral("ana"));
    // The new password stays locked until the current one is right; typing the correct one unlocks
    // it at once, without Enter or leaving the field.
    QVERIFY(!w.newEdit()->isEnabled());
    QVERIFY(w.tick()->isHidden());
    w.currentEdit()->setText(QStringLiteral("velha"));
    QVERIFY(w.newEdit()->isEnabled());
    QVERIFY(!w.tick()->isHidden());
    w.newEdit()->setText(QStringLiteral("nova"));
    // Differs from the new password just in its first letter's case, so a comparison that ignored
    // case would let it pass.
    w.retypeEdit()->setText(QStringLiteral("Nova"));
    // setText() does not emit this signal, so the test emits it as if the user had finished the
    // field.
    Q_EMIT w.retypeEdit()->editingFinished();
    QCOMPARE(inst.prompter.texts().last(), QStringLiteral("Senhas não conferem"));
    QVERIFY(w.retypeEdit()->text().isEmpty());
    QVERIFY(w.isVisible());
    // A mismatch must leave the old password in force. This test inserts just one user, so the
    // query needs no condition.
    QVERIFY(PasswordHash::verify(QStringLiteral("velha"), inst.db.scalar(QStringLiteral("select SENHA from USUARIOS")).toString()));
    // The mismatch emptied this box alone; the new password typed above is still in its own box
    // and now matches.
    w.retypeEdit()->setText(QStringLiteral("nova"));
    Q_EMIT w.retypeEdit()->editingFinished();
    QCOMPARE(inst.prompter.texts().last(), QStringLiteral("Senha alterada com sucesso.\nNa próxima vez que se logar utilize-a."));
    QVERIFY(!w.isVisible());
    QVERIFY(PasswordHash::verify(QStringLiteral("nova"), inst.db.scalar(QStringLiteral("select SENHA from USUARIOS")).toString()));
}

QTEST_MAIN(TestSettingsWindows)
#include "tst_settings_windows.moc"
