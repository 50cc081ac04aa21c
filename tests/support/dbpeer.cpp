// Second process for the shared-file tests:
//   velmora_dbpeer PATH insert ENTIDADE   inserts and commits a REGISTRO row
//   velmora_dbpeer PATH count ENTIDADE    prints how many REGISTRO rows have that entity
#include "db/Database.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    QTextStream out(stdout);
    QString error;
    int rc = 0;
    {
        QSqlDatabase db = Database::open(QStringLiteral("peer"), args[1], DatabaseCredentials::fromSettings(nullptr), &error);
        if (!db.isValid()) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        QSqlQuery q(db);
        if (args[2] == QLatin1String("insert")) {
            q.prepare(QStringLiteral("INSERT INTO REGISTRO (ANO, CONTRATO, ENTIDADE) VALUES (2026, 'P-1', ?)"));
            q.addBindValue(args[3]);
            rc = q.exec() ? 0 : 1;
        } else {
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM REGISTRO WHERE ENTIDADE = ?"));
            q.addBindValue(args[3]);
            rc = q.exec() && q.next() ? 0 : 1;
            if (rc == 0)
                out << q.value(0).toInt() << "\n";
        }
        if (rc)
            QTextStream(stderr) << q.lastError().text() << "\n";
    }
    Database::close(QStringLiteral("peer"));
    return rc;
}
