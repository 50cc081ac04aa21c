/*
 * Describes two windows for records belonging to a contract as data: each declaration function
 * fills a ChildEditorDeclaration with the dataset, the input fields, the list columns, the texts
 * and optional hooks. The create functions pair a freshly built declaration with the session in a
 * new ChildEditor. The lambdas receive the session or the window as an argument, so filling a
 * declaration touches no dataset.
 */
#include "ApostilleWindows.h"

#include "ChildEditor.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "startup/Session.h"

#include <QHBoxLayout>
#include <QWidget>

namespace {

// A four-digit year needs no more room: its cell stops growing and the row keeps to the left.
void keepNarrow(QWidget* edit, int width)
{
    // Quietly does nothing without an edit, a parent widget or a parent layout, so a hook may pass
    // on whatever editor() returned.
    if (!edit || !edit->parentWidget() || !edit->parentWidget()->layout())
        return;
    // This only caps the edit; the steps below deal with the width its cell would still claim in
    // the row.
    edit->setMaximumWidth(width);
    const QList<QHBoxLayout*> rows = edit->parentWidget()->findChildren<QHBoxLayout*>();
    // Looks for the row holding a cell layout that directly contains the edit. Items that are
    // plain widgets or spacers give a null layout() and are skipped.
    for (QHBoxLayout* row : rows) {
        for (int i = 0; i < row->count(); ++i) {
            QLayout* cell = row->itemAt(i)->layout();
            if (!cell || cell->indexOf(edit) < 0)
                continue;
            // AlignLeft is needed because Qt centres a widget narrower than its layout cell.
            // Taking the cell's stretch away and adding a stretch at the end of the row sends the
            // spare width there.
            cell->setAlignment(edit, Qt::AlignLeft);
            row->setStretch(i, 0);
            row->addStretch(1);
            return;
        }
    }
}

} // namespace

// The key, the first focus and the narrowed edit all refer to REFERENTE, so renaming that field
// means changing each of them along with the field and column lists.
ChildEditorDeclaration apostillesDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm96");
    d.caption = QStringLiteral("Apostilamento");
    d.title = QStringLiteral("CADASTRAMENTO DE APOSTILAMENTO");
    // Resolved from the session passed in, so the declaration itself holds no dataset pointer.
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblApostilamento; };
    // The STATUS captions and the codes E, C and V are parallel lists: the first caption goes with
    // E, the second with C, the third with V. Reordering one list alone would change the meaning
    // of stored rows.
    d.fields = {
        EditorField::text(QStringLiteral("REFERENTE"), QStringLiteral("Referência")),
        EditorField::date(QStringLiteral("DATA"), QStringLiteral("Data")).besidePrevious(),
        EditorField::text(QStringLiteral("NUMERO"), QStringLiteral("Número")),
        EditorField::text(QStringLiteral("EMPENHO"), QStringLiteral("Nº empenho")).besidePrevious(),
        EditorField::number(QStringLiteral("VALOR"), QStringLiteral("Valor")).withDecimals(2).besidePrevious(),
        EditorField::radio(QStringLiteral("STATUS"), QStringLiteral("Tipo"),
                           {QStringLiteral("Empenho de dotação orçamentária suplementar até o limite do seu valor corrigido"),
                            QStringLiteral("Compensação ou penalização financeira decorrente das condições de pagamento"),
                            QStringLiteral("Variação do valor contratual decorrente de reajuste previsto no contrato")},
                           {QStringLiteral("E"), QStringLiteral("C"), QStringLiteral("V")}, 1),
        EditorField::richText(QStringLiteral("OBSERVA"), QStringLiteral("Observação")),
    };
    // The list shows DSTATUS, while the form edits the one-letter STATUS.
    d.columns = {{QStringLiteral("REFERENTE"), QStringLiteral("Ref")},
                 {QStringLiteral("DATA"), QStringLiteral("Data")},
                 {QStringLiteral("NUMERO"), QStringLiteral("Número")},
                 {QStringLiteral("EMPENHO"), QStringLiteral("Empenho")},
                 {QStringLiteral("VALOR"), QStringLiteral("Valor")},
                 {QStringLiteral("DSTATUS"), QStringLiteral("Descrição")}};
    d.editPage = QStringLiteral("Cadastramento de apostilamento");
    d.listPage = QStringLiteral("Apostilamentos cadastrados");
    // A new row starts with E, the code of the first radio option.
    d.newValues = {{QStringLiteral("STATUS"), QStringLiteral("E")}};
    d.todayFields = {QStringLiteral("DATA")};
    d.focusAfterNew = QStringLiteral("REFERENTE");
    d.keyField = QStringLiteral("REFERENTE");
    d.keyRefillAlways = true;
    d.deleteQuestion = QStringLiteral("Vai excluir este apostilamento");
    d.height = 660;
    d.onBuild = [](ChildEditor& w) { keepNarrow(w.editor(QStringLiteral("REFERENTE")), 90); };
    // The format is set on the dataset, not on a widget of this window, so it belongs to the
    // dataset the session shares. Two decimals match the VALOR edit.
    d.onShow = [](ChildEditor& w) {
        if (Dataset* rows = w.dataset())
            rows->setDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("#,###,###,##0.00"));
    };
    return d;
}

// The window comes back as a raw pointer; when no parent is given, deleting it is up to the
// caller.
ChildEditor* createApostillesWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(apostillesDeclaration(), session, parent);
}

// Needs no hooks and no preset values beyond today's date. DATA is the key, the field filled with
// today and the first focus at once.
ChildEditorDeclaration solutionsDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm105");
    d.caption = QStringLiteral("Registra soluções sobre pendências do contrato");
    d.title = QStringLiteral("REGISTRO DE SOLUÇÕES DE PENDÊNCIAS DO CONTRATO");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblRegistraSolucao; };
    // The two validity dates share a row through besidePrevious(), which ties each such field to
    // the one declared just before it; the order of this list is therefore the layout.
    d.fields = {
        EditorField::date(QStringLiteral("DATA"), QStringLiteral("Data")),
        EditorField::text(QStringLiteral("SOLUCAO"), QStringLiteral("Solução")).besidePrevious(),
        EditorField::date(QStringLiteral("DATADE"), QStringLiteral("Validade de")),
        EditorField::date(QStringLiteral("DATAATE"), QStringLiteral("validade até")).besidePrevious(),
        EditorField::richText(QStringLiteral("OBSERVACAO"), QStringLiteral("Observações")),
    };
    d.columns = {{QStringLiteral("DATA"), QStringLiteral("Data")},
                 {QStringLiteral("SOLUCAO"), QStringLiteral("Solução")},
                 {QStringLiteral("DATADE"), QStringLiteral("Validade de")},
                 {QStringLiteral("DATAATE"), QStringLiteral("Validade até")}};
    d.editPage = QStringLiteral("Cadastramento da solução");
    d.listPage = QStringLiteral("Soluções cadastradas");
    d.todayFields = {QStringLiteral("DATA")};
    d.focusAfterNew = QStringLiteral("DATA");
    d.keyField = QStringLiteral("DATA");
    d.deleteNeedsRow = true;
    d.deleteQuestion = QStringLiteral("Vai excluir este registro");
    return d;
}

ChildEditor* createSolutionsWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(solutionsDeclaration(), session, parent);
}
