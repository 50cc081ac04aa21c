#include "TestDatabase.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "values/Formats.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

TableDataset* contracts(QObject* parent, const QString& connection)
{
    auto* t = new TableDataset(QStringLiteral("REGISTRO"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")}, parent);
    t->setObjectName(QStringLiteral("tblRegistros"));
    t->setConnectionName(connection);
    t->setOrderBy(QStringLiteral("ANO, CONTRATO, ENTIDADE"));
    return t;
}

} // namespace

class TestDataset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void insertEditDeleteAreStoredAtOnce();
    void keyChangeMovesTheRow();
    void duplicateKeyKeepsTheRowAndReports();
    void requiredFieldAndAbandon();
    void updateOfVanishedRowIsAnError();
    void shadowedColumnIsWrittenBackAsRead();
    void filterParametersAndRefresh();
    void queryDeclaredColumns();
    void memoryTableKeepsIndexOrder();
    void calculatedFieldsFollowEdits();
    void gridShowsDataset();
    void displayPatterns_data();
    void displayPatterns();
};

void TestDataset::insertEditDeleteAreStoredAtOnce()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QSqlDatabase b = db.connect();
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    QVERIFY(t->isEmpty());
    QVERIFY(t->append());
    QCOMPARE(t->state(), Dataset::State::Insert);
    t->setValue(QStringLiteral("ANO"), 2026);
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("1/2026"));
    t->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("Ação Ltda"));
    t->setValue(QStringLiteral("TOTALCT"), QVariant::fromValue(*Money::parse(u"1234.56")));
    t->setValue(QStringLiteral("DTINICIO"), QDate(2026, 3, 1));
    t->setValue(QStringLiteral("OBJETO"), QStringLiteral("Serviço de manutenção €"));
    QVERIFY2(t->post(), qPrintable(t->lastError().message));
    QCOMPARE(t->state(), Dataset::State::Browse);

    // Committed: another connection sees it at once.
    QSqlQuery q(b);
    QVERIFY(q.exec(QStringLiteral("SELECT TOTALCT, OBJETO FROM REGISTRO WHERE CONTRATO = '1/2026'")));
    QVERIFY(q.next());
    QCOMPARE(Money::parse(q.value(0).toString())->toPlainString(), QStringLiteral("1234.5600"));

    auto* again = contracts(this, b.connectionName());
    QVERIFY(again->open());
    QCOMPARE(again->recordCount(), 1);
    QCOMPARE(again->asMoney(QStringLiteral("TOTALCT")), *Money::parse(u"1234.56"));
    QCOMPARE(again->asDate(QStringLiteral("DTINICIO")), QDate(2026, 3, 1));
    QCOMPARE(again->asString(QStringLiteral("OBJETO")), QStringLiteral("Serviço de manutenção €"));
    QCOMPARE(again->displayText(QStringLiteral("TOTALCT")), QStringLiteral("1,234.56"));
    QCOMPARE(again->displayText(QStringLiteral("DTINICIO")), QStringLiteral("01/03/2026"));

    QVERIFY(t->edit());
    t->setValue(QStringLiteral("TOTALCT"), QStringLiteral("99.90"));
    QVERIFY(t->post());
    QVERIFY(again->refresh());
    QCOMPARE(again->asMoney(QStringLiteral("TOTALCT")).format(), QStringLiteral("99.90"));
    // Whole amounts come from the driver in exponent form ("1.23e+08") and still read exactly.
    for (const QString& whole : {QStringLiteral("100000.00"), QStringLiteral("123000000.00")}) {
        QVERIFY(t->edit());
        t->setValue(QStringLiteral("TOTALCT"), whole);
        QVERIFY(t->post());
        QVERIFY(again->refresh());
        QCOMPARE(again->asMoney(QStringLiteral("TOTALCT")), *Money::parse(whole));
    }

    QVERIFY(t->remove());
    QVERIFY(t->isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")).toInt(), 0);
}

void TestDataset::keyChangeMovesTheRow()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO ADITIVOS (ANO, CONTRATO, ENTIDADE, ADITIVO) VALUES (2026, '1', 'E', '01')")));
    TableDataset t(QStringLiteral("ADITIVOS"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"), QStringLiteral("ADITIVO")});
    t.setConnectionName(a.connectionName());
    QVERIFY(t.open());
    QVERIFY(!t.setValue(QStringLiteral("ADITIVO"), QStringLiteral("02")));  // only while editing
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("ADITIVO"), QStringLiteral("02")));
    QVERIFY(t.post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT LIST(ADITIVO) FROM ADITIVOS")).toString(), QStringLiteral("02"));
    QCOMPARE(t.oldValue(QStringLiteral("ADITIVO")).toString(), QStringLiteral("02"));
    // The next change finds the row by its new key.
    QVERIFY(t.edit());
    QVERIFY(t.setValue(QStringLiteral("ADITIVO"), QStringLiteral("03")));
    QVERIFY(t.post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT LIST(ADITIVO) FROM ADITIVOS")).toString(), QStringLiteral("03"));
}

void TestDataset::duplicateKeyKeepsTheRowAndReports()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '1', 'E')")));
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    QList<DatasetError> reported;
    Dataset::setErrorSink([&](const DatasetError& e) { reported << e; });
    int hookCalls = 0;
    t->onPostError = [&](Dataset&, const DatasetError& e) {
        ++hookCalls;
        QCOMPARE(e.kind, DatasetError::Kind::DuplicateKey);
    };
    QVERIFY(t->append());
    t->setValue(QStringLiteral("ANO"), 2026);
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("1"));
    t->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("E"));
    QVERIFY(!t->post());
    Dataset::setErrorSink({});
    QCOMPARE(hookCalls, 1);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported[0].kind, DatasetError::Kind::DuplicateKey);
    QCOMPARE(reported[0].dataset, QStringLiteral("tblRegistros"));
    // The row stays as the user left it, still being inserted; nothing half-stored.
    QCOMPARE(t->state(), Dataset::State::Insert);
    QCOMPARE(t->asString(QStringLiteral("CONTRATO")), QStringLiteral("1"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")).toInt(), 1);
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("2"));
    QVERIFY(t->post(Dataset::ErrorPolicy::Quiet));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM REGISTRO")).toInt(), 2);
}

void TestDataset::requiredFieldAndAbandon()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    TableDataset t(QStringLiteral("RECURSOS"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"), QStringLiteral("RECURSO")});
    t.setConnectionName(a.connectionName());
    t.setRequired(QStringLiteral("RECURSO"));
    t.setFieldLabel(QStringLiteral("RECURSO"), QStringLiteral("Recurso"));
    QVERIFY(t.open());
    QVERIFY(t.append());
    t.setValue(QStringLiteral("ANO"), 2026);
    QVERIFY(!t.post(Dataset::ErrorPolicy::Quiet));
    QCOMPARE(t.lastError().kind, DatasetError::Kind::RequiredField);
    QCOMPARE(t.lastError().message, QStringLiteral("Field 'Recurso' must have a value"));

    t.beforePost = [](Dataset& d) {
        return d.asString(QStringLiteral("RECURSO")).isEmpty() ? Dataset::BeforePost::Abandon : Dataset::BeforePost::Continue;
    };
    QVERIFY(t.post());
    QCOMPARE(t.state(), Dataset::State::Browse);
    QVERIFY(t.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RECURSOS")).toInt(), 0);
}

void TestDataset::updateOfVanishedRowIsAnError()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, '1', 'E')")));
    auto* t = contracts(this, a.connectionName());
    QVERIFY(t->open());
    QVERIFY(db.exec(QStringLiteral("DELETE FROM REGISTRO")));
    QVERIFY(t->edit());
    t->setValue(QStringLiteral("LEI"), QStringLiteral("8.666"));
    QVERIFY(!t->post(Dataset::ErrorPolicy::Quiet));
    QCOMPARE(t->lastError().kind, DatasetError::Kind::RowNotFound);
    QCOMPARE(t->state(), Dataset::State::Edit);
}

void TestDataset::shadowedColumnIsWrittenBackAsRead()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, VALOR, TOTALCT) VALUES (2026, '1', 'E', 7.5, 100)")));
    auto* t = contracts(this, a.connectionName());
    Field valor;
    valor.name = QStringLiteral("VALOR");
    valor.type = FieldType::Float;
    t->addCalculatedField(valor);
    t->onCalcFields = [](Dataset& d) { d.setCalculated(QStringLiteral("VALOR"), d.asFloat(QStringLiteral("TOTALCT")) - 1); };
    QVERIFY(t->open());
    QCOMPARE(t->asFloat(QStringLiteral("VALOR")), 99.0);
    QVERIFY(t->edit());
    t->setValue(QStringLiteral("TOTALCT"), 50);
    QCOMPARE(t->asFloat(QStringLiteral("VALOR")), 49.0);  // recalculated while editing
    QVERIFY(t->post());
    QCOMPARE(db.scalar(QStringLiteral("SELECT VALOR FROM REGISTRO")).toDouble(), 7.5);
    QVERIFY(t->append());
    t->setValue(QStringLiteral("ANO"), 2026);
    t->setValue(QStringLiteral("CONTRATO"), QStringLiteral("2"));
    t->setValue(QStringLiteral("ENTIDADE"), QStringLiteral("E"));
    QVERIFY(t->post());
    QVERIFY(db.scalar(QStringLiteral("SELECT VALOR FROM REGISTRO WHERE CONTRATO = '2'")).isNull());
}

void TestDataset::filterParametersAndRefresh()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    for (const char* c : {"1", "2", "3"})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO) VALUES (2026, ?, 'E', '2026-01-0%1', 'x')").arg(QLatin1String(c)),
                        {QString::fromLatin1(c == QByteArray("3") ? "2" : "1")}));
    TableDataset t(QStringLiteral("EVENTOS"), {QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE"), QStringLiteral("DATA"), QStringLiteral("ASSUNTO")});
    t.setConnectionName(a.connectionName());
    t.setFilterColumns({QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")});
    t.setOrderBy(QStringLiteral("DATA DESC"));
    t.setParam(QStringLiteral("ANO"), 2026);
    t.setParam(QStringLiteral("CONTRATO"), QStringLiteral("1"));
    t.setParam(QStringLiteral("ENTIDADE"), QStringLiteral("E"));
    QVERIFY(t.open());
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.asDate(QStringLiteral("DATA")), QDate(2026, 1, 2));
    QVERIFY(t.locate(QStringLiteral("DATA"), QDate(2026, 1, 1)));
    QCOMPARE(t.recNo(), 1);
    QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO) VALUES (2026, '1', 'E', '2026-01-09', 'y')")));
    QVERIFY(t.refresh());
    QCOMPARE(t.recordCount(), 3);
    QCOMPARE(t.asDate(QStringLiteral("DATA")), QDate(2026, 1, 1));  // still on the same row
    // A user's text in a parameter is a value, not SQL.
    t.setParam(QStringLiteral("CONTRATO"), QStringLiteral("1' OR '1'='1"));
    QVERIFY(t.reopen());
    QCOMPARE(t.recordCount(), 0);
}

void TestDataset::queryDeclaredColumns()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO PAGAMENTOS (ANO, CONTRATO, ENTIDADE, NOTAFISCAL, SEQ, DATA, VALOR, NUMORDEM) "
                                   "VALUES (2026, '1', 'E', 'NF1', 1, '2026-02-01', 10.25, 'O1')")));
    QueryDataset q;
    q.setConnectionName(a.connectionName());
    QVERIFY(!q.open());  // no statement: never runs a placeholder
    Field total;
    total.name = QStringLiteral("Total");
    total.type = FieldType::Money;
    q.declareField(total);
    q.setSql(QStringLiteral("SELECT SUM(VALOR) AS TOTAL, COUNT(*) AS QTD FROM PAGAMENTOS WHERE CONTRATO = :C"));
    q.setParam(QStringLiteral("C"), QStringLiteral("1"));
    QVERIFY2(q.open(), qPrintable(q.lastError().message));
    QCOMPARE(q.asMoney(QStringLiteral("TOTAL")).toPlainString(), QStringLiteral("10.2500"));
    QCOMPARE(q.asInteger(QStringLiteral("QTD")), 1);
    QVERIFY(!q.edit());  // read-only

    q.close();
    q.setSql(QStringLiteral("SELECT COUNT(*) AS QTD FROM PAGAMENTOS"));
    QVERIFY(!q.open());
    QVERIFY2(q.lastError().message.contains(QStringLiteral("TOTAL")), qPrintable(q.lastError().message));

    QueryDataset plain(QStringLiteral("SELECT VALOR, DATA FROM PAGAMENTOS"));
    plain.setConnectionName(a.connectionName());
    QVERIFY(plain.open());
    QCOMPARE(plain.field(QStringLiteral("VALOR"))->type, FieldType::Money);
    QCOMPARE(plain.field(QStringLiteral("DATA"))->type, FieldType::Date);
}

void TestDataset::memoryTableKeepsIndexOrder()
{
    const Field ano = Field::make(QStringLiteral("ANO"), FieldType::Integer);
    const Field contrato = Field::make(QStringLiteral("CONTRATO"), FieldType::String, 18);
    const Field valor = Field::make(QStringLiteral("VALOR"), FieldType::Float);
    MemoryTable m({ano, contrato, valor}, {QStringLiteral("ANO"), QStringLiteral("CONTRATO")});
    QVERIFY(m.open());
    const QList<QPair<int, QString>> input{{2026, QStringLiteral("B")}, {2025, QStringLiteral("Z")}, {2026, QStringLiteral("A")}};
    for (const auto& [y, c] : input) {
        QVERIFY(m.append());
        m.setValue(QStringLiteral("ANO"), y);
        m.setValue(QStringLiteral("CONTRATO"), c);
        QVERIFY(m.post());
        QCOMPARE(m.asString(QStringLiteral("CONTRATO")), c);  // the posted row stays current
    }
    QStringList order;
    for (m.first(); !m.eof(); m.next())
        order << m.asString(QStringLiteral("ANO")) + m.asString(QStringLiteral("CONTRATO"));
    QCOMPARE(order, (QStringList{QStringLiteral("2025Z"), QStringLiteral("2026A"), QStringLiteral("2026B")}));
    QVERIFY(m.locate({QStringLiteral("ANO"), QStringLiteral("CONTRATO")}, {2026, QStringLiteral("A")}));
    QVERIFY(m.edit());
    m.setValue(QStringLiteral("CONTRATO"), QStringLiteral("C"));
    QVERIFY(m.post());
    QCOMPARE(m.recNo(), 2);
    QVERIFY(m.refresh());
    QCOMPARE(m.recordCount(), 3);
    m.clear();
    QVERIFY(m.isOpen());
    QVERIFY(m.isEmpty());
}

void TestDataset::calculatedFieldsFollowEdits()
{
    const Field q = Field::make(QStringLiteral("QTD"), FieldType::Money);
    const Field u = Field::make(QStringLiteral("UNIT"), FieldType::Money);
    const Field total = Field::calc(QStringLiteral("TOTAL"), FieldType::Money);
    MemoryTable m({q, u, total});
    m.onCalcFields = [](Dataset& d) {
        d.setCalculated(QStringLiteral("TOTAL"), QVariant::fromValue((d.asMoney(QStringLiteral("QTD")) * d.asMoney(QStringLiteral("UNIT"))).roundedToCents()));
    };
    QVERIFY(m.open());
    QVERIFY(m.append());
    m.setValue(QStringLiteral("QTD"), 1);
    m.setValue(QStringLiteral("UNIT"), QStringLiteral("2.125"));
    QCOMPARE(m.asMoney(QStringLiteral("TOTAL")).toPlainString(), QStringLiteral("2.1200"));
    QVERIFY(m.post());
    QCOMPARE(m.displayText(QStringLiteral("TOTAL")), QStringLiteral("2.12"));
}

void TestDataset::gridShowsDataset()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, TOTALCT) VALUES (2026, '1', 'E', 1500)")));
    auto* t = contracts(this, a.connectionName());
    t->setFieldLabel(QStringLiteral("TOTALCT"), QStringLiteral("Valor contratual"));
    QVERIFY(t->open());
    QTableView view;
    view.setModel(t->model());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    DatasetModel* model = t->model();
    const int col = model->column(QStringLiteral("TOTALCT"));
    QCOMPARE(model->headerData(col, Qt::Horizontal).toString(), QStringLiteral("Valor contratual"));
    QCOMPARE(model->index(0, col).data().toString(), QStringLiteral("1,500.00"));
    QVERIFY(model->setData(model->index(0, col), QStringLiteral("1750.5")));
    QVERIFY(t->post());
    QCOMPARE(model->index(0, col).data().toString(), QStringLiteral("1,750.50"));
    QVERIFY(t->append());
    QCOMPARE(model->rowCount(), 2);
    t->cancel();
    QCOMPARE(model->rowCount(), 1);
}

void TestDataset::displayPatterns_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("money") << QVariant::fromValue(*Money::parse(u"-1234567.891")) << "#,###,###,##0.00" << "-1,234,567.89";
    QTest::newRow("index 4") << QVariant(0.035) << "##0.0000" << "0.0350";
    QTest::newRow("index 5") << QVariant(1.234567) << "##0.00000" << "1.23457";
    QTest::newRow("percent is a plain sign") << QVariant(5.0) << "##0.00%" << "5.00%";
    QTest::newRow("irf") << QVariant(12345.678) << "#,##0.00" << "12,345.68";
    QTest::newRow("date") << QVariant(QDate(2026, 3, 5)) << "dd/mm/yyyy" << "05/03/2026";
    QTest::newRow("date yyy") << QVariant(QDate(2026, 3, 5)) << "dd/mm/yyy" << "05/03/2026";
    QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7))) << "dd/mm/yyyy HH:mm" << "05/03/2026 14:07";
    QTest::newRow("time") << QVariant(QTime(9, 5)) << "HH:mm" << "09:05";
    QTest::newRow("null") << QVariant() << "#,##0.00" << "";
}

void TestDataset::displayPatterns()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Formats::display(value, pattern), expected);
    QCOMPARE(Formats::inputMask(QStringLiteral("!99/99/0000;1;_")), QStringLiteral("00/00/9999;_"));
}

QTEST_MAIN(TestDataset)
#include "tst_dataset.moc"
