/*
 * Edits the master data of the entity held in SharedState, next to a side panel, hidden at first,
 * that maintains the list of taxation types. The constructor opens the two datasets where needed
 * and builds the bound controls; showEvent() then brings the entity's row into edit state, and
 * done() posts it. The taxation types dataset feeds both the panel and the choices of the combo
 * box, while the combo box's text belongs to TIPODOC in the entity's row. Closing the panel posts
 * a pending type and then refills the choices.
 */
#include "EntityDataWindow.h"

#include "EntityRegister.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "data/DataModule.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"
#include "richedit/RichTextEdit.h"
#include "startup/SharedState.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kEntidade = QStringLiteral("ENTIDADE");

enum class Case { Any, Upper, Lower };

void forceCase(QLineEdit* edit, Case c)
{
    if (c == Case::Any)
        return;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, c](const QString& text) {
        const int at = edit->cursorPosition();
        edit->setText(c == Case::Upper ? text.toUpper() : text.toLower());
        edit->setCursorPosition(at);
    });
}

} // namespace

EntityDataWindow::EntityDataWindow(DataModule* registers, SharedState& state, QWidget* parent)
    : QDialog(parent)
    , m_module(registers)
    , m_state(state)
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Cadastramento de Entidades Contratuais"));
    setModal(true);
    m_data = registers ? registers->dataset(QStringLiteral("TblDadosEntidade")) : nullptr;
    m_filter = std::make_unique<SharedEntityFilter>(m_data);
    m_regimes = registers ? registers->dataset(QStringLiteral("TblTributacao")) : nullptr;
    // Opened on the entity in hand when the opener has not done it.
    if (m_data && (!m_data->isOpen() || m_data->param(kEntidade).toString() != state.EntidadeAtual)) {
        m_data->close();
        m_data->setParam(kEntidade, state.EntidadeAtual);
        m_data->open(Dataset::ErrorPolicy::Quiet);
    }
    // The taxation types do not depend on the entity, so no parameter is set and an open dataset
    // is used as it is.
    if (m_regimes && !m_regimes->isOpen())
        m_regimes->open(Dataset::ErrorPolicy::Quiet);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("CADASTRAMENTO DE ENTIDADES  CONTRATUAIS"), this);
    title->setObjectName(QStringLiteral("titulo"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);
    auto* header = new QLabel(state.EntidadeAtual, this);
    header->setObjectName(QStringLiteral("EntidadeCabecalho"));
    QFont hf = header->font();
    hf.setBold(true);
    header->setFont(hf);
    layout->addWidget(header);

    auto* grid = new QGridLayout;
    // Makes one labelled edit of the main form. The object name is the key that editor() searches
    // by, so it has to be the upper-case field name. The label stands at col and the edit from col
    // + 1: ENDERECO, at column 0 with a span of 5, fills columns 1 to 5.
    auto edit = [&](const QString& field, const QString& label, int row, int col, int span, Case c = Case::Any) {
        auto* e = new QLineEdit(this);
        e->setObjectName(field);
        if (m_data) {
            Bind::edit(e, m_data, field);
            // The column size limits the typing. Up to 9 characters it also caps the width: a size
            // of 2 gives room for 6 digits, a size of 8 for 12.
            if (const Field* fd = m_data->field(field); fd && fd->size > 0) {
                e->setMaxLength(fd->size);
                // Short codes (UF, CEP) get an edit of their own size.
                if (fd->size <= 9)
                    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (fd->size + 4));
            }
        }
        forceCase(e, c);
        grid->addWidget(new QLabel(label, this), row, col);
        grid->addWidget(e, row, col + 1, 1, span);
        return e;
    };
    edit(QStringLiteral("NOMEFANTASIA"), QStringLiteral("Nome fantasia"), 0, 0, 3);
    edit(QStringLiteral("CODIGO"), QStringLiteral("Código"), 0, 4, 1);
    edit(QStringLiteral("CNPJCPF"), QStringLiteral("CNPJ/CPF"), 1, 0, 1);
    edit(QStringLiteral("IERG"), QStringLiteral("Inscr Est / RG"), 1, 2, 1);
    edit(QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), 2, 0, 5);
    edit(QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento"), 3, 0, 1);
    edit(QStringLiteral("BAIRRO"), QStringLiteral("Bairro"), 3, 2, 3);
    edit(QStringLiteral("CIDADE"), QStringLiteral("Cidade"), 4, 0, 1);
    edit(QStringLiteral("ESTADO"), QStringLiteral("UF"), 4, 2, 1, Case::Upper);
    edit(QStringLiteral("CEP"), QStringLiteral("CEP"), 4, 4, 1);
    edit(QStringLiteral("TELEFONE"), QStringLiteral("Telefone"), 5, 0, 1);
    edit(QStringLiteral("FAX"), QStringLiteral("FAX"), 5, 2, 1);
    edit(QStringLiteral("SITE"), QStringLiteral("Site"), 6, 0, 5, Case::Lower);

    m_regime = new QComboBox(this);
    m_regime->setObjectName(QStringLiteral("TIPODOC"));
    m_regime->setEditable(true);
    // The user may type a type that is not in the list; it goes to the record through the bound
    // line edit and is not added to the choices.
    m_regime->setInsertPolicy(QComboBox::NoInsert);
    if (m_data) {
        Bind::edit(m_regime->lineEdit(), m_data, QStringLiteral("TIPODOC"));
        // activated comes only from a choice made by the user, so refilling the list does not
        // write to the record. The value is set only when the row is in edit state or can be
        // brought into it.
        connect(m_regime, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && (m_data->isEditing() || m_data->edit()))
                m_data->setValue(QStringLiteral("TIPODOC"), m_regime->itemText(index));
        });
    }
    auto* regimeButton = new QToolButton(this);
    regimeButton->setObjectName(QStringLiteral("SpeedButton1"));
    regimeButton->setText(QStringLiteral("..."));
    regimeButton->setToolTip(QStringLiteral("TIPOS DE TRIBUTAÇÃO"));
    auto* regimeRow = new QHBoxLayout;
    regimeRow->addWidget(m_regime, 1);
    regimeRow->addWidget(regimeButton);
    grid->addWidget(new QLabel(QStringLiteral("Tipo de tributação"), this), 7, 0);
    grid->addLayout(regimeRow, 7, 1, 1, 3);

    auto* billing = new QGroupBox(QStringLiteral("COBRANÇA"), this);
    billing->setObjectName(QStringLiteral("Cobranca"));
    auto* billingGrid = new QGridLayout(billing);
    // The counterpart of the edit helper above for the billing box, with the box as parent and its
    // own grid. These controls can still be found by editor(), as findChild() searches all levels
    // and the billing fields have names of their own.
    auto billingEdit = [&](const QString& field, const QString& label, int row, int col, int span, Case c = Case::Any) {
        auto* e = new QLineEdit(billing);
        e->setObjectName(field);
        if (m_data) {
            Bind::edit(e, m_data, field);
            if (const Field* fd = m_data->field(field); fd && fd->size > 0) {
                e->setMaxLength(fd->size);
                // Short codes (UF, CEP) get an edit of their own size.
                if (fd->size <= 9)
                    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (fd->size + 4));
            }
        }
        forceCase(e, c);
        billingGrid->addWidget(new QLabel(label, billing), row, col);
        billingGrid->addWidget(e, row, col + 1, 1, span);
    };
    billingEdit(QStringLiteral("ENDERECOCOBRA"), QStringLiteral("Endereço"), 0, 0, 5);
    billingEdit(QStringLiteral("BAIRRCOBRA"), QStringLiteral("Bairro"), 1, 0, 1);
    billingEdit(QStringLiteral("CIDADECOBRA"), QStringLiteral("Cidade"), 1, 2, 3);
    billingEdit(QStringLiteral("ESTADOCOBRA"), QStringLiteral("UF"), 2, 0, 1, Case::Upper);
    billingEdit(QStringLiteral("CEPCOBRA"), QStringLiteral("CEP"), 2, 2, 1);
    billingGrid->setColumnStretch(1, 1);
    billingGrid->setColumnStretch(3, 1);
    grid->addWidget(billing, 8, 0, 1, 6);

    auto* notes = new RichTextEdit(this);
    notes->setObjectName(QStringLiteral("OBSERVACOES"));
    if (m_data)
        new RichTextBinder(notes, m_data, QStringLiteral("OBSERVACOES"));
    grid->addWidget(new QLabel(QStringLiteral("Observações"), this), 9, 0, Qt::AlignTop);
    grid->addWidget(notes, 9, 1, 1, 5);
    // Columns 1 and 3 share the spare width, and row 9, the notes, takes the spare height.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(9, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(grid, 3);
    // Creates m_regimeEdit as well, which the "..." button's handler uses to place the focus.
    m_panel = buildRegimePanel();
    body->addWidget(m_panel, 1);
    layout->addLayout(body, 1);
    connect(regimeButton, &QToolButton::clicked, this, [this] {
        m_panel->show();
        m_regimeEdit->setFocus();
    });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("Fecha"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // Covers the panel's "Fecha" too, so it has to come after all the buttons are made. Enter is
    // then left to keyPressEvent().
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    // Needs the combo box to exist and the taxation types to be open, hence its place at the end.
    fillRegimes();
    resize(1000, 640);
}

// Defined here, where SharedEntityFilter is a complete type, as the deletion of the filter
// requires.
EntityDataWindow::~EntityDataWindow() = default;

// Builds the panel and returns it hidden; the caller stores it in m_panel. The handlers read
// m_panel at the click, when it has long been set.
QGroupBox* EntityDataWindow::buildRegimePanel()
{
    auto* panel = new QGroupBox(QStringLiteral("TIPOS DE TRIBUTAÇÃO"), this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("Tipo de tributação"), panel));
    m_regimeEdit = new QLineEdit(panel);
    m_regimeEdit->setObjectName(QStringLiteral("TRIBUTACAO"));
    m_regimeEdit->setMaxLength(50);
    if (m_regimes)
        Bind::edit(m_regimeEdit, m_regimes, QStringLiteral("TRIBUTACAO"));
    layout->addWidget(m_regimeEdit);
    auto* list = new QTableView(panel);
    list->setObjectName(QStringLiteral("DBGrid1"));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    if (m_regimes)
        DatasetGridBinding::bind(list, m_regimes);
    layout->addWidget(list, 1);

    // The navigator: previous, next, insert, delete, save; each gives the focus back to the field.
    auto* nav = new QHBoxLayout;
    // The null check sits in the common click handler, so the actions passed in can use m_regimes
    // without testing it.
    auto navButton = [&](const QString& text, const QString& name, const QString& tip, std::function<void()> action) {
        auto* b = new QToolButton(panel);
        b->setText(text);
        b->setObjectName(name);
        b->setToolTip(tip);
        connect(b, &QToolButton::clicked, this, [this, action] {
            if (m_regimes)
                action();
            m_regimeEdit->setFocus();
        });
        nav->addWidget(b);
    };
    navButton(QStringLiteral("<"), QStringLiteral("Anterior"), QStringLiteral("Anterior"), [this] { m_regimes->prior(); });
    navButton(QStringLiteral(">"), QStringLiteral("Proximo"), QStringLiteral("Próximo"), [this] { m_regimes->next(); });
    navButton(QStringLiteral("+"), QStringLiteral("Inserir"), QStringLiteral("Inserir"), [this] { m_regimes->append(); });
    // With no rows there is nothing to remove, so the click only returns the focus.
    navButton(QStringLiteral("-"), QStringLiteral("Excluir"), QStringLiteral("Excluir"), [this] {
        if (!m_regimes->isEmpty())
            m_regimes->remove();
    });
    // Posts only while a row is being edited or inserted; otherwise there is nothing to store.
    navButton(QStringLiteral("✓"), QStringLiteral("Gravar"), QStringLiteral("Gravar"), [this] {
        if (m_regimes->isEditing())
            m_regimes->post();
    });
    nav->addStretch(1);
    auto* hide = new QPushButton(QStringLiteral("Fecha"), panel);
    hide->setObjectName(QStringLiteral("FechaPainel"));
    connect(hide, &QPushButton::clicked, this, [this] {
        // When the post fails the panel stays open, so the user can correct the type before going
        // back to the form.
        if (m_regimes && m_regimes->isEditing() && !m_regimes->post())
            return;
        m_panel->hide();
        // Comes after the post, so that a type just added is among the choices.
        fillRegimes();
    });
    nav->addWidget(hide);
    layout->addLayout(nav);
    panel->hide();
    return panel;
}

// Rebuilds the choices from the dataset, row by row, and keeps the text shown. clear() empties the
// line edit and addItems() on an empty combo box selects the first item, so the text is put back
// last. With types "A" and "B" and "C" in the edit, the list offers A and B and the edit still
// shows C.
void EntityDataWindow::fillRegimes()
{
    if (!m_regimes)
        return;
    const QString current = m_regime->lineEdit()->text();
    QStringList names;
    for (int i = 0; i < m_regimes->recordCount(); ++i)
        names << m_regimes->value(i, m_regimes->fieldIndex(QStringLiteral("TRIBUTACAO"))).toString();
    const QSignalBlocker block(m_regime);
    m_regime->clear();
    m_regime->addItems(names);
    m_regime->lineEdit()->setText(current);
}

// TIPODOC is a special case: that name belongs to the combo box, so a search for a QLineEdit would
// not find its inner edit. Other names are matched in upper case, and an unknown one gives null.
QLineEdit* EntityDataWindow::editor(const QString& field) const
{
    if (field.compare(QStringLiteral("TIPODOC"), Qt::CaseInsensitive) == 0)
        return m_regime->lineEdit();
    return findChild<QLineEdit*>(field.toUpper());
}

// Makes the record ready for typing each time the window is shown, and rearms done(). An edit
// already under way is kept. ENTIDADE is written after append() or edit(), as it has to go into
// the row being edited, and this ties a new row to its entity.
void EntityDataWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_closing = false;
    if (!m_data || !m_data->isOpen())
        return;
    // An entity without master data gets its row now; closing stores it even untouched.
    if (!m_data->isEditing()) {
        if (m_data->isEmpty())
            m_data->append();
        else
            m_data->edit();
    }
    m_data->setValue(kEntidade, m_state.EntidadeAtual);
    if (QLineEdit* first = editor(QStringLiteral("NOMEFANTASIA")))
        first->setFocus();
}

// Enter moves to the next control, except in the notes, where it is needed for a new line.
void EntityDataWindow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !qobject_cast<RichTextEdit*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Settles both datasets once per showing, the taxation type first and then the entity's row. Each
// is posted, or cancelled when its post fails, so the window closes either way. This differs from
// the panel's own "Fecha", which stays open on a failed post.
void EntityDataWindow::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        if (m_regimes && m_regimes->isEditing() && !m_regimes->post())
            m_regimes->cancel();
        if (m_data && m_data->isEditing() && !m_data->post())
            m_data->cancel();
    }
    QDialog::done(result);
}
