// A second program writing Pele.ini, for the tests of writes that meet:
//   velmora_inipeer PATH write SECTION COUNT   writes SECTION's keys K0..K<COUNT-1> one save at a time,
//                                              through one copy read once, as a running program does
//   velmora_inipeer PATH hold                  takes the write lock, says "preso" and keeps it until
//                                              its input ends
#include "ini/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args[2] == QLatin1String("hold")) {
        QLockFile lock(IniFile::lockPath(args[1]));
        if (!lock.tryLock(0))
            return 1;
        out << "preso\n";
        out.flush();
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 1;
        in.readAll();  // until the test closes our input
        return 0;
    }
    if (args[2] != QLatin1String("write") || args.size() != 5)
        return 2;
    IniFile ini(args[1]);
    // The test is about what the writes keep, not how long they wait on a busy machine.
    ini.setLockWait(120000);
    const int count = args[4].toInt();
    for (int i = 0; i < count; ++i) {
        QString error;
        if (!ini.write(args[3], QStringLiteral("K%1").arg(i), QStringLiteral("%1-%2").arg(args[3]).arg(i), &error)) {
            err << error << "\n";
            return 1;
        }
    }
    return 0;
}
