#include "SafeSave.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace SafeSave {

namespace {

struct Cause {
    int code;
    const char* text;
};

// The failures a save meets in practice. Qt reports them with the system's text for the error
// number, which is what they are recognised by: the number itself is gone by the time Qt returns.
const Cause kCauses[] = {
    {ENOSPC, "não há espaço livre no disco"},
    {EDQUOT, "a cota de disco do usuário está esgotada"},
    {EFBIG, "o arquivo ultrapassa o tamanho máximo permitido"},
    {EACCES, "sem permissão para gravar na pasta"},
    {EPERM, "operação não permitida"},
    {EROFS, "o disco é somente para leitura"},
    {ENOENT, "a pasta não existe"},
    {ENOTDIR, "uma parte do caminho não é uma pasta"},
    {ENAMETOOLONG, "o nome do arquivo é longo demais"},
    {EISDIR, "já existe uma pasta com esse nome"},
    {EIO, "erro de leitura ou gravação no disco"},
    {EMFILE, "há arquivos abertos demais"},
    {ENFILE, "há arquivos abertos demais"},
};

} // namespace

QString causeText(const QString& systemText)
{
    for (const Cause& c : kCauses)
        if (systemText.compare(qt_error_string(c.code), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.text);
    return QStringLiteral("falha do sistema de arquivos (") + systemText + QLatin1Char(')');
}

bool write(const QString& path, const QByteArray& bytes, QString* cause)
{
    auto fail = [cause](const QString& why) {
        if (cause)
            *cause = why;
        return false;
    };
    // QSaveFile refuses a folder with a text of its own.
    if (QFileInfo(path).isDir())
        return fail(causeText(qt_error_string(EISDIR)));
    QSaveFile file(path);
    // The write is buffered: a full disk may show only when the buffer goes out, and Qt would
    // still rename the short file over the earlier one. Nothing replaces it unless all went out.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()
        || file.error() != QFileDevice::NoError || !file.commit()) {
        const QString why = causeText(file.errorString());
        file.cancelWriting();
        return fail(why);
    }
    return true;
}

} // namespace SafeSave
