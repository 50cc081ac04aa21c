#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QueryDataset;
struct SharedState;

// "Consulta dinâmica": lists the values of one reference register (the kind in ModoConsulta,
// 1 to 10), filtered as the user types; a double click writes the row's value into the kind's
// Consulta slot and closes; "Fecha" closes without touching the slot.
class LookupDialog : public QDialog {
    Q_OBJECT
public:
    // Queries run on the given connection (the contract module's).
    LookupDialog(SharedState& state, const QString& connectionName, QWidget* parent = nullptr);
    ~LookupDialog() override;

    int kind() const { return m_kind; }
    QueryDataset* query() const { return m_query; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* searchEdit() const { return m_search; }
    QPushButton* closeButton() const { return m_close; }
    QString panelTitle() const;

    // Reads the kind's query again for the search text; an error leaves the grid empty.
    void search();
    // Hands the current row's value to the kind's slot and closes.
    void pick();

    // Statement and search parameter of a kind; empty for a kind outside 1 to 10.
    static QString statement(int kind);
    static QString title(int kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SharedState& m_state;
    int m_kind;
    QueryDataset* m_query;
    QLabel* m_panel;
    QTableView* m_grid;
    QLineEdit* m_search;
    QPushButton* m_close;
};

// Shows a lookup dialog modally; tests replace it to act on the dialog instead of waiting.
using LookupRunner = std::function<void(LookupDialog& dialog)>;
void setLookupRunner(LookupRunner runner);

// The caller's protocol in one call: puts `current` in the slot of `kind`, shows the dialog and
// returns the slot (the picked value, or `current` when the user closed it).
QString pickLookupValue(QWidget* parent, SharedState& state, const QString& connectionName, int kind, const QString& current);
