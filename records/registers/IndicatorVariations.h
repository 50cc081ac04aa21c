#pragma once

#include "RegisterEngine.h"

#include <QDialog>

class DataModule;
class QLabel;
class QTableView;
class TXDBDateEdit;
class TXDBNumEdit;

// "Cadastra variações para indicador": the dated index values of one financial indicator,
// kept in VARIACOES under the indicator and the date.
class IndicatorVariationsWindow : public QDialog {
    Q_OBJECT
public:
    IndicatorVariationsWindow(const QString& indicator, DataModule* module, QWidget* parent = nullptr);

    static RegisterDeclaration declaration();

    const QString& indicator() const { return m_indicator; }
    RegisterEngine& engine() { return m_engine; }
    QTableView* grid() const { return m_grid; }
    TXDBDateEdit* dateEdit() const { return m_date; }
    TXDBNumEdit* indexEdit() const { return m_index; }

    // "Nova variação": a row of the indicator dated today.
    bool newVariation();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    QString m_indicator;
    RegisterEngine m_engine;
    QTableView* m_grid = nullptr;
    TXDBDateEdit* m_date = nullptr;
    TXDBNumEdit* m_index = nullptr;
    bool m_closing = false;
};
