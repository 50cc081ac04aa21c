#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The start-up splash: the product name, "Abrindo base de dados" and a progress bar.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    SplashWindow();
    // Shows the window and walks the bar through its steps.
    void run();
    QProgressBar* progressBar() const { return m_bar; }

private:
    QLabel* m_panel;
    QProgressBar* m_bar;
};
