/*
 * Shows the switches and last-sent dates of one PARAMETRIZA row and stores the row when the dialog
 * closes. The constructor builds a line of controls for each entry of kRows and binds them to the
 * dataset, so edits go to the row and not to members of the window. Fecha, Esc and the title bar's
 * close button end in done, which posts the row before it lets the dialog go.
 */
#include "ContactSwitchesWindow.h"
#include "readonly/ReadOnlyLook.h"

#include "WindowRegistry.h"
#include "binders/FieldBinders.h"
#include "data/DM.h"
#include "startup/Session.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One line of the grid: the column of the switch, the column of its date and the text beside the
// box. The column names also become the controls' object names.
struct SwitchRow {
    const char* column;
    const char* dateColumn;
    const char* label;
};

// Top to bottom, as the user tabs through them.
const SwitchRow kRows[] = {
    {"TERMINOCONTRATO", "DCONTRATO", "Vencimento do contrato .........................................."},
    {"DOCUMENTOPENDENTE", "DDOCUMENTO", "Documentos pendentes..........................................."},
    {"LIMITEEVENTO", "DEVENTO", "Prazo limite para a realização do evento ................."},
    {"REAJUSTECONTRATO", "DREAJUSTE", "Reajuste previsto ao contrato .................................."},
    {"PRAZORECURSO", "DRECURSO", "Prazo de entrega/inspeção de recursos ................. "},
    {"ENTREGANF", "DENTREGA", "Prazo de entrega de Nota Fiscal para pagamento ..."},
    {"PAGTONF", "DPAGTO", "Pagamento referente ao contrato ............................"},
    {"GARANTIAVENCE", "DGARANTIA", "Vencimento de garantia ..........................................."},
};

} // namespace

// The session's DM must already exist, since its dataset is taken here.
ContactSwitchesWindow::ContactSwitchesWindow(Session& session, QWidget* parent)
    : QDialog(parent)
    , m_row(session.DM()->tblParametriza)
{
    setObjectName(QStringLiteral("TForm46"));
    setWindowTitle(QStringLiteral("Parametrização de envio de e-mail para contatos"));

    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("PARAMETRIZAÇÃO - E-MAILS PARA CONTATOS"), this);
    QFont f = header->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 3);
    header->setFont(f);
    header->setAlignment(Qt::AlignCenter);
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Raised);
    header->setMinimumHeight(36);
    layout->addWidget(header);
    layout->addWidget(new QLabel(QStringLiteral("Envio de e-mail para informar sobre:"), this));

    auto* grid = new QGridLayout;
    int line = 0;
    QWidget* previous = nullptr;
    for (const SwitchRow& row : kRows) {
        auto* box = new QCheckBox(QString::fromUtf8(row.label), this);
        box->setObjectName(QLatin1String(row.column));
        Bind::check(box, m_row, QLatin1String(row.column));
        auto* date = new QLineEdit(this);
        date->setObjectName(QLatin1String(row.dateColumn));
        ReadOnlyLook::apply(date);
        // The date is for reading only: it takes no focus, and Tab and Enter go from one box
        // straight to the next.
        date->setFocusPolicy(Qt::NoFocus);
        date->setMaximumWidth(110);
        Bind::edit(date, m_row, QLatin1String(row.dateColumn))->setReadOnly(true);
        grid->addWidget(box, line, 0);
        grid->addWidget(date, line, 1);
        if (previous)
            setTabOrder(previous, box);
        previous = box;
        ++line;
    }
    layout->addLayout(grid);

    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("Fecha"));
    // With autoDefault on, Enter on the focused button would click it; off, the key reaches
    // keyPressEvent and moves the focus on.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // `previous` is the last box here, and is set because kRows is not empty.
    setTabOrder(previous, close);
}

void ContactSwitchesWindow::done(int result)
{
    // The error of a row that cannot be stored is told by the data module's handler, and the
    // window stays so that nothing is lost unseen.
    if (m_row && m_row->isEditing() && !m_row->post())
        return;
    QDialog::done(result);
}

void ContactSwitchesWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter works like Tab. Other keys go on to QDialog, where Esc rejects the dialog and so still
    // passes through done.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void registerContactSwitchesWindow(WindowRegistry& registry)
{
    registry.setOpener(QStringLiteral("TForm46"), [](WindowContext& c) {
        ContactSwitchesWindow w(c.session, c.owner);
        w.exec();
    }, QStringLiteral("Parametrização de envio de e-mail para contatos"));
}
