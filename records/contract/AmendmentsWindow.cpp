/*
 * Declares the amendments editor and implements the dialog that carries the current amendment into
 * the contract row. The declaration is data plus hooks: ChildEditor is built from it, and the
 * hooks add a side box and keep its label up to date. That label is computed from the text in the
 * edits, not from the dataset, so an amount still being typed counts. A button in the box opens
 * ContractUpdateWindow, which passes its check boxes to updateContractFromAmendment(). Both
 * windows use the same session's data module, so the dialog applies the amendment the editor is
 * positioned on.
 */
#include "AmendmentsWindow.h"

#include "ChildEditor.h"
#include "ContractUpdate.h"
#include "Prompter.h"
#include "binders/FieldBinders.h"
#include "data/ContractFields.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "startup/Session.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the hook that creates the label and by showNewValue(), which finds it through this
// name; a label named differently would silently stop updating.
const QString kLabelName = QStringLiteral("LabelNovoValor");

// Takes the text the user sees, pending input included. A missing editor, or one that is not a
// QLineEdit, reads as empty text.
QString editText(ChildEditor& w, const QString& field)
{
    auto* e = qobject_cast<QLineEdit*>(w.editor(field));
    return e ? e->text() : QString();
}

// Relies on the radio buttons being named TIPO0, TIPO1 and TIPO2 in the order of the codes, so a
// checked TIPO1 gives "S". The list here must keep the order of the codes in the TIPO field of the
// declaration. With no group or no checked button the result is empty.
QString chosenKind(ChildEditor& w)
{
    QWidget* group = w.editor(QStringLiteral("TIPO"));
    const QStringList codes{QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("N")};
    for (int i = 0; group && i < codes.size(); ++i)
        if (auto* b = group->findChild<QAbstractButton*>(QStringLiteral("TIPO") + QString::number(i)); b && b->isChecked())
            return codes[i];
    return {};
}

// Does nothing until the label exists, so a hook that runs before the side box is built causes no
// harm.
void showNewValue(ChildEditor& w)
{
    if (auto* label = w.findChild<QLabel*>(kLabelName))
        label->setText(amendmentLabelValue(editText(w, QStringLiteral("VLCONTRATUAL")),
                                           editText(w, QStringLiteral("VLADITIVO")), chosenKind(w))
                           .format());
}

// Leaving or clicking a value edit recomputes the label.
class ValueEditWatcher : public QObject {
public:
    // The window is also the QObject parent, so it deletes the watcher and the reference held here
    // does not outlive it.
    ValueEditWatcher(ChildEditor& w)
        : QObject(&w)
        , m_window(w)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter sees the event before the edit handles it, which is enough here because the
        // typed text is already in the edit.
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonRelease)
            showNewValue(m_window);
        // The event goes on to the edit; returning true would swallow its focus and mouse
        // handling.
        return false;
    }

private:
    ChildEditor& m_window;
};

} // namespace

// Text that does not parse counts as zero, so a half-typed amount leaves a usable figure. When
// amendmentValue() gives no result for the kind, the contract value is returned unchanged: a base
// of 1000 stays 1000.
Money amendmentLabelValue(const QString& contractual, const QString& added, const QString& tipo)
{
    const Money base = Money::parse(contractual).value_or(Money());
    const Money amount = Money::parse(added).value_or(Money());
    return ContractFields::amendmentValue(tipo, base, amount).value_or(base);
}

// The codes of TIPO, its default for a new row and the list in chosenKind() belong together: a new
// kind has to be added to the declaration and to that list, or the label treats it as no choice.
ChildEditorDeclaration amendmentsDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm2");
    d.caption = QStringLiteral("Termos Aditivos");
    d.title = QStringLiteral("CADASTRAMENTO DE TERMOS ADITIVOS");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->tblAditivos; };
    d.editPage = QStringLiteral("Cadastramento de aditivos");
    d.listPage = QStringLiteral("Aditivos cadastrados");
    d.fields = {
        EditorField::text(QStringLiteral("ADITIVO"), QStringLiteral("Número")),
        EditorField::date(QStringLiteral("DTINICIO"), QStringLiteral("Dt Início")).besidePrevious(),
        EditorField::date(QStringLiteral("DTFINAL"), QStringLiteral("Dt Término")).besidePrevious(),
        EditorField::number(QStringLiteral("VLCONTRATUAL"), QStringLiteral("Valor contratual")),
        EditorField::number(QStringLiteral("VLADITIVO"), QStringLiteral("Valor aditivo")).besidePrevious(),
        EditorField::radio(QStringLiteral("TIPO"), QStringLiteral("Tipo"),
                           {QStringLiteral("Acréscimo"), QStringLiteral("Supressão"), QStringLiteral("Neutro")},
                           {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("N")}, 3)
            .besidePrevious(),
        EditorField::richText(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")),
        EditorField::richText(QStringLiteral("OBSERVACAO"), QStringLiteral("Observação")),
    };
    d.columns = {{QStringLiteral("ADITIVO"), QStringLiteral("Número")},
                 {QStringLiteral("DTINICIO"), QStringLiteral("Dt Início")},
                 {QStringLiteral("DTFINAL"), QStringLiteral("Dt Término")},
                 {QStringLiteral("VLCONTRATUAL"), QStringLiteral("Vl Contratual")},
                 {QStringLiteral("VLADITIVO"), QStringLiteral("Vl Aditivo")},
                 {QStringLiteral("TIPO"), QStringLiteral("Tipo")},
                 {QStringLiteral("VALOR"), QStringLiteral("Vl Contratual (novo)")}};
    d.newValues = {{QStringLiteral("TIPO"), QStringLiteral("A")}};
    d.todayFields = {QStringLiteral("DATAALTERA")};
    d.focusAfterNew = QStringLiteral("ADITIVO");
    d.keyField = QStringLiteral("ADITIVO");
    d.uniqueField = QStringLiteral("ADITIVO");
    // A new amendment's number is checked by the save, where the key catches a duplicate.
    d.uniqueFromEmpty = false;
    d.deleteQuestion = QStringLiteral("Vai excluir este aditivo");
    d.start = EditorStart::Last;

    d.onNew = [](ChildEditor& w) {
        // The contract's value when the window was opened is the amendment's starting point.
        if (const std::optional<Money> v = Money::fromDouble(w.session().state.ValorContratualAtual))
            w.dataset()->setValue(QStringLiteral("VLCONTRATUAL"), QVariant::fromValue(*v));
        // Has to follow the assignment above, because the label is worked out from what the edits
        // show.
        showNewValue(w);
    };
    // Showing the window, deleting a row and picking one from the list can change the edits
    // without a focus or mouse event on them, so these hooks refresh the label themselves.
    d.onShow = [](ChildEditor& w) { showNewValue(w); };
    d.afterDelete = [](ChildEditor& w) { showNewValue(w); };
    d.onListDoubleClick = [](ChildEditor& w) { showNewValue(w); };
    d.onBuild = [](ChildEditor& w) {
        auto* box = new QGroupBox(&w);
        auto* l = new QVBoxLayout(box);
        auto* caption = new QLabel(QStringLiteral("Vl contratual (novo)"), box);
        auto* value = new QLabel(box);
        // Without this name showNewValue() would not find the label.
        value->setObjectName(kLabelName);
        QFont bold = value->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.2);
        value->setFont(bold);
        caption->setFont(bold);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->addWidget(caption);
        l->addWidget(value);
        auto* update = new QPushButton(QStringLiteral("Alterações de datas, valor e fase do contrato"), box);
        update->setObjectName(QStringLiteral("BitBtn1"));
        // Keeps Enter in an edit from pressing this button when the window is a dialog.
        update->setAutoDefault(false);
        l->addSpacing(12);
        l->addWidget(update);
        w.sideArea()->addWidget(box);
        w.sideArea()->addStretch(1);
        QObject::connect(update, &QPushButton::clicked, &w, [&w] {
            // The dialog lives on the stack because exec() returns only after it is closed. It
            // gets the editor's own session and therefore sees the amendment currently selected,
            // unsaved edits included.
            ContractUpdateWindow dialog(w.session(), &w);
            dialog.exec();
        });

        auto* watcher = new ValueEditWatcher(w);
        // The watcher is attached to the two amounts that enter the label; a field without an
        // editor is passed over.
        for (const char* f : {"VLCONTRATUAL", "VLADITIVO"})
            if (QWidget* e = w.editor(QLatin1String(f)))
                e->installEventFilter(watcher);
        // The radio buttons are connected through clicked, which Qt emits after the button's state
        // has changed, so chosenKind() already sees the new choice. It is not emitted when code
        // checks a button, which is why the other hooks refresh the label too.
        if (QWidget* group = w.editor(QStringLiteral("TIPO")))
            for (QAbstractButton* b : group->findChildren<QAbstractButton*>())
                QObject::connect(b, &QAbstractButton::clicked, &w, [&w] { showNewValue(w); });
    };
    return d;
}

ChildEditor* createAmendmentsWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(amendmentsDeclaration(), session, parent);
}

// ---- TForm102 ------------------------------------------------------------------------------------

ContractUpdateWindow::ContractUpdateWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("TForm102"));
    setWindowTitle(QStringLiteral("Atualização de informações"));
    setModal(true);
    // The dialog works on the session's current contract row; it does not open or position the
    // dataset itself.
    Dataset* contract = session.DM()->tblRegistros;

    auto* root = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("ATUALIZAÇÃO DE INFORMAÇÕES"), this);
    title->setObjectName(QStringLiteral("titulo"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::StyledPanel);
    title->setMinimumHeight(30);
    root->addWidget(title);

    auto* current = new QHBoxLayout;
    // Builds a display-only edit bound to a contract field. The binder is read-only and the edit
    // takes no focus, so the current values can be compared with the choices below but not changed
    // here.
    auto shown = [&](const QString& field, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(field);
        e->setFocusPolicy(Qt::NoFocus);
        e->setMaximumWidth(width);
        (new LineEditBinder(e, contract, field))->setReadOnly(true);
        return e;
    };
    current->addWidget(new QLabel(QStringLiteral("Vigência atual"), this));
    current->addWidget(shown(QStringLiteral("DTINICIO"), 100));
    current->addWidget(new QLabel(QStringLiteral("a"), this));
    current->addWidget(shown(QStringLiteral("DTFINAL"), 100));
    current->addSpacing(16);
    current->addWidget(new QLabel(QStringLiteral("Valor"), this));
    current->addWidget(shown(QStringLiteral("SIMBOLO"), 50));
    // The total uses the numeric control instead of the lambda above, with the same two locks:
    // read-only data and no focus.
    auto* total = new TXDBNumEdit(this);
    total->setObjectName(QStringLiteral("TOTALCT"));
    total->setDataSource(contract);
    total->setDataField(QStringLiteral("TOTALCT"));
    total->setDataReadOnly(true);
    total->setFocusPolicy(Qt::NoFocus);
    total->setMaximumWidth(160);
    current->addWidget(total);
    current->addStretch(1);
    root->addLayout(current);

    // The boxes start unchecked, so pressing the update button without a choice changes nothing.
    auto box = [this](const QString& text, const char* name) {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_period = box(QStringLiteral("Atualiza vigência do contrato para início/término  do último aditivo"), "CheckBox1");
    m_finalDate = box(QStringLiteral("Modifica data final para data do último aditivo"), "CheckBox2");
    m_value = box(QStringLiteral("Altera valor contratual do contrato"), "CheckBox3");
    m_phase = box(QStringLiteral("Se contrato encerrado altera fase para ATIVO na data do aditivo "), "CheckBox4");
    for (QCheckBox* b : {m_period, m_finalDate, m_value, m_phase})
        root->addWidget(b);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* atualiza = new QPushButton(QStringLiteral("Atualiza"), this);
    atualiza->setObjectName(QStringLiteral("Atualiza"));
    auto* fecha = new QPushButton(QStringLiteral("Fecha"), this);
    fecha->setObjectName(QStringLiteral("Fecha"));
    for (QPushButton* b : {atualiza, fecha}) {
        // QDialog would otherwise let Enter press one of these buttons, and the first of them
        // writes to the contract.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }
    buttons->addStretch(1);
    buttons->addWidget(atualiza);
    buttons->addWidget(fecha);
    root->addLayout(buttons);
    connect(atualiza, &QPushButton::clicked, this, &ContractUpdateWindow::Atualiza);
    // Closing this way stores nothing, since the check boxes are read only in Atualiza().
    connect(fecha, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 300);
}

// Collects the boxes into a choice and leaves the rules to updateContractFromAmendment(). An
// update with nothing chosen comes back as ok, so the dialog then closes as after a successful
// one.
bool ContractUpdateWindow::Atualiza()
{
    ContractUpdateChoice choice;
    choice.period = m_period->isChecked();
    choice.finalDate = m_finalDate->isChecked();
    choice.value = m_value->isChecked();
    choice.phase = m_phase->isChecked();
    const ContractUpdateResult result = updateContractFromAmendment(*m_session.DM(), choice);
    if (!result.ok) {
        // The session may have no prompter; the caller then learns of the failure from the return
        // value alone.
        if (Prompter* p = m_session.prompter())
            p->error(result.error);
        return false;
    }
    // Reached on success only, so after an error the boxes keep their state for another try.
    accept();
    return true;
}
