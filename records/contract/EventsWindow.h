#pragma once

#include "ChildEditorDeclaration.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class ChildEditor;
class QWidget;
class Session;

// "Cadastramento de eventos do contrato" (TForm14): the contract's events, with the generation
// of events from the standard events register.
ChildEditorDeclaration eventsDeclaration();
// The window for the contract in hand; the caller shows it (exec()) and owns it.
ChildEditor* createEventsWindow(Session& session, QWidget* parent = nullptr);
// What "Enviar E-mail (serviço e-mail)" answers: this window has no mail of its own to send.
inline const QString kNoEventMail = QStringLiteral("Não há e-mails a enviar.");

// A standard event offered for generation, with its deadline in days.
struct StandardEvent {
    QString name;
    int days = 0;
};

namespace EventGeneration {
// The standard events marked "S", in the register's order; nothing when the register cannot be read.
std::optional<QList<StandardEvent>> offered(QSqlDatabase db);
// One event per chosen standard event for the contract: created on `base`, due `days` later. An
// event of that name already on that date stays as it is. Returns how many were added; a failure
// other than such a repeat is put in *error (translated) and the others still go in.
int generate(QSqlDatabase db, const QVariant& ano, const QVariant& contrato, const QVariant& entidade,
             const QList<StandardEvent>& chosen, const QDate& base, QString* error = nullptr);
} // namespace EventGeneration
