#pragma once

#include "editors/ChildEditorDeclaration.h"

class QWidget;
class Session;

// "Cadastramento de produtos do lote": the products of the tender and lot in hand in the tender
// module, a child-record editor over its lot-product dataset. The award fields only show.
ChildEditorDeclaration lotProductsDeclaration();

// Shows the editor modally for the tender module's current tender and lot.
void editLotProducts(Session& session, QWidget* parent);
