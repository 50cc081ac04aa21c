#pragma once

#include <QDialog>
#include <QHash>
#include <QVariantMap>

class QCheckBox;
class Session;

// TForm45 "Impressão de contrato": the options of the dossier of the contract in hand (a record
// section is ticked on opening when the contract has rows of it) and its print.
class ContractDossierWindow : public QDialog {
    Q_OBJECT
public:
    explicit ContractDossierWindow(Session& session, QWidget* parent = nullptr);

    QCheckBox* option(const QString& caption) const { return m_options.value(caption); }
    // The options as the report reads them, by caption.
    QVariantMap chosen() const;

public Q_SLOTS:
    bool Imprimir();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    Session& m_session;
    QHash<QString, QCheckBox*> m_options;
};

// Creates the window over the main window, shows it modally and frees it.
void openContractDossier(Session& session, QWidget* owner);
