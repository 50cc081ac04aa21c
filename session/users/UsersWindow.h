#pragma once

#include <QDialog>
#include <QHash>

class LineEditBinder;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableView;
class Session;
class TableDataset;

// "Cadastro de usuários": each user's name, password, type and module rights, and the business
// units he may see. Every administrator holds every unit, and the window cannot be closed while
// no administrator is left.
class UsersWindow : public QDialog {
    Q_OBJECT
public:
    explicit UsersWindow(Session& session, QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QButtonGroup* typeGroup() const { return m_type; }
    QCheckBox* rightBox(const QString& column) const { return m_rights.value(column); }
    QListWidget* unitList() const { return m_units; }
    QPushButton* navigatorButton(const QString& caption) const { return m_nav.value(caption); }
    TableDataset* users() const { return m_users; }

    // Refreshes the current user's rights and ticks his units.
    void Restrito();
    void filtrarestricao();
    // Stores the current row; false (after the message) when it was refused.
    bool saveCurrent();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void bindFields();
    void fillUnits();
    void unitClicked(QListWidgetItem* item);
    void typeClicked(int id);
    void nameLeft();
    void navigate(const QString& caption);
    void selectCurrentRow();

    Session& m_session;
    TableDataset* m_users;
    QTableView* m_grid;
    QLineEdit* m_name;
    LineEditBinder* m_nameBinder = nullptr;
    QLineEdit* m_password;
    QButtonGroup* m_type;
    QHash<QString, QCheckBox*> m_rights;
    QListWidget* m_units;
    QHash<QString, QPushButton*> m_nav;
    QString m_nameOnEnter;
    bool m_filling = false;
    bool m_shown = false;
};
