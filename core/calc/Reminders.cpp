/*
 * Holds the alert lists as a table of descriptions and computes the fields their rows show. Each
 * description combines a statement, its columns and the calculated fields wanted; setupAlertQuery
 * declares them on a query and, where something has to be computed, attaches an AlertRowFields.
 * For a row, that object checks the contract against the solutions in force today and turns a
 * reference date into a number of days. It keeps the solved contracts until the rows are reset or
 * the day changes, and the column positions until the dataset's layout changes.
 */
#include "Reminders.h"

#include "db/SqlExec.h"

#include <QSqlQuery>

namespace {

const QString kSolucionado = QStringLiteral("SOLUCIONADO");
const QString kTempo = QStringLiteral("TEMPO");
const QString kDia = QStringLiteral("DIA");
const QString kData = QStringLiteral("DATA");
const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");

// The base of the small helpers below, which fix the type and leave name, size and the required
// mark to the column lists.
Field col(const char* name, FieldType type, int size = 0, bool required = false)
{
    Field f = Field::make(QString::fromLatin1(name), type, size);
    f.required = required;
    return f;
}

Field text(const char* name, int size, bool required = false)
{
    return col(name, FieldType::String, size, required);
}

Field date(const char* name, bool required = false)
{
    return col(name, FieldType::Date, 0, required);
}

Field integer(const char* name, bool required = false)
{
    return col(name, FieldType::Integer, 0, required);
}

Field blob(const char* name)
{
    return col(name, FieldType::Text);
}

// Amounts read from the tables are declared with two decimals.
Field money(const char* name)
{
    Field f = col(name, FieldType::Money);
    f.scale = 2;
    return f;
}

// The three columns that identify a contract. AlertRowFields needs them in any list with
// SOLUCIONADO, because it builds its key from them.
QVector<Field> contractKey()
{
    return {integer("ANO", true), text("CONTRATO", 18, true), text("ENTIDADE", 100, true)};
}

// Works on its own copy of the list. The order, unit and then type, must equal the order in which
// joinedList appends the two Registro columns to the select.
QVector<Field> withContract(QVector<Field> tableColumns)
{
    tableColumns << text("UNIDADENEGOCIO", 50) << text("TIPO", 50);
    return tableColumns;
}

// TIPO is one character because the statements fill it with the constant 'C'; the contract's real
// type arrives as TIPOCONTRATO.
QVector<Field> contractAlertColumns()
{
    return QVector<Field>{date("DTFINAL")} + contractKey()
        + QVector<Field>{text("TIPO", 1), text("UNIDADENEGOCIO", 50), text("TIPOCONTRATO", 50)};
}

// The joined lists read only the columns their grids, reports, list files, mails and calculated
// fields use: the long texts and blobs they never show would travel and be sorted with every row.
QVector<Field> eventColumns()
{
    return contractKey() + QVector<Field>{date("DATA", true), text("ASSUNTO", 50), date("DTLIMITE")};
}

QVector<Field> resourceColumns()
{
    return contractKey() + QVector<Field>{text("RECURSO", 50, true), integer("QUANTIDADE"), text("UNIDADE", 3),
                                          date("DATA"), date("PRAZO"), text("LOCAL", 50), date("DTINSPECAO"),
                                          date("PROXINSPECAO")};
}

QVector<Field> guaranteeColumns()
{
    return contractKey() + QVector<Field>{date("DTINICIO"), date("DTVENCTO"), date("REALIZADO"), money("VALOR"),
                                          text("MODALIDADE", 50)};
}

QVector<Field> paymentColumns()
{
    return contractKey() + QVector<Field>{text("NOTAFISCAL", 10, true), integer("SEQ"), date("DATA"), money("VALOR"),
                                          date("PRAZO"), date("DATAENTREGA"), date("AGENDADO")};
}

// The managers' mails quote the programmed payment's remarks.
QVector<Field> programmedColumns()
{
    return contractKey() + QVector<Field>{date("DATA", true), money("VALOR"), text("NUMORDEM", 10, true),
                                          blob("OBSERVA")};
}

QVector<Field> documentColumns()
{
    return contractKey() + QVector<Field>{text("DOCUMENTO", 50, true)};
}

QVector<Field> indicatorColumns()
{
    return contractKey() + QVector<Field>{text("INDICADOR", 20, true), text("MESANO", 5)};
}

AlertQuery make(const char* name, const char* dataSource, const QString& statement, QVector<Field> columns,
                bool solved, const char* tempoFrom = nullptr, EmptyReference whenEmpty = EmptyReference::Blank)
{
    AlertQuery q;
    q.name = QString::fromLatin1(name);
    q.dataSource = QString::fromLatin1(dataSource);
    q.declaredStatement = statement;
    q.columns = std::move(columns);
    q.solved = solved;
    // No reference column means an empty name, which the later steps take as "no TEMPO field";
    // whenEmpty then has no effect.
    q.tempoFrom = tempoFrom ? QString::fromLatin1(tempoFrom) : QString();
    q.tempoWhenEmpty = whenEmpty;
    return q;
}

// A list of one of the contract's tables joined to its contract: the table's columns qualified by
// it, then the contract's unit and type.
AlertQuery joinedList(const char* name, const char* dataSource, const char* table, const QVector<Field>& tableColumns,
                      bool solved, const char* tempoFrom = nullptr, EmptyReference whenEmpty = EmptyReference::Blank)
{
    const QString t = QString::fromLatin1(table);
    QStringList names;
    // The select list is built from the declared columns, so the two cannot drift apart: a column
    // added to eventColumns is also read. For table Eventos, ASSUNTO becomes Eventos.ASSUNTO. The
    // prefix is needed because both joined tables have ANO, CONTRATO and ENTIDADE.
    for (const Field& f : tableColumns)
        names << t + QLatin1Char('.') + f.name;
    names << QStringLiteral("Registro.UNIDADENEGOCIO") << QStringLiteral("Registro.TIPO");
    // The statement is passed empty at first and set below, once the select list is stored in the
    // entry.
    AlertQuery q = make(name, dataSource, QString(), withContract(tableColumns), solved, tempoFrom, whenEmpty);
    q.select = names.join(QStringLiteral(", "));
    // The join pairs the full three-part key, so rows whose contract is absent from Registro do
    // not appear. Both texts go into one arg call, which replaces every %2 and does not search the
    // inserted select list for further markers.
    q.declaredStatement = QStringLiteral("select %1 from %2, Registro where (%2.Ano = Registro.Ano) and "
                                         "(%2.Contrato = Registro.Contrato) and (%2.Entidade = Registro.Entidade)")
                              .arg(q.select, t);
    return q;
}

QVector<AlertQuery> buildAlertQueries()
{
    using E = EmptyReference;
    // Shared by three of the contract lists, which differ in the calculated fields they ask for.
    const QString contracts = QStringLiteral(
        "select DtFinal, Ano, Contrato, Entidade, 'C' as Tipo, UnidadeNegocio, Tipo as TipoContrato from Registro");
    QVector<Field> renewal = contractKey();
    renewal << date("DTAVISO") << text("UNIDADENEGOCIO", 50) << date("DTINICIO") << date("DTFINAL") << text("TIPO", 50)
            << integer("DIASANTES") << integer("DIABASEPAGTO") << blob("DESCRICAO") << integer("ATIVO");

    // The flag after the columns asks for SOLUCIONADO, and the name after it gives the date that
    // TEMPO counts from. Zero or Blank decides what an empty date gives: qMostraCV and qMostraCA
    // both count from DTFINAL but treat a contract without an end date differently. In qVencidos
    // the second constant is padded to eight characters, the length of 'Contrato' and of its TIPO
    // field.
    return {
        make("qMostraCV", "DsMostraCV", contracts, contractAlertColumns(), true, "DTFINAL", E::Zero),
        make("qMostraCA", "DsMostraCA",
             QStringLiteral("select DtFinal, Ano, Contrato, Entidade, 'C' as Tipo,  Tipo as TipoContrato, UnidadeNegocio "
                            "from Registro"),
             contractAlertColumns(), true, "DTFINAL", E::Blank),
        make("qMostraCI", "DsMostraCI", contracts, contractAlertColumns(), false),
        make("qMostraCS", "DsMostraCS", contracts, contractAlertColumns(), false),
        joinedList("QMostraEV", "DSMostraEV", "Eventos", eventColumns(), true, "DTLIMITE", E::Zero),
        joinedList("qMostraEA", "DsMostraEA", "Eventos", eventColumns(), true, "DTLIMITE", E::Blank),
        joinedList("qMostraRecurso", "DsMostraRecurso", "Recursos", resourceColumns(), true, "PRAZO", E::Blank),
        joinedList("qMostraRecursoI", "DSMostraRecursoI", "Recursos", resourceColumns(), true, "PROXINSPECAO", E::Blank),
        joinedList("QMostraVG", "DsMostraVG", "Garantias2", guaranteeColumns(), true),
        joinedList("QMostraVGV", "DsMostraVGV", "Garantias2", guaranteeColumns(), true),
        joinedList("qMostraPG", "DsMostraPG", "Pagamentos", paymentColumns(), true),
        joinedList("qPrograma", "DsPrograma", "ProgramaPag", programmedColumns(), true),
        joinedList("qDocNao", "DsDocNao", "DocContrato", documentColumns(), true),
        joinedList("qMostraInd", "DsMostraIND", "IndicaContrato", indicatorColumns(), false),
        make("qMostraRenova", "DsMostraRenova",
             QStringLiteral("select ANO, CONTRATO, ENTIDADE, DTAVISO, UNIDADENEGOCIO, DTINICIO, DTFINAL, TIPO, DIASANTES, "
                            "DIABASEPAGTO, DESCRICAO, ATIVO  from Registro"),
             renewal, true, "DTAVISO", E::Zero),
        make("qVencidos", "",
             QStringLiteral("Select DtFinal, Ano, Contrato, Entidade,  'Contrato' as Tipo from Registro\n"
                            "UNION \n"
                            "Select DtFinal, Ano , Contrato, Entidade,  'Aditivo '  as Tipo From Aditivos"),
             QVector<Field>{date("DTFINAL")} + contractKey() + QVector<Field>{text("TIPO", 8)}, false),
        make("Entidades", "DsEntida", QStringLiteral("select Distinct(Entidade)  from Registro where (Ativo = '1')"),
             {text("ENTIDADE", 100)}, false),
    };
}

} // namespace

const QVector<AlertQuery>& alertQueries()
{
    // Built at the first call and kept until the program ends, so the pointers given out by
    // alertQuery remain valid.
    static const QVector<AlertQuery> all = buildAlertQueries();
    return all;
}

const AlertQuery* alertQuery(const QString& name)
{
    // The comparison is exact, and the names mix capitals: "QMostraEV" is found, "qMostraEV" gives
    // a null pointer.
    for (const AlertQuery& q : alertQueries())
        if (q.name == name)
            return &q;
    return nullptr;
}

// Returns an adjusted copy and leaves the shared table alone. One list reacts to the options: the
// renewal list can count its days to DTFINAL instead of DTAVISO, and an empty date still follows
// that entry's Zero rule.
AlertQuery alertQueryFor(const AlertQuery& list, const AlertQueryOptions& options)
{
    AlertQuery q = list;
    if (q.name == QLatin1String("qMostraRenova") && options.renewalTempo == AlertQueryOptions::RenewalTempo::ToEndDate)
        q.tempoFrom = QStringLiteral("DTFINAL");
    return q;
}

// Declares the stored columns first, then the calculated fields the entry asks for, so an entry
// with neither flag nor reference column gets none.
void declareAlertQuery(QueryDataset& query, const AlertQuery& alert)
{
    for (const Field& f : alert.columns)
        query.declareField(f);
    if (alert.solved)
        query.addCalculatedField(Field::calc(kSolucionado, FieldType::String, 1));
    if (!alert.tempoFrom.isEmpty())
        query.addCalculatedField(Field::calc(kTempo, FieldType::Integer));
}

// Distinguishes a failed read, which returns nothing, from a day without solutions, which returns
// an empty set.
std::optional<SolvedContracts> SolvedContracts::read(const QSqlDatabase& db, const QDate& day)
{
    const ReadTransaction reads(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Both limits are inclusive, so a solution that starts and ends on the given day counts. The
    // day is bound twice because the two markers are positional.
    if (!q.prepare(QStringLiteral("SELECT DISTINCT ENTIDADE, ANO, CONTRATO FROM REGISTRASOLUCAO "
                                  "WHERE DATADE <= ? AND DATAATE >= ?")))
        return std::nullopt;
    q.addBindValue(day);
    q.addBindValue(day);
    if (!Database::exec(q))
        return std::nullopt;
    SolvedContracts s;
    // Stored with the keys so that calculate can notice when the set belongs to an earlier day.
    s.m_day = day;
    // The indexes follow the select list, where ENTIDADE comes first, while the key wants year,
    // contract and entity: hence 1, 2, 0.
    while (q.next())
        s.m_keys.insert(ContractKey::make(q.value(1), q.value(2).toString(), q.value(0).toString()));
    return s;
}

AlertRowFields::AlertRowFields(Dataset& rows, DatabaseSource database, TodaySource today)
    : QObject(&rows)
    , m_database(std::move(database))
    , m_today(std::move(today))
{
    // Solutions registered meanwhile count from the next reading of the rows.
    connect(&rows, &Dataset::rowsReset, this, [this] {
        // Both members are reset: the flag alone says whether a read was tried, as a failed one
        // also leaves m_solved empty.
        m_solved.reset();
        m_solvedRead = false;
    });
}

// Call this before the first row is calculated. columnsOf keeps the position of the reference
// column until the layout changes, and a new name by itself does not change the layout.
void AlertRowFields::setTempo(const QString& referenceColumn, EmptyReference whenEmpty)
{
    m_tempoFrom = referenceColumn.toUpper();
    m_tempoWhenEmpty = whenEmpty;
}

// Looks up the columns by name once per layout, so the rows that follow work with positions. The
// reference returned is to a member that a later call may overwrite.
const AlertRowFields::Columns& AlertRowFields::columnsOf(const Dataset& rows)
{
    if (m_columns.layout == rows.layoutVersion())
        return m_columns;
    // A position counts only when the field is a calculated one. A stored column that happens to
    // be called DIA or TEMPO gives -1 and is not taken for a field to fill.
    auto calculated = [&rows](const QString& name) {
        const int i = rows.fieldIndex(name);
        return i >= 0 && rows.fields()[i].calculated ? i : -1;
    };
    Columns c;
    c.layout = rows.layoutVersion();
    c.solucionado = calculated(kSolucionado);
    c.tempo = calculated(kTempo);
    c.dia = calculated(kDia);
    c.tempoFrom = m_tempoFrom.isEmpty() ? -1 : rows.fieldIndex(m_tempoFrom);
    c.data = rows.fieldIndex(kData);
    c.ano = rows.fieldIndex(kAno);
    c.contrato = rows.fieldIndex(kContrato);
    c.entidade = rows.fieldIndex(kEntidade);
    m_columns = c;
    return m_columns;
}

namespace {

// A date column may arrive as a date with time, of which the day alone is kept. A null value gives
// an invalid date, which the reminder rules receive as an empty one.
QDate dateOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Fills whichever of SOLUCIONADO, TEMPO and DIA this dataset uses. The day is taken once at the
// start, so the three parts of a row agree on it.
void AlertRowFields::calculate(Dataset& rows)
{
    const QDate today = m_today();
    const Columns& c = columnsOf(rows);
    if (c.solucionado >= 0) {
        // Reads at the first row, and again if the day has changed since. After a failed read
        // m_solved is empty and the flag set, so there is no new attempt until the rows are reset,
        // and the rows show "N" meanwhile.
        if (!m_solvedRead || (m_solved && m_solved->day() != today)) {
            m_solved = SolvedContracts::read(m_database(), today);
            m_solvedRead = true;
        }
        const ContractKey key = ContractKey::make(rows.currentValue(c.ano), textOf(rows.currentValue(c.contrato)),
                                                  textOf(rows.currentValue(c.entidade)));
        const bool solved = m_solved && m_solved->contains(key);
        rows.setCalculated(c.solucionado, solved ? QStringLiteral("S") : QStringLiteral("N"));
    }
    if (!m_tempoFrom.isEmpty()) {
        // The rule decides by m_tempoWhenEmpty what a missing date gives; a result without a value
        // is stored as null.
        const std::optional<qint64> days = reminderDays(dateOf(rows.currentValue(c.tempoFrom)), today, m_tempoWhenEmpty);
        rows.setCalculated(c.tempo, days ? QVariant::fromValue<qint64>(*days) : QVariant());
    }
    if (c.dia >= 0) {
        const std::optional<int> day = alertDay(dateOf(rows.currentValue(c.data)));
        rows.setCalculated(c.dia, day ? QVariant::fromValue<qint64>(*day) : QVariant());
    }
}

// Returns a null pointer when the entry needs no calculation, as with qMostraCI, so callers must
// test it before use. Otherwise the reference column is set before the handler is attached, and
// the calculator belongs to the query.
AlertRowFields* setupAlertQuery(QueryDataset& query, const AlertQuery& alert, DatabaseSource database, TodaySource today)
{
    declareAlertQuery(query, alert);
    if (!alert.solved && alert.tempoFrom.isEmpty())
        return nullptr;
    auto* calc = new AlertRowFields(query, std::move(database), std::move(today));
    if (!alert.tempoFrom.isEmpty())
        calc->setTempo(alert.tempoFrom, alert.tempoWhenEmpty);
    query.onCalcFields = [calc](Dataset& d) { calc->calculate(d); };
    return calc;
}

// These two fields have to be on the table before its rows are calculated;
// installAlertPaymentDayFields does not add them itself.
QVector<Field> alertPaymentDayCalcFields()
{
    return {Field::calc(kSolucionado, FieldType::String, 1), Field::calc(kDia, FieldType::Integer)};
}

// No reference column is set, so TEMPO is left out and the handler fills SOLUCIONADO and DIA where
// they are declared.
AlertRowFields* installAlertPaymentDayFields(Dataset& table, DatabaseSource database, TodaySource today)
{
    auto* calc = new AlertRowFields(table, std::move(database), std::move(today));
    table.onCalcFields = [calc](Dataset& d) { calc->calculate(d); };
    return calc;
}
