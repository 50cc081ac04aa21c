#pragma once

#include <QString>

class QLabel;
class QWidget;

// The framed, bold caption across the top of the report and document windows ("Panel1").
QLabel* titlePanel(const QString& text, QWidget* parent);
