#pragma once

#include "ReportLayout.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QueryDataset;
class TXDateEdit;

// The two apostilamento lists of "Relação de apostilamentos": the contracts that still lack this
// year's entry, and the entries registered (in a period or all of them).
namespace ApostilleReport {

// Sort choices of each list: the item shown and its ORDER BY text.
struct SortChoice {
    QString item;
    QString orderBy;
};
const QList<SortChoice>& pendingSorts();
const QList<SortChoice>& registeredSorts();

// Marks the contracts lacking the entry of `today`'s year, then reads them in the chosen order.
// Null (and *error) when the marking or the reading fails.
std::unique_ptr<QueryDataset> pendingQuery(const QString& connectionName, const QDate& today, int sortIndex,
                                           QString* error = nullptr);
// The registered entries with their contract's unit and type; `all` false keeps those dated from
// `from` to `to`, both included. Null (and *error) when the reading fails.
std::unique_ptr<QueryDataset> registeredQuery(const QString& connectionName, bool all, const QDate& from,
                                              const QDate& to, int sortIndex, QString* error = nullptr);

// Reads the period typed; false with the message to show when a date is missing or invalid, or
// the first comes after the second.
bool readPeriod(const QString& fromText, const QString& toText, QDate* from, QDate* to, QString* message);
// "Período: Todos" or "Período: <from> a <to>".
QString periodLine(bool all, const QString& fromText, const QString& toText);

ReportLayout pendingLayout();
ReportLayout registeredLayout();

} // namespace ApostilleReport

// "Relação de apostilamentos" (TForm97).
class ApostilleReportWindow : public QDialog {
    Q_OBJECT
public:
    explicit ApostilleReportWindow(const QString& connectionName, QWidget* parent = nullptr);

    QRadioButton* pendingChoice() const { return m_pending; }
    QRadioButton* registeredChoice() const { return m_registered; }
    QCheckBox* allBox() const { return m_all; }
    TXDateEdit* firstDate() const { return m_from; }
    TXDateEdit* secondDate() const { return m_to; }
    QGroupBox* pendingSortGroup() const { return m_pendingSort; }
    QGroupBox* registeredSortGroup() const { return m_registeredSort; }
    // Chooses a sort item of the group shown.
    void setSortIndex(int index);
    // "Imprimir": the report of the chosen list on screen; false when nothing was shown.
    bool print();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose();
    void allToggled();
    QGroupBox* sortGroup(const QString& name, const QList<ApostilleReport::SortChoice>& items, QButtonGroup** group);

    QString m_connection;
    QRadioButton* m_pending;
    QRadioButton* m_registered;
    QCheckBox* m_all;
    TXDateEdit* m_from;
    TXDateEdit* m_to;
    QGroupBox* m_pendingSort;
    QGroupBox* m_registeredSort;
    QButtonGroup* m_pendingOrder = nullptr;
    QButtonGroup* m_registeredOrder = nullptr;
};
