#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QueryDataset;

// The five totals of the "Lista" page, each grouped over REGISTRO (all contracts, not only the
// user's units): by expense nature, contract type, business unit and place over the active
// contracts, and by phase over all of them. Each row carries the sums of VLCONTINICIAL,
// TOTALCT and VLINICIAL. The queries are opened only while the page is shown, so that they are
// computed again every time it is.
class ContractSummaries : public QObject {
    Q_OBJECT
public:
    enum Kind { Natureza, Tipo, Unidade, Local, Fase };

    ContractSummaries(const QString& connectionName, QObject* parent = nullptr);

    QueryDataset* query(Kind kind) const { return m_queries.value(kind); }
    QueryDataset* qcNaturesa() const { return query(Natureza); }
    QueryDataset* qcTipo() const { return query(Tipo); }
    QueryDataset* qcUnidade() const { return query(Unidade); }
    QueryDataset* qcLocal() const { return query(Local); }
    QueryDataset* qcFase() const { return query(Fase); }
    QList<QueryDataset*> queries() const { return m_queries; }

    // Opens the five queries (after closing them); false when one of them failed.
    bool open();
    void close();
    bool isOpen() const;

    static QString statement(Kind kind);
    static QString tabCaption(Kind kind);

private:
    QString m_connection;
    QHash<QString, QString> m_codes;   // NATUREZADESPESA: nature -> CODIGO
    QHash<QString, QString> m_phases;  // FASES: number -> FASE
    QList<QueryDataset*> m_queries;
};
