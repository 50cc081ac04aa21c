#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class Dataset;
class QToolButton;

// First, previous, next, last and delete over a dataset, with their hints. Delete asks
// "Excluir registro?" first; `onDelete` replaces what it does once confirmed (default: remove).
class DatasetNavigator : public QWidget {
    Q_OBJECT
public:
    DatasetNavigator(Dataset* dataset, QWidget* parent = nullptr);

    QToolButton* button(const QString& hint) const;
    std::function<void(Dataset&)> onDelete;
    void deleteCurrent();

private:
    void updateButtons();
    QPointer<Dataset> m_dataset;
    QList<QToolButton*> m_buttons;
};
