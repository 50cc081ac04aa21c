/*
 * Runs a modal search over one of ten reference tables and leaves the chosen text in shared state.
 * A table of kinds supplies the title, statement, columns and result column, so the dialog has no
 * code per table apart from the user filter of kind 2. Showing the dialog runs the first search,
 * and each change of the search text closes and reopens the query; the model reset then sizes and
 * hides the grid's columns. A double click moves the query to the clicked row, copies its value
 * into the slot and accepts, after which pickLookupValue() reads the slot.
 */
#include "LookupDialog.h"

#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "startup/SharedState.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

namespace {

// One grid column to show. A kind with a single column fills the second entry with a null name,
// which the loops over the columns must skip.
struct Column {
    const char* name;
    const char* label;   // nullptr: the column's name
    // Wanted width in average characters of the grid's font, before the limits applied at each
    // model reset.
    int chars;
};

// The position in the table is the kind number less one, so entries may be added at the end but
// not reordered: callers pass these numbers and search() tests for kind 2.
struct Kind {
    const char* title;
    const char* sql;
    // Parameter name as it stands in the statement, without the colon.
    const char* param;
    std::array<Column, 2> columns;
    // Column whose text is handed back; it has to be among those the statement selects.
    const char* value;
};

// The registers behind each kind: what is listed, how it is searched and what is handed back.
const std::array<Kind, 10> kKinds = {{
    {"ENTIDADES CONTRATUAIS", "select Entidade From Entidade where (upper(Entidade) LIKE :vEntidade) order By Entidade",
     "vEntidade", {{{"ENTIDADE", nullptr, 100}, {nullptr, nullptr, 0}}}, "ENTIDADE"},
    {"UNIDADES DE NEGÓCIO",
     "select CodigoUnidade, Unidade From UnidadeNegocio where (upper(Unidade) LIKE :vUnidade) \n"
     "  and UNIDADE in (SELECT UNIDADENEGOCIO FROM RESTRITO where USUARIO = :USUARIO)\n"
     " order By Unidade",
     "vUnidade", {{{"CODIGOUNIDADE", "Código", 9}, {"UNIDADE", "Unidade de Gestão", 50}}}, "UNIDADE"},
    {"NATUREZA DA DESPESA",
     "select Codigo, NaturezaDesp From NaturezaDespesa where (upper(NaturezaDesp) LIKE :vNatureza) order By NaturezaDesp",
     "vNatureza", {{{"CODIGO", "Código", 6}, {"NATUREZADESP", "Natureza da despesa", 50}}}, "NATUREZADESP"},
    {"TIPO DE ENTIDADE", "select Tipo From TipoEntidade where (upper(Tipo) LIKE :vTipo) order By Tipo", "vTipo",
     {{{"TIPO", nullptr, 30}, {nullptr, nullptr, 0}}}, "TIPO"},
    {"TIPO DE CONTRATO", "select Tipo From Tipo where (upper(Tipo) LIKE :vTipo) order By Tipo", "vTipo",
     {{{"TIPO", nullptr, 50}, {nullptr, nullptr, 0}}}, "TIPO"},
    {"GESTORES E FISCAIS",
     "select Responsavel From Responsaveis where (upper(Responsavel) LIKE :vGestor) order By Responsavel", "vGestor",
     {{{"RESPONSAVEL", nullptr, 50}, {nullptr, nullptr, 0}}}, "RESPONSAVEL"},
    {"MODALIDADES DE GARANTIA", "select * From Modalidade where (upper(Modalidade) LIKE :vModalidade) order By Modalidade",
     "vModalidade", {{{"MODALIDADE", nullptr, 50}, {nullptr, nullptr, 0}}}, "MODALIDADE"},
    {"TIPOS DE GESTORES E FISCAIS", "select * From TipoGestor where (upper(Tipo) LIKE :vTipoGestor) order By Tipo",
     "vTipoGestor", {{{"TIPO", nullptr, 50}, {nullptr, nullptr, 0}}}, "TIPO"},
    {"LOCALIDADES", "select Localidade From Localidades where (upper(Localidade) LIKE :vLocal) order By Localidade",
     "vLocal", {{{"LOCALIDADE", nullptr, 50}, {nullptr, nullptr, 0}}}, "LOCALIDADE"},
    {"MODALIDADE DE LICITAÇÃO", "select Processo From Processo where (upper(Processo) LIKE :vProcesso) order By Processo",
     "vProcesso", {{{"PROCESSO", nullptr, 25}, {nullptr, nullptr, 0}}}, "PROCESSO"},
}};

// Kinds count from 1: kind 1 is entry 0 and kind 10 is entry 9, while 0 or 11 gives nullptr, which
// every caller has to check.
const Kind* kindOf(int kind)
{
    return kind >= 1 && kind <= int(kKinds.size()) ? &kKinds[kind - 1] : nullptr;
}

// Empty until setLookupRunner() is called, and an empty runner means the dialog is run with
// exec(). Being a local static, it exists before its first use whatever the order of static
// initialisation.
LookupRunner& runner()
{
    static LookupRunner r;
    return r;
}

} // namespace

// The kind is taken from ModoConsulta once, here, so the caller sets it before constructing the
// dialog and later changes have no effect. No query runs yet; the first one waits for showEvent().
LookupDialog::LookupDialog(SharedState& state, const QString& connectionName, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_kind(state.ModoConsulta)
    , m_query(new QueryDataset(QString(), this))
{
    setObjectName(QStringLiteral("TForm56"));
    setWindowTitle(QStringLiteral("Consulta dinâmica"));
    m_query->setObjectName(QStringLiteral("qConsulta"));
    m_query->setConnectionName(connectionName);

    m_panel = new QLabel(panelTitle(), this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setAlignment(Qt::AlignCenter);
    QFont bold = m_panel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_panel->setFont(bold);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setMinimumHeight(32);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_query->model());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double click anywhere on the grid picks, an empty grid included (an empty value).
    m_grid->viewport()->installEventFilter(this);
    // Column widths and visibility are set again after every model reset, because each search
    // reopens the query.
    connect(m_query->model(), &QAbstractItemModel::modelReset, this, [this] {
        const Kind* k = kindOf(m_kind);
        if (!k)
            return;
        const QFontMetrics fm(m_grid->font());
        for (int c = 0; c < m_query->fields().size(); ++c) {
            const Field& f = m_query->fields()[c];
            bool shown = false;
            for (const Column& col : k->columns)
                if (col.name && f.name.compare(QLatin1String(col.name), Qt::CaseInsensitive) == 0) {
                    shown = true;
                    // Room for the heading plus 24 pixels, so that a narrow column such as a code
                    // does not cut off its own title.
                    const int header = fm.horizontalAdvance(f.label.isEmpty() ? f.name : f.label) + 24;
                    // The wider of content and heading, at most 520 pixels. With an average
                    // character of 7 pixels, 50 characters give 7 * 50 + 12 = 362, while 100
                    // characters give 712 and are cut to 520.
                    m_grid->setColumnWidth(c, qMin(qMax(fm.averageCharWidth() * col.chars + 12, header), 520));
                }
            // Columns the kind does not name stay hidden, which matters for the kinds that select
            // every column of their table.
            m_grid->setColumnHidden(c, !shown);
        }
    });

    auto* searchLabel = new QLabel(QStringLiteral("Pesquisa"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Edit1"));
    searchLabel->setBuddy(m_search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // What is typed is turned into capitals as it is typed.
        const QString upper = text.toUpper();
        // setText() emits textChanged again, and that inner call, whose text is already in
        // capitals, does the search. The return below keeps the outer call from searching a second
        // time. The cursor is put back because setText() moves it to the end, which would disturb
        // typing in the middle of the text.
        if (upper != text) {
            const int at = m_search->cursorPosition();
            m_search->setText(upper);
            m_search->setCursorPosition(at);
            return;
        }
        search();
    });
    auto* hint = new QLabel(QStringLiteral("Duplo clique para selecionar"), this);
    hint->setObjectName(QStringLiteral("Label2"));
    m_close = new QPushButton(QStringLiteral("Fecha"), this);
    m_close->setObjectName(QStringLiteral("BitBtn1"));
    // Otherwise Enter could press this button and close the dialog.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(searchLabel);
    bottom->addWidget(m_search, 1);
    bottom->addSpacing(12);
    bottom->addWidget(hint);
    bottom->addStretch();
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(760, 480);
}

// The query and the grid are children that the base class deletes later, so both still exist while
// the query closes.
LookupDialog::~LookupDialog()
{
    m_query->close();
}

QString LookupDialog::title(int kind)
{
    const Kind* k = kindOf(kind);
    return k ? QString::fromUtf8(k->title) : QStringLiteral("CONSULTA");
}

QString LookupDialog::statement(int kind)
{
    const Kind* k = kindOf(kind);
    return k ? QString::fromUtf8(k->sql) : QString();
}

QString LookupDialog::panelTitle() const
{
    return title(m_kind);
}

// Typing "ab" binds "%AB%", a match anywhere in the value, and the statements compare it with the
// column in capitals. An empty search binds "%%", which lists every row whose searched column is
// not null. An unknown kind leaves the query closed.
void LookupDialog::search()
{
    const Kind* k = kindOf(m_kind);
    m_query->close();
    if (!k)
        return;
    m_query->setSql(statement(m_kind));
    // The labels are given before the query opens, since the width calculation reads them when the
    // model resets.
    for (const Column& col : k->columns)
        if (col.name)
            m_query->setFieldLabel(QString::fromLatin1(col.name),
                                   col.label ? QString::fromUtf8(col.label) : QString::fromLatin1(col.name));
    // The text is a bound value: "%" and "_" in it work as the match's wildcards, nothing else.
    m_query->setParam(QString::fromLatin1(k->param), QString(QLatin1Char('%') + m_search->text().toUpper() + QLatin1Char('%')));
    // Only this kind's statement has a second parameter: it limits the business units to those
    // that RESTRITO lists for the current user.
    if (m_kind == 2)
        m_query->setParam(QStringLiteral("USUARIO"), m_state.UsuarioNome);
    m_query->open(Dataset::ErrorPolicy::Quiet);
}

// With no row to take, the slot is overwritten with an empty string, unlike closing with the
// button, which keeps the earlier value. The text is trimmed before it is stored.
void LookupDialog::pick()
{
    const Kind* k = kindOf(m_kind);
    QString* slot = m_state.consultaSlot(m_kind);
    if (k && slot) {
        *slot = m_query->isOpen() && !m_query->isEmpty() ? m_query->asString(QString::fromLatin1(k->value)).trimmed()
                                                         : QString();
    }
    accept();
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The viewport is the filtered widget, so the event's position is already in the
        // coordinates indexAt() expects.
        const QModelIndex index = m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A double click below the last row has no valid index, and the query's current row is
        // picked instead. Model rows and query rows are taken to have the same numbers.
        if (index.isValid())
            m_query->moveTo(index.row());
        pick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The search also runs when the dialog is shown again, with whatever text the search box then
// holds.
void LookupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    search();
    m_search->setFocus();
}

// Enter moves to the next control and neither picks a row nor reaches QDialog's default button
// handling. Other keys go on to the base class, so Escape still rejects.
void LookupDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Passing an empty function brings back the normal modal exec().
void setLookupRunner(LookupRunner r)
{
    runner() = std::move(r);
}

QString pickLookupValue(QWidget* parent, SharedState& state, const QString& connectionName, int kind, const QString& current)
{
    // Must come before the dialog is constructed, because the constructor reads the kind from
    // here. It keeps this value after the call.
    state.ModoConsulta = kind;
    QString* slot = state.consultaSlot(kind);
    // Filling the slot first is what makes closing without a choice return the caller's own value.
    if (slot)
        *slot = current;
    {
        LookupDialog dialog(state, connectionName, parent);
        if (runner())
            runner()(dialog);
        else
            dialog.exec();
    }
    // The slot lives in the shared state, not in the dialog, so it can still be read after the
    // dialog is gone. Without a slot nothing can be handed back, and the caller's value is
    // returned unchanged.
    return slot ? *slot : current;
}
