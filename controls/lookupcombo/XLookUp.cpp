/*
 * Binds a list dataset, and optionally a data dataset, to one key value and lets the user choose
 * that key from painted rows, by keyboard, mouse or typed search. Field names are resolved to
 * column numbers while the list is open, and the drawing, searching and key lookups work from
 * those columns. Dataset signals re-resolve columns, refresh the rows or re-read the key. A user's
 * choice runs the other way: it moves the list, is written to the data field if there is one, and
 * is read back from there as the new key. The pop-up adds closing rules to the list box and
 * reports to its combo.
 */
#include "lookupcombo/XLookUp.h"
#include "lookupcombo/XDBLookUp.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QScrollBar>

namespace {

// The timer starts on the first call, so the result counts from then; the search compares
// differences, so the starting point doesn't matter.
qint64 systemMilliseconds()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

// ---- XLookUp -------------------------------------------------------------------------------

XLookUp::XLookUp(QWidget* parent)
    : QFrame(parent)
    , m_clock(systemMilliseconds)
{
    setFocusPolicy(Qt::StrongFocus);
}

// The appended separator guarantees that the last piece is an extra empty one, which is then
// dropped. "a;;b" becomes "a;;b;", splits into "a", "", "b", "" and returns "a", "", "b". Without
// the early return, "" would yield one empty piece instead of none.
QStringList XLookUp::SplitFields(const QString& text, QChar separator)
{
    if (text.isEmpty())
        return {};
    QStringList pieces = (text + separator).split(separator);
    pieces.removeLast();   // nothing follows the appended separator
    return pieces;
}

// An empty function restores the system clock, so ProcessSearchKey can call m_clock without
// testing it.
void XLookUp::setSearchClock(SearchClock clock)
{
    m_clock = clock ? std::move(clock) : SearchClock(systemMilliseconds);
}

// The connections are renewed before the key is read from the new source. With a null dataset the
// old connections still go, but the key value stays as it was.
void XLookUp::setDataSource(Dataset* dataset)
{
    if (m_dataSource == dataset)
        return;
    m_dataSource = dataset;
    connectData();
    UpdateDataFields();
}

void XLookUp::setDataField(const QString& name)
{
    if (m_dataFieldName == name)
        return;
    m_dataFieldName = name;
    UpdateDataFields();
}

void XLookUp::setListSource(Dataset* dataset)
{
    if (m_listSource == dataset)
        return;
    m_listSource = dataset;
    connectList();
    UpdateListFields();
}

void XLookUp::setKeyField(const QString& name)
{
    if (m_keyFieldName == name)
        return;
    m_keyFieldName = name;
    UpdateListFields();
}

void XLookUp::setListField(const QString& names)
{
    if (m_listFieldName == names)
        return;
    m_listFieldName = names;
    UpdateListFields();
}

void XLookUp::setListFieldIndex(int index)
{
    if (m_listFieldIndex == index)
        return;
    m_listFieldIndex = index;
    UpdateListFields();
}

// Invalid and null variants count as the same empty key, and compareValues runs just when both
// sides hold something. The new variant is stored even when it compares equal, so its type follows
// the latest caller, while KeyValueChanged runs on a real difference alone.
void XLookUp::setKeyValue(const QVariant& value)
{
    const bool wasNull = !m_keyValue.isValid() || m_keyValue.isNull();
    const bool isNull = !value.isValid() || value.isNull();
    const bool same = wasNull == isNull && (isNull || compareValues(m_keyValue, value) == 0);
    m_keyValue = value;
    if (!same)
        KeyValueChanged();
}

void XLookUp::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    update();
}

// The stored connections are cut first, otherwise a replaced list would keep driving this control.
void XLookUp::connectList()
{
    for (const auto& c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    Dataset* list = m_listSource;
    if (!list)
        return;
    // Row signals leave the resolved columns alone. Opening, closing or destroying the list goes
    // through the virtual UpdateListFields instead, because column numbers hold just for an open
    // dataset. The QPointer is already null when destroyed is emitted, so that handler sees no
    // list.
    auto changed = [this] { ListLinkDataChanged(); };
    m_listConnections << connect(list, &Dataset::rowsReset, this, changed)
                      << connect(list, &Dataset::rowChanged, this, changed)
                      << connect(list, &Dataset::rowInserted, this, changed)
                      << connect(list, &Dataset::rowRemoved, this, changed)
                      << connect(list, &Dataset::stateChanged, this, [this] { UpdateListFields(); })
                      << connect(list, &QObject::destroyed, this, [this] { UpdateListFields(); });
}

void XLookUp::connectData()
{
    for (const auto& c : std::as_const(m_dataConnections))
        disconnect(c);
    m_dataConnections.clear();
    Dataset* data = m_dataSource;
    if (!data)
        return;
    auto changed = [this] { dataLinkChanged(); };
    m_dataConnections << connect(data, &Dataset::currentChanged, this, changed)
                      << connect(data, &Dataset::rowsReset, this, changed)
                      << connect(data, &Dataset::stateChanged, this, changed)
                      << connect(data, &Dataset::rowChanged, this, changed)
                      << connect(data, &Dataset::fieldChanged, this,
                                 [this](const QString& field) {
                                     // Changes of other fields in the row can't alter the key, so
                                     // they are filtered out here; the name is compared without
                                     // regard to case.
                                     if (field.compare(m_dataFieldName, Qt::CaseInsensitive) == 0)
                                         dataLinkChanged();
                                 })
                      << connect(data, &QObject::destroyed, this, changed);
}

void XLookUp::UpdateDataFields()
{
    dataLinkChanged();
}

// Without a source or a field name the control is unbound and keeps its own key. With both set, a
// closed dataset or an unknown field leaves the value invalid, which empties the key.
void XLookUp::dataLinkChanged()
{
    Dataset* data = m_dataSource;
    if (!data || m_dataFieldName.isEmpty())
        return;
    QVariant value;
    if (data->isOpen() && data->hasField(m_dataFieldName))
        value = data->value(m_dataFieldName);
    setKeyValue(value);
}

void XLookUp::UpdateListFields()
{
    // Both results are reset first, so a closed or missing list leaves exactly the state that
    // ListActive reports as inactive.
    m_keyColumn = -1;
    m_listColumns.clear();
    Dataset* list = m_listSource;
    if (list && list->isOpen()) {
        m_keyColumn = list->fieldIndex(m_keyFieldName);
        // Blank and unknown names are skipped, so positions in m_listColumns can differ from
        // positions in ListField. If "Name;Foo;City" has no Foo in the list, City moves to
        // position 1, and ListFieldIndex 1 then means City.
        for (const QString& name : SplitFields(m_listFieldName)) {
            if (name.trimmed().isEmpty())
                continue;
            const int column = list->fieldIndex(name.trimmed());
            if (column >= 0)
                m_listColumns.append(column);
        }
        if (m_listColumns.isEmpty() && m_keyColumn >= 0)
            m_listColumns.append(m_keyColumn);
    }
    ListLinkDataChanged();
}

// Runs KeyValueChanged although the key is the same, because the row it stands on or the text of
// that row may have changed. In the list box this also emits keyValueChanged, so its receivers
// must cope with a repeated value.
void XLookUp::ListLinkDataChanged()
{
    KeyValueChanged();
}

bool XLookUp::ListActive() const
{
    return m_listSource && m_listSource->isOpen() && m_keyColumn >= 0 && !m_listColumns.isEmpty();
}

// Just tests and changes nothing; SelectKeyValue starts the edit. An unbound control needs an
// active list and ReadOnly off, while a bound one also needs an open, writable dataset with a
// writable, uncalculated field.
bool XLookUp::CanModify() const
{
    if (!ListActive() || m_readOnly)
        return false;
    Dataset* data = m_dataSource;
    if (!data)
        return true;
    if (!data->isOpen() || data->isReadOnly())
        return false;
    const Field* f = data->field(m_dataFieldName);
    return f && !f->readOnly && !f->calculated;
}

QStringList XLookUp::listFieldNames() const
{
    QStringList names;
    if (m_listSource)
        for (int column : m_listColumns)
            names << m_listSource->fields().at(column).name;
    return names;
}

int XLookUp::displayColumn() const
{
    // With no columns the upper bound below would be -1, which std::clamp does not allow. With two
    // columns, an index of 5 gives the second and -3 the first.
    if (m_listColumns.isEmpty())
        return -1;
    return m_listColumns.value(std::clamp(m_listFieldIndex, 0, int(m_listColumns.size()) - 1));
}

// Scans from the first row, so the first of several equal keys wins, and null keys in the list
// match nothing. The cost grows with the list, so callers that need the row repeatedly should keep
// the result.
int XLookUp::rowOfKey(const QVariant& value) const
{
    if (!ListActive() || !value.isValid() || value.isNull())
        return -1;
    const Field& key = m_listSource->fields().at(m_keyColumn);
    const QVariant wanted = fromSqlValue(key, value);
    for (int r = 0; r < m_listSource->recordCount(); ++r) {
        const QVariant have = m_listSource->value(r, m_keyColumn);
        if (have.isValid() && !have.isNull() && compareValues(have, wanted) == 0)
            return r;
    }
    return -1;
}

QString XLookUp::listText(int row, int listFieldPosition) const
{
    if (!ListActive() || listFieldPosition < 0 || listFieldPosition >= m_listColumns.size())
        return {};
    return m_listSource->displayText(row, m_listColumns.at(listFieldPosition));
}

// A row of 0 or more implies an active list, so m_listSource needs no further test before the
// move.
bool XLookUp::LocateKey()
{
    const int row = rowOfKey(m_keyValue);
    if (row < 0)
        return false;
    m_listSource->moveTo(row);
    return true;
}

// The order of the conditions matters for a bound control: edit() is called just if the row is not
// being edited yet, and setValue only once editing is on. If a step is refused the old key stays,
// because the key is taken over by reading the field back.
void XLookUp::SelectKeyValue(const QVariant& value)
{
    Dataset* data = m_dataSource;
    if (data) {
        // Bound: the key goes into the data field and comes back through the data link.
        // Choosing a value starts editing the row, as the data link of the old combo did.
        if (CanModify() && (data->isEditing() || data->edit()) && data->setValue(m_dataFieldName, value))
            dataLinkChanged();
    } else {
        setKeyValue(value);
    }
    update();
    Q_EMIT OnClick();
}

int XLookUp::textHeight() const
{
    return fontMetrics().height();
}

bool XLookUp::searchable() const
{
    const int column = displayColumn();
    if (!ListActive() || column < 0)
        return false;
    switch (m_listSource->fields().at(column).type) {
    case FieldType::String:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Money:
        return true;
    default:
        return false;
    }
}

// Fifteen significant digits hide binary rounding and trailing zeros: 1234.50 is compared as
// "1234.5", so typing "1234.50" finds no match at the final zero. Null values give an empty text,
// which no typed character can match.
QString XLookUp::searchableText(int row, int column) const
{
    const QVariant v = m_listSource->value(row, column);
    if (!v.isValid() || v.isNull())
        return {};
    // Numbers compare by their plain digits ("1234.5"), as a number is typed.
    if (v.typeId() == qMetaTypeId<Money>())
        return QString::number(v.value<Money>().toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Each key extends the text typed so far and is kept only if some row begins with the result.
// After "ab", a "x" that matches nothing leaves "ab", so a following "c" looks for "abc".
void XLookUp::ProcessSearchKey(QChar key)
{
    if (!searchable() || !key.isPrint() || !CanModify())
        return;
    const qint64 now = m_clock();
    // A gap of exactly 2000 ms still continues the search; 2001 ms starts a new one.
    if (m_haveSearchKey && now - m_lastSearchKey > SearchPauseMs)
        m_searchText.clear();
    // The time is noted before the length test and the scan, so keys that are ignored or match
    // nothing also keep the search from expiring.
    m_lastSearchKey = now;
    m_haveSearchKey = true;
    if (m_searchText.size() >= MaxSearchLength)
        return;
    const QString wanted = m_searchText + key;
    const int column = displayColumn();
    // The scan starts at the first row for each key, so the topmost match is chosen, whatever row
    // is current.
    for (int r = 0; r < m_listSource->recordCount(); ++r) {
        if (searchableText(r, column).startsWith(wanted, Qt::CaseInsensitive)) {
            m_listSource->moveTo(r);
            SelectKeyValue(m_listSource->value(r, m_keyColumn));
            // Stored after the selection, so OnClick handlers still read the previous search text.
            m_searchText = wanted;
            return;
        }
    }
}

// ---- XDBLookupListBox ----------------------------------------------------------------------

XDBLookupListBox::XDBLookupListBox(QWidget* parent)
    : XLookUp(parent)
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    // The frame must be set before the resize below, whose height includes frameWidth().
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    // Wheel and slider movements reach the view through this connection: the bar's value is the
    // first row shown.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_top = value;
        update();
    });
    connect(&m_scrollTimer, &QTimer::timeout, this, &XDBLookupListBox::scrollTick);
    resize(121, 7 * rowHeight() + 2 * frameWidth());
    // A widget that is not shown yet gets its resize event later, so the scroll bar is laid out
    // here directly.
    updateScrollBar();
}

// The bar is updated explicitly because its range depends on the row count even if no resize event
// arrives. With 20 records, going from 7 to 10 rows lowers the highest top row from 13 to 10.
void XDBLookupListBox::setRowCount(int rows)
{
    m_rowCount = std::clamp(rows, 1, 100);
    updateHeight();
    updateScrollBar();
}

void XDBLookupListBox::updateHeight()
{
    resize(width(), m_rowCount * rowHeight() + 2 * frameWidth());
}

QSize XDBLookupListBox::sizeHint() const
{
    return {121, m_rowCount * rowHeight() + 2 * frameWidth()};
}

// One pixel beyond the edge gives 185 ms and 10 pixels give 50 ms. From 14 pixels on the result is
// 0, which makes the timer fire whenever the event loop is idle.
int XDBLookupListBox::ScrollInterval(int distance)
{
    return std::max(0, 200 - 15 * distance);
}

int XDBLookupListBox::rowAt(const QPoint& pos) const
{
    const QRect area = contentsRect();
    if (!area.contains(pos) || !ListActive())
        return -1;
    // With m_top at 5 and rows 16 pixels high, a point 40 pixels below the top edge is on row 5 +
    // 2 = 7. Space below the last record gives -1.
    const int row = m_top + (pos.y() - area.top()) / rowHeight();
    return row < listSource()->recordCount() ? row : -1;
}

// Derived from the key, not from the current record of the list, and searched anew on each call;
// -1 when the list lacks the key.
int XDBLookupListBox::selectedRow() const
{
    return rowOfKey(keyValue());
}

// Does not ask CanModify itself; the key and mouse handlers do so before calling. The list is
// moved first, so OnClick handlers find it on the chosen record.
void XDBLookupListBox::selectRow(int row)
{
    if (!ListActive() || row < 0 || row >= listSource()->recordCount())
        return;
    listSource()->moveTo(row);
    SelectKeyValue(listSource()->value(row, keyColumn()));
    // Needed although KeyValueChanged scrolls too: choosing the key that is already set does not
    // trigger it, and the row may have been scrolled out of view.
    scrollToShow(row);
}

// Moves the view by the least amount that shows the row. With 7 rows and m_top at 0, row 9 gives a
// top of 3, showing rows 3 to 9. A row of -1 leaves the view where it is.
void XDBLookupListBox::scrollToShow(int row)
{
    if (row < 0)
        return;
    int top = m_top;
    if (row < top)
        top = row;
    else if (row >= top + m_rowCount)
        top = row - m_rowCount + 1;
    if (top != m_top) {
        m_top = top;
        updateScrollBar();
    }
    update();
}

void XDBLookupListBox::updateScrollBar()
{
    const int count = ListActive() ? listSource()->recordCount() : 0;
    const int maxTop = std::max(0, count - m_rowCount);
    m_top = std::clamp(m_top, 0, maxTop);
    // Without the blocker, setRange could cut the bar's old value and send it to m_top. With m_top
    // newly set to 2, an old value of 10 and a new maximum of 5, m_top would become 5 before
    // setValue runs.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(0, maxTop);
    m_scrollBar->setPageStep(m_rowCount);
    m_scrollBar->setValue(m_top);
    const QRect area = contentsRect();
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // QRect::right() is the last pixel inside the area, hence the + 1 that puts the bar flush with
    // the edge.
    m_scrollBar->setGeometry(area.right() - w + 1, area.top(), w, area.height());
    m_scrollBar->setVisible(maxTop > 0);
}

// Scrolls before emitting, so receivers find the view already on the new row.
void XDBLookupListBox::KeyValueChanged()
{
    scrollToShow(selectedRow());
    Q_EMIT keyValueChanged(keyValue());
}

void XDBLookupListBox::ListLinkDataChanged()
{
    // The record count may have changed, so m_top is brought into range before the key's row is
    // scrolled into view.
    updateScrollBar();
    KeyValueChanged();
}

void XDBLookupListBox::UpdateListFields()
{
    XLookUp::UpdateListFields();
    updateScrollBar();
}

void XDBLookupListBox::resizeEvent(QResizeEvent* event)
{
    XLookUp::resizeEvent(event);
    updateScrollBar();
}

void XDBLookupListBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!ListActive())
        return;
    QPainter p(this);
    // The bar's strip is taken off the area, so the last column and its right-aligned numbers end
    // beside the bar instead of under it.
    QRect area = contentsRect();
    if (m_scrollBar->isVisible())
        area.setRight(m_scrollBar->geometry().left() - 1);
    p.setClipRect(area);
    const QPalette& pal = palette();
    // Looked up once for each paint, because selectedRow scans the list.
    const int selected = selectedRow();
    const int count = listSource()->recordCount();
    const int average = fontMetrics().averageCharWidth();
    const QVector<Field>& fields = listSource()->fields();
    for (int i = 0; i < m_rowCount && m_top + i < count; ++i) {
        const int row = m_top + i;
        QRect line(area.left(), area.top() + i * rowHeight(), area.width(), rowHeight());
        const bool highlighted = row == selected;
        if (highlighted)
            p.fillRect(line, pal.color(QPalette::Highlight));
        p.setPen(pal.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
        int left = line.left();
        const int last = int(listColumns().size()) - 1;
        for (int k = 0; k <= last; ++k) {
            const Field& f = fields.at(listColumns().at(k));
            // Every column but the last is as wide as the field's display width.
            int displayWidth = 10;
            switch (f.type) {
            // Text columns are limited to 60 characters and take 20 if the field has no size. A
            // size of 20 with an average character width of 6 gives 20 * 6 + 4 = 124 pixels.
            case FieldType::String: displayWidth = f.size > 0 ? std::min(f.size, 60) : 20; break;
            case FieldType::Integer: displayWidth = 11; break;
            case FieldType::DateTime: displayWidth = 18; break;
            default: break;
            }
            // The last column takes whatever width is left in the line.
            const int w = k < last ? displayWidth * average + 4 : line.right() + 1 - left;
            const QRect cell(left, line.top(), w, line.height());
            const QString text = listText(row, k);
            Qt::Alignment align = Qt::AlignLeft;
            QRect textCell = cell.adjusted(2, 0, 0, 0);
            if (f.isNumeric()) {
                align = Qt::AlignRight;
                textCell = cell.adjusted(0, 0, -3, 0);
            }
            p.drawText(textCell, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, text);
            left += w;
            if (k < last) {
                p.drawLine(left, line.top(), left, line.bottom());
                // Steps over the one-pixel separator; the row ends early once no room is left for
                // another column.
                ++left;
                if (left >= line.right())
                    break;
            }
        }
    }
}

void XDBLookupListBox::keyPressEvent(QKeyEvent* event)
{
    if (!ListActive()) {
        XLookUp::keyPressEvent(event);
        return;
    }
    const int count = listSource()->recordCount();
    const int current = selectedRow();
    // -2 marks a key that doesn't navigate. -1 can't serve, since Up on row 0 produces it; the
    // clamp below turns that into row 0.
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Up: target = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Down: target = current < 0 ? 0 : current + 1; break;
    // A page moves one row less than is shown, so one row stays in view: with 7 rows, row 10 goes
    // to 4 or 16. Without a selection these keys start at row 0.
    case Qt::Key_PageUp: target = current < 0 ? 0 : current - (m_rowCount - 1); break;
    case Qt::Key_PageDown: target = current < 0 ? 0 : current + (m_rowCount - 1); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        // Backspace drops the whole search text, not just its last character.
        clearSearchText();
        event->accept();
        return;
    default:
        break;
    }
    if (target != -2) {
        // Navigation keys are consumed even if the value can't be changed or the list is empty.
        if (CanModify() && count > 0)
            selectRow(std::clamp(target, 0, count - 1));
        event->accept();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint()) {
        ProcessSearchKey(text.at(0));
        // Brings the selected row back into view even if the key found no match, for example after
        // the wheel moved the view away.
        scrollToShow(selectedRow());
        event->accept();
        return;
    }
    XLookUp::keyPressEvent(event);
}

void XDBLookupListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        XLookUp::mousePressEvent(event);
        return;
    }
    // Set even if the press selects nothing, so a drag that begins on empty space can still select
    // rows.
    m_tracking = true;
    if (CanModify()) {
        const int row = rowAt(event->position().toPoint());
        if (row >= 0)
            selectRow(row);
    }
}

void XDBLookupListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking || !CanModify()) {
        XLookUp::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QRect area = contentsRect();
    if (pos.y() < area.top() || pos.y() > area.bottom()) {
        // Held above or below: one row at a time, faster the farther the mouse is.
        const int distance = pos.y() < area.top() ? area.top() - pos.y() : pos.y() - area.bottom();
        m_scrollDirection = pos.y() < area.top() ? -1 : 1;
        // Each move outside restarts the timer with the interval for the new distance.
        m_scrollTimer.start(ScrollInterval(distance));
        return;
    }
    m_scrollTimer.stop();
    // Only the height of the mouse counts here; using the left edge keeps the drag selecting when
    // the mouse drifts out sideways.
    const int row = rowAt(QPoint(area.left(), pos.y()));
    // Skipping the selected row avoids writing the key and emitting OnClick again for each small
    // move.
    if (row >= 0 && row != selectedRow())
        selectRow(row);
}

void XDBLookupListBox::scrollTick()
{
    if (!ListActive()) {
        m_scrollTimer.stop();
        return;
    }
    const int count = listSource()->recordCount();
    const int current = selectedRow();
    const int target = std::clamp(current < 0 ? 0 : current + m_scrollDirection, 0, count - 1);
    // At either end the clamp returns the current row: in 10 rows, 9 + 1 is cut to 9, and the
    // timer stops. Another move outside the list starts it again.
    if (target == current) {
        m_scrollTimer.stop();
        return;
    }
    selectRow(target);
}

void XDBLookupListBox::mouseReleaseEvent(QMouseEvent* event)
{
    m_tracking = false;
    m_scrollTimer.stop();
    XLookUp::mouseReleaseEvent(event);
}

// One notch of 120 moves the view one row, and the selection stays. The bar's range limits the
// movement.
void XDBLookupListBox::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        m_scrollBar->setValue(m_scrollBar->value() - steps);
        event->accept();
    }
}

// ---- XPopupDataList ------------------------------------------------------------------------

XPopupDataList::XPopupDataList(XDBLookUp* combo)
    : XDBLookupListBox(combo)
    , m_combo(combo)
{
    // The combo stays the parent and so owns the list, while the pop-up flag makes it a window of
    // its own.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // A press on the combo that closes the list must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setFocusPolicy(Qt::StrongFocus);
}

// Keys that close the list are taken before the list box sees them, so Escape cancels here instead
// of clearing the search. Plain arrows go on to move the selection, while Alt with an arrow
// accepts.
void XPopupDataList::keyPressEvent(QKeyEvent* event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_combo->CloseUp(true);
        event->accept();
        return;
    case Qt::Key_Escape:
        m_combo->CloseUp(false);
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt) {
            m_combo->CloseUp(true);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_combo->CloseUp(false);
        event->accept();
        return;
    default:
        break;
    }
    XDBLookupListBox::keyPressEvent(event);
}

void XPopupDataList::mousePressEvent(QMouseEvent* event)
{
    // A press outside the list closes it, as a press anywhere else on the screen does.
    if (!rect().contains(event->position().toPoint())) {
        m_combo->CloseUp(false);
        return;
    }
    XDBLookupListBox::mousePressEvent(event);
}

void XPopupDataList::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler stops tracking and the scroll timer before the combo is told, since the
    // combo may react by closing the list. A release on the frame or below the last row counts as
    // outside.
    const bool inside = rect().contains(event->position().toPoint()) && rowAt(event->position().toPoint()) >= 0;
    XDBLookupListBox::mouseReleaseEvent(event);
    m_combo->listMouseUp(inside);
}

// Runs however the list gets hidden, also when Qt closes the pop-up itself, so the combo hears of
// it in each case.
void XPopupDataList::hideEvent(QHideEvent* event)
{
    XDBLookupListBox::hideEvent(event);
    m_combo->listHidden();
}

// ---- LookupSortButton -----------------------------------------------------------------------

LookupSortButton::LookupSortButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint when the mouse enters or leaves, which the raised look in paintEvent
    // depends on.
    setAttribute(Qt::WA_Hover);
}

void LookupSortButton::setGlyph(const QImage& strip)
{
    m_glyph.setImage(strip);
    update();
}

void LookupSortButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A tool button of the current style: flat on the text field, raised under the mouse,
    // sunken while pressed.
    QStyleOption option;
    option.initFrom(this);
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (isDown() || hovered) {
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, this);
    }
    // Disabled takes precedence over pressed when the glyph is chosen.
    const BitButton::GlyphState state = !isEnabled() ? BitButton::bsDisabled
                                        : isDown()   ? BitButton::bsDown
                                                     : BitButton::bsUp;
    // The glyph moves one pixel right and down while pressed, in step with the sunken panel.
    m_glyph.draw(p, rect(), isDown() ? QPoint(1, 1) : QPoint(0, 0), QString(), BitButton::blGlyphLeft, -1, 4, state,
                 true, palette());
}
