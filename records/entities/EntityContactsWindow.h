#pragma once

#include <QDialog>
#include <memory>
#include <functional>

class DataModule;
class SharedEntityFilter;
class Dataset;
class QLineEdit;
class QPushButton;
class QTableView;
struct SharedState;

// The contact persons of the entity in hand (EntidadeAtual): a list, the contact's fields,
// "Novo", "Localiza", "Exclui" and, where gifts are used, "Brindes".
class EntityContactsWindow : public QDialog {
    Q_OBJECT
public:
    EntityContactsWindow(DataModule* registers, SharedState& state, QWidget* parent = nullptr);
    ~EntityContactsWindow() override;

    Dataset* contacts() const { return m_contacts; }
    QLineEdit* editor(const QString& field) const;
    QPushButton* giftsButton() const { return m_gifts; }

    // The name asked for by "Localiza"; the default asks with an input box. Tests replace it.
    std::function<QString(QWidget* parent)> askContact;
    // Opens the gifts window; the default builds the real one.
    std::function<void(QWidget* parent)> openGifts;

    void newContact();
    void locateContact();
    void deleteContact();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Prompter* prompter() const;
    void buildHeader(class QVBoxLayout* layout);
    void buildGrid();
    class QGridLayout* buildFields();
    class QHBoxLayout* buildButtons();

    DataModule* m_module;
    SharedState& m_state;
    Dataset* m_contacts = nullptr;
    std::unique_ptr<SharedEntityFilter> m_filter;
    QLineEdit* m_name = nullptr;
    QPushButton* m_gifts = nullptr;
    QTableView* m_grid = nullptr;
    bool m_closing = false;
};
