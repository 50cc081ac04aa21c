#pragma once

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

struct SharedState;

// Moves contracts between the active (0) and closed (1) phases by their end date: a closed
// contract whose end date is today or later becomes active, an active one whose end date has
// passed becomes closed. Other phases and contracts without end date are left alone.
void EncerraVencidos(const QSqlDatabase& db, const QDate& today);

// What the user's type and permission flags allow in the main window: for each control or menu
// (named by its caption), whether it is enabled and whether it is shown.
struct ControlAccess {
    bool enabled = true;
    bool visible = true;
};
QHash<QString, ControlAccess> VerificaRestricoes(const SharedState& state);

// The commitment notes (the contract's "Nota de Empenho" button and panel, the menu "Notas de
// Empenho") are the user's only with the notes right, whatever his type; the display settings
// may hide them further, never show them without it.
bool mayUseCommitmentNotes(const SharedState& state);
