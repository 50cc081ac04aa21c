/*
 * Drives a lookup combo by keyboard, mouse and direct calls, over an in-memory list of contracts,
 * and checks the key it holds, the text it shows and the order of its signals. The combo holds a
 * CONTRATO key; the list table turns that key into the text of a list field, and the drop-down
 * list offers the rows. Tests use a fixture that puts an unbound combo on a shown window and logs
 * its signals, and bind it to a second table only where writing back matters. Searching by typing
 * depends on time, so a fake clock takes the place of the real one.
 */
#include "lookupcombo/XDBLookUp.h"

#include "db/Dataset.h"
#include "values/Money.h"
#include "Screenshot.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

Field field(const char* name, FieldType type, int size = 0)
{
    return Field::make(QString::fromLatin1(name), type, size);
}

// One row of the list. The amount is kept as text, so that the tests can write it as digits and
// leave the conversion to Money::parse().
struct Contract {
    int ano;
    QString contrato;
    int numero;
    QString descricao;
    QString valor;
    QDate data;
};

// The contract list the report windows pick from: ANO, CONTRATO (the key), NUMERO, DESCRICAO,
// VALOR, DATA, in the order given.
std::unique_ptr<MemoryTable> contractList(const QList<Contract>& rows)
{
    auto table = std::make_unique<MemoryTable>(QVector<Field>{
        field("ANO", FieldType::Integer), field("CONTRATO", FieldType::String, 18), field("NUMERO", FieldType::Integer),
        field("DESCRICAO", FieldType::String, 40), field("VALOR", FieldType::Money), field("DATA", FieldType::Date)});
    table->setObjectName(QStringLiteral("qContratos"));
    if (!table->open())
        return {};
    for (const Contract& c : rows) {
        table->append();
        table->setValue(QStringLiteral("ANO"), c.ano);
        table->setValue(QStringLiteral("CONTRATO"), c.contrato);
        table->setValue(QStringLiteral("NUMERO"), c.numero);
        table->setValue(QStringLiteral("DESCRICAO"), c.descricao);
        // The parse result is dereferenced at once, so valor has to be a well-formed amount.
        table->setValue(QStringLiteral("VALOR"), QVariant::fromValue(*Money::parse(c.valor)));
        table->setValue(QStringLiteral("DATA"), c.data);
        table->post();
    }
    // Appending leaves the table on the last row; the tests expect to start on the first.
    table->first();
    return table;
}

// The order matters to the tests: 120 and 125 stand before 12, so a prefix search and an exact one
// give different rows, and two descriptions begin alike but for the case of the first letter.
// Adding or moving rows changes the expected results of the search, arrow and page tests.
QList<Contract> fiveContracts()
{
    return {
        {2024, QStringLiteral("005/2024"), 5, QStringLiteral("Limpeza"), QStringLiteral("300"), QDate(2024, 1, 5)},
        {2023, QStringLiteral("120/2023"), 120, QStringLiteral("Manutenção predial"), QStringLiteral("1500.75"), QDate(2023, 2, 1)},
        {2023, QStringLiteral("125/2023"), 125, QStringLiteral("manutenção de elevadores"), QStringLiteral("99"), QDate(2023, 3, 1)},
        {2022, QStringLiteral("012/2022"), 12, QStringLiteral("Vigilância"), QStringLiteral("12"), QDate(2022, 4, 1)},
        {2021, QStringLiteral("1234/2021"), 1234, QStringLiteral("Obras"), QStringLiteral("7"), QDate(2021, 5, 1)},
    };
}

// A combo on a shown window, unbound to a data field, picking CONTRATO.
struct ComboOnWindow {
    // The window owns the combo as its child. The lambdas below hold this object's address, so it
    // has to stay where it was built; the QWidget member already rules out copying.
    QWidget window;
    XDBLookUp* combo;
    QStringList events;

    explicit ComboOnWindow(Dataset* list, const QString& listField, QPoint at = QPoint(100, 100))
    {
        window.resize(300, 60);
        window.move(at);
        combo = new XDBLookUp(&window);
        combo->move(0, 0);
        // Keeps the height the combo chose for itself and sets just the width, which the drop-down
        // tests rely on as 200.
        combo->resize(200, combo->height());
        combo->setListSource(list);
        combo->setKeyField(QStringLiteral("CONTRATO"));
        combo->setListField(listField);
        // Each signal leaves its name in the log, so a test can compare not only which ones came
        // but also in what order.
        QObject::connect(combo, &XDBLookUp::OnClickOrdenacao, [this] { events << QStringLiteral("OnClickOrdenacao"); });
        QObject::connect(combo, &XDBLookUp::OnDropDown, [this] { events << QStringLiteral("OnDropDown"); });
        QObject::connect(combo, &XDBLookUp::OnCloseUp, [this] { events << QStringLiteral("OnCloseUp"); });
        QObject::connect(combo, &XDBLookUp::OnClick, [this] { events << QStringLiteral("OnClick"); });
        // Shown last, when the combo is set up and the signals are connected. isVisible() on a
        // child is true only in a shown window, so the visibility checks need this.
        window.show();
    }
};

} // namespace

class TestLookupCombo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void splitFields_data();
    void splitFields();
    void sortButtonRotatesListField_data();
    void sortButtonRotatesListField();
    void textBesideSortButtonStartsLeft();
    void incrementalSearch_data();
    void incrementalSearch();
    void searchStopsAt32Characters();
    void backspaceAndEscapeClearSearch();
    void readOnlyChangesNothing();
    void arrowsWithListClosed();
    void fourteenRowsAndFixedHeight();
    void looksLikeTheEditsBeside();
    void opensAboveNearScreenBottom();
    void alignment_data();
    void alignment();
    void enterAcceptsEscapeCancels();
    void dataAware();
    void mousePicksARow();
    void scrollInterval_data();
    void scrollInterval();
};

// Each separator adds a piece, even an empty one, so "a;" gives two. Empty text is the exception
// and gives no piece at all, where QString::split() would give one empty string.
void TestLookupCombo::splitFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one") << "Contrato" << QStringList{"Contrato"};
    QTest::newRow("two") << "Ano;Contrato" << QStringList{"Ano", "Contrato"};
    QTest::newRow("empty piece inside") << "a;;b" << QStringList{"a", "", "b"};
    QTest::newRow("trailing separator") << "a;" << QStringList{"a", ""};
    QTest::newRow("only a separator") << ";" << QStringList{"", ""};
}

void TestLookupCombo::splitFields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(XLookUp::SplitFields(text, QLatin1Char(';')), pieces);
}

// One click moves the first name to the end: with three names, Ano;Contrato;Numero becomes
// Contrato;Numero;Ano. With a single name there is nothing to rotate, and the button is hidden.
void TestLookupCombo::sortButtonRotatesListField_data()
{
    QTest::addColumn<QString>("listField");
    QTest::addColumn<QString>("rotated");
    QTest::addColumn<bool>("buttonShown");
    QTest::newRow("Ano;Contrato") << "Ano;Contrato" << "Contrato;Ano" << true;
    QTest::newRow("three names") << "Ano;Contrato;Numero" << "Contrato;Numero;Ano" << true;
    QTest::newRow("one name") << "Contrato" << "Contrato" << false;
}

void TestLookupCombo::sortButtonRotatesListField()
{
    QFETCH(QString, listField);
    QFETCH(QString, rotated);
    QFETCH(bool, buttonShown);
    auto list = contractList(fiveContracts());
    ComboOnWindow w(list.get(), listField);
    QCOMPARE(w.combo->sortButton()->isVisible(), buttonShown);
    // Its glyph: "ORDENACAO", two 7 x 7 images side by side (an arrow up over an arrow down).
    QCOMPARE(w.combo->sortButton()->glyph().numGlyphs(), 2);
    QCOMPARE(w.combo->sortButton()->glyph().glyphSize(), QSize(7, 7));
    // Without this, a click on the button would take the focus away from the combo.
    QVERIFY(w.combo->sortButton()->focusPolicy() == Qt::NoFocus);
    if (buttonShown) {
        // At the right end of the text, just before the drop-down button, as high as the text field.
        const QRect sort = w.combo->sortButton()->geometry();
        QCOMPARE(sort.width(), XDBLookUp::SortButtonWidth);
        // The button must end left of the drop-down button, and the next check lets the gap
        // between them be 8 pixels at most.
        QVERIFY(sort.right() < w.combo->width() - w.combo->buttonWidth());
        QVERIFY(sort.right() >= w.combo->width() - w.combo->buttonWidth() - 8);
        QVERIFY(sort.top() > 0 && sort.bottom() < w.combo->height() - 1);
        QTest::mouseClick(w.combo->sortButton(), Qt::LeftButton);
    } else {
        // A hidden button cannot be clicked, so the handler is called directly. It has to open the
        // list even when the rotation changes nothing.
        w.combo->OrdenacaoClick();
    }
    QCOMPARE(w.combo->listField(), rotated);
    QVERIFY(w.combo->ListVisible());
    QVERIFY(w.combo->dropDownList()->isVisible());
    // The list shows the rotated fields, the first one first.
    QCOMPARE(w.combo->dropDownList()->listFieldNames().join(u';').toUpper(), rotated.toUpper());
    QCOMPARE(w.events, (QStringList{"OnClickOrdenacao", "OnDropDown"}));
    w.combo->CloseUp(false);
    QVERIFY(!w.combo->dropDownList()->isVisible());
    // Closing with false adds OnCloseUp alone; an OnClick here would mean that a row had been
    // chosen.
    QCOMPARE(w.events, (QStringList{"OnClickOrdenacao", "OnDropDown", "OnCloseUp"}));
}

void TestLookupCombo::textBesideSortButtonStartsLeft()
{
    auto list = contractList(fiveContracts());
    ComboOnWindow one(list.get(), QStringLiteral("Numero"));
    ComboOnWindow two(list.get(), QStringLiteral("Ano;Numero"));
    // Index 1 makes the second combo show Numero as well, so both show the same "5" and differ
    // only in having a sort button.
    two.combo->setListFieldIndex(1);
    for (ComboOnWindow* w : {&one, &two})
        w->combo->setKeyValue(QStringLiteral("005/2024"));
    QCOMPARE(one.combo->text(), QStringLiteral("5"));
    QCOMPARE(two.combo->text(), QStringLiteral("5"));
    // The text stops short of the sort button where there is one.
    QCOMPARE(one.combo->textRect().right() - two.combo->textRect().right(), XDBLookUp::SortButtonWidth);

    // Boxes the pixels that have exactly the text colour within the text area, leaving out the
    // frame and both buttons. The result is empty when nothing was drawn there.
    auto inkBox = [](XDBLookUp* combo) {
        const QImage image = combo->grab().toImage();
        const QColor ink = combo->palette().color(QPalette::Text);
        QRect box;
        const QRect area = combo->textRect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == ink)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    // A single numeric field is right-aligned; beside the sort button the text is on the left.
    const QRect right = inkBox(one.combo);
    const QRect left = inkBox(two.combo);
    QVERIFY(!right.isEmpty() && !left.isEmpty());
    // The "5" is narrow, so right-aligned it lies wholly in the right half of the text area, and
    // left-aligned wholly in the left half.
    QVERIFY(right.left() > one.combo->textRect().center().x());
    QVERIFY(left.right() < two.combo->textRect().center().x());
}

void TestLookupCombo::incrementalSearch_data()
{
    QTest::addColumn<QString>("listField");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<int>>("pauses");   // milliseconds before each key
    QTest::addColumn<QString>("chosen");      // CONTRATO of the chosen row; empty: none
    QTest::addColumn<QString>("searchText");
    // The digits are compared as a prefix in list order: 120 stands in the second row and 12 in
    // the fourth, so the exact number loses to the earlier row.
    QTest::newRow("integer: 12 finds the first number beginning with 12")
        << "Numero" << "12" << QList<int>{0, 100} << "120/2023" << "12";
    QTest::newRow("integer: 125") << "Numero" << "125" << QList<int>{0, 100, 100} << "125/2023" << "125";
    QTest::newRow("integer: 1 finds 120 before 12") << "Numero" << "1" << QList<int>{0} << "120/2023" << "1";
    // At 2001 ms the "12" is forgotten, and the 5 alone finds contract 5. One millisecond less, in
    // the next row, it still makes 125.
    QTest::newRow("a pause of more than two seconds starts again")
        << "Numero" << "125" << QList<int>{0, 100, 2001} << "005/2024" << "5";
    QTest::newRow("two seconds exactly go on") << "Numero" << "125" << QList<int>{0, 100, 2000} << "125/2023" << "125";
    // No number begins with 129, so the 9 is dropped: both the search text and the chosen row stay
    // as they were after "12".
    QTest::newRow("no row for the longer text keeps the shorter one")
        << "Numero" << "129" << QList<int>{0, 100, 100} << "120/2023" << "12";
    // The parentheses matter: QList<int>(12, 50) is twelve pauses of 50, one for each typed
    // character, while braces would make a list of two numbers. The D rules out "Manutenção
    // predial", which matched up to the space.
    QTest::newRow("text ignores case") << "Descricao" << "MANUTENÇÃO D" << QList<int>(12, 50)
                                       << "125/2023" << "MANUTENÇÃO D";
    QTest::newRow("text, first match") << "Descricao" << "man" << QList<int>{0, 10, 10} << "120/2023" << "man";
    QTest::newRow("amount by its digits") << "Valor" << "1500.7" << QList<int>(6, 10) << "120/2023" << "1500.7";
    // The search runs in the first field, the one shown. No description begins with "1", so
    // nothing is found and no search text is kept, although Numero would have matches.
    QTest::newRow("searched field is the shown one")
        << "Descricao;Numero" << "12" << QList<int>{0, 10} << "" << "";
    QTest::newRow("dates are not searched") << "Data" << "01" << QList<int>{0, 10} << "" << "";
}

void TestLookupCombo::incrementalSearch()
{
    QFETCH(QString, listField);
    QFETCH(QString, keys);
    QFETCH(QList<int>, pauses);
    QFETCH(QString, chosen);
    QFETCH(QString, searchText);
    // Guards the loop below, which takes one pause for each key by index.
    QCOMPARE(pauses.size(), keys.size());
    auto list = contractList(fiveContracts());
    ComboOnWindow w(list.get(), listField);
    qint64 now = 1000;
    // Time moves only where the test adds to now, so the limit of two seconds is tested to the
    // millisecond and without waiting.
    w.combo->setSearchClock([&now] { return now; });
    for (int i = 0; i < keys.size(); ++i) {
        now += pauses[i];
        // Sent one at a time, so that each key gets its own pause before it.
        QTest::keyClicks(w.combo, keys.mid(i, 1));
    }
    // When nothing was found the key is still null, whose text is empty; this is why an empty
    // chosen stands for "none".
    QCOMPARE(w.combo->keyValue().toString(), chosen);
    QCOMPARE(w.combo->SearchText(), searchText);
    QVERIFY(!w.combo->ListVisible());
    if (!chosen.isEmpty()) {
        // The list stands on the row found.
        QCOMPARE(list->asString(QStringLiteral("CONTRATO")), chosen);
        // Finding a row by typing counts as choosing it, even though the list never opened.
        QVERIFY(w.events.contains(QStringLiteral("OnClick")));
    }
}

void TestLookupCombo::searchStopsAt32Characters()
{
    // Both descriptions begin with 32 letters A, so 32 keys find the first row. One more A would
    // fit the second row alone, which makes the limit visible in the chosen key.
    const QString first = QString(32, u'A') + u'B';
    const QString second = QString(33, u'A');
    auto list = contractList({{2024, QStringLiteral("1/2024"), 1, first, QStringLiteral("1"), QDate(2024, 1, 1)},
                              {2024, QStringLiteral("2/2024"), 2, second, QStringLiteral("1"), QDate(2024, 1, 1)}});
    ComboOnWindow w(list.get(), QStringLiteral("Descricao"));
    qint64 now = 0;
    // Each reading moves the clock on by 10 ms, so keys typed one after another stay well within
    // the two seconds.
    w.combo->setSearchClock([&now] { return now += 10; });
    QTest::keyClicks(w.combo, QString(32, u'A'));
    QCOMPARE(w.combo->SearchText().size(), 32);
    QCOMPARE(w.combo->keyValue().toString(), QStringLiteral("1/2024"));
    // A 33rd character would find the second row; it is ignored.
    QTest::keyClicks(w.combo, QStringLiteral("A"));
    QCOMPARE(w.combo->SearchText(), QString(32, u'A'));
    QCOMPARE(w.combo->keyValue().toString(), QStringLiteral("1/2024"));
    // After a pause the search starts again.
    now += 5000;
    // The 5000 ms added are past the limit, so the full search text gives way to the new letter
    // instead of blocking it.
    QTest::keyClicks(w.combo, QStringLiteral("a"));
    QCOMPARE(w.combo->SearchText(), QStringLiteral("a"));
}

// Both keys drop the whole search text, not its last character. After "12" and the clearing key,
// "5" finds contract 5; had "12" been kept, the same key would have made 125 and found 125/2023.
void TestLookupCombo::backspaceAndEscapeClearSearch()
{
    auto list = contractList(fiveContracts());
    ComboOnWindow w(list.get(), QStringLiteral("Numero"));
    qint64 now = 0;
    w.combo->setSearchClock([&now] { return now += 10; });
    for (Qt::Key clear : {Qt::Key_Backspace, Qt::Key_Escape}) {
        QTest::keyClicks(w.combo, QStringLiteral("12"));
        QCOMPARE(w.combo->SearchText(), QStringLiteral("12"));
        QTest::keyClick(w.combo, clear);
        QCOMPARE(w.combo->SearchText(), QString());
        QTest::keyClicks(w.combo, QStringLiteral("5"));
        QCOMPARE(w.combo->keyValue().toString(), QStringLiteral("005/2024"));
        // Clears the "5" again, because the clock moves too little between the rounds for it to
        // expire by itself.
        QTest::keyClick(w.combo, Qt::Key_Backspace);
    }
}

// Typing and the Down arrow both choose a row when the combo may be changed. Here neither may set
// a key, keep search text or raise a signal.
void TestLookupCombo::readOnlyChangesNothing()
{
    auto list = contractList(fiveContracts());
    ComboOnWindow w(list.get(), QStringLiteral("Numero"));
    w.combo->setReadOnly(true);
    QTest::keyClicks(w.combo, QStringLiteral("12"));
    QTest::keyClick(w.combo, Qt::Key_Down);
    QVERIFY(w.combo->keyValue().isNull());
    QCOMPARE(w.combo->SearchText(), QString());
    QVERIFY(w.events.isEmpty());
}

void TestLookupCombo::arrowsWithListClosed()
{
    auto list = contractList(fiveContracts());
    ComboOnWindow w(list.get(), QStringLiteral("Ano;Contrato"));
    // Each step starts from the key left by the one before, so the order of the pairs is part of
    // the test.
    const QList<QPair<Qt::Key, QString>> steps{
        {Qt::Key_Down, "005/2024"},   // no key yet: the first row
        {Qt::Key_Down, "120/2023"},
        {Qt::Key_Down, "125/2023"},
        {Qt::Key_Up, "120/2023"},
        {Qt::Key_Up, "005/2024"},
        {Qt::Key_Up, "005/2024"},     // stays on the first row
    };
    for (const auto& [key, expected] : steps) {
        QTest::keyClick(w.combo, key);
        QCOMPARE(w.combo->keyValue().toString(), expected);
        QVERIFY(!w.combo->ListVisible());
    }
    QCOMPARE(w.combo->text(), QStringLiteral("2024"));
    // A key without a row gives no text and no position to move from, so Up goes to the first row,
    // as Down did while there was no key at all.
    w.combo->setKeyValue(QStringLiteral("not in the list"));
    QCOMPARE(w.combo->text(), QString());
    QTest::keyClick(w.combo, Qt::Key_Up);
    QCOMPARE(w.combo->keyValue().toString(), QStringLiteral("005/2024"));
    // Alt+Down opens the list.
    QTest::keyClick(w.combo, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(w.combo->ListVisible());
    w.combo->CloseUp(false);
}

void TestLookupCombo::fourteenRowsAndFixedHeight()
{
    QList<Contract> many;
    // Thirty rows, more than twice what the list shows. The numbers are padded to three digits, so
    // 1 becomes "001/2024" and the keys stay unique.
    for (int i = 1; i <= 30; ++i)
        many.append({2024, QStringLiteral("%1/2024").arg(i, 3, 10, QLatin1Char('0')), i, QStringLiteral("C%1").arg(i),
                     QStringLiteral("1"), QDate(2024, 1, 1)});
    auto list = contractList(many);
    ComboOnWindow w(list.get(), QStringLiteral("Ano;Contrato"));
    QCOMPARE(w.combo->dropDownRows(), 14);
    QCOMPARE(w.combo->width(), 200);
    // As high as a line edit of its font, whatever height is asked for.
    QLineEdit edit;
    edit.setFont(w.combo->font());
    // The height is taken from a real line edit with the same font, so the check holds under
    // whatever style the test runs with.
    const int lineHeight = edit.sizeHint().height();
    QCOMPARE(w.combo->height(), lineHeight);
    w.combo->resize(200, 100);
    QCOMPARE(w.combo->height(), lineHeight);
    QFont big = w.combo->font();
    big.setPointSize(big.pointSize() * 2);
    w.combo->setFont(big);
    edit.setFont(big);
    // Changing the font has to set the height anew, although nobody resized the combo.
    QCOMPARE(w.combo->height(), edit.sizeHint().height());

    w.combo->DropDown();
    XPopupDataList* popup = w.combo->dropDownList();
    QCOMPARE(popup->rowCount(), 14);
    // The height is made of whole rows plus the frame at top and bottom, so that no row is cut
    // off.
    QCOMPARE(popup->height(), 14 * popup->rowHeight() + 2 * popup->frameWidth());
    QCOMPARE(popup->width(), 200);
    w.combo->CloseUp(false);

    // Fewer rows than that: the list is as long as the rows.
    auto few = contractList(fiveContracts());
    // The same popup serves again, so it has to take its row count and width anew at each opening
    // and not keep those of the longer list.
    w.combo->setListSource(few.get());
    w.combo->setDropDownWidth(260);
    w.combo->DropDown();
    QCOMPARE(popup->rowCount(), 5);
    QCOMPARE(popup->width(), 260);
    w.combo->CloseUp(false);
}

void TestLookupCombo::looksLikeTheEditsBeside()
{
    // A form row of a line edit, a combo box and the lookup combo, as the report windows have
    // them: the three the same height, the lookup drawn by the style like the combo box.
    auto list = contractList(fiveContracts());
    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    auto* layout = new QFormLayout(&form);
    auto* edit = new QLineEdit(QStringLiteral("Texto digitado"), &form);
    auto* combo = new QComboBox(&form);
    // The lookup is drawn like an editable combo box, and styles may draw the two kinds
    // differently, so the box to compare with has to be editable too.
    combo->setEditable(true);
    combo->addItem(QStringLiteral("005/2024"));
    auto* lookup = new XDBLookUp(&form);
    lookup->setListSource(list.get());
    lookup->setKeyField(QStringLiteral("CONTRATO"));
    // Two names, so that this lookup has a sort button, whose glyph is checked at the end; the one
    // below has a single name and none.
    lookup->setListField(QStringLiteral("Contrato;Ano"));
    lookup->setKeyValue(QStringLiteral("005/2024"));
    auto* single = new XDBLookUp(&form);
    single->setListSource(list.get());
    single->setKeyField(QStringLiteral("CONTRATO"));
    single->setListField(QStringLiteral("Descricao"));
    single->setKeyValue(QStringLiteral("005/2024"));
    layout->addRow(QStringLiteral("Edição"), edit);
    layout->addRow(QStringLiteral("Combo"), combo);
    layout->addRow(QStringLiteral("Contrato"), lookup);
    layout->addRow(QStringLiteral("Descrição"), single);
    form.resize(420, form.sizeHint().height());
    form.show();
    // The layout has given the widgets their final sizes once the window is on screen; the
    // comparisons below rely on that.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(lookup->height(), edit->height());
    QCOMPARE(single->height(), edit->height());
    QCOMPARE(lookup->width(), edit->width());
    // Asks the style for the arrow's rectangle, in a lambda called on the spot. A fixed number
    // would hold for one style only.
    QCOMPARE(lookup->buttonWidth(), [&] {
        QStyleOptionComboBox o;
        o.initFrom(combo);
        o.editable = true;
        o.frame = true;
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, combo).width();
    }());
    saveScreenshot(form, QStringLiteral("velmora_lookupcombo.png"));

    // The drop-down button is drawn as the combo box draws its own: the same pixels, column by
    // column, at the right end of both.
    const QImage comboImage = combo->grab().toImage();
    const QImage lookupImage = lookup->grab().toImage();
    // The loop reads both images at the same coordinates, so they have to be of equal size first.
    QCOMPARE(lookupImage.size(), comboImage.size());
    const int arrowLeft = lookup->width() - lookup->buttonWidth();
    for (int x = arrowLeft; x < lookup->width(); ++x)
        for (int y = 0; y < lookup->height(); ++y)
            QVERIFY2(lookupImage.pixel(x, y) == comboImage.pixel(x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    // The sort glyph is drawn: dark pixels in the sort button.
    const QRect sort = lookup->sortButton()->geometry();
    // Counts dark pixels in the button's area instead of comparing shapes, so slight differences
    // in drawing do not matter; fewer than 9 means that the glyph was not painted.
    int ink = 0;
    for (int x = sort.left(); x <= sort.right(); ++x)
        for (int y = sort.top(); y <= sort.bottom(); ++y)
            if (qGray(lookupImage.pixel(x, y)) < 64)
                ++ink;
    QVERIFY(ink >= 9);
}

void TestLookupCombo::opensAboveNearScreenBottom()
{
    auto list = contractList(fiveContracts());
    ComboOnWindow high(list.get(), QStringLiteral("Ano;Contrato"), QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&high.window));
    high.combo->DropDown();
    const QPoint highOrigin = high.combo->mapToGlobal(QPoint(0, 0));
    // The list normally hangs directly under the combo: its top is the first pixel row below the
    // box.
    QCOMPARE(high.combo->dropDownList()->geometry().top(), highOrigin.y() + high.combo->height());
    high.combo->CloseUp(false);

    const QRect screen = high.window.screen()->geometry();
    // Puts the window 40 pixels above the bottom of the screen, where the five rows have no room
    // below the combo.
    ComboOnWindow low(list.get(), QStringLiteral("Ano;Contrato"), QPoint(100, screen.bottom() - 40));
    QVERIFY(QTest::qWaitForWindowExposed(&low.window));
    low.combo->DropDown();
    const QPoint lowOrigin = low.combo->mapToGlobal(QPoint(0, 0));
    const QRect popup = low.combo->dropDownList()->geometry();
    // Checks the premise first: if the list did fit below, opening above would not be called for.
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 here and in the next
    // check.
    QVERIFY2(lowOrigin.y() + low.combo->height() + popup.height() > screen.bottom() + 1, "placed low enough");
    QCOMPARE(popup.bottom() + 1, lowOrigin.y());
    low.combo->CloseUp(false);
}

// The offsets follow from the widths: aligned right, the list starts at 200 - 300 = -100, and
// centred at half of that, -50.
void TestLookupCombo::alignment_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("offset");   // list left minus box left, for a list 300 wide on a box 200 wide
    QTest::newRow("left") << int(XDBLookUp::daLeft) << 0;
    QTest::newRow("right") << int(XDBLookUp::daRight) << -100;
    QTest::newRow("center") << int(XDBLookUp::daCenter) << -50;
}

void TestLookupCombo::alignment()
{
    QFETCH(int, align);
    QFETCH(int, offset);
    auto list = contractList(fiveContracts());
    // The window stands at x = 200, so a list starting 100 pixels further left is still on the
    // screen and need not be moved.
    ComboOnWindow w(list.get(), QStringLiteral("Ano;Contrato"), QPoint(200, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.combo->setDropDownWidth(300);
    w.combo->setDropDownAlign(XDBLookUp::TDropDownAlign(align));
    w.combo->DropDown();
    QCOMPARE(w.combo->dropDownList()->geometry().left() - w.combo->mapToGlobal(QPoint(0, 0)).x(), offset);
    w.combo->CloseUp(false);
}

void TestLookupCombo::enterAcceptsEscapeCancels()
{
    auto list = contractList(fiveContracts());
    ComboOnWindow w(list.get(), QStringLiteral("Ano;Contrato"));
    w.combo->setKeyValue(QStringLiteral("120/2023"));
    XPopupDataList* popup = w.combo->dropDownList();

    w.combo->DropDown();
    // On opening, the list takes over the combo's key and stands on its row. From then on it moves
    // by itself, and the combo learns of the choice only when it is accepted.
    QCOMPARE(popup->keyValue().toString(), QStringLiteral("120/2023"));
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(popup->keyValue().toString(), QStringLiteral("125/2023"));
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->keyValue().toString(), QStringLiteral("120/2023"));
    // A cancelled list leaves no OnClick. OnClickOrdenacao is there although no sort button was
    // pressed: DropDown() raises it too.
    QCOMPARE(w.events, (QStringList{"OnClickOrdenacao", "OnDropDown", "OnCloseUp"}));

    w.events.clear();
    w.combo->DropDown();
    QTest::keyClick(popup, Qt::Key_End);
    QCOMPARE(popup->keyValue().toString(), QStringLiteral("1234/2021"));
    QTest::keyClick(popup, Qt::Key_Home);
    // Home makes the start certain. Four rows down from the first is the fifth, 1234/2021; Up then
    // goes to the fourth, 012/2022, which Return accepts.
    QTest::keyClick(popup, Qt::Key_PageDown);   // a page less one row: 5 rows shown, 4 down
    QCOMPARE(popup->keyValue().toString(), QStringLiteral("1234/2021"));
    QTest::keyClick(popup, Qt::Key_Up);
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->keyValue().toString(), QStringLiteral("012/2022"));
    QCOMPARE(w.combo->text(), QStringLiteral("2022"));
    // The choice is reported before the list closes: OnClick comes ahead of OnCloseUp, and a
    // handler may depend on that order.
    QCOMPARE(w.events, (QStringList{"OnClickOrdenacao", "OnDropDown", "OnClick", "OnCloseUp"}));
}

void TestLookupCombo::dataAware()
{
    auto list = contractList(fiveContracts());
    // The table being edited, apart from the list that is picked from. They share only the
    // CONTRATO key, of the same type and size in both.
    MemoryTable payments({field("SEQ", FieldType::Integer), field("CONTRATO", FieldType::String, 18)});
    QVERIFY(payments.open());
    for (const auto& [seq, contrato] : QList<QPair<int, QString>>{{1, "125/2023"}, {2, "012/2022"}}) {
        QVERIFY(payments.append());
        payments.setValue(QStringLiteral("SEQ"), seq);
        payments.setValue(QStringLiteral("CONTRATO"), contrato);
        QVERIFY(payments.post());
    }
    payments.first();

    ComboOnWindow w(list.get(), QStringLiteral("Descricao;Contrato"));
    w.combo->setDataSource(&payments);
    w.combo->setDataField(QStringLiteral("CONTRATO"));
    // Bound to a field, the combo takes its key from the current payment and follows when the
    // payments move, as next() shows below. The text comes from the list row with that key.
    QCOMPARE(w.combo->keyValue().toString(), QStringLiteral("125/2023"));
    QCOMPARE(w.combo->text(), QStringLiteral("manutenção de elevadores"));
    payments.next();
    QCOMPARE(w.combo->text(), QStringLiteral("Vigilância"));

    // Choosing in the list writes the key into the data field.
    w.combo->DropDown();
    QTest::keyClick(w.combo->dropDownList(), Qt::Key_Home);
    QTest::keyClick(w.combo->dropDownList(), Qt::Key_Return);
    // Choosing starts the edit and writes the field but does not post: the change can still be
    // cancelled until the caller posts it.
    QCOMPARE(payments.state(), Dataset::State::Edit);
    QCOMPARE(payments.asString(QStringLiteral("CONTRATO")), QStringLiteral("005/2024"));
    QCOMPARE(w.combo->text(), QStringLiteral("Limpeza"));
    QVERIFY(payments.post());

    // A read-only data set cannot be changed through the combo.
    payments.setReadOnly(true);
    QVERIFY(!w.combo->CanModify());
    // The key stands on the first list row, so a Down that took effect would have changed it to
    // 120/2023.
    QTest::keyClick(w.combo, Qt::Key_Down);
    QCOMPARE(payments.asString(QStringLiteral("CONTRATO")), QStringLiteral("005/2024"));
}

void TestLookupCombo::mousePicksARow()
{
    auto list = contractList(fiveContracts());
    ComboOnWindow w(list.get(), QStringLiteral("Ano;Contrato"));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // x = 20 lies in the text and not on a button: a click anywhere there opens the list as the
    // drop-down button would.
    QTest::mouseClick(w.combo, Qt::LeftButton, {}, QPoint(20, w.combo->height() / 2));
    XPopupDataList* popup = w.combo->dropDownList();
    QVERIFY(popup->isVisible());
    QCOMPARE(w.events, (QStringList{"OnClickOrdenacao", "OnDropDown"}));
    // Press and release on the third row.
    const QPoint third(10, popup->contentsRect().top() + 2 * popup->rowHeight() + popup->rowHeight() / 2);
    // Pressed and released on the same row, which accepts it and closes the list.
    QTest::mousePress(popup, Qt::LeftButton, {}, third);
    QTest::mouseRelease(popup, Qt::LeftButton, {}, third);
    QVERIFY(!w.combo->ListVisible());
    QCOMPARE(w.combo->keyValue().toString(), QStringLiteral("125/2023"));
}

// The interval is 200 less 15 for each pixel of distance: 200 - 10 * 15 = 50, and 200 - 13 * 15 =
// 5. At 14 the sum would be -10, so it is held at 0, as for greater distances.
void TestLookupCombo::scrollInterval_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("interval");
    QTest::newRow("at the edge") << 0 << 200;
    QTest::newRow("1 pixel") << 1 << 185;
    QTest::newRow("10 pixels") << 10 << 50;
    QTest::newRow("13 pixels") << 13 << 5;
    QTest::newRow("14 pixels, never below 0") << 14 << 0;
    QTest::newRow("far away") << 300 << 0;
}

void TestLookupCombo::scrollInterval()
{
    QFETCH(int, distance);
    QFETCH(int, interval);
    QCOMPARE(XDBLookupListBox::ScrollInterval(distance), interval);
}

QTEST_MAIN(TestLookupCombo)
#include "tst_lookupcombo.moc"
