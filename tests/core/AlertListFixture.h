// The alert selection of a small database whose rows cover every alert kind and each optional
// line, shared by the tests of what is made from the alert lists.
#pragma once

#include "ModuleFixture.h"
#include "alerts/AlertSelection.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "values/Clock.h"
#include "values/Win1252.h"

#include <QTest>

namespace {

const QDate kToday(2026, 3, 20);
const QString kEnt = QStringLiteral("Alfa Serviços Ltda");
// As wide as ENTIDADE allows (100 characters): wider than a PDF line at Arial 12.
const QString kLongEnt = QStringLiteral("Companhia Metropolitana de Saneamento Básico, Abastecimento de Água e Esgoto do "
                                        "Interior Paulista");

// A text blob as the programs store it: Windows-1252 bytes.
QByteArray stored(const QString& text)
{
    return *Win1252::encode(text);
}

// The alert selection every test of the lists runs, on the lists of `connection`.
inline bool selectAlerts(const AlertDatasets& sets, const QString& connection)
{
    AlertThresholds t;
    t.aviso2 = 30;
    t.aviso4 = 30;
    t.tempoIndica = 30;
    t.antecedeNF = 10;
    t.mantemAviso = 14;
    t.geraApostilamento = true;
    AlertSelection s(sets, connection);
    s.mostravencido(t, kToday);
    s.GeraAlertaPagamento(t, kToday);
    return s.openRenewals(t, kToday);
}

// The alert lists of a database that Selected filled, as a second program opens and selects them.
struct OpenedLists {
    TDM dm;
    TDM2 dm2;
    QueryDataset qRegistro;
    AlertDatasets sets;

    bool open(const QString& path, QString* error)
    {
        const DatabaseCredentials credentials = DatabaseCredentials::fromSettings(nullptr);
        if (!dm.connectTo(path, credentials, error) || !dm2.connectTo(path, credentials, error))
            return false;
        qRegistro.setConnectionName(dm.connectionName());
        sets = contractModuleLists(dm, dm2, &qRegistro);
        return selectAlerts(sets, dm.connectionName());
    }
};

// Every alert kind, from a small database whose rows cover each optional line.
struct Selected {
    ModuleFixture<TDM> f;
    TDM2 dm2;
    QueryDataset qRegistro;
    AlertDatasets sets;

    Selected()
    {
        Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
        QVERIFY(f.connect());
        QString error;
        QVERIFY2(dm2.connectTo(f.db.path(), DatabaseCredentials::fromSettings(nullptr), &error), qPrintable(error));
        qRegistro.setConnectionName(f.dm->connectionName());
        fill();
        sets = contractModuleLists(*f.dm, dm2, &qRegistro);
        select();
    }
    ~Selected() { Clock::setFixed({}); }

    // Runs the selection again, as a new run reads what was registered meanwhile.
    void select() { QVERIFY(selectAlerts(sets, f.dm->connectionName())); }

    // The figures a mail block quotes: one contract with its currency's symbol, the others without one.
    void quoteFigures()
    {
        QVERIFY(f.db.insert(QStringLiteral("MOEDA"), {{QStringLiteral("DESCRICAO"), QStringLiteral("Real")},
                                                      {QStringLiteral("SIMBOLO"), QStringLiteral("R$")}}));
        QVERIFY(f.db.exec(QStringLiteral("UPDATE REGISTRO SET MOEDA = 'Real', VLCONTINICIAL = 1500.5, TOTALCT = "
                                         "1234567.89, CONSIDERAAGPG = 0 WHERE CONTRATO = '002/2026'")));
    }

    QVariant day(int offset) const { return kToday.addDays(offset); }

    void contract(const QString& number, const QString& unit, const QVariant& dtFinal, int ativo, QVariantMap more = {},
                  const QString& entidade = kEnt)
    {
        more.insert(QStringLiteral("ANO"), 2026);
        more.insert(QStringLiteral("CONTRATO"), number);
        more.insert(QStringLiteral("ENTIDADE"), entidade);
        more.insert(QStringLiteral("TIPO"), QStringLiteral("Serviços"));
        more.insert(QStringLiteral("UNIDADENEGOCIO"), unit);
        if (!more.contains(QStringLiteral("DTINICIO")))
            more.insert(QStringLiteral("DTINICIO"), QDate(2026, 1, 1));
        more.insert(QStringLiteral("DTFINAL"), dtFinal);
        more.insert(QStringLiteral("ATIVO"), ativo);
        QVERIFY2(f.db.insert(QStringLiteral("REGISTRO"), more), qPrintable(number));
    }

    void child(const QString& table, const QString& number, QVariantMap row, const QString& entidade = kEnt)
    {
        row.insert(QStringLiteral("ANO"), 2026);
        row.insert(QStringLiteral("CONTRATO"), number);
        row.insert(QStringLiteral("ENTIDADE"), entidade);
        QVERIFY2(f.db.insert(table, row), qPrintable(table));
    }

    void fill()
    {
        const QVariant noDate(QMetaType(QMetaType::QDate));
        // Expired (with the long entity), due, closed and suspended contracts.
        contract(QStringLiteral("001/2026"), QStringLiteral("Sede"), day(-10), 0, {}, kLongEnt);
        contract(QStringLiteral("002/2026"), QStringLiteral("Filial Norte"), day(15), 0,
                 {{QStringLiteral("DTAVISO"), day(3)}, {QStringLiteral("DIASANTES"), 3},
                  {QStringLiteral("DESCRICAO"), stored(QStringLiteral("Renovar com reajuste"))},
                  {QStringLiteral("DIABASEPAGTO"), 22}, {QStringLiteral("VLINICIAL"), QStringLiteral("98765.43")}});
        contract(QStringLiteral("003/2026"), QStringLiteral("Sede"), day(-100), 1);
        contract(QStringLiteral("004/2026"), QStringLiteral("Sede"), day(400), 999);
        // Reminders: a description of exactly one segment, one of 130 characters with a line break
        // (counted as stored), and an empty one on a contract without an end date.
        const QString sixty = QStringLiteral("Aviso prévio de renovação: enviar minuta ao gestor até o dia");
        QCOMPARE(sixty.size(), 60);
        const QString longer = QStringLiteral("Consultar a área jurídica sobre a prorrogação.\r\n")
            + QStringLiteral("Verificar certidões, garantia contratual e saldo de empenho antes de assinar o ter");
        QCOMPARE(longer.size(), 130);
        contract(QStringLiteral("005/2026"), QStringLiteral("Sede"), day(200), 0,
                 {{QStringLiteral("DTAVISO"), day(0)}, {QStringLiteral("DIASANTES"), 0}, {QStringLiteral("DESCRICAO"), stored(sixty)}});
        contract(QStringLiteral("006/2026"), QStringLiteral("Sede"), day(200), 0,
                 {{QStringLiteral("DTAVISO"), day(5)}, {QStringLiteral("DIASANTES"), 10}, {QStringLiteral("DESCRICAO"), stored(longer)}});
        contract(QStringLiteral("007/2026"), QStringLiteral("Sede"), noDate, 0,
                 {{QStringLiteral("DTAVISO"), day(1)}, {QStringLiteral("DIASANTES"), 1}});
        // A multi-year contract without this year's apostilamento.
        contract(QStringLiteral("008/2026"), QStringLiteral("Filial Norte"), QDate(2027, 12, 31), 0,
                 {{QStringLiteral("DTINICIO"), QDate(2025, 6, 1)}});

        child(QStringLiteral("EVENTOS"), QStringLiteral("002/2026"),
              {{QStringLiteral("DATA"), QDate(2026, 1, 1)}, {QStringLiteral("ASSUNTO"), QStringLiteral("Vistoria técnica")},
               {QStringLiteral("DTLIMITE"), day(-5)}});
        child(QStringLiteral("EVENTOS"), QStringLiteral("002/2026"),
              {{QStringLiteral("DATA"), QDate(2026, 1, 2)}, {QStringLiteral("ASSUNTO"), QStringLiteral("Reunião de medição")},
               {QStringLiteral("DTLIMITE"), day(4)}});
        child(QStringLiteral("GARANTIAS2"), QStringLiteral("002/2026"),
              {{QStringLiteral("SEQUENCIA"), QDateTime(QDate(2026, 1, 1), QTime(8, 0))}, {QStringLiteral("DTVENCTO"), day(-3)},
               {QStringLiteral("VALOR"), 50}});
        child(QStringLiteral("GARANTIAS2"), QStringLiteral("002/2026"),
              {{QStringLiteral("SEQUENCIA"), QDateTime(QDate(2026, 1, 2), QTime(8, 0))}, {QStringLiteral("DTVENCTO"), day(7)},
               {QStringLiteral("VALOR"), 50}});
        // Pending resources with and without a due date; inspections with and without the last one.
        child(QStringLiteral("RECURSOS"), QStringLiteral("002/2026"),
              {{QStringLiteral("RECURSO"), QStringLiteral("Gerador 150 kVA")}, {QStringLiteral("LOCAL"), QStringLiteral("Almoxarifado")},
               {QStringLiteral("PRAZO"), day(6)}});
        child(QStringLiteral("RECURSOS"), QStringLiteral("002/2026"),
              {{QStringLiteral("RECURSO"), QStringLiteral("Notebook")}, {QStringLiteral("LOCAL"), QStringLiteral("Sala 2")}});
        child(QStringLiteral("RECURSOS"), QStringLiteral("005/2026"),
              {{QStringLiteral("RECURSO"), QStringLiteral("Elevador")}, {QStringLiteral("LOCAL"), QStringLiteral("Bloco A")},
               {QStringLiteral("DATA"), QDate(2026, 1, 1)}, {QStringLiteral("DTINSPECAO"), QDate(2026, 2, 1)},
               {QStringLiteral("PROXINSPECAO"), day(-2)}, {QStringLiteral("ALERTAINSP"), QStringLiteral("S")}});
        child(QStringLiteral("RECURSOS"), QStringLiteral("005/2026"),
              {{QStringLiteral("RECURSO"), QStringLiteral("Extintores")}, {QStringLiteral("LOCAL"), QStringLiteral("Bloco B")},
               {QStringLiteral("DATA"), QDate(2026, 1, 1)}, {QStringLiteral("PROXINSPECAO"), day(-1)},
               {QStringLiteral("ALERTAINSP"), QStringLiteral("S")}});
        // Scheduled payments without and with a schedule date; amounts past 10^10.
        child(QStringLiteral("PAGAMENTOS"), QStringLiteral("002/2026"),
              {{QStringLiteral("NOTAFISCAL"), QStringLiteral("10")}, {QStringLiteral("SEQ"), 1},
               {QStringLiteral("DATA"), QDate(2026, 1, 1)}, {QStringLiteral("NUMORDEM"), QStringLiteral("OF1")},
               {QStringLiteral("VALOR"), QStringLiteral("12345678901.27")}, {QStringLiteral("PRAZO"), day(3)},
               {QStringLiteral("DATAENTREGA"), day(-2)}});
        child(QStringLiteral("PAGAMENTOS"), QStringLiteral("002/2026"),
              {{QStringLiteral("NOTAFISCAL"), QStringLiteral("11")}, {QStringLiteral("SEQ"), 2},
               {QStringLiteral("DATA"), QDate(2026, 1, 2)}, {QStringLiteral("NUMORDEM"), QStringLiteral("OF2")},
               {QStringLiteral("VALOR"), QStringLiteral("0.05")}, {QStringLiteral("PRAZO"), day(8)},
               {QStringLiteral("AGENDADO"), day(6)}});
        child(QStringLiteral("PROGRAMAPAG"), QStringLiteral("002/2026"),
              {{QStringLiteral("DATA"), day(3)}, {QStringLiteral("NUMORDEM"), QStringLiteral("OF3")},
               {QStringLiteral("VALOR"), QStringLiteral("1234.50")}});
        child(QStringLiteral("DOCCONTRATO"), QStringLiteral("002/2026"),
              {{QStringLiteral("DOCUMENTO"), QStringLiteral("Certidão negativa de débitos")}, {QStringLiteral("STATUS"), QStringLiteral("N")}});
        child(QStringLiteral("INDICACONTRATO"), QStringLiteral("002/2026"),
              {{QStringLiteral("INDICADOR"), QStringLiteral("IPCA")}, {QStringLiteral("MESANO"), QStringLiteral("25/03")}});
    }
};

} // namespace
