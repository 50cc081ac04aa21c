/*
 * Shows a row of five buttons that move through a dataset or delete its current row. The dataset's
 * signals lead back to updateButtons, which enables the buttons from the current position, so
 * moves made elsewhere, such as in a grid, show here too. Deletion is confirmed first and can be
 * taken over by the onDelete hook.
 */
#include "DatasetNavigator.h"

#include "Prompter.h"
#include "db/Dataset.h"

#include <QHBoxLayout>
#include <QToolButton>

DatasetNavigator::DatasetNavigator(Dataset* dataset, QWidget* parent)
    : QWidget(parent)
    , m_dataset(dataset)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // The order counts: the connects below address m_buttons by position, 0 to 4. The hint is also
    // the text by which button() finds a button and the end of its object name.
    const struct {
        const char* glyph;
        const char* hint;
    } buttons[] = {{"|◀", "Primeiro"}, {"◀", "Anterior"}, {"▶", "Próximo"}, {"▶|", "Último"}, {"−", "Deletar"}};
    for (const auto& b : buttons) {
        auto* t = new QToolButton(this);
        t->setText(QString::fromUtf8(b.glyph));
        t->setToolTip(QString::fromUtf8(b.hint));
        t->setObjectName(QStringLiteral("nav") + QString::fromUtf8(b.hint));
        t->setMinimumWidth(32);
        row->addWidget(t);
        m_buttons << t;
    }
    row->addStretch();
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { if (m_dataset) m_dataset->first(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { if (m_dataset) m_dataset->prior(); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { if (m_dataset) m_dataset->next(); });
    connect(m_buttons[3], &QToolButton::clicked, this, [this] { if (m_dataset) m_dataset->last(); });
    connect(m_buttons[4], &QToolButton::clicked, this, &DatasetNavigator::deleteCurrent);
    if (dataset) {
        connect(dataset, &Dataset::currentChanged, this, &DatasetNavigator::updateButtons);
        connect(dataset, &Dataset::rowsReset, this, &DatasetNavigator::updateButtons);
        connect(dataset, &Dataset::rowRemoved, this, &DatasetNavigator::updateButtons);
        connect(dataset, &Dataset::rowInserted, this, &DatasetNavigator::updateButtons);
        connect(dataset, &Dataset::stateChanged, this, &DatasetNavigator::updateButtons);
    }
    updateButtons();
}

QToolButton* DatasetNavigator::button(const QString& hint) const
{
    for (QToolButton* b : m_buttons)
        if (b->toolTip() == hint)
            return b;
    return nullptr;
}

void DatasetNavigator::deleteCurrent()
{
    if (!m_dataset || !m_dataset->isOpen() || m_dataset->isEmpty())
        return;
    Prompter* p = Prompter::instance();
    if (!p || !p->confirm(QStringLiteral("Excluir registro?")))
        return;
    // A set onDelete replaces the plain remove and has to do the deleting itself.
    if (onDelete)
        onDelete(*m_dataset);
    else
        m_dataset->remove();
}

void DatasetNavigator::updateButtons()
{
    const bool rows = m_dataset && m_dataset->isOpen() && !m_dataset->isEmpty();
    // Rows count from 0. With three rows, the backward buttons are off at 0 and the forward ones
    // at 2; with a single row all four are off. Without rows both values are -1 and the delete
    // button is off as well.
    const int at = rows ? m_dataset->recNo() : -1;
    const int last = rows ? m_dataset->recordCount() - 1 : -1;
    m_buttons[0]->setEnabled(rows && at > 0);
    m_buttons[1]->setEnabled(rows && at > 0);
    m_buttons[2]->setEnabled(rows && at < last);
    m_buttons[3]->setEnabled(rows && at < last);
    m_buttons[4]->setEnabled(rows);
}
