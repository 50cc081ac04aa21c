/*
 * Builds and runs the window of the alerts program: the option boxes, the interval, a summary of
 * the last pass, an error panel laid over the form, and a tray icon for when the window is hidden.
 * It decides nothing about walks; it emits signals for the program to act on and offers setters
 * for what the program reports. Esconder() and Apresentar() switch between tray and window, with
 * the icon shown and animated only while hidden. The constructor needs the icon frames before it
 * builds the tray.
 */
#include "AlertsWindow.h"

#include "Prompter.h"
#include "values/Formats.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Quorvane");

// The frames the tray icon turns through while the program waits in the notification area: a
// bell whose dot goes round.
QVector<QIcon> trayFrames()
{
    QVector<QIcon> frames;
    for (int i = 0; i < 4; ++i) {
        QPixmap pixmap(32, 32);
        // A new pixmap holds undefined pixels, so it is cleared before anything is drawn on it.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 2));
        p.setBrush(QColor(0xf2, 0xc1, 0x2e));
        QPainterPath bell;
        bell.moveTo(6, 24);
        bell.cubicTo(9, 20, 8, 6, 16, 6);
        bell.cubicTo(24, 6, 23, 20, 26, 24);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(16, 26.5), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc0, 0x39, 0x2b));
        // The corners run clockwise from the upper right, one per frame, so the last frame leads
        // back into the first.
        const QPointF dots[] = {{27, 5}, {27, 27}, {5, 27}, {5, 5}};
        p.drawEllipse(dots[i], 3.5, 3.5);
        frames.append(QIcon(pixmap));
    }
    return frames;
}

// The label is returned without a parent; the layout it is added to gives it one, and with it an
// owner.
QLabel* boldLabel(const QString& name, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    QFont f = label->font();
    f.setPointSize(10);
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

AlertsWindow::AlertsWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Sistema de Alertas - Quorvane"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The window icon here and the tray icon in buildTray() both take the first frame, so the list
    // must be filled by now.
    m_frames = trayFrames();
    setWindowIcon(m_frames.first());
    buildForm();
    buildErrorPanel();
    buildTray();
    resize(545, 480);
    // Done after resize(), because rect() must already have the final size. On a free area of 1920
    // by 1040 at the origin the centre is (959, 519), half the window is (272, 239), and the
    // corner lands at (687, 280).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

AlertsWindow::~AlertsWindow()
{
    m_tray->hide();
}

void AlertsWindow::buildForm()
{
    // Installed on the window itself, so every widget added to it or to a layout nested in it
    // becomes a child of the window and is deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(8);

    m_check1 = new QCheckBox(QStringLiteral("Não considerar o registro de soluções"));
    m_check1->setObjectName(QStringLiteral("CheckBox1"));
    m_check2 = new QCheckBox(QStringLiteral("Envia todos os e-mails mesmo se já tiver sido enviado"));
    m_check2->setObjectName(QStringLiteral("CheckBox2"));
    m_check3 = new QCheckBox(QStringLiteral("Com solicitação de confirmação de leitura"));
    m_check3->setObjectName(QStringLiteral("CheckBox3"));
    for (QCheckBox* box : {m_check1, m_check2, m_check3})
        layout->addWidget(box);

    auto* interval = new QHBoxLayout;
    auto* label1 = new QLabel(QStringLiteral("Intervalo entre consultas........"));
    label1->setObjectName(QStringLiteral("Label1"));
    m_edit1 = new QLineEdit;
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    // Limits the width on screen to about eight digits plus a margin, not the length of the text:
    // with digits 6 pixels wide the box is at most 60 pixels.
    m_edit1->setMaximumWidth(m_edit1->fontMetrics().horizontalAdvance(QLatin1Char('9')) * 8 + 12);
    auto* label3 = new QLabel(QStringLiteral("minutos"));
    label3->setObjectName(QStringLiteral("Label3"));
    interval->addWidget(label1);
    interval->addWidget(m_edit1);
    interval->addWidget(label3);
    interval->addStretch();
    layout->addLayout(interval);
    // Fires on Enter and when the box loses the focus, so a new interval is taken over without a
    // separate button.
    connect(m_edit1, &QLineEdit::editingFinished, this, &AlertsWindow::intervalLeft);

    auto* priorityRow = new QHBoxLayout;
    auto* radioGroup = new QGroupBox(QStringLiteral("Prioridade"));
    radioGroup->setObjectName(QStringLiteral("RadioGroup1"));
    auto* radios = new QHBoxLayout(radioGroup);
    auto* group = new QButtonGroup(radioGroup);
    for (const QString& text : {QStringLiteral("Alta"), QStringLiteral("Normal"), QStringLiteral("Baixa")}) {
        auto* radio = new QRadioButton(text);
        // The list's size before the append serves as the id, giving 0, 1 and 2. The position is
        // what boxes() returns and what the mail sender maps to a priority, so the order of the
        // texts must not change on its own.
        group->addButton(radio, int(m_priority.size()));
        radios->addWidget(radio);
        m_priority.append(radio);
    }
    // One button is checked from the start, and the exclusive group keeps it so: the user can
    // change the choice but not clear it.
    m_priority[1]->setChecked(true);
    priorityRow->addWidget(radioGroup, 1);
    auto* speedButton1 = new QToolButton;
    speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    speedButton1->setToolTip(QStringLiteral("Erros detectados no sistema de alertas"));
    speedButton1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    speedButton1->setIconSize(QSize(24, 24));
    speedButton1->setAutoRaise(true);
    priorityRow->addWidget(speedButton1, 0, Qt::AlignBottom);
    layout->addLayout(priorityRow);
    connect(speedButton1, &QToolButton::clicked, this, &AlertsWindow::showErrorPanel);

    layout->addSpacing(12);
    layout->addWidget(boldLabel(QStringLiteral("Label2"), QStringLiteral("Este sistema é executado como serviço realizando consultas ")));
    layout->addWidget(boldLabel(QStringLiteral("Label4"), QStringLiteral("na base de dados para verificação de alertas e envio de e-mails. ")));
    layout->addWidget(boldLabel(QStringLiteral("Label5"), QStringLiteral("As configurações para envio devem ser defiinidas no sistema.")));

    // What the program did last, so that a user who finds it running can tell it works.
    auto* lastBox = new QGroupBox(QStringLiteral("Última verificação"));
    lastBox->setObjectName(QStringLiteral("GroupUltima"));
    auto* lastLayout = new QVBoxLayout(lastBox);
    // Stands until the first walk ends, when showLastPass() replaces the whole text.
    m_lastPass = new QLabel(QStringLiteral("Nenhuma verificação concluída desde o início do programa."));
    m_lastPass->setObjectName(QStringLiteral("LabelUltima"));
    m_lastPass->setWordWrap(true);
    m_lastPass->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lastLayout->addWidget(m_lastPass);
    layout->addWidget(lastBox);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* button1 = new QPushButton(QStringLiteral("Esconder"));
    button1->setObjectName(QStringLiteral("Button1"));
    auto* button2 = new QPushButton(QStringLiteral("Encerrar"));
    button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(button1);
    buttons->addWidget(button2);
    layout->addLayout(buttons);
    connect(button1, &QPushButton::clicked, this, &AlertsWindow::Esconder);
    // Only passes the wish on: the program stops the walk first, and this way out writes no log,
    // unlike closing the window.
    connect(button2, &QPushButton::clicked, this, &AlertsWindow::encerrarRequested);
}

void AlertsWindow::buildErrorPanel()
{
    // A child of the window but in none of its layouts, so that it can cover the form. Its
    // geometry is therefore set by hand, in showErrorPanel() and resizeEvent().
    m_panel1 = new QFrame(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFrameShape(QFrame::StyledPanel);
    m_panel1->setAutoFillBackground(true);
    QPalette pal = m_panel1->palette();
    pal.setColor(QPalette::Window, QColor(0xc0, 0xdc, 0xc0));  // money green
    m_panel1->setPalette(pal);
    auto* layout = new QVBoxLayout(m_panel1);
    m_listBox5 = new QListWidget;
    m_listBox5->setObjectName(QStringLiteral("ListBox5"));
    layout->addWidget(m_listBox5, 1);
    auto* buttons = new QHBoxLayout;
    auto* button3 = new QPushButton(QStringLiteral("Limpa"));
    button3->setObjectName(QStringLiteral("Button3"));
    auto* button4 = new QPushButton(QStringLiteral("Fecha"));
    button4->setObjectName(QStringLiteral("Button4"));
    buttons->addStretch();
    buttons->addWidget(button3);
    buttons->addWidget(button4);
    layout->addLayout(buttons);
    // Empties the panel's list alone; the lines kept for the log file are held by the program and
    // stay.
    connect(button3, &QPushButton::clicked, m_listBox5, &QListWidget::clear);
    connect(button4, &QPushButton::clicked, m_panel1, &QWidget::hide);
    // Without this the panel would appear together with the window, since children are shown with
    // their parent.
    m_panel1->hide();
}

void AlertsWindow::buildTray()
{
    // Created but not shown: the icon appears only when Esconder() puts the window away.
    m_tray = new QSystemTrayIcon(m_frames.first(), this);
    m_tray->setObjectName(QStringLiteral("TrayIcon1"));
    m_tray->setToolTip(kTitle);
    // The window is made the parent because the tray icon does not take ownership of its context
    // menu.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* apresentar = m_menu->addAction(QStringLiteral("&Apresentar"), this, &AlertsWindow::Apresentar);
    QFont bold = apresentar->font();
    bold.setBold(true);
    apresentar->setFont(bold);  // the default item
    m_menu->addAction(QStringLiteral("&Esconder"), this, &AlertsWindow::Esconder);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("&Sair"), this, &AlertsWindow::encerrarRequested);
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activations, such as a single click or the click that opens the menu, leave the
        // window hidden.
        if (reason == QSystemTrayIcon::DoubleClick)
            Apresentar();
    });
    m_animation = new QTimer(this);
    // Four frames at 400 ms make one full turn every 1.6 seconds. The timer is started by
    // Esconder(), not here.
    m_animation->setInterval(400);
    connect(m_animation, &QTimer::timeout, this, &AlertsWindow::nextTrayFrame);
}

void AlertsWindow::nextTrayFrame()
{
    // Runs 0, 1, 2, 3 and back to 0; the remainder needs a list that is not empty.
    m_frame = (m_frame + 1) % int(m_frames.size());
    m_tray->setIcon(m_frames[m_frame]);
}

AlertBoxes AlertsWindow::boxes() const
{
    // A snapshot taken when a walk starts. The walk works with this copy on its own thread and
    // never reads the widgets, which belong to the window's thread.
    AlertBoxes b;
    b.CheckBox1 = m_check1->isChecked();
    b.CheckBox2 = m_check2->isChecked();
    b.CheckBox3 = m_check3->isChecked();
    for (int i = 0; i < m_priority.size(); ++i)
        if (m_priority[i]->isChecked())
            b.prioridade = i;
    return b;
}

void AlertsWindow::setBalloon(const QString& text)
{
    // Kept besides the tooltip, because Esconder() shows the latest status as the tray message.
    m_balloon = text;
    m_tray->setToolTip(text.isEmpty() ? kTitle : text);
}

void AlertsWindow::addErrorLine(const QString& line)
{
    m_listBox5->addItem(line);
}

void AlertsWindow::showLastPass(const AlertsLastPass& pass)
{
    // A long list of databases names its first ones; the count says how many there are.
    constexpr int named = 5;
    // mid() copes with shorter lists. With seven databases the line names five and adds "e mais
    // 2"; with exactly five it adds nothing.
    QString databases = pass.databases.mid(0, named).join(QStringLiteral(", "));
    if (pass.databases.isEmpty())
        databases = QStringLiteral("nenhuma (veja [Base Dados] no Pele.ini)");
    else if (pass.databases.size() > named)
        databases += QStringLiteral(" e mais %1").arg(pass.databases.size() - named);
    QString mails = QStringLiteral("E-mails enviados: %1").arg(pass.mailsSent);
    // One and several need different Portuguese wording, and zero adds no remark at all.
    if (pass.mailsLeft == 1)
        mails += QStringLiteral(" (1 deixado para outra execução)");
    else if (pass.mailsLeft > 1)
        mails += QStringLiteral(" (%1 deixados para outra execução)").arg(pass.mailsLeft);
    QStringList lines{
        QStringLiteral("Terminada em %1 %2").arg(Formats::date(pass.finished.date()), pass.finished.time().toString(QStringLiteral("HH:mm:ss"))),
        QStringLiteral("Bases de dados: ") + databases,
        mails,
        QStringLiteral("Falhas: %1").arg(pass.failures.size())};
    // The last one, shortened: the whole log is kept for logerros.txt.
    if (!pass.failures.isEmpty()) {
        QString last = pass.failures.last();
        // Up to 90 characters stay whole; a longer line keeps 89 and gets an ellipsis, so the
        // result is again 90 long.
        if (last.size() > 90)
            last = last.left(89) + QChar(0x2026);
        // Extends the failure count, which must therefore remain the last entry of the list above.
        lines.last() += QStringLiteral(" (a última: %1)").arg(last);
    }
    m_lastPass->setText(lines.join(QLatin1Char('\n')));
}

QString AlertsWindow::lastPassText() const
{
    return m_lastPass->text();
}

QString AlertsWindow::intervalText() const
{
    return m_edit1->text();
}

void AlertsWindow::setIntervalText(const QString& text)
{
    m_edit1->setText(text);
}

void AlertsWindow::Esconder()
{
    // Without a notification area the window would be lost: it stays where it is, and says why.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // The notice is shown only if a prompter exists; with or without it the window stays open.
        if (Prompter* prompter = Prompter::instance())
            prompter->information(QStringLiteral("Esta área de trabalho não tem área de notificação: a janela do "
                                                 "sistema de alertas continua aberta para que o programa não se perca."),
                                  windowTitle());
        return;
    }
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    // The icon has to be visible before showMessage(), which does nothing for a hidden one.
    m_tray->show();
    m_animation->start();
    m_tray->showMessage(kTitle, m_balloon);
}

void AlertsWindow::Apresentar()
{
    // Undoes Esconder() step by step: the animation and the icon go before the window comes back,
    // so no timer runs for an icon nobody sees.
    m_animation->stop();
    m_tray->hide();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    showNormal();
    // Showing alone may leave the window behind others, so it is also raised and asked to take the
    // keyboard.
    raise();
    activateWindow();
}

void AlertsWindow::showErrorPanel()
{
    // Fitted on each opening, because resizeEvent() leaves a hidden panel at its old size; raised
    // so that no form widget lies above it.
    m_panel1->setGeometry(rect());
    m_panel1->show();
    m_panel1->raise();
}

void AlertsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The event comes again each time the window returns from the tray. The flag lets the start-up
    // signal out once, since the program answers it by rereading its settings, clearing the log
    // and starting the timer.
    if (!m_shown) {
        m_shown = true;
        emit firstShown();
    }
}

void AlertsWindow::closeEvent(QCloseEvent* event)
{
    // The icon is removed at once, while the program may still have to wait for the database in
    // hand before it ends.
    m_tray->hide();
    event->accept();
    emit closeRequested();
}

void AlertsWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next field as Tab does. It arrives here only when the focused widget has
    // not used it up; a line edit signals the end of editing and passes it on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AlertsWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base class lays out the form but does not know the panel, so an open one is stretched
    // here to keep covering the window.
    if (m_panel1->isVisible())
        m_panel1->setGeometry(rect());
}
