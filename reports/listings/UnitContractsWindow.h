#pragma once

#include "excelexport/ExcelExport.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>
#include <memory>

class MemoryTable;
class QButtonGroup;
class QCheckBox;
class QListWidget;
struct SharedState;

// Which contracts of the ticked units are listed: every phase but the closed one (1), the closed
// ones, or both.
enum class UnitContractsPhase { Active = 0, Closed = 1, Both = 2 };

// TblContratos: unit, entity, type, year, contract, start, end and phase, kept ordered by unit,
// entity and start.
std::unique_ptr<MemoryTable> makeUnitContractsTable(QObject* parent = nullptr);
// MontaContratosUnidades: empties the table and copies into it the contracts of each unit, in the
// units' order; values are bound. False when a unit's contracts cannot be read (the others stay).
bool MontaContratosUnidades(const QSqlDatabase& db, const QStringList& units, UnitContractsPhase phase, MemoryTable& table);

// TForm126 "Relação de contratos das Unidades de Negócios": the user's units to tick, the phase
// choice, the dates box, and the report and the workbook of their contracts.
class UnitContractsWindow : public QDialog {
    Q_OBJECT
public:
    UnitContractsWindow(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
    ~UnitContractsWindow() override;

    QListWidget* units() const { return m_units; }
    QButtonGroup* phase() const { return m_phase; }
    QCheckBox* hideDates() const { return m_hideDates; }
    MemoryTable* table() const { return m_table.get(); }

    // Where the workbook goes once written (tests keep it; the default opens it on the desktop).
    void setSheetOpener(ExcelExport::Opener opener) { m_opener = std::move(opener); }

    void fillUnits();
    bool Imprime();
    // The workbook written (empty when it could not be).
    QString Exporta();

private:
    void build();
    QStringList tickedUnits() const;

    SharedState& m_state;
    QString m_connection;
    std::unique_ptr<MemoryTable> m_table;
    QListWidget* m_units = nullptr;
    QButtonGroup* m_phase = nullptr;
    QCheckBox* m_hideDates = nullptr;
    ExcelExport::Opener m_opener;
};

