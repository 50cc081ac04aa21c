/*
 * A combo box whose closed part is painted by the widget style and whose list is a separate popup
 * widget, kept for the life of the box. DropDown loads the popup with the current fields, source
 * and key, places it on the screen and gives it the focus; CloseUp reads the key back, detaches
 * the source and selects the key if the choice was accepted. A key change refreshes the cached
 * text that paintEvent draws. m_listVisible tells whether a drop-down is in progress, and the key,
 * mouse and focus handlers all branch on it.
 */
#include "lookupcombo/XDBLookUp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>

XDBLookUp::XDBLookUp(QWidget* parent)
    : XLookUp(parent)
{
    // The style draws the whole box, frame included, as it draws a combo box.
    setFrameStyle(QFrame::NoFrame);
    // Makes Qt repaint the box when the mouse enters or leaves it, so that the style can show its
    // hover look.
    setAttribute(Qt::WA_Hover);
    resize(145, height());
    fixHeight();
    m_dataList = new XPopupDataList(this);
    m_dataList->hide();
    CreateSortButton();
}

XDBLookUp::~XDBLookUp() = default;

QSize XDBLookUp::sizeHint() const
{
    return {145, lineEditHeight()};
}

QSize XDBLookUp::minimumSizeHint() const
{
    return {buttonWidth() + 20, lineEditHeight()};
}

int XDBLookUp::lineEditHeight() const
{
    // As a line edit of the same font and style works out its height, so that the box lines up
    // with the edits beside it whatever the style.
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    constexpr int verticalMargin = 1;
    // The text counts as at least 14 pixels high: a font height of 11 gives 14 + 2 = 16 before the
    // style adds its own margins.
    const int text = std::max(fontMetrics().height(), 14) + 2 * verticalMargin;
    return style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(100, text), this).height();
}

void XDBLookUp::fixHeight()
{
    // Whatever height is asked for, the box is as high as a line edit of its font.
    setFixedHeight(lineEditHeight());
}

void XDBLookUp::initStyleOption(QStyleOptionComboBox* option) const
{
    option->initFrom(this);
    option->editable = true;   // a text field with a drop-down button, like the edits beside it
    option->frame = true;
    option->subControls = QStyle::SC_All;
    if (m_pressed || m_listVisible) {
        option->activeSubControls = QStyle::SC_ComboBoxArrow;
        option->state |= QStyle::State_Sunken;
    }
    if (m_listVisible)
        option->state |= QStyle::State_On;
    // Comes last, because it must override the active arrow set above when there is no active
    // list.
    if (!ListActive())
        option->activeSubControls = QStyle::SC_None;
}

// Built from the same option as the painting, so the field computed here matches the one the style
// draws.
QRect XDBLookUp::editFieldRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

int XDBLookUp::buttonWidth() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).width();
}

void XDBLookUp::CreateSortButton()
{
    m_sortButton = new LookupSortButton(this);
    connect(m_sortButton, &QAbstractButton::clicked, this, &XDBLookUp::OrdenacaoClick);
    SortGlyphChanged(QImage(QStringLiteral(":/ORDENACAO")));
    placeSortButton();
}

void XDBLookUp::SortGlyphChanged(const QImage& bitmap)
{
    // Glyph images side by side: width / height of them, at most 4, else one.
    m_sortButton->setGlyph(bitmap);
}

void XDBLookUp::placeSortButton()
{
    // The button is null until the end of the constructor, while resize, font and field changes
    // also lead here.
    if (!m_sortButton)
        return;
    // At the right end of the text field, just before the drop-down button.
    const QRect field = editFieldRect();
    // right() is the last pixel inside the field, hence the + 1. A field from 3 to 122 puts the 15
    // pixel button at 108 to 122, and textRect then ends at 107.
    m_sortButton->setGeometry(field.right() - SortButtonWidth + 1, field.top(), SortButtonWidth, field.height());
    m_sortButton->setVisible(listField().contains(QLatin1Char(';')));
}

QRect XDBLookUp::textRect() const
{
    QRect field = editFieldRect();
    // isHidden rather than isVisible: the latter is also false while the box itself is not yet
    // shown, and the text would then get the button's room.
    if (m_sortButton && !m_sortButton->isHidden())
        field.setRight(m_sortButton->geometry().left() - 1);
    return field;
}

void XDBLookUp::UpdateListFields()
{
    XLookUp::UpdateListFields();
    placeSortButton();
    update();
}

void XDBLookUp::setShowsUnlistedKey(bool shown)
{
    m_showsUnlistedKey = shown;
    showKeyText();
}

// The text is refreshed before the signal, so a receiver that reads text() gets the one for the
// new key.
void XDBLookUp::KeyValueChanged()
{
    showKeyText();
    Q_EMIT keyValueChanged(keyValue());
}

// A key found in the list shows its row's display column. A null key that is not found leaves the
// box blank even when unlisted keys are shown.
void XDBLookUp::showKeyText()
{
    const int row = rowOfKey(keyValue());
    if (row >= 0)
        m_text = listSource()->displayText(row, displayColumn());
    else
        m_text = m_showsUnlistedKey && !keyValue().isNull() ? keyValue().toString() : QString();
    update();
}

// The same key may now have another text or no row at all. This also emits keyValueChanged, so
// receivers can hear it without the key being different.
void XDBLookUp::ListLinkDataChanged()
{
    KeyValueChanged();
}

void XDBLookUp::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    p.drawComplexControl(QStyle::CC_ComboBox, option);

    const QPalette& pal = palette();
    const QRect text = textRect();
    const bool highlighted = hasFocus() && !m_listVisible;
    if (highlighted)
        p.fillRect(text.adjusted(1, 1, -1, -1), pal.color(QPalette::Highlight));
    QColor ink = pal.color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    if (!isEnabled())
        ink = pal.color(QPalette::Disabled, QPalette::Text);
    p.setPen(ink);

    // Beside the sort button the text always starts at the left; otherwise the field decides.
    Qt::Alignment align = Qt::AlignLeft;
    QRect inner = text.adjusted(2, 0, 0, 0);
    const bool sortShown = m_sortButton && !m_sortButton->isHidden();
    const int column = displayColumn();
    if (!sortShown && column >= 0 && listSource() && listSource()->fields().at(column).isNumeric()) {
        align = Qt::AlignRight;
        inner = text.adjusted(0, 0, -3, 0);
    }
    // The cut falls on the side away from the alignment: a right-aligned number loses its
    // beginning, other text its end.
    p.drawText(inner, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
               fontMetrics().elidedText(m_text, align == Qt::AlignRight ? Qt::ElideLeft : Qt::ElideRight, inner.width()));
}

void XDBLookUp::DropDown()
{
    if (m_listVisible || !ListActive())
        return;
    // Both signals go out before the popup is loaded, so a receiver can still change the fields,
    // the row count or the width for this opening.
    Q_EMIT OnClickOrdenacao();
    Q_EMIT OnDropDown();

    XPopupDataList* list = m_dataList;
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Base));
    list->setPalette(pal);
    list->setFont(font());
    const int listWidth = m_dropDownWidth > 0 ? m_dropDownWidth : width();
    // A box that may not be modified still opens its list for reading; CloseUp then leaves the key
    // alone.
    list->setReadOnly(!CanModify());
    const int count = listSource()->recordCount();
    // Shrinks the list to its records but never grows it: with 14 rows allowed, 5 records give 5
    // rows and 30 give 14. An empty list keeps all 14.
    list->setRowCount(count > 0 && m_dropDownRows > count ? count : m_dropDownRows);
    list->setKeyField(keyField());
    QString names;
    for (const QString& name : listFieldNames())
        names += name + QLatin1Char(';');
    list->setListField(names);
    // Keeps the index within the names: with two names an index of 5 becomes 1, and with none it
    // is 0.
    list->setListFieldIndex(std::clamp(listFieldIndex(), 0, std::max(0, int(listFieldNames().size()) - 1)));
    list->setListSource(listSource());
    list->setKeyValue(keyValue());
    // Needs the row count set above: 5 rows of 17 pixels with a frame of 1 make a height of 87.
    list->resize(listWidth, list->rowCount() * list->rowHeight() + 2 * list->frameWidth());

    // Below the box, or above it when the list would leave the screen.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    int y = origin.y() + height();
    const QScreen* s = screen();
    const QRect screenRect = s ? s->geometry() : QRect(0, 0, 800, 600);
    // bottom() is the last pixel row, so a list may end exactly at the screen edge. On a screen
    // 1080 high, a box 22 high at 900 with a list of 200 would reach 1122, so the list goes to 700
    // instead.
    if (y + list->height() > screenRect.bottom() + 1)
        y = origin.y() - list->height();
    // Left and right swap in a right-to-left layout. A list of 200 under a box of 145 starts 55
    // pixels further left for daRight and 27 for daCenter.
    TDropDownAlign align = m_dropDownAlign;
    if (layoutDirection() == Qt::RightToLeft && align != daCenter)
        align = align == daLeft ? daRight : daLeft;
    int x = origin.x();
    if (align == daRight)
        x -= list->width() - width();
    else if (align == daCenter)
        x -= (list->width() - width()) / 2;
    list->move(x, y);
    m_listVisible = true;
    list->show();
    // The popup reason matters: focusOutEvent takes any other loss of focus as a cancel and would
    // close the list just opened.
    list->setFocus(Qt::PopupFocusReason);
    update();
}

void XDBLookUp::CloseUp(bool accept)
{
    if (!m_listVisible)
        return;
    // Read before the source is detached from the popup below.
    const QVariant listValue = m_dataList->keyValue();
    // Cleared before hiding, so that a listHidden call caused by the hiding finds nothing to
    // cancel and an accepted choice is not lost.
    m_listVisible = false;
    m_dataList->hide();
    m_dataList->setListSource(nullptr);
    m_pressed = false;
    update();
    clearSearchText();
    if (accept && CanModify())
        SelectKeyValue(listValue);
    // Sent after the selection, for accepted and cancelled lists alike.
    Q_EMIT OnCloseUp();
}

void XDBLookUp::OrdenacaoClick()
{
    QStringList names = SplitFields(listField(), QLatin1Char(';'));
    if (!names.isEmpty()) {
        // Rotates the names: "A;B;C" becomes "B;C;A", and as many clicks as there are names
        // restore the first order.
        names.append(names.takeFirst());
        setListField(names.join(QLatin1Char(';')));
    }
    DropDown();
    setFocus(Qt::OtherFocusReason);
}

// A release outside the list only ends the pressed look; the list stays open.
void XDBLookUp::listMouseUp(bool insideList)
{
    m_pressed = false;
    update();
    if (insideList)
        CloseUp(true);
}

void XDBLookUp::listHidden()
{
    // Closed from outside (a click elsewhere on the screen): cancelled.
    if (m_listVisible)
        CloseUp(false);
}

void XDBLookUp::keyPressEvent(QKeyEvent* event)
{
    // While the list is open it gets the keys, and none of the handling below applies.
    if (m_listVisible) {
        QCoreApplication::sendEvent(m_dataList, event);
        return;
    }
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt) {
            DropDown();
        } else if (ListActive() && CanModify()) {
            // The next or previous row of the list, or its first when the key is not in it.
            int row = rowOfKey(keyValue());
            if (row < 0)
                row = 0;
            else
                row = std::clamp(row + (event->key() == Qt::Key_Up ? -1 : 1), 0, listSource()->recordCount() - 1);
            // With no records the row is 0 but does not exist. At either end the clamp keeps the
            // row where it is, so the selection does not wrap round.
            if (listSource()->recordCount() > 0) {
                listSource()->moveTo(row);
                SelectKeyValue(listSource()->value(row, keyColumn()));
            }
        }
        event->accept();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
        clearSearchText();
        // Ignored after the search text is cleared, so that the key still reaches the parent, for
        // instance a dialog that closes on Escape.
        event->ignore();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // One printable character without Ctrl or Alt feeds the search; other keys go to the base
    // class.
    if (typed.size() == 1 && typed.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        ProcessSearchKey(typed.at(0));
        event->accept();
        return;
    }
    XLookUp::keyPressEvent(event);
}

void XDBLookUp::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        XLookUp::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (m_listVisible) {
        // A press on the box while its list is open cancels, leaving the key as it was.
        CloseUp(false);
    } else if (ListActive()) {
        m_pressed = true;
        DropDown();
    }
}

void XDBLookUp::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    update();
    XLookUp::mouseReleaseEvent(event);
}

void XDBLookUp::focusOutEvent(QFocusEvent* event)
{
    XLookUp::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && m_listVisible)
        CloseUp(false);
    update();
}

void XDBLookUp::changeEvent(QEvent* event)
{
    XLookUp::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fixHeight();
        // Called directly, since the button may have to move even when the height stays the same
        // and no resize event follows.
        placeSortButton();
    }
}

void XDBLookUp::resizeEvent(QResizeEvent* event)
{
    XLookUp::resizeEvent(event);
    placeSortButton();
}
