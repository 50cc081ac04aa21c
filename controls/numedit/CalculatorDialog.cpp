/*
 * Runs a modal dialog around one numeric edit and opens that edit's calculator as soon as the
 * dialog is up.
 */
#include "numedit/CalculatorDialog.h"

#include "numedit/NumEdit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTimer>
#include <QVBoxLayout>

void showCalculatorDialog(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("RxCalculator1"));
    dialog.setWindowTitle(QStringLiteral("Calculadora"));
    auto* l = new QVBoxLayout(&dialog);
    auto* number = new TXNumEdit(&dialog);
    number->setObjectName(QStringLiteral("CalculatorResult"));
    l->addWidget(number);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    l->addWidget(buttons);
    // The zero timer fires only once exec runs its event loop, after the dialog is shown; a direct
    // call would come before that.
    QTimer::singleShot(0, number, &TXNumEdit::ShowCalculator);
    dialog.exec();
}
