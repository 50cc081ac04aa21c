/*
 * Builds the calculator window and carries clicks and keystrokes to the engine, which does the
 * arithmetic; the display label is then set again from the engine's text. Digits, the separator
 * and typed characters go through CalcKey, while the other calculating buttons call their engine
 * method directly. A session starts with open, which loads the edit's number before the window is
 * shown, and ends with OK or Cancel. OK passes the display text to writeBack, where the subclass
 * gives it to the edit that owns the popup. Each subclass keeps one shared window, so the current
 * owner decides which edit is served.
 */
#include "numedit/Calculator.h"

#include "numedit/DBNumEdit.h"
#include "numedit/NumEdit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

CalculatorPopup::CalculatorPopup(CalculatorEngine::Variant variant, QPalette::ColorRole displayInk,
                                 const QSize& reference)
    : PopupWindow(Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_engine(variant)
    , m_reference(reference)
{
    setWindowTitle(QStringLiteral("Calculadora"));
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setFixedSize(123, 166);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    auto* back = new QWidget(this);
    // addButton looks this panel up by its object name, so the name must be set before the first
    // button is added. Without a match the buttons would get no parent and would not appear in
    // this window.
    back->setObjectName(QStringLiteral("PanBack"));
    back->setGeometry(0, 0, 123, 166);
    dragBy(back);

    m_display = new QLabel(QStringLiteral("0"), back);
    m_display->setObjectName(QStringLiteral("PanDisplay"));
    m_display->setGeometry(2, 2, 119, 20);
    m_display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setMargin(3);
    m_display->setAutoFillBackground(true);
    // The label paints its background with Window and its text with WindowText, so the wanted
    // colours are copied into those two roles. displayInk names the role that supplies the text
    // colour.
    QPalette dp = m_display->palette();
    dp.setColor(QPalette::Window, dp.color(QPalette::Base));
    dp.setColor(QPalette::WindowText, dp.color(displayInk));
    m_display->setPalette(dp);
    dragBy(m_display);

    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    const QColor maroon(128, 0, 0);
    const QColor ink = palette().color(QPalette::WindowText);
    // Four columns 31 pixels apart hold keys 27 wide, leaving gaps of 4; the last one ends at 95 +
    // 27 = 122, just inside the window's 123. Rows follow every 22 pixels from 26 to 114.
    const int lefts[] = {2, 33, 64, 95};
    const auto cell = [&lefts](int column, int top) { return QRect(lefts[column], top, 27, 19); };

    // These buttons go straight to the engine, not through CalcKey: in the plain variant the
    // character C means Cancel there, so a click on C or CE sent that way would close the window
    // instead of clearing.
    connect(addButton(QStringLiteral("BtnCE"), QStringLiteral("CE"), cell(0, 26), red), &QAbstractButton::clicked,
            this, [this] { m_engine.clearEntryButton(); refresh(); });
    connect(addButton(QStringLiteral("BtnC"), QStringLiteral("C"), cell(1, 26), red), &QAbstractButton::clicked,
            this, [this] { m_engine.clearButton(); refresh(); });
    connect(addButton(QStringLiteral("BtnSgn"), QStringLiteral("±"), cell(2, 26), blue), &QAbstractButton::clicked,
            this, [this] { m_engine.signButton(); refresh(); });
    connect(addButton(QStringLiteral("BtnPerc"), QStringLiteral("%"), cell(3, 26), blue), &QAbstractButton::clicked,
            this, [this] { m_engine.percentButton(); refresh(); });

    struct Key {
        const char* name;
        QChar caption;
        int column;
        int top;
    };
    // The separator button sends its own caption, the middle dot, which the engine's key method
    // turns into the decimal separator.
    const Key digits[] = {
        {"Btn7", QLatin1Char('7'), 0, 48}, {"Btn8", QLatin1Char('8'), 1, 48}, {"Btn9", QLatin1Char('9'), 2, 48},
        {"Btn4", QLatin1Char('4'), 0, 70}, {"Btn5", QLatin1Char('5'), 1, 70}, {"Btn6", QLatin1Char('6'), 2, 70},
        {"Btn1", QLatin1Char('1'), 0, 92}, {"Btn2", QLatin1Char('2'), 1, 92}, {"Btn3", QLatin1Char('3'), 2, 92},
        {"Btn0", QLatin1Char('0'), 0, 114}, {"BtnSep", CalculatorEngine::MiddleDot, 1, 114},
    };
    for (const Key& k : digits) {
        const QChar c = k.caption;
        connect(addButton(QString::fromLatin1(k.name), QString(c), cell(k.column, k.top), ink),
                &QAbstractButton::clicked, this, [this, c] { CalcKey(c); });
    }
    const Key operators[] = {
        {"BtnMult", CalculatorEngine::Multiply, 3, 48}, {"BtnDiv", CalculatorEngine::Divide, 3, 70},
        {"BtnSub", QLatin1Char('-'), 3, 92},           {"BtnAdd", QLatin1Char('+'), 3, 114},
    };
    for (const Key& k : operators) {
        // The lambda takes a copy of the character, because the table is local to the constructor
        // and gone by the time of a click.
        const QChar op = k.caption;
        connect(addButton(QString::fromLatin1(k.name), QString(op), cell(k.column, k.top), blue),
                &QAbstractButton::clicked, this, [this, op] { m_engine.operatorButton(op); refresh(); });
    }
    connect(addButton(QStringLiteral("BtnRes"), QStringLiteral("="), cell(2, 114), maroon), &QAbstractButton::clicked,
            this, [this] { m_engine.resultButton(); refresh(); });

    auto* bevel = new QFrame(back);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setGeometry(2, 138, 120, 2);

    QAbstractButton* cancel = addButton(QStringLiteral("BtnCancel"), QStringLiteral("&Cancelar"), QRect(2, 145, 58, 19), ink);
    connect(cancel, &QAbstractButton::clicked, this, &CalculatorPopup::BtnCancelClick);
    QAbstractButton* ok = addButton(QStringLiteral("BtnOK"), QStringLiteral("&OK"), QRect(64, 145, 58, 19), ink);
    connect(ok, &QAbstractButton::clicked, this, &CalculatorPopup::BtnOKClick);
}

QAbstractButton* CalculatorPopup::addButton(const QString& name, const QString& caption, const QRect& where,
                                            const QColor& ink)
{
    auto* b = new QPushButton(caption, findChild<QWidget*>(QStringLiteral("PanBack")));
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(where);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, ink);
    b->setPalette(p);
    return b;
}

QString CalculatorPopup::displayText() const
{
    return m_display->text();
}

void CalculatorPopup::refresh()
{
    m_display->setText(m_engine.display());
}

// The engine is loaded and the label refreshed before the window is shown, so the previous
// session's number does not appear. The focus is taken last, since keys are handled by the window
// itself.
void CalculatorPopup::open(ButtonEdit* edit, double value)
{
    m_engine.open(value);
    refresh();
    showFor(edit, m_reference);
    setFocus();
}

// OK and Cancel return without a refresh because the window has been closed by then; any other key
// only changes the engine, and the label has to follow it.
void CalculatorPopup::CalcKey(QChar c)
{
    switch (m_engine.key(c)) {
    case CalculatorEngine::Request::Ok:
        BtnOKClick();
        return;
    case CalculatorEngine::Request::Cancel:
        BtnCancelClick();
        return;
    case CalculatorEngine::Request::None:
        break;
    }
    refresh();
}

void CalculatorPopup::BtnOKClick()
{
    // The error state and the text are both taken before closing, and an error display closes the
    // window without touching the edit. writeBack asks for owner() after closePopup, so closing
    // must leave the owner in place.
    const bool write = !m_engine.showsError();
    const QString display = m_engine.display();
    closePopup();
    if (write)
        writeBack(display);
}

void CalculatorPopup::BtnCancelClick()
{
    closePopup();
}

void CalculatorPopup::keyPressEvent(QKeyEvent* event)
{
    // The character stays null unless the key has a meaning here. Enter, Escape and Backspace are
    // mapped by key code to the control characters 13, 27 and 8 that the engine tests for; Escape
    // therefore clears the entry and does not close the window.
    QChar c;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        c = QChar(13);
        break;
    case Qt::Key_Escape:
        c = QChar(27);
        break;
    case Qt::Key_Backspace:
        c = QChar(8);
        break;
    default:
        // Combinations with Ctrl, Alt or Meta stay with the base class, otherwise Alt+T could
        // arrive as a plain T and flip the sign. Shift is not in the list, because characters such
        // as * or % may need it.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            QWidget::keyPressEvent(event);
            return;
        }
        if (event->text().size() == 1)
            c = event->text().at(0);
    }
    if (c.isNull()) {
        QWidget::keyPressEvent(event);
        return;
    }
    CalcKey(c);
}

// ---- the two instances ----------------------------------------------------------------------

namespace {
// The guarded pointer turns null by itself when the window is deleted, so Instance then builds a
// new one and Exists answers false instead of leaving a dangling pointer.
QPointer<TFrmXNumEdit>& plainCalculator()
{
    static QPointer<TFrmXNumEdit> instance;
    return instance;
}
QPointer<TFrmXDBNumEdit>& dataCalculator()
{
    static QPointer<TFrmXDBNumEdit> instance;
    return instance;
}
} // namespace

TFrmXNumEdit::TFrmXNumEdit()
    : CalculatorPopup(CalculatorEngine::Variant::Plain, QPalette::WindowText, QSize(135, 205))
{
    setObjectName(QStringLiteral("TFrmXNumEdit"));
}

TFrmXNumEdit* TFrmXNumEdit::Instance()
{
    if (!plainCalculator())
        plainCalculator() = new TFrmXNumEdit;
    return plainCalculator();
}

bool TFrmXNumEdit::Exists()
{
    return !plainCalculator().isNull();
}

// Without an owner of the plain edit's type the answer is true; otherwise the edit's own setting
// decides.
bool TFrmXNumEdit::autoHide() const
{
    const auto* edit = qobject_cast<TXNumEdit*>(owner());
    return !edit || edit->autoHideCalculator();
}

// The text is dropped when the owner is gone or is another kind of edit.
void TFrmXNumEdit::writeBack(const QString& display)
{
    if (auto* edit = qobject_cast<TXNumEdit*>(owner()))
        edit->calculatorOk(display);
}

// Differs from the plain calculator in the engine variant, the role of the display's text colour
// and the reference size handed to showFor.
TFrmXDBNumEdit::TFrmXDBNumEdit()
    : CalculatorPopup(CalculatorEngine::Variant::DataAware, QPalette::Text, QSize(137, 205))
{
    setObjectName(QStringLiteral("TFrmXDBNumEdit"));
}

TFrmXDBNumEdit* TFrmXDBNumEdit::Instance()
{
    if (!dataCalculator())
        dataCalculator() = new TFrmXDBNumEdit;
    return dataCalculator();
}

bool TFrmXDBNumEdit::Exists()
{
    return !dataCalculator().isNull();
}

bool TFrmXDBNumEdit::autoHide() const
{
    const auto* edit = qobject_cast<TXDBNumEdit*>(owner());
    return !edit || edit->autoHideCalculator();
}

void TFrmXDBNumEdit::writeBack(const QString& display)
{
    if (auto* edit = qobject_cast<TXDBNumEdit*>(owner()))
        edit->calculatorOk(display);
}
