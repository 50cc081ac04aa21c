/*
 * Describes the contract resources window to ChildEditor and adds two rules about a resource's
 * name. While the window is in use, NameWatcher acts when the name field loses focus: it fills in
 * an empty name and dates the change. When the window closes, the afterClose step deletes rows
 * that still have no name. Both work on the dataset the window returns and treat a name made of
 * blanks as empty.
 */
#include "ResourcesWindow.h"

#include "ChildEditor.h"
#include "data/DM.h"
#include "db/Dataset.h"
#include "startup/Session.h"
#include "values/Clock.h"

#include <QEvent>
#include <QWidget>

namespace {

const QString kRecurso = QStringLiteral("RECURSO");

// Leaving the name: editing starts, an empty name becomes "N/A" and the change is dated.
class NameWatcher : public QObject {
public:
    explicit NameWatcher(ChildEditor& w)
        : QObject(&w)
        , m_window(w)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        // The widget handles the loss of focus first, so anything it does with the typed text at
        // that point is done before the name is looked at. Returning true below then keeps the
        // same event from being delivered a second time.
        watched->event(event);
        Dataset* d = m_window.dataset();
        // If edit() refuses, nothing is written. Once it succeeds, DATAALTERA is set even where
        // the name was left as it was, and the row stays in edit, for this filter does not post
        // it.
        if (d && d->isOpen() && d->edit()) {
            if (d->asString(kRecurso).trimmed().isEmpty())
                d->setValue(kRecurso, QStringLiteral("N/A"));
            d->setValue(QStringLiteral("DATAALTERA"), Clock::today());
        }
        return true;
    }

private:
    ChildEditor& m_window;
};

} // namespace

ChildEditorDeclaration resourcesDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm16");
    d.caption = QStringLiteral("Cadastramento de Recursos do Contrato");
    d.title = QStringLiteral("CADASTRAMENTO DE RECURSOS AO CONTRATO");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->tblRecursos; };
    d.editPage = QStringLiteral("Cadastramento de recursos");
    d.listPage = QStringLiteral("Recursos cadastrados");
    d.fields = {
        EditorField::text(kRecurso, QStringLiteral("Recurso")),
        EditorField::number(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade")).besidePrevious(),
        EditorField::choice(QStringLiteral("UNIDADE"), QStringLiteral("Unidade"),
                            {QStringLiteral("Un"), QStringLiteral("Peça"), QStringLiteral("metro"), QStringLiteral("metro2"),
                             QStringLiteral("volume"), QStringLiteral("pct"), QStringLiteral("l")})
            .besidePrevious(),
        EditorField::text(QStringLiteral("LOCAL"), QStringLiteral("Local")),
        EditorField::date(QStringLiteral("PRAZO"), QStringLiteral("Prazo entrega")),
        EditorField::date(QStringLiteral("DATA"), QStringLiteral("Dt Entrega/Receb")).besidePrevious(),
        EditorField::text(QStringLiteral("RECEBIDO"), QStringLiteral("Responsável pelo recebimento/entrega")).besidePrevious(),
        EditorField::date(QStringLiteral("DTRETIRADA"), QStringLiteral("Dt Retirada")),
        EditorField::text(QStringLiteral("RESPONSARETIRA"), QStringLiteral("Responsável pela retirada")).besidePrevious(),
        EditorField::date(QStringLiteral("DTINSPECAO"), QStringLiteral("Dt Inspeção")),
        EditorField::date(QStringLiteral("PROXINSPECAO"), QStringLiteral("Próx Inspeção")).besidePrevious(),
        EditorField::check(QStringLiteral("ALERTAINSP"), QStringLiteral("Alerta sobre inspeção")).besidePrevious(),
        EditorField::richText(QStringLiteral("DESCRICAO"), QStringLiteral("Observações")),
    };
    d.columns = {{kRecurso, QStringLiteral("Recurso")},
                 {QStringLiteral("LOCAL"), QStringLiteral("Local")},
                 {QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade")},
                 {QStringLiteral("PRAZO"), QStringLiteral("Prazo")},
                 {QStringLiteral("DATA"), QStringLiteral("Dt Entrega")},
                 {QStringLiteral("DTINSPECAO"), QStringLiteral("Dt Inspeção")},
                 {QStringLiteral("PROXINSPECAO"), QStringLiteral("Próx Inspeção")}};
    d.newValues = {{QStringLiteral("ALERTAINSP"), QStringLiteral("S")}};
    d.focusAfterNew = kRecurso;
    d.keyField = kRecurso;
    d.deleteQuestion = QStringLiteral("Vai excluir este recurso");
    d.start = EditorStart::Last;
    // The watcher is a child of the window, which deletes it along with itself. If editor() gives
    // no widget, the name goes unwatched.
    d.onBuild = [](ChildEditor& w) {
        if (QWidget* name = w.editor(kRecurso))
            name->installEventFilter(new NameWatcher(w));
    };
    // Rows without a name (left by earlier versions or other programs) are not kept.
    d.afterClose = [](ChildEditor& w) {
        Dataset* r = w.dataset();
        if (!r || !r->isOpen())
            return;
        // Goes from the last row to the first because a removal moves the later rows up. With rows
        // 1 and 2 of four nameless, it removes 2 and then 1; counting upwards, removing 1 would
        // bring the other into its place and skip it.
        for (int i = r->recordCount() - 1; i >= 0; --i) {
            if (!r->moveTo(i))
                break;
            if (r->asString(kRecurso).trimmed().isEmpty())
                r->remove(Dataset::ErrorPolicy::Quiet);
        }
        r->last();
    };
    return d;
}

ChildEditor* createResourcesWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(resourcesDeclaration(), session, parent);
}
