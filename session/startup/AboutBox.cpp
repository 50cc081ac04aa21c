/*
 * Builds the whole dialog in its constructor: a heading, a text box and one button stacked from
 * top to bottom. Its widgets belong to the dialog through Qt's parent links, and nothing is kept
 * for later calls.
 */
#include "AboutBox.h"
#include "readonly/ReadOnlyLook.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm88"));
    setWindowTitle(QStringLiteral("Sobre..."));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Quorvane"), this);
    // This is a copy of the label's font, so the larger size and the bold weight show only once
    // setFont() hands it back.
    QFont f = name->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    name->setFont(f);
    layout->addWidget(name);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("Memo1"));
    ReadOnlyLook::apply(text);
    text->setPlainText(QStringLiteral("Tem como finalidade  controlar os contratos ativos e inativos celebrados entre contratantes\n"
                                      "e contratados pela empresa.\n\n"
                                      "Velmora: programa de gestão de contratos, desenvolvido pelo projeto Velmora."));
    layout->addWidget(text);
    auto* close = new QPushButton(QStringLiteral("Fecha"), this);
    close->setObjectName(QStringLiteral("btnFecha"));
    // The dialog closes through accept(), so a modal exec() returns Accepted.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
    resize(520, 260);
}
