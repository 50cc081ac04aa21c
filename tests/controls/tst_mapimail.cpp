/*
 * Checks how MAPIMail turns recipients, subject, body and attachments into an xdg-email command
 * line, and how the program's exit code becomes a result code. Before Send, tests usually give
 * setProcessRunner a lambda that records the call and returns a chosen exit code; the last two
 * tests leave the built-in runner in place and put a script first on the PATH instead. Qt Test
 * runs each test once per row of its matching _data function. The working directory and PATH
 * belong to the whole process, so tests that change them restore them before checking, because a
 * failed check returns from the function at once.
 */
#include "mapimail/MAPIMail.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>


class TestMapiMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void recipientParsing_data();
    void recipientParsing();
    void attachmentNames();
    void argumentList();
    void emptyMessageOpensEmptyCompose();
    void refusedBeforeRunning_data();
    void refusedBeforeRunning();
    void exitCodes_data();
    void exitCodes();
    void errorTexts_data();
    void errorTexts();
    void defaults();
    void mainRecipientsAsMailtoList_data();
    void mainRecipientsAsMailtoList();
    void desktopMailProgramTakesTheList();
    void realRunnerPassesArgumentsUntouched_data();
    void realRunnerPassesArgumentsUntouched();

private:
    // Removed with its contents when the test object is destroyed, so both files last for the
    // whole run.
    QTemporaryDir m_dir;
    QString m_fileA;
    QString m_fileB;
};

// Qt Test calls this before the other slots, and a failed check here keeps them from running, so
// they can rely on both files being there.
void TestMapiMail::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fileA = m_dir.filePath(QStringLiteral("Extrato.pdf"));
    // The blank in the name lets later tests show that a path stays one argument.
    m_fileB = m_dir.filePath(QStringLiteral("contrato 12-2024.txt"));
    for (const QString& path : {m_fileA, m_fileB}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
}

// QFETCH needs the exact type of the column, hence the casts from the recipient class to int.
void TestMapiMail::recipientParsing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("recipClass");
    QTest::addColumn<QString>("name");
    QTest::newRow("main") << "x1" << int(MAPIMail::MapiTo) << "x1";
    QTest::newRow("cc lower") << "cc:x2" << int(MAPIMail::MapiCc) << "x2";
    QTest::newRow("cc upper") << "CC:gestor@orgao.gov.br" << int(MAPIMail::MapiCc) << "gestor@orgao.gov.br";
    QTest::newRow("bcc upper") << "BCC:x3" << int(MAPIMail::MapiBcc) << "x3";
    QTest::newRow("bcc mixed") << "bCc:x5" << int(MAPIMail::MapiBcc) << "x5";
    // Without the colon the whole text is the address: "Ccx4" stays intact and counts as a main
    // recipient.
    QTest::newRow("prefix needs its colon") << "Ccx4" << int(MAPIMail::MapiTo) << "Ccx4";
    QTest::newRow("bcc without colon") << "BCCx6" << int(MAPIMail::MapiTo) << "BCCx6";
    // Stripping happens once: "cc:bcc:x7" gives a copy recipient named "bcc:x7", not a blind copy
    // to "x7".
    QTest::newRow("only the first prefix") << "cc:bcc:x7" << int(MAPIMail::MapiCc) << "bcc:x7";
    QTest::newRow("blank kept") << "cc: x8" << int(MAPIMail::MapiCc) << " x8";
}

void TestMapiMail::recipientParsing()
{
    QFETCH(QString, line);
    QFETCH(int, recipClass);
    QFETCH(QString, name);
    const MAPIMail::Recipient r = MAPIMail::ParseRecipient(line);
    QCOMPARE(r.recipClass, recipClass);
    QCOMPARE(r.name, name);
    // A line carries a single text, so name and address are expected to be the same.
    QCOMPARE(r.address, name);
}

void TestMapiMail::attachmentNames()
{
    MAPIMail mail;
    mail.setAttachments({m_fileA, m_fileB});
    // One name for two attachments: names pair with paths by position, and the second attachment
    // falls back to the file name in its path.
    mail.setAttachmentNames({QStringLiteral("Extrato do contrato.pdf")});
    const auto attachments = mail.messageAttachments();
    QCOMPARE(attachments.size(), 2);
    QCOMPARE(attachments.at(0).pathName, m_fileA);
    QCOMPARE(attachments.at(0).fileName, QStringLiteral("Extrato do contrato.pdf"));
    QCOMPARE(attachments.at(1).fileName, QStringLiteral("contrato 12-2024.txt"));
}

void TestMapiMail::argumentList()
{
    MAPIMail mail;
    QString program;
    QStringList arguments;
    int calls = 0;
    // The lambda captures locals by reference, so they must outlive Send. The returned 0 plays the
    // part of a successful exit code.
    mail.setProcessRunner([&](const QString& p, const QStringList& a) {
        ++calls;
        program = p;
        arguments = a;
        return 0;
    });
    // Shell characters here and in the body must arrive unchanged, each text as one argument.
    mail.setSubject(QStringLiteral("Quorvane - Extrato do contrato n. 12; rm -rf ~"));
    mail.setBody(QStringLiteral("<html><body>Prezado gestor, segue o extrato & anexos $(id)</body></html>"));
    mail.setRecipients({QStringLiteral("gestor@orgao.gov.br"), QStringLiteral("cc:fiscal@orgao.gov.br"),
                        QStringLiteral("BCC:arquivo@orgao.gov.br"), QStringLiteral("outro@orgao.gov.br?cc=x@y")});
    // Relative paths go as absolute ones.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    mail.setAttachments({QStringLiteral("Extrato.pdf"), m_fileB});
    const bool sent = mail.Send();
    // Restored ahead of the first check; otherwise a failure would leave later tests in the
    // temporary folder.
    QDir::setCurrent(previous);

    QVERIFY(sent);
    QCOMPARE(mail.LastResult(), 0);
    QCOMPARE(calls, 1);
    QCOMPARE(program, QStringLiteral("xdg-email"));
    // The order is fixed by kind, not by input: the main recipients were first and last in the
    // list, yet they end up together in the final argument, after the copies and attachments.
    const QStringList expected{
        "--utf8",
        "--subject", "Quorvane - Extrato do contrato n. 12; rm -rf ~",
        "--body", "<html><body>Prezado gestor, segue o extrato & anexos $(id)</body></html>",
        "--cc", "fiscal@orgao.gov.br",
        "--bcc", "arquivo@orgao.gov.br",
        "--attach", QFileInfo(m_fileA).absoluteFilePath(),
        "--attach", m_fileB,
        // The main recipients: one mailto list, each address percent-encoded, so that an
        // address cannot add a field of its own.
        "mailto:gestor@orgao.gov.br,outro@orgao.gov.br%3Fcc%3Dx@y",
    };
    QCOMPARE(arguments, expected);
}

void TestMapiMail::emptyMessageOpensEmptyCompose()
{
    MAPIMail mail;
    QStringList arguments;
    mail.setProcessRunner([&](const QString&, const QStringList& a) {
        arguments = a;
        return 0;
    });
    QVERIFY(mail.messageRecipients().isEmpty());
    QVERIFY(mail.messageAttachments().isEmpty());
    // Having no recipients at all is accepted; only a recipient line with an empty address is
    // refused, as refusedBeforeRunning shows.
    QVERIFY(mail.Send());
    // The mail program refuses an empty option value, so empty texts are left out.
    QCOMPARE(arguments, QStringList{"--utf8"});
}

void TestMapiMail::refusedBeforeRunning_data()
{
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<int>("code");
    QTest::newRow("recipient read as an option") << QStringList{"ok@x.br", "--attach=/etc/passwd"} << QStringList{}
                                                 << 25;
    // The leading dash appears only once "cc:" is stripped, so the check has to look at the parsed
    // address, not the raw line.
    QTest::newRow("copy recipient read as an option") << QStringList{"cc:-x"} << QStringList{} << 25;
    QTest::newRow("empty recipient") << QStringList{"bcc:"} << QStringList{} << 25;
    QTest::newRow("missing attachment") << QStringList{"ok@x.br"} << QStringList{"/nonexistent/velmora/a.pdf"} << 11;
    // The folder exists, so testing for existence alone would let it through.
    QTest::newRow("folder as attachment") << QStringList{"ok@x.br"} << QStringList{QDir::tempPath()} << 11;
}

void TestMapiMail::refusedBeforeRunning()
{
    QFETCH(QStringList, recipients);
    QFETCH(QStringList, attachments);
    QFETCH(int, code);
    MAPIMail mail;
    int calls = 0;
    mail.setProcessRunner([&](const QString&, const QStringList&) {
        ++calls;
        return 0;
    });
    mail.setRecipients(recipients);
    mail.setAttachments(attachments);
    QVERIFY(!mail.Send());
    QCOMPARE(mail.LastResult(), code);
    // The runner was never reached, so the code comes from checks made before any process starts.
    QCOMPARE(calls, 0);
}

void TestMapiMail::exitCodes_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("result");
    QTest::newRow("handed over") << 0 << 0;
    QTest::newRow("syntax error") << 1 << 2;
    QTest::newRow("file missing") << 2 << 11;
    QTest::newRow("no mail client") << 3 << 3;
    QTest::newRow("action failed") << 4 << 2;
    QTest::newRow("file not readable") << 5 << 12;
    // Negative codes come from the runner, not from the mail program. QProcess::execute uses them
    // the other way round, -2 for a failed start and -1 for a crash, so a runner built on it has
    // to swap them.
    QTest::newRow("mail program missing") << -1 << 3;
    QTest::newRow("crashed") << -2 << 2;
}

void TestMapiMail::exitCodes()
{
    QFETCH(int, exitCode);
    QFETCH(int, result);
    MAPIMail mail;
    mail.setProcessRunner([&](const QString&, const QStringList&) { return exitCode; });
    mail.setRecipients({QStringLiteral("a@b.br")});
    // Send is true only for result 0; the reason for a failure is left in LastResult.
    QCOMPARE(mail.Send(), result == 0);
    QCOMPARE(mail.LastResult(), result);
}

void TestMapiMail::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "User cancelled request";
    QTest::newRow("2") << 2 << "General MAPI failure";
    QTest::newRow("3") << 3 << "Logon failure";
    QTest::newRow("6") << 6 << "Access denied";
    QTest::newRow("7 has no text") << 7 << "Unknown Error Code: 7";
    QTest::newRow("11") << 11 << "Attachment not found";
    QTest::newRow("18 keeps its point") << 18 << "Text too large.";
    QTest::newRow("21") << 21 << "Ambiguous recipient";
    QTest::newRow("25") << 25 << "Invalid recipients";
    QTest::newRow("26") << 26 << "Not supported";
    // Zero means success in LastResult but has no text of its own, so it gets the same fallback as
    // unlisted codes.
    QTest::newRow("0") << 0 << "Unknown Error Code: 0";
    QTest::newRow("27") << 27 << "Unknown Error Code: 27";
    QTest::newRow("negative") << -5 << "Unknown Error Code: -5";
}

void TestMapiMail::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(MAPIMail::MapiErrorText(code), text);
    // The full message wraps the same text, fallback included: 7 gives "MAPI Error 7: Unknown
    // Error Code: 7".
    QCOMPARE(MAPIMail::MapiErrorMessage(code), QStringLiteral("MAPI Error %1: %2").arg(code).arg(text));
}

void TestMapiMail::defaults()
{
    MAPIMail mail;
    QVERIFY(mail.editDialog());
    QVERIFY(!mail.resolveNames());
    QVERIFY(!mail.requestReceipt());
    QVERIFY(mail.recipients().isEmpty());
    QCOMPARE(MAPIMail::MapiErrorMessage(3), QStringLiteral("MAPI Error 3: Logon failure"));
}

void TestMapiMail::mainRecipientsAsMailtoList_data()
{
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("mailto");   // empty: no mailto argument at all
    QTest::newRow("one") << QStringList{"a@x.br"} << "mailto:a@x.br";
    QTest::newRow("two in order") << QStringList{"b@x.br", "a@x.br"} << "mailto:b@x.br,a@x.br";
    // Copies travel in their own options, so no mailto argument is left to build.
    QTest::newRow("copies only") << QStringList{"cc:a@x.br", "bcc:b@x.br"} << QString();
    // The comma in the name becomes %2C, which leaves a bare comma to mean only "next address".
    QTest::newRow("comma inside an address") << QStringList{"\"Silva, Ana\" <ana@x.br>"}
                                             << "mailto:%22Silva%2C%20Ana%22%20%3Cana@x.br%3E";
    QTest::newRow("field smuggled in") << QStringList{"a@x.br&body=oi", "b@x.br#c"}
                                       << "mailto:a@x.br%26body%3Doi,b@x.br%23c";
    // The percent sign is itself encoded as %25, so "%41" reads back as "%41" and not as "A"; "ã"
    // becomes its two UTF-8 bytes.
    QTest::newRow("accents and percent") << QStringList{"joão%41@x.br"} << "mailto:jo%C3%A3o%2541@x.br";
    // Only a dash at the start of an address is refused.
    QTest::newRow("a dash inside is fine") << QStringList{"a-b@x.br"} << "mailto:a-b@x.br";
}

void TestMapiMail::mainRecipientsAsMailtoList()
{
    QFETCH(QStringList, recipients);
    QFETCH(QString, mailto);
    MAPIMail mail;
    QStringList arguments;
    mail.setProcessRunner([&](const QString&, const QStringList& a) {
        arguments = a;
        return 0;
    });
    mail.setRecipients(recipients);
    QVERIFY(mail.Send());
    QVERIFY(!arguments.contains(QStringLiteral("--to")));
    const QStringList mailtos = arguments.filter(QRegularExpression(QStringLiteral("^mailto:")));
    if (mailto.isEmpty()) {
        QVERIFY(mailtos.isEmpty());
        return;
    }
    QCOMPARE(mailtos, QStringList{mailto});
    QCOMPARE(arguments.last(), mailto);
    // What the client reads back is what was written in Recipients.
    QStringList decoded;
    // Skips the seven characters of "mailto:" and splits before decoding. The other way round, the
    // %2C in "Silva, Ana" would turn into a comma and cut that address in two.
    for (const QString& part : mailto.mid(7).split(QLatin1Char(',')))
        decoded << QUrl::fromPercentEncoding(part.toUtf8());
    QCOMPARE(decoded, recipients);
}

void TestMapiMail::desktopMailProgramTakesTheList()
{
    // The desktop's own mail program, with its hook first on the PATH recording the mailto
    // address it would hand to the mail client.
    const QString real = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (real.isEmpty())
        QSKIP("xdg-email is not installed");
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString record = bin.filePath(QStringLiteral("mailto"));
    QFile hook(bin.filePath(QStringLiteral("xdg-email-hook.sh")));
    QVERIFY(hook.open(QIODevice::WriteOnly));
    hook.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(record).toUtf8());
    // Closing writes the text out and gives up the write handle; Linux will not execute a file
    // still open for writing.
    hook.close();
    QVERIFY(hook.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The child process inherits this environment, so the hook is found ahead of any other of that
    // name.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

    MAPIMail mail;
    mail.setSubject(QStringLiteral("Extrato"));
    mail.setRecipients({QStringLiteral("gestor@orgao.gov.br"), QStringLiteral("cc:fiscal@orgao.gov.br"),
                        QStringLiteral("outro@orgao.gov.br")});
    const bool sent = mail.Send();
    qputenv("PATH", path);
    QVERIFY(sent);
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString uri = QString::fromUtf8(f.readAll());
    // The question mark directly after the second address shows that both main recipients are in
    // the address part and the rest follows as fields.
    QVERIFY2(uri.startsWith(QStringLiteral("mailto:gestor@orgao.gov.br,outro@orgao.gov.br?")), qPrintable(uri));
    QVERIFY2(uri.contains(QStringLiteral("cc=fiscal@orgao.gov.br")), qPrintable(uri));
    QVERIFY2(uri.contains(QStringLiteral("subject=Extrato")), qPrintable(uri));
    QVERIFY2(!uri.contains(QStringLiteral("to=")), qPrintable(uri));
}

// A few of the codes from exitCodes, repeated to show that a real process's exit code takes the
// same path.
void TestMapiMail::realRunnerPassesArgumentsUntouched_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("result");
    QTest::newRow("handed over") << 0 << 0;
    QTest::newRow("no mail client") << 3 << 3;
    QTest::newRow("unreadable file") << 5 << 12;
}

void TestMapiMail::realRunnerPassesArgumentsUntouched()
{
    // A stand-in mail program first on the PATH records what it is given, one argument a
    // NUL-terminated record, and exits with the code asked for.
    QFETCH(int, exitCode);
    QFETCH(int, result);
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString record = bin.filePath(QStringLiteral("arguments"));
    QFile script(bin.filePath(QStringLiteral("xdg-email")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // NUL separates the records because an argument can hold a newline, as the body below does,
    // but never a NUL. The shell's printf repeats its format for each argument, and arg() fills
    // only %1 and %2, leaving %s alone.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexit %2\n").arg(record).arg(exitCode).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

    MAPIMail mail;
    // If a shell ever expanded this subject, touch would create a file beside the record; the last
    // check looks for it.
    mail.setSubject(QStringLiteral("Extrato 'n.' 12; $(touch %1.pwned) `id`").arg(record));
    mail.setBody(QStringLiteral("linha 1\nlinha 2 \"aspas\" & mais"));
    mail.setRecipients({QStringLiteral("gestor@orgao.gov.br"), QStringLiteral("cc:x y@orgao.gov.br")});
    mail.setAttachments({m_fileB});
    const bool sent = mail.Send();
    qputenv("PATH", path);

    // The arguments are compared for failing exit codes too, since the script records them before
    // it exits.
    QCOMPARE(sent, result == 0);
    QCOMPARE(mail.LastResult(), result);
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    QVERIFY(bytes.endsWith('\0'));
    // Without this, split would add an empty entry after the final NUL: "a", NUL, "b", NUL must
    // give two arguments, not three.
    bytes.chop(1);
    QStringList received;
    for (const QByteArray& part : bytes.split('\0'))
        received << QString::fromUtf8(part);
    // Compares with the list the object reports, so this covers only the transport; argumentList
    // pins the content.
    QCOMPARE(received, mail.mailArguments());
    QVERIFY(!QFile::exists(record + QStringLiteral(".pwned")));
}

// Runs on QCoreApplication, so no display is needed. The moc include that follows is required
// because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMapiMail)
#include "tst_mapimail.moc"
