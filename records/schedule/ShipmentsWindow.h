#pragma once

#include "ChildEditorDeclaration.h"

#include <QString>

class ChildEditor;
class QWidget;
class Session;

// "Cadastramento de informações sobre importação" (TForm63): the shipments of the contract row
// of the main window, with what of the contract value is scheduled, shipped and paid.
ChildEditorDeclaration shipmentsDeclaration();
// The window for the contract row of the main window; the caller shows it (exec()) and owns it.
ChildEditor* createShipmentsWindow(Session& session, QWidget* parent = nullptr);
// Recomputes the window's summary from the stored shipments.
void SomaEmbarque(ChildEditor& window);
// A figure of the summary as shown ("Qt programado", "Total programado", ...).
QString shipmentFigure(const ChildEditor& window, const QString& caption);
