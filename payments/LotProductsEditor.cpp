/*
 * Edits the products of one lot of a tender, over TblLotesLicita in DM3. The tender number and lot
 * come from the current rows of TblLicitacoes and TblDataLicita, and serve both as the scope of
 * the rows and as the heading of the window. Those two datasets should therefore be open on the
 * wanted rows before editLotProducts is called, and stay there until it returns.
 */
#include "LotProductsEditor.h"
#include "readonly/ReadOnlyLook.h"

#include "data/DM3.h"
#include "db/Dataset.h"
#include "editors/ChildEditor.h"
#include "numedit/DBNumEdit.h"
#include "startup/Session.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Gives an empty string when the module has no such dataset or it is closed, so callers need no
// check of their own. They cannot tell that case from a blank field.
QString current(Session& s, const QString& dataset, const QString& field)
{
    Dataset* d = s.DM3()->dataset(dataset);
    return d && d->isOpen() ? d->asString(field) : QString();
}

QString tender(Session& s)
{
    return current(s, QStringLiteral("TblLicitacoes"), QStringLiteral("NUMERO"));
}

QString lot(Session& s)
{
    return current(s, QStringLiteral("TblDataLicita"), QStringLiteral("LOTE"));
}

} // namespace

ChildEditorDeclaration lotProductsDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm100");
    d.caption = QStringLiteral("Cadastramento de produtos do lote");
    d.title = QStringLiteral("CADASTRAMENTO DE PRODUTOS DO LOTE");
    d.dataset = [](Session& s) { return s.DM3()->dataset(QStringLiteral("TblLotesLicita")); };
    // The scope holds functions, so number and lot are read from the module when the editor asks
    // for them, not when this declaration is made.
    d.scope = {{QStringLiteral("NUMERO"), [](Session& s) { return QVariant(tender(s)); }},
               {QStringLiteral("LOTE"), [](Session& s) { return QVariant(lot(s)); }}};
    // The rows belong to a tender and not to a contract, so the usual heading is turned off and
    // onBuild inserts one with number and lot.
    d.contractHeader = false;
    d.fields = {EditorField::text(QStringLiteral("PRODUTO"), QStringLiteral("Produto")),
                EditorField::richText(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")),
                EditorField::text(QStringLiteral("UNIDADE"), QStringLiteral("Unidade")),
                EditorField::number(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade")).withDecimals(2).besidePrevious(),
                EditorField::number(QStringLiteral("VALOR"), QStringLiteral("Valor unitário")).withDecimals(2),
                EditorField::readOnly(QStringLiteral("ENTIDADE"), QStringLiteral("Entidade")).besidePrevious(),
                EditorField::number(QStringLiteral("TOTAL"), QStringLiteral("Total")).withDecimals(2).besidePrevious()};
    d.columns = {{QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 40},
                 {QStringLiteral("UNIDADE"), QStringLiteral("Unid")},
                 {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtdade")},
                 {QStringLiteral("VALOR"), QStringLiteral("Valor")},
                 {QStringLiteral("TOTAL"), QStringLiteral("TOTAL")}};
    // FORNECIDO has no field or column in this window, so a new product gets its 0 from here.
    // VALOR cannot be typed, so it too needs a starting value.
    d.newValues = {{QStringLiteral("FORNECIDO"), 0}, {QStringLiteral("VALOR"), 0}};
    d.focusAfterNew = QStringLiteral("PRODUTO");
    d.keyField = QStringLiteral("PRODUTO");
    d.deleteButtonText = QStringLiteral("Excluir");
    d.deleteQuestion = QStringLiteral("Deseja excluir este produto do lote ?");
    d.deleteNeedsRow = true;
    d.start = EditorStart::First;
    d.width = 860;
    d.height = 620;
    d.onBuild = [](ChildEditor& e) {
        // The award's fields are filled by the award only: shown on yellow.
        for (const char* field : {"VALOR", "ENTIDADE", "TOTAL"})
            if (QWidget* w = e.editor(QString::fromLatin1(field))) {
                w->setStyleSheet(QStringLiteral("background-color: #ffff99;"));
                w->setFocusPolicy(Qt::NoFocus);
                // VALOR and TOTAL are numeric editors and also need their data and button locked.
                // ENTIDADE is declared read-only in the field list, so colour and focus are enough
                // for it.
                if (auto* number = qobject_cast<TXDBNumEdit*>(w)) {
                    number->setDataReadOnly(true);
                    number->setEnabledBtn(false);
                }
            }
        Session& s = e.session();
        auto* head = new QHBoxLayout;
        // The heading is plain text read once at this point. It is not bound to the datasets and
        // would not follow a move to another lot.
        auto* numero = new QLineEdit(tender(s), &e);
        numero->setObjectName(QStringLiteral("Numero"));
        ReadOnlyLook::apply(numero);
        auto* lote = new QLineEdit(lot(s), &e);
        lote->setObjectName(QStringLiteral("Lote"));
        ReadOnlyLook::apply(lote);
        head->addWidget(new QLabel(QStringLiteral("Número"), &e));
        head->addWidget(numero, 2);
        head->addWidget(new QLabel(QStringLiteral("Lote"), &e));
        head->addWidget(lote, 1);
        head->addStretch(2);
        // Inserting at a position needs a box layout, hence the cast. Index 1 places the heading
        // after the first item of the editor.
        if (auto* root = qobject_cast<QBoxLayout*>(e.layout()))
            root->insertLayout(1, head);
        QPushButton* registra = e.addButton(QStringLiteral("Registra"), QStringLiteral("Registra"));
        QObject::connect(registra, &QPushButton::clicked, &e, [&e] { e.storePending(); });
    };
    return d;
}

// The window lives on the stack and exec() blocks until it closes, so `session` has to outlive
// only this call and nothing is left for the caller to delete.
void editLotProducts(Session& session, QWidget* parent)
{
    ChildEditor window(lotProductsDeclaration(), session, parent);
    window.exec();
}
