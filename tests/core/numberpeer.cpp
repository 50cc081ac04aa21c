// A workstation drawing contract numbers, for the numbering tests that run several at once:
//   velmora_numberpeer PATH UNIT COUNT   prints each number drawn, or "falhou: <reason>"
#include "contracts/ContractNumbering.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    QTextStream out(stdout);
    QString error;
    {
        QSqlDatabase db = Database::open(QStringLiteral("peer"), args[1], DatabaseCredentials::fromSettings(nullptr), &error);
        if (!db.isValid()) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        const int count = args[3].toInt();
        for (int i = 0; i < count; ++i) {
            const auto drawn = ContractNumbering::next(db, args[2], 2026, ContractNumbering::Variant::NumberField);
            out << (drawn.numbered ? drawn.number : QStringLiteral("falhou: ") + drawn.message) << "\n";
            out.flush();
        }
    }
    Database::close(QStringLiteral("peer"));
    return 0;
}
