// velmora-db: creates a database file from the built-in schema and, on request, its
// first administrator.
//
//   velmora-db create PATH [--admin NAME] [--password-stdin]
//
// Without --password-stdin the administrator's password is generated and printed once.

#include "db/Database.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "security/PasswordHash.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QUuid>
#include <cstdio>

namespace {

int usage()
{
    QTextStream(stderr) << "Uso: velmora-db create CAMINHO [--admin NOME] [--password-stdin]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args[0] != QLatin1String("create"))
        return usage();
    const QString path = DataFolder::resolve(args[1]);
    QString admin;
    bool passwordFromStdin = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--admin") && i + 1 < args.size())
            admin = args[++i];
        else if (args[i] == QLatin1String("--password-stdin"))
            passwordFromStdin = true;
        else
            return usage();
    }

    QTextStream err(stderr);
    QTextStream out(stdout);
    IniFile ini(DataFolder::iniPath());
    const DatabaseCredentials credentials = DatabaseCredentials::fromSettings(&ini);
    QString error;
    if (!DatabaseCreator::create(path, credentials, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Base de dados criada: " << path << "\n";
    if (admin.isEmpty())
        return 0;

    QString password;
    if (passwordFromStdin) {
        QTextStream in(stdin);
        password = in.readLine();
        if (password.isEmpty()) {
            err << "Senha vazia.\n";
            return 1;
        }
    } else {
        password = PasswordHash::generate();
    }
    const QString name = QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = Database::open(name, path, credentials, &error);
        ok = db.isValid() && DatabaseCreator::addAdministrator(db, admin, password, &error);
    }
    Database::close(name);
    if (!ok) {
        err << "Não foi possível criar o administrador: " << error << "\n";
        return 1;
    }
    if (!passwordFromStdin)
        out << "Administrador " << admin << " criado. Senha (anote-a, não será mostrada de novo): " << password << "\n";
    else
        out << "Administrador " << admin << " criado.\n";
    return 0;
}
