#pragma once

#include "ChildEditorDeclaration.h"
#include "values/Money.h"

#include <QDialog>
#include <QString>

class ChildEditor;
class QCheckBox;
class QLabel;
class QWidget;
class Session;

// "Termos Aditivos" (TForm2): the amendments of the contract in hand.
ChildEditorDeclaration amendmentsDeclaration();
// The window for the contract in hand; the caller shows it (exec()) and owns it.
ChildEditor* createAmendmentsWindow(Session& session, QWidget* parent = nullptr);

// The new-value label of the amendments window: the contract value, plus the amendment's amount
// on "A", minus it on "S", unchanged otherwise; both typed as the edits show them.
Money amendmentLabelValue(const QString& contractual, const QString& added, const QString& tipo);

// "Atualização de informações" (TForm102): carries the amendment in hand into the contract.
class ContractUpdateWindow : public QDialog {
    Q_OBJECT
public:
    explicit ContractUpdateWindow(Session& session, QWidget* parent = nullptr);

    QCheckBox* periodBox() const { return m_period; }
    QCheckBox* finalDateBox() const { return m_finalDate; }
    QCheckBox* valueBox() const { return m_value; }
    QCheckBox* phaseBox() const { return m_phase; }
    // "Atualiza": stores the chosen values and closes; a failed save is said and the window stays.
    bool Atualiza();

private:
    Session& m_session;
    QCheckBox* m_period;
    QCheckBox* m_finalDate;
    QCheckBox* m_value;
    QCheckBox* m_phase;
};
