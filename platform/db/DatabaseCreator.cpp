/*
 * Creates a new Firebird database file with its schema, and adds a first administrator to a
 * database. create() makes the folder, creates the file through Firebird's C API, detaches, then
 * reopens it as a temporary Qt connection and runs the embedded schema script statement by
 * statement. addAdministrator() is a separate step on an open connection whose schema is already
 * in place. Both report failure by returning false with a text in `error`, from which the password
 * is scrubbed when a statement fails.
 */
#include "DatabaseCreator.h"

#include "Database.h"
#include "FirebirdEnvironment.h"
#include "SqlScript.h"
#include "security/PasswordHash.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <filesystem>
#include <ibase.h>

namespace DatabaseCreator {

namespace {

QString statusText(const ISC_STATUS* status)
{
    QString out;
    char buffer[1024];
    const ISC_STATUS* vector = status;
    // fb_interpret() moves `vector` on to the next message itself and returns 0 when none is left,
    // so one error may yield several sentences, joined here by spaces.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += QString::fromLocal8Bit(buffer);
    }
    return out;
}

// The operating system's reason for a file or folder it would not make, in the users' words.
QString systemReason(int code, const QString& folder)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return QStringLiteral("sem permissão de gravação em %1").arg(folder);
    case EROFS:
        return QStringLiteral("%1 está num disco somente para leitura").arg(folder);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("não há espaço livre no disco");
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral("uma parte do caminho %1 é um arquivo, não uma pasta").arg(folder);
    case ENOENT:
        return QStringLiteral("o sistema não aceita criar arquivos em %1").arg(folder);
    case ENAMETOOLONG:
        return QStringLiteral("o caminho é longo demais");
    default:
        return QStringLiteral("erro %1 do sistema").arg(code);
    }
}

// The operating-system error the engine met, or 0 when it gave none.
int systemError(const ISC_STATUS* status)
{
    // The vector is a run of kind and value entries closed by isc_arg_end. In {isc_arg_gds, code,
    // isc_arg_unix, 13, isc_arg_end} the first pass skips the code and the second returns 13. A
    // wrong step would read a value as a kind and lose the rest.
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_unix)
            return int(*p);
        p += kind == isc_arg_cstring ? 2 : 1;  // a counted string is its length and its text
    }
    return 0;
}

// Makes the folder the file goes into, with its parents, when it is missing.
bool makeFolder(const QString& folder, QString* reason)
{
    // This overload reports failures through `code` instead of throwing. Its return value is not
    // used, because it is also false when the folder already exists, which counts as success here.
    std::error_code code;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), code);
    if (code)
        *reason = systemReason(code.value(), folder);
    return !code;
}

// Makes an SQL string literal by doubling the quotes inside: d'agua becomes 'd''agua'. create()
// passes the path, the user and the password through it.
QByteArray quoted(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return (QLatin1Char('\'') + q + QLatin1Char('\'')).toUtf8();
}

} // namespace

// An empty result means the embedded resource could not be read; create() treats that as a
// failure.
QString schemaScript()
{
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool create(const QString& path, const DatabaseCredentials& credentials, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = Database::scrub(why, credentials.password);
        return false;
    };
    if (!FirebirdEnvironment::prepare(error))
        return false;
    const QString file = QFileInfo(path).absoluteFilePath();
    // An existing file is refused before anything is made. The clean-up further down relies on
    // this: the file it deletes can only be one created by this call.
    if (QFileInfo::exists(file))
        return fail(QStringLiteral("O arquivo %1 já existe.").arg(file));
    const QString folder = QFileInfo(file).absolutePath();
    QString reason;
    if (!makeFolder(folder, &reason))
        return fail(QStringLiteral("Não foi possível criar a pasta da base de dados: %1.").arg(reason));

    // CREATE DATABASE takes no parameters; the only outside text is the path, quoted here.
    const QByteArray ddl = "CREATE DATABASE " + quoted(file) + " USER " + quoted(credentials.user)
        + " PASSWORD " + quoted(credentials.password)
        + " PAGE_SIZE 16384 DEFAULT CHARACTER SET WIN1252";
    // Both handles start at zero because there is nothing to attach to yet; CREATE DATABASE
    // attaches by itself and fills in `db`. In the call, length 0 means the text ends at its null
    // byte, and 3 is the SQL dialect.
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, ddl.constData(), 3, nullptr)) {
        // What stops the file being made is nearly always the system's answer (rights, a read-only
        // disk, a full one): told in the users' words; the rest as the engine words it.
        const int code = systemError(status);
        return fail(QStringLiteral("Não foi possível criar a base de dados %1: %2")
                        .arg(file, code ? systemReason(code, folder) + QLatin1Char('.') : statusText(status)));
    }
    // The schema runs over a Qt connection, so this direct attachment is released before the file
    // is opened again.
    isc_detach_database(status, &db);

    const QString script = schemaScript();
    if (script.isEmpty())
        return fail(QStringLiteral("O esquema da base de dados não está disponível."));
    // Database::open() closes any connection already using the name it is given; a random name
    // keeps it from cutting off one the program is using.
    const QString name = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString openError;
    bool ok = true;
    QString failure;
    {
        // The inner block makes `conn` and its queries go out of scope before Database::close(),
        // since Qt requires that no copy of a connection is alive when it is removed.
        QSqlDatabase conn = Database::open(name, file, credentials, &openError);
        if (!conn.isValid())
            return fail(openError);
        // With no transaction open, each statement is committed on its own. A failure halfway
        // can't be rolled back as a whole, which is why the file is deleted instead.
        for (const QString& statement : splitSqlScript(script)) {
            QSqlQuery q(conn);
            if (!q.exec(statement)) {
                ok = false;
                failure = QStringLiteral("Erro no esquema da base de dados: %1\n%2")
                              .arg(q.lastError().databaseText(), statement.left(200));
                break;
            }
        }
    }
    Database::close(name);
    if (!ok) {
        // Deleted only after the connection was closed, so the engine no longer has the file open.
        // The path is then free for another attempt.
        QFile::remove(file);
        return fail(failure);
    }
    return true;
}

// Inserts the user and the business-unit rows in one transaction, so a failed insert leaves
// neither behind.
bool addAdministrator(QSqlDatabase& db, const QString& name, const QString& password, QString* error)
{
    auto fail = [&](const QSqlQuery& q) {
        // The error is read before the rollback, and the password is masked in it as the engine
        // may quote the values of the statement.
        if (error)
            *error = Database::scrub(q.lastError().databaseText(), password);
        db.rollback();
        return false;
    };
    static const char* const kPermissions[] = {"AAD", "AEV", "ARE", "ARC", "APA", "AMU", "AVA", "AGA",
                                              "ANE", "CAC", "APR", "CRS", "CGS", "AAP", "CPR", "PRC"};
    QString columns = QStringLiteral("NOME, SENHA, TIPO, LEITURA");
    QString values = QStringLiteral(":NOME, :SENHA, 'A', 'N'");
    // Each permission adds one column and one 'S', keeping both lists the same length: 4 + 16 =
    // 20. Only these fixed names are joined into the SQL text; the name and password hash are
    // bound.
    for (const char* p : kPermissions) {
        columns += QStringLiteral(", ") + QLatin1String(p);
        values += QStringLiteral(", 'S'");
    }
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO USUARIOS (%1) VALUES (%2)").arg(columns, values));
    insert.bindValue(QStringLiteral(":NOME"), name);
    insert.bindValue(QStringLiteral(":SENHA"), PasswordHash::make(password));
    if (!insert.exec())
        return fail(insert);
    // The select adds one row for each existing business unit. With none registered it inserts
    // nothing and still succeeds, and units added later are not covered.
    QSqlQuery grant(db);
    grant.prepare(QStringLiteral("INSERT INTO RESTRITO (USUARIO, UNIDADENEGOCIO) "
                                 "SELECT :USUARIO, UNIDADE FROM UNIDADENEGOCIO"));
    grant.bindValue(QStringLiteral(":USUARIO"), name);
    if (!grant.exec())
        return fail(grant);
    if (!db.commit()) {
        if (error)
            *error = db.lastError().databaseText();
        return false;
    }
    return true;
}

} // namespace DatabaseCreator
