#include "WaitWindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

WaitWindow::WaitWindow(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TfrmAtualizando"));
    setWindowTitle(QApplication::applicationDisplayName());
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* layout = new QVBoxLayout(this);
    m_label1 = new QLabel(QStringLiteral("Verificando..."), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label3 = new QLabel(this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();
    for (QLabel* l : {m_label1, m_label2, m_label3})
        l->setMinimumWidth(360);
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);
    layout->addWidget(m_label3);
    layout->addWidget(m_progress);
}

void WaitWindow::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Only once the window is on the screen at its size: the caller's long work follows at once,
    // and until its first message this is the window's one chance to be drawn.
    if (visible)
        QApplication::processEvents();
}

void WaitWindow::MostraMensagem(const QString& text)
{
    m_label1->setText(text);
    m_label1->repaint();
    QApplication::processEvents();
}
