#pragma once

#include "ChildEditorDeclaration.h"

#include <QVariant>
#include <functional>

class ChildEditor;
class QWidget;
class Session;

// A contract's product lines and their requests and supplies
// ------------------------------------------------------------
// "Registra produtos para fornecimento no contrato" (TForm129) edits DM's TblProdContrato on the
// contract in hand (the shared state's AnoAtual, ContratoAtual, EntidadeAtual); "Registro de
// Produtos Solicitados / Fornecidos" (TForm130) edits DM's TblSolicProd on the line whose
// REGPRODUTO the first window hands it (its RegProdutoAtual). A product code is chosen through
// the picker and handed back in the shared state's ProdutoEscolhido.

ChildEditorDeclaration contractProductsDeclaration();
// `openRequests` opens the requests window over `parent` for the line in hand; without it the
// window opens createProductRequestsWindow itself.
ChildEditor* createContractProductsWindow(Session& session, QWidget* parent = nullptr,
                                          std::function<void(QWidget* parent, const QVariant& regProduto)> openRequests = {});

ChildEditorDeclaration productRequestsDeclaration(const QVariant& regProduto);
ChildEditor* createProductRequestsWindow(Session& session, const QVariant& regProduto, QWidget* parent = nullptr);

namespace ContractProductsWindow {
// "Imprimir" of the print panel: the contract's lines, all or those with something left to
// request, on the screen preview.
bool printLines(ChildEditor& window, bool onlyRemainder);
} // namespace ContractProductsWindow
