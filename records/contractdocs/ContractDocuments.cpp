/*
 * Describes to the generic pair-list window how to edit the documents and actions of a contract:
 * one list comes from the register, the other from the linked rows of the contract. The
 * declaration is mostly data, plus two callbacks that the window is handed along with its dataset
 * of linked rows. One callback gives a selected row a status, and the other builds the details
 * panel. The panel's editors all work on that same dataset, so they follow one row and share one
 * pending edit.
 */
#include "ContractDocuments.h"

#include "binders/FieldBinders.h"
#include "dateedit/DBDateEdit.h"
#include "db/Dataset.h"
#include "pairlists/PairListWindow.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {
// Each caption serves twice, as the title of a detail column and as the label of the matching
// editor in the panel, so the two cannot drift apart.
const QString kDoneCaption = QStringLiteral("Entregue ou realizada?");
const QString kDateCaption = QStringLiteral("Dt entrega ou realização");
const QString kNotesCaption = QStringLiteral("Observações");
} // namespace

PairListDeclaration contractDocumentsDeclaration()
{
    PairListDeclaration d;
    d.formName = QStringLiteral("TForm35");
    d.caption = QStringLiteral("Documentação e ações do contrato");
    d.leftCaption = QStringLiteral("DOCUMENTOS/AÇÕES CADASTRADOS");
    d.rightCaption = QStringLiteral("DOCUMENTOS/AÇÕES DO CONTRATO");
    d.rightHintLines = {QStringLiteral("Clique no documento/ação"), QStringLiteral("para cadastrar situação")};
    d.detailsTitle = QStringLiteral("INFORMAÇÕES");
    d.availableSql = QStringLiteral("select DOCUMENTO from DOCUMENTACAO order by DOCUMENTO");
    d.linkedTable = QStringLiteral("DOCCONTRATO");
    d.nameColumn = QStringLiteral("DOCUMENTO");
    d.nameTitle = QStringLiteral("Documento/Ação");
    d.detailColumns = {{QStringLiteral("STATUS"), kDoneCaption},
                       {QStringLiteral("ENTREGUE"), kDateCaption},
                       {QStringLiteral("OBSERVA"), kNotesCaption}};
    // Covers rows added through the window; rows that already exist with a null status are handled
    // by onLinkSelected below.
    d.insertDefaults = {{QStringLiteral("STATUS"), QStringLiteral("N")}};
    d.registerButton = QStringLiteral("Cadastrar documentação/ações");
    d.reportPostErrors = true;
    // A null STATUS becomes N as soon as the row is selected, so neither radio button is left
    // without a value to show. The row must be in edit mode before setValue: one already being
    // edited is used as it is, otherwise edit() is tried and a refusal leaves the status null. S
    // and N are left alone.
    d.onLinkSelected = [](Dataset& rows) {
        if (rows.isNull(QStringLiteral("STATUS")) && (rows.isEditing() || rows.edit()))
            rows.setValue(QStringLiteral("STATUS"), QStringLiteral("N"));
    };
    d.buildDetails = [](PairListWindow& window, QFormLayout* form, Dataset* rows) {
        QWidget* panel = window.detailsPanel();
        auto* done = new QGroupBox(kDoneCaption, panel);
        done->setObjectName(QStringLiteral("RadioGroup1"));
        auto* doneLayout = new QHBoxLayout(done);
        auto* yes = new QRadioButton(QStringLiteral("Sim"), done);
        auto* no = new QRadioButton(QStringLiteral("Não"), done);
        yes->setObjectName(QStringLiteral("Sim"));
        no->setObjectName(QStringLiteral("Nao"));
        auto* group = new QButtonGroup(done);
        group->addButton(yes);
        group->addButton(no);
        doneLayout->addWidget(yes);
        doneLayout->addWidget(no);
        doneLayout->addStretch();
        // The values follow the order in which the buttons were added: Sim goes with S, Não with
        // N. Change both orders together.
        Bind::radio(group, rows, QStringLiteral("STATUS"), {QStringLiteral("S"), QStringLiteral("N")});
        form->addRow(done);

        auto* date = new TXDBDateEdit(panel);
        date->setObjectName(QStringLiteral("DBDateEdit1"));
        date->setDataSource(rows);
        date->setDataField(QStringLiteral("ENTREGUE"));
        auto* clear = new QToolButton(panel);
        clear->setObjectName(QStringLiteral("SpeedButton35"));
        clear->setText(QStringLiteral("X"));
        clear->setToolTip(QStringLiteral("Limpa a data"));
        // Clears the field in the dataset rather than the text in the editor. With no rows there
        // is nothing to edit, so the click does nothing. The panel is the connection's context, so
        // the handler goes away with it.
        QObject::connect(clear, &QToolButton::clicked, panel, [rows] {
            if (!rows->isEmpty() && (rows->isEditing() || rows->edit()))
                rows->clearValue(QStringLiteral("ENTREGUE"));
        });
        auto* dateRow = new QHBoxLayout;
        dateRow->addWidget(date);
        dateRow->addWidget(clear);
        dateRow->addStretch();
        form->addRow(kDateCaption, dateRow);

        auto* notes = new QPlainTextEdit(panel);
        notes->setObjectName(QStringLiteral("OBSERVA"));
        Bind::memo(notes, rows, QStringLiteral("OBSERVA"));
        form->addRow(kNotesCaption, notes);

        auto* hide = new QToolButton(panel);
        hide->setObjectName(QStringLiteral("sButton2"));
        hide->setText(QStringLiteral("X"));
        // The pending row is posted before the panel disappears, so that an edit is not left open
        // behind a hidden panel.
        QObject::connect(hide, &QToolButton::clicked, panel, [&window] {
            window.links().postPending();
            window.detailsPanel()->hide();
        });
        form->addRow(hide);
    };
    return d;
}

// The declaration is built afresh for each window. With a null parent the caller has to delete the
// result.
PairListWindow* createContractDocumentsWindow(SharedState& state, const QString& connectionName, QWidget* parent)
{
    return new PairListWindow(contractDocumentsDeclaration(), state, connectionName, parent);
}
