#pragma once

#include "ChildEditorDeclaration.h"

#include <QString>

class ChildEditor;
class QWidget;
class Session;

// "Programação de pagamentos" (TForm48): the programmed payments of the contract in hand, each
// optionally charged to a supply/service order, with the programmed and paid totals and the
// balance of the order of the current row.
ChildEditorDeclaration programmingDeclaration();
ChildEditor* createProgrammingWindow(Session& session, QWidget* parent = nullptr);

// Recomputes the summaries (the contract's and the current row's order).
void SomaPrograma(ChildEditor& window);
// The order and duplicate check of the current row, as leaving the date or the order runs it.
void Verifica(ChildEditor& window);
// "Importa OF", "I" and "X", as their buttons run them.
void importOrder(ChildEditor& window);
void showOrderPayments(ChildEditor& window);
void clearPayment(ChildEditor& window);
// Stores the order begun by the creation question (Enter in its value, or closing its panel).
void storeNewOrder(ChildEditor& window);
// A figure as shown ("Qt programado", ..., "Total", "Valor utilizado", "Saldo disponível").
QString programmingFigure(const ChildEditor& window, const QString& caption);
bool orderPanelVisible(const ChildEditor& window);

// Openers of the orders windows, set by whoever registers this window (tests run them scripted).
struct ProgrammingOpeners {
    // Opens the orders register modally; true when an order was picked.
    std::function<bool(Session&, QWidget*)> orders;
    // Opens the payments of OrdemEscolhida modally.
    std::function<void(Session&, QWidget*)> orderPayments;
};
ChildEditor* createProgrammingWindow(Session& session, const ProgrammingOpeners& openers, QWidget* parent = nullptr);
