#pragma once

#include <QDialog>
#include <memory>

class DataModule;
class SharedEntityFilter;
class Dataset;
class QComboBox;
class QGroupBox;
class QLineEdit;
struct SharedState;

// The master data of the entity in hand (one DADOSENTIDADE row): opened on the entity, it starts
// the row when the entity has none, and stores it on closing. A small panel edits the list of
// tax regimes offered for "Tipo de tributação".
class EntityDataWindow : public QDialog {
    Q_OBJECT
public:
    EntityDataWindow(DataModule* registers, SharedState& state, QWidget* parent = nullptr);
    ~EntityDataWindow() override;

    Dataset* masterData() const { return m_data; }
    Dataset* regimes() const { return m_regimes; }
    QGroupBox* regimePanel() const { return m_panel; }
    QLineEdit* editor(const QString& field) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* buildRegimePanel();
    void fillRegimes();

    DataModule* m_module;
    SharedState& m_state;
    Dataset* m_data = nullptr;
    std::unique_ptr<SharedEntityFilter> m_filter;
    Dataset* m_regimes = nullptr;
    QComboBox* m_regime = nullptr;
    QGroupBox* m_panel = nullptr;
    QLineEdit* m_regimeEdit = nullptr;
    bool m_closing = false;
};
