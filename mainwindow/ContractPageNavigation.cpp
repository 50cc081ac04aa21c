// The navigation side of the contract pages: the page buttons of every page, the "Lista" page
// with its totals and their export, the document and tender-notice buttons, the tenders tab and
// the completion of names in the entity and business-unit fields.
#include "ContractPage.h"
#include "readonly/ReadOnlyLook.h"

#include "binders/FieldBinding.h"
#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "data/DM.h"
#include "databinding/DatasetGridBinding.h"
#include "excelexport/ExcelExport.h"
#include "navigation/ContractSearch.h"
#include "navigation/ContractSummaries.h"
#include "navigation/StoredPaths.h"
#include "startup/Session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown by sBitBtn50Click when the tab in front has no rows to export.
const QString kNoRecord = QStringLiteral("Nenhum registro para ser apresentado!");

// Key releases and Esc presses of one field, handed to the page.
class NameKeys : public QObject {
public:
    // The filter is a child of the field it watches, so it is destroyed with that field and
    // installCompletion can create it without keeping a pointer.
    NameKeys(QLineEdit* edit, std::function<void()> released, std::function<void()> escape)
        : QObject(edit)
        , m_released(std::move(released))
        , m_escape(std::move(escape))
    {
        edit->installEventFilter(this);
    }

protected:
    // Completion waits for the key release because the field has handled the press by then, and
    // its text already holds the new character. Esc is taken on the press.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only keys that typed a character propose a name: erasing must stay possible.
            const bool typed = !key->text().isEmpty() ? key->text().front().isPrint()
                                                      : key->key() >= Qt::Key_Space && key->key() <= Qt::Key_ydiaeresis;
            // Backspace carries a control character, which is not printable, so it proposes
            // nothing. A release without text is judged by its key code: a letter lies between
            // Key_Space and Key_ydiaeresis, while Shift or an arrow key lies far above. Ctrl and
            // Alt combinations are shortcuts and are skipped too.
            if (typed && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                m_released();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_escape();
        }
        // The event is not consumed, so the field still handles the key itself and Esc can go on
        // to whatever else listens for it.
        return false;
    }

private:
    std::function<void()> m_released;
    std::function<void()> m_escape;
};

// A label rather than a line edit, since the value is only shown; the mouse can still select its
// text for copying. It is created without a parent and belongs to the tab once a layout takes it.
QLabel* detailBox(Dataset* d, const QString& field, const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(22);
    // With the Ignored policy a long value, such as the path of a notice, cannot widen the tab;
    // the column stretches of the grid layout share out the width instead.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setStyleSheet(QStringLiteral("QLabel { background: white; padding: 1px 4px; }"));
    FieldBinding::label(l, d, field);
    return l;
}

QLabel* rightCaption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Builds a grid over the dataset that selects one whole row at a time. Like detailBox, it returns
// the widget unparented for the caller's layout to adopt.
QTableView* boundGrid(Dataset* d, const QString& name)
{
    auto* v = new QTableView;
    v->setObjectName(name);
    DatasetGridBinding::bind(v, d);
    // Without edit triggers a double click opens no cell editor, which leaves it free to run a
    // command, as on the tenders grid.
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->verticalHeader()->setDefaultSectionSize(20);
    v->verticalHeader()->hide();
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

} // namespace

// Calling an empty std::function throws, so until runCommand is set a command is simply dropped.
void ContractPages::command(const QString& handler)
{
    if (runCommand)
        runCommand(handler);
}

// The order of the three buttons matters: a button's position in the list is compared with the
// page number. buildListPage passes 2, so SpeedButton16 is the one shown pressed there.
QHBoxLayout* ContractPages::pageHeader(int page)
{
    auto* l = new QHBoxLayout;
    l->setSpacing(2);
    QList<QToolButton*> views;
    for (const auto& [text, name] : {std::pair{"Tela de abertura", "SpeedButton15"}, std::pair{"Tela de edição", "SpeedButton12"},
                                     std::pair{"Tela com síntese de contratos", "SpeedButton16"}}) {
        auto* b = new QToolButton;
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(text));
        b->setCheckable(true);
        views << b;
        l->addWidget(b);
    }
    connectViewButtons(views, page);
    l->addStretch();
    return l;
}

void ContractPages::connectViewButtons(const QList<QToolButton*>& buttons, int page)
{
    for (int target = 0; target < buttons.size(); ++target) {
        QToolButton* b = buttons[target];
        // The button of the page shown stays pressed.
        b->setChecked(target == page);
        const QString h = b->objectName() + QStringLiteral("Click");
        // A click on a checkable button toggles it before this runs, so the state is put back
        // first. On page 2, clicking button 0 would leave it pressed and clicking button 2 would
        // release it; both return to what belongs to page 2. The command then runs with the header
        // already right for the next time this page is seen.
        connect(b, &QToolButton::clicked, this, [this, b, target, page, h] {
            b->setChecked(target == page);
            command(h);
        });
    }
}

// ---- the "Lista" page -----------------------------------------------------------------------

void ContractPages::buildListPage(QWidget* page)
{
    // Created before the tabs, because the loop below takes each tab's query and caption from it.
    m_summaries = new ContractSummaries(m_session.DM()->connectionName(), this);
    m_excel = new ExcelExport(this);
    m_excel->setObjectName(QStringLiteral("ExcelExport1"));
    m_excel->setStyleColumnWidth(ExcelExport::cwAutoFit);

    auto* l = new QVBoxLayout(page);
    l->addLayout(pageHeader(2));
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("SÍNTESE DE CONTRATOS"));
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 14pt; font-weight: bold; color: rgb(0, 64, 128); }"));
    top->addWidget(title);
    top->addSpacing(20);
    addCounters(top, QStringLiteral("Label92"), QStringLiteral("Label93"));
    top->addStretch();
    top->addWidget(newContractButton());
    top->addWidget(commandButton(QStringLiteral("Filtro\nLocalizador (F2)"), QStringLiteral("sBitBtn6")));
    top->addWidget(commandButton(QStringLiteral("Buscar"), QStringLiteral("sBitBtn26")));
    auto* encerra = new QPushButton(QStringLiteral("Encerra (End)"));
    encerra->setObjectName(QStringLiteral("sBitBtn21"));
    connect(encerra, &QPushButton::clicked, this, [this] {
        if (onEncerrar)
            onEncerrar();
    });
    top->addWidget(encerra);
    auto* calculator = new QPushButton(QStringLiteral("Calculadora"));
    calculator->setObjectName(QStringLiteral("sBitBtn1"));
    connect(calculator, &QPushButton::clicked, this, &ContractPages::sBitBtn1Click);
    top->addWidget(calculator);
    l->addLayout(top);

    m_pageControl3 = new QTabWidget;
    m_pageControl3->setObjectName(QStringLiteral("PageControl3"));
    const char* tabs[] = {"TabSheet19", "TabSheet20", "TabSheet21", "TabSheet22", "TabSheet23"};
    // The kind serves as index into the tab names and, through the order of insertion, as the
    // tab's position, which activeSummary casts back to a kind. The kinds therefore have to run
    // from 0 to 4 without gaps, and a new one needs its own entry in the names array.
    for (int k = ContractSummaries::Natureza; k <= ContractSummaries::Fase; ++k) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(tabs[k]));
        auto* tl = new QVBoxLayout(tab);
        QueryDataset* q = m_summaries->query(ContractSummaries::Kind(k));
        QTableView* g = boundGrid(q, QStringLiteral("grd") + q->objectName());
        g->setSortingEnabled(false);
        tl->addWidget(g);
        m_pageControl3->addTab(tab, ContractSummaries::tabCaption(ContractSummaries::Kind(k)));
    }
    l->addWidget(m_pageControl3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(commandButton(QStringLiteral("Exporta\nExcel"), QStringLiteral("sBitBtn50")));
    bottom->addStretch();
    l->addLayout(bottom);
}

// currentIndex is -1 when the tab widget has no tabs, and the answer is then null; callers have to
// check for it.
QueryDataset* ContractPages::activeSummary() const
{
    const int tab = m_pageControl3->currentIndex();
    return tab < 0 ? nullptr : m_summaries->query(ContractSummaries::Kind(tab));
}

// Returns false without touching the exporter when the active query is missing, closed or empty;
// otherwise the result is that of the export itself. The message appears only if a Prompter
// exists.
bool ContractPages::sBitBtn50Click()
{
    QueryDataset* q = activeSummary();
    if (!q || !q->isOpen() || q->isEmpty()) {
        if (Prompter* p = Prompter::instance())
            p->information(kNoRecord);
        return false;
    }
    // One exporter serves all five tabs, so the dataset and the sheet name, taken from the tab's
    // caption, are set anew before each run.
    m_excel->setDataset(q);
    m_excel->setWorksheetName(m_pageControl3->tabText(m_pageControl3->currentIndex()));
    return m_excel->Execute();
}

// ---- documents and tenders --------------------------------------------------------------------

void ContractPages::verDocumento(QComboBox* combo)
{
    // A null combo is treated like one with no text: the user is told that no document is selected
    // and nothing is opened.
    const QString description = combo ? combo->currentText() : QString();
    if (description.isEmpty()) {
        if (Prompter* p = Prompter::instance())
            p->information(QStringLiteral("Caminho para o documento não selecionado"));
        return;
    }
    Dataset* caminhos = m_session.DM()->tblCaminhos;
    QString path;
    // locate moves the current row of the data module's own table, so other users of tblCaminhos
    // see the move. If the table is closed or the description is not found, the path stays empty
    // and is still handed to openStoredTarget.
    if (caminhos->isOpen() && caminhos->locate(QStringLiteral("DESCRICAO"), description))
        path = caminhos->asString(QStringLiteral("CAMINHOLOG"));
    openStoredTarget(path, openRunner);
}

void ContractPages::buildTendersTab(QWidget* tab)
{
    // This query belongs to the display, not to this page; the label and the field list set here
    // stay on it for anyone else who uses it.
    QueryDataset* licita = m_display.qLicita();
    licita->setFieldLabel(QStringLiteral("NUMERO"), QStringLiteral("Licitação"));
    licita->setDisplayFields({QStringLiteral("NUMERO")});
    // Only prepared here. MostraLicitacao fills vnumero from the selected row and opens the query,
    // so the detail boxes are bound before there is any data.
    m_qMostraLicita = new QueryDataset(QStringLiteral("select * from Licitacao where (Numero = :vnumero)"), this);
    m_qMostraLicita->setObjectName(QStringLiteral("qMostraLicita"));
    m_qMostraLicita->setConnectionName(m_session.DM()->connectionName());

    auto* l = new QHBoxLayout(tab);
    QTableView* g = boundGrid(licita, QStringLiteral("SMDBGrid4"));
    g->setMaximumWidth(220);
    // The grid is named SMDBGrid4 but the command sent is SMDBGrid3DblClick; runCommand has to
    // know it by that name.
    connect(g, &QTableView::doubleClicked, this, [this] { SMDBGrid3DblClick(); });
    l->addWidget(g);
    auto* detail = new QGridLayout;
    detail->addWidget(rightCaption(QStringLiteral("Número")), 0, 0);
    detail->addWidget(detailBox(m_qMostraLicita, QStringLiteral("NUMERO"), QStringLiteral("DBEdit42")), 0, 1);
    detail->addWidget(rightCaption(QStringLiteral("Data")), 0, 2);
    detail->addWidget(detailBox(m_qMostraLicita, QStringLiteral("DATA"), QStringLiteral("DBEdit43")), 0, 3);
    detail->addWidget(rightCaption(QStringLiteral("Data  término")), 0, 4);
    detail->addWidget(detailBox(m_qMostraLicita, QStringLiteral("DTFINALIZA"), QStringLiteral("DBEdit45")), 0, 5);
    detail->addWidget(rightCaption(QStringLiteral("Caminho do edital")), 1, 0);
    detail->addWidget(detailBox(m_qMostraLicita, QStringLiteral("CAMINHOEDITAL"), QStringLiteral("DBEdit44")), 1, 1, 1, 5);
    detail->addWidget(rightCaption(QStringLiteral("Objeto")), 2, 0, Qt::AlignTop | Qt::AlignRight);
    auto* objeto = new QPlainTextEdit;
    objeto->setObjectName(QStringLiteral("DBMemo4"));
    (new MemoBinder(objeto, m_qMostraLicita, QStringLiteral("OBJETO")))->setReadOnly(true);
    ReadOnlyLook::apply(objeto);
    detail->addWidget(objeto, 2, 1, 1, 5);
    auto* buttons = new QHBoxLayout;
    auto* lotes = new QPushButton(QStringLiteral("Lotes/Produtos"));
    lotes->setObjectName(QStringLiteral("sBitBtn24"));
    connect(lotes, &QPushButton::clicked, this, &ContractPages::sBitBtn24Click);
    buttons->addWidget(lotes);
    buttons->addWidget(commandButton(QStringLiteral("Ver Edital"), QStringLiteral("sBitBtn25")));
    buttons->addStretch();
    detail->addLayout(buttons, 3, 1, 1, 5);
    detail->setColumnStretch(1, 1);
    detail->setColumnStretch(3, 1);
    detail->setColumnStretch(5, 1);
    l->addLayout(detail, 1);

    // The detail follows the selected tender, and the first one once the list is read.
    connect(licita, &Dataset::rowsReset, this, &ContractPages::MostraLicitacao);
    // Both signals may arrive for the same row. That does no harm, since MostraLicitacao starts by
    // closing the detail and reads it again.
    connect(licita, &Dataset::currentChanged, this, &ContractPages::MostraLicitacao);
}

// The detail is closed before the list is checked, so an empty or closed list leaves no tender
// open from the previous selection. sBitBtn25Click relies on this: it opens the notice of whatever
// row the detail query holds.
void ContractPages::MostraLicitacao()
{
    m_qMostraLicita->close();
    QueryDataset* licita = m_display.qLicita();
    if (!licita->isOpen() || licita->isEmpty())
        return;
    m_qMostraLicita->setParam(QStringLiteral("vnumero"), licita->value(QStringLiteral("NUMERO")));
    // If the query cannot be opened, no row is positioned and the detail stays without data until
    // the selection changes again.
    if (m_qMostraLicita->open(Dataset::ErrorPolicy::Quiet))
        m_qMostraLicita->first();
}

// The command hands the tender row's number over (LicitacaoAtual) before its window opens.
void ContractPages::SMDBGrid3DblClick()
{
    command(QStringLiteral("SMDBGrid3DblClick"));
}

void ContractPages::sBitBtn24Click()
{
    command(QStringLiteral("sBitBtn24Click"));
}

// Does nothing, without a message, when no tender is loaded or its path is blank. Trimming serves
// only that test; the path is passed on as stored.
void ContractPages::sBitBtn25Click()
{
    if (!m_qMostraLicita->isOpen() || m_qMostraLicita->isEmpty())
        return;
    const QString notice = m_qMostraLicita->asString(QStringLiteral("CAMINHOEDITAL"));
    if (notice.trimmed().isEmpty())
        return;
    openStoredTarget(notice, openRunner);
}

// ---- name completion ---------------------------------------------------------------------------

void ContractPages::installCompletion()
{
    // The fields are looked up by object name inside the notebook, so the edit page must already
    // be built and added. A field that is not found just gets no completion.
    auto* entity = m_notebook->findChild<QLineEdit*>(QStringLiteral("DBEdit10"));
    auto* unit = m_notebook->findChild<QLineEdit*>(QStringLiteral("DBEdit11"));
    if (entity)
        new NameKeys(entity, [this, entity] { completeName(entity, true); },
                     [this, entity] { clearOnEscape(entity, QStringLiteral("ENTIDADE")); });
    if (unit)
        new NameKeys(unit, [this, unit] { completeName(unit, false); },
                     [this, unit] { clearOnEscape(unit, QStringLiteral("UNIDADENEGOCIO")); });
}

// Runs after each typed character and searches the database for a name beginning with what the
// user typed. A read-only field, as on a locked page, is left alone.
void ContractPages::completeName(QLineEdit* edit, bool entity)
{
    if (!edit || edit->isReadOnly())
        return;
    // A selection is taken to be the tail proposed last time, so only the text before it counts as
    // typed. With MARIA in the field and RIA selected, selectionStart is 2 and the search uses MA.
    // This matters when two keys overlap and the second release finds a proposal already in place.
    const QString typed = edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
    const QString name = firstNameStartingWith(m_session.DM()->database(), entity ? CompletedName::Entity : CompletedName::Unit,
                                               typed, m_session.state.UsuarioNome);
    const std::optional<Completion> c = completionFor(typed, name);
    if (!c)
        return;
    // setText drops any selection, so the selection has to follow it. The proposed part stays
    // selected, and the next character typed replaces it.
    edit->setText(c->text);
    edit->setSelection(c->selectionStart, c->selectionLength);
}

// Clears the field in the contract's row rather than the text in the widget, so the dataset has to
// be open and have a row.
void ContractPages::clearOnEscape(QLineEdit* edit, const QString& field)
{
    if (!edit || edit->isReadOnly())
        return;
    Dataset* r = contract();
    if (!r->isOpen() || r->isEmpty())
        return;
    // The row must be in edit mode before a value changes. A row already being edited is used as
    // it is; if edit() refuses, the field keeps its value. The change is not posted here.
    if (r->isEditing() || r->edit())
        r->clearValue(field);
}
