#pragma once

#include "dateedit/FieldDataLink.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class Dataset;

// Keeps one plain Qt widget in step with one field of a dataset: it shows the field of the
// current row, a user's change puts the row in edit (auto-edit) and is written into the field
// when the widget is left or the row is about to be posted, and the widget cannot change
// anything while the dataset, the field or the link is read-only. The binder is a child of
// its widget and lives as long as it.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    ~FieldBinder() override;

    FieldDataLink* link() const { return m_link; }
    Dataset* dataset() const { return m_link->dataset(); }
    const QString& fieldName() const { return m_link->fieldName(); }

    // The link's own read-only switch (the dataset's is Dataset::setReadOnly).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_link->isReadOnly(); }
    // Whether the user may change the widget now.
    bool isWritable() const { return m_link->canModify(); }

    // Writes a pending change into the field now; false when the field refused it.
    bool commit() { return m_link->updateRecord(); }

protected:
    FieldBinder(QObject* owner, Dataset* dataset, const QString& field);

    // Called at the end of the subclass's constructor: shows the field and the writable state.
    void start();

    // The widget shows this value of the field (an invalid QVariant for null).
    virtual void show(const QVariant& value) = 0;
    // What the widget holds, in the form the field takes (an invalid QVariant for null).
    virtual QVariant widgetValue() const = 0;
    // The widget may or may not be changed by the user.
    virtual void setWritable(bool writable) = 0;

    // A change made by the user: starts editing where allowed, else shows the field again.
    // writeNow stores it at once (check boxes, radio buttons, pictures); otherwise it waits
    // for the widget to be left or for the post.
    void userChanged(bool writeNow);
    // True while the binder itself puts a value in the widget (not a user's change).
    bool isLoading() const { return m_loading; }
    void reload();

private:
    bool store();
    void refreshWritable();

    FieldDataLink* const m_link;
    bool m_loading = false;
    bool m_starting = false;
    int m_writable = -1;
};
