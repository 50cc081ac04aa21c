#pragma once

#include "RegisterEngine.h"
#include "db/Dataset.h"

#include <QDialog>
#include <functional>
#include <memory>

class DataModule;
class FieldBinder;
class QComboBox;
class SharedEntityFilter;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TableDataset;
struct SharedState;

// The register of contracted entities: the entity in hand with its type and a read-only view of
// its master data, a search over every entity, and the hub to the entity's master data,
// contacts, taxes and search windows. The key and the type can be changed only after "Edita"
// (or "Nova"); every button that leaves for another window stores and locks first. The entity
// in hand is the shared EntidadeAtual, which follows the register's row.
class EntityRegisterWindow : public QDialog {
    Q_OBJECT
public:
    EntityRegisterWindow(DataModule* registers, SharedState& state, QWidget* parent = nullptr);
    ~EntityRegisterWindow() override;

    RegisterEngine& engine() { return *m_engine; }
    // The register's own list of every entity (never the module's shared entity dataset).
    Dataset* entities() const;
    Dataset* masterData() const;
    // The search page's own list: the shared entity dataset is never filtered by the search.
    Dataset* searchList() const { return m_search.get(); }
    QLineEdit* keyEdit() const { return m_keyEdit; }
    QComboBox* typeCombo() const { return m_type; }
    QTabWidget* pages() const { return m_pages; }
    QTableView* searchGrid() const { return m_searchGrid; }
    bool isLocked() const { return m_locked; }

    // Opens another window of the entity ("TForm10", "TForm12", "TForm30", "TForm39", "TForm49")
    // modally; the default builds the real one. Tests replace it.
    std::function<void(const QString& formName, QWidget* parent)> openWindow;
    // An entity was renamed together with its references (the contract in hand may name it).
    std::function<void(const QString& from, const QString& to)> entityRenamed;

    // The lock ("Trava"): stores the pending row, then key and type are read-only. False (and
    // the window stays unlocked) when the row could not be stored.
    bool lock();
    // "Edita".
    void unlock();
    // EntidadeAtual := the row's entity; the master data follow it.
    void filtroentidade();
    // "Busca entidade": the search page lists the entities whose name holds `text`, any case.
    void search(const QString& text);
    // A double click on the search list: that entity becomes the one in hand.
    void pickFromSearch(int row);

    // The key edit got or lost the focus: the key as it was, and its rename with its references.
    void keyEditEntered();
    void keyEditLeft();

    void newEntity();
    void deleteEntity();
    void masterDataClicked();
    void showSearchClicked();
    void taxesClicked();
    void contactsClicked();
    void typePickerClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QWidget* buildInformationPage();
    QWidget* buildSearchPage();
    void open(const QString& formName);
    QString currentEntity() const;
    void fillTypes();

    DataModule* m_module;
    SharedState& m_state;
    std::unique_ptr<SharedEntityFilter> m_masterDataFilter;
    std::unique_ptr<TableDataset> m_entities;
    std::unique_ptr<RegisterEngine> m_engine;
    std::unique_ptr<TableDataset> m_search;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_keyEdit = nullptr;
    FieldBinder* m_keyBinder = nullptr;
    QComboBox* m_type = nullptr;
    FieldBinder* m_typeBinder = nullptr;
    QToolButton* m_typePicker = nullptr;
    QPushButton* m_edita = nullptr;
    QPushButton* m_trava = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QTableView* m_searchGrid = nullptr;
    QString m_enteredKey;
    QString m_schemaError;   // the tables naming an entity could not be read: no rename
    bool m_locked = false;
    bool m_closing = false;
    // A consultation user only looks; a user without the registers' right may add but not
    // rename or delete (a rename reaches every unit's contracts).
    bool m_readOnly = false;
    bool m_mayChange = true;
    bool refused(bool allowed);
    void unlockFields();
};
