#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QListWidget;

// Two lists and the buttons that move items between them; the caller reads the right list
// after an OK.
class DualListDialog : public QDialog {
    Q_OBJECT
public:
    DualListDialog(const QString& caption, const QString& leftCaption, const QString& rightCaption,
                   QWidget* parent = nullptr);

    void setLists(const QStringList& left, const QStringList& right);
    QStringList leftItems() const;
    QStringList rightItems() const;
    QListWidget* leftList() const { return m_left; }
    QListWidget* rightList() const { return m_right; }

    // Moves the named item (or the selected ones when empty) to the other list.
    void moveRight(const QString& item = {});
    void moveLeft(const QString& item = {});
    void moveAllRight();
    void moveAllLeft();

    // Shows the dialog modally; true on OK. Tests replace how it is run.
    bool run();
    using Runner = std::function<bool(DualListDialog&)>;
    static void setRunner(Runner runner);

private:
    static void move(QListWidget* from, QListWidget* to, const QString& item);
    QListWidget* m_left;
    QListWidget* m_right;
};
