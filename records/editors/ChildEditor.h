#pragma once

#include "ChildEditorDeclaration.h"
#include "data/PendingRow.h"

#include <QDialog>
#include <QHash>
#include <QVariant>

class Dataset;
class FieldRefusals;
class Prompter;
class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class Session;

// The child-record editor window: a declaration (ChildEditorDeclaration.h tells how to write
// one) made into the title, the contract header, the form, the list and the buttons "Novo",
// "Exclui" and "Fecha", with the rules every such window shares. Members widen it through the
// declaration's hooks and the areas below, never by copying it.
class ChildEditor : public QDialog {
    Q_OBJECT
public:
    ChildEditor(const ChildEditorDeclaration& declaration, Session& session, QWidget* parent = nullptr);
    ~ChildEditor() override;

    const ChildEditorDeclaration& declaration() const { return m_decl; }
    Session& session() const { return m_session; }
    Dataset* dataset() const { return m_dataset; }
    Prompter* prompter() const;

    // The control of a declared field (by field name), the list, the pages (null on one page).
    QWidget* editor(const QString& field) const { return m_editors.value(field.toUpper()); }
    // Puts `before` and `after` on the line of a declared field's control, in its own cell.
    void besideEditor(const QString& field, const QList<QWidget*>& before, const QList<QWidget*>& after);
    QTableView* grid() const { return m_grid; }
    QTabWidget* pages() const { return m_pages; }
    // Areas for a member's own controls: beside the form, under the form (and list), and a
    // button placed after "Exclui".
    QVBoxLayout* sideArea() const { return m_side; }
    QVBoxLayout* bottomArea() const { return m_bottom; }
    QPushButton* addButton(const QString& text, const QString& name);

    // The scope's values (column -> value) for the record in hand.
    QVariantMap scopeValues() const;
    // Opens the dataset (or another dataset of the same scope) on the scope unless it already is.
    bool openOnScope();
    bool openOnScope(Dataset* dataset);
    // Writes the scope into the row being edited (only the columns that differ).
    void writeScope();

    // The commands, as the buttons run them.
    bool newRow();
    bool removeCurrent();
    void showEditPage();
    // Stores the pending row; a refusal is told once. True when nothing is pending.
    // A row begun only by entering the key field of an empty list, with nothing typed, is dropped.
    bool storePending();

    // The unique-on-leave rule, as the field's focus runs it; exposed for members that drive it.
    void uniqueEntered();
    void uniqueLeft();
    // The key field was entered: editing starts and the scope is written again.
    void keyEntered();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildField(const EditorField& f, QWidget* parent);
    QLayout* buildHeader();
    void watch(QWidget* w, const EditorField& f);
    void fillNewRow();
    // storePending's work; closing, a row whose key refusal was already told is dropped
    // (PendingRow::postOnClose).
    PendingRow::Outcome postPending(bool closing);

    ChildEditorDeclaration m_decl;
    Session& m_session;
    Dataset* m_dataset = nullptr;
    QHash<QString, QWidget*> m_editors;
    QHash<QObject*, QString> m_fieldOf;   // watched widget -> field
    QTableView* m_grid = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_editPage = nullptr;
    QVBoxLayout* m_side = nullptr;
    QVBoxLayout* m_bottom = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    FieldRefusals* m_refusals = nullptr;
    int m_extraButtons = 0;
    QVariant m_remembered;
    bool m_uniqueBusy = false;
    bool m_untouchedInsert = false;  // begun by entering the key field; nothing typed yet
    bool m_closing = false;
    bool m_destroying = false;        // the children are being freed: no rule runs any more
    bool m_rowBegun = false;         // a row was begun; its defaults follow once it is in place
    bool m_fillingNew = false;
};
