#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QListWidget;
class QRadioButton;
class Session;

// "Substituição de Gestores em Massa": the contracts on which a manager or inspector is listed,
// and his replacement by a substitute on the ticked ones. Each listed contract is one row of
// GESTORCONTRATO, known by year, number and entity, and only that row changes. Only
// administrators replace.
class ManagerReplacementWindow : public QDialog {
    Q_OBJECT
public:
    explicit ManagerReplacementWindow(Session& session, QWidget* parent = nullptr);
    ~ManagerReplacementWindow() override;

    struct Item {
        int ano = 0;
        QString contrato;
        QString entidade;
    };

    QComboBox* replacedList() const { return m_replaced; }
    QComboBox* substituteList() const { return m_substitute; }
    QCheckBox* skipClosed() const { return m_skipClosed; }
    QListWidget* contracts() const { return m_contracts; }
    const QList<Item>& items() const { return m_items; }

    void fillPeople();
    // The contracts of the person in "Gestor do contrato".
    void buildList();
    void tickAll(bool ticked);
    // "Processar substituição": the number of contracts changed.
    int Processar();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    Session& m_session;
    QComboBox* m_replaced;
    QComboBox* m_substitute;
    QCheckBox* m_skipClosed;
    QListWidget* m_contracts;
    QRadioButton* m_tick;
    QRadioButton* m_untick;
    QList<Item> m_items;
    bool m_shown = false;
};
