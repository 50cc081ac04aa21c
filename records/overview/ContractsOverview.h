#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

struct SharedState;

// The queries of the contracts overview ("Verificações"): the counts by state, the free-text
// search and the six lists, each carrying the business-unit restriction for users who are not
// administrators. A contract is closed with ATIVO 1, suspended with 999, current otherwise;
// expired is current with DTFINAL before today.
namespace ContractsOverview {

enum class List { Geral, Ativos, Vencidos, Encerrados, Suspensos, Entidades };

struct ListInfo {
    List list;
    QString caption;    // the panel's caption
    QChar kind;         // G, A, V, F, U, E
    QString pdfTitle;
    QString fileName;   // in the data folder
};
const QVector<ListInfo>& lists();
const ListInfo& info(List list);

// A statement with its parameters by name.
struct Statement {
    QString sql;
    QVariantMap params;
};

struct Counts {
    qint64 contratos = 0;
    qint64 ativos = 0;
    qint64 vencidos = 0;
    qint64 encerrados = 0;
    qint64 suspensos = 0;
    qint64 entidades = 0;   // every registered entity, for everybody
};
// The six counts; a count that fails stays 0.
Counts Inicia(QSqlDatabase db, const SharedState& state, const QDate& today);

// The rows of one list (contract lists: UNIDADENEGOCIO, ANO, CONTRATO, ENTIDADE, DTINICIO,
// DTFINAL, TIPO ordered by ANO, CONTRATO; the entity list: ENTIDADE, TIPO of the entities that
// have contracts the user may see, ordered by entity).
Statement listStatement(List list, const SharedState& state, const QDate& today);
// Contracts whose number, type, entity, locality, object or notes hold `text` (case ignored).
Statement searchStatement(const QString& text, const SharedState& state);

// The captions and widths (mm) of a list's PDF columns, and the texts of one PDF row from the
// list's fields (dates dd/mm/yyyy or empty).
QStringList pdfCaptions(List list);
QVector<double> pdfWidths(List list);

} // namespace ContractsOverview
