#pragma once

#include "RegisterEngine.h"

#include <QDialog>
#include <QHash>

class DataModule;
class FieldBinder;
class QLineEdit;
class QPushButton;
class QTableView;

// A register window: the navigating grid over the register's table dataset, the key edit and
// the member's other edits, "Nova", "Exclui", "Localiza ->" and "Fecha". Enter moves to the
// next control; closing stores the pending row and reads the list again in key order.
class CadastroPadrao : public QDialog {
    Q_OBJECT
public:
    CadastroPadrao(const RegisterDeclaration& declaration, DataModule* module, QWidget* parent = nullptr);

    RegisterEngine& engine() { return m_engine; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* keyEdit() const { return m_keyEdit; }
    QWidget* editor(const QString& field) const { return m_editors.value(field.toUpper()); }
    // A further button of the member, placed beside "Exclui".
    QPushButton* addButton(const QString& text, const QString& name, const QString& tip = {});

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void newClicked();

    RegisterEngine m_engine;
    QTableView* m_grid = nullptr;
    QLineEdit* m_keyEdit = nullptr;
    FieldBinder* m_keyBinder = nullptr;
    QHash<QString, QWidget*> m_editors;
    class QHBoxLayout* m_buttons = nullptr;
    int m_extraButtons = 0;
    bool m_closing = false;
};
