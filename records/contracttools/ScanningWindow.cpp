/*
 * Scans pages, previews them and writes the first one to a file. ObterImagem() finds the devices
 * and hands them to ScanSourceDialog, which opens one, shows its options and gives the open device
 * back for the scan. The pages stay in m_pages, from which showPages() draws the preview and
 * Salvar() writes. A saved path is kept in the window and in the shared state, so a caller can
 * tell a file saved in this opening from an older one. Most failures are reported through the
 * prompter, if there is one.
 */
#include "ScanningWindow.h"

#include "Prompter.h"
#include "paths/DataFolder.h"
#include "startup/SharedState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One runner for the whole program, made on first use. Left empty, it means that the source dialog
// runs itself with exec().
ScanSourceRunner& sourceRunner()
{
    static ScanSourceRunner runner;
    return runner;
}

// Callers test the result before use and go on without a message if there is none.
Prompter* prompter()
{
    return Prompter::instance();
}

// "Resolution" with "dpi" gives "Resolution (dpi)"; without a unit the title stands alone.
QString withUnit(const QString& title, const QString& unit)
{
    return unit.isEmpty() ? title : title + QStringLiteral(" (") + unit + QLatin1Char(')');
}

} // namespace

// Stays in force until it is set again; an empty runner brings back the ordinary dialog.
void setScanSourceRunner(ScanSourceRunner runner)
{
    sourceRunner() = std::move(runner);
}

// ---------------------------------------------------------------------------------------------

ScanSourceDialog::ScanSourceDialog(ScanBackend& backend, const QList<ScanDeviceInfo>& devices, QWidget* parent)
    : QDialog(parent)
    , m_backend(backend)
    , m_list(devices)
{
    setObjectName(QStringLiteral("ScanSourceDialog"));
    setWindowTitle(QStringLiteral("Selecionar scanner"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    m_devices = new QComboBox(this);
    m_devices->setObjectName(QStringLiteral("ComboScanner"));
    // The entries keep the order of m_list, which lets openDevice() use the combo box index on
    // that list.
    for (const ScanDeviceInfo& d : devices)
        m_devices->addItem(d.label(), d.name);
    top->addRow(QStringLiteral("Scanner"), m_devices);
    layout->addLayout(top);

    auto* box = new QGroupBox(QStringLiteral("Opções de digitalização"), this);
    m_optionsBox = box;
    m_form = new QFormLayout(box);
    layout->addWidget(box, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_scan = buttons->addButton(QStringLiteral("Digitalizar"), QDialogButtonBox::AcceptRole);
    m_scan->setObjectName(QStringLiteral("Digitalizar"));
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected after the box is filled, because adding the first entry already changes the index.
    // The call below then opens the first device exactly once.
    connect(m_devices, &QComboBox::currentIndexChanged, this, &ScanSourceDialog::openDevice);
    openDevice(m_devices->currentIndex());
    resize(480, 380);
}

ScanSourceDialog::~ScanSourceDialog() = default;

// Makes the chosen device the open one and shows its options. An index of -1, as with an empty
// box, leaves no device.
void ScanSourceDialog::openDevice(int index)
{
    // The former device is let go before the next is opened, so the dialog does not hold two at
    // once.
    m_device.reset();
    if (index >= 0 && index < m_list.size()) {
        QString error;
        m_device = m_backend.open(m_list[index].name, &error);
        if (!m_device && prompter())
            prompter()->warning(QStringLiteral("Não foi possível abrir o scanner %1.\n%2").arg(m_list[index].label(), error));
    }
    // Without a device there is nothing to scan with, and showOptions() then leaves the form
    // empty.
    m_scan->setEnabled(bool(m_device));
    showOptions();
}

// Finds the editor by the object name showOptions() gave it; null if the device has no such
// option. The pointer does not outlast the next rebuild of the form.
QWidget* ScanSourceDialog::optionEditor(const QString& name) const
{
    return m_optionsBox->findChild<QWidget*>(QStringLiteral("option_") + name);
}

// Hands a value to the device and tells whether it was taken. The form is read again even after a
// refusal, so the editor goes back to what the device holds. That reading is queued because the
// call usually comes from an editor's own signal, and showOptions() deletes the editors.
bool ScanSourceDialog::setOption(const QString& name, const QVariant& value)
{
    if (!m_device)
        return false;
    QString error;
    const bool ok = m_device->setOption(name, value, &error);
    if (!ok && prompter())
        prompter()->warning(error);
    // One option may change others (a mode its depths, a source the area): read them all again.
    QMetaObject::invokeMethod(this, &ScanSourceDialog::showOptions, Qt::QueuedConnection);
    return ok;
}

void ScanSourceDialog::showOptions()
{
    // removeRow() deletes the label and the editor as well, so no old editor stays behind under
    // the same object name.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    if (!m_device)
        return;
    // The order of the tests matters: an option with a list of choices gets a combo box even if
    // its kind is a number.
    for (const ScanOption& o : m_device->options()) {
        QWidget* editor = nullptr;
        const QString name = o.name;
        if (o.kind == ScanOption::Kind::Bool) {
            auto* box = new QCheckBox(m_optionsBox);
            // Set before the signal is connected, so that filling the form does not send the value
            // back to the device. The spin boxes and the text field below do the same.
            box->setChecked(o.value.toBool());
            connect(box, &QCheckBox::toggled, this, [this, name](bool on) { setOption(name, on); });
            editor = box;
        } else if (!o.choices.isEmpty()) {
            auto* combo = new QComboBox(m_optionsBox);
            for (const QVariant& c : o.choices)
                combo->addItem(c.toString(), c);
            // Matched by text; a value that is not among the choices gives -1, and the box shows
            // none.
            combo->setCurrentIndex(combo->findText(o.value.toString()));
            connect(combo, &QComboBox::activated, this,
                    [this, name, combo](int i) { setOption(name, combo->itemData(i)); });
            editor = combo;
        } else if (o.kind == ScanOption::Kind::Int) {
            auto* spin = new QSpinBox(m_optionsBox);
            // Without a range from the device wide limits are set, since a spin box by itself
            // stops at 99. The range comes before the value, which would otherwise be cut to the
            // old limits.
            spin->setRange(o.hasRange ? int(o.min) : -1000000, o.hasRange ? int(o.max) : 1000000);
            if (o.hasRange && o.step > 0)
                spin->setSingleStep(int(o.step));
            spin->setValue(o.value.toInt());
            // Sent when the input is finished, so typing 300 does not send 3 and 30 on the way.
            connect(spin, &QSpinBox::editingFinished, this, [this, name, spin] { setOption(name, spin->value()); });
            editor = spin;
        } else if (o.kind == ScanOption::Kind::Fixed) {
            auto* spin = new QDoubleSpinBox(m_optionsBox);
            // The box rounds to one decimal: 215.87 is shown as 215.9, and that is what an edit
            // sends.
            spin->setDecimals(1);
            spin->setRange(o.hasRange ? o.min : -1000000, o.hasRange ? o.max : 1000000);
            if (o.hasRange && o.step > 0)
                spin->setSingleStep(o.step);
            spin->setValue(o.value.toDouble());
            connect(spin, &QDoubleSpinBox::editingFinished, this, [this, name, spin] { setOption(name, spin->value()); });
            editor = spin;
        } else {
            auto* edit = new QLineEdit(o.value.toString(), m_optionsBox);
            connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] { setOption(name, edit->text()); });
            editor = edit;
        }
        // The name by which optionEditor() finds it.
        editor->setObjectName(QStringLiteral("option_") + name);
        editor->setToolTip(o.description);
        m_form->addRow(withUnit(o.title, o.unit), editor);
    }
}

// ---------------------------------------------------------------------------------------------

ScanningWindow::ScanningWindow(SharedState& state, ScanBackend& backend, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_backend(backend)
{
    setObjectName(QStringLiteral("TForm124"));
    setWindowTitle(QStringLiteral("Obter digitalização de documento"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Digitalização de Documentos"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 3);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    title->setFrameShape(QFrame::Panel);
    title->setFrameShadow(QFrame::Raised);
    title->setMinimumHeight(36);
    layout->addWidget(title);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setWidgetResizable(true);
    auto* pages = new QWidget(m_scroll);
    auto* pageLayout = new QVBoxLayout(pages);
    // Two labels hold the preview; both stay hidden until showPages() has a page for them.
    m_image1 = new QLabel(pages);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image1->hide();
    m_image2 = new QLabel(pages);
    m_image2->setObjectName(QStringLiteral("Image2"));
    m_image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_image2->hide();
    pageLayout->addWidget(m_image1);
    pageLayout->addWidget(m_image2);
    pageLayout->addStretch();
    m_scroll->setWidget(pages);
    layout->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    auto* acquire = new QPushButton(QStringLiteral("Obter Imagem"), this);
    acquire->setObjectName(QStringLiteral("sButton3"));
    acquire->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Salvar imagem e registrar o caminho no sistema"), this);
    m_save->setObjectName(QStringLiteral("sButton2"));
    m_save->setAutoDefault(false);
    // Enabled by showPages() once there is a page to save.
    m_save->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("sButton1"));
    close->setAutoDefault(false);
    buttons->addWidget(acquire);
    buttons->addWidget(m_save);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(acquire, &QPushButton::clicked, this, &ScanningWindow::ObterImagem);
    connect(m_save, &QPushButton::clicked, this, &ScanningWindow::Salvar);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(900, 640);
}

// Returns the number of pages now held, or 0 if the scan brought none. In that case the pages of
// an earlier scan stay in place and can still be saved.
int ScanningWindow::ObterImagem()
{
    QString error;
    const QList<ScanDeviceInfo> devices = m_backend.devices(&error);
    // An empty list comes with the backend's message if it gave one, otherwise it simply means
    // that no scanner was found.
    if (devices.isEmpty()) {
        if (prompter())
            prompter()->warning(error.isEmpty() ? QStringLiteral("Nenhum scanner encontrado.") : error);
        return 0;
    }
    ScanSourceDialog source(m_backend, devices, this);
    const bool chosen = sourceRunner() ? sourceRunner()(source) : source.exec() == QDialog::Accepted;
    // The open device is taken out of the dialog with the options set there, and is owned here
    // from now on. After a cancel it is released on return.
    std::unique_ptr<ScanDevice> device = source.takeDevice();
    if (!chosen || !device)
        return 0;

    QProgressDialog progress(QStringLiteral("Digitalizando..."), QStringLiteral("Cancelar"), 0, 100, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The callback returns false once the user has cancelled, which asks the device to stop. For a
    // modal progress dialog setValue() also handles pending events, and that is how the click on
    // "Cancelar" gets through.
    const QList<QImage> acquired = device->acquire(
        [&progress](int page, int percent) {
            progress.setLabelText(QStringLiteral("Digitalizando a página %1...").arg(page));
            progress.setValue(percent);
            return !progress.wasCanceled();
        },
        &error);
    progress.reset();
    // An error does not discard the pages that came before it: they are warned about and then
    // shown.
    if (!error.isEmpty() && prompter())
        prompter()->warning(error);
    if (acquired.isEmpty())
        return 0;
    // A new scan takes the place of the former pages and is not added to them.
    m_pages = acquired;
    showPages();
    return int(m_pages.size());
}

// Draws the preview from m_pages at the width now available. A scroll area of 880 with a bar of 16
// gives 880 - 16 - 30 = 834, and the width does not go below 200.
void ScanningWindow::showPages()
{
    m_save->setEnabled(!m_pages.isEmpty());
    if (m_pages.isEmpty())
        return;
    // The page is shown as wide as the window; the file keeps every pixel scanned.
    // Room is left for the vertical scroll bar a tall page brings.
    const int width = std::max(200, m_scroll->width() - m_scroll->verticalScrollBar()->sizeHint().width() - 30);
    auto place = [width](QLabel* label, const QImage& page) {
        // The height follows in proportion: a page of 1600 by 2400 at width 800 becomes 800 by
        // 1200.
        const QPixmap shown = QPixmap::fromImage(page.scaledToWidth(width, Qt::SmoothTransformation));
        label->setPixmap(shown);
        // A fixed size keeps the layout from squeezing the page, so the area scrolls instead.
        label->setFixedSize(shown.size());
        label->show();
    };
    place(m_image1, m_pages[0]);
    // The second label serves only a scan of exactly two pages. Otherwise it is emptied, so that a
    // page from an earlier scan does not linger.
    if (m_pages.size() == 2) {
        place(m_image2, m_pages[1]);
    } else {
        m_image2->clear();
        m_image2->hide();
    }
}

// Writes the image in the format its ending names. The path goes both ways: "scan" comes back as
// "scan.bmp", and the caller must use that name from then on.
bool ScanningWindow::writeImage(const QImage& image, QString& path, QString* error)
{
    QFileInfo info(path);
    if (info.suffix().isEmpty()) {
        path += QStringLiteral(".bmp");
        info.setFile(path);
    }
    // "PAGE.JPG" gives "jpg". An ending Qt cannot write falls back to bitmap data, with the file
    // name left as it is.
    QByteArray format = info.suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "bmp";
    QImageWriter writer(path, format);
    if (format == "jpg" || format == "jpeg")
        writer.setQuality(90);
    if (!writer.write(image)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar a imagem em %1.\n%2").arg(path, writer.errorString());
        return false;
    }
    return true;
}

// Writes the first page to a file the user names and returns its path; empty means nothing was
// saved.
QString ScanningWindow::Salvar()
{
    if (m_pages.isEmpty() || !prompter())
        return {};
    QString path = prompter()->saveFileName(QStringLiteral("Select the file name to save"), DataFolder::path(),
                                            QStringLiteral("JPEG Image File (*.jpg);;Bitmaps (*.bmp)"));
    if (path.isEmpty())
        return {};
    QString error;
    if (!writeImage(m_pages[0], path, &error)) {
        prompter()->error(error);
        return {};
    }
    // Recorded only after the file is written, and with the ending writeImage() may have added. A
    // failed attempt leaves an earlier saved path standing.
    m_saved = path;
    m_state.CaminhoImagem = path;
    return path;
}

void ScanningWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Scaled again from the scanned pages and not from the shown picture, so repeated resizing
    // does not blur it.
    if (!m_pages.isEmpty())
        showPages();
}

// Return moves the focus on and does not reach the dialog's own handling of the key.
void ScanningWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
