#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVector>
#include <QWidget>

// A titled pie with a legend, drawn with QPainter: the chart of the index windows. The same drawing
// serves the screen and the saved picture.
class PieChart : public QWidget {
    Q_OBJECT
public:
    struct Slice {
        QString label;
        double value = 0;
        QColor color;
    };

    explicit PieChart(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void clear();
    void addSlice(const QString& label, double value, const QColor& color);
    const QVector<Slice>& slices() const { return m_slices; }

    // The chart on a white background, at the widget's size.
    QImage picture() const;
    QSize sizeHint() const override { return {460, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void draw(QPainter& painter, const QRect& area) const;

    QString m_title;
    QVector<Slice> m_slices;
};
