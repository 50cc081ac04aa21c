#pragma once

#include "db/DatabaseReach.h"
#include "startup/Utilities.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The importer's one window, "Importar registros de tabela Excel": the workbook chosen with the
// browse button is imported into the product catalogue by "Importar". The database named by
// Pele.ini opens when the window is first shown; without it the program ends.
class ProductImportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProductImportWindow(QWidget* parent = nullptr);
    ~ProductImportWindow() override;

    // The connection the imports write through (open once the window was shown).
    static QString connectionName();

    // Replaces the start of xdg-open for the workbook opened for viewing (tests).
    void setOpenRunner(OpenRunner runner) { m_openRunner = std::move(runner); }
    // LibreOffice's launcher for .xls workbooks.
    void setOfficeProgram(const QString& program) { m_officeProgram = program; }

    // Opens the database of Pele.ini; on failure tells why and ends the program. A server is asked
    // first, within the server deadline, while the window goes on answering.
    bool AbreDatabase();
    // Lets the user choose the workbook and opens it for viewing.
    void AbreExcel();
    // Fills the list of the catalogue's fields and enables "Importar".
    void VerCampos();
    // Imports the workbook of the path box.
    void importWorkbook();
    // Ends the program ("Encerra", or a request from outside); an import under way stops first.
    void end(int exitCode = 0);

Q_SIGNALS:
    // The program should end with this code.
    void ended(int exitCode);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // None when the window was ended while it waited.
    std::optional<QString> probe(const Database::ServerAddress& server);

    QLineEdit* m_path = nullptr;
    QToolButton* m_browse = nullptr;
    QListWidget* m_fields = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_close = nullptr;
    OpenRunner m_openRunner;
    QString m_officeProgram = QStringLiteral("soffice");
    bool m_shown = false;
    bool m_importing = false;
    bool m_endRequested = false;
    int m_exitCode = 0;
};
