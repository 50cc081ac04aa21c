/*
 * Sets up the tender datasets in one constructor, with their keys, required fields, masks and
 * formats. The datasets narrow step by step through parameters: lots and participants follow
 * NUMERO, the products of a lot follow NUMERO and LOTE, and bids follow NUMERO and ENTIDADE. Those
 * parameters therefore decide which rows a detail dataset holds, while tenders and modalities are
 * read whole.
 */
#include "DM3.h"

#include "RegisterFields.h"
#include "values/Formats.h"

namespace {

// Shared by the three datasets that show a VALOR here, so the same amount appears with three
// decimals in each of them.
const QString kUnitValueFormat = QStringLiteral("###,##0.000");

// Serves as key and as required list for both datasets over LOTEENTIDADE, so a change here reaches
// both. As VINCULO is part of it, bids that differ only in VINCULO are separate rows.
QStringList bidKey()
{
    return {QStringLiteral("VINCULO"), QStringLiteral("ENTIDADE"), QStringLiteral("NUMERO"), QStringLiteral("LOTE"),
            QStringLiteral("PRODUTO")};
}

void requireAll(TableDataset* t, const QStringList& fields)
{
    for (const QString& f : fields)
        t->setRequired(f);
}

void maskDates(TableDataset* t, const QStringList& fields)
{
    for (const QString& f : fields)
        t->setEditMask(f, Formats::inputMask(QStringLiteral("!99/99/0000;1;_")));
}

} // namespace

TDM3::TDM3(QObject* parent)
    : DataModule(QStringLiteral("DM3"), parent)
{
    const QString numero = QStringLiteral("NUMERO");
    const QString lote = QStringLiteral("LOTE");
    const QString entidade = QStringLiteral("ENTIDADE");
    const QString bidOrder = QStringLiteral("VINCULO, ENTIDADE, NUMERO, LOTE, PRODUTO");

    TableDataset* tenders = addTable(QStringLiteral("TblLicitacoes"), QStringLiteral("dsLicitacoes"),
                                     QStringLiteral("LICITACAO"), {numero}, {}, QStringLiteral("NUMERO"));
    requireAll(tenders, {numero});
    maskDates(tenders, {QStringLiteral("DTFINALIZA"), QStringLiteral("DATA")});

    TableDataset* lots = addTable(QStringLiteral("TblDataLicita"), QStringLiteral("dsdataLicita"),
                                  QStringLiteral("DATALICITA"), {numero, lote}, {numero},
                                  QStringLiteral("NUMERO, LOTE, DATA"));
    requireAll(lots, {numero, lote});
    maskDates(lots, {QStringLiteral("DATA")});
    lots->setDisplayFormat(QStringLiteral("DATA"), QStringLiteral("dd/mm/yyy"));
    lots->setDisplayFormat(QStringLiteral("HORA"), QStringLiteral("HH:mm"));
    lots->setEditMask(QStringLiteral("HORA"), Formats::inputMask(QStringLiteral("!90:00;1;_")));

    // The data source names of the two product datasets are crossed, as the windows know them.
    TableDataset* products = addTable(QStringLiteral("TblLotesLicita"), QStringLiteral("DsLoteEntidade"),
                                      QStringLiteral("LOTELICITA"), {numero, lote, QStringLiteral("PRODUTO")},
                                      {numero, lote}, QStringLiteral("NUMERO, LOTE, PRODUTO"));
    requireAll(products, {numero, lote, QStringLiteral("PRODUTO")});
    products->setDisplayFormat(QStringLiteral("VALOR"), kUnitValueFormat);
    declareLoteLicitaFields(*products);
    // The calculation is given the dataset alone, without a connection, so the handler has nothing
    // to capture.
    products->onCalcFields = [](Dataset& d) { calcLoteLicita(d); };

    TableDataset* bids = addTable(QStringLiteral("TblLotesEntida"), QStringLiteral("dsLotesLicita"),
                                  QStringLiteral("LOTEENTIDADE"), bidKey(), {numero, entidade}, bidOrder);
    requireAll(bids, bidKey());
    bids->setDisplayFormat(QStringLiteral("VALOR"), kUnitValueFormat);
    declareLoteEntidadeFields(*bids);
    bids->onCalcFields = [](Dataset& d) { calcLoteEntidade(d); };

    // A second dataset over LOTEENTIDADE, without a filter: it reaches the bids of all tenders and
    // participants, where TblLotesEntida is held to one entity in one tender. No calculated fields
    // are installed on it.
    TableDataset* allBids = addTable(QStringLiteral("TblLotesEntidade2"), QStringLiteral("DsLotesEntidade2"),
                                     QStringLiteral("LOTEENTIDADE"), bidKey(), {}, bidOrder);
    requireAll(allBids, bidKey());
    allBids->setDisplayFormat(QStringLiteral("VALOR"), kUnitValueFormat);

    // VINCULO only sorts this list and is not part of the key, unlike in the bids.
    TableDataset* participants = addTable(QStringLiteral("TblEntidadeLicita"), QStringLiteral("dsEntidaLicita"),
                                          QStringLiteral("ENTIDADELICITA"), {entidade, numero}, {numero},
                                          QStringLiteral("VINCULO, ENTIDADE"));
    requireAll(participants, {entidade, numero});

    TableDataset* modalities = addTable(QStringLiteral("TblProcessos"), QStringLiteral("DsProcessos"),
                                        QStringLiteral("PROCESSO"), {QStringLiteral("PROCESSO")}, {},
                                        QStringLiteral("PROCESSO"));
    requireAll(modalities, {QStringLiteral("PROCESSO")});
}
