#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Driving a window as its user would: its buttons by name, typing into an edit and leaving it.

inline QPushButton* button(QWidget& w, const char* name)
{
    auto* b = w.findChild<QPushButton*>(QLatin1String(name));
    if (!b)
        qWarning("no button %s", name);
    return b;
}

// Types into an edit of the window and leaves it with Tab. The edit may hand its focus to a
// child (a combo's line edit, a date edit's field): the keys go where the focus is.
inline void typeInto(QWidget* edit, const QString& text)
{
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus() || edit->isAncestorOf(QApplication::focusWidget()));
    QWidget* target = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(target))
        line->selectAll();
    QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Tab);
    QTRY_VERIFY(!edit->hasFocus() && !edit->isAncestorOf(QApplication::focusWidget()));
}

// Shows the window and waits until it is the active one, so that focus and keys reach it.
inline void showWindow(QWidget& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTRY_VERIFY(w.isActiveWindow());
}
