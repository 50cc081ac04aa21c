// A second program running its mail run on a database the test filled, for the tests of runs in
// two processes at once:
//   velmora_mailrunpeer PATH main|alerts PORT CAFILE [STALLADDRESS STALLPORT STALLSECONDS]
// mails through the SMTP server on PORT; the mail to STALLADDRESS goes to the server on STALLPORT,
// which goes silent, and is given up after STALLSECONDS. It prints "enviados N", "falhas N",
// "deixados A|B|..." and each message the run told, as "disse: <text>".
#include "AlertListFixture.h"
#include "MailRunKit.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 && args.size() != 8)
        return 2;
    QTextStream out(stdout);
    Clock::setFixed(QDateTime(kToday, QTime(9, 0)));
    MailRunResult result;
    {
        OpenedLists lists;
        QString error;
        if (!lists.open(args[1], &error)) {
            QTextStream(stderr) << error << "\n";
            return 1;
        }
        MailRunKit::PeerSender sender;
        sender.smtp.host = QStringLiteral("127.0.0.1");
        sender.smtp.port = args[3].toInt();
        sender.smtp.user = QStringLiteral("remetente");
        sender.smtp.password = QStringLiteral("certa");
        sender.smtp.adminAddress = QStringLiteral("admin@velmora.test");
        sender.smtp.caFile = args[4];
        if (args.size() == 8) {
            sender.stallAddress = args[5];
            sender.stallPort = args[6].toInt();
            CurlTransport::setDeadlines({5, args[7].toInt()});
        }
        const bool mainProgram = args[2] == QLatin1String("main");
        result = runProgramMailRun(MailRunKit::programRun(sender, lists.dm.connectionName(), lists.sets, kToday,
                                                          mainProgram, [&out](const QString& text) {
                                                              out << "disse: " << text << "\n";
                                                              out.flush();
                                                          }));
    }
    out << "enviados " << result.managers.sent + result.contacts.sent + result.administrator.sent + result.units.sent
        << "\n";
    out << "falhas " << result.managers.failed + result.contacts.failed + result.administrator.failed + result.units.failed
        << "\n";
    out << "deixados " << result.left().join(QLatin1Char('|')) << "\n";
    return 0;
}
