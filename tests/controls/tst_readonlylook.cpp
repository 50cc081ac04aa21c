#include "EditFixtures.h"
#include "binders/FieldBinders.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/FieldDataLink.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "readonly/ReadOnlyLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

QColor baseOf(const QWidget* w)
{
    return w->palette().color(QPalette::Active, QPalette::Base);
}

QColor windowColour(const QWidget* w)
{
    return QApplication::palette(w).color(QPalette::Active, QPalette::Window);
}

QColor typingColour(const QWidget* w)
{
    return QApplication::palette(w).color(QPalette::Active, QPalette::Base);
}

} // namespace

// A field that ignores typing looks it: the window's colour instead of white, and the property a
// skin styles; a field that takes typing (or starts the row's edit on the first key) keeps the white.
class TestReadOnlyLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void applyAndUndo();
    void boundFieldsFollowWhetherTheyCanChange();
    void dataAwareEditsReadOnlyForGood();
};

void TestReadOnlyLook::applyAndUndo()
{
    QVERIFY(windowColour(nullptr) != typingColour(nullptr));   // the look shows a difference
    QLineEdit line;
    QPlainTextEdit memo;
    for (QWidget* w : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&memo)}) {
        ReadOnlyLook::apply(w);
        QVERIFY(ReadOnlyLook::isShown(w));
        QCOMPARE(w->property(ReadOnlyLook::kProperty).toBool(), true);
        QCOMPARE(baseOf(w), windowColour(w));
        ReadOnlyLook::apply(w, false);
        QVERIFY(!ReadOnlyLook::isShown(w));
        QCOMPARE(baseOf(w), typingColour(w));
    }
    ReadOnlyLook::apply(&line);
    QVERIFY(line.isReadOnly());
    QTest::keyClicks(&line, QStringLiteral("abc"));
    QVERIFY(line.text().isEmpty());
    ReadOnlyLook::apply(&line, false);
    QVERIFY(!line.isReadOnly());
    QVERIFY(memo.isReadOnly() == false);
}

void TestReadOnlyLook::boundFieldsFollowWhetherTheyCanChange()
{
    Amounts data;
    QLineEdit shown;
    auto* binder = new LineEditBinder(&shown, &data.table, QStringLiteral("QTDE"));
    QVERIFY(!ReadOnlyLook::isShown(&shown));
    QVERIFY(!shown.isReadOnly());
    binder->setReadOnly(true);
    QVERIFY(ReadOnlyLook::isShown(&shown));
    QVERIFY(shown.isReadOnly());
    QCOMPARE(baseOf(&shown), windowColour(&shown));
    binder->setReadOnly(false);
    QVERIFY(!ReadOnlyLook::isShown(&shown));
    QCOMPARE(baseOf(&shown), typingColour(&shown));
}

void TestReadOnlyLook::dataAwareEditsReadOnlyForGood()
{
    Amounts data;
    EditWindow<TXDBNumEdit> w;
    QVERIFY(w.ready());
    w.bind(data.table, QStringLiteral("TOTALCT"));
    // Browsing: the window is read-only, but the first digit starts the edit: white.
    QVERIFY(w.edit->isReadOnly());
    QVERIFY(!ReadOnlyLook::isShown(w.edit));
    w.edit->setDataReadOnly(true);
    QVERIFY(ReadOnlyLook::isShown(w.edit));
    QCOMPARE(baseOf(w.edit), windowColour(w.edit));
    w.enter();
    w.type(QStringLiteral("5"));
    QCOMPARE(data.total(), Money::fromCents(123456789));
    w.edit->setDataReadOnly(false);
    QVERIFY(!ReadOnlyLook::isShown(w.edit));

    // A date edit bound to a closed table ignores typing too, until the table opens.
    MemoryTable closed({Field::make(QStringLiteral("ID"), FieldType::Integer), Field::make(QStringLiteral("DATA"), FieldType::Date)},
                       {QStringLiteral("ID")});
    TXDBDateEdit date;
    date.setDataSource(&closed);
    date.setDataField(QStringLiteral("DATA"));
    QVERIFY(ReadOnlyLook::isShown(&date));
    closed.open();
    QVERIFY(!ReadOnlyLook::isShown(&date));
}

QTEST_MAIN(TestReadOnlyLook)
#include "tst_readonlylook.moc"
