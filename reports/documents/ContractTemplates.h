#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Contract templates ("minutas"): RTF documents with the placeholders "#dt#" (the signature
// date written out) and "#campo1#".."#campo36#" (the template's VALOR1..VALOR36).
namespace ContractTemplates {

constexpr int FieldCount = 36;

// "5 de março de 2024"; an invalid date (a cleared date edit) stands for today.
QString signatureDateText(const QDate& date);

// The placeholders and their values; `values` holds VALOR1.. in order, missing ones (and nulls)
// counting as empty text.
QHash<QString, QString> placeholders(const QDate& signature, const QStringList& values);

// The filled-in document; nullopt when the template has no text at all (nothing to fill in).
// A template kept as plain text is turned into RTF first.
std::optional<QByteArray> merge(const QByteArray& modelo, const QDate& signature, const QStringList& values);

// The work file "MINUTA.rtf" shared by the templates window and the template editor: in a
// private temporary folder of the running program, never in the folder every user shares.
QString workFilePath();

} // namespace ContractTemplates
