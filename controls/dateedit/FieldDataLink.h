#pragma once

#include "db/Dataset.h"

#include <QObject>
#include <QPointer>
#include <functional>

// Binds a data-aware edit to one field of a dataset: the edit shows the field of the current
// row, is writable only while the dataset edits that row, puts the dataset in edit on the first
// keystroke when allowed (auto-edit), and writes its text back when the user leaves it or
// when the row is about to be posted (UpdateRecord), which may refuse and so stop the post.
class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* parent = nullptr);
    ~FieldDataLink() override;

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_fieldName; }
    // The bound field, or null when there is no dataset or no such field.
    const Field* field() const;

    // The data source's auto-edit: a keystroke puts a browsing dataset in edit.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    // Read-only link: the edit never writes, whatever the dataset's state.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    bool isActive() const;       // the dataset is open
    bool isEditing() const;      // the dataset edits the row and this link may write its field
    bool canModify() const;      // the link, the field and the dataset allow writing

    // Puts the dataset in edit when the link may modify and auto-edit allows; answers whether the
    // link is now editing.
    bool edit();
    // The field's stored value comes back into the edit.
    void reset();

    bool isModified() const { return m_modified; }
    void setModified() { m_modified = true; }

    // Writes the edit's pending change into the field (through the edit's update handler);
    // false when the edit refused it.
    bool updateRecord();
    std::function<bool()> onUpdateData;

    // Asks every link bound to a dataset to write its pending change; false as soon as one
    // refuses. A window calls it before posting a row that edits may still hold changes for.
    static bool UpdateRecord(Dataset* dataset);

Q_SIGNALS:
    // The field's value or the current row changed: the edit reloads its text.
    void dataChange();
    // Editing started or stopped: the edit becomes writable or read-only.
    void editingChange();
    // The edit's pending change could not be written into the field (the dataset's last error
    // says why); the edit keeps it.
    void refused();

private:
    void rebind();
    void onStateChanged(Dataset::State state);

    QPointer<Dataset> m_dataset;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_autoEdit = true;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_wasEditing = false;
};
