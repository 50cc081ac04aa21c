#pragma once

#include <QDialog>
#include <functional>

class FieldBinder;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;
class ScanBackend;
class ScanningWindow;
class Session;
class TableDataset;

// "Caminho de documentos digitais do contrato": the named paths of the contract in hand's digital
// documents (CAMINHOS), typed, picked from the disk or scanned. The contract's former single path
// (REGISTRO.CAMINHOCONTRATO) moves into the list the first time the window opens.
class DocumentPathsWindow : public QDialog {
    Q_OBJECT
public:
    // A picked file name longer than this does not fit.
    static constexpr int kMaxPickedPath = 180;

    explicit DocumentPathsWindow(Session& session, QWidget* parent = nullptr);

    TableDataset* paths() const { return m_paths; }
    QTableView* grid() const { return m_grid; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QPlainTextEdit* pathMemo() const { return m_path; }

    // Leaving the description: an empty one becomes "CONTRATO " + the number; a description that
    // another row of the contract has (without regard to case) drops the row's changes and shows
    // that row.
    void DBEdit1Exit();
    // "Novo", "Exclui".
    void Novo();
    void Exclui();
    // The file picker; false when nothing was stored.
    bool EscolheArquivo();
    // A picked file name into the row's path (refused above kMaxPickedPath characters).
    bool setPickedPath(const QString& path);
    // "Obter": the scanning window; the file saved there becomes the row's path.
    void Obter();

    // The scanner the scanning window uses (default: the program's).
    ScanBackend* scanBackend = nullptr;
    // Runs the scanning window modally; tests replace it.
    std::function<void(ScanningWindow&)> runScanning;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openPaths();
    void migrateLegacyPath();
    bool editRow();
    void writeKey();
    QString defaultDescription() const;

    Session& m_session;
    TableDataset* m_paths;
    QTableView* m_grid;
    QLineEdit* m_description;
    QPlainTextEdit* m_path;
    FieldBinder* m_descriptionBinder = nullptr;
    FieldBinder* m_pathBinder = nullptr;
    bool m_shown = false;
    bool m_closing = false;
};
