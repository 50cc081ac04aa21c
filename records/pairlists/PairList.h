#pragma once

#include "data/ContractFields.h"
#include "databinding/DatasetGridBinding.h"
#include "db/Dataset.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

class Dataset;
class PairListWindow;
class QFormLayout;
class TableDataset;
struct SharedState;

// The names of `candidates` that `linked` does not hold, in the candidates' order. Names compare
// exactly: "Ana" and "ANA", or "Ana" and "Ana ", are different people here.
QStringList availableNames(const QStringList& candidates, const QStringList& linked);

// One pair-of-lists assignment: which register feeds the left list, which table links its names
// to the contract in hand, and what a new link starts with.
struct PairListDeclaration {
    QString formName;                 // objectName of the window
    QString caption;
    QString title;                    // banner over the lists; empty: none
    QString leftCaption;
    QString rightCaption;
    QStringList hintLines;
    QString detailsTitle;
    // One column of names; may use :ANO, :CONTRATO and :ENTIDADE of the contract in hand.
    QString availableSql;
    QString linkedTable;              // keyed by the scope columns and nameColumn
    // What the links hang on: the contract in hand (ANO, CONTRATO, ENTIDADE) or the entity alone.
    QStringList scopeColumns{QStringLiteral("ANO"), QStringLiteral("CONTRATO"), QStringLiteral("ENTIDADE")};
    bool contractHeader = true;       // the contract's key, period and object above the lists
    QString nameColumn;
    QString nameTitle;                // the names' caption where a grid lists the links
    QList<GridColumn> detailColumns;  // ... and the fields of bespoke details (buildDetails)
    QVariantMap insertDefaults;       // column -> value of a new link
    // Calculated fields of the linked rows that the details panel shows (declare before open,
    // install after the dataset is built).
    std::function<void(Dataset&)> declareFields;
    std::function<void(Dataset&, ContractFields::DatabaseSource)> installFields;
    QVector<QPair<QString, QString>> details;   // label -> field of the linked row; empty: no panel
    QString registerButton;           // text of the button that opens the register; empty: none
    bool designationPanel = false;    // managers: type, function, designating act and its date
    QStringList rightHintLines;       // beside the linked list; empty: none
    // Editable controls of the details panel, bound to the linked rows; the panel's row is
    // stored when the focus leaves the panel.
    std::function<void(PairListWindow&, QFormLayout*, Dataset*)> buildDetails;
    // The link picked in the right list became the current row.
    std::function<void(Dataset&)> onLinkSelected;
    // A link or edit that cannot be stored is shown to the user (else only dropped).
    bool reportPostErrors = false;
};

// The linked rows' columns where a grid lists them: the name, then the details under their labels.
QList<GridColumn> linkedColumns(const PairListDeclaration& declaration);

// The links of the contract in hand and the names still available, over one connection; every
// change is stored at once.
class PairListLinks {
public:
    PairListLinks(const PairListDeclaration& declaration, const SharedState& state, const QString& connectionName);
    ~PairListLinks();
    PairListLinks(const PairListLinks&) = delete;
    PairListLinks& operator=(const PairListLinks&) = delete;

    const PairListDeclaration& declaration() const { return m_decl; }
    TableDataset* linkedRows() const { return m_linked; }

    // Reads both lists again; false when either could not be read (the lists are then empty).
    bool refresh();
    const QStringList& linked() const { return m_linkedNames; }
    const QStringList& available() const { return m_available; }

    // Stores a pending edit of the current link; an error drops the edit, as the window swallows it.
    void postPending();
    // Links `name` with the declaration's defaults; false when it is already linked or the row
    // could not be stored (nothing is kept then).
    bool link(const QString& name);
    // Removes the link of `name`; false when there is none or the delete failed.
    bool unlink(const QString& name);
    // Removes every link of the contract; false when one could not be removed.
    bool unlinkAll();
    // Makes the link of `name` the current row; false when there is none.
    bool select(const QString& name);

private:
    Dataset::ErrorPolicy postPolicy() const;
    const PairListDeclaration m_decl;
    const QString m_connection;
    TableDataset* m_linked;
    QVariant scopeValue(const QString& column) const;

    int m_anoValue = 0;
    QString m_contrato, m_entidade;
    QStringList m_linkedNames;
    QStringList m_available;
};
