#pragma once

#include <QDialog>

class Dataset;
class Session;
class WindowRegistry;

// "Parametrização de envio de e-mail para contatos": which kinds of notice the contacts of the
// contract in hand are mailed (one "S"/"N" switch each) and when each was mailed last, on the
// contract's PARAMETRIZA row that the main window keeps current.
class ContactSwitchesWindow : public QDialog {
    Q_OBJECT
public:
    explicit ContactSwitchesWindow(Session& session, QWidget* parent = nullptr);

protected:
    // Closing by any means stores the row; a row that cannot be stored keeps the window open.
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Dataset* m_row;
};

// The window's opener for the main window's "Parametrização" button.
void registerContactSwitchesWindow(WindowRegistry& registry);
