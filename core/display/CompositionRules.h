#pragma once

#include <QString>
#include <QVariant>

class Dataset;

// Rules of the composition panel (the contract value by managing unit, COMPOSICAO2 rows).

struct CompositionContract {
    QVariant ano;
    QString contrato;
    QString entidade;
    QString unidadeNegocio;
};

// "Nova": a row with the contract's key, its business unit as managing unit and the item "N/I".
bool newCompositionRow(Dataset& composicao, const CompositionContract& contract);

// "Fecha": a row being edited or inserted takes the contract's key and is stored. Nothing else is
// written: no empty row is begun, and while the contract is locked a pending row is dropped
// instead. True when nothing failed.
bool closeComposition(Dataset& composicao, const CompositionContract& contract, bool contractLocked);
