#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <functional>

class Dataset;
class DataModule;
class FieldBinder;
class Prompter;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class RichTextEdit;
class TXDateEdit;
struct SharedState;

// "Minutas de Contrato" (TForm106): the register of contract templates over the shared
// `TblMinutaModelo`, with the values of their 36 placeholders, and the filled-in document opened
// in the word processor or printed. Consultation users ("C") fill in, open and print, but add,
// change and delete nothing.
class TemplatesWindow : public QDialog {
    Q_OBJECT
public:
    TemplatesWindow(DataModule* registers, const SharedState& state, QWidget* parent = nullptr);
    ~TemplatesWindow() override;

    // Where the filled-in document goes; the defaults open it with the desktop's program (the
    // message shown is returned, "" on success) and print it on the default printer (the
    // failure text is returned, "" on success). Tests put recorders here.
    std::function<QString(const QString& path)> openFile;
    std::function<QString(const QByteArray& rtf)> printDocument;
    // Runs the template editor on the work file; true when it wrote the file back.
    std::function<bool(QWidget* parent, const QString& workFile)> editDocument;

    Dataset* templates() const { return m_templates; }
    TXDateEdit* signatureDate() const { return m_date; }

    void newTemplate();        // "Nova"
    void deleteTemplate();     // "Exclui"
    void openInRtfApplication();  // "Abrir no aplicativo RTF"
    void editTemplate();       // "Editar Minuta"
    void printTemplate();      // "Imprimir para impressora"

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildListPage();
    QWidget* buildFieldTabs();
    QWidget* buildDocumentPage();
    Prompter* prompter() const;
    bool storePending();
    // Fills in the current template and writes the work file; empty when nothing was written.
    QString mergeToWorkFile(QByteArray* merged);
    bool writeWorkFile(const QByteArray& bytes);

    DataModule* m_module;
    Dataset* m_templates = nullptr;
    bool m_consultation = false;
    bool m_wasReadOnly = false;
    bool m_closing = false;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_name = nullptr;
    TXDateEdit* m_date = nullptr;
    RichTextEdit* m_document = nullptr;
    QList<QPushButton*> m_changingButtons;
};
