#pragma once

#include "data/DM.h"
#include "startup/Session.h"
#include "startup/SharedState.h"

#include <QSqlQuery>
#include <QString>
#include <QTextStream>

// Connects `session` to the benchmark's database as an administrator, so that what is timed is what
// a user who sees every contract meets. The user is named "bench", or the first administrator of
// the generated users when `generatedAdministrator` (windows that show or store the user's name).
// False, after printing why, when the database cannot be opened.
inline bool openAdministratorSession(Session& session, const QString& path, bool generatedAdministrator = false)
{
    SharedState& s = session.state;
    s.CaminhoBase = path;
    s.UsuarioNome = QStringLiteral("bench");
    s.UsuarioTipo = QStringLiteral("A");
    if (!session.ConectaBases()) {
        QTextStream(stderr) << "Não foi possível abrir " << path << "\n";
        return false;
    }
    if (generatedAdministrator) {
        QSqlQuery q(session.DM()->database());
        if (q.exec(QStringLiteral("SELECT FIRST 1 NOME FROM USUARIOS WHERE TIPO = 'A'")) && q.next())
            s.UsuarioNome = q.value(0).toString().trimmed();
    }
    return true;
}
