#pragma once

#include "ReportLayout.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class Dataset;
class QWidget;

// The print of the selected contracts: one framed block per selection with the contract's key,
// dates, values, the entity's address and the contract's object. Never shown itself; it lays the
// report out over the selection dataset and hands it to the preview.
class SelectedContractsReport : public QObject {
    Q_OBJECT
public:
    // `connectionName`: the connection that reads the objects and the company of the settings.
    SelectedContractsReport(const QString& connectionName, QObject* parent = nullptr);

    // The amounts' mask: "###,###,###,0.00" with negative amounts in parentheses.
    static QString amount(const QVariant& value);
    // "dd/mm/yyyy", or "INDETERMINADO" for a contract without an end date.
    static QString endDate(const QVariant& value);

    ReportLayout layout() const;
    ReportHeader header() const;
    // Reads the objects of every selection (one statement), then previews the report.
    bool preview(const Dataset& selections, QWidget* parent);

private:
    void readObjects();
    QString m_connection;
    QHash<QString, QVariant> m_objects;   // "ANO|CONTRATO|ENTIDADE" -> OBJETO
};
