/*
 * Edits the dated index values of one indicator in a modal window, leaving the storing and
 * deleting of rows to a RegisterEngine built from the declaration below. The grid and the two
 * edits are bound to the same dataset, so the row picked in the grid is the one the edits change.
 * The constructor closes that dataset and hands it the indicator, and showEvent reopens it. The
 * buttons, Escape and the window frame close the dialog through done(), which stores a pending row
 * first.
 */
#include "IndicatorVariations.h"

#include "data/DataModule.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DBDateEdit.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "values/Clock.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

RegisterDeclaration IndicatorVariationsWindow::declaration()
{
    RegisterDeclaration d;
    d.formName = QStringLiteral("TForm111");
    d.caption = QStringLiteral("Cadastra variações para indicador");
    d.dataset = QStringLiteral("tblVariacoes");
    d.table = QStringLiteral("VARIACOES");
    d.key = QStringLiteral("DATA");
    d.keyLabel = QStringLiteral("Data");
    d.deleteQuestion = QStringLiteral("Vai excluir esta variação ?");
    return d;
}

// Without a module the engine gets no dataset, an invalid database connection and no prompter. The
// window still builds, but its grid and edits stay unbound and newVariation() answers false.
IndicatorVariationsWindow::IndicatorVariationsWindow(const QString& indicator, DataModule* module, QWidget* parent)
    : QDialog(parent)
    , m_indicator(indicator)
    , m_engine(declaration(), module ? module->dataset(QStringLiteral("tblVariacoes")) : nullptr,
               module ? module->database() : QSqlDatabase(), module ? module->prompter() : nullptr)
{
    const RegisterDeclaration& d = m_engine.declaration();
    setObjectName(d.formName);
    setWindowTitle(d.caption);
    setModal(true);
    Dataset* table = m_engine.table();

    auto* title = new QLabel(d.caption.toUpper(), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* header = new QLabel(QStringLiteral("Indicador: ") + indicator, this);
    header->setObjectName(QStringLiteral("indicador"));
    QFont hf = header->font();
    hf.setBold(true);
    header->setFont(hf);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_date = new TXDBDateEdit(this);
    m_date->setObjectName(QStringLiteral("DBDateEdit1"));
    m_index = new TXDBNumEdit(this);
    m_index->setObjectName(QStringLiteral("XDBNumEdit1"));
    m_index->setDecimals(4);
    if (table) {
        // The variations of this indicator only, by date.
        table->close();
        // Set while the dataset is closed, because the parameter decides which rows the next
        // opening reads. showEvent sets it again before it reopens.
        table->setParam(QStringLiteral("INDICADOR"), indicator);
        DatasetGridBinding::bind(m_grid, table);
        m_date->setDataSource(table);
        m_date->setDataField(QStringLiteral("DATA"));
        m_index->setDataSource(table);
        m_index->setDataField(QStringLiteral("INDICE"));
    }
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data"), m_date);
    form->addRow(QStringLiteral("Índice em %"), m_index);

    auto* nova = new QPushButton(QStringLiteral("Nova variação"), this);
    nova->setObjectName(QStringLiteral("Nova"));
    auto* exclui = new QPushButton(QStringLiteral("Exclui variação"), this);
    exclui->setObjectName(QStringLiteral("Exclui"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {nova, exclui}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
        // one. Here Enter is meant to walk through the edits, as keyPressEvent does.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    fecha->setAutoDefault(false);
    buttons->addWidget(fecha);
    connect(nova, &QPushButton::clicked, this, [this] {
        if (newVariation())
            m_date->setFocus();
    });
    connect(exclui, &QPushButton::clicked, this, [this] { m_engine.removeCurrent(); });
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(header);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(520, 480);
}

// Works only on an open dataset, and asks the engine for the row before writing to it, since the
// values go into the row in hand. When there is no table or newRow() refuses, nothing is written
// and the button leaves the focus where it was.
bool IndicatorVariationsWindow::newVariation()
{
    Dataset* t = m_engine.table();
    if (!t || !t->isOpen() || !m_engine.newRow())
        return false;
    // The form has no edit for this column, so it is filled here. It has to equal the parameter
    // the dataset was opened with, or the row would not belong to this window's list.
    t->setValue(QStringLiteral("INDICADOR"), m_indicator);
    t->setValue(QStringLiteral("DATA"), Clock::today());
    return true;
}

void IndicatorVariationsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window shown a second time must store its row again on closing, so the mark left by the
    // last done() is taken back.
    m_closing = false;
    if (Dataset* t = m_engine.table()) {
        t->setParam(QStringLiteral("INDICADOR"), m_indicator);
        t->reopen();
    }
}

void IndicatorVariationsWindow::keyPressEvent(QKeyEvent* event)
{
    // Returning here keeps Enter from QDialog, which would look for a default button to press.
    // Other keys, Escape among them, go on to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void IndicatorVariationsWindow::done(int result)
{
    // The mark is set before anything else runs, so a second call of done() during the first does
    // not store the row twice.
    if (!m_closing) {
        m_closing = true;
        // The edit in hand writes its value before the row is stored.
        if (QWidget* w = focusWidget())
            w->clearFocus();
        m_engine.closePost();
    }
    QDialog::done(result);
}
