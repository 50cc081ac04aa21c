/*
 * Small steps on the main window that read or change the contract row, the shared state or one
 * dataset, and then return. Several of them start from contractRow, which hands out the contract
 * dataset only while it is open and holds a row, so with no contract on screen they do nothing or
 * answer false. takeContractKey copies the row's key into the shared state, and positionEntities
 * later reads the entity from there, so the key has to be taken first for the entity list to land
 * on the contract in hand.
 */
#include "MainWindow.h"

#include "ContractPage.h"
#include "data/DM.h"
#include "data/DM2.h"
#include "display/RegisterFilters.h"
#include "startup/Session.h"

#include <QStackedWidget>

namespace {
Dataset* contractRow(Session& session)
{
    Dataset* r = session.DM()->tblRegistros;
    return r && r->isOpen() && !r->isEmpty() ? r : nullptr;
}
}

void MainWindow::refreshDisplay()
{
    m_display->senaforo();
}

void MainWindow::reopenDetails()
{
    m_display->AbreDetalhesContrato();
}

void MainWindow::recomputeNotes()
{
    m_display->CalculaTotaisEmpenho();
}

void MainWindow::filterUserUnits()
{
    FiltraUnidadesUsuario(*m_session.DM2(), state().UsuarioNome);
}

void MainWindow::showEditPage()
{
    m_notebook->setCurrentIndex(1);
}

void MainWindow::takeContractKey()
{
    // Without a row the state keeps the key it already had.
    if (Dataset* r = contractRow(m_session)) {
        state().AnoAtual = int(r->asInteger(QStringLiteral("ANO")));
        state().ContratoAtual = r->asString(QStringLiteral("CONTRATO"));
        state().EntidadeAtual = r->asString(QStringLiteral("ENTIDADE"));
    }
}

void MainWindow::postContract()
{
    if (Dataset* r = contractRow(m_session); r && r->isModified())
        r->post(Dataset::ErrorPolicy::Quiet);
}

bool MainWindow::contractKeyComplete() const
{
    Dataset* r = contractRow(m_session);
    // The year is tested for null and the two texts for emptiness, so a year of 0 counts as filled
    // in.
    return r && !r->isNull(QStringLiteral("ANO")) && !r->asString(QStringLiteral("CONTRATO")).isEmpty()
        && !r->asString(QStringLiteral("ENTIDADE")).isEmpty();
}

bool MainWindow::hasEntities() const
{
    Dataset* e = m_session.DM2()->dataset(QStringLiteral("TblEntidades"));
    return e && e->isOpen() && !e->isEmpty();
}

void MainWindow::positionEntities()
{
    auto* e = qobject_cast<TableDataset*>(m_session.DM2()->dataset(QStringLiteral("TblEntidades")));
    if (!e)
        return;
    // Closed first so that the new filter and order apply at reopening. The filter is cleared
    // because a narrower one could hide the entity that locate looks for.
    e->close();
    e->setFilter(QString());
    e->setOrderBy(QStringLiteral("ENTIDADE"));
    if (e->open(Dataset::ErrorPolicy::Quiet))
        e->locate(QStringLiteral("ENTIDADE"), state().EntidadeAtual);
}

bool MainWindow::ensureMailParameters()
{
    Dataset* r = contractRow(m_session);
    Dataset* p = m_session.DM()->tblParametriza;
    if (!r || !p)
        return false;
    if (!p->isOpen())
        p->open(Dataset::ErrorPolicy::Quiet);
    // An existing row is left as it is. Only an empty table gets a new one, filed under the
    // contract's key with the ten flags at "N".
    if (!p->isEmpty())
        return true;
    if (!p->append())
        return false;
    for (const char* key : {"ANO", "ENTIDADE", "CONTRATO"})
        p->setValue(QLatin1String(key), r->value(QLatin1String(key)));
    for (const char* flag : {"TERMINOCONTRATO", "TERMINOADITIVO", "LIMITEEVENTO", "REAJUSTECONTRATO", "DOCUMENTOPENDENTE",
                             "PRAZORECURSO", "PAGTONF", "ENTREGANF", "RESULTADOAVALIA", "GARANTIAVENCE"})
        p->setValue(QLatin1String(flag), QStringLiteral("N"));
    // Without its row the window would have nothing to edit.
    return p->post();
}

void MainWindow::reopenTotals(const QString& table)
{
    Dataset* r = contractRow(m_session);
    auto* q = qobject_cast<QueryDataset*>(m_session.DM()->qTotal);
    if (!r || !q)
        return;
    q->close();
    // The table is one of the program's own names, never the user's text.
    q->setSql(QStringLiteral("select sum(VALOR) as Total, count(*) as Qtd from %1 "
                             "where ANO = :ANO and CONTRATO = :CONTRATO and ENTIDADE = :ENTIDADE and VALOR > 0")
                  .arg(table));
    // Parameters follow setSql because they belong to the new text. Amounts of 100, -30 and 50
    // give Total 150 and Qtd 2, as the condition drops the negative one.
    q->setParam(QStringLiteral("ANO"), r->value(QStringLiteral("ANO")));
    q->setParam(QStringLiteral("CONTRATO"), r->value(QStringLiteral("CONTRATO")));
    q->setParam(QStringLiteral("ENTIDADE"), r->value(QStringLiteral("ENTIDADE")));
    q->open(Dataset::ErrorPolicy::Quiet);
}

bool MainWindow::takeTenderNumber()
{
    Dataset* t = m_display->qLicita();
    // A tender row with an empty NUMERO counts as no tender, and the state keeps its earlier
    // number.
    if (!t || !t->isOpen() || t->isEmpty() || t->asString(QStringLiteral("NUMERO")).isEmpty())
        return false;
    state().LicitacaoAtual = t->asString(QStringLiteral("NUMERO"));
    return true;
}
