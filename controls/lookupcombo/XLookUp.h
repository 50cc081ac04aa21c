#pragma once

#include "cornerbutton/BitButtonGlyph.h"
#include "db/Dataset.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <functional>

class QScrollBar;
class XDBLookUp;

// Base of the lookup controls: a list to choose from (ListSource, whose KeyField identifies
// a row and whose ListField names the shown fields, separated by ";"), the key of the chosen
// row (KeyValue), optionally written into DataField of DataSource, and incremental search on
// the shown field (ListFieldIndex): text and numeric fields, case ignored, a new search after
// a pause of more than two seconds, at most 32 characters.
class XLookUp : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString KeyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString ListField READ listField WRITE setListField)
    Q_PROPERTY(int ListFieldIndex READ listFieldIndex WRITE setListFieldIndex)
    Q_PROPERTY(QVariant KeyValue READ keyValue WRITE setKeyValue NOTIFY keyValueChanged)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
public:
    static constexpr int MaxSearchLength = 32;
    static constexpr qint64 SearchPauseMs = 2000;
    // Milliseconds from any fixed start; tests give their own.
    using SearchClock = std::function<qint64()>;

    explicit XLookUp(QWidget* parent = nullptr);

    Dataset* dataSource() const { return m_dataSource; }
    void setDataSource(Dataset* dataset);
    QString dataField() const { return m_dataFieldName; }
    void setDataField(const QString& name);
    Dataset* listSource() const { return m_listSource; }
    void setListSource(Dataset* dataset);
    QString keyField() const { return m_keyFieldName; }
    void setKeyField(const QString& name);
    QString listField() const { return m_listFieldName; }
    void setListField(const QString& names);
    int listFieldIndex() const { return m_listFieldIndex; }
    void setListFieldIndex(int index);
    QVariant keyValue() const { return m_keyValue; }
    void setKeyValue(const QVariant& value);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // The text cut into the pieces before each separator (empty pieces included); "" gives none.
    static QStringList SplitFields(const QString& text, QChar separator = QLatin1Char(';'));

    // The list is open, has a key field and something to show.
    bool ListActive() const;
    virtual bool CanModify() const;
    QString SearchText() const { return m_searchText; }
    void setSearchClock(SearchClock clock);

    // The shown fields as resolved on the list (an empty ListField shows the key field).
    QStringList listFieldNames() const;
    // Row of the list whose key equals value; -1 when there is none.
    int rowOfKey(const QVariant& value) const;
    // Text of a list field of a row as shown.
    QString listText(int row, int listFieldPosition) const;

Q_SIGNALS:
    void keyValueChanged(const QVariant& value);
    // A key was chosen (by list, keys or search).
    void OnClick();

protected:
    virtual void KeyValueChanged() = 0;
    virtual void ListLinkDataChanged();
    // Moves the list to the row of the key; false when the key is not in the list.
    bool LocateKey();
    void ProcessSearchKey(QChar key);
    void clearSearchText() { m_searchText.clear(); }
    virtual void SelectKeyValue(const QVariant& value);
    void UpdateDataFields();
    virtual void UpdateListFields();

    int keyColumn() const { return m_keyColumn; }
    int displayColumn() const;         // dataset column of the shown (and searched) field
    const QVector<int>& listColumns() const { return m_listColumns; }
    int textHeight() const;
    // Text of a field as the search compares it.
    QString searchableText(int row, int column) const;
    bool searchable() const;

private:
    void dataLinkChanged();
    void connectList();
    void connectData();

    QPointer<Dataset> m_dataSource;
    QString m_dataFieldName;
    QPointer<Dataset> m_listSource;
    QString m_keyFieldName;
    QString m_listFieldName;
    int m_listFieldIndex = 0;
    QVariant m_keyValue;
    bool m_readOnly = false;
    QString m_searchText;
    qint64 m_lastSearchKey = 0;
    bool m_haveSearchKey = false;
    SearchClock m_clock;
    int m_keyColumn = -1;
    QVector<int> m_listColumns;
    QList<QMetaObject::Connection> m_listConnections;
    QList<QMetaObject::Connection> m_dataConnections;
};

// The rows of a lookup list, one column a list field, the row of the key highlighted; moves
// with the arrows, Page Up/Down (a page less one row), Home and End, and scrolls one row at a
// time while the mouse is held above or below it.
class XDBLookupListBox : public XLookUp {
    Q_OBJECT
    Q_PROPERTY(int RowCount READ rowCount WRITE setRowCount)
public:
    explicit XDBLookupListBox(QWidget* parent = nullptr);

    int rowCount() const { return m_rowCount; }
    // 1 to 100; the height follows.
    void setRowCount(int rows);
    int topRow() const { return m_top; }
    int rowHeight() const { return textHeight(); }
    // Row of the list under a point of the widget; -1 outside the rows.
    int rowAt(const QPoint& pos) const;
    // Interval of the scroll timer while the mouse is held distance pixels beyond an edge.
    static int ScrollInterval(int distance);

    QSize sizeHint() const override;

protected:
    void KeyValueChanged() override;
    void ListLinkDataChanged() override;
    void UpdateListFields() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void selectRow(int row);
    int selectedRow() const;
    void scrollToShow(int row);
    bool m_tracking = false;

private:
    void updateScrollBar();
    void scrollTick();
    void updateHeight();

    int m_rowCount = 7;
    int m_top = 0;
    QScrollBar* m_scrollBar;
    QTimer m_scrollTimer;
    int m_scrollDirection = 0;
};

// The drop-down of the lookup combo: a list box in a frameless pop-up window. Enter accepts,
// Escape cancels, releasing the mouse on a row accepts it.
class XPopupDataList : public XDBLookupListBox {
    Q_OBJECT
public:
    explicit XPopupDataList(XDBLookUp* combo);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    XDBLookUp* m_combo;
};

// The small button of the combo that turns the order of the shown fields: a speed button (it
// never takes the focus) drawn as a flat tool button of the current style, with the sort glyph
// (an arrow up over an arrow down).
class LookupSortButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LookupSortButton(QWidget* parent = nullptr);
    void setGlyph(const QImage& strip);
    const BitButton::Glyph& glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BitButton::Glyph m_glyph;
};
