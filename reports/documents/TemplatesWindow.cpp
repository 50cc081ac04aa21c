/*
 * Shows the contract templates of a dataset, binds the name and the field and value pairs to the
 * current row, and lets that row's document be edited, filled in, opened or printed. Documents
 * pass through one work file: a merge writes the filled-in text there, while editing writes the
 * raw template, runs the editor and reads the file back. Pending changes are posted before these
 * steps, and the resulting document stays pending on the row until a later post or done(). Users
 * of type "C" only consult, with the dataset read-only while the window lives.
 */
#include "TemplatesWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "ContractTemplates.h"
#include "Prompter.h"
#include "TemplateEditorWindow.h"
#include "banner/XBanner.h"
#include "binders/FieldBinders.h"
#include "binders/RichTextBinder.h"
#include "data/DataModule.h"
#include "databinding/DatasetGridBinding.h"
#include "dateedit/DateEdit.h"
#include "db/Dataset.h"
#include "richedit/RichTextEdit.h"
#include "rtf/RichText.h"
#include "startup/SharedState.h"
#include "startup/Utilities.h"
#include "values/Clock.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

const QString kMinuta = QStringLiteral("MINUTA");
// The merge reads MODELO and puts its result in MODIFICADO, so the placeholders in the template
// survive being filled in.
const QString kModelo = QStringLiteral("MODELO");
const QString kModificado = QStringLiteral("MODIFICADO");
constexpr int kPairsPerTab = 7;
constexpr int kEditablePairs = 35;   // pair 36 is filled in all the same, it only has no edit

XBanner* banner(const QString& caption, QWidget* parent)
{
    auto* b = new XBanner(parent);
    b->setCaption(caption);
    b->setMinimumHeight(28);
    return b;
}

// Returns an empty string on success and otherwise the message that printTemplate() shows. It goes
// straight to the default printer without a dialog.
QString printOnDefaultPrinter(const QByteArray& rtf)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return QStringLiteral("Nenhuma impressora está instalada. A minuta não foi impressa.");
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        return QStringLiteral("A impressora %1 não está disponível. A minuta não foi impressa.").arg(info.printerName());
    QTextDocument document;
    Rtf::read(rtf, &document);
    document.print(&printer);
    // The printer's state is read after printing, because a printer that was valid beforehand can
    // still fail during the job.
    if (printer.printerState() == QPrinter::Error)
        return QStringLiteral("A impressora %1 recusou a minuta.").arg(info.printerName());
    return {};
}

bool runEditor(QWidget* parent, const QString& workFile)
{
    TemplateEditorWindow editor(workFile, parent);
    editor.exec();
    // The dialog's result code is ignored: what counts for the caller is whether the work file was
    // written.
    return editor.savedFile();
}

} // namespace

// The three functions start with the real application, printer and editor, and can be replaced
// from outside. Without a data module the window still builds, and the methods test for the
// missing dataset.
TemplatesWindow::TemplatesWindow(DataModule* registers, const SharedState& state, QWidget* parent)
    : QDialog(parent)
    , openFile([](const QString& path) { return ExecFile(path); })
    , printDocument(printOnDefaultPrinter)
    , editDocument(runEditor)
    , m_module(registers)
    , m_consultation(state.UsuarioTipo == QLatin1String("C"))
{
    setObjectName(QStringLiteral("TForm106"));
    setWindowTitle(QStringLiteral("Minutas de Contrato"));
    setModal(true);
    m_templates = registers ? registers->dataset(QStringLiteral("TblMinutaModelo")) : nullptr;
    if (m_templates) {
        if (!m_templates->isOpen())
            m_templates->open();
        // Remembered before the flag is changed, so the destructor can restore what it was.
        m_wasReadOnly = m_templates->isReadOnly();
        if (m_consultation)
            m_templates->setReadOnly(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner(QStringLiteral("MINUTA DE CONTRATO"), this));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The pages create m_name, m_date and m_document, so they must be built before the date is set
    // below and before any command runs.
    m_pages->addTab(buildListPage(), QStringLiteral("Minutas cadastradas"));
    m_pages->addTab(buildDocumentPage(), QStringLiteral("Minuta"));
    layout->addWidget(m_pages, 1);

    // The form opens on its list with today as the signature date.
    m_date->setDateValue(Clock::today());
    m_pages->setCurrentIndex(0);
    resize(900, 640);
}

TemplatesWindow::~TemplatesWindow()
{
    // The dataset comes from the data module and not from this window, so the read-only flag set
    // for consultation must not stay behind.
    if (m_templates && m_consultation)
        m_templates->setReadOnly(m_wasReadOnly);
}

QWidget* TemplatesWindow::buildListPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(banner(QStringLiteral("CADASTRAMENTO DE MINUTA"), page));

    auto* top = new QHBoxLayout;
    auto* grid = new QTableView(page);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumWidth(260);
    // Tested again because the open() in the constructor may have failed; the grid then stays
    // empty.
    if (m_templates && m_templates->isOpen())
        DatasetGridBinding::bind(grid, m_templates, {GridColumn{kMinuta, QStringLiteral("Minuta"), 0}});
    top->addWidget(grid, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Minuta"), page));
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_name->setMaxLength(100);
    if (m_templates)
        Bind::edit(m_name, m_templates, kMinuta);
    side->addWidget(m_name);
    side->addWidget(buildFieldTabs(), 1);

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Data para assinatura"), page));
    m_date = new TXDateEdit(page);
    m_date->setObjectName(QStringLiteral("DateEdit1"));
    dateRow->addWidget(m_date);
    dateRow->addStretch(1);
    side->addLayout(dateRow);
    top->addLayout(side, 2);
    layout->addLayout(top, 1);

    auto* buttons = new QHBoxLayout;
    // The last argument marks a command that changes templates: it is disabled in consultation and
    // collected in m_changingButtons. Opening and printing stay available, since in consultation
    // the merge leaves the row untouched.
    auto button = [&](const QString& text, const QString& name, void (TemplatesWindow::*slot)(), bool changes) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(name);
        // Keeps Enter from pressing a button while an edit has the focus; keyPressEvent() uses
        // that key to move on.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        if (changes) {
            b->setEnabled(!m_consultation);
            m_changingButtons.append(b);
        }
        return b;
    };
    button(QStringLiteral("Nova"), QStringLiteral("sButton1"), &TemplatesWindow::newTemplate, true);
    button(QStringLiteral("Exclui"), QStringLiteral("sButton2"), &TemplatesWindow::deleteTemplate, true);
    buttons->addSpacing(16);
    button(QStringLiteral("Abrir no aplicativo RTF"), QStringLiteral("sButton4"), &TemplatesWindow::openInRtfApplication, false);
    button(QStringLiteral("Editar Minuta"), QStringLiteral("sButton5"), &TemplatesWindow::editTemplate, true);
    button(QStringLiteral("Imprimir para impressora"), QStringLiteral("sButton6"), &TemplatesWindow::printTemplate, false);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Fecha"), page);
    close->setObjectName(QStringLiteral("sButton3"));
    close->setAutoDefault(false);
    // accept() leads to done(), so this button also posts what is pending.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    return page;
}

QWidget* TemplatesWindow::buildFieldTabs()
{
    auto* box = new QGroupBox(QStringLiteral("CAMPOS E VALORES"), this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* tabs = new QTabWidget(box);
    tabs->setObjectName(QStringLiteral("PageControl2"));
    QPalette valuePalette = palette();
    valuePalette.setColor(QPalette::Base, QColor(255, 255, 210));
    // Makes five tabs, from "1-7" to "29-35". The last number is not clamped, so kEditablePairs
    // has to remain a multiple of kPairsPerTab.
    for (int first = 1; first <= kEditablePairs; first += kPairsPerTab) {
        const int last = first + kPairsPerTab - 1;
        auto* tab = new QWidget(tabs);
        auto* grid = new QGridLayout(tab);
        grid->addWidget(new QLabel(QStringLiteral("Campo"), tab), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Valor"), tab), 0, 2);
        for (int n = first; n <= last; ++n) {
            // Row 0 holds the headings, so pair 10 on the tab that starts at 8 lands in row 3.
            const int row = n - first + 1;
            grid->addWidget(new QLabel(QString::number(n), tab), row, 0);
            auto* field = new QLineEdit(tab);
            field->setObjectName(QStringLiteral("CAMPO%1").arg(n));
            field->setMaxLength(60);
            auto* value = new QLineEdit(tab);
            value->setObjectName(QStringLiteral("VALOR%1").arg(n));
            value->setMaxLength(60);
            value->setPalette(valuePalette);
            if (m_templates) {
                // The object names double as dataset field names, so CAMPO8 and VALOR8 bind to the
                // fields of the same name; renaming a widget would break its binding.
                Bind::edit(field, m_templates, field->objectName());
                Bind::edit(value, m_templates, value->objectName());
            }
            grid->addWidget(field, row, 1);
            grid->addWidget(value, row, 2);
        }
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        // The empty row below the pairs takes the spare height and keeps them together at the top.
        grid->setRowStretch(kPairsPerTab + 1, 1);
        tabs->addTab(tab, QStringLiteral("%1-%2").arg(first).arg(last));
    }
    boxLayout->addWidget(tabs);
    return box;
}

// Shows MODELO, the template with its placeholders, not the filled-in text. It is read-only
// because changes go through editTemplate().
QWidget* TemplatesWindow::buildDocumentPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(banner(QStringLiteral("MINUTA"), page));
    m_document = new RichTextEdit(page);
    m_document->setObjectName(QStringLiteral("DBRichEdit1"));
    m_document->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (m_templates)
        Bind::richText(m_document, m_templates, kModelo)->setReadOnly(true);
    else
        ReadOnlyLook::apply(m_document);
    layout->addWidget(m_document, 1);
    return page;
}

Prompter* TemplatesWindow::prompter() const
{
    Prompter* p = m_module ? m_module->prompter() : nullptr;
    return p ? p : Prompter::instance();
}

// True when nothing is left to store: no dataset, no edit in progress, or a post that succeeded.
// On false the callers stop, and the row keeps its unsaved input.
bool TemplatesWindow::storePending()
{
    return !m_templates || !m_templates->isEditing() || m_templates->post();
}

void TemplatesWindow::newTemplate()
{
    if (m_consultation || !m_templates || !m_templates->isOpen() || !storePending())
        return;
    if (m_templates->append()) {
        // The name edit sits on the first page, which must be showing before the edit can take the
        // focus.
        m_pages->setCurrentIndex(0);
        m_name->setFocus();
    }
}

void TemplatesWindow::deleteTemplate()
{
    if (m_consultation || !m_templates)
        return;
    if (m_templates->isEmpty()) {
        prompter()->information(QStringLiteral("Nenhum registro para excluir"));
        return;
    }
    if (!prompter()->confirm(QStringLiteral("Vai excluir esta  minuta ?")))
        return;
    // A row still being inserted was never stored, so it is cancelled instead of removed.
    if (m_templates->state() == Dataset::State::Insert)
        m_templates->cancel();
    else
        m_templates->remove();
}

bool TemplatesWindow::writeWorkFile(const QByteArray& bytes)
{
    const QString path = ContractTemplates::workFilePath();
    QSaveFile file(path);
    // The chain stops at the first failure, including a short write, and tells the user once. As
    // commit() comes last, a failure before it leaves the earlier work file as it was.
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || !file.commit()) {
        prompter()->error(QStringLiteral("Não foi possível gravar o arquivo de trabalho da minuta (%1).").arg(path));
        return false;
    }
    return true;
}

// Fills in the current template and returns the work file's path, or an empty string if any step
// failed. The filled-in bytes are also handed over when the caller passes a pointer.
QString TemplatesWindow::mergeToWorkFile(QByteArray* merged)
{
    if (!m_templates || m_templates->isEmpty()) {
        prompter()->information(QStringLiteral("Nenhuma minuta cadastrada."));
        return {};
    }
    // The values being typed count: they are stored first, as leaving their edit would.
    if (!m_consultation && !storePending())
        return {};
    // Pair n ends up at index n - 1, so VALOR1 is the first entry; the order must match the pair
    // numbers.
    QStringList values;
    for (int n = 1; n <= ContractTemplates::FieldCount; ++n)
        values << m_templates->asString(QStringLiteral("VALOR%1").arg(n));
    const auto result = ContractTemplates::merge(m_templates->value(kModelo).toByteArray(), m_date->dateValue(), values);
    if (!result) {
        prompter()->information(QStringLiteral("Minuta ainda não foi criada.  Edite a minuta."));
        return {};
    }
    // The file comes before the row, so a failed write leaves MODIFICADO unchanged. The value set
    // afterwards is not posted here.
    if (!writeWorkFile(*result))
        return {};
    // The last filled-in document is kept with its template; it is stored with the row.
    if (!m_consultation && (m_templates->isEditing() || m_templates->edit()))
        m_templates->setValue(kModificado, *result);
    if (merged)
        *merged = *result;
    return ContractTemplates::workFilePath();
}

void TemplatesWindow::openInRtfApplication()
{
    const QString path = mergeToWorkFile(nullptr);
    if (!path.isEmpty() && openFile)
        openFile(path);
}

void TemplatesWindow::printTemplate()
{
    QByteArray merged;
    if (mergeToWorkFile(&merged).isEmpty() || !printDocument)
        return;
    // Prints the bytes from the merge and not the work file, which has been written by then all
    // the same.
    const QString failure = printDocument(merged);
    if (!failure.isEmpty())
        prompter()->warning(failure);
}

void TemplatesWindow::editTemplate()
{
    if (m_consultation || !m_templates)
        return;
    if (m_templates->isEmpty()) {
        prompter()->information(QStringLiteral("Nenhuma minuta cadastrada."));
        return;
    }
    // The order matters: typed changes are posted, then the work file is overwritten with the raw
    // template, so the editor never starts on the filled-in text of an earlier merge.
    if (!storePending() || !writeWorkFile(m_templates->value(kModelo).toByteArray()) || !editDocument)
        return;
    if (!editDocument(this, ContractTemplates::workFilePath()))
        return;   // the editor told why it kept nothing; the template stays as it was
    // The editor reports just whether it saved, so the new text is read back from the work file.
    QFile file(ContractTemplates::workFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        prompter()->error(QStringLiteral("Não foi possível ler o arquivo de trabalho da minuta (%1).").arg(file.fileName()));
        return;
    }
    const QByteArray edited = file.readAll();
    // Puts the row into edit mode if it is not there yet. The new text waits there for the next
    // post, at the latest in done().
    if (m_templates->isEditing() || m_templates->edit())
        m_templates->setValue(kModelo, edited);
}

void TemplatesWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter moves to the next control as Tab would, except on a push button, where QDialog handles
    // the key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TemplatesWindow::done(int result)
{
    if (!m_closing && m_templates && m_templates->isEditing()) {
        // Closing posts the pending row whatever the result code. If that fails and the user
        // declines to discard, the method returns before m_closing is set, so the window stays
        // open and the next close tries again.
        if (!m_templates->post()) {
            // The error was shown; the user decides whether the change may go.
            if (!prompter()->confirm(QStringLiteral("A minuta não pôde ser gravada. Fechar e descartar as alterações?")))
                return;
            m_templates->cancel();
        }
    }
    m_closing = true;
    QDialog::done(result);
}
