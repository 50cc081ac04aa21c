#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// One column the user may put in a composed contract list: its label, its REGISTRO field and its
// width in catalogue units (five pixels each at 96 dpi on the page).
struct ComposerColumn {
    QString label;
    QString field;
    int width = 0;
    bool money = false;   // right aligned, "#,###,###,##0.00"
};

// The state of "Monta relatório" without its widgets: the columns still available and those
// chosen (in print order) within the page's width budget, the sort list with its marks, the
// contracts' situation and the title. The statement is built from catalogue names only.
class ReportComposition {
public:
    // The budget: a column goes in while the used width stays below this.
    static constexpr int kBudget = 181;
    // Above this used width the report is printed in landscape.
    static constexpr int kPortraitWidth = 94;

    enum class Situation { Active = 0, Closed = 1, Both = 2 };   // "Ativos", "Encerrados", "Ativos e Encerrados"

    struct SortEntry {
        QString label;
        bool checked = false;
    };

    ReportComposition();

    static const QVector<ComposerColumn>& catalogue();
    // The 1-based place of a label in the catalogue (exact comparison); 0 when absent.
    static int FieldIndexOf(const QString& label);
    static QString tooWideMessage() { return QStringLiteral("Campo Supera o Tamanho da Pagina"); }

    const QStringList& available() const { return m_available; }
    const QStringList& chosen() const { return m_chosen; }
    const QVector<SortEntry>& sortList() const { return m_sort; }
    int usedWidth() const { return m_used; }

    // Moves an available label to the end of the chosen ones; false when it is not available or
    // would take the used width to the budget (the caller tells tooWideMessage()).
    bool include(const QString& label, bool* tooWide = nullptr);
    // Moves a chosen label to the end of the available ones.
    bool remove(const QString& label);
    // Moves the chosen label at `index` one place; the index it now has (unchanged at an end).
    int moveChosen(int index, int step);
    int moveSort(int index, int step);
    void setSortChecked(int index, bool checked);

    Situation situation = Situation::Active;
    QString title;   // kept in capitals

    void setTitle(const QString& text) { title = text.toUpper(); }
    bool landscape() const { return m_used > kPortraitWidth; }
    // The columns chosen, in print order.
    QVector<ComposerColumn> chosenColumns() const;
    // The left edge of each chosen column in pixels at 96 dpi: 5, then the previous plus its width x 5.
    QVector<int> columnLefts() const;

    struct Statement {
        QString sql;
        QVector<QPair<QString, QVariant>> params;
    };
    // The contracts of the chosen situation, sorted by the marked sort entries in list order; a
    // user who is not "A" gets his business units' contracts only.
    Statement statement(const QString& userName, const QString& userType) const;

private:
    QStringList m_available, m_chosen;
    QVector<SortEntry> m_sort;
    int m_used = 0;
};
