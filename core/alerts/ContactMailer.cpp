#include "ContactMailer.h"

#include "AlertBlocks.h"
#include "AlertListFiles.h"
#include "AlertSelection.h"
#include "MailBookkeeping.h"
#include "db/Dataset.h"
#include "db/SqlExec.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>

namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct ContactList {
    AlertListKind list;
    std::optional<int> ownSwitch;   // the main program's switch of a second list
    const char* failure;            // told when the list cannot be read
};

struct ContactKind {
    const char* column;
    const char* dateColumn;
    int runSwitch;                  // the main program's switch of the kind
    QVector<QVector<ContactList>> groups;   // each group of lists opens with one rule
    const char* datingFailure;
};

const QVector<ContactKind>& contactKinds()
{
    using K = AlertListKind;
    static const QVector<ContactKind> kinds{
        {"TERMINOCONTRATO", "DCONTRATO", 6,
         {{{K::ContratosVencidos, {}, "Erro gravação contratos vencidos para contato"},
           {K::ContratosParaVencer, 3, "Erro na gravação de contratos a vencer para contatos "}}},
         "Erro na gravação de data de envio de email na tabela de contatos"},
        {"LIMITEEVENTO", "DEVENTO", 7,
         {{{K::EventosVencidos, {}, "Erro na gravação de eventos vencidos para contatos"},
           {K::EventosParaVencer, 4, "Erro na gravação de eventos a vencer para contatos"}}},
         "Erro na gravação datas na tabela de parametrização - eventos"},
        {"GARANTIAVENCE", "DGARANTIA", 9,
         {{{K::GarantiasParaVencer, {}, "Erro na gravação de garantias avencer para contatos"},
           {K::GarantiasVencidas, 10, "Erro na gravação de garantias vencidas para contatos"}}},
         "Erro na gravação datas na tabela de parametrização - garantias"},
        {"REAJUSTECONTRATO", "DREAJUSTE", 5,
         {{{K::LembretesProgramados, {}, "Erro na gravação de renovação de contrato para contatos"}}},
         "Erro na gravação datas na tabela de parametrização - reajustes"},
        {"DOCUMENTOPENDENTE", "DDOCUMENTO", 8,
         {{{K::DocumentosPendentes, {}, "Erro na gravação de documentos pendentes para contatos"}}},
         "Erro na gravação datas na tabela de parametrização - documentos"},
        // The inspections are a group of their own: they open with a rule of their own.
        {"PRAZORECURSO", "DRECURSO", 11,
         {{{K::RecursosPendentes, {}, "Erro na gravação de recursos pendentes para contatos"}},
          {{K::RecursosInspecao, {}, "Erro na gravação de recursos pela data de inspeção para contatos"}}},
         "Erro na gravação datas na tabela de parametrização - recursos"},
        {"PAGTONF", "DPAGTO", 12,
         {{{K::PagamentosAgendados, {}, "Erro na gravação de pagamentos agendados para contatos"}}},
         "Erro na gravação datas na tabela de parametrização - pagamentos"},
        {"ENTREGANF", "DENTREGA", 13,
         {{{K::PagamentosProgramados, {}, "Erro na gravação de pagamentos programados para contatos"}}},
         "Erro na gravação datas na tabela de parametrização - entrega"},
    };
    return kinds;
}

// The rows of one list by contract, indexed once per run.
struct IndexedList {
    const Dataset* rows = nullptr;
    AlertRowIndex index;
};

// What one contact's mail has gathered: its body and, per contract, the kinds it carries.
struct Gathered {
    QStringList body;
    QVector<ContractKey> contracts;
    QHash<ContractKey, QSet<int>> kinds;
    int blocks = 0;
};

void tell(const ContactMailerOptions& options, const QString& text)
{
    if (options.log)
        options.log(text);
}

// Gathers what is due for a contact from the run's lists: the blocks of every kind due for each
// of its contracts, under the rules of the program that runs the mailer.
class Gatherer {
public:
    Gatherer(const ContactMailerOptions& options, const AlertDatasets& sets, const ContractBlockFigures& figures,
             const QDate& today)
        : m_options(options)
        , m_figures(figures)
        , m_today(today)
    {
        for (const ContactKind& kind : contactKinds())
            for (const auto& group : kind.groups)
                for (const ContactList& list : group) {
                    const Dataset* rows = alertListDataset(sets, list.list);
                    if (rows && rows->isOpen())
                        m_lists.insert(int(list.list), IndexedList{rows, AlertRowIndex(*rows)});
                }
    }

    // The mail of the contact rows [from, to), one contact at one address.
    Gathered contact(const QVector<ContactRow>& contacts, qsizetype from, qsizetype to,
                     const QHash<ContractKey, ContactSwitches>& switchRows)
    {
        Gathered mail;
        for (qsizetype r = from; r < to; ++r) {
            const ContactRow& row = contacts.at(r);
            const auto s = switchRows.constFind(row.contract);
            // An address of blanks only reaches nobody.
            if (s == switchRows.constEnd() || row.email.trimmed().isEmpty())
                continue;
            gather(row.contract, *s, mail);
        }
        return mail;
    }

private:
    void gather(const ContractKey& contract, const ContactSwitches& s, Gathered& mail)
    {
        const auto& kinds = contactKinds();
        const std::optional<BlockFigures> amounts = m_figures.figuresOf(contract);
        for (int k = 0; k < kinds.size(); ++k) {
            const ContactKind& kind = kinds.at(k);
            const bool dateDue = !s.lastMail[k].isValid() || m_today > s.lastMail[k];
            if (!dateDue || (m_options.runSwitches && !m_options.runSwitches->contains(kind.runSwitch)))
                continue;
            for (const auto& group : kind.groups) {
                bool ruled = false;
                for (const ContactList& list : group) {
                    const bool walked = m_options.runSwitches && list.ownSwitch
                        ? m_options.runSwitches->contains(*list.ownSwitch)
                        : s.on[k];
                    if (walked)
                        gatherList(list, k, contract, amounts, ruled, mail);
                }
            }
        }
    }

    // The blocks of one list for the contract; `ruled` tells whether its group's rule is written.
    void gatherList(const ContactList& list, int k, const ContractKey& contract, const std::optional<BlockFigures>& amounts,
                    bool& ruled, Gathered& mail)
    {
        const auto it = m_lists.constFind(int(list.list));
        if (it == m_lists.constEnd()) {
            if (!m_unreadable.contains(int(list.list)))
                tell(m_options, u(list.failure));
            m_unreadable.insert(int(list.list));
            return;
        }
        const Dataset& rows = *it->rows;
        const int solvedAt = rows.fieldIndex(QStringLiteral("SOLUCIONADO"));
        for (int r : it->index.rowsOf(contract)) {
            if (!m_options.includeSolved && solvedAt >= 0 && rows.value(r, solvedAt).toString() == QLatin1String("S"))
                continue;
            const AlertRowValues row = [&rows, r](const QString& column) {
                const int at = rows.fieldIndex(column);
                return at < 0 ? QVariant() : rows.value(r, at);
            };
            if (!ruled)
                mail.body << AlertBlockRule;
            ruled = true;
            mail.body << alertMailBlock(list.list, AlertBlockReader::Contact, row, amounts);
            if (!mail.kinds.contains(contract))
                mail.contracts << contract;
            mail.kinds[contract].insert(k);
            ++mail.blocks;
        }
    }

    const ContactMailerOptions& m_options;
    const ContractBlockFigures& m_figures;
    const QDate m_today;
    QHash<int, IndexedList> m_lists;
    QSet<int> m_unreadable;
};

// The statement that locks a contract's switch row and reads its dates again.
QString claimSql()
{
    QString lockSql = QStringLiteral("SELECT ANO, CONTRATO, ENTIDADE");
    for (const ContactKind& kind : contactKinds())
        lockSql += QStringLiteral(", ") + QLatin1String(kind.dateColumn);
    lockSql += QStringLiteral(" FROM PARAMETRIZA WHERE ANO = ? AND CONTRATO = ? AND ENTIDADE = ? WITH LOCK");
    return lockSql;
}

// The contracts' switch rows, locked in one order so that two runs never wait on each other.
QVector<MailBookkeeping::Lock> claimLocks(QVector<ContractKey> contracts, const QString& lockSql)
{
    std::sort(contracts.begin(), contracts.end(), [](const ContractKey& a, const ContractKey& b) {
        return std::tuple(a.ano.value_or(0), a.contrato, a.entidade)
            < std::tuple(b.ano.value_or(0), b.contrato, b.entidade);
    });
    QVector<MailBookkeeping::Lock> locks;
    for (const ContractKey& contract : std::as_const(contracts)) {
        const QVariant ano = contract.ano ? QVariant(*contract.ano) : QVariant(QMetaType(QMetaType::LongLong));
        locks.append({lockSql, {ano, contract.contrato, contract.entidade}});
    }
    return locks;
}

// The switches as the claim found them: the kinds another run has dated meanwhile are left to it.
QHash<ContractKey, ContactSwitches> switchesUnderClaim(QHash<ContractKey, ContactSwitches> now,
                                                       const QVector<QVariantList>& locked,
                                                       const QHash<ContractKey, QSet<int>>& datedHere)
{
    for (const QVariantList& row : locked) {
        const ContractKey key = ContractKey::make(row.value(0), row.value(1).toString(), row.value(2).toString());
        auto it = now.find(key);
        if (it == now.end())
            continue;
        const QSet<int> ours = datedHere.value(key);
        for (int k = 0; k < ContactKindCount; ++k)
            if (!ours.contains(k))
                it->lastMail[k] = ContactMailer::lastMailDate(row.value(3 + k));
    }
    return now;
}

// Each contract's own kinds, and only once the mail has left; all of them go in together with
// the claim.
void dateSentKinds(MailBookkeeping& books, const Gathered& mail, const QDate& today, const ContactMailerOptions& options)
{
    const auto& kinds = contactKinds();
    MailWrites writes(books);
    for (const ContractKey& contract : std::as_const(mail.contracts)) {
        const QSet<int> sent = mail.kinds.value(contract);
        QStringList columns, failures;
        for (int k = 0; k < kinds.size(); ++k)
            if (sent.contains(k)) {
                columns << QLatin1String(kinds.at(k).dateColumn);
                failures << u(kinds.at(k).datingFailure);
            }
        // One statement for the contract's row: when it fails, each of its kinds says so.
        const bool dated = books.dateContactKinds(contract, columns, today);
        for (const QString& failure : std::as_const(failures))
            writes.note(dated, failure);
    }
    for (const QString& failure : writes.commit())
        tell(options, failure);
}

} // namespace

ContactMailer::ContactMailer(QString connectionName, ContactMailerOptions options)
    : m_connection(std::move(connectionName))
    , m_options(std::move(options))
{
}

std::optional<QVector<ContactRow>> ContactMailer::readContacts(QString* error) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const ReadTransaction reads(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // By name and address: people of one name in two entities are two recipients, each sent only
    // the contracts of his own rows.
    if (!Database::exec(q, QStringLiteral(
            "select ContatoReg.Ano, ContatoReg.Contrato, ContatoReg.Entidade, ContatoReg.Contato, Contatos.Email "
            "from ContatoReg, Registro, Contatos "
            "where (Contatos.Email is not null) and (ContatoReg.Contato = Contatos.Nome) and "
            "(ContatoReg.Entidade = Contatos.Entidade) and (ContatoReg.Ano = Registro.Ano) and "
            "(ContatoReg.Contrato = Registro.Contrato) and (ContatoReg.Entidade = Registro.Entidade) "
            "order by ContatoReg.Contato, Contatos.Email, ContatoReg.Ano, ContatoReg.Contrato, ContatoReg.Entidade"))) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QVector<ContactRow> rows;
    while (q.next())
        rows.append(ContactRow{ContractKey::make(q.value(0), q.value(1).toString(), q.value(2).toString()),
                               q.value(3).toString(), q.value(4).toString()});
    return rows;
}

std::optional<QHash<ContractKey, ContactSwitches>> ContactMailer::readSwitches(QString* error) const
{
    QString columns;
    for (const ContactKind& kind : contactKinds())
        columns += QStringLiteral(", P.") + QLatin1String(kind.column) + QStringLiteral(", P.") + QLatin1String(kind.dateColumn);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const ReadTransaction reads(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Database::exec(q, QStringLiteral("select P.Ano, P.Contrato, P.Entidade") + columns
                + QStringLiteral(" from Parametriza P, Registro R where (P.Ano = R.Ano) and (P.Contrato = R.Contrato) "
                                 "and (P.Entidade = R.Entidade)"))) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    QHash<ContractKey, ContactSwitches> all;
    while (q.next()) {
        ContactSwitches s;
        for (int k = 0; k < ContactKindCount; ++k) {
            s.on[k] = q.value(3 + 2 * k).toString() == QLatin1String("S");
            s.lastMail[k] = lastMailDate(q.value(4 + 2 * k));
        }
        all.insert(ContractKey::make(q.value(0), q.value(1).toString(), q.value(2).toString()), s);
    }
    return all;
}

QDate ContactMailer::lastMailDate(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    const QDate date = stored.toDate();
    return date.isValid() ? date : QDate(1900, 12, 31);
}

ContactMailerRun ContactMailer::enviaemailcontato(const AlertDatasets& sets, const ContractBlockFigures& figures,
                                                  AlertMailSender& sender, const QDate& today)
{
    const auto contacts = readContacts();
    if (!contacts) {
        tell(m_options, QStringLiteral("Seleção contatos de contratos"));
        return {};
    }
    // Read before any mail: the dates a mail writes must not keep the contract's other contacts
    // from that day's kinds.
    const auto switches = readSwitches();
    if (!switches) {
        tell(m_options, u("Seleção tabela parametrização "));
        return {};
    }
    ContactMailerRun result;
    result.selected = true;

    Gatherer gatherer(m_options, sets, figures, today);
    MailBookkeeping books(m_connection);
    // The kinds this run has dated, by contract: under a claim only the others' dates are read
    // again, so that every contact of a contract is sent what this run found due for it.
    QHash<ContractKey, QSet<int>> datedHere;
    const QString lockSql = claimSql();

    qsizetype i = 0;
    while (i < contacts->size()) {
        const ContactRow& first = contacts->at(i);
        const qsizetype from = i;
        while (i < contacts->size() && contacts->at(i).contato == first.contato && contacts->at(i).email == first.email)
            ++i;
        Gathered mail = gatherer.contact(*contacts, from, i, *switches);
        if (mail.blocks == 0)
            continue;
        if (sender.stopped())
            break;

        // The claim: the contracts' switch rows locked in one order, and the kinds that another run
        // has dated meanwhile left to it.
        QVector<QVariantList> locked;
        QString error;
        const MailBookkeeping::Claim claim = books.claim(claimLocks(mail.contracts, lockSql), &locked, &error);
        if (claim != MailBookkeeping::Claim::Held) {
            if (claim == MailBookkeeping::Claim::Failed) {
                ++result.failed;
                tell(m_options, QStringLiteral("Erro na reserva do envio de e-mail para o contato ") + first.contato
                                    + QStringLiteral(": ") + error);
            } else
                result.left << first.contato;
            continue;
        }
        mail = gatherer.contact(*contacts, from, i, switchesUnderClaim(*switches, locked, datedHere));
        if (mail.blocks == 0) {
            books.abandonMail();
            continue;
        }

        AlertMail out;
        out.recipients = {first.email};
        out.salutation = first.contato;
        out.subject = m_options.subject;
        out.lines = mail.body + m_options.closing;
        const AlertMailOutcome outcome = sender.send(out);
        if (!outcome.sent) {
            books.abandonMail();
            ++result.failed;
            tell(m_options, QStringLiteral("Falha no envio de e-mail para o contato ") + first.contato
                                + (outcome.error.isEmpty() ? QString() : QStringLiteral(": ") + outcome.error));
            continue;
        }
        ++result.sent;
        dateSentKinds(books, mail, today, m_options);
        for (const ContractKey& contract : std::as_const(mail.contracts))
            datedHere[contract] += mail.kinds.value(contract);
    }
    return result;
}
