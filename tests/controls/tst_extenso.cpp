/*
 * Checks how VexnoExtenso spells amounts of money in Portuguese words, with the currency names
 * given by the caller. Two tables of amounts, one passed as double and one as Money, fix the
 * grammar, the rounding to cents and the amounts that have no words. The last two tests cover the
 * object's state: the text is recomputed when the amount or a currency name is set, and a text
 * written directly lasts until the next such change.
 */
#include "extenso/VexnoExtenso.h"

#include <QSignalSpy>
#include <QTest>

class TestExtenso : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void words_data();
    void words();
    void exactAmounts_data();
    void exactAmounts();
    void settersRecompute();
    void extensoWrittenDirectlyStaysUntilNextChange();
};

// In these rows a millions or thousands group is joined with "E" when it is a round hundred or
// below a hundred (50, 500, 5), and without it when the hundreds have a remainder (250, 234). The
// last group before the currency takes "E" either way: 1250 reads "UM MIL E DUZENTOS E CINQUENTA".
void TestExtenso::words_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    // Zero has no words: the result is empty, without even the currency name.
    QTest::newRow("0") << 0.0 << QString();
    QTest::newRow("0.01") << 0.01 << "UM CENTAVO";
    QTest::newRow("0.50") << 0.50 << "CINQUENTA CENTAVOS";
    QTest::newRow("1") << 1.0 << "UM REAL";
    QTest::newRow("1.50") << 1.50 << "UM REAL E CINQUENTA CENTAVOS";
    QTest::newRow("1.99") << 1.99 << "UM REAL E NOVENTA E NOVE CENTAVOS";
    QTest::newRow("2") << 2.0 << "DOIS REAIS";
    QTest::newRow("10") << 10.0 << "DEZ REAIS";
    QTest::newRow("11") << 11.0 << "ONZE REAIS";
    QTest::newRow("15") << 15.0 << "QUINZE REAIS";
    QTest::newRow("17") << 17.0 << "DEZESSETE REAIS";
    QTest::newRow("19") << 19.0 << "DEZENOVE REAIS";
    QTest::newRow("21") << 21.0 << "VINTE E UM REAIS";
    QTest::newRow("100") << 100.0 << "CEM REAIS";
    QTest::newRow("101") << 101.0 << "CENTO E UM REAIS";
    QTest::newRow("110") << 110.0 << "CENTO E DEZ REAIS";
    QTest::newRow("117") << 117.0 << "CENTO E DEZESSETE REAIS";
    QTest::newRow("121") << 121.0 << "CENTO E VINTE E UM REAIS";
    QTest::newRow("999") << 999.0 << "NOVECENTOS E NOVENTA E NOVE REAIS";
    QTest::newRow("1 000") << 1000.0 << "UM MIL REAIS";
    QTest::newRow("1 100") << 1100.0 << "UM MIL E CEM REAIS";
    QTest::newRow("200 000") << 200000.0 << "DUZENTOS MIL REAIS";
    // "DE" precedes the currency when nothing follows the millions or billions. 1 050 000 ends in
    // thousands and has none, while cents alone, as in 1 000 000.50, don't remove it.
    QTest::newRow("1 000 000") << 1000000.0 << "UM MILHAO DE REAIS";
    QTest::newRow("1 000 001") << 1000001.0 << "UM MILHAO E UM REAIS";
    QTest::newRow("1 050 000") << 1050000.0 << "UM MILHAO E CINQUENTA MIL REAIS";
    QTest::newRow("1 250 000") << 1250000.0 << "UM MILHAO DUZENTOS E CINQUENTA MIL REAIS";
    QTest::newRow("2 500 000") << 2500000.0 << "DOIS MILHOES E QUINHENTOS MIL REAIS";
    QTest::newRow("1 000 000.50") << 1000000.50 << "UM MILHAO DE REAIS E CINQUENTA CENTAVOS";
    QTest::newRow("1 234 567.89") << 1234567.89
        << "UM MILHAO DUZENTOS E TRINTA E QUATRO MIL E QUINHENTOS E SESSENTA E SETE REAIS E OITENTA E NOVE CENTAVOS";
    // Billions are read, not dropped.
    QTest::newRow("1 000 000 000") << 1000000000.0 << "UM BILHAO DE REAIS";
    QTest::newRow("2 000 000 001") << 2000000001.0 << "DOIS BILHOES E UM REAIS";
    QTest::newRow("1 005 000 000") << 1005000000.0 << "UM BILHAO E CINCO MILHOES DE REAIS";
    QTest::newRow("1 000 200 000") << 1000200000.0 << "UM BILHAO E DUZENTOS MIL REAIS";
    QTest::newRow("3 500 000 000") << 3500000000.0 << "TRES BILHOES E QUINHENTOS MILHOES DE REAIS";
    QTest::newRow("1 234 567 890.10") << 1234567890.10
        << "UM BILHAO DUZENTOS E TRINTA E QUATRO MILHOES QUINHENTOS E SESSENTA E SETE MIL E OITOCENTOS E "
           "NOVENTA REAIS E DEZ CENTAVOS";
    // Rounded to cents once: 1.999 is two reais, not "one real and a hundred cents".
    QTest::newRow("1.999") << 1.999 << "DOIS REAIS";
    QTest::newRow("0.999") << 0.999 << "UM REAL";
    QTest::newRow("0.994") << 0.994 << "NOVENTA E NOVE CENTAVOS";
    // Rounded once from the value given, never first to four decimals and then to cents.
    QTest::newRow("0.01499") << 0.01499 << "UM CENTAVO";
    // Rounding first to four decimals would give 0.0150, a tie that goes to the even cent 0.02.
    // Rounded once, the amount lies below the half and stays at one cent.
    QTest::newRow("0.0149999") << 0.0149999 << "UM CENTAVO";
    QTest::newRow("1.994999") << 1.994999 << "UM REAL E NOVENTA E NOVE CENTAVOS";
    QTest::newRow("12.34499") << 12.34499 << "DOZE REAIS E TRINTA E QUATRO CENTAVOS";
    // Neither double is an exact tie: 0.015 is stored slightly below the half and 0.025 slightly
    // above. Both rows still expect two cents, so the rounding must work on the decimal number as
    // written, not on its binary value.
    QTest::newRow("half cent up to even") << 0.015 << "DOIS CENTAVOS";
    QTest::newRow("half cent down to even") << 0.025 << "DOIS CENTAVOS";
    QTest::newRow("computed 0.1 + 0.2") << 0.1 + 0.2 << "TRINTA CENTAVOS";
    // Rounds to zero cents and so reads like zero. In the negative rows that follow, the sign is
    // dropped and the words are those of the positive amount.
    QTest::newRow("a trace") << 1e-20 << QString();
    QTest::newRow("negative") << -1250.75 << "UM MIL E DUZENTOS E CINQUENTA REAIS E SETENTA E CINCO CENTAVOS";
    QTest::newRow("negative cent") << -0.01 << "UM CENTAVO";
    // The words end at the billions; from here on the result is empty instead of a shortened
    // number.
    QTest::newRow("a trillion has no words") << 1e12 << QString();
}

void TestExtenso::words()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    VexnoExtenso extenso;
    extenso.setMoedaSingular(QStringLiteral("REAL"));
    extenso.setMoedaPlural(QStringLiteral("REAIS"));
    extenso.setValor(amount);
    QCOMPARE(extenso.extenso(), text);
    // The static function and the object must agree on each row, so a change to one path alone
    // shows up here.
    QCOMPARE(VexnoExtenso::ValorPorExtenso(amount, QStringLiteral("REAL"), QStringLiteral("REAIS")), text);
}

// Amounts come as text and pass through Money, so ties are exact decimals: 2.125 is 212.5 cents
// and goes to the even 212, while 2.135 is 213.5 and goes to 214. The largest row is one cent
// below the trillion that has no words.
void TestExtenso::exactAmounts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("largest") << "999,999,999,999.99"
        << "NOVECENTOS E NOVENTA E NOVE BILHOES NOVECENTOS E NOVENTA E NOVE MILHOES NOVECENTOS E NOVENTA E "
           "NOVE MIL E NOVECENTOS E NOVENTA E NOVE REAIS E NOVENTA E NOVE CENTAVOS";
    // Half to even on the cent, like every amount of the program.
    QTest::newRow("half cent to even down") << "2.125" << "DOIS REAIS E DOZE CENTAVOS";
    QTest::newRow("half cent to even up") << "2.135" << "DOIS REAIS E QUATORZE CENTAVOS";
    QTest::newRow("1.995") << "1.995" << "DOIS REAIS";
}

void TestExtenso::exactAmounts()
{
    QFETCH(QString, amount);
    QFETCH(QString, text);
    const auto money = Money::parse(amount);
    // Parsing may give no value, so this check must come before the dereference below.
    QVERIFY(money);
    VexnoExtenso extenso;
    extenso.setMoedaSingular(QStringLiteral("REAL"));
    extenso.setMoedaPlural(QStringLiteral("REAIS"));
    extenso.setValor(*money);
    QCOMPARE(extenso.extenso(), text);
}

void TestExtenso::settersRecompute()
{
    VexnoExtenso extenso;
    // Attached before the first setter, so the count below includes each change from the start.
    QSignalSpy spy(&extenso, &VexnoExtenso::extensoChanged);
    extenso.setValor(1.0);
    // No currency names yet: the words alone.
    QCOMPARE(extenso.extenso(), QStringLiteral("UM "));
    extenso.setMoedaSingular(QStringLiteral("real"));
    QCOMPARE(extenso.extenso(), QStringLiteral("UM real"));
    extenso.setValor(2.0);
    // Two takes the plural name, which isn't set yet, so the singular "real" must not appear. The
    // blank after the number stays when the name is empty.
    QCOMPARE(extenso.extenso(), QStringLiteral("DOIS "));
    extenso.setMoedaPlural(QStringLiteral("reais"));
    QCOMPARE(extenso.extenso(), QStringLiteral("DOIS reais"));
    // Four setter calls, four changed texts, one signal for each.
    QCOMPARE(spy.count(), 4);
    // Properties are looked up by string at run time, so renaming them would still compile and
    // fail only here.
    QCOMPARE(extenso.property("Extenso").toString(), QStringLiteral("DOIS reais"));
    QCOMPARE(extenso.property("Valor").toDouble(), 2.0);
}

void TestExtenso::extensoWrittenDirectlyStaysUntilNextChange()
{
    VexnoExtenso extenso;
    extenso.setMoedaPlural(QStringLiteral("REAIS"));
    extenso.setValor(3.0);
    extenso.setExtenso(QStringLiteral("TEXTO"));
    QCOMPARE(extenso.extenso(), QStringLiteral("TEXTO"));
    // The amount is the same as before, yet the text must be rebuilt. Returning early from the
    // setter for an equal value would leave "TEXTO" in place.
    extenso.setValor(3.0);
    QCOMPARE(extenso.extenso(), QStringLiteral("TRES REAIS"));
}

// Nothing here needs fonts or windows, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestExtenso)
#include "tst_extenso.moc"
