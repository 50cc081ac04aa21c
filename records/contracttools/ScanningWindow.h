#pragma once

#include "ScanDevice.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <functional>
#include <memory>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QScrollArea;
struct SharedState;

// The choice of scanner and of its options before an acquisition ("Digitalizar" or "Cancelar").
class ScanSourceDialog : public QDialog {
    Q_OBJECT
public:
    ScanSourceDialog(ScanBackend& backend, const QList<ScanDeviceInfo>& devices, QWidget* parent = nullptr);
    ~ScanSourceDialog() override;

    QComboBox* deviceList() const { return m_devices; }
    ScanDevice* device() const { return m_device.get(); }
    // Sets an option of the open device and shows the options again; false when it refused.
    bool setOption(const QString& name, const QVariant& value);
    // The editor of an option by its name (a combo, spin box or check box).
    QWidget* optionEditor(const QString& name) const;
    std::unique_ptr<ScanDevice> takeDevice() { return std::move(m_device); }

private:
    void openDevice(int index);
    void showOptions();

    ScanBackend& m_backend;
    QList<ScanDeviceInfo> m_list;
    std::unique_ptr<ScanDevice> m_device;
    QComboBox* m_devices;
    QWidget* m_optionsBox;
    QFormLayout* m_form;
    QPushButton* m_scan;
};

// Shows the source dialog modally and says whether the user chose to scan; tests replace it.
using ScanSourceRunner = std::function<bool(ScanSourceDialog& dialog)>;
void setScanSourceRunner(ScanSourceRunner runner);

// "Obter digitalização de documento": acquires pages from a scanner, shows the first (and the
// second, when the scanner gave two) and saves the first page to a file in the format its name's
// suffix names; the name saved goes to CaminhoImagem.
class ScanningWindow : public QDialog {
    Q_OBJECT
public:
    ScanningWindow(SharedState& state, ScanBackend& backend, QWidget* parent = nullptr);

    // "Obter Imagem": the pages acquired (none after a cancel or an error, which was told).
    int ObterImagem();
    // "Salvar imagem e registrar o caminho no sistema": the file written, or "".
    QString Salvar();
    // The file saved during this opening, or "".
    const QString& savedPath() const { return m_saved; }
    const QList<QImage>& pages() const { return m_pages; }
    QLabel* image1() const { return m_image1; }
    QLabel* image2() const { return m_image2; }
    QPushButton* saveButton() const { return m_save; }

    // Writes an image in the format the file name's suffix names (BMP for a name without one,
    // or with one no image writer knows); false and *error when the file cannot be written.
    static bool writeImage(const QImage& image, QString& path, QString* error);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPages();

    SharedState& m_state;
    ScanBackend& m_backend;
    QList<QImage> m_pages;
    QString m_saved;
    QScrollArea* m_scroll;
    QLabel* m_image1;
    QLabel* m_image2;
    QPushButton* m_save;
};
