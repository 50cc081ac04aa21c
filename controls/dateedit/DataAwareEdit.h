#pragma once

#include "dateedit/ButtonEdit.h"
#include "dateedit/FieldDataLink.h"
#include "db/Dataset.h"
#include "readonly/ReadOnlyLook.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPixmap>

// The field link that the data-aware date and numeric edits put on top of their plain edit
// (ButtonEdit or NumberEdit): the data properties, the edit read-only unless the dataset edits
// the row, every typed change marked for UpdateRecord, the focused flag that the field's text
// follows, the click key, and a button and pop-up that only serve a writable link. A template
// because the two plain edits have no common base below the link; it declares no signals,
// slots or properties of its own, so it needs no meta-object: the edits publish its accessors.
template <class Edit>
class DataAwareEdit : public Edit {
public:
    QKeySequence clickKey() const { return m_clickKey; }
    void setClickKey(const QKeySequence& key) { m_clickKey = key; }
    QString dataField() const { return m_link->fieldName(); }
    void setDataField(const QString& field)
    {
        m_link->setFieldName(field);
        refreshButton();
        refreshLook();
    }
    Dataset* dataSource() const { return m_link->dataset(); }
    void setDataSource(Dataset* dataset)
    {
        m_link->setDataset(dataset);
        refreshButton();
        refreshLook();
    }
    // The data source's auto-edit (default on).
    bool autoEdit() const { return m_link->autoEdit(); }
    void setAutoEdit(bool on) { m_link->setAutoEdit(on); }
    bool pesquisa() const { return m_pesquisa; }
    void setPesquisa(bool on)
    {
        m_pesquisa = on;
        // Turning it off keeps the picture it brought.
        if (on)
            this->embeddedButton()->setGlyph(QPixmap(m_searchGlyph));
    }
    // The read-only state of the data link (not of the window).
    bool isDataReadOnly() const { return m_link->isReadOnly(); }
    void setDataReadOnly(bool readOnly)
    {
        m_link->setReadOnly(readOnly);
        refreshLook();
    }

    FieldDataLink* dataLink() const { return m_link; }

    void EmbeddedButtonClick() override
    {
        if (m_link->isReadOnly())
            return;
        if (this->isSignalAssigned("OnBtnClick()"))
            Q_EMIT this->OnBtnClick();
        else
            showPopup();
    }

protected:
    DataAwareEdit(EditButton* button, const QString& glyphResource, const QString& searchGlyph, QWidget* parent)
        : Edit(button, glyphResource, parent)
        , m_link(new FieldDataLink(this))
        , m_searchGlyph(searchGlyph)
    {
        this->setReadOnly(true);
        QObject::connect(m_link, &FieldDataLink::dataChange, this, [this] {
            dataChange();
            refreshLook();
        });
        QObject::connect(m_link, &FieldDataLink::editingChange, this, [this] {
            this->setReadOnly(!m_link->isEditing());
            refreshLook();
        });
        m_link->onUpdateData = [this] { return updateData(); };
        QObject::connect(this, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                m_link->setModified();
        });
        // No field is bound yet, so this disables the button whatever the edit allows.
        refreshButton();
    }

    // The field's value or the current row changed: the edit shows the field anew.
    virtual void dataChange() = 0;
    // Writes the edit's text into the field; false when the text is refused.
    virtual bool updateData() = 0;
    // The calendar or calculator of the edit.
    virtual void showPopup() = 0;
    // Whether the edit wants its button at all; it also needs a bound field.
    virtual bool buttonAllowed() const { return true; }

    bool paintsAsFocused() const override { return m_focused; }
    bool isFocused() const { return m_focused; }
    void paintEvent(QPaintEvent* event) override
    {
        refreshButton();
        Edit::paintEvent(event);
    }
    void refreshButton() { this->embeddedButton()->setEnabled(buttonAllowed() && m_link->field() != nullptr); }
    // The window is read-only whenever the row is not being edited, but a key starts the edit:
    // the read-only look is for an edit that no key can change.
    void refreshLook() { ReadOnlyLook::show(this, !m_link->canModify()); }

    void enterControl() override
    {
        setFocused(true);
        this->selectAll();
        this->update();
    }
    // The end of leaving the control once the edit accepted its text: the field takes it or
    // the focus stays.
    bool leaveField()
    {
        if (!m_link->updateRecord()) {
            this->selectAll();
            return false;
        }
        setFocused(false);
        this->setCursorPosition(0);
        return true;
    }

    // Shows a text that is the field's own, so that it does not count as a change.
    void showFieldText(const QString& shown)
    {
        m_loading = true;
        this->setText(shown);
        m_loading = false;
        if (this->hasFocus() && !m_link->isEditing())
            this->selectAll();
        this->update();
    }

    // Delete and Shift+Insert put the dataset in edit; the click key opens the pop-up of a
    // writable link. True when the key was taken.
    bool linkKeyDown(QKeyEvent* event)
    {
        const int key = event->key();
        if (key == Qt::Key_Delete || (key == Qt::Key_Insert && (event->modifiers() & Qt::ShiftModifier)))
            m_link->edit();
        if (!m_link->isReadOnly() && m_link->isEditing() && !m_clickKey.isEmpty()
            && QKeySequence(event->keyCombination()) == m_clickKey) {
            EmbeddedButtonClick();
            return true;
        }
        return false;
    }

    // A pop-up opens on a row being edited, or on one that auto-edit may put in edit.
    bool popupAllowed() const
    {
        Dataset* ds = m_link->dataset();
        return m_link->autoEdit() || (ds && ds->isEditing());
    }
    // The pop-up's choice goes in like a keystroke would: it starts editing where auto-edit allows.
    void takePopupChoice(const QString& text)
    {
        m_link->edit();
        this->takeFocusFromPopup();
        if (m_link->isEditing())
            this->setText(text);
        this->selectAll();
    }

    FieldDataLink* const m_link;

private:
    void setFocused(bool focused)
    {
        if (m_focused == focused)
            return;
        m_focused = focused;
        m_link->reset();
    }

    const QString m_searchGlyph;
    QKeySequence m_clickKey = QKeySequence(Qt::Key_F8);
    bool m_pesquisa = false;
    bool m_focused = false;
    bool m_loading = false;
};
