#pragma once

#include "dateedit/ButtonEdit.h"

#include <QDate>
#include "db/Dataset.h"

#include <QKeySequence>

class FieldDataLink;

// The embedded button of the data-aware date edit.
class TEvBtnDBDateEdit : public EditButton {
    Q_OBJECT
public:
    using EditButton::EditButton;
};

// The data-aware date edit: shows one date field of a dataset's current row and writes it back
// when the control is left (or the row is posted). It is read-only while the dataset does not
// edit the row; the first digit, separator, Backspace, paste, cut or Delete puts the dataset in
// edit when auto-edit allows. Typing is free and completed on exit like the plain date edit.
class TXDBDateEdit : public ButtonEdit {
    Q_OBJECT
    Q_PROPERTY(bool AssumeDefault READ assumeDefault WRITE setAssumeDefault)
    Q_PROPERTY(bool AutoHideCalendar READ autoHideCalendar WRITE setAutoHideCalendar)
    Q_PROPERTY(QChar BaseChar READ baseChar WRITE setBaseChar)
    Q_PROPERTY(bool Century READ century WRITE setCentury)
    Q_PROPERTY(QKeySequence ClickKey READ clickKey WRITE setClickKey)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(Dataset* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)
    Q_PROPERTY(bool EnabledBtn READ enabledBtn WRITE setEnabledBtn)
    Q_PROPERTY(int OverCentury READ overCentury WRITE setOverCentury)
    Q_PROPERTY(bool Pesquisa READ pesquisa WRITE setPesquisa)
    Q_PROPERTY(bool ReadOnly READ isDataReadOnly WRITE setDataReadOnly)
public:
    explicit TXDBDateEdit(QWidget* parent = nullptr);

    bool assumeDefault() const { return m_assumeDefault; }
    void setAssumeDefault(bool on) { m_assumeDefault = on; }
    bool autoHideCalendar() const { return m_autoHideCalendar; }
    void setAutoHideCalendar(bool on) { m_autoHideCalendar = on; }
    QChar baseChar() const { return m_baseChar; }
    void setBaseChar(QChar blank);
    bool century() const { return m_century; }
    void setCentury(bool on);
    QKeySequence clickKey() const { return m_clickKey; }
    void setClickKey(const QKeySequence& key) { m_clickKey = key; }
    QString dataField() const;
    void setDataField(const QString& field);
    Dataset* dataSource() const;
    void setDataSource(Dataset* dataset);
    // The data source's auto-edit (default on).
    bool autoEdit() const;
    void setAutoEdit(bool on);
    bool enabledBtn() const;
    void setEnabledBtn(bool on);
    int overCentury() const { return m_overCentury; }
    void setOverCentury(int pivot);
    bool pesquisa() const { return m_pesquisa; }
    void setPesquisa(bool on);
    // The read-only state of the data link (not of the window).
    bool isDataReadOnly() const;
    void setDataReadOnly(bool readOnly);

    FieldDataLink* dataLink() const { return m_link; }

    QString unfocusedText() const override;

    void ShowCalendar();
    // The calendar's choice.
    void calendarChose(const QDate& date);

public Q_SLOTS:
    void EmbeddedButtonClick() override;

Q_SIGNALS:
    // Replaces the beep when a date is refused.
    void OnDateError();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void enterControl() override;
    bool exitControl() override;
    bool paintsAsFocused() const override { return m_focused; }
    void paintEvent(QPaintEvent* event) override;
    void menuAction(MenuAction action) override;

private:
    QString completed(const QString& text) const;
    void dataChange();
    void editingChange();
    bool updateData();
    void DateError();
    void setFocused(bool focused);
    void refreshButton();

    FieldDataLink* m_link = nullptr;
    QKeySequence m_clickKey = QKeySequence(Qt::Key_F8);
    bool m_assumeDefault = true;
    bool m_autoHideCalendar = true;
    QChar m_baseChar = QLatin1Char('_');
    bool m_century = true;
    int m_overCentury = 0;
    bool m_pesquisa = false;
    bool m_focused = false;
    bool m_loading = false;
};
