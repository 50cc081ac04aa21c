/*
 * Takes the user from choosing a workbook to importing it into the catalogue and ending the
 * program. The first showing fills the field list and then opens the database named in the ini
 * file under a fixed connection name, by which the import later fetches it and the destructor
 * closes it. The import runs on the window's own thread and handles events from its progress
 * callbacks, so a request to end can arrive in the middle of it. Such a request only sets a flag;
 * the callbacks pass it to the importer, and the ending is carried out once the run has returned.
 */
#include "ProductImportWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "Prompter.h"
#include "db/Database.h"
#include "db/DatabaseReach.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "products/ProductImport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void tell(const QString& text)
{
    if (Prompter* p = Prompter::instance())
        p->information(text);
}

} // namespace

ProductImportWindow::ProductImportWindow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProductImportWindow"));
    setWindowTitle(QStringLiteral("Importar registros de tabela Excel"));
    build();
}

ProductImportWindow::~ProductImportWindow()
{
    // The connection exists only if AbreDatabase got as far as opening it, hence the check before
    // closing.
    if (QSqlDatabase::contains(connectionName()))
        Database::close(connectionName());
}

QString ProductImportWindow::connectionName()
{
    return QStringLiteral("importar");
}

void ProductImportWindow::build()
{
    auto* title = new QLabel(QStringLiteral("IMPORTAÇÃO DE PRODUTOS"), this);
    title->setObjectName(QStringLiteral("Titulo"));
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);

    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("Caminho"));
    // What the box shows is what "Importar" reads: it changes only through the browse button.
    ReadOnlyLook::apply(m_path);
    m_path->setMinimumWidth(420);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("Procura"));
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_browse->setToolTip(QStringLiteral("Arquivo Excel"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);

    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("Campos"));
    m_fields->setMaximumHeight(m_fields->fontMetrics().height() * 8);

    auto* notes = new QLabel(QStringLiteral("Os campos do arquivo formatado gerado pela planilha do Excel devem\n"
                                            "estar na mesma posição dos campos assinalados da tabela de destino.\n"
                                            "A PRIMEIRA LINHA DA TABELA EXCEL COLOQUE O NOME DA COLUNA."),
                             this);
    notes->setObjectName(QStringLiteral("Observacoes"));

    m_import = new QPushButton(QStringLiteral("Importar"), this);
    m_import->setObjectName(QStringLiteral("Importar"));
    m_import->setEnabled(false);
    m_close = new QPushButton(QStringLiteral("Encerra"), this);
    m_close->setObjectName(QStringLiteral("Encerra"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_import);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Caminho do arquivo texto formatado"), this));
    layout->addLayout(pathRow);
    layout->addWidget(new QLabel(QStringLiteral("Campos da tabela"), this));
    layout->addWidget(m_fields);
    layout->addWidget(new QLabel(QStringLiteral("Observações:"), this));
    layout->addWidget(notes);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(m_browse, &QToolButton::clicked, this, &ProductImportWindow::AbreExcel);
    connect(m_import, &QPushButton::clicked, this, &ProductImportWindow::importWorkbook);
    connect(m_close, &QPushButton::clicked, this, [this] { end(0); });
    for (QWidget* w : {static_cast<QWidget*>(m_path), static_cast<QWidget*>(m_browse), static_cast<QWidget*>(m_fields),
                       static_cast<QWidget*>(m_import), static_cast<QWidget*>(m_close)})
        w->installEventFilter(this);
}

bool ProductImportWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on to the next control, as the other windows of the programs do.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps the key from the control, so Enter moves the focus and does not
            // press a button; Space still does.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProductImportWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window gets this event again when it is shown after being hidden; without the flag the
    // list would be refilled and the database opened a second time.
    if (m_shown)
        return;
    m_shown = true;
    VerCampos();
    // Once the window is up, so that a message about the database has a window to sit on.
    QTimer::singleShot(0, this, [this] { AbreDatabase(); });
}

// Clearing first keeps a second call from doubling the list. The order of the names matters to the
// user, since the notes under the list ask for the sheet's columns in the same positions.
void ProductImportWindow::VerCampos()
{
    m_fields->clear();
    m_fields->addItems({QStringLiteral("Código"), QStringLiteral("Descrição curta"), QStringLiteral("Descrição"),
                        QStringLiteral("NCM"), QStringLiteral("Unidade"), QStringLiteral("Valor")});
    m_import->setEnabled(true);
}

// True only when the connection is open. Each failure is told once and ends with code 1, except a
// wait cut short by end(), which returns false in silence.
bool ProductImportWindow::AbreDatabase()
{
    // Only read: the importer never writes Pele.ini.
    const IniFile ini(DataFolder::iniPath());
    if (!ini.unreadable().isEmpty()) {
        tell(ini.refusalText());
        end(1);
        return false;
    }
    const QString location = ini.value(QStringLiteral("Base Dados"), QStringLiteral("Caminho00")).trimmed();
    if (location.isEmpty()) {
        tell(QStringLiteral("Caminho da base não definido!"));
        end(1);
        return false;
    }
    const std::optional<Database::ServerAddress> server = Database::serverOf(location);
    QString cause;
    if (server) {
        const std::optional<QString> probed = probe(*server);
        // An empty optional means end() ran during the wait and the ending is already under way,
        // so a message or a second end(1) would come on top of it. An optional holding an empty
        // string means no obstacle was found and opening may be tried.
        if (!probed)
            return false;
        cause = *probed;
    }
    if (cause.isEmpty()) {
        QString error;
        if (Database::open(connectionName(), location, DatabaseCredentials::fromSettings(&ini), &error).isOpen())
            return true;
        if (server)
            cause = Database::openFailureCause(location, error);
    }
    // A server's failure says why (one that does not answer among them); a file here, as it always did.
    tell(QStringLiteral("Base de dados não pode ser aberta!") + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause));
    end(1);
    return false;
}

std::optional<QString> ProductImportWindow::probe(const Database::ServerAddress& server)
{
    // The window goes on answering while the server is asked, and "Encerra" ends the wait.
    setCursor(Qt::BusyCursor);
    QEventLoop loop;
    // end() emits ended, which quits this loop; the connection goes away with the loop when the
    // method returns.
    connect(this, &ProductImportWindow::ended, &loop, &QEventLoop::quit);
    const std::optional<QString> cause = Database::probeServerWhileRunning(server, loop);
    unsetCursor();
    return cause;
}

void ProductImportWindow::AbreExcel()
{
    Prompter* prompter = Prompter::instance();
    if (!prompter)
        return;
    const QString chosen = prompter->openFileName(QStringLiteral("Arquivo Excel"), QDir::homePath(),
                                                  QStringLiteral("Arquivo Excel (*.xlsx *.xls)"));
    // Giving up keeps the workbook chosen before.
    if (chosen.isEmpty())
        return;
    m_path->setText(QDir::toNativeSeparators(chosen));
    ExecFile(chosen, m_openRunner);
}

void ProductImportWindow::importWorkbook()
{
    const QString path = m_path->text();
    if (path.isEmpty() || m_importing)
        return;
    // The false keeps Qt from opening the connection here: if AbreDatabase did not open it, the
    // import does not start.
    QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
    if (!db.isOpen())
        return;
    // Set before any event is handled, because end() and closeEvent look at it to decide whether
    // to put the ending off.
    m_importing = true;
    m_import->setEnabled(false);
    m_browse->setEnabled(false);
    m_close->setEnabled(false);

    QProgressDialog progressBox(QStringLiteral("Importando produtos..."), QString(), 0, 0, this);
    progressBox.setWindowTitle(windowTitle());
    progressBox.setWindowModality(Qt::WindowModal);
    progressBox.setCancelButton(nullptr);
    progressBox.setMinimumDuration(500);
    progressBox.setValue(0);
    QElapsedTimer clock;
    clock.start();

    ProductImport import(db);
    import.officeProgram = m_officeProgram;
    import.progress = [&](int row) {
        progressBox.setLabelText(row == 0 ? QStringLiteral("Convertendo a planilha...")
                                          : QStringLiteral("Importando produtos... linha %1").arg(row));
        // A busy box from half a second on: the rows of a sheet are not known before they are read.
        if (!progressBox.isVisible() && clock.elapsed() > 500)
            progressBox.show();
        // Handles waiting events between rows, which is where end() or closeEvent can set the
        // flag; the value returned next is then false and tells the importer to stop.
        QCoreApplication::processEvents();
        return !m_endRequested;
    };
    import.textsProgress = [&](int percent) {
        progressBox.setLabelText(QStringLiteral("Lendo os textos da planilha... %1%").arg(percent));
        if (!progressBox.isVisible() && clock.elapsed() > 500)
            progressBox.show();
        QCoreApplication::processEvents();
        return !m_endRequested;
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ProductImportResult result = import.run(path);
    QApplication::restoreOverrideCursor();
    progressBox.close();

    // Cleared before end() below, which would otherwise put the ending off again and not emit
    // ended.
    m_importing = false;
    m_import->setEnabled(true);
    m_browse->setEnabled(true);
    m_close->setEnabled(true);
    // An import that was asked to stop shows no result message. The code is the one given to
    // end(), or still 0 when only closeEvent asked.
    if (m_endRequested) {
        end(m_exitCode);
        return;
    }
    Prompter* prompter = Prompter::instance();
    if (!prompter)
        return;
    // One message: how the import ended, with the rows left out or cut, or not read.
    const QString message = importMessage(result);
    // An error outranks a warning: rows left out or cut, or a stop row such as 120, warn only when
    // the error text is empty. With stop row 0 and both lists empty the message is plain
    // information.
    if (!result.error.isEmpty())
        prompter->error(message);
    else if (!result.leftOut.isEmpty() || !result.cut.isEmpty() || result.stopRow > 0)
        prompter->warning(message);
    else
        prompter->information(message);
}

void ProductImportWindow::end(int exitCode)
{
    // Both fields are set before the check, so a call during an import leaves behind what
    // importWorkbook needs to finish the ending.
    m_exitCode = exitCode;
    m_endRequested = true;
    if (m_importing)
        return;   // the import stops at its next row, commits what it stored and comes back here
    // Emitted before close(), so a probe still waiting is released and the listener gets the exit
    // code before the window closes.
    Q_EMIT ended(exitCode);
    close();
}

void ProductImportWindow::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps the window open while the import still runs in one of its methods;
    // importWorkbook closes it through end() when the run returns.
    if (m_importing) {
        m_endRequested = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
