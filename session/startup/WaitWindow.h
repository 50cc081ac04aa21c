#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// "Aguarde": a small window that stays on top while a long step runs and keeps the screen
// alive. The caller shows it (not modally), calls MostraMensagem for each step and closes it.
class WaitWindow : public QDialog {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget* owner = nullptr);

    void MostraMensagem(const QString& text);
    QLabel* Label1() const { return m_label1; }
    QLabel* Label2() const { return m_label2; }
    QLabel* Label3() const { return m_label3; }
    QProgressBar* ProgressBar1() const { return m_progress; }

    void setVisible(bool visible) override;

private:
    QLabel* m_label1;
    QLabel* m_label2;
    QLabel* m_label3;
    QProgressBar* m_progress;
};
