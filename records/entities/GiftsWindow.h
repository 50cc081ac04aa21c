#pragma once

#include <QDialog>
#include <memory>
#include <QSqlDatabase>
#include <functional>

class DataModule;
class SharedEntityFilter;
class Dataset;
class QComboBox;
class QPushButton;
class TXDateEdit;
struct SharedState;

// "Brindes para contatos": the gifts given to the contacts of the entity in hand.
class GiftsWindow : public QDialog {
    Q_OBJECT
public:
    GiftsWindow(DataModule* registers, SharedState& state, QWidget* parent = nullptr);
    ~GiftsWindow() override;

    Dataset* gifts() const { return m_gifts; }
    QComboBox* entityCombo() const { return m_entity; }
    QComboBox* contactCombo() const { return m_contact; }
    // Opens the report window; the default builds the real one on the contract database.
    std::function<void(QWidget* parent)> openReport;

    void newGift();
    void deleteGift();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillContacts();
    class Prompter* prompter() const;

    DataModule* m_module;
    SharedState& m_state;
    Dataset* m_gifts = nullptr;
    std::unique_ptr<SharedEntityFilter> m_filter;
    QComboBox* m_entity = nullptr;
    QComboBox* m_contact = nullptr;
    bool m_closing = false;
};

// "Relação de brindes": the period of the gifts report and its print.
class GiftsReportWindow : public QDialog {
    Q_OBJECT
public:
    GiftsReportWindow(const QString& connectionName, QWidget* parent = nullptr);

    TXDateEdit* firstDate() const { return m_first; }
    TXDateEdit* secondDate() const { return m_second; }
    // "Imprime": the report of the period on the screen preview; false when nothing was shown
    // (an invalid date is refused with a message).
    bool print();
    // Leaving the second date: never earlier than the first.
    void fixSecondDate();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_connection;
    TXDateEdit* m_first = nullptr;
    TXDateEdit* m_second = nullptr;
};
