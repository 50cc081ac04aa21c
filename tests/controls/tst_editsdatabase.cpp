#include "TestDatabase.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/EditFeedback.h"
#include "dateedit/FieldDataLink.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"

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

private:
    // The contract table on a connection of its own to the test's database.
    struct ContractTable : TableDataset {
        explicit ContractTable(TestDatabase& db)
            : TableDataset(QStringLiteral("REGISTRO"),
                           {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")})
        {
            setConnectionName(db.connect().connectionName());
        }
    };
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
    form.total->setMinimumWidth(250);
    form.start->setDataSource(&contracts);
    form.start->setDataField(QStringLiteral("DTINICIO"));
    form.total->setDataSource(&contracts);
    form.total->setDataField(QStringLiteral("TOTALCT"));
    form.window.show();
    form.window.activateWindow();
    return QTest::qWaitForWindowActive(&form.window);
}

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

    type(form.start, QStringLiteral("15.3.26"));
    type(form.total, QStringLiteral("98765.43"));
    form.other->setFocus(Qt::TabFocusReason);
    QVERIFY2(FieldDataLink::UpdateRecord(&contracts) && contracts.post(), qPrintable(contracts.lastError().message));

    QCOMPARE(db.scalar(QStringLiteral("SELECT DTINICIO FROM REGISTRO")).toDate(), QDate(2026, 3, 15));
    const QString stored = db.scalar(QStringLiteral("SELECT CAST(TOTALCT AS VARCHAR(30)) FROM REGISTRO")).toString();
    QCOMPARE(stored, QStringLiteral("98765.43"));
    QCOMPARE(form.total->text(), QStringLiteral("98,765.43"));

    // Cleared: the date is stored as null.
    form.start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.start, Qt::Key_Backspace);
    form.other->setFocus(Qt::TabFocusReason);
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
    QVERIFY(form.total->hasFocus());
    QVERIFY(!FieldDataLink::UpdateRecord(&contracts));
    QCOMPARE(contracts.state(), Dataset::State::Edit);
    QCOMPARE(m_beeps, 2);   // leaving, then saving
    QCOMPARE(db.scalar(QStringLiteral("SELECT CAST(TOTALCT AS VARCHAR(30)) FROM REGISTRO")).toString(),
             QStringLiteral("50.00"));
}

QTEST_MAIN(TestEditsDatabase)
#include "tst_editsdatabase.moc"
