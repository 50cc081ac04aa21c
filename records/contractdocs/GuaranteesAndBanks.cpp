/*
 * Configures the generic child editor for two kinds of contract record, guarantees and bank
 * accounts. Each declaration names the dataset, fields and list columns, and adds callbacks that
 * the editor is given itself as argument, so they reach the dataset and session through it.
 * Guarantees add a modality picker and a button for the modality register, which the create
 * function connects afterwards. Banks share a dataset that holds more than one contract's
 * accounts, so a row filter is set when the window is shown and removed when it closes or is
 * destroyed.
 */
#include "GuaranteesAndBanks.h"

#include "ChildEditor.h"
#include "binders/FieldBinders.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Dataset.h"
#include "lookup/LookupDialog.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

namespace {

const QString kModalidade = QStringLiteral("MODALIDADE");
const QString kValor = QStringLiteral("VALOR");
const QString kBanco = QStringLiteral("BANCO");

QPushButton* smallButton(ChildEditor& w, const QString& text, const QString& name, const QString& tip)
{
    auto* b = new QPushButton(text, &w);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}

// Bank, branch, account and names are kept in capitals, whatever was typed.
class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // The text arrives by reference, so changing it here changes what the editor shows: typing
    // "centro" leaves "CENTRO". The answer is Acceptable for any input, so nothing typed is
    // refused.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
    void fixup(QString& input) const override { input = input.toUpper(); }
};

// Leaving the bank code puts the row in edit and writes the contract in hand into it again.
class BankCodeWatcher : public QObject {
public:
    // The window is the parent, so the watcher is deleted with it and the reference it holds does
    // not outlive the window.
    explicit BankCodeWatcher(ChildEditor& w)
        : QObject(&w)
        , m_window(w)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_window.keyEntered();
        // The event is only observed. Returning true would keep the editor from handling its own
        // loss of focus.
        return false;
    }

private:
    ChildEditor& m_window;
};

// True when the row agrees with the scope in each of its columns. Values are compared as text, so
// a number 12 matches a string "12" and a null matches an empty string. An empty scope matches any
// row.
bool sameContract(const Dataset& d, const QVariantMap& scope)
{
    for (auto it = scope.cbegin(); it != scope.cend(); ++it)
        if (d.value(it.key()).toString() != it.value().toString())
            return false;
    return true;
}

} // namespace

ChildEditorDeclaration guaranteesDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm36");
    d.caption = QStringLiteral("Garantias, avalistas e fiadores");
    // The dataset is given as a function of the session, so the declaration itself holds no
    // pointer to one.
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->tblGarantias; };
    d.editPage = QStringLiteral("Cadastramento de garantias, avalistas e fiadores");
    d.listPage = QStringLiteral("Relação de garantias");
    d.fields = {
        EditorField::date(QStringLiteral("DTINICIO"), QStringLiteral("Data início")),
        EditorField::date(QStringLiteral("DTVENCTO"), QStringLiteral("Dt Vencto")).besidePrevious(),
        EditorField::date(QStringLiteral("REALIZADO"), QStringLiteral("Dt realização")).besidePrevious(),
        EditorField::number(kValor, QStringLiteral("Valor")).withDecimals(2).besidePrevious(),
        EditorField::lookup(kModalidade, QStringLiteral("Modalidade"),
                            [](Session& s) -> Dataset* { return s.DM2()->dataset(QStringLiteral("TblModalidade")); },
                            kModalidade),
        EditorField::richText(QStringLiteral("GARANTIAS"), QStringLiteral("Observações")),
    };
    d.columns = {{QStringLiteral("DTINICIO"), QStringLiteral("Data início")},
                 {QStringLiteral("DTVENCTO"), QStringLiteral("Dt Vencto")},
                 {kValor, QStringLiteral("Valor")},
                 {QStringLiteral("REALIZADO"), QStringLiteral("Dt realização")},
                 {kModalidade, QStringLiteral("Modalidade")}};
    d.todayFields = {QStringLiteral("DTINICIO")};
    d.focusAfterNew = QStringLiteral("DTINICIO");
    // Entering the start date starts editing the guarantee in hand; a new one gets its moment
    // of creation when stored, if "Novo" did not give it one.
    d.keyField = QStringLiteral("DTINICIO");
    d.deleteQuestion = QStringLiteral("Vai excluir esta garantia");
    d.start = EditorStart::Last;
    // SEQUENCIA holds the moment of creation that identifies the guarantee, so it is set once for
    // the new row and has no editor among the fields.
    d.onNew = [](ChildEditor& w) { w.dataset()->setValue(QStringLiteral("SEQUENCIA"), Clock::now()); };
    d.onBuild = [](ChildEditor& w) {
        // The contract's currency beside the amount.
        auto* symbol = new QLineEdit(&w);
        symbol->setObjectName(QStringLiteral("SIMBOLO"));
        // The symbol is for display only: it takes no focus, so tabbing passes over it, and its
        // binder is read-only.
        symbol->setFocusPolicy(Qt::NoFocus);
        symbol->setMaximumWidth(50);
        (new LineEditBinder(symbol, w.session().DM()->tblRegistros, QStringLiteral("SIMBOLO")))->setReadOnly(true);
        w.besideEditor(kValor, {symbol}, {});
        QPushButton* pick = smallButton(w, QStringLiteral("I"), QStringLiteral("SpeedButton6"),
                                        QStringLiteral("Consulta de modalidades"));
        QPushButton* reg = smallButton(w, QStringLiteral("..."), QStringLiteral("SpeedButton1"),
                                       QStringLiteral("Modalidades de garantias"));
        // Only users whose PermissaoCGS is S can open the register. createGuaranteesWindow() finds
        // this button by its object name and may disable it too.
        reg->setEnabled(w.session().state.PermissaoCGS == QLatin1String("S"));
        w.besideEditor(kModalidade, {}, {pick, reg});
        QObject::connect(pick, &QPushButton::clicked, &w, [&w] {
            Dataset* g = w.dataset();
            if (!g || !g->isOpen())
                return;
            Session& s = w.session();
            // The choice is made before the row is put in edit, with the present modality passed
            // to the dialog.
            const QString chosen = pickLookupValue(&w, s.state, s.DM()->connectionName(), 7, g->asString(kModalidade));
            // Must be read before edit(), after which the row counts as being edited in any case.
            const bool wasEditing = g->isEditing();
            if (!g->edit())
                return;
            // The contract's key values are written only when this click started the edit; a row
            // already in edit is left as it is.
            if (!wasEditing)
                w.writeScope();
            g->setValue(kModalidade, chosen);
        });
    };
    // The modality list feeds the lookup field, so it is opened here if nothing has opened it yet.
    // One already open is not read again.
    d.onShow = [](ChildEditor& w) {
        if (Dataset* list = w.session().DM2()->dataset(QStringLiteral("TblModalidade")); list && !list->isOpen())
            list->open();
    };
    return d;
}

// Builds the window and connects the register button, which needs both the permission and a
// callback. With PermissaoCGS S but no openModalities it ends up disabled; with a callback but no
// permission it stays disabled, because nothing here enables it.
ChildEditor* createGuaranteesWindow(Session& session, QWidget* parent, std::function<void(QWidget*)> openModalities)
{
    auto* w = new ChildEditor(guaranteesDeclaration(), session, parent);
    if (auto* reg = w->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))) {
        if (!openModalities)
            reg->setEnabled(false);
        // The callback is moved into the handler, so openModalities must not be used after this
        // statement. The test above has to come first.
        QObject::connect(reg, &QPushButton::clicked, w, [w, open = std::move(openModalities)] {
            if (!open)
                return;
            open(w);
            // The register may have added, renamed or removed modalities.
            if (Dataset* list = w->session().DM2()->dataset(QStringLiteral("TblModalidade")))
                list->refresh();
        });
    }
    return w;
}

// The filter's life is spread over three callbacks: onShow sets it, afterClose removes it, and
// onBuild connects a removal for the window's destruction. Keep them in step, because the dataset
// belongs to the session's data module and outlasts the window's use of it.
ChildEditorDeclaration banksDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm61");
    d.caption = QStringLiteral("Bancos");
    d.title = QStringLiteral("BANCOS VINCULADOS AO CONTRATO");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->tblBanco; };
    d.fields = {
        EditorField::text(kBanco, QStringLiteral("Banco")),
        EditorField::text(QStringLiteral("AGENCIA"), QStringLiteral("Agência")).besidePrevious(),
        EditorField::text(QStringLiteral("CONTA"), QStringLiteral("Conta")).besidePrevious(),
        EditorField::text(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")),
        EditorField::text(QStringLiteral("NOME"), QStringLiteral("Nome")),
    };
    d.columns = {{kBanco, QStringLiteral("Banco")},
                 {QStringLiteral("NOME"), QStringLiteral("Nome")},
                 {QStringLiteral("AGENCIA"), QStringLiteral("Agência")},
                 {QStringLiteral("CONTA"), QStringLiteral("Conta")}};
    d.focusAfterNew = kBanco;
    // Leaving the bank code (not entering it) writes the contract in hand again, even into a
    // row already being edited.
    d.keyRefillAlways = true;
    d.deleteQuestion = QStringLiteral("Vai excluir este banco/agência/conta? ");
    d.deleteNeedsRow = true;
    d.start = EditorStart::First;
    d.width = 760;
    d.height = 560;
    d.onBuild = [](ChildEditor& w) {
        for (const char* field : {"BANCO", "AGENCIA", "CONTA", "NOME", "DESCRICAO"})
            if (auto* e = qobject_cast<QLineEdit*>(w.editor(QLatin1String(field))))
                e->setValidator(new UpperCase(e));
        if (QWidget* code = w.editor(kBanco)) {
            code->setMaximumWidth(80);
            code->installEventFilter(new BankCodeWatcher(w));
        }
        // The list shows the contract's accounts only while the window is open.
        QPointer<Dataset> banks = w.dataset();
        // Covers a window deleted without being closed. The window is already being torn down when
        // this runs, so the handler uses a captured pointer and not the window. That pointer turns
        // null if the dataset goes first.
        QObject::connect(&w, &QObject::destroyed, [banks] {
            if (banks && banks->isFiltered())
                banks->setRowFilter({});
        });
    };
    d.onShow = [](ChildEditor& w) {
        Dataset* b = w.dataset();
        if (!b || !b->isOpen())
            return;
        const QVariantMap scope = w.scopeValues();
        // The scope is captured by value: the filter keeps testing against the contract that was
        // in hand when the window was shown.
        b->setRowFilter([scope](const Dataset& row) { return sameContract(row, scope); });
        // The current row may belong to another contract and be filtered out, so the cursor goes
        // to the first row that is left.
        b->first();
        if (QWidget* code = w.editor(kBanco))
            code->setFocus();
    };
    d.afterClose = [](ChildEditor& w) {
        // The isFiltered() test makes this and the removal on destruction harmless to each other,
        // whichever comes first.
        if (Dataset* b = w.dataset(); b && b->isFiltered())
            b->setRowFilter({});
    };
    return d;
}

ChildEditor* createBanksWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(banksDeclaration(), session, parent);
}
