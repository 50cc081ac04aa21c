#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The report kinds of the contract list window, in the order of "Seleção do relatório".
enum class ContractListKind {
    Expired = 0,   // "Contratos vencidos (tempo)"
    Active = 1,    // "Contratos ativos"
    Closed = 2,    // "Contratos encerrados (tempo)"
    All = 3,       // "Todos os contratos (inclusive encerrados)"
    Expiring = 4,  // "Contratos à vencer (tempo)"
    ActiveOnDate = 5,  // "Contratos ativos na data "
};

// Which button asks for the contracts: the printed reports and the sheet sort by different lists.
enum class ContractListUse { Print, Export };

// The filter panel of the contract list window as the statements read it.
struct ContractListPanel {
    QString contractType = QStringLiteral("Todos os tipos");                      // ComboBox1
    QString unit = QStringLiteral("Todas as unidades de negócio");                // ComboBox2
    QString entity = QStringLiteral("Todas as entidades");                        // ComboBox3
    QString entityType = QStringLiteral("Todos os tipos de entidade");            // ComboBox4
    QString nature = QStringLiteral("Todas as naturezas de despesa");             // ComboBox5
    QString modality = QStringLiteral("Todas as modalidades de licitação");       // ComboBox6
    bool allPhases = true;  // CheckBox3 "Todas"
    int phase = 0;          // FaseEscolhida: 0 until a phase is picked
    int original = 2;       // RadioGroup3: 0 "Possui", 1 "Não possui", 2 "Ambos"
    double lowerValue = 0;  // XNumEdit1
    double upperValue = 0;  // XNumEdit2
    QString days = QStringLiteral("1");  // Edit1
    QDate from, to;         // DateEdit1, DateEdit2; invalid: the edit is empty
    QDate reference;        // DateEdit3, the date of "Contratos ativos na data "; invalid: empty
    int order = 0;          // rg1
    int amendmentOrder = 0; // rg2
};

using ContractListParams = QVector<QPair<QString, QVariant>>;

// One contract statement of the window: its lines, the values bound to them and the days read
// from the panel (DiasTempo), with the message to show when the days text was not a number.
struct ContractListStatement {
    QStringList lines;
    ContractListParams params;  // in the order the clauses introduced them
    int days = 0;               // DiasTempo
    QString daysMessage;        // non-empty: tell the user, the build went on with 0 days

    QString sql() const { return lines.join(QLatin1Char('\n')); }
};

// The statements of the contract list window, from fixed clause lines: typed texts and dates are
// only ever bound, and the orders come from the fixed lists below by index.
namespace ContractListQuery {

// "Valor não é um inteiro válido" + CR + "o aplicativo assumiu 0 dias."
QString daysMessage();

// The contracts of a kind for the panel, the user (limited to his units unless his type is "A")
// and `today` (the days count back or forward from it).
ContractListStatement build(ContractListKind kind, const ContractListPanel& panel, const QString& userName,
                            const QString& userType, ContractListUse use, const QDate& today);

// The sort orders by index ("Ordenar contratos por ... ", "Ordenar o aditivos por ... "); an index
// outside the list takes the first item.
QString contractOrder(ContractListUse use, int index);
QString amendmentOrder(int index);

// The "all" items of the filter combos: a combo filters on anything but its own first item and
// an empty text.
bool comboFilters(const QString& text, const QString& allItem);

} // namespace ContractListQuery
