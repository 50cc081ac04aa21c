#include "EditFixtures.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/DateEdit.h"
#include "dateedit/EditFeedback.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "numedit/NumEdit.h"
#include "numedit/NumberKeyChain.h"

#include <QClipboard>
#include <QMainWindow>
#include <QPainter>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

const QString kDecimals = NumberKeys::Reasons::TooManyDecimals(2);
const QString kComma = NumberKeys::Reasons::CommaSeparator;

struct DateRow {
    MemoryTable table{{Field::make(QStringLiteral("ID"), FieldType::Integer), Field::make(QStringLiteral("DATA"), FieldType::Date)},
                      {QStringLiteral("ID")}};
    DateRow()
    {
        table.open();
        table.append();
        table.setValue(QStringLiteral("ID"), 1);
        table.setValue(QStringLiteral("DATA"), QDate(2026, 3, 15));
        table.post();
    }
};

enum class Kind { PlainDate, DataDate, PlainAmount, PaymentValue, NarrowAmount };

// What a case does once the edit holds the focus: typing, pasting, then leaving.
struct Steps {
    QString typed;
    QString pasted;        // pasted after the typing when not empty
    bool leave = true;
    double minimum = 0, maximum = 0;
};

} // namespace

Q_DECLARE_METATYPE(Kind)

// Every refusal of the date and numeric edits tells its reason where the user looks (a tip at the
// field, the status line of a main window) besides the beep, which most desktops do not sound;
// and what the edit keeps is never a part of what was typed without a reason said for the rest.
class TestEditRefusals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void refusalsTellTheirReason_data();
    void refusalsTellTheirReason();
    void reasonOnTheStatusLine();
    void acceptedKeyTakesTheReasonAway();
    void ownHandlerStillRecordsTheReason();

private:
    int m_beeps = 0;
};

void TestEditRefusals::init()
{
    m_beeps = 0;
    EditFeedback::setBeepHandler([this] { ++m_beeps; });
    EditFeedback::setRefusalHandler({});
    QApplication::clipboard()->clear();
}

void TestEditRefusals::cleanup()
{
    EditFeedback::setBeepHandler({});
    if (QWidget* field = EditFeedback::shownReasonField())
        EditFeedback::hideReason(field);
}

void TestEditRefusals::refusalsTellTheirReason_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QStringList>("reasons");   // in the order they were given
    QTest::addColumn<QString>("kept");          // the text the edit keeps
    QTest::addColumn<bool>("focusKept");
    QTest::addColumn<int>("beeps");

    const QString invalid = DateEditBase::kInvalidDate;
    const QString letters = DateEditBase::kDateCharacters;
    QTest::newRow("31/02/2026 in a period edit") << Kind::PlainDate << "31/02/2026" << "" << 0.0 << 0.0
                                                << QStringList{invalid} << "31/02/2026" << true << 1;
    QTest::newRow("31/02/2026 in a record's date") << Kind::DataDate << "31/02/2026" << "" << 0.0 << 0.0
                                                  << QStringList{invalid} << "31/02/2026" << true << 1;
    QTest::newRow("a letter in a date") << Kind::DataDate << "1x5/03/2026" << "" << 0.0 << 0.0
                                        << QStringList{letters} << "15/03/2026" << false << 1;
    QTest::newRow("amount above the limit") << Kind::PlainAmount << "250" << "" << 0.0 << 100.0
                                            << QStringList{NumberEdit::kAboveLimit} << "250.00" << true << 1;
    QTest::newRow("amount below the limit") << Kind::PlainAmount << "5" << "" << 10.0 << 100.0
                                            << QStringList{NumberEdit::kBelowLimit} << "5.00" << true << 1;
    // Beyond every amount the program holds: refused as too large, never kept as another number.
    QTest::newRow("twenty nines in a period amount") << Kind::PlainAmount << "99999999999999999999" << "" << 0.0 << 0.0
                                                     << QStringList{tooLargeText()} << "99999999999999999999.00"
                                                     << true << 1;
    QTest::newRow("amount too large for a payment") << Kind::PaymentValue << "99999999999999999999" << "" << 0.0 << 0.0
                                                    << QStringList{tooLargeText()} << "99999999999999999999"
                                                    << true << 1;
    // The payment of a new user: the point was taken as the decimal one, so every key after the
    // second decimal and the comma are refused, each with its reason.
    QTest::newRow("25.000,00 typed into a payment") << Kind::PaymentValue << "25.000,00" << "" << 0.0 << 0.0
                                                    << QStringList{kDecimals, kComma, kDecimals, kDecimals}
                                                    << "25.00" << false << 4;
    QTest::newRow("comma after a decimal point") << Kind::PlainAmount << "1.5,2" << "" << 0.0 << 0.0
                                                 << QStringList{kComma} << "1.52" << false << 1;
    QTest::newRow("a comma alone is the separator") << Kind::PlainAmount << "1,5" << "" << 0.0 << 0.0
                                                    << QStringList{} << "1.5" << false << 0;
    QTest::newRow("a letter in an amount") << Kind::PlainAmount << "12a" << "" << 0.0 << 0.0
                                           << QStringList{NumberKeys::Reasons::NotANumber} << "12" << false << 1;
    QTest::newRow("25.000,00 pasted into a payment") << Kind::PaymentValue << "7" << "25.000,00" << 0.0 << 0.0
                                                     << QStringList{kComma} << "7" << false << 1;
    QTest::newRow("25,5 pasted") << Kind::PlainAmount << "7" << "25,5" << 0.0 << 0.0
                                 << QStringList{kComma} << "7" << false << 1;
    QTest::newRow("too many decimals pasted") << Kind::PlainAmount << "7" << "12.345" << 0.0 << 0.0
                                              << QStringList{kDecimals} << "7" << false << 1;
    QTest::newRow("grouped amount pasted whole") << Kind::PlainAmount << "7" << "1,234.56" << 0.0 << 0.0
                                                 << QStringList{} << "1234.56" << false << 0;
    QTest::newRow("digits beyond the field's width") << Kind::NarrowAmount << "123456789012345678901234567890" << ""
                                                     << 0.0 << 0.0 << QStringList{NumberKeys::Reasons::DoesNotFit}
                                                     << "" << false << 0;
}

void TestEditRefusals::refusalsTellTheirReason()
{
    QFETCH(Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QStringList, reasons);
    QFETCH(QString, kept);
    QFETCH(bool, focusKept);
    QFETCH(int, beeps);

    const auto run = [&](auto& w, const std::function<void()>& checkStored) {
        QVERIFY(w.ready());
        QSignalSpy refused(w.edit, &ButtonEdit::refused);
        w.enter();
        w.type(typed);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(w.edit, Qt::Key_V, Qt::ControlModifier);
        }
        const QString typedText = w.edit->text();
        w.tabOut();
        QStringList said;
        for (const QList<QVariant>& signal : refused)
            said << signal.at(0).toString();
        if (kind == Kind::NarrowAmount)
            said.removeDuplicates();   // one reason per digit that did not fit
        QCOMPARE(said, reasons);
        QCOMPARE(w.edit->hasFocus(), focusKept);
        QCOMPARE(m_beeps, beeps);
        if (kept.isEmpty()) {
            // Dropped for width: what stands is the start of the digits, and the reason was said.
            QVERIFY(!typedText.isEmpty());
            QVERIFY(QStringLiteral("123456789012345678901234567890").startsWith(typedText));
        } else {
            QCOMPARE(focusKept ? w.edit->text() : typedText, kept);
        }
        if (!reasons.isEmpty()) {
            QCOMPARE(w.edit->lastRefusal(), reasons.last());
            // The reason stands at the field while the focus is there.
            if (focusKept) {
                QCOMPARE(EditFeedback::shownReason(), reasons.last());
                QCOMPARE(EditFeedback::shownReasonField(), static_cast<QWidget*>(w.edit));
            }
        } else {
            QVERIFY(w.edit->lastRefusal().isEmpty());
        }
        if (checkStored)
            checkStored();
    };

    switch (kind) {
    case Kind::PlainDate: {
        EditWindow<TXDateEdit> w;
        run(w, [&] { QCOMPARE(w.edit->dateText(), QStringLiteral("00/00/0000")); });
        break;
    }
    case Kind::DataDate: {
        DateRow data;
        EditWindow<TXDBDateEdit> w;
        w.bind(data.table, QStringLiteral("DATA"));
        run(w, [&] {
            if (focusKept) {
                // Nor does the row take it when it is saved.
                QVERIFY(!data.table.post());
                QCOMPARE(data.table.value(QStringLiteral("DATA")).toDate(), QDate(2026, 3, 15));
            }
        });
        break;
    }
    case Kind::PlainAmount: {
        EditWindow<TXNumEdit> w(EditWindow<TXNumEdit>::Order::EditFirst, 300);
        w.edit->setMinValue(minimum);
        w.edit->setMaxValue(maximum);
        run(w, {});
        break;
    }
    case Kind::PaymentValue: {
        Amounts data;
        EditWindow<TXDBNumEdit> w(EditWindow<TXDBNumEdit>::Order::EditFirst, 400);
        w.bind(data.table, QStringLiteral("TOTALCT"));
        run(w, [&] {
            if (focusKept) {
                QVERIFY(!data.table.post());
                QCOMPARE(data.total(), Money::fromCents(123456789));
            } else if (pasted.isEmpty()) {
                QCOMPARE(data.total(), Money::fromCents(2500));
            }
        });
        break;
    }
    case Kind::NarrowAmount: {
        EditWindow<TXNumEdit> w;
        w.edit->setMaximumWidth(80);
        run(w, {});
        break;
    }
    }
}

// In a main window the reason also stands on the status line.
void TestEditRefusals::reasonOnTheStatusLine()
{
    QMainWindow main;
    auto* central = new QWidget(&main);
    auto* layout = new QVBoxLayout(central);
    auto* edit = new TXDateEdit(central);
    auto* other = new QLineEdit(central);
    layout->addWidget(edit);
    layout->addWidget(other);
    main.setCentralWidget(central);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, QStringLiteral("31/02/2026"));
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(edit->hasFocus());
    QCOMPARE(main.statusBar()->currentMessage(), DateEditBase::kInvalidDate);
    QCOMPARE(EditFeedback::shownReason(), DateEditBase::kInvalidDate);
    // For a developer to look at: the window with the tip over it.
    const QString dir = qEnvironmentVariable("VELMORA_GRAB_DIR");
    if (!dir.isEmpty()) {
        QPixmap shot = main.grab();
        QPainter painter(&shot);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("EditRefusalTip") && top->isVisible())
                painter.drawPixmap(main.mapFromGlobal(top->pos()), top->grab());
        }
        painter.end();
        shot.save(dir + QStringLiteral("/edit-refusal.png"));
    }
}

// The tip goes once the field takes a change, and when the focus leaves the field.
void TestEditRefusals::acceptedKeyTakesTheReasonAway()
{
    EditWindow<TXNumEdit> w(EditWindow<TXNumEdit>::Order::EditFirst, 300);
    QVERIFY(w.ready());
    w.enter();
    w.type(QStringLiteral("12x"));
    QCOMPARE(EditFeedback::shownReason(), NumberKeys::Reasons::NotANumber);
    w.type(QStringLiteral("3"));
    QVERIFY(EditFeedback::shownReason().isEmpty());
    w.type(QStringLiteral("y"));
    QCOMPARE(EditFeedback::shownReason(), NumberKeys::Reasons::NotANumber);
    w.tabOut();
    QVERIFY(EditFeedback::shownReason().isEmpty());
    QCOMPARE(w.edit->text(), QStringLiteral("123.00"));
}

// A window that handles the refusal itself (OnDateError, OnOutOfRange) tells the user its own
// way; the edit still records why it refused.
void TestEditRefusals::ownHandlerStillRecordsTheReason()
{
    EditWindow<TXNumEdit> w(EditWindow<TXNumEdit>::Order::EditFirst, 300);
    QVERIFY(w.ready());
    w.edit->setMaxValue(10);
    int handled = 0;
    connect(w.edit, &NumberEdit::OnOutOfRange, this, [&handled] { ++handled; });
    w.enter();
    w.type(QStringLiteral("50"));
    w.tabOut();
    QCOMPARE(handled, 1);
    QCOMPARE(w.edit->lastRefusal(), NumberEdit::kAboveLimit);
    QVERIFY(EditFeedback::shownReason().isEmpty());
    QCOMPARE(m_beeps, 0);
}

QTEST_MAIN(TestEditRefusals)
#include "tst_editrefusals.moc"
