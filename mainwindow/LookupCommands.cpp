#include "MainWindow.h"

#include "WindowRegistry.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "data/DM3.h"
#include "lookup/LookupDialog.h"
#include "startup/Session.h"

namespace {

// The contract field a lookup button fills, the lookup kind, and the register row to position on
// afterwards (a register dataset and its column, when the field shows it through that register).
struct LookupField {
    const char* handler;
    int kind;
    const char* field;
    bool composition; // the current composition row instead of the contract
    const char* module;
    const char* dataset;
    const char* column;
};

const LookupField kLookups[] = {
    {"SpeedButton1Click", 5, "TIPO", false, "DM2", "TblTipos", "TIPO"},
    {"SpeedButton5Click", 3, "NATUREZADESP", false, nullptr, nullptr, nullptr},
    {"SpeedButton6Click", 1, "ENTIDADE", false, nullptr, nullptr, nullptr},
    {"SpeedButton7Click", 2, "UNIDADENEGOCIO", false, nullptr, nullptr, nullptr},
    {"SpeedButton9Click", 9, "LOCAL", false, nullptr, nullptr, nullptr},
    {"SpeedButton10Click", 10, "MODALIDADELICITA", false, "DM3", "TblProcessos", "PROCESSO"},
    {"SpeedButton34Click", 2, "UNIDADEGESTORA", true, nullptr, nullptr, nullptr},
};

} // namespace

bool MainWindow::lookupInto(const QString& handler)
{
    for (const LookupField& l : kLookups) {
        if (handler != QLatin1String(l.handler))
            continue;
        Dataset* target = l.composition ? static_cast<Dataset*>(m_session.DM()->tblComposicao)
                                        : static_cast<Dataset*>(m_session.DM()->tblRegistros);
        if (!target || !target->isOpen() || (target->isEmpty() && !target->isEditing()))
            return false;
        const QString field = QLatin1String(l.field);
        const bool key = field == QLatin1String("ENTIDADE") || field == QLatin1String("UNIDADENEGOCIO");
        // The key before the change is noted, so the change can be followed through the records.
        if (key && beforeKeyLookup)
            beforeKeyLookup();
        // The slot starts as the field's value, so closing the dialog leaves the field as it was.
        const QString value = pickLookupValue(this, state(), m_session.DM()->connectionName(), l.kind, target->asString(field));
        if (!target->isEditing() && !target->edit())
            return false;
        target->setValue(field, value);
        if (l.dataset) {
            DataModule* module = QLatin1String(l.module) == QLatin1String("DM3") ? static_cast<DataModule*>(m_session.DM3())
                                                                                 : static_cast<DataModule*>(m_session.DM2());
            if (Dataset* reg = module->dataset(QLatin1String(l.dataset)); reg && reg->isOpen())
                reg->locate(QLatin1String(l.column), value);
        }
        if (key && afterKeyLookup)
            afterKeyLookup(field);
        return true;
    }
    return false;
}

void addLookupCommands(WindowRegistry& registry)
{
    for (const LookupField& l : kLookups) {
        Command c;
        c.handler = QLatin1String(l.handler);
        c.window = QStringLiteral("TForm56");
        c.run = [handler = c.handler](MainWindow& w) { w.lookupInto(handler); };
        registry.addCommand(c);
    }
}
