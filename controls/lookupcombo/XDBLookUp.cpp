#include "lookupcombo/XDBLookUp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

XDBLookUp::XDBLookUp(QWidget* parent)
    : XLookUp(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    resize(145, height());
    fixHeight();
    m_dataList = new XPopupDataList(this);
    m_dataList->hide();
    CreateSortButton();
}

XDBLookUp::~XDBLookUp() = default;

QSize XDBLookUp::sizeHint() const
{
    return {145, fontMetrics().height() + 2 * frameWidth() + 4};
}

QSize XDBLookUp::minimumSizeHint() const
{
    return {buttonWidth() + 2 * frameWidth() + 4, sizeHint().height()};
}

void XDBLookUp::fixHeight()
{
    // Whatever height is asked for, the box is one line of its font high.
    setFixedHeight(fontMetrics().height() + 2 * frameWidth() + 4);
}

int XDBLookUp::buttonWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void XDBLookUp::CreateSortButton()
{
    m_sortButton = new LookupSortButton(this);
    connect(m_sortButton, &QAbstractButton::clicked, this, &XDBLookUp::OrdenacaoClick);
    m_sortButton->setGeometry(contentsRect().left() + width() - 35, contentsRect().top(), 14, height() - 4);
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
    if (!m_sortButton)
        return;
    m_sortButton->setGeometry(contentsRect().left() + width() - 35, contentsRect().top(), 15, height() - 4);
    m_sortButton->setVisible(listField().contains(QLatin1Char(';')));
}

QRect XDBLookUp::textRect() const
{
    const QRect client = contentsRect();
    const int right = m_sortButton && !m_sortButton->isHidden() ? client.width() - buttonWidth() - 15
                                                                : client.width() - buttonWidth() - 1;
    return QRect(QPoint(client.left() + 1, client.top() + 1), QPoint(client.left() + right - 1, client.bottom() - 1));
}

void XDBLookUp::UpdateListFields()
{
    XLookUp::UpdateListFields();
    placeSortButton();
    update();
}

void XDBLookUp::KeyValueChanged()
{
    const int row = rowOfKey(keyValue());
    m_text = row >= 0 ? listSource()->displayText(row, displayColumn()) : QString();
    update();
    Q_EMIT keyValueChanged(keyValue());
}

void XDBLookUp::ListLinkDataChanged()
{
    KeyValueChanged();
}

void XDBLookUp::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect client = contentsRect();
    const QRect text = textRect();
    const bool highlighted = hasFocus() && !m_listVisible;
    p.fillRect(client, pal.color(QPalette::Base));
    if (highlighted)
        p.fillRect(text, pal.color(QPalette::Highlight));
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
    p.drawText(inner, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, m_text);

    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = QRect(client.right() - buttonWidth() + 1, client.top(), buttonWidth(), client.height());
    button.state &= ~QStyle::State_HasFocus;
    if (m_pressed)
        button.state |= QStyle::State_Sunken;
    else
        button.state |= QStyle::State_Raised;
    if (!ListActive())
        button.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &p, this);
    QStyleOption arrow = button;
    arrow.rect = button.rect.adjusted(3, 3, -3, -3);
    if (m_pressed)
        arrow.rect.translate(1, 1);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}

void XDBLookUp::DropDown()
{
    if (m_listVisible || !ListActive())
        return;
    Q_EMIT OnClickOrdenacao();
    Q_EMIT OnDropDown();

    XPopupDataList* list = m_dataList;
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Base));
    list->setPalette(pal);
    list->setFont(font());
    const int listWidth = m_dropDownWidth > 0 ? m_dropDownWidth : width();
    list->setReadOnly(!CanModify());
    const int count = listSource()->recordCount();
    list->setRowCount(count > 0 && m_dropDownRows > count ? count : m_dropDownRows);
    list->setKeyField(keyField());
    QString names;
    for (const QString& name : listFieldNames())
        names += name + QLatin1Char(';');
    list->setListField(names);
    list->setListFieldIndex(std::clamp(listFieldIndex(), 0, std::max(0, int(listFieldNames().size()) - 1)));
    list->setListSource(listSource());
    list->setKeyValue(keyValue());
    list->resize(listWidth, list->rowCount() * list->rowHeight() + 2 * list->frameWidth());

    // Below the box, or above it when the list would leave the screen.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    int y = origin.y() + height();
    const QScreen* s = screen();
    const QRect screenRect = s ? s->geometry() : QRect(0, 0, 800, 600);
    if (y + list->height() > screenRect.bottom() + 1)
        y = origin.y() - list->height();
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
    list->setFocus(Qt::PopupFocusReason);
    update();
}

void XDBLookUp::CloseUp(bool accept)
{
    if (!m_listVisible)
        return;
    const QVariant listValue = m_dataList->keyValue();
    m_listVisible = false;
    m_dataList->hide();
    m_dataList->setListSource(nullptr);
    m_pressed = false;
    update();
    clearSearchText();
    if (accept && CanModify())
        SelectKeyValue(listValue);
    Q_EMIT OnCloseUp();
}

void XDBLookUp::OrdenacaoClick()
{
    QStringList names = SplitFields(listField(), QLatin1Char(';'));
    if (!names.isEmpty()) {
        names.append(names.takeFirst());
        setListField(names.join(QLatin1Char(';')));
    }
    DropDown();
    setFocus(Qt::OtherFocusReason);
}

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
        event->ignore();
        return;
    default:
        break;
    }
    const QString typed = event->text();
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
    if (event->type() == QEvent::FontChange) {
        fixHeight();
        placeSortButton();
    }
}

void XDBLookUp::resizeEvent(QResizeEvent* event)
{
    XLookUp::resizeEvent(event);
    placeSortButton();
}
