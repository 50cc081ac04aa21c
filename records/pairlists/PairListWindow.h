#pragma once

#include "PairList.h"

#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TXDBDateEdit;
struct SharedState;

// The header of a contract's child windows: key, period and object of the contract in hand.
QGridLayout* contractHeaderLayout(QWidget* owner, const SharedState& state, const QString& connectionName);

// The pair-of-lists assignment window: the register's names not yet linked on the left, the
// contract's links on the right, ">" links, "<" unlinks, "X" unlinks all, a details panel of the
// selected link and, for managers, the designation panel.
class PairListWindow : public QDialog {
    Q_OBJECT
public:
    PairListWindow(const PairListDeclaration& declaration, SharedState& state, const QString& connectionName,
                   QWidget* parent = nullptr);
    ~PairListWindow() override;

    PairListLinks& links() { return *m_links; }
    QListWidget* availableList() const { return m_left; }
    QListWidget* linkedList() const { return m_right; }
    QGroupBox* detailsPanel() const { return m_details; }
    QGroupBox* designationPanel() const { return m_designation; }

    // Opens the register behind the left list; the lists are filled again after it closes.
    std::function<void(QWidget* parent)> openRegister;

    void fillLists();
    void linkSelected();
    void unlinkSelected();
    void unlinkAll();
    void showSelectedDetails();
    void showDesignation();
    void closeDesignation();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(class QVBoxLayout* layout, const QString& connectionName);
    QGroupBox* buildDesignation();

    SharedState& m_state;
    const QString m_connection;
    std::unique_ptr<PairListLinks> m_links;
    QListWidget* m_left = nullptr;
    QListWidget* m_right = nullptr;
    QGroupBox* m_details = nullptr;
    QGroupBox* m_designation = nullptr;
    QButtonGroup* m_kind = nullptr;
    QRadioButton* m_manager = nullptr;
    QRadioButton* m_inspector = nullptr;
    QLineEdit* m_designationName = nullptr;
};
