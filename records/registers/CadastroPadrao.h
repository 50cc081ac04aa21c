#pragma once

#include "RegisterEngine.h"

#include <QDialog>
#include <QHash>

class DataModule;
class FieldBinder;
class FieldRefusals;
class QComboBox;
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
    DataModule* module() const { return m_module; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* keyEdit() const { return m_keyEdit; }
    QWidget* editor(const QString& field) const { return m_editors.value(field.toUpper()); }
    FieldBinder* binder(const QString& field) const { return m_binders.value(field.toUpper()); }
    // A further button of the member, placed beside "Exclui".
    QPushButton* addButton(const QString& text, const QString& name, const QString& tip = {});
    // The window's column of panels (title, grid, form, note, buttons), for a member's own panel.
    class QVBoxLayout* contentLayout() const { return m_content; }
    // A small button right beside the edit of `field`.
    QPushButton* addFieldButton(const QString& field, const QString& text, const QString& name);
    // The shared state and the contract in hand, for the members that use them.
    void setContext(RegisterContext context) { m_engine.setContext(std::move(context)); }

    // Shows or hides a column of the grid (a column the member offers only in some settings).
    void setColumnShown(const QString& field, bool shown);

    // Lockable members: read-only until "Edita"; locking stores the pending row first.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    // "Relação": the register's list on the screen preview; false when there is none to show.
    bool printList();
    // Picker members: the key chosen by a double click in the grid (invalid: none chosen).
    QVariant picked() const { return m_picked; }
    void pickCurrent();
    // Fills the editable lists of the member again from their statements.
    void refillLists();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    // The parts of the form, top to bottom: the title, the grid, the fields and the buttons.
    class QLabel* buildTitle();
    void buildGrid();
    class QGridLayout* buildFields();
    class QHBoxLayout* buildButtons();
    void newClicked();
    QWidget* buildEditor(const RegisterField& field, Dataset* table);
    void applyGridColumns();

    RegisterEngine m_engine;
    DataModule* m_module;
    QTableView* m_grid = nullptr;
    QLineEdit* m_keyEdit = nullptr;
    FieldBinder* m_keyBinder = nullptr;
    QHash<QString, QWidget*> m_editors;
    QHash<QString, FieldBinder*> m_binders;
    QPushButton* m_edita = nullptr;
    QPushButton* m_trava = nullptr;
    QVariant m_picked;
    QStringList m_hiddenColumns;
    bool m_locked = false;
    class QHBoxLayout* m_buttons = nullptr;
    class QGridLayout* m_form = nullptr;
    class QVBoxLayout* m_content = nullptr;
    int m_extraButtons = 0;
    bool m_closing = false;
    FieldRefusals* m_refusals = nullptr;
};
