/*
 * Declares three contract editors: evaluations, fines and the programming of adjustments. Each
 * declaration names its dataset, fields and list columns, and a build hook adds what the
 * declaration alone does not express, such as a limit, a note or an input mask. The programming
 * window also gets an event filter on its indicator: it remembers the value on entry, and on exit
 * posts a changed one at once. If the post is refused, the edit is cancelled and the dataset is
 * moved back to the remembered indicator.
 */
#include "EvaluationFineWindows.h"

#include "ChildEditor.h"
#include "Prompter.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "db/Dataset.h"
#include "numedit/DBNumEdit.h"
#include "startup/ErrorTranslation.h"
#include "startup/Session.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

namespace {

const QString kData = QStringLiteral("DATA");
const QString kIndicador = QStringLiteral("INDICADOR");
const QString kMesAno = QStringLiteral("MESANO");

// The programming window's indicator: a change of a stored row's indicator is stored at once; a
// second row of the same indicator is refused and the window goes back to the remembered one.
class IndicatorWatcher : public QObject {
public:
    // Owned by the window, so the filter and its reference go away together with it.
    explicit IndicatorWatcher(ChildEditor& w)
        : QObject(&w)
        , m_window(w)
    {
    }

protected:
    // Works in two halves: entering the control records the indicator of the current row, leaving
    // it delivers the event and then compares. Other events pass through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            Dataset* d = m_window.dataset();
            // A closed or empty dataset leaves an empty memory, which left() takes as no earlier
            // indicator to compare with.
            m_remembered = d && d->isOpen() && !d->isEmpty() ? d->asString(kIndicador) : QString();
            return false;
        }
        // A message shown by left() can take the focus and cause another exit; while busy such an
        // event goes to the control as usual and does not start a second post.
        if (event->type() != QEvent::FocusOut || m_busy)
            return false;
        // The control writes its choice first; the rule then sees it.
        watched->event(event);
        left();
        // The control has already had this event through the direct call, so passing it on would
        // make it handle the exit twice.
        return true;
    }

private:
    void left()
    {
        Dataset* d = m_window.dataset();
        // Without a pending edit there is no change to store.
        if (!d || !d->isOpen() || !d->isEditing())
            return;
        const QString now = d->asString(kIndicador);
        // Kept in a local because a message box may return the focus to the control, and that
        // entry overwrites m_remembered before the recovery below has finished.
        const QString before = m_remembered;
        m_remembered = now;
        // An unchanged indicator needs no post. A row that had none on entry, such as a new one,
        // is not posted here either and waits for the ordinary save.
        if (now == before || before.isEmpty())
            return;
        m_busy = true;
        // The database decides whether the indicator is repeated: changing A to B fails with a
        // duplicate key when the contract already has a row for B. The error is copied before the
        // cancel and the search that follow.
        if (!d->post(Dataset::ErrorPolicy::Quiet)) {
            const DatasetError error = d->lastError();
            if (error.kind == DatasetError::Kind::DuplicateKey) {
                m_window.prompter()->information(QStringLiteral("Indicador para o contrato já cadastrado"));
            } else if (error.isError()) {
                // Anything else is not a repeated indicator: say what it was.
                m_window.prompter()->error(translateError(error));
            }
            // The refused edit has to be dropped before the dataset moves. The search then makes
            // the row with the earlier indicator current again, so in the example above the window
            // returns to A.
            d->cancel();
            d->locate(kIndicador, before);
            m_remembered = before;
        }
        // The row was being edited when the control was left, so it is put back into editing after
        // the post or the cancel and the user can go on to the next field.
        d->edit();
        m_busy = false;
    }

    ChildEditor& m_window;
    // The indicator as of the last entry or the last change handled; it is the value a refused
    // change goes back to.
    QString m_remembered;
    // Set from the post until editing resumes, so that focus changes in between do not call left()
    // again.
    bool m_busy = false;
};

} // namespace

// The evaluation date is at once the key, the unique field, the field filled with today's date and
// the one focused in a new row, so these settings should change together.
ChildEditorDeclaration evaluationsDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm20");
    d.caption = QStringLiteral("Avaliação do Contrato");
    d.title = QStringLiteral("AVALIAÇÃO DO CONTRATO");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblAnalise; };
    d.fields = {
        EditorField::date(kData, QStringLiteral("Data da avaliação")),
        EditorField::number(QStringLiteral("NOTA"), QStringLiteral("Nota")).withDecimals(2).besidePrevious(),
        EditorField::richText(QStringLiteral("PTOSFORTES"), QStringLiteral("Pontos fortes")),
        EditorField::richText(QStringLiteral("PTOSFRACOS"), QStringLiteral("Pontos fracos")).besidePrevious(),
        EditorField::richText(QStringLiteral("OPORTUNIDADES"), QStringLiteral("Oportunidades")),
        EditorField::richText(QStringLiteral("AMEACAS"), QStringLiteral("Ameaças")).besidePrevious(),
        EditorField::richText(QStringLiteral("COMENTARIOS"), QStringLiteral("Comentários")),
    };
    d.columns = {{kData, QStringLiteral("Data")}, {QStringLiteral("NOTA"), QStringLiteral("Nota")}};
    d.todayFields = {kData};
    d.focusAfterNew = kData;
    d.keyField = kData;
    d.uniqueField = kData;
    d.deleteQuestion = QStringLiteral("Vai excluir esta análise");
    d.postBeforeDelete = true;
    d.start = EditorStart::Last;
    d.width = 1000;
    d.height = 660;
    d.onBuild = [](ChildEditor& w) {
        // The upper limit is set on the control, not on the dataset, and applies only if the
        // editor for NOTA is the numeric one.
        if (auto* nota = qobject_cast<TXDBNumEdit*>(w.editor(QStringLiteral("NOTA"))))
            nota->setMaxValue(100);
    };
    return d;
}

ChildEditor* createEvaluationsWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(evaluationsDeclaration(), session, parent);
}

ChildEditorDeclaration finesDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm31");
    d.caption = QStringLiteral("Entrada de multas contratuais");
    d.title = QStringLiteral("ENTRADA DE MULTAS CONTRATUAIS");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->TblMultas; };
    d.editPage = QStringLiteral("Cadastramento de multa");
    d.listPage = QStringLiteral("Multas cadastradas");
    d.fields = {
        EditorField::date(kData, QStringLiteral("Data da multa")),
        EditorField::number(QStringLiteral("VALOR"), QStringLiteral("Valor")).withDecimals(2).besidePrevious(),
        EditorField::date(QStringLiteral("DTPAGA"), QStringLiteral("Data  Pagto")).besidePrevious(),
        EditorField::richText(QStringLiteral("OBSERVA"), QStringLiteral("Observações")),
    };
    d.columns = {{kData, QStringLiteral("Data")},
                 {QStringLiteral("VALOR"), QStringLiteral("Valor")},
                 {QStringLiteral("DTPAGA"), QStringLiteral("Dt Pagto")}};
    d.todayFields = {kData};
    d.focusAfterNew = kData;
    // Unlike the evaluations, the fines declare no unique field beside the key.
    d.keyField = kData;
    d.deleteQuestion = QStringLiteral("Vai excluir esta multa");
    // An empty text lets the deletion go ahead and any other text is the reason for refusing it.
    // The payment date decides: a fine without one is open and may be deleted, a paid one may not.
    d.deleteRefusal = [](ChildEditor& w) {
        Dataset* fines = w.dataset();
        if (fines->isNull(QStringLiteral("DTPAGA")))
            return QString();
        return QStringLiteral("Status de paga.Multa não pode ser excluída!");
    };
    d.start = EditorStart::Last;
    d.height = 600;
    d.onBuild = [](ChildEditor& w) {
        if (Dataset* fines = w.dataset())
            fines->setDisplayFormat(QStringLiteral("VALOR"), QStringLiteral("#,###,###,##0.00"));
        // The contract row carries its currency's symbol.
        auto* symbol = new QLabel(w.session().DM()->tblRegistros->asString(QStringLiteral("SIMBOLO")), &w);
        symbol->setObjectName(QStringLiteral("Simbolo"));
        w.besideEditor(QStringLiteral("VALOR"), {symbol}, {});
        // Beside the payment date: what an empty one means.
        auto* note = new QLabel(QStringLiteral("(esta data em branco significa que a multa está em aberto)"), &w);
        note->setObjectName(QStringLiteral("NotaDataPagto"));
        w.besideEditor(QStringLiteral("DTPAGA"), {}, {note});
    };
    return d;
}

ChildEditor* createFinesWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(finesDeclaration(), session, parent);
}

// No key or unique field is declared here. A repeated indicator comes to light when the row is
// posted, which IndicatorWatcher does as soon as a changed indicator is left.
ChildEditorDeclaration adjustmentProgrammingDeclaration()
{
    ChildEditorDeclaration d;
    d.formName = QStringLiteral("TForm43");
    d.caption = QStringLiteral("Registra indicadores e programa reajustes do contrato");
    d.title = QStringLiteral("PROGRAMAÇÃO DE REAJUSTES");
    d.dataset = [](Session& s) -> Dataset* { return s.DM()->tblIndicaContrato; };
    // The choices come from the indicator table of the second data module, while the chosen value
    // is stored in the contract's own row under the same field name.
    d.fields = {
        EditorField::lookup(kIndicador, QStringLiteral("Indicador que será utilizado"),
                            [](Session& s) -> Dataset* { return s.DM2()->table(QStringLiteral("tblIndicadores")); },
                            kIndicador),
        EditorField::text(kMesAno, QStringLiteral("Dia/Mês")).besidePrevious(),
    };
    d.columns = {{kIndicador, QStringLiteral("Indicador")}, {kMesAno, QStringLiteral("Dia/Mês")}};
    d.deleteQuestion = QStringLiteral("Vai excluir este indicador do contrato");
    d.deleteNeedsRow = true;
    d.start = EditorStart::Keep;
    d.width = 760;
    d.height = 520;
    d.onBuild = [](ChildEditor& w) {
        if (QWidget* indicator = w.editor(kIndicador)) {
            // Needs no delete, since the window passed to the watcher is its parent.
            indicator->installEventFilter(new IndicatorWatcher(w));
            indicator->setMinimumWidth(220);
        }
        if (auto* day = qobject_cast<QLineEdit*>(w.editor(kMesAno))) {
            // The mask takes digits only and keeps the slash in place, showing an underscore for
            // each open position. Qt leaves those underscores out of text().
            day->setInputMask(QStringLiteral("99/99;_"));
            day->setMaximumWidth(80);
            // A cleared mask leaves only its separator: that is no day at all.
            QObject::connect(day, &QLineEdit::editingFinished, &w, [&w, day] {
                Dataset* programming = w.dataset();
                if (day->text().trimmed() == QLatin1String("/") && programming && programming->isEditing()
                    && !programming->isNull(kMesAno))
                    programming->setValue(kMesAno, QVariant());
            });
        }
    };
    return d;
}

ChildEditor* createAdjustmentProgrammingWindow(Session& session, QWidget* parent)
{
    return new ChildEditor(adjustmentProgrammingDeclaration(), session, parent);
}
