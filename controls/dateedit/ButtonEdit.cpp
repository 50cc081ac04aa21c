/*
 * Runs a line edit with a square button inside its right edge, and decides when the control has
 * really been entered or left. The first focus sets m_entered and calls enterControl; the flag
 * then outlasts window switches and pop-ups until exitControl accepts the value, while a refused
 * exit takes the focus back. layoutButton places the button and sets the text margins together, so
 * text and button do not overlap. Without the focus, painting skips QLineEdit and draws
 * unfocusedText. The key, menu and pop-up functions are helpers for derived edits to call or
 * override.
 */
#include "dateedit/ButtonEdit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

// ---- EditButton ---------------------------------------------------------------------------

EditButton::EditButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // A click on the button leaves the focus in the edit, so it does not set off the exit
    // handling.
    setFocusPolicy(Qt::NoFocus);
}

int EditButton::GlyphCount(const QSize& strip)
{
    // The empty test also keeps a zero height out of the division. A 32x16 strip holds 2 glyphs;
    // 30x16 is no multiple and counts as 1, as does 80x16, whose 5 exceed the limit.
    if (strip.isEmpty() || strip.width() % strip.height() != 0)
        return 1;
    const int count = strip.width() / strip.height();
    return count > 4 ? 1 : count;
}

void EditButton::setGlyph(const QPixmap& strip)
{
    m_glyph = strip;
    m_count = GlyphCount(strip.size());
    update();
}

QPixmap EditButton::currentGlyph() const
{
    if (m_glyph.isNull())
        return QPixmap();
    const int width = m_glyph.width() / m_count;
    // Only the first two glyphs are ever drawn. For a disabled button with a 32x16 strip, the copy
    // starts at x = 16; a single glyph serves both states.
    const int index = !isEnabled() && m_count >= 2 ? 1 : 0;
    return m_glyph.copy(index * width, 0, width, m_glyph.height());
}

QSize EditButton::sizeHint() const
{
    return QSize(18, 18);
}

void EditButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    const QRect r = rect();
    p.fillRect(r, pal.color(QPalette::Button));
    const bool down = isDown();
    const QPixmap g = currentGlyph();
    if (!g.isNull()) {
        QPoint at((r.width() - g.width()) / 2, (r.height() - g.height()) / 2);
        if (down)
            at += QPoint(1, 1);
        p.drawPixmap(at, g);
    }
    // Raised two-pixel border while up; a plain sunken line while pressed.
    auto frame = [&p](QRect box, const QColor& light, const QColor& dark) {
        p.setPen(light);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        // The dark lines come second, so the two corners they share with the light lines end up
        // dark.
        p.setPen(dark);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    if (down) {
        frame(r.adjusted(0, 0, -1, -1), pal.color(QPalette::Dark), pal.color(QPalette::Light));
    } else {
        frame(r.adjusted(0, 0, -1, -1), pal.color(QPalette::Light), pal.color(QPalette::Shadow));
        frame(r.adjusted(1, 1, -2, -2), pal.color(QPalette::Button), pal.color(QPalette::Dark));
    }
}

// ---- ButtonEdit ---------------------------------------------------------------------------

ButtonEdit::ButtonEdit(EditButton* button, const QString& glyphResource, QWidget* parent)
    : QLineEdit(parent)
    , m_button(button)
    , m_glyphResource(glyphResource)
{
    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("ButtonContainer"));
    m_container->setAutoFillBackground(true);
    m_container->setBackgroundRole(QPalette::Button);
    m_container->setCursor(Qt::ArrowCursor);
    // The button passed in now belongs to the container, and through it to the edit, which deletes
    // it.
    m_button->setParent(m_container);
    m_button->setObjectName(QStringLiteral("EmbeddedButton"));
    m_button->setGlyph(QPixmap(m_glyphResource));
    connect(m_button, &QAbstractButton::clicked, this, [this] { EmbeddedButtonClick(); });
    // A reason shown at the field goes once the field takes a change.
    connect(this, &QLineEdit::textChanged, this, [this] { EditFeedback::hideReason(this); });
    // Typed and pasted text goes through each edit's own rules; a drop would bypass them.
    setAcceptDrops(false);
    layoutButton();
}

void ButtonEdit::setShowButton(bool show)
{
    if (m_showButton == show)
        return;
    m_showButton = show;
    layoutButton();
}

QString ButtonEdit::hintBtn() const
{
    return m_button->toolTip();
}

void ButtonEdit::setHintBtn(const QString& hint)
{
    m_button->setToolTip(hint);
}

void ButtonEdit::setGlyph(const QPixmap& glyph)
{
    m_button->setGlyph(glyph.isNull() ? QPixmap(m_glyphResource) : glyph);
}

void ButtonEdit::setGlyphResource(const QString& resource)
{
    // This also changes the picture that setGlyph falls back on when given a null one.
    m_glyphResource = resource;
    m_button->setGlyph(QPixmap(resource));
}

void ButtonEdit::layoutButton()
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    const QRect client = rect().adjusted(frame, frame, -frame, -frame);
    if (m_showButton && client.height() > 0) {
        const int side = client.height();
        // One column is left free beside the button. A 100x22 edit with a frame of 2 has a client
        // area from x = 2 to 97 and a side of 18: the container covers 79 to 97, the button 80 to
        // 97, and the text keeps a right margin of 19.
        m_container->setGeometry(client.right() - side, client.top(), side + 1, side);
        m_button->setGeometry(1, 0, side, side);
        m_container->show();
        setTextMargins(0, 0, side + 1, 0);
    } else {
        // The button stays alive without a size: its keys still click it.
        m_container->setGeometry(0, 0, 0, 0);
        m_button->setGeometry(0, 0, 0, 0);
        m_container->hide();
        setTextMargins(0, 0, 0, 0);
    }
}

QPoint ButtonEdit::PopupPosition(const QPoint& p, const QSize& editSize, const QSize& popupSize,
                                 const QSize& referenceSize, const QRect& desktop)
{
    const int right = desktop.x() + desktop.width();
    const int bottom = desktop.y() + desktop.height();
    // The reference size decides the side and the pop-up's own size only the offset. On a
    // 1024-wide desktop, p.x() = 900 with a reference width of 200 reaches 1100, so a 180-wide
    // pop-up on a 100-wide edit goes to 900 + 100 - 180 - 2 = 818.
    const int x = right < p.x() + referenceSize.width() ? p.x() + editSize.width() - popupSize.width() - 2
                                                        : p.x() - 2;
    const int y = bottom < p.y() + referenceSize.height() ? p.y() - popupSize.height() - 2
                                                          : p.y() + editSize.height() - 3;
    return QPoint(x, y);
}

QPoint ButtonEdit::popupPosition(const QSize& popupSize, const QSize& referenceSize) const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    const QScreen* s = screen();
    const QRect desktop = s ? s->geometry() : QRect(0, 0, 1024, 768);
    return PopupPosition(mapToGlobal(QPoint(frame, frame)), size(), popupSize, referenceSize, desktop);
}

bool ButtonEdit::isSignalAssigned(const char* signal) const
{
    // metaObject() is virtual, so signals declared in derived edits are found too. An unknown name
    // gives -1 and the answer false.
    const int index = metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal).constData());
    return index >= 0 && isSignalConnected(metaObject()->method(index));
}

void ButtonEdit::keepFocus()
{
    selectAll();
    // This reason does not arm the select-on-click in focusInEvent. m_entered is still set after a
    // refused exit, so enterControl does not run a second time.
    setFocus(Qt::OtherFocusReason);
}

void ButtonEdit::refuse(const QString& reason, EditFeedback::Sound sound, bool told)
{
    // Stored before the signal, so a connected slot can already read lastRefusal().
    m_lastRefusal = reason;
    Q_EMIT refused(reason);
    if (!told)
        EditFeedback::refuse(this, reason, sound);
}

void ButtonEdit::takeFocusFromPopup()
{
    if (!m_entered) {
        // Set before the focus arrives, so the focusInEvent that follows, now or once the window
        // is active, does not enter the control again.
        m_entered = true;
        enterControl();
    }
    if (QWidget* w = window())
        w->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

QColor ButtonEdit::unfocusedTextColor() const
{
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
}

bool ButtonEdit::handleButtonLetter(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() != 1 || (text != QLatin1String("C") && text != QLatin1String("c")))
        return false;
    // Ctrl+C has to remain the copy shortcut. Shift is let through, as it types the capital
    // letter.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (!m_button->isEnabled())
        return false;
    EmbeddedButtonClick();
    return true;
}

QChar ButtonEdit::typedCharacter(const QKeyEvent* event)
{
    // The shortcuts are matched before the modifier test below, which would turn Ctrl+C, Ctrl+V
    // and Ctrl+X into a null character.
    if (event->matches(QKeySequence::Copy))
        return QChar(3);
    if (event->matches(QKeySequence::Paste))
        return QChar(22);
    if (event->matches(QKeySequence::Cut))
        return QChar(24);
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QChar();
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    return QChar();
}

void ButtonEdit::menuAction(MenuAction action)
{
    switch (action) {
    case MenuAction::Cut:
        cut();
        break;
    case MenuAction::Paste:
        paste();
        break;
    case MenuAction::Delete:
        del();
        break;
    case MenuAction::Undo:
        undo();
        break;
    case MenuAction::Redo:
        redo();
        break;
    }
}

void ButtonEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    const std::pair<const char*, MenuAction> routed[] = {
        {"edit-cut", MenuAction::Cut},     {"edit-paste", MenuAction::Paste}, {"edit-delete", MenuAction::Delete},
        {"edit-undo", MenuAction::Undo},   {"edit-redo", MenuAction::Redo},
    };
    for (QAction* a : menu->actions()) {
        for (const auto& [name, what] : routed) {
            if (a->objectName() == QLatin1String(name)) {
                // Removes the line edit's own slots from the action; otherwise a paste would run
                // twice, once past the rules in menuAction. Actions not in the table, such as
                // copy, keep their connections.
                a->disconnect(this);
                const MenuAction chosen = what;
                connect(a, &QAction::triggered, this, [this, chosen] { menuAction(chosen); });
            }
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ButtonEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    layoutButton();
}

void ButtonEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        layoutButton();
}

void ButtonEdit::paintEvent(QPaintEvent* event)
{
    // The base class opens its own painter on the widget, so this branch must return before the
    // one below is created.
    if (paintsAsFocused()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Not focused: the edit shows its value as it wants it read, which may differ from its
    // text (thousands separators, a blank for an unfinished date).
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    // The right text margin is the button's room, so the painted value ends before the button.
    r = r.marginsRemoved(textMargins());
    r.adjust(2, 1, -2, -1);   // the line edit's own text margins
    p.setClipRect(r);
    p.setFont(font());
    p.setPen(unfocusedTextColor());
    const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask;
    p.drawText(r, int(h | Qt::AlignVCenter), unfocusedText());
}

void ButtonEdit::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first because its press handling places the cursor and drops the
    // selection. The flag is used up by one click, so the next one places the cursor normally.
    QLineEdit::mousePressEvent(event);
    // A click that brings the focus selects the whole value.
    if (m_selectOnClick) {
        m_selectOnClick = false;
        selectAll();
    }
}

void ButtonEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
    // The flag is still set when the focus returns from a pop-up, another window or a refused
    // exit, and enterControl is then skipped.
    if (!m_entered) {
        m_entered = true;
        enterControl();
    }
    update();
}

void ButtonEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_selectOnClick = false;
    const Qt::FocusReason reason = event->reason();
    // Another window taking the activation (a pop-up among them) does not leave the control.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !m_entered) {
        update();
        return;
    }
    if (exitControl()) {
        // Cleared before OnExit, so its slots see isEntered() as false. On a refusal it stays set
        // and the same visit goes on.
        m_entered = false;
        Q_EMIT OnExit();
    } else {
        keepFocus();
    }
    update();
}
