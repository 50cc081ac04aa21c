#pragma once

#include "dateedit/PopupWindow.h"

#include <QDate>
#include <QPointer>

class QToolButton;
class TXDateEdit;
class TXDBDateEdit;

// The day grid of the calendar: a row of day names over six weeks of 25 x 15 cells.
class CalendarGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int CellWidth = 25;
    static constexpr int CellHeight = 15;

    explicit CalendarGrid(QWidget* parent = nullptr);
    void setCurrentDate(const QDate& date);
    // The cell's rectangle in the grid (row 0 holds the day names).
    static QRect cellRect(int row, int column);

Q_SIGNALS:
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool cellAt(const QPoint& pos, int* row, int* column) const;
    QDate m_current;
};

// The two arrows of the caption (previous, next); a click turns a month, with Shift a year,
// with Ctrl ten years.
class MonthArrows : public QWidget {
    Q_OBJECT
public:
    explicit MonthArrows(QWidget* parent = nullptr);

Q_SIGNALS:
    void stepped(int step, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_pressed = 0;   // -1 or +1 while an arrow is held
};

// The month caption panel; its colours follow the activation of the pop-up.
class CalendarCaption : public QWidget {
    Q_OBJECT
public:
    explicit CalendarCaption(QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    bool m_active = true;
};

// The month calendar of the date edits: 179 x 131, no border, stays on top. A click picks a
// day (a day of another month turns the page), a double click or Enter writes it into the edit,
// Esc or the close button closes without writing. The arrows turn a month; with Shift a year,
// with Ctrl ten years.
class CalendarPopup : public PopupWindow {
    Q_OBJECT
public:
    static constexpr QSize ReferenceSize{179, 131};

    QDate currentDate() const { return m_current; }
    QString caption() const;

    // Shows the calendar at the edit on a date (today when the edit has none).
    void open(ButtonEdit* edit, const QDate& current);

    // The arrows (step -1 or +1) with the modifiers held.
    void stepMonth(int step, Qt::KeyboardModifiers modifiers);
    // A click on a cell of the grid.
    void clickCell(int row, int column);
    // Double click or Enter: the current date goes into the edit and the calendar closes.
    void chooseCurrent();

protected:
    CalendarPopup();
    virtual void writeBack(const QDate& date) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void activationChanged(bool active) override;

private:
    void FillMonth();
    void setCurrent(const QDate& date);

    QDate m_current;
    CalendarCaption* m_panMonth = nullptr;
    CalendarGrid* m_grid = nullptr;
    bool m_filling = false;
};

// The calendar of the plain date edits; one instance, created on first use.
class TFrmDateEdit : public CalendarPopup {
    Q_OBJECT
public:
    static TFrmDateEdit* Instance();
    // Whether the instance exists (it is created by the first calendar shown).
    static bool Exists();

protected:
    bool autoHide() const override;
    void writeBack(const QDate& date) override;

private:
    TFrmDateEdit() = default;
};

// The calendar of the data-aware date edits; one instance, created on first use.
class TFrmDBDateEdit : public CalendarPopup {
    Q_OBJECT
public:
    static TFrmDBDateEdit* Instance();
    static bool Exists();

protected:
    bool autoHide() const override;
    void writeBack(const QDate& date) override;

private:
    TFrmDBDateEdit() = default;
};
