#pragma once

#include <QDialog>
#include <QHash>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QSpinBox;
class QTextCharFormat;
class RichTextEdit;
class Prompter;

// "Edição minuta do contrato" (TF_EditorMinuta): a small word processor for one contract
// template. It loads the work file when shown and writes it back when closed; the templates
// window stores the file in the template afterwards (only when savedFile()).
class TemplateEditorWindow : public QDialog {
    Q_OBJECT
public:
    explicit TemplateEditorWindow(const QString& workFile, QWidget* parent = nullptr, Prompter* prompter = nullptr);

    RichTextEdit* editor() const { return m_editor; }
    // Whether closing wrote the work file (a file that could not be read, or a document the
    // user chose not to save, leaves it as it was).
    bool savedFile() const { return m_saved; }
    bool loaded() const { return m_loaded; }

    // The tool bar's commands, as the buttons run them.
    QAction* action(const QString& objectName) const { return m_actions.value(objectName); }
    QFontComboBox* fontName() const { return m_fontName; }
    QSpinBox* fontSize() const { return m_fontSize; }
    QComboBox* colorName() const { return m_colorName; }

    // Loads the work file (also done when first shown); false, told, when it cannot be read.
    bool load();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QAction* addAction(const QString& name, const QString& text, const QString& hint, bool checkable);
    void buildToolBar(class QToolBar* bar);
    void selectionChanged();
    void applyCharFormat(const QTextCharFormat& format);
    void setAlignment(Qt::Alignment alignment);
    void setBullets(bool on);
    bool save();
    Prompter* prompter() const;

    QString m_workFile;
    Prompter* m_prompter;
    RichTextEdit* m_editor = nullptr;
    QHash<QString, QAction*> m_actions;
    QActionGroup* m_alignGroup = nullptr;
    QFontComboBox* m_fontName = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QComboBox* m_colorName = nullptr;
    bool m_updating = false;
    bool m_loaded = false;
    bool m_triedLoad = false;
    bool m_unkeptContent = false;   // the source held tables or pictures the editor cannot keep
    bool m_saved = false;
    bool m_closing = false;
};
