/*
 * These tests drive a date edit and a numeric edit bound to a dataset over a real test database,
 * then read the stored row back with SQL. A value goes from key presses or the clipboard into the
 * edit, from there into the dataset when the focus leaves or the record is updated, and into the
 * table on post. Each test opens its dataset before binding the edits, and its window must be
 * active before anything is typed. Refusals are checked from both ends: the edit keeps the focus
 * and its text, and the row keeps its old value.
 */
#include "TestDatabase.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/EditFeedback.h"
#include "dateedit/FieldDataLink.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "numedit/NumberText.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

// The data-aware edits on the contract table of a real database: what is typed reaches the
// stored row exactly, and a value out of range never does.
class TestEditsDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typedValuesAreStored();
    void outOfRangeIsNeverStored();
    void numbersTypedOrPastedAreStoredExactlyOrRefused_data();
    void numbersTypedOrPastedAreStoredExactlyOrRefused();

private:
    // The contract table on a connection of its own to the test's database.
    struct ContractTable : TableDataset {
        // The three names after the table are the key columns of a contract row; the inserts in
        // the tests fill all of them.
        explicit ContractTable(TestDatabase& db)
            : TableDataset(QStringLiteral("REGISTRO"),
                           {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")})
        {
            setConnectionName(db.connect().connectionName());
        }
    };
    // The edits start without a parent and become children of the window once open() adds them to
    // its layout, so the window then deletes them. The tests declare the form after the dataset,
    // so the bound edits are destroyed before the table they point to.
    struct Form {
        QWidget window;
        TXDBDateEdit* start = new TXDBDateEdit;
        TXDBNumEdit* total = new TXDBNumEdit;
        QLineEdit* other = new QLineEdit;
    };
    bool open(Form& form, TableDataset& contracts);
    void type(QWidget* edit, const QString& keys);

    int m_beeps = 0;
};

void TestEditsDatabase::init()
{
    m_beeps = 0;
    // The handler captures this test object and is held outside it, so cleanup() replaces it with
    // an empty one after each test.
    EditFeedback::setBeepHandler([this] { ++m_beeps; });
}

void TestEditsDatabase::cleanup()
{
    EditFeedback::setBeepHandler({});
}

bool TestEditsDatabase::open(Form& form, TableDataset& contracts)
{
    auto* layout = new QVBoxLayout(&form.window);
    layout->addWidget(form.start);
    layout->addWidget(form.total);
    layout->addWidget(form.other);
    // An edit can refuse digits that do not fit its width, so it is made wide enough for the
    // amounts typed here.
    form.total->setMinimumWidth(250);
    form.start->setDataSource(&contracts);
    form.start->setDataField(QStringLiteral("DTINICIO"));
    form.total->setDataSource(&contracts);
    form.total->setDataField(QStringLiteral("TOTALCT"));
    form.window.show();
    form.window.activateWindow();
    // Focus changes reach the edits only in an active window, and the tests depend on them to
    // commit or refuse a value.
    return QTest::qWaitForWindowActive(&form.window);
}

// Gives the edit the focus as the Tab key would, then sends the keys one by one. The tests count
// on the keys replacing what was there: 98765.43 typed over 1,000.00 must be stored as 98765.43,
// not joined to the old digits.
void TestEditsDatabase::type(QWidget* edit, const QString& keys)
{
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, keys);
}

void TestEditsDatabase::typedValuesAreStored()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, DTINICIO, TOTALCT) "
                                   "VALUES (2026, '7/2026', 'Prefeitura', '2026-01-10', 1000.00)")));
    ContractTable contracts(db);
    QVERIFY(contracts.open());

    Form form;
    QVERIFY(open(form, contracts));
    QCOMPARE(form.start->text(), QStringLiteral("10/01/2026"));
    QCOMPARE(form.total->text(), QStringLiteral("1,000.00"));

    // Dots, a one-digit month and a two-digit year are taken too: 15.3.26 must be stored as 15
    // March 2026.
    type(form.start, QStringLiteral("15.3.26"));
    type(form.total, QStringLiteral("98765.43"));
    form.other->setFocus(Qt::TabFocusReason);
    // UpdateRecord makes the bound edits hand over their values and reports a refusal, so post()
    // runs only when every edit agreed.
    QVERIFY2(FieldDataLink::UpdateRecord(&contracts) && contracts.post(), qPrintable(contracts.lastError().message));

    QCOMPARE(db.scalar(QStringLiteral("SELECT DTINICIO FROM REGISTRO")).toDate(), QDate(2026, 3, 15));
    // Reading the amount as text compares its exact decimals, with no floating-point rounding in
    // between.
    const QString stored = db.scalar(QStringLiteral("SELECT CAST(TOTALCT AS VARCHAR(30)) FROM REGISTRO")).toString();
    QCOMPARE(stored, QStringLiteral("98765.43"));
    QCOMPARE(form.total->text(), QStringLiteral("98,765.43"));

    // Cleared: the date is stored as null.
    form.start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.start, Qt::Key_Backspace);
    form.other->setFocus(Qt::TabFocusReason);
    // There is no UpdateRecord call this time: leaving the field and posting must be enough to
    // carry the null to the row.
    QVERIFY(contracts.post());
    QVERIFY(db.scalar(QStringLiteral("SELECT DTINICIO FROM REGISTRO")).isNull());
}

void TestEditsDatabase::outOfRangeIsNeverStored()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TOTALCT) "
                                   "VALUES (2026, '8/2026', 'Prefeitura', 50.00)")));
    ContractTable contracts(db);
    QVERIFY(contracts.open());

    Form form;
    form.total->setMaxValue(100);
    QVERIFY(open(form, contracts));
    type(form.total, QStringLiteral("250"));
    form.other->setFocus(Qt::TabFocusReason);
    // 250 is over the maximum of 100, so the edit takes the focus back from the other field.
    QVERIFY(form.total->hasFocus());
    QVERIFY(!FieldDataLink::UpdateRecord(&contracts));
    QCOMPARE(contracts.state(), Dataset::State::Edit);
    QCOMPARE(m_beeps, 2);   // leaving, then saving
    QCOMPARE(db.scalar(QStringLiteral("SELECT CAST(TOTALCT AS VARCHAR(30)) FROM REGISTRO")).toString(),
             QStringLiteral("50.00"));
}

void TestEditsDatabase::numbersTypedOrPastedAreStoredExactlyOrRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("pasted");    // else typed key by key
    QTest::addColumn<QString>("number"); // a trailing "-" is the sign key typed after the digits
    QTest::addColumn<QString>("stored"); // as the database writes it; empty: refused as too large
    // Stands in the stored column for a refusal; the test chooses its branch by whether that text
    // is empty.
    const QString refused;
    auto typed = [](const char* name, const char* column, const char* number, const QString& stored, int decimals = 2) {
        QTest::newRow(name) << QString::fromLatin1(column) << decimals << false << QString::fromLatin1(number) << stored;
    };
    auto pasted = [](const char* name, const char* column, const char* number, const QString& stored, int decimals = 2) {
        QTest::newRow(name) << QString::fromLatin1(column) << decimals << true << QString::fromLatin1(number) << stored;
    };
    typed("integer: twenty nines typed", "INTEIRO", "99999999999999999999", refused);
    pasted("integer: twenty nines pasted", "INTEIRO", "99999999999999999999", refused);
    typed("integer: 9.3e18 written out", "INTEIRO", "9300000000000000000", refused, 0);
    typed("integer: largest", "INTEIRO", "2147483647", QStringLiteral("2147483647"));
    // The sign comes last, so after the final digit the edit holds 2147483648, one past the
    // largest integer, and only the minus brings it into range. The range therefore cannot be
    // judged key by key.
    typed("integer: smallest", "INTEIRO", "2147483648-", QStringLiteral("-2147483648"), 0);
    pasted("integer: smallest pasted", "INTEIRO", "-2147483648", QStringLiteral("-2147483648"));
    typed("integer: past the largest", "INTEIRO", "2147483648", refused);
    pasted("integer: past the smallest", "INTEIRO", "-2147483649", refused, 0);
    typed("smallint: largest", "CURTO", "32767", QStringLiteral("32767"), 0);
    typed("smallint: smallest", "CURTO", "32768-", QStringLiteral("-32768"));
    typed("smallint: past the largest", "CURTO", "32768", refused);
    pasted("smallint: past the smallest", "CURTO", "-32769", refused);
    // The bounds are those of a 32-bit integer counting hundredths: 2147483647 hundredths are
    // 21474836.47, more than nine digits would allow.
    typed("numeric(9,2): largest", "NOTA", "21474836.47", QStringLiteral("21474836.47"));
    typed("numeric(9,2): smallest", "NOTA", "21474836.48-", QStringLiteral("-21474836.48"));
    pasted("numeric(9,2): smallest pasted", "NOTA", "-21474836.48", QStringLiteral("-21474836.48"));
    typed("numeric(9,2): past the largest", "NOTA", "21474836.48", refused);
    // Rounding to the column's two decimals comes before the range check: 21474836.4750 becomes
    // 21474836.48, one hundredth too many, while 21474836.4749 in the next row becomes 21474836.47
    // and fits.
    typed("numeric(9,2): four decimals round over the top", "NOTA", "21474836.4750", refused, 4);
    pasted("numeric(9,2): four decimals round to the largest", "NOTA", "21474836.4749", QStringLiteral("21474836.47"), 4);
    typed("numeric(15,2): 1e15", "VALOR15", "1000000000000000", refused);
    pasted("numeric(15,2): 2e15", "VALOR15", "2000000000000000", refused);
    // The last two-decimal amount below 922337203685477.5807, which is the top of a 64-bit integer
    // counting ten-thousandths. One hundredth more, .59, is refused in the money rows below.
    typed("numeric(15,2): largest held", "VALOR15", "922337203685477.58", QStringLiteral("922337203685477.58"));
    pasted("numeric(15,2): smallest held", "VALOR15", "-922,337,203,685,477.58", QStringLiteral("-922337203685477.58"));
    typed("numeric(15,2): the column's own largest", "VALOR15", "92233720368547758.07", refused);
    typed("money: largest amount", "VALOR", "922337203685477.58", QStringLiteral("922337203685477.58"));
    pasted("money: past the largest", "VALOR", "922337203685477.59", refused);
    typed("money: twenty nines", "VALOR", "99999999999999999999", refused);
}

// Whatever number is typed or pasted into a number edit is stored exactly as it shows (rounded
// to the column's decimals), or refused where it was typed with the window's message, the focus
// kept and nothing stored: never another number, never 0.
void TestEditsDatabase::numbersTypedOrPastedAreStoredExactlyOrRefused()
{
    QFETCH(QString, column);
    QFETCH(int, decimals);
    QFETCH(bool, pasted);
    QFETCH(QString, number);
    QFETCH(QString, stored);
    TestDatabase db;
    QVERIFY(db.isValid());
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE NUMEROS (ID INTEGER NOT NULL PRIMARY KEY, INTEIRO INTEGER, CURTO SMALLINT, "
                                   "NOTA NUMERIC(9,2), VALOR15 NUMERIC(15,2), VALOR NUMERIC(18,2))")));
    // Only the column under test gets a value, 7, so a refused number can be told from both an
    // untouched row and a zero.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO NUMEROS (ID, %1) VALUES (1, 7)").arg(column)));
    const auto storedText = [&] {
        return db.scalar(QStringLiteral("SELECT CAST(%1 AS VARCHAR(40)) FROM NUMEROS").arg(column)).toString();
    };
    const QString before = storedText();
    TableDataset numbers(QStringLiteral("NUMEROS"), {QStringLiteral("ID")});
    numbers.setConnectionName(db.connect().connectionName());
    QVERIFY(numbers.open());

    QWidget window;
    auto* edit = new TXDBNumEdit;
    auto* other = new QLineEdit;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    // Wide enough for twenty digits, so that a refusal comes from the size of the number and not
    // from the width of the field.
    edit->setMinimumWidth(400);
    edit->setDecimals(decimals);
    edit->setDataSource(&numbers);
    edit->setDataField(column);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    edit->setFocus(Qt::TabFocusReason);
    if (pasted) {
        QApplication::clipboard()->setText(number);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, number);
    }
    // The first change already puts the dataset in edit state, before the focus leaves and even
    // when the number will be refused.
    QCOMPARE(numbers.state(), Dataset::State::Edit);
    // Taken before the focus moves, to prove below that a refusal leaves the text just as it was
    // entered.
    const QString shown = edit->text();
    other->setFocus(Qt::TabFocusReason);

    if (stored.isEmpty()) {
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->lastRefusal(), tooLargeText());
        QCOMPARE(edit->text(), shown);
        QVERIFY(shown != QStringLiteral("0.00") && shown != QStringLiteral("0"));
        // Nor does the window's save take it.
        QVERIFY(!FieldDataLink::UpdateRecord(&numbers));
        QCOMPARE(numbers.state(), Dataset::State::Edit);
        QCOMPARE(storedText(), before);
        return;
    }
    QVERIFY(other->hasFocus());
    QVERIFY2(FieldDataLink::UpdateRecord(&numbers) && numbers.post(), qPrintable(numbers.lastError().message));
    QCOMPARE(storedText(), stored);
    const QVariant value = numbers.value(column);
    // A value may come back as Money or as a plain integer; each is compared in its own exact
    // type, never as a double.
    if (value.typeId() == qMetaTypeId<Money>())
        QCOMPARE(value.value<Money>(), *Money::parse(stored));
    else
        QCOMPARE(value.toLongLong(), stored.toLongLong());
    // The edit must now show the stored value, not the typed one: after 21474836.4749 the text is
    // built from 21474836.47 with the edit's four decimals.
    QCOMPARE(edit->text(), NumberText::SeparatedText(stored, decimals));
}

QTEST_MAIN(TestEditsDatabase)
#include "tst_editsdatabase.moc"
