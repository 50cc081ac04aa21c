/*
 * Lists the entities in a modal dialog and narrows them as the user types. Each change of the text
 * runs search(), which queries the database again and refills the list. A double click goes
 * through pick(), which writes the chosen name into the shared state and closes with accept();
 * Fecha closes with reject() and leaves that state untouched.
 */
#include "EntitySearchWindow.h"

#include "db/SqlExec.h"
#include "startup/SharedState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

EntitySearchWindow::EntitySearchWindow(QSqlDatabase db, SharedState& state, QWidget* parent)
    : QDialog(parent)
    , m_db(std::move(db))
    , m_state(state)
{
    setObjectName(QStringLiteral("TForm30"));
    setWindowTitle(QStringLiteral("Localiza entidades"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Localiza"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    label->setBuddy(m_edit);
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    layout->addLayout(row);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(m_list, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("Fecha"));
    // Without this, Enter in the text box would press Fecha and reject the dialog.
    close->setAutoDefault(false);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(m_edit, &QLineEdit::textChanged, this, &EntitySearchWindow::search);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The box starts empty and has sent no textChanged, so the full list is loaded by hand.
    search(QString());
    resize(560, 520);
}

void EntitySearchWindow::search(const QString& text)
{
    m_list->clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    const QString pattern = text.trimmed().toUpper();
    bool ok = false;
    if (pattern.isEmpty()) {
        ok = Database::exec(q, QStringLiteral("select Entidade from entidade order by entidade"));
    } else {
        // Both sides are upper-cased: " saude" becomes %SAUDE% and finds "Secretaria de Saude".
        ok = q.prepare(QStringLiteral("select Entidade from entidade where (upper(Entidade) LIKE :qNome) order by entidade"));
        q.bindValue(QStringLiteral(":qNome"), QStringLiteral("%") + pattern + QStringLiteral("%"));
        ok = ok && Database::exec(q);
    }
    // The list was cleared at the start, so a failed query leaves it empty rather than stale.
    if (!ok)
        return;
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    m_list->addItems(names);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void EntitySearchWindow::pick(int row)
{
    // item() gives null for a row out of range, such as -1; the dialog then stays open.
    QListWidgetItem* item = m_list->item(row);
    if (!item)
        return;
    m_state.ConsultaEntidade = item->text();
    m_state.EntidadeAtual = item->text();
    accept();
}
