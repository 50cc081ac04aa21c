#pragma once

#include "RegisterDeclaration.h"

class CadastroPadrao;
class DataModule;
class ProductSearchList;
class QWidget;
struct SharedState;

// "Cadastramento de produtos" (TForm127): the register of the catalogue (DM2's TblProdutos) with
// the search panel "CONSULTA DINÂMICA" in place of the register's grid and the edit panel
// "INCLUSÃO E ALTERAÇÃO DE PRODUTO". A code changed while contract lines use it moves with them;
// a code that contract lines use cannot be deleted; closing stores a pending change.
RegisterDeclaration productCatalogueDeclaration();

// The window on DM2; `state` carries ProdutoEscolhido for "Mostra".
CadastroPadrao* createProductCatalogue(DataModule* dm2, SharedState* state, QWidget* parent = nullptr);

namespace ProductCatalogue {
// The search panel of the window.
ProductSearchList* searchList(CadastroPadrao& window);
// Runs the search, puts the list on the catalogue's current product and that product in edit.
void search(CadastroPadrao& window);
// "Mostra": the picker over the catalogue; the catalogue then shows the chosen product (or the
// same one when nothing was chosen).
void show(CadastroPadrao& window);
// "Relação de produtos": the rows of the search on the screen preview.
bool printList(CadastroPadrao& window);
} // namespace ProductCatalogue
