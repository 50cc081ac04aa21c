/*
 * Shows a pop-up month page and hands the chosen day back to the date edit that opened it.
 * CalendarPopup holds the selected date in m_current; the grid, arrows and caption draw what they
 * are given and report mouse input by signals. Clicks, arrows and keys all change m_current, and
 * the page is refilled when the month or year changes. A choice closes the window and goes through
 * writeBack() to the owner. There is one reusable window for plain edits and one for data-aware
 * edits, each created on first use.
 */
#include "dateedit/DateCalendar.h"

#include "dateedit/CalendarMonth.h"
#include "dateedit/DBDateEdit.h"
#include "dateedit/DateEdit.h"
#include "values/Formats.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

// ---- CalendarGrid -------------------------------------------------------------------------

CalendarGrid::CalendarGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StrGrid"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(CalendarMonth::Columns * CellWidth, 111);
}

void CalendarGrid::setCurrentDate(const QDate& date)
{
    m_current = date;
    update();
}

QRect CalendarGrid::cellRect(int row, int column)
{
    return QRect(column * CellWidth, row * CellHeight, CellWidth, CellHeight);
}

bool CalendarGrid::cellAt(const QPoint& pos, int* row, int* column) const
{
    // Integer division rounds towards zero, so a position just left of or above the grid would
    // also give cell 0; the sign test below rejects it. The outputs are set only on success.
    const int c = pos.x() / CellWidth;
    const int r = pos.y() / CellHeight;
    if (pos.x() < 0 || pos.y() < 0 || c >= CalendarMonth::Columns || r > CalendarMonth::DayRows)
        return false;
    *row = r;
    *column = c;
    return true;
}

void CalendarGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    // Without a valid date there is no page to work out, so the grid stays blank.
    if (!m_current.isValid())
        return;
    const QPoint selected = CalendarMonth::CellOf(m_current);
    const QFontMetrics fm(font());
    for (int row = 0; row <= CalendarMonth::DayRows; ++row) {
        for (int column = 0; column < CalendarMonth::Columns; ++column) {
            const QRect cell = cellRect(row, column);
            QColor back;
            QColor ink;
            QString text;
            if (row == 0) {
                back = pal.color(QPalette::Button);
                ink = pal.color(QPalette::Active, QPalette::Highlight);
                // Day names are numbered from 1, starting with Sunday: column 0 asks for day 1.
                text = Formats::shortDayName(column + 1);
            } else {
                const QDate d = CalendarMonth::CellDate(m_current, row, column);
                text = QString::number(d.day());
                if (selected == QPoint(column, row)) {
                    back = pal.color(QPalette::Active, QPalette::Highlight);
                    ink = pal.color(QPalette::Active, QPalette::HighlightedText);
                } else {
                    back = pal.color(QPalette::Base);
                    ink = pal.color(QPalette::Text);
                }
                // The selected cell belongs to the current month by definition, so this never
                // overrides its highlighted ink.
                if (d.month() != m_current.month())
                    ink = pal.color(QPalette::Disabled, QPalette::Text);
            }
            p.fillRect(cell, back);
            // The clip must be undone after each cell, or the next cell's background would be cut
            // off by it.
            p.save();
            p.setClipRect(cell);
            p.setPen(ink);
            const int x = (CellWidth - fm.horizontalAdvance(text)) / 2 + cell.left();
            // drawText() places the baseline at y, so the ascent is added to the top of the
            // centred text.
            const int y = (CellHeight - fm.height()) / 2 + cell.top() + fm.ascent();
            p.drawText(x, y, text);
            p.restore();
        }
    }
    // The fixed row's horizontal line.
    p.setPen(pal.color(QPalette::Dark));
    // Drawn after the cells, whose backgrounds would otherwise cover it.
    p.drawLine(0, CellHeight - 1, width() - 1, CellHeight - 1);
}

void CalendarGrid::mousePressEvent(QMouseEvent* event)
{
    int row = 0;
    int column = 0;
    // Row 0 holds the day names and cannot be selected.
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), &row, &column) && row > 0)
        Q_EMIT cellClicked(row, column);
    QWidget::mousePressEvent(event);
}

// Refusing the focus move makes Qt deliver Tab and Backtab as ordinary key presses, which
// CalendarPopup::keyPressEvent() then handles.
bool CalendarGrid::focusNextPrevChild(bool)
{
    return false;   // Tab moves between the days
}

void CalendarGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    int row = 0;
    int column = 0;
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), &row, &column) && row > 0)
        Q_EMIT cellDoubleClicked(row, column);
}

// ---- MonthArrows --------------------------------------------------------------------------

MonthArrows::MonthArrows(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UpDownMonth"));
}

void MonthArrows::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    const int half = width() / 2;
    for (int i = 0; i < 2; ++i) {
        const int step = i == 0 ? -1 : 1;
        // The right half takes the odd pixel: a width of 31 is split into 15 and 16.
        opt.rect = QRect(i * half, 0, i == 0 ? half : width() - half, height());
        opt.state = (isEnabled() ? QStyle::State_Enabled : QStyle::State_None)
            | (m_pressed == step ? QStyle::State_Sunken : QStyle::State_Raised);
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &p, this);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight, &opt, &p, this);
    }
}

void MonthArrows::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // m_pressed is both the step to send and the half painted sunken; 0 means neither. The split
    // matches the one in paintEvent().
    m_pressed = event->position().x() < width() / 2 ? -1 : 1;
    update();
    Q_EMIT stepped(m_pressed, event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
}

void MonthArrows::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = 0;
    update();
}

// ---- CalendarCaption ----------------------------------------------------------------------

CalendarCaption::CalendarCaption(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PanMonth"));
}

void CalendarCaption::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void CalendarCaption::setActive(bool active)
{
    m_active = active;
    update();
}

void CalendarCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), m_active ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Mid));
    p.setPen(m_active ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Light));
    p.drawText(rect().adjusted(3, 0, -3, 0), int(Qt::AlignLeft | Qt::AlignVCenter), m_caption);
}

// ---- CalendarPopup ------------------------------------------------------------------------

namespace {

QPixmap closeGlyph()
{
    QPixmap pm(7, 7);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    // Each diagonal is drawn twice, the second time shifted by one pixel, to make the cross
    // thicker.
    p.drawLine(0, 0, 6, 6);
    p.drawLine(1, 0, 6, 5);
    p.drawLine(0, 6, 6, 0);
    p.drawLine(1, 6, 6, 1);
    return pm;
}

QToolButton* smallButton(QWidget* parent, const QString& name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    // A click must not take the focus from the grid, or the calendar keys would stop working.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

} // namespace

CalendarPopup::CalendarPopup()
    : PopupWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setFixedSize(ReferenceSize);

    auto* back = new QFrame(this);
    back->setObjectName(QStringLiteral("PanBack"));
    back->setFrameStyle(QFrame::Panel | QFrame::Raised);
    back->setLineWidth(1);
    back->setGeometry(0, 0, ReferenceSize.width(), ReferenceSize.height());

    m_panMonth = new CalendarCaption(back);
    m_panMonth->setGeometry(2, 2, 175, 16);
    m_panMonth->setCaption(QStringLiteral("Janeiro/2000"));

    auto* upDown = new MonthArrows(m_panMonth);
    // Positions are relative to the caption: the arrows end at 128 + 30 = 158, two pixels before
    // the close button at 160.
    upDown->setGeometry(128, 2, 30, 13);
    connect(upDown, &MonthArrows::stepped, this, &CalendarPopup::stepMonth);

    QToolButton* close = smallButton(m_panMonth, QStringLiteral("BtnClose"));
    close->setIcon(QIcon(closeGlyph()));
    close->setIconSize(QSize(7, 7));
    close->setGeometry(160, 2, 14, 13);
    connect(close, &QToolButton::clicked, this, &CalendarPopup::closePopup);

    m_grid = new CalendarGrid(back);
    m_grid->setGeometry(2, 18, 175, 111);
    connect(m_grid, &CalendarGrid::cellClicked, this, &CalendarPopup::clickCell);
    // The cell is not passed on, because the first press of the double click already moved
    // m_current through clickCell(). If that press turned the page, the same cell may now show
    // another date.
    connect(m_grid, &CalendarGrid::cellDoubleClicked, this, [this] { chooseCurrent(); });
    // Focus given to the window lands in the grid.
    setFocusProxy(m_grid);

    dragBy(m_panMonth);
    dragBy(m_grid);
}

QString CalendarPopup::caption() const
{
    return m_panMonth->caption();
}

void CalendarPopup::open(ButtonEdit* edit, const QDate& current)
{
    m_current = current;
    // The window is reused, so the page is filled before showing; otherwise the month of the last
    // use could appear first.
    FillMonth();
    showFor(edit, ReferenceSize);
    m_grid->setFocus();
}

void CalendarPopup::FillMonth()
{
    // While this is set, clickCell() ignores clicks.
    m_filling = true;
    m_panMonth->setCaption(CalendarMonth::Caption(m_current));
    m_grid->setCurrentDate(m_current);
    m_filling = false;
}

// Selects a day and turns the page when it lies in another month. An invalid date leaves the
// selection as it was.
void CalendarPopup::setCurrent(const QDate& date)
{
    if (!date.isValid())
        return;
    const QDate previous = m_current;
    m_current = date;
    if (date.month() != previous.month() || date.year() != previous.year())
        FillMonth();
    else
        m_grid->setCurrentDate(m_current);
}

void CalendarPopup::clickCell(int row, int column)
{
    if (m_filling || row < 1)
        return;
    // The cell is resolved against the page of the old date, before setCurrent() may replace that
    // page.
    setCurrent(CalendarMonth::CellDate(m_current, row, column));
}

void CalendarPopup::stepMonth(int step, Qt::KeyboardModifiers modifiers)
{
    m_current = CalendarMonth::Step(m_current, step, modifiers);
    // A step changes the month or the year, so the caption and grid are always both refreshed.
    FillMonth();
}

// Closes first and writes back afterwards, so the edit takes the text and focus with the pop-up
// gone. writeBack() still asks for owner() then, so closePopup() must leave the owner in place.
void CalendarPopup::chooseCurrent()
{
    const QDate chosen = m_current;
    closePopup();
    writeBack(chosen);
}

void CalendarPopup::keyPressEvent(QKeyEvent* event)
{
    // Other flags, such as the keypad flag that some platforms set on arrow keys, must not turn a
    // day move into a month step.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        if (mods)
            stepMonth(step, mods);   // as the arrows of the caption, with Shift or Ctrl held
        else
            setCurrent(CalendarMonth::MoveInGrid(m_current, 0, step));
        return;
    }
    case Qt::Key_Up:
        // Up from 5 April 2026 (row 2) reaches 29 March; the page turns to March, where that day
        // sits in row 5.
        setCurrent(CalendarMonth::MoveInGrid(m_current, -1, 0));
        return;
    case Qt::Key_Down:
        setCurrent(CalendarMonth::MoveInGrid(m_current, 1, 0));
        return;
    case Qt::Key_PageUp:
        stepMonth(-1, mods);
        return;
    case Qt::Key_PageDown:
        stepMonth(1, mods);
        return;
    // Unlike the arrow keys, Tab runs on past the end of a row, and from 30 April to 1 May it
    // turns the page.
    case Qt::Key_Tab:
        if (CalendarMonth::CellOf(m_current) != QPoint(CalendarMonth::Columns - 1, CalendarMonth::DayRows))
            setCurrent(m_current.addDays(1));
        return;
    case Qt::Key_Backtab:
        // A month that begins on a Sunday has its 1st in this cell: Backtab stays on 1 March 2026,
        // but goes from 1 April 2026 to 31 March.
        if (CalendarMonth::CellOf(m_current) != QPoint(0, 1))
            setCurrent(m_current.addDays(-1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        chooseCurrent();
        return;
    case Qt::Key_Escape:
        // Closes without writeBack(), so the edit keeps its text.
        closePopup();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CalendarPopup::activationChanged(bool active)
{
    m_panMonth->setActive(active);
}

// ---- the two instances ----------------------------------------------------------------------

namespace {
// The QPointer becomes null when the window is destroyed, so Instance() then makes a new one
// instead of returning a dangling pointer.
QPointer<TFrmDateEdit>& plainCalendar()
{
    static QPointer<TFrmDateEdit> instance;
    return instance;
}
QPointer<TFrmDBDateEdit>& dataCalendar()
{
    static QPointer<TFrmDBDateEdit> instance;
    return instance;
}
} // namespace

TFrmDateEdit* TFrmDateEdit::Instance()
{
    if (!plainCalendar()) {
        plainCalendar() = new TFrmDateEdit;
        plainCalendar()->setObjectName(QStringLiteral("TFrmDateEdit"));
    }
    return plainCalendar();
}

// Asks without creating the window, which Instance() would do.
bool TFrmDateEdit::Exists()
{
    return !plainCalendar().isNull();
}

bool TFrmDateEdit::autoHide() const
{
    // With no owner, or one of another class, the window hides by default.
    const auto* edit = qobject_cast<TXDateEdit*>(owner());
    return !edit || edit->autoHideCalendar();
}

void TFrmDateEdit::writeBack(const QDate& date)
{
    // If the owner is not a plain date edit, or there is none, the choice is dropped.
    if (auto* edit = qobject_cast<TXDateEdit*>(owner()))
        edit->calendarChose(date);
}

TFrmDBDateEdit* TFrmDBDateEdit::Instance()
{
    if (!dataCalendar()) {
        dataCalendar() = new TFrmDBDateEdit;
        dataCalendar()->setObjectName(QStringLiteral("TFrmDBDateEdit"));
    }
    return dataCalendar();
}

bool TFrmDBDateEdit::Exists()
{
    return !dataCalendar().isNull();
}

bool TFrmDBDateEdit::autoHide() const
{
    const auto* edit = qobject_cast<TXDBDateEdit*>(owner());
    return !edit || edit->autoHideCalendar();
}

void TFrmDBDateEdit::writeBack(const QDate& date)
{
    // The edit takes the date through takePopupChoice(), which starts editing the row if it can
    // and leaves the text alone otherwise.
    if (auto* edit = qobject_cast<TXDBDateEdit*>(owner()))
        edit->calendarChose(date);
}
