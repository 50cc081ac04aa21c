/*
 * Turns database and dataset error texts into Portuguese messages for the user. The text version
 * tries its rules from top to bottom and returns at the first match, so the order of the rules is
 * part of the result; a text that matches none is shown as it came, behind a general introduction.
 * The DatasetError version decides first whether the message is already worded for the user and
 * passes only the others to the text version.
 */
#include "ErrorTranslation.h"

#include "db/Dataset.h"

namespace {

// The text between the first two single quotes, or "" when there are not two.
QString quoted(const QString& text)
{
    // For "Field 'NOME' must have a value" this gives NOME.
    const qsizetype a = text.indexOf(QLatin1Char('\''));
    if (a < 0)
        return {};
    const qsizetype b = text.indexOf(QLatin1Char('\''), a + 1);
    return b < 0 ? QString() : text.mid(a + 1, b - a - 1);
}

} // namespace

QString translateError(const QString& e)
{
    if (e.contains(QLatin1String("is not a valid date")))
        return QStringLiteral("Data inválida, proceda a correção.");
    if (e.contains(QLatin1String("must have a value")))
        return QStringLiteral("É obrigatório o preenchimento do campo ") + quoted(e) + QLatin1Char('.');
    // Matched in lower case and in this word order, so the server's "violation of PRIMARY or
    // UNIQUE KEY constraint" does not stop here and reaches its own rule below.
    if (e.contains(QLatin1String("key violation")))
        return QStringLiteral("Houve violação de Chave. Registro já incluído.");
    if (e.contains(QLatin1String("is not a valid time")))
        return QStringLiteral("Hora inválida, proceda a correção.");
    if (e.contains(QLatin1String("is not a valid float")) || e.contains(QLatin1String("is not a valid integer")))
        return QStringLiteral("O valor ") + quoted(e) + QStringLiteral(" não é válido.");
    if (e.contains(QLatin1String("field value required"))) {
        const qsizetype c = e.indexOf(QLatin1String("column "));
        QString column;
        if (c >= 0) {
            // 7 is the length of "column ". From "column NOME, value" the name runs up to the
            // comma and gives NOME; without a comma the rest of the text is taken, and without
            // "column " the name stays empty.
            const qsizetype start = c + 7;
            const qsizetype comma = e.indexOf(QLatin1Char(','), start);
            column = comma < 0 ? e.mid(start) : e.mid(start, comma - start);
        }
        return QStringLiteral("Campo ") + column + QStringLiteral(" deve ser preenchido.");
    }
    if (e.contains(QLatin1String("ATTEMPT TO STORE DUPLICATE VALUE"), Qt::CaseInsensitive))
        return QStringLiteral("Não é permitido valor duplicado. ");
    if (e.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
        return QStringLiteral("Operação não permitida, registro vinculado em outra tabela está faltando.");
    const QLatin1String unique("VIOLATION OF PRIMARY OR UNIQUE KEY CONSTRAINT");
    if (const qsizetype k = e.indexOf(unique, 0, Qt::CaseInsensitive); k >= 0) {
        // The 2 skips the blank and the opening quote that stand before the constraint's name. At
        // most 100 characters are kept, and a text that ends earlier gives a shorter or empty
        // detail.
        QString detail = e.mid(k + unique.size() + 2, 100);
        // The server goes on with the key's values ("Problematic key value is ..."), which for
        // the users table hold a password hash: only the constraint and table are shown.
        for (const QString& stop : {QStringLiteral("\n"), QStringLiteral("Problematic key value")}) {
            // Both stops are applied in turn to what is left, so the text ends at whichever comes
            // first.
            const qsizetype cut = detail.indexOf(stop, 0, Qt::CaseInsensitive);
            if (cut >= 0)
                detail = detail.left(cut);
        }
        return QStringLiteral("Registro Duplicado\r\n") + detail.trimmed();
    }
    if (e.contains(QLatin1String("MUST APPLY UPDATES BEFORE REFRESHING DATA"), Qt::CaseInsensitive))
        return QStringLiteral("É necessário aplicar as alterações antes de atualizar os dados.");
    if (e.contains(QLatin1String("INVALID INPUT VALUE"), Qt::CaseInsensitive))
        return QStringLiteral("Valor digitado não é valido conforme a máscara.");
    // A number beyond its column, or a sum beyond what the database adds up.
    if (e.contains(QLatin1String("NUMERIC VALUE IS OUT OF RANGE"), Qt::CaseInsensitive)
        || e.contains(QLatin1String("INTEGER OVERFLOW"), Qt::CaseInsensitive))
        return tooLargeText();
    return QStringLiteral("Ocorreu o seguinte erro: \r") + e;
}

QString translateError(const DatasetError& error)
{
    // These messages skip the rules, since one that matched none would get the "Ocorreu o seguinte
    // erro" introduction put before words already meant for the user.
    if (error.isRefusal() || error.kind == DatasetError::Kind::ConnectionLost)
        return error.message;
    return translateError(error.message);
}
