/*
 * Keeps a title and a list of slices and paints them as a pie with a legend on the right. Each
 * setter changes the data and asks for a repaint, so callers can clear and add slices in any
 * number before Qt paints once. Both paintEvent and picture() hand their own painter and area to
 * draw().
 */
#include "PieChart.h"

#include <QPainter>
#include <QPaintEvent>

PieChart::PieChart(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void PieChart::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void PieChart::clear()
{
    m_slices.clear();
    update();
}

void PieChart::addSlice(const QString& label, double value, const QColor& color)
{
    m_slices.append({label, value, color});
    update();
}

QImage PieChart::picture() const
{
    // An image of zero width or height would be null and could not be painted on, so at least one
    // pixel is kept.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter, image.rect());
    return image;
}

void PieChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    draw(painter, rect());
}

void PieChart::draw(QPainter& painter, const QRect& area) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    QFont titleFont = font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    const int titleHeight = painter.fontMetrics().height() + 8;
    painter.drawText(QRect(area.left(), area.top() + 4, area.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                     m_title);
    painter.setFont(font());

    const int legendWidth = 150;
    const QRect plot = area.adjusted(10, titleHeight + 6, -legendWidth - 10, -10);
    // Clamped at zero for a widget too small to hold title, margins and legend.
    const int side = std::max(0, std::min(plot.width(), plot.height()));
    const QRect pie(plot.left() + (plot.width() - side) / 2, plot.top() + (plot.height() - side) / 2, side, side);

    // Negative values count as zero here and in the spans below. With no positive value a grey
    // outline replaces the pie.
    double total = 0;
    for (const Slice& s : m_slices)
        total += std::max(0.0, s.value);
    if (total > 0) {
        int start = 90 * 16;   // from twelve o'clock, clockwise
        int drawn = 0;
        for (int i = 0; i < m_slices.size(); ++i) {
            const double value = std::max(0.0, m_slices[i].value);
            // Qt counts angles in sixteenths of a degree, 5760 to a circle. The last slice takes
            // what is left, so rounding leaves no gap: seven equal values round to 823 each, six
            // make 4938, and the last gets 822.
            int span = int(std::lround(value / total * 360 * 16));
            if (i == m_slices.size() - 1)
                span = 360 * 16 - drawn;
            painter.setBrush(m_slices[i].color);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawPie(pie, start, -span);
            start -= span;
            drawn += span;
        }
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::gray, 1));
        painter.drawEllipse(pie);
    }

    const int line = painter.fontMetrics().height() + 6;
    // Centres the legend on the plot's height; a legend taller than the plot starts at its top.
    int y = plot.top() + std::max(0, (plot.height() - line * int(m_slices.size())) / 2);
    const int x = area.right() - legendWidth;
    for (const Slice& s : m_slices) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(s.color);
        painter.drawRect(x, y + 2, 14, line - 10);
        painter.drawText(QRect(x + 20, y, legendWidth - 20, line), Qt::AlignLeft | Qt::AlignVCenter,
                         s.label);
        y += line;
    }
}
