#include "NavigationCommands.h"

#include "ContractFilterWindow.h"
#include "ContractPage.h"
#include "MainWindow.h"
#include "Prompter.h"
#include "WindowRegistry.h"
#include "data/DM.h"
#include "display/ContractDisplay.h"
#include "navigation/ContractSummaries.h"
#include "startup/Session.h"

#include <QStackedWidget>

namespace {

enum Page { Mostra = 0, Edita = 1, Lista = 2 };

void showPage(MainWindow& w, Page page)
{
    w.Notebook1()->setCurrentIndex(page);
}

void editContract(MainWindow& w)
{
    Dataset* reg = w.session().DM()->tblRegistros;
    if (w.state().UsuarioTipo != QLatin1String("C") && reg->isOpen() && !reg->isEmpty() && !reg->isEditing())
        reg->edit();
}

Command runs(const char* handler, std::function<void(MainWindow&)> run, bool lock = false)
{
    Command c;
    c.handler = QLatin1String(handler);
    c.lockBefore = lock;
    c.run = std::move(run);
    return c;
}

} // namespace

void addNavigationCommands(WindowRegistry& r)
{
    r.setOpener(QStringLiteral("TForm21"), [](WindowContext& c) {
        ContractFilterWindow window(c.state(), c.session.DM()->connectionName(), c.owner);
        window.exec();
    }, QStringLiteral("Filtrar e localizar de contratos"));

    // "Tela de abertura"
    r.addCommand(runs("SpeedButton15Click", [](MainWindow& w) {
        w.contractPages()->summaries()->close();
        showPage(w, Mostra);
    }, true));
    // "Tela com síntese de contratos": the totals are read again every time the page is shown.
    Command summary = runs("SpeedButton16Click", [](MainWindow& w) {
        Dataset* reg = w.session().DM()->tblRegistros;
        if (!reg->isOpen() || reg->isEmpty()) {
            if (Prompter* p = Prompter::instance())
                p->information(QStringLiteral("Nenhum registro para ser apresentado!"));
            return;
        }
        w.contractPages()->summaries()->open();
        showPage(w, Lista);
    }, true);
    summary.handOver = HandOver::Key;
    r.addCommand(summary);
    // "Tela de edição"
    r.addCommand(runs("SpeedButton12Click", [](MainWindow& w) {
        w.contractPages()->summaries()->close();
        w.contractDisplay()->senaforo();
        w.contractDisplay()->CalculaTotaisEmpenho();
        w.SomenteLeitura();
        showPage(w, Edita);
    }));
    // "Editar" of the page "Mostra"
    r.addCommand(runs("sBitBtn37Click", [](MainWindow& w) {
        showPage(w, Edita);
        w.contractDisplay()->senaforo();
        w.contractDisplay()->CalculaTotaisEmpenho();
        w.SomenteLeitura();
    }));
    // "Buscar" of the page "Mostra"
    r.addCommand(runs("sBitBtn33Click", [](MainWindow& w) {
        w.LocalizaContrato();
        showPage(w, Edita);
    }));
    // "Buscar" of the pages "Edita" and "Lista"
    r.addCommand(runs("sBitBtn26Click", [](MainWindow& w) {
        w.SomenteLeitura();
        w.LocalizaContrato();
        showPage(w, Edita);
        editContract(w);
    }));
    // "Filtro / Localizador" of the page "Mostra"
    r.addCommand(runs("sBitBtn29Click", [](MainWindow& w) {
        w.FiltraContratos();
        // The records fold to their strip, so the filtered contract's data is what shows.
        w.contractPages()->SpeedButton32Click();
        showPage(w, Edita);
        editContract(w);
    }, true));
    // "Filtro / Localiza (F2)" of the pages "Edita" and "Lista": pending changes are posted and the
    // page is left locked first.
    r.addCommand(runs("sBitBtn6Click", [](MainWindow& w) {
        w.contractPages()->PermiteGravar();
        w.SomenteLeitura();
        w.FiltraContratos();
        // The records fold to their strip, so the filtered contract's data is what shows.
        w.contractPages()->SpeedButton32Click();
        showPage(w, Edita);
        editContract(w);
    }));
    // "Ver" beside the document combos of the pages "Edita" and "Mostra"
    r.addCommand(runs("sBitBtn28Click", [](MainWindow& w) { w.contractPages()->verDocumento(w.contractPages()->ComboBox1()); }));
    r.addCommand(runs("sBitBtn36Click", [](MainWindow& w) { w.contractPages()->verDocumento(w.contractPages()->ComboBox3()); }));
    // "Ver Edital" of the tenders tab
    r.addCommand(runs("sBitBtn25Click", [](MainWindow& w) { w.contractPages()->sBitBtn25Click(); }));
    // "Exporta Excel" of the page "Lista"
    r.addCommand(runs("sBitBtn50Click", [](MainWindow& w) { w.contractPages()->sBitBtn50Click(); }));
}
