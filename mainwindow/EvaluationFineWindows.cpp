#include "WindowRegistry.h"

#include "ChildEditor.h"
#include "EvaluationFineWindows.h"

#include <memory>

// The evaluations, fines and adjustment programming of the contract in hand; the main window's
// commands hand the contract over before each opens.
void registerEvaluationFineWindows(WindowRegistry& r)
{
    const struct {
        const char* id;
        const char* caption;
        ChildEditor* (*create)(Session&, QWidget*);
    } editors[] = {
        {"TForm20", "Avaliação do Contrato", createEvaluationsWindow},
        {"TForm31", "Entrada de multas contratuais", createFinesWindow},
        {"TForm43", "Registra indicadores e programa reajustes do contrato", createAdjustmentProgrammingWindow},
    };
    for (const auto& e : editors) {
        auto create = e.create;
        r.setOpener(QLatin1String(e.id), [create](WindowContext& c) {
            const std::unique_ptr<ChildEditor> w(create(c.session, c.owner));
            w->exec();
        }, QString::fromUtf8(e.caption));
    }
}
