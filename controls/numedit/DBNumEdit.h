#pragma once

#include "numedit/NumberEdit.h"

#include "db/Dataset.h"

#include <QKeySequence>

class FieldDataLink;

// The embedded button of the data-aware numeric edit.
class TEvBtnDBNumEdit : public EditButton {
    Q_OBJECT
public:
    using EditButton::EditButton;
};

// The data-aware numeric edit: the money and quantity edit of the windows. It shows one numeric
// field of the current row (a money field is held exactly), writes it back when the control is
// left or the row is posted, and refuses to let go of a value outside MinValue..MaxValue (the
// focus stays and the post stops). Digits, the separator, Backspace, paste and cut put the
// dataset in edit when auto-edit allows.
class TXDBNumEdit : public NumberEdit {
    Q_OBJECT
    Q_PROPERTY(QKeySequence ClickKey READ clickKey WRITE setClickKey)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(Dataset* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)
    Q_PROPERTY(bool EnabledBtn READ enabledBtn WRITE setEnabledBtn)
    Q_PROPERTY(bool Pesquisa READ pesquisa WRITE setPesquisa)
    Q_PROPERTY(bool ReadOnly READ isDataReadOnly WRITE setDataReadOnly)
public:
    explicit TXDBNumEdit(QWidget* parent = nullptr);

    QKeySequence clickKey() const { return m_clickKey; }
    void setClickKey(const QKeySequence& key) { m_clickKey = key; }
    QString dataField() const;
    void setDataField(const QString& field);
    Dataset* dataSource() const;
    void setDataSource(Dataset* dataset);
    bool autoEdit() const;
    void setAutoEdit(bool on);
    // Allows the embedded button (enabled while a field is bound).
    bool enabledBtn() const { return m_enabledBtn; }
    void setEnabledBtn(bool on);
    bool pesquisa() const { return m_pesquisa; }
    void setPesquisa(bool on);
    // The read-only state of the data link (not of the window).
    bool isDataReadOnly() const;
    void setDataReadOnly(bool readOnly);

    FieldDataLink* dataLink() const { return m_link; }

    QString unfocusedText() const override;

    void ShowCalculator() override;
    void calculatorOk(const QString& display) override;

public Q_SLOTS:
    void EmbeddedButtonClick() override;

protected:
    void enterControl() override;
    bool exitControl() override;
    bool paintsAsFocused() const override { return m_focused; }
    QColor unfocusedTextColor() const override;
    void paintEvent(QPaintEvent* event) override;
    bool rangeFails(double value) const override;
    bool isDataAware() const override { return true; }
    bool beginEdit() override;
    bool canPaste() const override;
    void restoreField() override;
    bool keyDown(QKeyEvent* event) override;
    void refreshText() override;

private:
    QString fieldNumber() const;
    void dataChange();
    void editingChange();
    bool updateData();
    void setFocused(bool focused);
    void refreshButton();

    FieldDataLink* m_link = nullptr;
    QKeySequence m_clickKey = QKeySequence(Qt::Key_F8);
    bool m_enabledBtn = false;
    bool m_pesquisa = false;
    bool m_focused = false;
    bool m_loading = false;
};
