/*
 * Runs bulk repairs on the contract database and holds a few small rules for paths, logos, skin
 * names and closing defaults. The SQL routines send their writes through run, which reports a
 * failure only by its result. The path replacement trims and checks the prefixes once, then
 * applies replacePrefix row by row through a Dataset, while the line-break correction compares
 * each stored text with its normalised form and writes only differences. Nothing is remembered
 * between calls. Order matters within RemoveInconsistencias and applyClosingDefaults, where later
 * steps build on earlier ones.
 */
#include "SettingsMaintenance.h"

#include "db/Dataset.h"
#include "db/SqlExec.h"
#include "startup/Utilities.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace SettingsMaintenance {

namespace {

// One statement, committed on its own (the connection has no transaction of ours open);
// a failure is left for the next statement to ignore.
bool run(QSqlDatabase db, const QString& sql, const QVariantList& values = {}, int* affected = nullptr)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return false;
    // Values are bound by position, so their order in the list must be that of the question marks
    // in the statement.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!Database::exec(q))
        return false;
    if (affected)
        *affected = q.numRowsAffected();
    return true;
}

bool startsWithNoCase(const QString& text, const QString& prefix)
{
    // A text shorter than the prefix is compared whole and does not match; an empty prefix matches
    // every text, which is why replacePrefix rules out empty ones first.
    return text.left(prefix.size()).toUpper() == prefix.toUpper();
}

} // namespace

void LimpaDatasEmail(QSqlDatabase db)
{
    run(db, QStringLiteral("UPDATE GESTORCONTRATO Set DATAUEMAIL=Null"));
    run(db, QStringLiteral("UPDATE RESPONSAVEIS Set DATAUEMAIL=Null"));
}

bool ExcluiHistoricoEmails(QSqlDatabase db, const QDate& until)
{
    if (!until.isValid())
        return false;
    // The bound is the last second of the day: with 10 March, a mail of 10 March 23:59:59 goes and
    // one of 11 March 00:00:00 stays.
    return run(db, QStringLiteral("Delete From EmailEnviados where (Data <= ?)"),
               {QDateTime(until, QTime(23, 59, 59))});
}

void DefineParaTodosContratos(QSqlDatabase db, const QVariant& consideraAgPg, const QVariant& consideraEmbarq)
{
    // Neither statement has a WHERE, so a contract's own choice is overwritten too.
    run(db, QStringLiteral("UPDATE REGISTRO SET CONSIDERAAGPG = ?"), {consideraAgPg});
    run(db, QStringLiteral("UPDATE REGISTRO SET CONSIDERAEMBARQ = ?"), {consideraEmbarq});
}

PrefixCheck checkPrefixes(const QString& from, const QString& to)
{
    // Blanks alone count as empty. When both fields are empty the origin is the one reported,
    // because it is tested first.
    if (from.trimmed().isEmpty())
        return PrefixCheck::EmptyFrom;
    if (to.trimmed().isEmpty())
        return PrefixCheck::EmptyTo;
    return PrefixCheck::Ok;
}

QString prefixMessage(PrefixCheck check)
{
    switch (check) {
    case PrefixCheck::EmptyFrom: return QStringLiteral("Campo origem não pode ser nulo!");
    case PrefixCheck::EmptyTo: return QStringLiteral("Campo destino não pode ser nulo!");
    case PrefixCheck::Ok: break;
    }
    return {};
}

QString replacePrefix(const QString& path, const QString& from, const QString& to, bool* changed)
{
    *changed = false;
    // The test against `to` keeps a second run from replacing twice when `to` itself begins with
    // `from`: with "C:\Docs" to "C:\Docs\New", the path "C:\Docs\New\a.pdf" would otherwise become
    // "C:\Docs\New\New\a.pdf".
    if (from.isEmpty() || to.isEmpty() || startsWithNoCase(path, to) || !startsWithNoCase(path, from))
        return path;
    *changed = true;
    // Only the length of `from` is cut, so the rest keeps its own case: "c:\docs\A.pdf" with
    // "C:\Docs" (7 characters) to "D:\Arq" gives "D:\Arq\A.pdf".
    return to + path.mid(from.size());
}

int TrocaPrefixoCaminhos(Dataset& caminhos, const QString& fromTyped, const QString& toTyped)
{
    // Trimmed before use because replacePrefix compares and cuts by the exact length of `from`; a
    // typed trailing blank would keep the paths from matching.
    const QString from = fromTyped.trimmed(), to = toTyped.trimmed();
    if (checkPrefixes(from, to) != PrefixCheck::Ok)
        return 0;
    // A closed dataset is opened here and stays open afterwards, standing past its last row.
    if (!caminhos.isOpen() && !caminhos.open(Dataset::ErrorPolicy::Quiet))
        return 0;
    int changedRows = 0;
    for (caminhos.first(); !caminhos.eof(); caminhos.next()) {
        bool changed = false;
        const QString path = replacePrefix(caminhos.asString(QStringLiteral("CAMINHOLOG")), from, to, &changed);
        if (!changed)
            continue;
        // A row counts only once its post succeeds. If any of the three steps fails, cancel drops
        // the pending edit before the loop moves on, so one refused row does not end the walk.
        if (caminhos.edit() && caminhos.setValue(QStringLiteral("CAMINHOLOG"), path)
            && caminhos.post(Dataset::ErrorPolicy::Quiet))
            ++changedRows;
        else
            caminhos.cancel();
    }
    return changedRows;
}

QByteArray normalizeLineBreaks(const QByteArray& text)
{
    QByteArray out;
    // The extra sixteenth is only a guess at the growth from added characters; the array still
    // grows if there are more breaks.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The partner character is skipped so that a pair makes one break, while two equal
        // characters make two: CR CR LF becomes CR LF CR LF. Text already in CR LF comes out
        // unchanged, which lets CorrigeObjetoRtf recognise rows that need no write.
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\r')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

int CorrigeObjetoRtf(QSqlDatabase db, const QVector<ContractKey>& contracts)
{
    int written = 0;
    for (const ContractKey& k : contracts) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select OBJETO from REGISTRO where ANO = ? and CONTRATO = ? and ENTIDADE = ?"));
        q.bindValue(0, k.ano);
        q.bindValue(1, k.contrato);
        q.bindValue(2, k.entidade);
        // A failed read, a contract that is not found and a null OBJETO are all passed over
        // without being counted.
        if (!Database::exec(q) || !q.next() || q.isNull(0))
            continue;
        const QVariant v = q.value(0);
        // The column holds bytes (RTF or Windows-1252 text); they are rewritten as bytes so that
        // nothing but the line breaks can change.
        const QByteArray stored = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        const QByteArray normal = normalizeLineBreaks(stored);
        // Ends the read of this row before the same row is updated.
        q.finish();
        if (normal == stored)
            continue;
        if (run(db, QStringLiteral("UPDATE REGISTRO SET OBJETO = ? where ANO = ? and CONTRATO = ? and ENTIDADE = ?"),
                {normal, k.ano, k.contrato, k.entidade}))
            ++written;
    }
    return written;
}

void RemoveInconsistencias(QSqlDatabase db)
{
    // The missing entities come first: deleting first would strip a contract whose entity row is
    // missing of its payments and amendments. DISTINCT lets two contracts name the same one.
    run(db, QStringLiteral("Insert into ENTIDADE (ENTIDADE) Select distinct ENTIDADE from REGISTRO "
                           "where ENTIDADE not in (select ENTIDADE from ENTIDADE)"));
    // Must follow the insert above, since it reads ENTIDADE and so also gives the entities just
    // created their DADOSENTIDADE row.
    run(db, QStringLiteral("Insert into DADOSENTIDADE (ENTIDADE) Select ENTIDADE from ENTIDADE "
                           "where ENTIDADE not in (select ENTIDADE from DADOSENTIDADE)"));
    static const char* const children[] = {"Aditivos", "IndicaContrato", "DOCContrato", "Analise", "ContatoReg",
                                           "Eventos", "Garantias2", "GestorContrato", "Multas", "Pagamentos",
                                           "Reajustes", "Recursos", "Renovacao", "Selecionados", "Caminhos"};
    // A table name cannot be bound as a value, so it is joined into the text; the names come only
    // from the fixed list above. While ENTIDADE has rows, a child row with a null Entidade is
    // kept, because NOT IN gives unknown for it, not true.
    for (const char* table : children)
        run(db, QStringLiteral("Delete From ") + QLatin1String(table)
                    + QStringLiteral(" where Entidade not in (select Entidade From Entidade)"));
    run(db, QStringLiteral("Delete From ENTIDADELICITA where NUMERO not in (select NUMERO From LICITACAO)"));
    run(db, QStringLiteral("Delete From dadosEntidade where Entidade not in (select Entidade From Entidade)"));
    run(db, QStringLiteral("Delete From LOTELICITA where NUMERO not in (select NUMERO From LICITACAO)"));
    run(db, QStringLiteral("Delete From DATALICITA where NUMERO not in (select NUMERO From LICITACAO)"));
    run(db, QStringLiteral("UPDATE Eventos Set ASSUNTO = 'N/C' where Assunto is null"));
    run(db, QStringLiteral("UPDATE Recursos Set RECURSO = 'N/C' where recurso is null"));
    run(db, QStringLiteral("Delete From ProdContrato where Entidade not in (select Entidade From Entidade)"));
}

int verificafases(QSqlDatabase db, const QDate& today)
{
    struct Contract {
        QVariant ano, contrato, entidade;
        QDate inicio, fim;
        qint64 ativo = 0;
    };
    // One read finds every contract without history, instead of a count per contract.
    QVector<Contract> list;
    {
        // The inner block ends this query before the inserts begin, so ACOFASES is not written
        // while it is still being read.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!Database::exec(q, QStringLiteral(
                "select R.ANO, R.CONTRATO, R.ENTIDADE, R.DTINICIO, R.DTFINAL, R.ATIVO From REGISTRO R "
                "where not exists (select 1 from ACOFASES A where A.ANO = R.ANO and A.CONTRATO = R.CONTRATO "
                "and A.ENTIDADE = R.ENTIDADE)")))
            return 0;
        while (q.next())
            list.append({q.value(0), q.value(1), q.value(2), q.value(3).toDate(), q.value(4).toDate(),
                         q.value(5).toLongLong()});
    }
    const QString insert = QStringLiteral("INSERT INTO ACOFASES (ANO,CONTRATO,ENTIDADE,NUMERO,DATA) VALUES (?,?,?,?,?)");
    // A null date column arrives as an invalid QDate, and this is where it turns into `today`.
    auto dated = [&](const QDate& d) { return d.isValid() ? d : today; };
    for (const Contract& c : list) {
        run(db, insert, {c.ano, c.contrato, c.entidade, 0, dated(c.inicio)});
        // A contract started on 10/01 and ending on 20/12 gets phase 0 on 10/01 and, with ATIVO 1,
        // phase 1 on 20/12; with ATIVO 3 it gets phases 0 and 3, both on 10/01. ATIVO 0, null or
        // negative leaves phase 0 alone.
        if (c.ativo == 1)
            run(db, insert, {c.ano, c.contrato, c.entidade, 1, dated(c.fim)});
        else if (c.ativo > 1)
            run(db, insert, {c.ano, c.contrato, c.entidade, c.ativo, dated(c.inicio)});
    }
    return int(list.size());
}

LogoLoad loadLogo(const QString& path, QByteArray* bytes)
{
    bytes->clear();
    const qint64 size = tbFileSize(path);
    // The size is tested before opening, so an oversized file is never read into memory: 30000
    // bytes pass, 30001 do not.
    if (size >= 30001)
        return LogoLoad::TooLarge;
    QFile f(path);
    if (size < 0 || !f.open(QIODevice::ReadOnly))
        return LogoLoad::Unreadable;
    *bytes = f.readAll();
    return LogoLoad::Loaded;
}

QString logoTooLargeMessage()
{
    return QStringLiteral("A resolução da imagem é muito grande. \nConsidere utilizar imagens até 30 kb");
}

QString skinNameFromFile(const QString& path)
{
    // Cuts four characters without looking for a dot: "Azul.skn" gives "Azul". The qMin is needed
    // because chopped must not be asked for more than the name holds; a name of four characters or
    // fewer gives "".
    return QFileInfo(path).fileName().chopped(qMin<qsizetype>(4, QFileInfo(path).fileName().size()));
}

void applyClosingDefaults(Dataset& c)
{
    if (c.asString(QStringLiteral("ENVIAANEXO")).isEmpty())
        c.setValue(QStringLiteral("ENVIAANEXO"), QStringLiteral("S"));
    if (c.asString(QStringLiteral("TIPOARQENVIA")).isEmpty())
        c.setValue(QStringLiteral("TIPOARQENVIA"), QStringLiteral("T"));
    // Has to come last: it overrides both a stored value and the "S" that the first default may
    // just have set.
    if (c.asString(QStringLiteral("MODOSERVE")) == QLatin1String("PHP"))
        c.setValue(QStringLiteral("ENVIAANEXO"), QStringLiteral("N"));
}

} // namespace SettingsMaintenance
