#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;
class QToolButton;
class Prompter;
struct SharedState;

// A contract as the pickers read it from REGISTRO.
struct PickedContract {
    int ano = 0;
    QString contrato;
    QString entidade;
    QString processo2;
    QString unidadeNegocio;
};

// The three lists "Entidade", "Ano" and "Contrato" that choose one contract: an entity fills the
// years of its contracts, a year fills its contract numbers. Users who are not administrators see
// only the contracts of their business units. Shared by the selected-contracts list and the batch
// deletion.
class ContractPicker : public QWidget {
    Q_OBJECT
public:
    ContractPicker(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);

    QComboBox* entityList() const { return m_entity; }
    QComboBox* yearList() const { return m_year; }
    QComboBox* contractList() const { return m_contract; }
    QToolButton* lookupButton() const { return m_lookup; }

    // The entities of REGISTRO; a read error leaves the list empty.
    void fillEntities();
    // The years of the chosen entity; nothing chosen empties the list.
    void fillYears();
    // The contracts of the chosen entity and year; a year that is not a number is told.
    void fillContracts();
    // The lookup dialog of entities; its choice becomes the chosen entity.
    void lookUpEntity();

    // The chosen contract read from REGISTRO; nullopt after telling the user why (a year that is
    // not a number, or "Não existe o contrato filtrado!").
    std::optional<PickedContract> chosenContract();

private:
    std::optional<int> chosenYear(bool tell);
    QString restriction(bool hasWhere) const;
    void bindUser(class QSqlQuery& q) const;
    Prompter* prompter() const;

    SharedState& m_state;
    QString m_connection;
    QComboBox* m_entity;
    QComboBox* m_year;
    QComboBox* m_contract;
    QToolButton* m_lookup;
};
