#include "MainWindow.h"

#include "ContractPage.h"

void MainWindow::LocalizaContrato()
{
}

void MainWindow::RecarregaContrato()
{
}

void MainWindow::FiltraContratos()
{
}
