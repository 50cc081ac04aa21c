#pragma once

// Windows, keys and datasets that the tests of the date and numeric edits and of their pop-ups
// share. Header-only: every user links velmora_controls already.

#include "db/Dataset.h"
#include "values/Money.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

// A window that records the keys that reach it: those its children hand on, or those the
// window system delivers to it.
class KeyWindow : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// A window with the edit under test and a neighbour to leave it for.
template <class Edit>
struct EditWindow {
    // Which of the two comes first in the layout and so in the focus chain.
    enum class Order { EditFirst, NeighbourFirst };

    KeyWindow window;
    Edit* edit = new Edit;
    QLineEdit* other = new QLineEdit;

    explicit EditWindow(Order order = Order::EditFirst, int editMinimumWidth = 0)
    {
        auto* layout = new QVBoxLayout(&window);
        if (order == Order::NeighbourFirst)
            layout->addWidget(other);
        layout->addWidget(edit);
        if (order == Order::EditFirst)
            layout->addWidget(other);
        if (editMinimumWidth > 0)
            edit->setMinimumWidth(editMinimumWidth);
        edit->setObjectName(QStringLiteral("edit"));
        window.show();
        window.activateWindow();
    }
    bool ready() { return QTest::qWaitForWindowActive(&window); }
    void bind(Dataset& dataset, const QString& field)
    {
        edit->setDataSource(&dataset);
        edit->setDataField(field);
    }
    void enter() { edit->setFocus(Qt::TabFocusReason); }
    // Types text into the edit; "\b" is Backspace.
    void type(const QString& keys)
    {
        for (const QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(c));
        }
    }
    // Leaves the edit the way the user does, so the edit's own Tab handling takes part.
    void tabOut() { QTest::keyClick(edit, Qt::Key_Tab); }
    // Moves the focus to the neighbour without a key reaching the edit.
    void focusNeighbour() { other->setFocus(Qt::TabFocusReason); }
};

// A modal dialog (application-modal, as the program's windows are shown) over a main window,
// holding the edit under test and a neighbour.
template <class Edit>
struct ModalDialog {
    QWidget main;
    QDialog* dialog = new QDialog(&main);
    Edit* edit = new Edit;
    QLineEdit* other = new QLineEdit;

    explicit ModalDialog(int editMinimumWidth = 0)
    {
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(edit);
        layout->addWidget(other);
        if (editMinimumWidth > 0)
            edit->setMinimumWidth(editMinimumWidth);
        main.resize(400, 300);
        main.show();
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        dialog->activateWindow();
    }
    bool ready() { return QTest::qWaitForWindowActive(dialog); }
    void bind(Dataset& dataset, const QString& field)
    {
        edit->setDataSource(&dataset);
        edit->setDataField(field);
    }
};

// Sends a key the way the window system does, so that a window blocked by a modal dialog
// does not get it.
inline void systemKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Types text the way the window system does; "\r" is Return and "\x1b" Escape.
inline void systemType(QWidget* window, const QString& keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char('\r'))
            systemKey(window, Qt::Key_Return);
        else if (c == QLatin1Char('\x1b'))
            systemKey(window, Qt::Key_Escape);
        else
            QTest::keyClick(window->windowHandle(), c.toLatin1());
    }
}

// Presses the left button at `from` on a widget and moves the mouse by `by`, button held.
inline void pressAndMove(QWidget* handle, const QPoint& from, const QPoint& by)
{
    const QPoint global = handle->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, from + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
}

// A whole drag: pressAndMove() and the release where the mouse ended.
inline void drag(QWidget* handle, const QPoint& from, const QPoint& by)
{
    pressAndMove(handle, from, by);
    const QPoint global = handle->mapToGlobal(from);
    QMouseEvent release(QEvent::MouseButtonRelease, from + by, global + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

inline QVector<Field> amountFields()
{
    Field total = Field::make(QStringLiteral("TOTALCT"), FieldType::Money);
    total.scale = 2;
    return {Field::make(QStringLiteral("ID"), FieldType::Integer), total,
            Field::make(QStringLiteral("QTDE"), FieldType::Integer), Field::make(QStringLiteral("NOTA"), FieldType::Float)};
}

// A memory table with one row: TOTALCT 1,234,567.89, QTDE 3, NOTA 7.5.
struct Amounts {
    MemoryTable table{amountFields(), {QStringLiteral("ID")}};
    Amounts()
    {
        table.open();
        table.append();
        table.setValue(QStringLiteral("ID"), 1);
        table.setValue(QStringLiteral("TOTALCT"), QVariant::fromValue(Money::fromCents(123456789)));
        table.setValue(QStringLiteral("QTDE"), 3);
        table.setValue(QStringLiteral("NOTA"), 7.5);
        table.post();
    }
    Money total() const { return table.value(QStringLiteral("TOTALCT")).value<Money>(); }
};
