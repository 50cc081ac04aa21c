/*
 * Shows a frameless start-up window that stays on top, and fills it without an event loop of its
 * own: run() paints through direct repaint() calls and lets queued events through at each bar
 * step.
 */
#include "SplashWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

SplashWindow::SplashWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TForm7"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Quorvane"), this);
    QFont f = name->font();
    f.setPointSize(f.pointSize() * 3);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setRange(0, 100);
    layout->addWidget(name);
    layout->addWidget(m_panel);
    layout->addWidget(m_bar);
    resize(360, 160);
    // Without a screen the window keeps its default place. At 360 x 160 rect().center() is (179,
    // 79), so on a screen area centred at (959, 519) the window goes to (780, 440).
    if (QScreen* s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void SplashWindow::run()
{
    show();
    repaint();
    m_panel->setText(QStringLiteral("Abrindo base de dados"));
    m_panel->repaint();
    constexpr int step = 4;
    for (int position = 1; position <= 100 / step; ++position) {
        m_bar->setValue(position);
        QApplication::processEvents();
    }
}
