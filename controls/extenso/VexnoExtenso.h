#pragma once

#include "values/Money.h"

#include <QObject>
#include <QString>
#include <optional>

// An amount of money written out in Portuguese words, in capitals and without accents, for
// receipts and payment documents ("UM MIL E CEM REAIS E DEZ CENTAVOS"). Setting the amount
// or either currency name recomputes Extenso at once.
class VexnoExtenso : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Extenso READ extenso WRITE setExtenso NOTIFY extensoChanged)
    Q_PROPERTY(QString MoedaPlural READ moedaPlural WRITE setMoedaPlural)
    Q_PROPERTY(QString MoedaSingular READ moedaSingular WRITE setMoedaSingular)
    Q_PROPERTY(double Valor READ valor WRITE setValor)
public:
    explicit VexnoExtenso(QObject* parent = nullptr);

    QString extenso() const { return m_extenso; }
    // A text written here stays until the next recomputation.
    void setExtenso(const QString& text);
    QString moedaPlural() const { return m_moedaPlural; }
    void setMoedaPlural(const QString& name);
    QString moedaSingular() const { return m_moedaSingular; }
    void setMoedaSingular(const QString& name);
    double valor() const { return m_valor; }
    void setValor(double amount);
    // The same for an exact amount (no detour through a binary float).
    void setValor(const Money& amount);

    // The words for an amount. The amount is rounded to cents once, straight from the value
    // given (half to even, as every amount of the program), and every group is read from those
    // cents; the sign is dropped. A double is taken as the shortest decimal that reads back as it.
    // Amounts of a trillion or more lie outside the program's amounts and give an empty text.
    static QString ValorPorExtenso(const Money& amount, const QString& moedaSingular, const QString& moedaPlural);
    static QString ValorPorExtenso(double amount, const QString& moedaSingular, const QString& moedaPlural);

Q_SIGNALS:
    void extensoChanged(const QString& text);

private:
    void recompute();
    static QString wordsOfCents(std::int64_t cents, const QString& moedaSingular, const QString& moedaPlural);

    QString m_extenso;
    QString m_moedaPlural;
    QString m_moedaSingular;
    double m_valor = 0.0;
    std::optional<Money> m_exact = Money();   // set when the amount was given exact
};
