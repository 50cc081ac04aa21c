#pragma once

class QWidget;

// The free calculator ("Calculadora", object name RxCalculator1) that the contract page and
// payment entry open from their calculator buttons: its result stays in the dialog's number,
// from where it can be copied. Modal; returns when it closes.
void showCalculatorDialog(QWidget* parent);
