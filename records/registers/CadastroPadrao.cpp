#include "CadastroPadrao.h"

#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "data/DataModule.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"

#include <QCheckBox>
#include <algorithm>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

Dataset* tableOf(const RegisterDeclaration& d, DataModule* module)
{
    return module ? module->dataset(d.dataset) : nullptr;
}

QSqlDatabase databaseOf(DataModule* module)
{
    return module ? module->database() : QSqlDatabase();
}

} // namespace

CadastroPadrao::CadastroPadrao(const RegisterDeclaration& declaration, DataModule* module, QWidget* parent)
    : QDialog(parent)
    , m_engine(declaration, tableOf(declaration, module), databaseOf(module), module ? module->prompter() : nullptr)
{
    setObjectName(declaration.formName);
    setWindowTitle(declaration.caption);
    setModal(true);
    buildForm();
    resize(760, std::min(700, 460 + 28 * int(declaration.fields.size())));
    if (declaration.onBuild)
        declaration.onBuild(*this);
}

void CadastroPadrao::buildForm()
{
    const RegisterDeclaration& d = m_engine.declaration();
    Dataset* table = m_engine.table();

    auto* title = new QLabel(d.caption.toUpper(), this);
    title->setObjectName(QStringLiteral("titulo"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    if (table)
        DatasetGridBinding::bind(m_grid, table);

    auto* form = new QFormLayout;
    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QStringLiteral("chave"));
    form->addRow(d.keyLabel, m_keyEdit);
    if (table) {
        m_keyBinder = Bind::edit(m_keyEdit, table, d.key);
        if (const Field* kf = table->field(d.key); kf && kf->size > 0 && !d.integerKey)
            m_keyEdit->setMaxLength(kf->size);
    }
    m_keyEdit->installEventFilter(this);

    for (const RegisterField& rf : d.fields) {
        QWidget* w = nullptr;
        if (rf.kind == RegisterField::Kind::Check) {
            auto* box = new QCheckBox(rf.label, this);
            if (table)
                Bind::check(box, table, rf.field);
            form->addRow(QString(), box);
            w = box;
        } else {
            auto* edit = new QLineEdit(this);
            if (table) {
                Bind::edit(edit, table, rf.field);
                if (const Field* ff = table->field(rf.field); ff && ff->size > 0 && rf.kind != RegisterField::Kind::Number)
                    edit->setMaxLength(ff->size);
            }
            if (rf.kind == RegisterField::Kind::Upper)
                connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                    const int at = edit->cursorPosition();
                    edit->setText(text.toUpper());
                    edit->setCursorPosition(at);
                });
            if (rf.kind == RegisterField::Kind::Number)
                edit->setAlignment(Qt::AlignRight);
            if (rf.kind == RegisterField::Kind::ReadOnly) {
                edit->setReadOnly(true);
                edit->setFocusPolicy(Qt::NoFocus);
            }
            form->addRow(rf.label, edit);
            w = edit;
        }
        w->setObjectName(rf.field);
        m_editors.insert(rf.field.toUpper(), w);
    }

    auto* buttons = new QHBoxLayout;
    m_buttons = buttons;
    auto* nova = new QPushButton(d.newButtonText, this);
    nova->setObjectName(QStringLiteral("Nova"));
    auto* exclui = new QPushButton(QStringLiteral("Exclui"), this);
    exclui->setObjectName(QStringLiteral("Exclui"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    for (QPushButton* b : {nova, exclui, fecha})
        b->setAutoDefault(false);
    buttons->addWidget(nova);
    buttons->addWidget(exclui);
    if (!d.searchColumn.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("Localiza ->"), this);
        auto* search = new QLineEdit(this);
        search->setObjectName(QStringLiteral("localiza"));
        label->setBuddy(search);
        buttons->addSpacing(12);
        buttons->addWidget(label);
        buttons->addWidget(search, 1);
        connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { m_engine.locateContaining(text); });
    } else {
        buttons->addStretch(1);
    }
    buttons->addWidget(fecha);

    connect(nova, &QPushButton::clicked, this, &CadastroPadrao::newClicked);
    connect(exclui, &QPushButton::clicked, this, [this] { m_engine.removeCurrent(); });
    connect(fecha, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_grid, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QPushButton* CadastroPadrao::addButton(const QString& text, const QString& name, const QString& tip)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    // After "Nova", "Exclui" and the buttons added before it.
    m_buttons->insertWidget(2 + m_extraButtons++, b);
    return b;
}

void CadastroPadrao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_closing = false;
    if (Dataset* t = m_engine.table(); t && !t->isOpen())
        t->open();
    if (m_engine.declaration().onShow)
        m_engine.declaration().onShow(*this);
}

void CadastroPadrao::newClicked()
{
    if (m_engine.newRow())
        m_keyEdit->setFocus();
}

void CadastroPadrao::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CadastroPadrao::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keyEdit && !m_closing) {
        if (event->type() == QEvent::FocusIn) {
            m_engine.keyEntered();
        } else if (event->type() == QEvent::FocusOut) {
            // The typed key goes into the row before it is compared.
            if (m_keyBinder)
                m_keyBinder->commit();
            m_engine.keyLeft();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CadastroPadrao::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        if (m_keyEdit->hasFocus() && m_keyBinder) {
            m_keyBinder->commit();
            m_engine.keyLeft();
        }
        m_engine.closePost();
        if (m_engine.declaration().onClose)
            m_engine.declaration().onClose(*this);
    }
    QDialog::done(result);
}
