#pragma once

#include <QDialog>

// "Sobre...": the product name, what the system is for and who makes it.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};
