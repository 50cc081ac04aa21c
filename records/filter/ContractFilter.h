#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <optional>

// The criteria of the contract filter window as the user left them: the texts of its eleven
// edits, three lists and four date edits, the phase number in force and the sort choice.
struct ContractFilterCriteria {
    QString ano = QStringLiteral("9999");
    QString contrato = QStringLiteral("Todos");
    QString entidade = QStringLiteral("Todas");
    QString unidade = QStringLiteral("Todas");
    QString gestor = QStringLiteral("Todos");
    QString cnpjEntidade = QStringLiteral("Todos");
    QString cnpjUnidade = QStringLiteral("Todos");
    QString processo = QStringLiteral("Todos");
    QString local = QStringLiteral("Todos");
    QString evento = QStringLiteral("Todos");
    QString recurso = QStringLiteral("Todos");
    QString tipo = QStringLiteral("Todos os tipos de contrato");
    QString fase = QStringLiteral("Contrato ATIVO");
    QString natureza = QStringLiteral("Todas as naturezas de despesa");
    QString inicioDe, inicioAte, fimDe, fimAte;   // "dd/mm/yyyy"
    int faseNumero = 0;
    int ordem = 0;   // index of the window's order buttons

    // The 18 texts kept in FiltroContratos between openings: the eleven edits, the type list,
    // the phase list, the nature list and the four dates.
    std::array<QString, 18> saved() const;
    // The texts of a previous use; an empty one gets its "all" text (an empty phase "Contrato
    // ATIVO"), an empty date stays empty.
    static ContractFilterCriteria restored(const std::array<QString, 18>& texts);
};

// A statement and its parameters (names without the colon).
struct ContractFilterStatement {
    QString sql;
    QVariantMap params;
};

// The list of the filter window: the contracts of the business units granted to `usuario` (for
// every user type) that meet every active criterion, in the chosen order. Typed texts are
// bound as parameters and compared without case as plain text: quotes, "%" and "_" match
// themselves.
ContractFilterStatement contractFilterStatement(const ContractFilterCriteria& criteria, const QString& usuario);

// Whether an edit or list criterion is active: its first five characters differ from its
// "all" word ("Todos", "Todas"); the year is "all" only as "9999".
bool filterTextActive(const QString& text, const QString& allWord);
bool filterYearActive(const QString& text);
// A date criterion: active when its first date does not begin with a blank and both convert.
bool filterDatesActive(const QString& from, const QString& to);
std::optional<QDate> filterDate(const QString& text);

// "%" + the text in capitals, with the wildcard characters of LIKE escaped, + "%".
QString containsPattern(const QString& text);

// "Ordenar por ...": the order each choice of the window's order buttons gives.
QString sortClause(int choice);

// The colour a row of the list is drawn in, by phase and expiry.
enum class FilterRowColour { Default, Closed, Suspended, Expired, Due };
FilterRowColour filterRowColour(std::optional<qint64> ativo, const QDate& dtFinal, const QDate& today, int aviso2);

// "Tempo": days between start and end (or today when there is no end); none without a start.
std::optional<qint64> filterTempo(const QDate& inicio, const QDate& final, const QDate& today);
// "Resta": days between today and the end, for a contract that is not closed; none otherwise.
std::optional<qint64> filterResta(std::optional<qint64> ativo, const QDate& final, const QDate& today);
