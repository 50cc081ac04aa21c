/*
 * Binds table views, a lookup combo and a form to datasets and checks that the view's current row
 * and the dataset's record stay on the same row, whichever side moves. Two builders supply small
 * in-memory tables; the append/delete/refresh case and the master/detail case read rows inserted
 * into a test database. A case fills its data, binds the widgets, shows the window and waits for
 * it to be exposed, then drives one side and reads the other. Where the view or an editor may
 * settle only once the event loop runs, the check is a QTRY_COMPARE, which keeps processing events
 * until the value matches or time runs out.
 */
#include "Screenshot.h"
#include "TestDatabase.h"
#include "databinding/DatasetGridBinding.h"
#include "db/DatasetModel.h"
#include "lookupcombo/XDBLookUp.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

// Builds the lookup list: codes 1 to 3 for "Sede", "Filial Norte" and "Filial Sul". The code is i
// + 1, so row 0 has code 1; staff() counts on these codes. Unlike staff(), it does not go back to
// the first row, so a case that needs a certain row moves there itself. The table is handed to
// parent and no caller deletes it.
MemoryTable* units(QObject* parent)
{
    auto* m = new MemoryTable({Field::make(QStringLiteral("CODIGO"), FieldType::Integer), Field::make(QStringLiteral("NOME"), FieldType::String, 30)},
                              {QStringLiteral("CODIGO")}, parent);
    m->open();
    const QStringList names{QStringLiteral("Sede"), QStringLiteral("Filial Norte"), QStringLiteral("Filial Sul")};
    for (int i = 0; i < names.size(); ++i) {
        m->append();
        m->setValue(QStringLiteral("CODIGO"), i + 1);
        m->setValue(QStringLiteral("NOME"), names[i]);
        m->post();
    }
    return m;
}

// Builds three people, where person i belongs to unit i, so the row number, the person and the
// unit name can be told from one another: row 1 is "Pessoa 2" in "Filial Norte". unitList must
// hold codes 1 to 3 for the names to be found.
MemoryTable* staff(QObject* parent, Dataset* unitList)
{
    auto* m = new MemoryTable({Field::make(QStringLiteral("ID"), FieldType::Integer), Field::make(QStringLiteral("NOME"), FieldType::String, 30),
                               Field::make(QStringLiteral("UNIDADE"), FieldType::Integer)},
                              {}, parent);
    // UNIDADE is matched with CODIGO in unitList and the NOME found there becomes the value of
    // NOMEUNIDADE. A person with UNIDADE 3 thus reads "Filial Sul". The field is declared before
    // open(), together with its label.
    m->addLookupField(QStringLiteral("NOMEUNIDADE"), FieldType::String, {QStringLiteral("UNIDADE")}, unitList,
                      {QStringLiteral("CODIGO")}, QStringLiteral("NOME"), 30);
    m->setFieldLabel(QStringLiteral("NOMEUNIDADE"), QStringLiteral("Unidade"));
    m->open();
    for (int i = 1; i <= 3; ++i) {
        m->append();
        m->setValue(QStringLiteral("ID"), i);
        m->setValue(QStringLiteral("NOME"), QStringLiteral("Pessoa %1").arg(i));
        m->setValue(QStringLiteral("UNIDADE"), i);
        m->post();
    }
    // The appends leave the table on a later row; the cases expect row 0 to be current as soon as
    // a view is bound.
    m->first();
    return m;
}

} // namespace

// The class has no fields, and each case builds its own tables and views, so a case can be run
// alone or in another order without changing its result.
class TestDatasetGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void currentRowFollowsBothWays();
    void currentRowAfterAppendDeleteAndRefresh();
    void columnsFromFieldDefinitions();
    void lookupFieldInGridAndCombo();
    void masterGridDetailGridAndForm();
    void cancelledNewRowLeavesTheGridCleanly();
    void gridWithColumnsOfItsOwn();
    void fillingAnIndexedTableUnderTheGridStoresWholeRows();
};

// Moves the dataset and reads the view, then moves the view and reads the dataset, and last tries
// a move that the dataset must refuse. Row numbers count from 0 on both sides, so last() on three
// people gives row 2.
void TestDatasetGrid::currentRowFollowsBothWays()
{
    // The view is the parent of both tables, so they live as long as the view that shows them.
    QTableView view;
    MemoryTable* list = units(&view);
    MemoryTable* people = staff(&view, list);
    DatasetGridBinding::bind(&view, people);
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.currentIndex().row(), 0);
    people->last();
    QCOMPARE(view.currentIndex().row(), 2);
    view.setCurrentIndex(people->model()->index(1, 1));
    QCOMPARE(people->recNo(), 1);
    // A row that cannot be stored keeps both where they are.
    people->setRequired(QStringLiteral("NOME"));
    // Moving off an edited row stores it first. With NOME required and now cleared, that store
    // fails, which is what makes the move to row 0 below a refused one.
    QVERIFY(people->edit());
    QVERIFY(people->clearValue(QStringLiteral("NOME")));
    // Swallows the error expected from the refused move. No check stands between setting and
    // clearing the sink: a failing QCOMPARE returns from the method at once and would leave the
    // silent sink in place for the cases after it.
    Dataset::setErrorSink([](const DatasetError&) {});
    view.setCurrentIndex(people->model()->index(0, 1));
    Dataset::setErrorSink({});
    QCOMPARE(people->recNo(), 1);
    // The dataset has stayed on row 1 at once, but the view may be put back only from the event
    // loop, so this check waits while the one above does not.
    QTRY_COMPARE(view.currentIndex().row(), 1);
    people->cancel();
}

// Follows the current row through an append, a delete and a refresh, by number and by text. The
// table starts with "Moeda 01" to "Moeda 60" in order, so row r holds the number r + 1: row 30 is
// "Moeda 31".
void TestDatasetGrid::currentRowAfterAppendDeleteAndRefresh()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    // The number is padded to two digits because the rows are ordered by this text; unpadded,
    // "Moeda 10" would come before "Moeda 2" and the row numbers below would not hold.
    for (int i = 1; i <= 60; ++i)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO MOEDA (DESCRICAO, SIMBOLO) VALUES (?, ?)"),
                        {QStringLiteral("Moeda %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("M%1").arg(i)}));
    TableDataset t(QStringLiteral("MOEDA"), {QStringLiteral("DESCRICAO")});
    t.setConnectionName(a.connectionName());
    t.setOrderBy(QStringLiteral("DESCRICAO"));
    QVERIFY(t.open());
    QTableView view;
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    DatasetGridBinding::bind(&view, &t);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Row 40 is far enough down to scroll a view 300 pixels high. The scroll bar must be off zero,
    // or the later check that the view does not jump to the top would prove nothing.
    QVERIFY(t.moveTo(40));
    QCOMPARE(view.currentIndex().row(), 40);
    const int scrolled = view.verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // Append: the new row is current in the view, at the end.
    QVERIFY(t.append());
    QCOMPARE(view.currentIndex().row(), 60);
    // "Moeda 99" sorts after "Moeda 60", so the stored row keeps its place at the end, row 60,
    // whether or not posting sorts it.
    QVERIFY(t.setValue(QStringLiteral("DESCRICAO"), QStringLiteral("Moeda 99")));
    QVERIFY(t.post());
    QCOMPARE(view.currentIndex().row(), 60);
    QCOMPARE(view.currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("Moeda 99"));

    // Delete: the next row becomes current, the view does not jump to the top.
    QVERIFY(t.moveTo(30));
    // Read after the move to row 30, since coming from row 60 scrolls the view by itself. What is
    // compared is the effect of the delete alone.
    const int before = view.verticalScrollBar()->value();
    QVERIFY(t.remove());
    // "Moeda 31" is gone from row 30 and "Moeda 32" has moved up into its place, so the number
    // stays the same while the text changes.
    QCOMPARE(view.currentIndex().row(), 30);
    QCOMPARE(view.currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("Moeda 32"));
    QVERIFY(qAbs(view.verticalScrollBar()->value() - before) <= 1);

    // Refresh with a row added elsewhere before the current one: the same row stays current.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO MOEDA (DESCRICAO) VALUES ('Moeda 00')")));
    QVERIFY(t.refresh());
    // "Moeda 00" sorts to row 0 and pushes the others down, so "Moeda 32" goes from row 30 to row
    // 31. A refresh that kept the number instead of the record would stay on row 30, now "Moeda
    // 30".
    QCOMPARE(view.currentIndex().row(), 31);
    QCOMPARE(view.currentIndex().siblingAtColumn(0).data().toString(), QStringLiteral("Moeda 32"));
    // Exactly one selected row: the selection has followed the record and no old row is left
    // selected beside it.
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
}

// A new row dropped while a grid shows it among others: the view moves off it while it goes,
// which must neither store it nor move the dataset (the row would be dropped twice).
void TestDatasetGrid::cancelledNewRowLeavesTheGridCleanly()
{
    QTableView view;
    MemoryTable* list = units(&view);
    int abandoned = 0;
    // Counts attempts to store. It is set after units() has posted its three rows, so the count
    // starts at 0, and a post caused by the view moving off the new row would raise it to 1.
    list->beforePost = [&abandoned](Dataset&) {
        ++abandoned;
        return Dataset::BeforePost::Abandon;
    };
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    DatasetGridBinding::bind(&view, list);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(list->moveTo(1));
    // The new row goes in at row 1, before "Filial Norte", which slides to row 2. After cancel()
    // that record must be current again and back on row 1.
    QVERIFY(list->insert());
    QCOMPARE(view.currentIndex().row(), 1);
    list->cancel();
    QCOMPARE(abandoned, 0);
    QCOMPARE(list->recordCount(), 3);
    QCOMPARE(list->state(), Dataset::State::Browse);
    QCOMPARE(list->asString(QStringLiteral("NOME")), QStringLiteral("Filial Norte"));
    QTRY_COMPARE(view.currentIndex().row(), list->recNo());
}

// Two grids on one dataset: the one with its own columns shows them under its titles, the other
// keeps the dataset's.
void TestDatasetGrid::gridWithColumnsOfItsOwn()
{
    QWidget host;
    MemoryTable* list = units(&host);
    auto* plain = new QTableView(&host);
    auto* own = new QTableView(&host);
    DatasetGridBinding::bind(plain, list);
    // The binding's own column list gives field name, title and width in characters. CODIGO is not
    // in it and so must be hidden in this grid alone.
    DatasetGridBinding::bind(own, list, {{QStringLiteral("NOME"), QStringLiteral("Unidade"), 25}});
    const int codigo = list->fieldIndex(QStringLiteral("CODIGO")), nome = list->fieldIndex(QStringLiteral("NOME"));
    QVERIFY(own->isColumnHidden(codigo));
    QVERIFY(!plain->isColumnHidden(codigo));
    // Titles are asked of each view's own model, since for the same column the two grids must
    // answer differently.
    QCOMPARE(own->model()->headerData(nome, Qt::Horizontal).toString(), QStringLiteral("Unidade"));
    QCOMPARE(plain->model()->headerData(nome, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    QCOMPARE(own->columnWidth(nome), DatasetGridBinding::columnWidth(own->fontMetrics(), 25));
    // Both follow the dataset's row.
    QVERIFY(list->moveTo(2));
    QCOMPARE(own->currentIndex().row(), 2);
    // The index is made by the view's own model, as Qt requires of an index given to a view. The
    // move then passes from this grid to the dataset and on to the other grid.
    own->setCurrentIndex(own->model()->index(0, nome));
    QCOMPARE(list->recNo(), 0);
    QCOMPARE(plain->currentIndex().row(), 0);
}

// Checks that the display fields set on the dataset decide which columns a grid shows and in what
// order. The model still has columns for ID and UNIDADE; they are hidden, not missing.
void TestDatasetGrid::columnsFromFieldDefinitions()
{
    QTableView view;
    MemoryTable* list = units(&view);
    MemoryTable* people = staff(&view, list);
    people->setDisplayFields({QStringLiteral("NOMEUNIDADE"), QStringLiteral("NOME")});
    people->setDisplayWidth(QStringLiteral("NOME"), 40);
    auto* binding = DatasetGridBinding::bind(&view, people);
    Q_UNUSED(binding)
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    DatasetModel* model = people->model();
    const int id = model->column(QStringLiteral("ID")), nome = model->column(QStringLiteral("NOME")),
              unidade = model->column(QStringLiteral("NOMEUNIDADE"));
    QVERIFY(view.isColumnHidden(id));
    QVERIFY(view.isColumnHidden(model->column(QStringLiteral("UNIDADE"))));
    // The order is changed in the header only: NOMEUNIDADE keeps its logical column in the model
    // and is shown at place 0. Code that needs a column must therefore look it up by name and not
    // by its place on screen.
    QCOMPARE(view.horizontalHeader()->visualIndex(unidade), 0);
    QCOMPARE(view.horizontalHeader()->visualIndex(nome), 1);
    QCOMPARE(model->headerData(unidade, Qt::Horizontal).toString(), QStringLiteral("Unidade"));
    QCOMPARE(view.columnWidth(nome), DatasetGridBinding::columnWidth(view.fontMetrics(), 40));
    // A lower bound that does not rest on the binding's own formula: forty zeros must fit in a
    // column 40 characters wide.
    QVERIFY(view.columnWidth(nome) >= view.fontMetrics().horizontalAdvance(QString(40, QLatin1Char('0'))));
    QCOMPARE(view.currentIndex().column(), unidade);  // the first column shown
}

// Edits one lookup field from two places, the grid's cell editor and a combo, and checks that the
// key is what gets stored and that the other place shows the new name.
void TestDatasetGrid::lookupFieldInGridAndCombo()
{
    QWidget window;
    auto* view = new QTableView(&window);
    auto* combo = new XDBLookUp(&window);
    combo->setObjectName(QStringLiteral("cbUnidade"));
    view->setGeometry(0, 0, 500, 200);
    combo->setGeometry(0, 210, 200, 24);
    MemoryTable* list = units(&window);
    MemoryTable* people = staff(&window, list);
    DatasetGridBinding::bind(view, people);
    QVERIFY(bindLookupField(combo, people, QStringLiteral("NOMEUNIDADE")));
    // NOME is a plain field, so binding must fail. The failed call must also leave the earlier
    // binding alone, as the combo is still expected to show "Sede" below.
    QVERIFY(!bindLookupField(combo, people, QStringLiteral("NOME")));
    window.resize(520, 250);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(combo->text(), QStringLiteral("Sede"));

    // In the grid: the cell's editor lists the units; choosing one sets the key.
    const QModelIndex cell = people->model()->index(1, people->model()->column(QStringLiteral("NOMEUNIDADE")));
    QCOMPARE(cell.data().toString(), QStringLiteral("Filial Norte"));
    // The cell's row has to be the current record before its editor opens, because the checks
    // below read the chosen key from the current record.
    view->setCurrentIndex(cell);
    QCOMPARE(combo->text(), QStringLiteral("Filial Norte"));
    view->edit(cell);
    // Item views make their editors children of the viewport, so the editor is found there by its
    // object name.
    auto* editor = view->viewport()->findChild<QComboBox*>(QStringLiteral("lookupEditor"));
    QVERIFY(editor);
    QCOMPARE(editor->currentText(), QStringLiteral("Filial Norte"));
    editor->setCurrentIndex(editor->findText(QStringLiteral("Filial Sul")));
    QTest::keyClick(editor, Qt::Key_Return);
    // Choosing the name "Filial Sul" must store its code, 3. The editor may commit from the event
    // loop after Return, hence the wait.
    QTRY_COMPARE(people->asInteger(QStringLiteral("UNIDADE")), 3);
    QCOMPARE(combo->text(), QStringLiteral("Filial Sul"));
    QVERIFY(people->post());

    // In the combo: a search on the shown names picks the unit.
    QTest::keyClick(combo, Qt::Key_S);
    // "Sede" is the one name beginning with S, so a single key picks it and sets code 1. The index
    // in cell can still be read because no row has been added or moved since it was made.
    QCOMPARE(people->asInteger(QStringLiteral("UNIDADE")), 1);
    QCOMPARE(cell.data().toString(), QStringLiteral("Sede"));
    QVERIFY(people->post());
    saveScreenshot(window, QStringLiteral("datasetgrid_lookup.png"));
}

// A window's usual arrangement: the contracts in one grid, the events of the current contract in
// another, and a form on the contract.
void TestDatasetGrid::masterGridDetailGridAndForm()
{
    TestDatabase db;
    QSqlDatabase a = db.connect();
    // Contract "1" gets three events and contract "2" gets one, so the row count in the events'
    // grid tells which contract it is showing.
    for (const char* c : {"1", "2"}) {
        QVERIFY(db.exec(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE, LEI) VALUES (2026, ?, 'E', ?)"),
                        {QString::fromLatin1(c), QStringLiteral("Lei %1").arg(QLatin1String(c))}));
        // Comparing with a QByteArray compares the text; c == "1" would compare two pointers.
        for (int d = 1; d <= (c == QByteArray("1") ? 3 : 1); ++d)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO EVENTOS (ANO, CONTRATO, ENTIDADE, DATA, ASSUNTO) VALUES (2026, ?, 'E', ?, ?)"),
                            {QString::fromLatin1(c), QDate(2026, 1, d), QStringLiteral("Evento %1").arg(d)}));
    }
    // The same three columns identify a contract, filter the events and link the two datasets. An
    // event's own key adds DATA and ASSUNTO to them, since a contract has several events.
    const QStringList key{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    TableDataset contracts(QStringLiteral("REGISTRO"), key);
    contracts.setConnectionName(a.connectionName());
    contracts.setOrderBy(QStringLiteral("CONTRATO"));
    contracts.setDisplayFields({QStringLiteral("CONTRATO"), QStringLiteral("LEI")});
    TableDataset events(QStringLiteral("EVENTOS"), key + QStringList{QStringLiteral("DATA"), QStringLiteral("ASSUNTO")});
    events.setConnectionName(a.connectionName());
    events.setFilterColumns(key);
    events.setOrderBy(QStringLiteral("DATA"));
    events.setDisplayFields({QStringLiteral("DATA"), QStringLiteral("ASSUNTO")});
    events.setMaster(&contracts, key);
    // The master is opened first, so there is a current contract when the events are read.
    QVERIFY(contracts.open());
    QVERIFY(events.open());

    // Declared after the datasets and so destroyed before them: the grids and the form are gone
    // while the datasets they are bound to still exist.
    QWidget window;
    auto* contractGrid = new QTableView(&window);
    auto* eventGrid = new QTableView(&window);
    auto* lei = new QLineEdit(&window);
    contractGrid->setGeometry(0, 0, 400, 150);
    eventGrid->setGeometry(0, 160, 400, 150);
    lei->setGeometry(0, 320, 200, 24);
    DatasetGridBinding::bind(contractGrid, &contracts);
    DatasetGridBinding::bind(eventGrid, &events);
    auto* form = new DatasetFormBinding(&window, &contracts);
    form->addField(lei, QStringLiteral("LEI"));
    window.resize(420, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(events.model()->rowCount(), 3);
    QCOMPARE(lei->text(), QStringLiteral("Lei 1"));

    // The user moves down in the contracts' grid: the events and the form follow.
    contractGrid->setFocus();
    QTest::keyClick(contractGrid, Qt::Key_Down);
    QCOMPARE(contracts.asString(QStringLiteral("CONTRATO")), QStringLiteral("2"));
    QCOMPARE(events.model()->rowCount(), 1);
    QCOMPARE(eventGrid->currentIndex().row(), 0);
    QCOMPARE(lei->text(), QStringLiteral("Lei 2"));

    // Typed in the form and left: the contract row is edited; the next move stores it.
    lei->setFocus();
    lei->selectAll();
    QTest::keyClicks(lei, QStringLiteral("Lei 14.133"));
    // Leaving the field is what carries its text into the dataset; until then it is only in the
    // line edit.
    eventGrid->setFocus();
    QTRY_COMPARE(contracts.state(), Dataset::State::Edit);
    QCOMPARE(contracts.asString(QStringLiteral("LEI")), QStringLiteral("Lei 14.133"));
    contractGrid->setFocus();
    QTest::keyClick(contractGrid, Qt::Key_Up);
    QCOMPARE(contracts.state(), Dataset::State::Browse);
    // Read from the table with a query of its own, which shows that moving up wrote the row to the
    // database and not just to the dataset's memory.
    QCOMPARE(db.scalar(QStringLiteral("SELECT LEI FROM REGISTRO WHERE CONTRATO = '2'")).toString(), QStringLiteral("Lei 14.133"));
    QCOMPARE(lei->text(), QStringLiteral("Lei 1"));
    QCOMPARE(events.model()->rowCount(), 3);
    saveScreenshot(window, QStringLiteral("datasetgrid_masterdetail.png"));
}

// Rows filled one after the other into an indexed table that a visible grid shows: each new row
// takes its place in the index when stored, and the grid's current row moves meanwhile. Every row
// must be stored whole, never while it is still being filled.
void TestDatasetGrid::fillingAnIndexedTableUnderTheGridStoresWholeRows()
{
    QTableView view;
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* table = new MemoryTable({Field::make(QStringLiteral("DATA"), FieldType::Date),
                                   Field::make(QStringLiteral("NUMERO"), FieldType::String, 20),
                                   Field::make(QStringLiteral("VALOR"), FieldType::Integer)},
                                  {QStringLiteral("DATA"), QStringLiteral("NUMERO")}, &view);
    QVERIFY(table->open());
    DatasetGridBinding::bind(&view, table);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    // The second round fills a table that has just been cleared under a grid that was already
    // showing twelve rows.
    for (int round = 0; round < 2; ++round) {
        table->clear();
        const QDate first(2026, 1, 1);
        for (int i = 0; i < 12; ++i) {
            QVERIFY(table->append());
            // Later dates first, then earlier ones: each row lands before or after the current one.
            const QDate day = first.addDays(i % 2 ? -i : i);
            // DATA is part of the index and is set first, so this is the moment when a row stored
            // too early would lack its NUMERO and VALOR.
            QVERIFY(table->setValue(QStringLiteral("DATA"), day));
            QVERIFY(table->setValue(QStringLiteral("NUMERO"), QStringLiteral("N%1").arg(i)));
            QVERIFY(table->setValue(QStringLiteral("VALOR"), i));
            QVERIFY(table->post());
        }
        table->first();
        QCOMPARE(table->recordCount(), 12);
        QSet<int> values;
        for (int r = 0; r < table->recordCount(); ++r) {
            // VALOR is tested for null and not for zero, because the first row rightly holds 0. On
            // failure the row number is printed.
            QVERIFY2(!table->value(r, 0).isNull() && !table->value(r, 1).toString().isEmpty() && !table->value(r, 2).isNull(),
                     qPrintable(QString::number(r)));
            values.insert(table->value(r, 2).toInt());
        }
        // Twelve different values in twelve rows mean that none was lost and none stored twice.
        QCOMPARE(values.size(), 12);
        QTRY_COMPARE(view.currentIndex().row(), table->recNo());
    }
}

QTEST_MAIN(TestDatasetGrid)
#include "tst_datasetgrid.moc"
