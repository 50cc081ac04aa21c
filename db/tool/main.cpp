// velmora-db: creates a database file from the built-in schema and, on request, its
// first administrator.
//
//   velmora-db create PATH [--admin NAME] [--ask-password | --password-stdin]
//
// --ask-password asks for the administrator's password on the terminal (twice, not shown);
// --password-stdin reads it from the first line of standard input; without either it is
// generated and printed once.

#include "db/Database.h"
#include "db/DatabaseCreator.h"
#include "ini/IniFile.h"
#include "paths/DataFolder.h"
#include "security/PasswordHash.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QUuid>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

int usage()
{
    QTextStream(stderr) << "Uso: velmora-db create CAMINHO [--admin NOME] [--ask-password | --password-stdin]\n";
    return 2;
}

// Reads a line from the terminal without showing it. One stream serves every read: a stream
// buffers what it reads ahead.
QString readHidden(QTextStream& in, const QString& prompt)
{
    QTextStream err(stderr);
    err << prompt;
    err.flush();
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const QString line = in.readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        err << "\n";
    }
    return line;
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
    bool askPassword = false;
    for (int i = 2; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--admin") && i + 1 < args.size())
            admin = args[++i];
        else if (args[i] == QLatin1String("--password-stdin"))
            passwordFromStdin = true;
        else if (args[i] == QLatin1String("--ask-password"))
            askPassword = true;
        else
            return usage();
    }
    if (passwordFromStdin && askPassword)
        return usage();

    QTextStream err(stderr);
    QTextStream out(stdout);
    IniFile ini(DataFolder::iniPath());
    const DatabaseCredentials credentials = DatabaseCredentials::fromSettings(&ini);
    // The password first, so that a mistyped one leaves no database without its administrator.
    QString password;
    QTextStream in(stdin);
    if (admin.isEmpty()) {
        // No administrator asked for: nothing to read or generate.
    } else if (passwordFromStdin) {
        password = in.readLine();
    } else if (askPassword) {
        password = readHidden(in, QStringLiteral("Senha do administrador: "));
        if (readHidden(in, QStringLiteral("Repita a senha: ")) != password) {
            err << "As senhas não conferem.\n";
            return 1;
        }
    } else {
        password = PasswordHash::generate();
    }
    if (!admin.isEmpty() && password.isEmpty()) {
        err << "Senha vazia.\n";
        return 1;
    }

    QString error;
    if (!DatabaseCreator::create(path, credentials, &error)) {
        err << error << "\n";
        return 1;
    }
    out << "Base de dados criada: " << path << "\n";
    if (admin.isEmpty())
        return 0;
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
    if (!passwordFromStdin && !askPassword)
        out << "Administrador " << admin << " criado. Senha (anote-a, não será mostrada de novo): " << password << "\n";
    else
        out << "Administrador " << admin << " criado.\n";
    return 0;
}
