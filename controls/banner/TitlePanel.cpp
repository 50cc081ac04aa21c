/*
 * Builds a centred, framed caption label in a bold font 1.3 times the default size, parented to
 * the given widget, which then owns it.
 */
#include "TitlePanel.h"

#include <QFont>
#include <QLabel>

QLabel* titlePanel(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("Panel1"));
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    title->setFrameShape(QFrame::StyledPanel);
    title->setMinimumHeight(40);
    return title;
}
