#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QListWidget;
struct SharedState;

// "Localiza entidades": a list of its own over the entities, narrowed while the user types; a
// double click makes the entity the one in hand (EntidadeAtual, ConsultaEntidade) and closes.
// It never touches a dataset another window positions on.
class EntitySearchWindow : public QDialog {
    Q_OBJECT
public:
    EntitySearchWindow(QSqlDatabase db, SharedState& state, QWidget* parent = nullptr);

    QLineEdit* searchEdit() const { return m_edit; }
    QListWidget* list() const { return m_list; }
    // The entities whose name holds the trimmed text, in any case; every entity for an empty text.
    void search(const QString& text);
    void pick(int row);

private:
    QSqlDatabase m_db;
    SharedState& m_state;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_list = nullptr;
};
