/*
 * Composes a contract's statement as fixed-width text lines and writes it to Extrato.txt and, when
 * configured, Extrato.pdf. The function lines reads the contract row, its lookups and its sums,
 * works out the figures and passes one Writer through the section functions in printed order. Most
 * child lists go through ChildRows::each, and a section that returns false ends the whole
 * statement. GeraExtrato adds the files and leaves paths and lines in SharedState for the mailing
 * code. A caller may pass the contract's columns in hand, taken with columnsInHand, to print edits
 * not saved yet; child rows still come from the database.
 */
#include "ContractStatement.h"

#include "calc/BalanceRules.h"
#include "calc/BalanceSql.h"
#include "data/ContractFields.h"
#include "db/SqlExec.h"
#include "paths/DataFolder.h"
#include "rtf/RichText.h"
#include "startup/SharedState.h"
#include "text/TextFiles.h"
#include "values/Clock.h"
#include "values/Formats.h"

#include <QSqlError>
#include <QSqlQuery>
#include "db/Dataset.h"

#include <QSqlRecord>
#include <algorithm>

namespace ContractStatement {

using TextFiles::AjustaStr;
using TextFiles::writePdf;
using TextFiles::writeText;

namespace {

// As wide as the wrapped text blocks, 77 characters, so rules and paragraphs end at the same
// column.
const QString Sep = QString(77, QLatin1Char('-'));

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

QString date(const QVariant& v)
{
    return v.isNull() ? QString() : Formats::date(v.toDate());
}

Money money(const QVariant& v)
{
    if (v.isNull())
        return {};
    // A number beyond the amounts held is an overflow, not 0.
    return moneyFromValue(v).value_or(Money());
}

// The plain text of a stored text column (RTF or plain Windows-1252).
QString plainText(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    // Bytes keep their own path: turning them into a QString through QVariant would decode them as
    // UTF-8 and damage accented Windows-1252 letters before RichtToStr sees them.
    if (stored.typeId() == QMetaType::QString)
        return RichtToStr(stored.toString());
    return RichtToStr(stored.toByteArray());
}

// Treats null and empty text alike, for lines that are printed only when there is something to
// show. Nothing is trimmed, so a single blank counts as set.
bool isSet(const QVariant& v)
{
    return !v.isNull() && !v.toString().isEmpty();
}

// A query on the contract's key, read with exact numbers.
struct Rows {
    QSqlQuery q;
    // Prepares, binds by position and executes at once; values must follow the order of the
    // question marks. ok must point to a bool, while error may be null and is written only on
    // failure. Check ok before calling next.
    Rows(const QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error, bool* ok)
        : q(db)
    {
        q.setForwardOnly(true);
        // Has to be set before execution. Numeric columns then arrive as text instead of doubles,
        // so amounts keep their exact cents.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        *ok = q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        *ok = *ok && Database::exec(q);
        if (!*ok && error)
            *error = q.lastError().text();
    }
    bool next() { return q.next(); }
    // Needs the query to stand on a row. A name that is not in the select gives an invalid
    // variant, which the helpers above treat as null, so a misspelt column prints blank or zero.
    QVariant operator[](const char* name) const { return q.value(QString::fromLatin1(name)); }
};

// Collects the statement's lines in the order they are written and knows the currency symbol put
// before amounts. One instance serves a whole statement.
class Writer {
public:
    explicit Writer(QString symbol)
        : m_symbol(std::move(symbol))
    {
    }

    void line(const QString& s) { m_lines << s; }
    void sep() { m_lines << Sep; }
    // SIMBOLO, a blank and the value with two decimals.
    QString amount(const QVariant& v) const { return amount(money(v)); }
    QString amount(const Money& m) const { return m_symbol + QLatin1Char(' ') + Formats::amount(m); }
    // A figure that could not be worked out shows as zero.
    QString amount(const std::optional<Money>& m) const { return amount(m.value_or(Money())); }
    // Converts the stored text first, so RTF marks do not count towards the width. The indent is
    // added after cutting: width 67 with 10 blanks still fills 77 columns. An empty text adds no
    // line at all.
    void wrapped(const QVariant& stored, int width, const QString& indent = {})
    {
        for (const QString& run : wrap(plainText(stored), width))
            m_lines << indent + run;
    }
    // Moves the lines out, so this must be the last use of the writer.
    QStringList take() { return std::move(m_lines); }

private:
    QString m_symbol;
    QStringList m_lines;
};

// Pads on the left: 11 characters in a width of 20 get 9 blanks. A longer text is returned whole,
// so an amount keeps all its digits at the price of pushing the column to the right.
QString rightAligned(const QString& s, int width)
{
    return s.size() >= width ? s : QString(width - s.size(), QLatin1Char(' ')) + s;
}

// A row of the commitment-note movements: notes and the payments charged to them.
struct NoteMovement {
    QString evento;
    // text() turns a null event into an empty string, so the difference is kept here: a null event
    // counts as a credit, while an empty one has no kind.
    bool eventoNull = true;
    QDate data;
    QString numero;
    Money valor;
};

// C marks the events notesBalance adds and D those that reduce the balance; a change to the event
// names has to be made in both. Pagamento is the event writeNotesSummary gives to payments. Blanks
// around the name are ignored and an unknown event yields an empty kind.
QString movementKind(const NoteMovement& m)
{
    const QString e = m.evento.trimmed();
    if (m.eventoNull || e == QStringLiteral("Criação") || e == QStringLiteral("Reforço"))
        return QStringLiteral("C");
    if (e == QStringLiteral("Anulação") || e == QStringLiteral("Pagamento"))
        return QStringLiteral("D");
    return {};
}

} // namespace

// Cuts at fixed positions, not at word ends: a paragraph of 160 characters at width 77 gives
// pieces of 77, 77 and 6, each passed through AjustaStr. An empty text gives no lines. A width of
// zero or less does too, since the loop below would otherwise not advance.
QStringList wrap(const QString& plainText, int width)
{
    QStringList out;
    if (plainText.isEmpty() || width <= 0)
        return out;
    // Each line of the text is cut on its own: a line break inside a run would break the
    // statement's one-line-per-line layout.
    QString normalised = plainText;
    // CRLF pairs are replaced before lone carriage returns; in the opposite order each pair would
    // become two breaks and add a blank line.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Breaks at the end are dropped so that a section does not end in blank lines; those inside
    // the text are kept.
    while (normalised.endsWith(QLatin1Char('\n')))
        normalised.chop(1);
    if (normalised.isEmpty())
        return out;
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        // The cutting loop produces nothing for an empty paragraph, so the blank line has to be
        // written here.
        if (paragraph.isEmpty()) {
            out << AjustaStr(QString(), width);
            continue;
        }
        for (qsizetype at = 0; at < paragraph.size(); at += width)
            out << AjustaStr(paragraph.mid(at, width), width);
    }
    return out;
}

// What is still owed on the commitment notes: creations and reinforcements, less annulments and
// payments charged to them. Notes of 1000 and 200, an annulment of 100 and payments of 300 leave
// 1200 - 400 = 800. A note without an event counts as a creation; one with another event is not
// counted.
Money notesBalance(const QSqlDatabase& db, int ano, const QString& contrato, const QString& entidade, QString* error)
{
    const QVariantList key{ano, contrato, entidade};
    Money credit, debit;
    bool ok = false;
    Rows notes(db, QStringLiteral("SELECT EVENTO, VALOR FROM NOTAEMPENHO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"),
               key, error, &ok);
    while (ok && notes.next()) {
        const QVariant evento = notes["EVENTO"];
        const QString e = text(evento).trimmed();
        const Money valor = money(notes["VALOR"]);
        if (evento.isNull() || e == QStringLiteral("Criação") || e == QStringLiteral("Reforço"))
            credit += valor;
        else if (e == QStringLiteral("Anulação"))
            debit += valor;
    }
    Rows charged(db, QStringLiteral("SELECT VALOR FROM PAGEMPENHO WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"), key,
                 error, &ok);
    while (ok && charged.next())
        debit += money(charged["VALOR"]);
    return credit - debit;
}

namespace {

// The contract's columns: the row in hand when one is given (with the edits not saved yet, or
// not stored at all), else the row as stored.
struct ContractColumns {
    // A reference, so the Rows object must outlive this one; both are locals of lines.
    Rows& stored;
    const QVariantMap* inHand;
    QVariant operator[](const char* name) const
    {
        // The map replaces the stored row as a whole. A column missing from it reads as null and
        // is not taken from the stored row. The lookup is case-sensitive, so keys must be spelt as
        // the section functions ask for them.
        return inHand ? inHand->value(QString::fromLatin1(name)) : stored[name];
    }
};

// The contract's child rows, each list read in its own order on the contract's key.
struct ChildRows {
    const QSqlDatabase& db;
    QVariantList key;
    // Goes between the select and the order text without any separator, so it must begin with a
    // blank, as must each order clause. Its placeholders follow the order of key: year, contract,
    // entity.
    QString byKey;
    QString* error;

    // Hands out each row of `select` on the key, then `order`; false when the query failed.
    template <typename EachRow>
    bool each(const QString& select, const QString& order, EachRow eachRow) const
    {
        bool ok = false;
        Rows rows(db, select + byKey + order, key, error, &ok);
        // Only a failed query counts as false; a list without rows returns true with eachRow never
        // called.
        if (!ok)
            return false;
        while (rows.next())
            eachRow(rows);
        return true;
    }
};

// Dates and numbers of the contract's head. The legal basis, process and tender lines appear only
// when their column is set; the others are printed with a blank value if necessary.
void writeIdentification(Writer& w, const ContractColumns& c, const ContractFigures& f)
{
    w.sep();
    w.line(QStringLiteral("                           EXTRATO DE CONTRATO                                 "));
    w.sep();
    w.line(QStringLiteral("ANO/NÚMERO : ") + text(c["ANO"]) + QLatin1Char('/') + text(c["CONTRATO"]));
    w.line(QStringLiteral("MODALIDADE : ") + text(c["MODALIDADELICITA"]));
    if (isSet(c["LEI"]))
        w.line(QStringLiteral("BASE LEGAL : ") + text(c["LEI"]) + QStringLiteral(" de ") + date(c["DATAPUBLICA"]));
    w.line(QStringLiteral("PUBLICADA EM: ") + date(c["PUB_DATA"]) + QStringLiteral(" NÚMERO: ") + text(c["PUB_NUMERO"])
           + QStringLiteral("  PÁG. ") + text(c["PUB_PAG"]));
    if (isSet(c["PROCESSO2"]))
        w.line(QStringLiteral("PROCESSO Nº: ") + text(c["PROCESSO2"]));
    if (isSet(c["EDITAL"]))
        w.line(QStringLiteral("EDITAL Nº  : ") + text(c["EDITAL"]));
    // A contract without an end date shows the computed f.tempo in its place.
    w.line(QStringLiteral("DT INÍCIO  : ") + date(c["DTINICIO"]) + QStringLiteral(" DT TÉRMINO: ")
           + (c["DTFINAL"].isNull() ? f.tempo : date(c["DTFINAL"])));
}

bool writeEntity(Writer& w, const QSqlDatabase& db, const ContractColumns& c, const ContractLookups& lookups,
                 const QString& entidade, QString* error)
{
    w.line(QStringLiteral("ENTIDADE   : ") + text(c["ENTIDADE"]));
    // Two cases are kept apart: when the lookup did not find the entity the address block is left
    // out, and when its row cannot be fetched here the labels are printed with empty values. A
    // failed query ends the statement.
    if (lookups.entityFound) {
        bool ok = false;
        Rows e(db, QStringLiteral("SELECT CNPJCPF, ENDERECO, COMPLEMENTO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE "
                                  "FROM DADOSENTIDADE WHERE ENTIDADE = ?"),
               {entidade}, error, &ok);
        if (!ok)
            return false;
        const bool found = e.next();
        // Without a row there is nothing to read from the query, so each value falls back to
        // blank.
        const auto v = [&](const char* name) { return found ? text(e[name]) : QString(); };
        w.line(QStringLiteral("CNPJ nº    : ") + v("CNPJCPF"));
        w.line(QStringLiteral("ENDEREÇO   : ") + v("ENDERECO"));
        w.line(QStringLiteral("COMPLEMENTO: ") + v("COMPLEMENTO"));
        // The 13 blanks equal the length of "COMPLEMENTO: ", which puts the district under the
        // values above.
        w.line(QString(13, QLatin1Char(' ')) + v("BAIRRO") + QStringLiteral(" - ") + v("CIDADE") + QLatin1Char('/')
               + v("ESTADO") + QStringLiteral(" CEP ") + v("CEP"));
        w.line(QStringLiteral("TELEFONE   : ") + v("TELEFONE"));
    }
    w.line(QStringLiteral("UN.NEGÓCIO : ") + lookups.codigoUnidade + QLatin1Char('-') + text(c["UNIDADENEGOCIO"]));
    w.line(QStringLiteral("TIPO       : ") + text(c["TIPO"]));
    if (lookups.phaseFound)
        w.line(QStringLiteral("FASE       : ") + lookups.phase);
    w.line(QStringLiteral("NAT.DESPESA: ") + lookups.natureCode + QLatin1Char('-') + text(c["NATUREZADESP"]));
    return true;
}

// The contract's value by managing unit; a composition that cannot be read is left out.
void writeComposition(Writer& w, const ChildRows& rows)
{
    // A local text takes this query's error, so that a composition left out does not leave a
    // message in the caller's error of a statement that succeeded.
    QString ignored;
    bool ok = false;
    // The left join keeps items whose managing unit is not registered; they print with a blank
    // code.
    Rows comp(rows.db, QStringLiteral("SELECT U.CODIGOUNIDADE, C.UNIDADEGESTORA, C.ITEM, C.VALORA FROM COMPOSICAO2 C "
                                      "LEFT JOIN UNIDADENEGOCIO U ON U.UNIDADE = C.UNIDADEGESTORA "
                                      "WHERE C.ANO = ? AND C.CONTRATO = ? AND C.ENTIDADE = ? "
                                      "ORDER BY C.UNIDADEGESTORA, C.ITEM"),
              rows.key, &ignored, &ok);
    bool first = true;
    while (ok && comp.next()) {
        // The heading waits for the first row, so a contract without composition prints neither
        // rule nor title here.
        if (first) {
            w.sep();
            w.line(QStringLiteral("COMPOSIÇÃO DO VALOR CONTRATUAL"));
            first = false;
        }
        w.line(text(comp["CODIGOUNIDADE"]) + QLatin1Char(' ') + text(comp["UNIDADEGESTORA"]) + QStringLiteral(" - ")
               + text(comp["ITEM"]) + QStringLiteral(" - ") + w.amount(comp["VALORA"]));
    }
}

void writeValues(Writer& w, const ChildRows& rows, const ContractColumns& c, const ContractFigures& f)
{
    w.line(QStringLiteral("MULTA RESC.: ") + w.amount(c["MULTARESC"]));
    w.line(QStringLiteral("DESCRIÇÃO  : "));
    w.wrapped(c["MULTARESCI"], 77);
    w.line(QStringLiteral("VL ORIGINAL: ") + w.amount(c["VLCONTINICIAL"]));
    w.line(QStringLiteral("VL CONTR.  : ") + w.amount(c["TOTALCT"]));
    // One share above zero is enough to print both: with VALORU 0 and VALORI 500 the block shows a
    // zero line and a line of 500.
    if (money(c["VALORU"]) > Money() || money(c["VALORI"]) > Money()) {
        const QString rule = QStringLiteral("   ") + QString(59, QLatin1Char('-'));
        w.line(rule);
        w.line(QStringLiteral("   Parcela UN.NEGÓCIO: ") + w.amount(c["VALORU"]));
        w.line(QStringLiteral("   Parcela ENTIDADE  : ") + w.amount(c["VALORI"]));
        w.line(rule);
    }
    writeComposition(w, rows);
    w.sep();
    // Paid and available amounts come from the computed figures, while the amounts above are the
    // contract's own columns.
    w.line(QStringLiteral("PG REAL.   : ") + w.amount(f.totPago));
    w.line(QStringLiteral("VL DISPON. : ") + w.amount(f.valor));
    w.line(QStringLiteral("FORMA PAGTO: ") + text(c["FORMAREM"]));
    w.line(QStringLiteral("DESCRIÇÃO  : "));
    w.wrapped(c["DESCRFORMA"], 77);
}

void writeTexts(Writer& w, const ContractColumns& c)
{
    // Title and rule are written even when the column is empty, because wrapped then adds nothing.
    // Width 77 matches the rules.
    const auto textBlock = [&w, &c](const QString& title, const char* column) {
        w.sep();
        w.line(title);
        w.wrapped(c[column], 77);
    };
    textBlock(QStringLiteral("OBJETO"), "OBJETO");
    textBlock(QStringLiteral("CRITÉRIOS PARA REAJUSTE"), "CRITERIOS");
    textBlock(QStringLiteral("QUALIFICAÇÕES"), "QUALIFICA");
    // Written out by hand because two optional lines, the date and the number of days, stand
    // between this title and its text.
    w.sep();
    w.line(QStringLiteral("AVISOS"));
    if (!c["DTAVISO"].isNull())
        w.line(QStringLiteral("DT AVISO   : ") + date(c["DTAVISO"]));
    if (!c["DIASANTES"].isNull())
        w.line(QStringLiteral("DIAS AVISAR: ") + QString::number(c["DIASANTES"].toLongLong()));
    w.wrapped(c["DESCRICAO"], 77);
    textBlock(QStringLiteral("ARQUIVAMENTO"), "ARQUIVAMENTO");
    textBlock(QStringLiteral("OBSERVAÇÕES"), "OBSERVACAO");
}

// Called before the section's rows are read, so a section without rows still shows its title.
void heading(Writer& w, const QString& title)
{
    w.sep();
    w.line(title);
}

bool writeGuarantees(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("GARANTIAS, AVALISTAS E FIADORES"));
    return rows.each(QStringLiteral("SELECT * FROM GARANTIAS2"), QStringLiteral(" ORDER BY SEQUENCIA"), [&w](const Rows& g) {
        // Each field has its own test, so a guarantee shows only the lines it has values for; one
        // with nothing filled in prints nothing.
        if (!g["DTINICIO"].isNull())
            w.line(QStringLiteral("DT INÍCIO  : ") + date(g["DTINICIO"]));
        if (!g["DTVENCTO"].isNull())
            w.line(QStringLiteral("DT VENCTO  : ") + date(g["DTVENCTO"]));
        if (!g["REALIZADO"].isNull())
            w.line(QStringLiteral("DT REALIZ. : ") + date(g["REALIZADO"]));
        if (!g["VALOR"].isNull())
            w.line(QStringLiteral("VALOR      : ") + w.amount(g["VALOR"]));
        if (isSet(g["MODALIDADE"]))
            w.line(QStringLiteral("MODALIDADE : ") + text(g["MODALIDADE"]));
        w.wrapped(g["GARANTIAS"], 77);
    });
}

bool writeContacts(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("CONTATO(S) DA ENTIDADE"));
    return rows.each(QStringLiteral("SELECT CONTATO FROM CONTATOREG"), QStringLiteral(" ORDER BY CONTATO"), [&w](const Rows& ct) {
        w.line(QStringLiteral(" -> ") + text(ct["CONTATO"]).trimmed());
    });
}

bool writeBanks(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("BANCO(S) VINCULADOS AO CONTRATO"));
    return rows.each(QStringLiteral("SELECT * FROM BANCO"), QStringLiteral(" ORDER BY BANCO, AGENCIA, CONTA"), [&w](const Rows& b) {
        w.line(QStringLiteral(" -> Banco    : ") + text(b["BANCO"]) + QLatin1Char(' ') + text(b["NOME"]));
        w.line(QStringLiteral("    Agência  : ") + text(b["AGENCIA"]));
        w.line(QStringLiteral("    Conta    : ") + text(b["CONTA"]));
        w.line(QStringLiteral("    Descrição: ") + text(b["DESCRICAO"]));
        // Closes each bank, the last one included, so this is an end mark and not a separator.
        w.line(QString(61, QLatin1Char('-')));
    });
}

bool writeManagers(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("GESTOR(ES) E FISCAL (IS)"));
    return rows.each(QStringLiteral("SELECT RESPONSAVEL, TIPO FROM GESTORCONTRATO"), QStringLiteral(" ORDER BY RESPONSAVEL"),
                     [&w](const Rows& m) {
                         // The trim runs over name and kind together, so that an empty kind leaves
                         // no blank at the end of the line.
                         w.line(QStringLiteral(" -> ")
                                + (text(m["RESPONSAVEL"]) + QLatin1Char(' ')
                                   + ContractFields::managerKindText(text(m["TIPO"])))
                                      .trimmed());
                     });
}

bool writePendingDocuments(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("DOCUMENTO(S) PENDENTE(S)"));
    return rows.each(QStringLiteral("SELECT DOCUMENTO, STATUS FROM DOCCONTRATO"), QStringLiteral(" ORDER BY DOCUMENTO"),
                     [&w](const Rows& d) {
                         // The query returns all the contract's documents and the choice is made
                         // here: a row is listed only when STATUS is exactly N, so a null status
                         // is passed over.
                         if (text(d["STATUS"]) == QStringLiteral("N"))
                             w.line(QStringLiteral(" -> ") + text(d["DOCUMENTO"]).trimmed());
                     });
}

// One block for each amendment, in order of its number, with the contract value worked out from
// the amendment's type and amounts and not taken straight from a column.
bool writeAmendments(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("ADITIVO(S)"));
    const QString indent10(10, QLatin1Char(' '));
    return rows.each(QStringLiteral("SELECT * FROM ADITIVOS"), QStringLiteral(" ORDER BY ADITIVO"), [&](const Rows& a) {
        w.line(QStringLiteral(" -> Nº ") + text(a["ADITIVO"]).trimmed() + QStringLiteral(" em ") + date(a["DTINICIO"])
               + QStringLiteral(" com término em ") + QLatin1Char(' ') + date(a["DTFINAL"]));
        w.line(QStringLiteral("    Valor aditivo   : ") + w.amount(a["VLADITIVO"]));
        // The result is optional; when none can be worked out, the matching Writer::amount
        // overload prints zero and the statement goes on.
        const std::optional<Money> after =
            ContractFields::amendmentValue(text(a["TIPO"]), money(a["VLCONTRATUAL"]), money(a["VLADITIVO"]));
        w.line(QStringLiteral("    Valor contratual: ") + w.amount(after));
        if (!a["DESCRICAO"].toByteArray().isEmpty()) {
            w.line(QStringLiteral("    Descrição       :"));
            w.wrapped(a["DESCRICAO"], 67, indent10);
        }
        // Tested after conversion, because RTF without any visible text is still not empty as
        // stored.
        if (!plainText(a["OBSERVACAO"]).isEmpty()) {
            w.line(QStringLiteral("    Observações     :"));
            w.wrapped(a["OBSERVACAO"], 67, indent10);
        }
        // A line with one blank sets the amendments apart.
        w.line(QStringLiteral(" "));
    });
}

// Events run by date and, within a day, by subject. All four lines are printed for each event,
// with a blank where a date is null.
bool writeEvents(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("EVENTO(S)"));
    return rows.each(QStringLiteral("SELECT * FROM EVENTOS"), QStringLiteral(" ORDER BY DATA, ASSUNTO"), [&w](const Rows& ev) {
        w.line(QStringLiteral(" -> Data: ") + date(ev["DATA"]));
        w.line(QStringLiteral("    Assunto: ") + text(ev["ASSUNTO"]).trimmed());
        w.line(QStringLiteral("    Dt Limite: ") + date(ev["DTLIMITE"]));
        w.line(QStringLiteral("    Dt Realização: ") + date(ev["REALIZADO"]));
    });
}

bool writeResources(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("RECURSOS(S)"));
    return rows.each(QStringLiteral("SELECT RECURSO, QUANTIDADE FROM RECURSOS"), QStringLiteral(" ORDER BY RECURSO"),
                     [&w](const Rows& r) {
                         w.line(QStringLiteral(" -> ") + text(r["RECURSO"]).trimmed() + QStringLiteral(" Qtdade: ")
                                + text(r["QUANTIDADE"]));
                     });
}

bool writeFines(Writer& w, const ChildRows& rows)
{
    heading(w, QStringLiteral("MULTAS CONTRATUAIS"));
    return rows.each(QStringLiteral("SELECT DATA, VALOR, OBSERVA FROM MULTAS"), QStringLiteral(" ORDER BY DATA"),
                     [&w](const Rows& fi) {
                         w.line(QStringLiteral(" -> ") + date(fi["DATA"]).trimmed() + QStringLiteral(" Valor: ")
                                + w.amount(fi["VALOR"]));
                         w.wrapped(fi["OBSERVA"], 77);
                     });
}

bool writePayments(Writer& w, const ChildRows& rows)
{
    // Sorted by invoice, then SEQ, so several payments of one invoice stay together; SEQ serves
    // the order only and is not printed.
    heading(w, QStringLiteral("PAGAMENTOS CONTRATUAIS"));
    return rows.each(QStringLiteral("SELECT NOTAFISCAL, DATA, VALOR, PAGTO FROM PAGAMENTOS"),
                     QStringLiteral(" ORDER BY NOTAFISCAL, SEQ, DATA"), [&w](const Rows& p) {
                         w.line(QStringLiteral(" -> NF nº ") + text(p["NOTAFISCAL"]).trimmed() + QStringLiteral(" Data: ")
                                + date(p["DATA"]) + QStringLiteral(" Valor: ") + w.amount(p["VALOR"])
                                + QStringLiteral(" Dt Pagto: ") + date(p["PAGTO"]));
                     });
}

// Each commitment note in full; the notes also go into `movements` for the summary.
bool writeNotes(Writer& w, const ChildRows& rows, QVector<NoteMovement>& movements)
{
    heading(w, QStringLiteral("NOTAS DE EMPENHO DO CONTRATO"));
    w.sep();
    const QString indent10(10, QLatin1Char(' '));
    return rows.each(QStringLiteral("SELECT * FROM NOTAEMPENHO"), QStringLiteral(" ORDER BY NUMERO"), [&](const Rows& n) {
        // Taken down before printing, so the summary covers each note listed here without reading
        // the table again. The null flag goes along because movementKind needs it.
        movements.append({text(n["EVENTO"]), n["EVENTO"].isNull(), n["DATA"].toDate(), text(n["NUMERO"]), money(n["VALOR"])});
        w.line(QStringLiteral("Número:       ") + text(n["NUMERO"]).trimmed());
        w.line(QStringLiteral("Data:         ") + date(n["DATA"]));
        w.line(QStringLiteral("Valor:        ") + w.amount(n["VALOR"]));
        // The budget codes are optional lines, while number, date, amount, event and PI are
        // printed for each note even when blank.
        if (isSet(n["UG"]))
            w.line(QStringLiteral("UN:           ") + text(n["UG"]));
        if (isSet(n["UGR"]))
            w.line(QStringLiteral("UGR:          ") + text(n["UGR"]));
        w.line(QStringLiteral("Evento:       ") + text(n["EVENTO"]));
        if (isSet(n["PTRES"]))
            w.line(QStringLiteral("PTRES:        ") + text(n["PTRES"]));
        if (isSet(n["FONTE"]))
            w.line(QStringLiteral("Fonte:        ") + text(n["FONTE"]));
        if (isSet(n["CONVENIO"]))
            w.line(QStringLiteral("Convênio:     ") + text(n["CONVENIO"]));
        if (isSet(n["NATUREZADESPESA"]))
            w.line(QStringLiteral("Nat. Despesa: ") + text(n["NATUREZADESPESA"]) + QStringLiteral(" - Sub-item: ")
                   + text(n["SUBITEM"]));
        w.line(QStringLiteral("PI:           ") + text(n["PI"]));
        if (!plainText(n["DESCRICAO"]).isEmpty()) {
            w.line(QStringLiteral("Descrição:    "));
            w.wrapped(n["DESCRICAO"], 67, indent10);
        }
        if (!plainText(n["OBSERVACAO"]).isEmpty()) {
            w.line(AjustaStr(QStringLiteral("Observações:"), 14));
            w.wrapped(n["OBSERVACAO"], 67, indent10);
        }
        w.line(QStringLiteral(" "));
    });
}

// The summary of the notes and of the payments charged to them, in date, number, event order.
bool writeNotesSummary(Writer& w, const ChildRows& rows, QVector<NoteMovement> movements)
{
    // No order clause, since the payments are sorted below together with the notes. They get the
    // event Pagamento, which movementKind turns into D.
    const bool charged = rows.each(QStringLiteral("SELECT DATA, EMPENHO, VALOR FROM PAGEMPENHO"), QString(), [&](const Rows& pe) {
        movements.append({QStringLiteral("Pagamento"), false, pe["DATA"].toDate(), text(pe["EMPENHO"]), money(pe["VALOR"])});
    });
    if (!charged)
        return false;
    // Rows without a valid date come first, then by date, number and event. Numbers are compared
    // as text, so "10" stands before "9". The sort is stable: rows equal in all three keep the
    // order in which they were added, notes before payments.
    std::stable_sort(movements.begin(), movements.end(), [](const NoteMovement& x, const NoteMovement& y) {
        if (x.data != y.data)
            return !x.data.isValid() || (y.data.isValid() && x.data < y.data);
        if (x.numero != y.numero)
            return x.numero < y.numero;
        return x.evento < y.evento;
    });
    heading(w, QStringLiteral("RESUMO DE NOTAS DE EMPENHO"));
    w.sep();
    const QString bar = QStringLiteral("|");
    // Columns of 20, 10, 10, 20 and 4 with six bars make 70 characters. The rows below repeat
    // these widths, so a change here has to be made there too.
    w.line(bar + AjustaStr(QStringLiteral("Número"), 20) + bar + AjustaStr(QStringLiteral("Data"), 10) + bar
           + AjustaStr(QStringLiteral("Evento"), 10) + bar + AjustaStr(QStringLiteral("Valor"), 20) + bar
           + AjustaStr(QStringLiteral("Tipo"), 4) + bar);
    w.sep();
    for (const NoteMovement& mv : movements)
        w.line(bar + AjustaStr(mv.numero, 20) + bar + AjustaStr(Formats::date(mv.data), 10) + bar + AjustaStr(mv.evento, 10)
               + bar + rightAligned(w.amount(mv.valor), 20) + bar + AjustaStr(movementKind(mv), 4) + bar);
    return true;
}

// Amounts are set to the right in 20 columns so that they line up. The balance comes in as an
// argument because notesBalance works it out; the other two are among the computed figures.
void writeTotals(Writer& w, const ContractFigures& f, const Money& toPay)
{
    w.sep();
    w.line(QStringLiteral("Total empenhado  : ") + rightAligned(w.amount(f.totalEmpenhado), 20));
    w.line(QStringLiteral("Saldo à pagar    : ") + rightAligned(Formats::amount(toPay), 20));
    w.line(QStringLiteral("Total p/ empenhar: ") + rightAligned(w.amount(f.totalParaEmpenhar), 20));
    w.sep();
}

// Translates the contract's columns into the input of computeContractFigures. Reading through c
// means that edits in hand change the figures as well as the printed texts.
ContractTerms termsOf(const ContractColumns& c, const ContractLookups& lookups)
{
    ContractTerms terms;
    terms.totalCt = money(c["TOTALCT"]);
    terms.consideraAgpg = c["CONSIDERAAGPG"].isNull() ? 0 : c["CONSIDERAAGPG"].toLongLong();
    terms.consideraEmbarq = c["CONSIDERAEMBARQ"].isNull() ? 0 : c["CONSIDERAEMBARQ"].toLongLong();
    terms.consideraBruto = text(c["CONSIDERABRUTO"]);
    terms.dtInicio = c["DTINICIO"].toDate();
    terms.dtFinal = c["DTFINAL"].toDate();
    // A null leaves the value ContractTerms starts with, unlike the two numbers above, where null
    // becomes 0.
    if (!c["ATIVO"].isNull())
        terms.ativo = c["ATIVO"].toLongLong();
    // Requires the type to have been found and its flag to be S; an unknown type counts as not
    // using shipments.
    terms.typeUsesShipments = lookups.typeFound && lookups.utilizaEmbarque == QStringLiteral("S");
    return terms;
}

} // namespace

// Returns the whole statement or nothing, with the reason in error when the caller gave one. today
// is a parameter, so the same data and date give the same figures.
std::optional<QStringList> lines(const QSqlDatabase& db, int ano, const QString& contrato, const QString& entidade,
                                 const QDate& today, QString* error, const QVariantMap* inHand)
{
    // Held until the function returns, so the contract, its sums and all its child lists are read
    // within it.
    const ReadTransaction reads(db);
    const ChildRows rows{db, {ano, contrato, entidade}, QStringLiteral(" WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ?"),
                         error};
    bool ok = false;

    Rows stored(db, QStringLiteral("SELECT * FROM REGISTRO") + rows.byKey, rows.key, error, &ok);
    if (!ok)
        return std::nullopt;
    // A missing row is an error only without columns in hand: a contract not stored yet can still
    // be printed. The stored query then stands on no row, which does no harm because
    // ContractColumns reads the map alone.
    if (!stored.next() && !inHand) {
        if (error)
            *error = QStringLiteral("Contrato não encontrado");
        return std::nullopt;
    }
    const ContractColumns c{stored, inHand};

    // The values come through c, so a type or unit just changed by the user is looked up with its
    // new name. They are passed by position, in the order the lookup structure expects.
    const std::optional<ContractLookups> lookups = readContractLookups(
        db, {c["MOEDA"], c["ENTIDADE"], c["UNIDADENEGOCIO"], c["NATUREZADESP"], c["TIPO"], c["ATIVO"]});
    if (!lookups) {
        if (error)
            *error = QStringLiteral("Cadastros do contrato não puderam ser lidos");
        return std::nullopt;
    }
    const ContractKey contractKey = ContractKey::make(ano, contrato, entidade);
    const ContractFigures f = computeContractFigures(termsOf(c, *lookups), readContractSums(db, contractKey), today);

    Writer w(lookups->simbolo);
    writeIdentification(w, c, f);
    if (!writeEntity(w, db, c, *lookups, entidade, error))
        return std::nullopt;
    writeValues(w, rows, c, f);
    writeTexts(w, c);
    QVector<NoteMovement> movements;
    // The chain runs from left to right and stops at the first failure, so its order is the
    // printed order. writeNotes has to come before writeNotesSummary, since it fills movements,
    // which are then moved into the summary.
    if (!writeGuarantees(w, rows) || !writeContacts(w, rows) || !writeBanks(w, rows) || !writeManagers(w, rows)
        || !writePendingDocuments(w, rows) || !writeAmendments(w, rows) || !writeEvents(w, rows)
        || !writeResources(w, rows) || !writeFines(w, rows) || !writePayments(w, rows) || !writeNotes(w, rows, movements)
        || !writeNotesSummary(w, rows, std::move(movements)))
        return std::nullopt;

    QString balanceError;
    writeTotals(w, f, notesBalance(db, ano, contrato, entidade, &balanceError));
    return w.take();
}

bool GeraExtrato(SharedState& state, const QSqlDatabase& db, int ano, const QString& contrato, const QString& entidade,
                 QString* error, const QString& folder, const QVariantMap* inHand)
{
    const std::optional<QStringList> statement = lines(db, ano, contrato, entidade, Clock::today(), error, inHand);
    if (!statement)
        return false;
    // An empty folder means the data folder, the place where the mail window looks for the files.
    const QString dir = folder.isEmpty() ? DataFolder::path() : folder;
    const QString textPath = dir + QStringLiteral("/Extrato.txt");
    const QString pdfPath = dir + QStringLiteral("/Extrato.pdf");
    if (!writeText(*statement, textPath, error))
        return false;
    // Both paths are recorded once the text file is written, even when the setting asks for no PDF
    // and none is produced.
    state.CaminhoArquivo = textPath;
    state.CaminhoArquivoPDF = pdfPath;
    if (state.ConfigTipoArqEnvia == QStringLiteral("P") && !writePdf(*statement, pdfPath, error))
        return false;
    // Replaced last, after the files asked for have been written; a call that returns false leaves
    // the earlier lines in place.
    state.Extrato = *statement;
    return true;
}

QVariantMap columnsInHand(const Dataset& contract)
{
    QVariantMap row;
    for (const Field& f : contract.fields()) {
        // Calculated and lookup fields are not columns of the contract's table, so they are kept
        // out of the map that stands in for its row.
        if (f.calculated || f.lookup)
            continue;
        const QVariant v = contract.value(f.name);
        // Money goes in as its plain decimal text, the form exact numbers also have when read from
        // the database, so the section functions need not know where a value came from. Other
        // values are kept as they are.
        row.insert(f.name, v.typeId() == qMetaTypeId<Money>() ? QVariant(v.value<Money>().toPlainString()) : v);
    }
    return row;
}

// Picks between the paths GeraExtrato recorded: T gives the text file, P the PDF, and another
// setting an empty string, meaning no file to send.
QString fileToSend(const SharedState& state)
{
    if (state.ConfigTipoArqEnvia == QStringLiteral("T"))
        return state.CaminhoArquivo;
    if (state.ConfigTipoArqEnvia == QStringLiteral("P"))
        return state.CaminhoArquivoPDF;
    return {};
}

} // namespace ContractStatement
