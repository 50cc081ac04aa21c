#pragma once

#include "lookupcombo/XLookUp.h"

class QStyleOptionComboBox;

// Data-aware lookup combo box: shows the chosen row's field in the closed box and drops down
// a list of several columns. The style draws it as an editable combo box, as high as a line
// edit, so that it lines up with the edits beside it. A small sort button inside the box (shown when ListField names
// more than one field) moves the first shown field to the end and opens the list.
class XDBLookUp : public XLookUp {
    Q_OBJECT
    Q_PROPERTY(TDropDownAlign DropDownAlign READ dropDownAlign WRITE setDropDownAlign)
    Q_PROPERTY(int DropDownRows READ dropDownRows WRITE setDropDownRows)
    Q_PROPERTY(int DropDownWidth READ dropDownWidth WRITE setDropDownWidth)
    Q_PROPERTY(QString Text READ text)
public:
    enum TDropDownAlign { daLeft, daRight, daCenter };
    Q_ENUM(TDropDownAlign)

    explicit XDBLookUp(QWidget* parent = nullptr);
    ~XDBLookUp() override;

    TDropDownAlign dropDownAlign() const { return m_dropDownAlign; }
    void setDropDownAlign(TDropDownAlign a) { m_dropDownAlign = a; }
    int dropDownRows() const { return m_dropDownRows; }
    void setDropDownRows(int rows) { m_dropDownRows = rows; }
    int dropDownWidth() const { return m_dropDownWidth; }
    void setDropDownWidth(int width) { m_dropDownWidth = width; }
    // The shown text of the chosen row.
    QString text() const { return m_text; }
    // A key that no row of the list holds (a stored value the list does not offer, such as a
    // code meaning "none") is shown as it is instead of a blank box. Off by default.
    bool showsUnlistedKey() const { return m_showsUnlistedKey; }
    void setShowsUnlistedKey(bool shown);

    bool ListVisible() const { return m_listVisible; }
    XPopupDataList* dropDownList() const { return m_dataList; }
    LookupSortButton* sortButton() const { return m_sortButton; }
    // Width of the drop-down button at the right of the box.
    int buttonWidth() const;
    static constexpr int SortButtonWidth = 15;
    // Where the closed box draws its text.
    QRect textRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void DropDown();
    void CloseUp(bool accept);
    // The sort button: the first shown field goes to the end, then the list opens.
    void OrdenacaoClick();

Q_SIGNALS:
    void OnClickOrdenacao();
    void OnDropDown();
    void OnCloseUp();

protected:
    void KeyValueChanged() override;
    void ListLinkDataChanged() override;
    void UpdateListFields() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class XPopupDataList;
    void CreateSortButton();
    void SortGlyphChanged(const QImage& bitmap);
    void placeSortButton();
    void fixHeight();
    int lineEditHeight() const;
    void initStyleOption(QStyleOptionComboBox* option) const;
    QRect editFieldRect() const;
    void listMouseUp(bool insideList);
    void listHidden();
    void showKeyText();

    TDropDownAlign m_dropDownAlign = daLeft;
    int m_dropDownRows = 14;
    int m_dropDownWidth = 0;
    QString m_text;
    bool m_listVisible = false;
    bool m_pressed = false;
    bool m_showsUnlistedKey = false;
    XPopupDataList* m_dataList = nullptr;
    LookupSortButton* m_sortButton = nullptr;
};
