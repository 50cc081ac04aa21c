/*
 * Binds Qt widgets to columns of USUARIOS and CONFIGURA in a temporary test database and checks
 * the traffic in both directions. Going out, the current row of a dataset fills the widgets
 * without starting an edit; coming back, a click or a key press puts the dataset into Edit or
 * Insert, and post() carries the values to the table, where a separate SQL query reads them. Each
 * test builds its own database, opens the dataset and only then binds, so the widgets already show
 * the first row when the checks begin. The later tests cover blobs, Windows-1252 memos, unknown
 * codes and RTF.
 */
#include "Screenshot.h"
#include "TestDatabase.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "richedit/RichTextEdit.h"
#include "rtf/RichText.h"
#include "db/Dataset.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QButtonGroup>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

// The binders on the users and settings tables of a real database: what the widgets show
// follows the current row, what the user changes reaches the stored row, and nothing changes
// through a read-only dataset or link.
class TestFieldBinders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void widgetsFollowTheCurrentRow();
    void changesAreStoredOnPost();
    void firstChangeOnAnEmptyTableKeepsWhatWasTyped();
    void readOnlyChangesNothing_data();
    void readOnlyChangesNothing();
    void pictureAndMemoKeepTheirBytes_data();
    void pictureAndMemoKeepTheirBytes();
    void codesOutsideTheListShowNothingChosen();
    void richTextLoadsAndSavesRtf();

private:
    // Sorts by NOME, so the tests know which row comes first whatever order the users were
    // inserted in: ana stands before bruno and bia.
    struct Users : TableDataset {
        explicit Users(TestDatabase& db)
            : TableDataset(QStringLiteral("USUARIOS"), {QStringLiteral("NOME"), QStringLiteral("SENHA")})
        {
            // The dataset finds its connection by name. Taking the name from the test database
            // makes both work on the same tables, which lets db.scalar() see what the dataset
            // posted.
            setConnectionName(db.connect().connectionName());
            setOrderBy(QStringLiteral("NOME"));
        }
    };
    // The users window's controls, bound the way a window binds them.
    struct UserForm {
        // Must stay the first member: members are initialised in the order of declaration, and the
        // button group below takes this window as its parent.
        QWidget window;
        QLineEdit* name = new QLineEdit;
        QLineEdit* password = new QLineEdit;
        QCheckBox* additions = new QCheckBox(QStringLiteral("Aditivos"));
        QButtonGroup* kind = new QButtonGroup(&window);
        QRadioButton* admin = new QRadioButton(QStringLiteral("Administrador"));
        QRadioButton* operador = new QRadioButton(QStringLiteral("Operador"));
        QRadioButton* reader = new QRadioButton(QStringLiteral("Consulta apenas"));
        LineEditBinder* nameBinder = nullptr;
        CheckBoxBinder* additionsBinder = nullptr;

        explicit UserForm(Dataset* users)
        {
            auto* layout = new QVBoxLayout(&window);
            // The casts give the list one element type, since the pointers are of different
            // classes. Adding a widget to the window's layout makes the window its parent, so the
            // controls created above without a parent are deleted with the window.
            for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(password),
                               static_cast<QWidget*>(additions), static_cast<QWidget*>(admin),
                               static_cast<QWidget*>(operador), static_cast<QWidget*>(reader)})
                layout->addWidget(w);
            kind->addButton(admin);
            kind->addButton(operador);
            kind->addButton(reader);
            nameBinder = Bind::edit(name, users, QStringLiteral("NOME"));
            Bind::edit(password, users, QStringLiteral("SENHA"));
            additionsBinder = Bind::check(additions, users, QStringLiteral("AAD"));
            // Codes and buttons pair up by position: A goes with admin, O with operador, C with
            // reader. Buttons added to the group in another order would show and store the wrong
            // kind.
            Bind::radio(kind, users, QStringLiteral("TIPO"), {QStringLiteral("A"), QStringLiteral("O"), QStringLiteral("C")});
        }
    };
    // Must return void, because QVERIFY leaves the function with a plain return. When the insert
    // fails, only this helper is left; the failure is recorded and the calling test goes on.
    static void addUser(TestDatabase& db, const QString& name, const QString& kind, const QString& additions)
    {
        QVERIFY(db.insert(QStringLiteral("USUARIOS"), {{QStringLiteral("NOME"), name},
                                                        {QStringLiteral("SENHA"), QStringLiteral("x")},
                                                        {QStringLiteral("TIPO"), kind},
                                                        {QStringLiteral("AAD"), additions}}));
    }
};

void TestFieldBinders::widgetsFollowTheCurrentRow()
{
    // Locals are destroyed in reverse order, so the form goes first, then the dataset it is bound
    // to, then the database. Keep this order of declaration in the tests.
    TestDatabase db;
    QVERIFY(db.isValid());
    addUser(db, QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("S"));
    addUser(db, QStringLiteral("bruno"), QStringLiteral("C"), QStringLiteral("N"));
    Users users(db);
    QVERIFY(users.open());
    UserForm form(&users);

    QCOMPARE(form.name->text(), QStringLiteral("ana"));
    QVERIFY(form.additions->isChecked());
    QVERIFY(form.admin->isChecked());
    users.next();
    QCOMPARE(form.name->text(), QStringLiteral("bruno"));
    QVERIFY(!form.additions->isChecked());
    QVERIFY(form.reader->isChecked());
    // Browsing is not editing: the binders wrote nothing.
    QCOMPARE(users.state(), Dataset::State::Browse);

    // With no row to show, the edit must drop the last user's name and refuse typing, not keep
    // stale text.
    users.close();
    QCOMPARE(form.name->text(), QString());
    QVERIFY(form.name->isReadOnly());
}

void TestFieldBinders::changesAreStoredOnPost()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    addUser(db, QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("N"));
    Users users(db);
    QVERIFY(users.open());
    UserForm form(&users);

    // A click is written at once and starts editing the row.
    form.additions->click();
    // No edit() was called before the click: the binder itself took the dataset from Browse to
    // Edit, and the second click on a radio button goes on in that same edit.
    QCOMPARE(users.state(), Dataset::State::Edit);
    QCOMPARE(users.value(QStringLiteral("AAD")).toString(), QStringLiteral("S"));
    form.operador->click();
    QCOMPARE(users.value(QStringLiteral("TIPO")).toString(), QStringLiteral("O"));

    // Typed text waits for the post, which takes it without the edit being left.
    form.name->selectAll();
    QTest::keyClicks(form.name, QStringLiteral("anabela"));
    QCOMPARE(users.value(QStringLiteral("NOME")).toString(), QStringLiteral("ana"));
    QVERIFY2(users.post(), qPrintable(users.lastError().message));

    // Reads the table by SQL and not through the dataset, so it proves that the values left
    // memory. The table holds one row, which is why no WHERE is needed.
    QCOMPARE(db.scalar(QStringLiteral("SELECT NOME FROM USUARIOS")).toString(), QStringLiteral("anabela"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT AAD FROM USUARIOS")).toString(), QStringLiteral("S"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT TIPO FROM USUARIOS")).toString(), QStringLiteral("O"));

    // Leaving the edit writes it; unticking stores "N".
    form.password->end(false);
    // end(false) dropped any selection and set the cursor behind the stored "x", so typing "y"
    // gives "xy" instead of replacing the text.
    QTest::keyClicks(form.password, QStringLiteral("y"));
    QCOMPARE(users.state(), Dataset::State::Edit);
    // Emitted by hand in place of a real loss of focus or the Return key, which would depend on
    // the window being active.
    Q_EMIT form.password->editingFinished();
    QCOMPARE(users.value(QStringLiteral("SENHA")).toString(), QStringLiteral("xy"));
    // The tick was set and posted as "S" above, so this second click takes it off.
    form.additions->click();
    QVERIFY(users.post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT SENHA FROM USUARIOS")).toString(), QStringLiteral("xy"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT AAD FROM USUARIOS")).toString(), QStringLiteral("N"));

    // Cancelling shows the row as stored again.
    QTest::keyClicks(form.name, QStringLiteral("zz"));
    QCOMPARE(users.state(), Dataset::State::Edit);
    // The typed "zz" was still waiting in the edit and had not reached the row. Cancelling
    // therefore has to reload the widget as well as give up the edit.
    users.cancel();
    QCOMPARE(form.name->text(), QStringLiteral("anabela"));
}

// Covers a dataset with no row to edit, where the first key has to start an Insert. That makes a
// blank row current, and a widget reloaded from it at that moment would lose the "c" that started
// it all; the full "carla" shows that it survives.
void TestFieldBinders::firstChangeOnAnEmptyTableKeepsWhatWasTyped()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    Users users(db);
    QVERIFY(users.open());
    UserForm form(&users);

    QTest::keyClicks(form.name, QStringLiteral("carla"));
    QCOMPARE(users.state(), Dataset::State::Insert);
    QCOMPARE(form.name->text(), QStringLiteral("carla"));
    QTest::keyClicks(form.password, QStringLiteral("segredo"));
    form.admin->click();
    QVERIFY2(users.post(), qPrintable(users.lastError().message));
    // In standard SQL a null operand makes the whole || expression null, so this one comparison
    // also proves that none of the three columns stayed null.
    QCOMPARE(db.scalar(QStringLiteral("SELECT NOME || '/' || SENHA || '/' || TIPO FROM USUARIOS")).toString(),
             QStringLiteral("carla/segredo/A"));
}

// One lock is on in each row, so a failure tells which of the two does not hold by itself.
void TestFieldBinders::readOnlyChangesNothing_data()
{
    QTest::addColumn<bool>("datasetReadOnly");
    QTest::addColumn<bool>("linkReadOnly");
    QTest::newRow("dataset") << true << false;
    QTest::newRow("link") << false << true;
}

void TestFieldBinders::readOnlyChangesNothing()
{
    QFETCH(bool, datasetReadOnly);
    QFETCH(bool, linkReadOnly);
    TestDatabase db;
    QVERIFY(db.isValid());
    addUser(db, QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("N"));
    Users users(db);
    users.setReadOnly(datasetReadOnly);
    QVERIFY(users.open());
    UserForm form(&users);
    // In the "dataset" row this passes false, and the edit must be read-only all the same: a link
    // that allows changes does not override a dataset that forbids them.
    form.nameBinder->setReadOnly(linkReadOnly);
    form.additionsBinder->setReadOnly(linkReadOnly);

    QVERIFY(form.name->isReadOnly());
    QTest::keyClicks(form.name, QStringLiteral("zz"));
    QCOMPARE(form.name->text(), QStringLiteral("ana"));
    // QCheckBox has no read-only mode of its own and toggles when clicked, so the binder has to
    // prevent the toggle or take it back.
    form.additions->click();
    QVERIFY(!form.additions->isChecked());
    QCOMPARE(users.state(), Dataset::State::Browse);
    QCOMPARE(db.scalar(QStringLiteral("SELECT NOME || AAD FROM USUARIOS")).toString(), QStringLiteral("anaN"));
}

void TestFieldBinders::pictureAndMemoKeepTheirBytes_data()
{
    QTest::addColumn<bool>("declaredBinary");
    QTest::newRow("binary field") << true;
    QTest::newRow("text blob as read") << false;
}

// Sends a picture, a memo and a number through one post and compares the stored bytes. The picture
// must come out byte for byte, while the memo is converted on its way to the table and back.
void TestFieldBinders::pictureAndMemoKeepTheirBytes()
{
    QFETCH(bool, declaredBinary);
    TestDatabase db;
    QVERIFY(db.isValid());
    TableDataset settings(QStringLiteral("CONFIGURA"), {});
    settings.setConnectionName(db.connect().connectionName());
    settings.setSingleRow(true);
    // In the other data row the column keeps the type found when the table is opened, and the
    // picture has to survive that too.
    if (declaredBinary)
        settings.setFieldType(QStringLiteral("LOGO"), FieldType::Blob);
    QVERIFY(settings.open());

    QWidget window;
    auto* logo = new QLabel(&window);
    auto* receipt = new QPlainTextEdit(&window);
    auto* sequence = new QLineEdit(&window);
    ImageBinder* picture = Bind::image(logo, &settings, QStringLiteral("LOGO"));
    Bind::memo(receipt, &settings, QStringLiteral("TEXTORECIBO"));
    Bind::edit(sequence, &settings, QStringLiteral("NUMERORECIBO"));
    QVERIFY(!picture->hasImage());

    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    // BMP keeps these channel values uncompressed, so the three bytes stand in the blob as they
    // are. Passing the blob through a Windows-1252 text conversion could not bring them back, and
    // the comparison after the post would fail.
    image.setPixel(3, 4, qRgb(0x81, 0x8D, 0x9D));   // bytes that Windows-1252 leaves undefined
    QByteArray bmp;
    QBuffer buffer(&bmp);
    // The image writer opens the buffer itself when it is not open yet; the encoded file ends up
    // in bmp.
    QVERIFY(image.save(&buffer, "BMP"));
    QVERIFY(picture->setImageData(bmp));
    QCOMPARE(logo->pixmap().size(), QSize(24, 16));

    // Text set by code counts as a change just as typed text does, so the memo is stored by the
    // post below.
    receipt->setPlainText(QStringLiteral("Recebemos a importância\nde € 10,00 — obrigado"));
    QTest::keyClicks(sequence, QStringLiteral("41"));
    QVERIFY2(settings.post(), qPrintable(settings.lastError().message));

    QCOMPARE(db.scalar(QStringLiteral("SELECT LOGO FROM CONFIGURA")).toByteArray(), bmp);
    QCOMPARE(db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM CONFIGURA")).toInt(), 41);
    const QByteArray stored = db.scalar(QStringLiteral("SELECT TEXTORECIBO FROM CONFIGURA")).toByteArray();
    // The column holds Windows-1252 with CR LF line ends: \n became \r\n, â is E2, € is 80 and the
    // dash is 97. A C++ hex escape runs on as long as hex digits follow, so each one here is
    // followed by a letter or space that ends it.
    QCOMPARE(stored, QByteArray("Recebemos a import\xE2ncia\r\nde \x80 10,00 \x97 obrigado"));

    // Read again, the memo shows plain line breaks; clearing the picture stores null.
    QVERIFY(settings.refresh());
    QCOMPARE(receipt->toPlainText(), QStringLiteral("Recebemos a importância\nde € 10,00 — obrigado"));
    QVERIFY(picture->hasImage());
    // Empty data stands for no picture: the label is cleared at once and the column becomes null
    // at the next post.
    QVERIFY(picture->setImageData({}));
    QVERIFY(logo->pixmap().isNull());
    sequence->selectAll();
    QTest::keyClick(sequence, Qt::Key_Backspace);
    QVERIFY(settings.post());
    QVERIFY(db.scalar(QStringLiteral("SELECT LOGO FROM CONFIGURA")).isNull());
    // An emptied edit stores null.
    QVERIFY(db.scalar(QStringLiteral("SELECT NUMERORECIBO FROM CONFIGURA")).isNull());
}

void TestFieldBinders::codesOutsideTheListShowNothingChosen()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    addUser(db, QStringLiteral("ana"), QStringLiteral("X"), QStringLiteral("?"));
    addUser(db, QStringLiteral("bia"), QStringLiteral("o"), QStringLiteral("s"));
    Users users(db);
    QVERIFY(users.open());
    UserForm form(&users);
    // "X" is not among the codes A, O and C, so no button may be checked, and "?" is not the
    // ticked value. Showing such a row must not replace the unknown code with a known one.
    QVERIFY(form.kind->checkedButton() == nullptr);
    QVERIFY(!form.additions->isChecked());
    users.next();
    QVERIFY(form.operador->isChecked());   // codes compare without case
    QVERIFY(form.additions->isChecked());
    users.prior();
    // Coming back from a row with a checked button is the harder case: an exclusive QButtonGroup
    // ignores setChecked(false) on its checked button, so clearing the group takes more than that
    // call.
    QVERIFY(form.kind->checkedButton() == nullptr);
    QCOMPARE(users.state(), Dataset::State::Browse);

    // Other flag values: an integer column ticked as 1 and unticked as 0.
    TableDataset settings(QStringLiteral("CONFIGURA"), {});
    settings.setConnectionName(db.connect().connectionName());
    settings.setSingleRow(true);
    QVERIFY(settings.open());
    QCheckBox port;
    // The last two arguments replace the default "S" and "N" as ticked and unticked values.
    Bind::check(&port, &settings, QStringLiteral("PORTPOP"), 1, 0);
    QVERIFY(!port.isChecked());
    port.click();
    QVERIFY(settings.post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT PORTPOP FROM CONFIGURA")).toInt(), 1);
}

void TestFieldBinders::richTextLoadsAndSavesRtf()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // The macro has to expand to a string literal, because it is joined with the file name at
    // compile time.
    QFile sample(QStringLiteral(VELMORA_RTF_FIXTURES "/richedit_sample.rtf"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray stored = sample.readAll();
    // Updates without inserting, so the fresh database must already hold a CONFIGURA row.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET ASSINATURA = ?"), {stored}));
    TableDataset settings(QStringLiteral("CONFIGURA"), {});
    settings.setConnectionName(db.connect().connectionName());
    settings.setSingleRow(true);
    QVERIFY(settings.open());

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* signature = new RichTextEdit;
    layout->addWidget(signature);
    Bind::richText(signature, &settings, QStringLiteral("ASSINATURA"));
    window.resize(520, 260);
    QCOMPARE(signature->document()->blockCount(), 6);
    QCOMPARE(signature->document()->findBlockByNumber(1).begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(signature->document()->findBlockByNumber(3).textList());
    // Loading a document changes the editor's text just as typing does. The binder has to tell the
    // two apart, or merely opening the window would start an edit.
    QCOMPARE(settings.state(), Dataset::State::Browse);
    saveScreenshot(window, QStringLiteral("richtextedit.png"));

    // Typing starts editing; the post stores RTF that keeps the text and the formatting.
    signature->moveCursor(QTextCursor::End);
    QTest::keyClicks(signature, QStringLiteral(" fim"));
    QCOMPARE(settings.state(), Dataset::State::Edit);
    QVERIFY2(settings.post(), qPrintable(settings.lastError().message));
    const QByteArray saved = db.scalar(QStringLiteral("SELECT ASSINATURA FROM CONFIGURA")).toByteArray();
    QVERIFY(Rtf::isRtf(saved));
    // Compares the plain text of both, since the RTF written by the editor need not match the
    // sample byte for byte.
    QCOMPARE(RichtToStr(saved), RichtToStr(stored) + QStringLiteral(" fim"));
    QTextDocument back;
    Rtf::read(saved, &back);
    QCOMPARE(back.findBlockByNumber(1).begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(back.findBlockByNumber(4).textList());

    // Plain text written by a plain memo shows as it is and is not rewritten unless changed.
    QVERIFY(db.exec(QStringLiteral("UPDATE CONFIGURA SET ASSINATURA = ?"), {QByteArray("linha 1\r\nlinha \xE7")}));
    // The UPDATE went past the dataset, so its copy of the row is stale until it is read again.
    QVERIFY(settings.refresh());
    QCOMPARE(signature->toPlainText(), QStringLiteral("linha 1\nlinha ç"));
    // An edit and a post without a change to the text: if the binder wrote the editor's content
    // regardless, the plain bytes would be replaced by RTF.
    QVERIFY(settings.edit());
    QVERIFY(settings.post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT ASSINATURA FROM CONFIGURA")).toByteArray(), QByteArray("linha 1\r\nlinha \xE7"));

    // An emptied editor stores null; a read-only dataset keeps the editor read-only.
    signature->selectAll();
    QTest::keyClick(signature, Qt::Key_Delete);
    QVERIFY(settings.post());
    // An RTF document without text still has a header, so storing the emptied editor as it stands
    // would not give null.
    QVERIFY(db.scalar(QStringLiteral("SELECT ASSINATURA FROM CONFIGURA")).isNull());
    settings.close();
    settings.setReadOnly(true);
    QVERIFY(settings.open());
    QVERIFY(signature->isReadOnly());
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestFieldBinders)
#include "tst_fieldbinders.moc"
