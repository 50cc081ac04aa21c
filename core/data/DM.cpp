/*
 * Sets up a data module for contracts: database tables, alert and look-up queries and in-memory
 * tables, together with their formats, required columns, default values and calculated fields. The
 * constructor creates the datasets first and then configures them, because the later steps go
 * through the member pointers the earlier ones assign. Most rules are stored as callbacks on the
 * datasets, so after construction control returns here when a row is started, saved, deleted or
 * recalculated. Callbacks that need the connection call database() when they run and do not keep
 * one from construction. Product lines and requests also draw their numbers from shared counters
 * in the settings row.
 */
#include "DM.h"

#include "ContractFields.h"
#include "Counters.h"
#include "calc/ContractBalance.h"
#include "values/Clock.h"
#include "values/Formats.h"

namespace {

// These three columns together identify a contract. contractKeyPlus puts them, in this order, in
// front of whatever further columns a table needs.
const QString kAno = QStringLiteral("ANO");
const QString kContrato = QStringLiteral("CONTRATO");
const QString kEntidade = QStringLiteral("ENTIDADE");

const QString kDateFormat = QStringLiteral("dd/mm/yyyy");
// Not given to a dataset as it stands: it passes through Formats::inputMask first, as the MESANO
// masks do.
const QString kDateMask = QStringLiteral("!99/99/0000;1;_");
const QString kMoneyFormat = QStringLiteral("#,###,###,##0.00");
const QString kTimeFormat = QStringLiteral("HH:mm");
const QString kUnitValueFormat = QStringLiteral("###,##0.000");

// Builds a column list that starts with the contract key. contractKeyPlus({"DATA"}) gives ANO,
// CONTRATO, ENTIDADE, DATA; without an argument it gives the contract key alone.
QStringList contractKeyPlus(const QStringList& more = {})
{
    return QStringList{kAno, kContrato, kEntidade} + more;
}

// Turns "NOTAFISCAL,SEQ,DATA" into three column names. Nothing is trimmed, so a space after a
// comma would become part of the name; empty pieces are dropped.
QStringList split(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Decides whether a default may be filled in. Invalid, null and the empty string count as blank; a
// number 0 or a string of spaces counts as a value and is left alone by the handlers.
bool isBlank(const Dataset& d, const QString& field)
{
    const QVariant v = d.value(field);
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

void setRequired(Dataset* d, const QStringList& fields)
{
    for (const QString& f : fields)
        d->setRequired(f);
}

// Dates are typed through the day/month/year mask and times shown as hours and minutes, in every
// dataset of the module; fields given a format of their own keep it.
void applyTypeFormats(Dataset& d)
{
    // A date is touched only while it has no mask, and a time only while it still carries "hh:nn".
    // That makes repeated runs harmless, which matters because the constructor has this called on
    // each return to Browse.
    for (const Field& f : d.fields()) {
        if (f.type == FieldType::Date && f.editMask.isEmpty())
            d.setEditMask(f.name, Formats::inputMask(kDateMask));
        else if (f.type == FieldType::Time && f.displayFormat == QLatin1String("hh:nn"))
            d.setDisplayFormat(f.name, kTimeFormat);
    }
}

// Field::make does not take the required flag here, so it is set afterwards. The size stays 0 for
// types without a length, such as Integer, Float and Text; the string fields below pass theirs.
Field memoryField(const char* name, FieldType type, int size = 0, bool required = false)
{
    Field f = Field::make(QString::fromLatin1(name), type, size);
    f.required = required;
    return f;
}

} // namespace

TDM::TDM(QObject* parent)
    : DataModule(QStringLiteral("DM"), parent)
{
    // The order matters: setUpFields and setUpHandlers dereference the table pointers, and
    // setUpHandlers also uses TblDisponiveis, so tables and memory tables must exist before either
    // runs.
    createTables();
    createQueries();
    createMemoryTables();
    setUpFields();
    setUpHandlers();
    setUpProductLines();

    // Runs after all the create steps, because a dataset added later would miss the connection.
    // Formats are applied on entering Browse, so they reach the fields a dataset has by then and
    // not just those declared during setup. With this as context object, Qt drops the connections
    // when the module is destroyed.
    for (Dataset* d : datasets())
        connect(d, &Dataset::stateChanged, this, [d](Dataset::State s) {
            if (s == Dataset::State::Browse)
                applyTypeFormats(*d);
        });

    // The indicator alerts start empty and open; the alert selection fills them.
    TblIndicaAux->close();
    TblIndicaAux->open();
}

TDM::~TDM()
{
    TblIndicaAux->close();
}

void TDM::createTables()
{
    // The two common row selections: byContract narrows a table to the rows of one contract, while
    // whole, an empty list, names no selecting columns. In the calls below the key columns come
    // first, then the selecting columns, then the sort order.
    const QStringList byContract = contractKeyPlus();
    const QStringList whole;

    tblRegistros = addTable(QStringLiteral("tblRegistros"), QStringLiteral("DsRegistros"), QStringLiteral("REGISTRO"),
                            byContract, byContract, QStringLiteral("ANO, CONTRATO, ENTIDADE"));
    tblAditivos = addTable(QStringLiteral("tblAditivos"), QStringLiteral("DsAditivos"), QStringLiteral("ADITIVOS"),
                           contractKeyPlus({QStringLiteral("ADITIVO")}), byContract, QStringLiteral("ADITIVO"));
    TblEventos = addTable(QStringLiteral("TblEventos"), QStringLiteral("DsEventos"), QStringLiteral("EVENTOS"),
                          contractKeyPlus({QStringLiteral("DATA"), QStringLiteral("ASSUNTO")}), byContract,
                          QStringLiteral("DATA, ASSUNTO"));
    // One NOTAFISCAL may have several rows in a contract; SEQ and DATA tell them apart.
    TblPagamentos = addTable(QStringLiteral("TblPagamentos"), QStringLiteral("DsPagamentos"), QStringLiteral("PAGAMENTOS"),
                             contractKeyPlus(split("NOTAFISCAL,SEQ,DATA")), byContract,
                             QStringLiteral("NOTAFISCAL, SEQ, DATA"));
    // The key contains the contract, yet the rows are not narrowed to one: whole is passed where
    // most tables here pass byContract.
    tblBanco = addTable(QStringLiteral("tblBanco"), QStringLiteral("DsBancos"), QStringLiteral("BANCO"),
                        contractKeyPlus(split("BANCO,AGENCIA,CONTA")), whole, QStringLiteral("BANCO, AGENCIA, CONTA"));
    TblMultas = addTable(QStringLiteral("TblMultas"), QStringLiteral("DsMultas"), QStringLiteral("MULTAS"),
                         contractKeyPlus({QStringLiteral("DATA")}), byContract, QStringLiteral("DATA"));
    TblAnalise = addTable(QStringLiteral("TblAnalise"), QStringLiteral("DsAnalise"), QStringLiteral("ANALISE"),
                          contractKeyPlus({QStringLiteral("DATA")}), byContract, QStringLiteral("DATA"));
    // The key is the contract itself, so a contract has at most one row here and no sort order is
    // needed.
    tblParametriza = addTable(QStringLiteral("tblParametriza"), QStringLiteral("DsParametriza"), QStringLiteral("PARAMETRIZA"),
                              byContract, byContract, QString());
    tblRecursos = addTable(QStringLiteral("tblRecursos"), QStringLiteral("DsRecursos"), QStringLiteral("RECURSOS"),
                           contractKeyPlus({QStringLiteral("RECURSO")}), byContract, QStringLiteral("RECURSO"));
    tblGestorContrato = addTable(QStringLiteral("tblGestorContrato"), QStringLiteral("DsGestorContrato"),
                                 QStringLiteral("GESTORCONTRATO"), contractKeyPlus({QStringLiteral("RESPONSAVEL")}), byContract,
                                 QStringLiteral("RESPONSAVEL"));
    TblCheckList = addTable(QStringLiteral("TblCheckList"), QStringLiteral("DsCheckList"), QStringLiteral("CHECKLIST"),
                            contractKeyPlus({QStringLiteral("DESCRICAO")}), byContract, QStringLiteral("DESCRICAO"));
    tblComposicao = addTable(QStringLiteral("tblComposicao"), QStringLiteral("DsComposicao"), QStringLiteral("COMPOSICAO2"),
                             contractKeyPlus({QStringLiteral("ITEM")}), byContract, QStringLiteral("ITEM"));
    tblIndicaContrato = addTable(QStringLiteral("tblIndicaContrato"), QStringLiteral("DsIndicaContrato"),
                                 QStringLiteral("INDICACONTRATO"), contractKeyPlus({QStringLiteral("INDICADOR")}), byContract,
                                 QStringLiteral("INDICADOR"));
    tblCaminhos = addTable(QStringLiteral("tblCaminhos"), QStringLiteral("DsCaminhos"), QStringLiteral("CAMINHOS"),
                           contractKeyPlus({QStringLiteral("DESCRICAO")}), byContract, QStringLiteral("DESCRICAO"));
    TblNotaEmpenho = addTable(QStringLiteral("TblNotaEmpenho"), QStringLiteral("DsNotaEmpenho"), QStringLiteral("NOTAEMPENHO"),
                              contractKeyPlus({QStringLiteral("NUMERO")}), byContract, QStringLiteral("NUMERO"));
    // ENTIDADE leads this key, so the columns are written out; contractKeyPlus would put ANO
    // first.
    TblRegistraSolucao = addTable(QStringLiteral("TblRegistraSolucao"), QStringLiteral("DsRegistraSolucao"),
                                  QStringLiteral("REGISTRASOLUCAO"), split("ENTIDADE,ANO,CONTRATO,DATA"), byContract,
                                  QStringLiteral("DATA"));
    TblDocContrato = addTable(QStringLiteral("TblDocContrato"), QStringLiteral("DsDocContrato"), QStringLiteral("DOCCONTRATO"),
                              contractKeyPlus({QStringLiteral("DOCUMENTO")}), byContract, QStringLiteral("DOCUMENTO"));
    TblApostilamento = addTable(QStringLiteral("TblApostilamento"), QStringLiteral("DsApostilamento"),
                                QStringLiteral("APOSTILAMENTO"), contractKeyPlus({QStringLiteral("REFERENTE")}), byContract,
                                QStringLiteral("REFERENTE"));
    tblGarantias = addTable(QStringLiteral("tblGarantias"), QStringLiteral("DsGarantias"), QStringLiteral("GARANTIAS2"),
                            contractKeyPlus({QStringLiteral("SEQUENCIA")}), byContract, QStringLiteral("SEQUENCIA"));
    TblEmbarque = addTable(QStringLiteral("TblEmbarque"), QStringLiteral("DsEmbarque"), QStringLiteral("EMBARQUE"),
                           contractKeyPlus({QStringLiteral("NUMERO")}), byContract, QStringLiteral("NUMERO"));
    // Sorted by date first, with the indicator deciding between rows of one date, although the key
    // names the columns the other way round.
    TblReajustes = addTable(QStringLiteral("TblReajustes"), QStringLiteral("DsReajustes"), QStringLiteral("REAJUSTES"),
                            contractKeyPlus({QStringLiteral("INDICADOR"), QStringLiteral("DATA")}), byContract,
                            QStringLiteral("DATA, INDICADOR"));
    // NUMORDEM separates rows of the same date in the key but is not in the sort order, so the
    // order within one date is left to the database.
    TblProgramaPG = addTable(QStringLiteral("TblProgramaPG"), QStringLiteral("DsProgramaPG"), QStringLiteral("PROGRAMAPAG"),
                             contractKeyPlus({QStringLiteral("DATA"), QStringLiteral("NUMORDEM")}), byContract,
                             QStringLiteral("DATA"));
    TblContatoReg = addTable(QStringLiteral("TblContatoReg"), QStringLiteral("DsContatoReg"), QStringLiteral("CONTATOREG"),
                             contractKeyPlus({QStringLiteral("CONTATO")}), byContract, QStringLiteral("CONTATO"));
    // Narrowed beyond the contract to one NOTAFISCAL and SEQ, which leaves TRIBUTO as the key
    // column that distinguishes the rows shown.
    TblTribContrato = addTable(QStringLiteral("TblTribContrato"), QStringLiteral("DsTribContrato"),
                               QStringLiteral("TRIBCONTRATO"), contractKeyPlus(split("NOTAFISCAL,TRIBUTO,SEQ")),
                               contractKeyPlus({QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ")}),
                               QStringLiteral("TRIBUTO"));
    TblAcoFases = addTable(QStringLiteral("TblAcoFases"), QStringLiteral("DSAcoFases"), QStringLiteral("ACOFASES"),
                           contractKeyPlus({QStringLiteral("NUMERO"), QStringLiteral("DATA")}), byContract,
                           QStringLiteral("DATA"));
    TblPagEmpenho = addTable(QStringLiteral("TblPagEmpenho"), QStringLiteral("DSPagEmpenho"), QStringLiteral("PAGEMPENHO"),
                             contractKeyPlus(split("NOTAFISCAL,EMPENHO,DATA")), byContract,
                             QStringLiteral("NOTAFISCAL, EMPENHO, DATA"));
    // REGPRODUTO alone is the key, so the key by itself does not stop a product from appearing
    // twice on a contract and tender. The beforePost handler in setUpProductLines turns that case
    // into a key collision.
    TblProdContrato = addTable(QStringLiteral("TblProdContrato"), QStringLiteral("DSProdContrato"),
                               QStringLiteral("PRODCONTRATO"), {QStringLiteral("REGPRODUTO")}, byContract,
                               QStringLiteral("LICITACAO, CODIGO"));
    // No selecting columns are passed because the filter set right after this call does the
    // narrowing, down to one product of one tender in a contract. REGFORNECE distinguishes the
    // requests that share a REGPRODUTO.
    TblSolicProd = addTable(QStringLiteral("TblSolicProd"), QStringLiteral("DSSolicProd"), QStringLiteral("SOLICPROD"),
                            {QStringLiteral("REGPRODUTO"), QStringLiteral("REGFORNECE")}, whole,
                            QStringLiteral("ANO, CONTRATO, ENTIDADE, LICITACAO, CODIGO, DATA"));
    // The tender's parameter is named liLICITACAO; the product's is CODIGO.
    TblSolicProd->setFilter(QStringLiteral("ANO = :ANO AND CONTRATO = :CONTRATO AND ENTIDADE = :ENTIDADE "
                                           "AND LICITACAO = :liLICITACAO AND CODIGO = :CODIGO"));
    // Neither ANO nor ENTIDADE takes part in this key. The selecting columns equal the key, so one
    // selection yields at most one row.
    TblProtocolo = addTable(QStringLiteral("TblProtocolo"), QStringLiteral("DsProtocolo"), QStringLiteral("PROTOCOLO"),
                            {QStringLiteral("PROTOCOLO"), kContrato}, {QStringLiteral("PROTOCOLO"), kContrato},
                            QStringLiteral("PROTOCOLO, CONTRATO"));
    // One row per pair of user and business unit; the contract plays no part in the key or the
    // selection.
    TblRestrito = addTable(QStringLiteral("TblRestrito"), QStringLiteral("DsRestrito"), QStringLiteral("RESTRITO"),
                           {QStringLiteral("USUARIO"), QStringLiteral("UNIDADENEGOCIO")}, whole,
                           QStringLiteral("USUARIO, UNIDADENEGOCIO"));
}

void TDM::createQueries()
{
    // Alert lists: declared with the columns every statement must return; the alert selection sets
    // each statement before opening, and an empty one refuses to open.
    for (const AlertQuery& alert : alertQueries()) {
        QueryDataset* q = addQuery(alert.name, alert.dataSource, QString());
        // The connection is handed over as a function, so it is looked up when needed and need not
        // be open while the module is being built.
        setupAlertQuery(*q, alert, [this] { return database(); });
    }
    // These members are found by name among the queries the loop above has just added. A name
    // changed in alertQueries() must be changed here too, and the loop has to stay ahead of these
    // lines.
    qMostraCV = query(QStringLiteral("qMostraCV"));
    qMostraCA = query(QStringLiteral("qMostraCA"));
    qMostraCI = query(QStringLiteral("qMostraCI"));
    qMostraCS = query(QStringLiteral("qMostraCS"));
    QMostraEV = query(QStringLiteral("QMostraEV"));
    qMostraEA = query(QStringLiteral("qMostraEA"));
    qMostraRecurso = query(QStringLiteral("qMostraRecurso"));
    qMostraRecursoI = query(QStringLiteral("qMostraRecursoI"));
    QMostraVG = query(QStringLiteral("QMostraVG"));
    QMostraVGV = query(QStringLiteral("QMostraVGV"));
    qMostraPG = query(QStringLiteral("qMostraPG"));
    qPrograma = query(QStringLiteral("qPrograma"));
    qDocNao = query(QStringLiteral("qDocNao"));
    qMostraInd = query(QStringLiteral("qMostraInd"));
    qMostraRenova = query(QStringLiteral("qMostraRenova"));
    qVencidos = query(QStringLiteral("qVencidos"));
    Entidades = query(QStringLiteral("Entidades"));

    // Sums and look-ups: each caller sets the statement and its parameters before opening, so an
    // empty statement refuses to open instead of running something stale.
    qAgendados = addQuery(QStringLiteral("qAgendados"), QString(), paymentSumsStatement(PaymentState::Scheduled, false));
    qPagos = addQuery(QStringLiteral("qPagos"), QString(), paymentSumsStatement(PaymentState::Paid, false));
    qGeralPago = addQuery(QStringLiteral("qGeralPago"), QString(), paymentSumsStatement(PaymentState::Registered, false));
    // Pairs each sum query with the name of its total. qPagos and qGeralPago both call it TOTPAGO
    // although they start from different payment states, Paid and Registered, so the field name
    // alone does not tell which sum is meant.
    for (auto [sums, total] : {std::pair{qAgendados, "TOTAGENDA"}, std::pair{qPagos, "TOTPAGO"}, std::pair{qGeralPago, "TOTPAGO"}}) {
        const QString field = QLatin1String(total);
        declarePaymentSumsTotal(*sums, field);
        // The field name is captured by copy because it goes out of scope at the end of each loop
        // turn. consideraBrutoAtual() is called at each calculation, so a changed value takes
        // effect the next time rows are calculated; its result is dereferenced and must not be
        // null.
        sums->onCalcFields = [this, field](Dataset& d) { calculatePaymentSumsTotal(d, field, *consideraBrutoAtual()); };
    }
    qVerPrograma = addQuery(QStringLiteral("qVerPrograma"), QString(), QString());
    qVerEmbarque = addQuery(QStringLiteral("qVerEmbarque"), QString(), QString());
    QEmpenho = addQuery(QStringLiteral("QEmpenho"), QString(), QString());
    // Unlike the look-ups around it, this query starts with a complete statement, which has no
    // WHERE and covers the whole table. With no rows, SQL gives a null Total but a Qtd of 0, so
    // readers of Total must expect null.
    qTotal = addQuery(QStringLiteral("qTotal"), QStringLiteral("dsTotal"),
                      QStringLiteral("select sum(Valor) as Total , Count(Data) as Qtd from ProgramaPag"));
    qMoeda = addQuery(QStringLiteral("qMoeda"), QString(), QString());
    QEntidade = addQuery(QStringLiteral("QEntidade"), QString(), QString());
    qUnidade = addQuery(QStringLiteral("qUnidade"), QString(), QString());
    qNatureza = addQuery(QStringLiteral("qNatureza"), QString(), QString());
    qFase = addQuery(QStringLiteral("qFase"), QString(), QString());
    qGestor = addQuery(QStringLiteral("qGestor"), QString(), QString());
    qContato = addQuery(QStringLiteral("qContato"), QString(), QString());
    qPlano = addQuery(QStringLiteral("qPlano"), QString(), QString());
    qProduto = addQuery(QStringLiteral("qProduto"), QString(), QString());
    qTotProd = addQuery(QStringLiteral("qTotProd"), QString(), QString());
    QSolucionada = addQuery(QStringLiteral("QSolucionada"), QString(), QString());
    qTotalizadores = addQuery(QStringLiteral("qTotalizadores"), QString(), QString());
}

void TDM::createMemoryTables()
{
    QVector<Field> disponiveis{
        memoryField("ANO", FieldType::Integer),
        memoryField("CONTRATO", FieldType::String, 18, true),
        memoryField("ENTIDADE", FieldType::String, 100, true),
    };
    // Amounts stored in the row, to be written by whoever fills this table. A new name added here
    // gets the money format from the loop further down.
    for (const char* name : {"Programados", "Empenhados", "AgendadosU", "AgendadosE", "RegistradosU", "RegistradosE",
                             "PagosU", "PagosE", "Utilizado", "Disponivel", "Contratual", "ProgramadosSem"})
        disponiveis.append(memoryField(name, FieldType::Float));
    // Made with Field::calc and not memoryField because they are derived:
    // calculateAvailabilityRow, attached in setUpHandlers, works them out from the row.
    for (const char* name : {"AgendadosT", "RegistradosT", "PagosT", "IRF"})
        disponiveis.append(Field::calc(QString::fromLatin1(name), FieldType::Float));
    TblDisponiveis = addMemory(QStringLiteral("TblDisponiveis"), QStringLiteral("DsDisponiveis"), disponiveis,
                               {kAno, kContrato, kEntidade});
    for (const Field& f : TblDisponiveis->fields())
        if (f.type == FieldType::Float)
            TblDisponiveis->setDisplayFormat(f.name, kMoneyFormat);
    // Has to follow the loop, which gives the money format to all Float fields and would otherwise
    // overwrite this one.
    TblDisponiveis->setDisplayFormat(QStringLiteral("IRF"), QStringLiteral("#,##0.00"));

    // Five characters hold two digits, a slash and two digits, as in 31/12. Despite the name, the
    // field of the same name in tblIndicaContrato is labelled as day and month.
    Field mesAno = memoryField("MESANO", FieldType::String, 5);
    mesAno.editMask = Formats::inputMask(QStringLiteral("!99/99;1;_"));
    // The key adds INDICADOR to the contract, so one contract can have several alert rows, one for
    // each indicator.
    TblIndicaAux = addMemory(QStringLiteral("TblIndicaAux"), QStringLiteral("DsIndicaAux"),
                             {memoryField("ANO", FieldType::Integer, 0, true),
                              memoryField("CONTRATO", FieldType::String, 18, true),
                              memoryField("ENTIDADE", FieldType::String, 100, true),
                              memoryField("INDICADOR", FieldType::String, 20, true),
                              mesAno,
                              memoryField("OBSERVA", FieldType::Text),
                              memoryField("TEMPO", FieldType::Integer),
                              memoryField("UNIDADENEGOCIO", FieldType::String, 50),
                              memoryField("TIPO", FieldType::String, 50)},
                             {kAno, kContrato, kEntidade, QStringLiteral("INDICADOR")});
}

void TDM::setUpFields()
{
    const QStringList key = contractKeyPlus();

    // Required columns: the contract key wherever it appears, and each table's own.
    setRequired(tblRegistros, key);
    setRequired(tblAditivos, contractKeyPlus({QStringLiteral("ADITIVO")}));
    // ASSUNTO belongs to the key but is not marked, because the beforePost handler replaces a
    // blank one with "N/C". INDICADOR in TblReajustes is treated the same way.
    setRequired(TblEventos, contractKeyPlus({QStringLiteral("DATA")}));
    // The marked columns differ from the key: NUMORDEM is demanded without being in it, while the
    // key columns SEQ and DATA are not marked here.
    setRequired(TblPagamentos, contractKeyPlus({QStringLiteral("NOTAFISCAL"), QStringLiteral("NUMORDEM")}));
    setRequired(tblBanco, contractKeyPlus(split("BANCO,AGENCIA,CONTA")));
    setRequired(TblMultas, contractKeyPlus({QStringLiteral("DATA")}));
    setRequired(TblAnalise, contractKeyPlus({QStringLiteral("DATA")}));
    setRequired(tblParametriza, key);
    setRequired(tblRecursos, contractKeyPlus({QStringLiteral("RECURSO")}));
    setRequired(tblGestorContrato, contractKeyPlus({QStringLiteral("RESPONSAVEL")}));
    setRequired(TblCheckList, contractKeyPlus({QStringLiteral("DESCRICAO")}));
    setRequired(tblComposicao, key);
    setRequired(tblIndicaContrato, contractKeyPlus({QStringLiteral("INDICADOR")}));
    setRequired(tblCaminhos, contractKeyPlus({QStringLiteral("DESCRICAO")}));
    setRequired(TblNotaEmpenho, contractKeyPlus({QStringLiteral("NUMERO")}));
    setRequired(TblRegistraSolucao, contractKeyPlus({QStringLiteral("DATA")}));
    setRequired(TblDocContrato, contractKeyPlus({QStringLiteral("DOCUMENTO")}));
    setRequired(TblApostilamento, contractKeyPlus({QStringLiteral("REFERENTE")}));
    setRequired(tblGarantias, contractKeyPlus({QStringLiteral("SEQUENCIA")}));
    setRequired(TblEmbarque, contractKeyPlus({QStringLiteral("NUMERO")}));
    setRequired(TblReajustes, contractKeyPlus({QStringLiteral("DATA")}));
    setRequired(TblProgramaPG, contractKeyPlus({QStringLiteral("DATA"), QStringLiteral("NUMORDEM")}));
    setRequired(TblContatoReg, contractKeyPlus({QStringLiteral("CONTATO")}));
    setRequired(TblTribContrato, contractKeyPlus(split("NOTAFISCAL,TRIBUTO,SEQ")));
    setRequired(TblAcoFases, contractKeyPlus({QStringLiteral("NUMERO"), QStringLiteral("DATA")}));
    setRequired(TblPagEmpenho, contractKeyPlus(split("NOTAFISCAL,EMPENHO,DATA")));
    // REGPRODUTO, and REGFORNECE in the next call, are filled from counters when a row is started.
    // If no number could be drawn the column stays empty, and this mark keeps such a row from
    // being saved.
    setRequired(TblProdContrato, contractKeyPlus(split("REGPRODUTO,LICITACAO,CODIGO")));
    setRequired(TblSolicProd, contractKeyPlus(split("REGPRODUTO,REGFORNECE,LICITACAO,CODIGO,DATA")));
    setRequired(TblProtocolo, {QStringLiteral("PROTOCOLO"), kContrato});

    // Calculated fields, declared before the datasets first open.
    declareContractBalanceFields(*tblRegistros);
    // Each declaration has its counterpart in setUpHandlers, which attaches the calculation:
    // declareAmendmentFields goes with calcAmendment, declareManagerFields with
    // installManagerFields. A new calculated field needs both halves, or it exists without
    // anything computing it.
    ContractFields::declareAmendmentFields(*tblAditivos);
    ContractFields::declarePaymentExtraFields(*TblPagamentos);
    ContractFields::declareManagerFields(*tblGestorContrato);
    ContractFields::declareCompositionFields(*tblComposicao);
    ContractFields::declareIndicatorFields(*tblIndicaContrato);
    ContractFields::declareCommitmentNoteFields(*TblNotaEmpenho);
    ContractFields::declareApostilleFields(*TblApostilamento);
    ContractFields::declareShipmentFields(*TblEmbarque);
    ContractFields::declareContactFields(*TblContatoReg);
    ContractFields::declareInvoiceTaxFields(*TblTribContrato);
    ContractFields::declarePhaseFields(*TblAcoFases);
    ContractFields::declareProductLineFields(*TblProdContrato);
    ContractFields::declareRequestFields(*TblSolicProd);

    // Display formats and masks that differ from the defaults of their types.
    tblRegistros->setDisplayFormat(QStringLiteral("ATUALIZADOEM"), QStringLiteral("dd/mm/yyyy HH:mm"));
    tblRegistros->setStamp(QStringLiteral("ATUALIZADOEM"));
    tblRegistros->setDisplayFormat(QStringLiteral("MULTARESC"), kMoneyFormat);
    tblRegistros->setDisplayFormat(QStringLiteral("IRF"), QStringLiteral("#,##0.00"));
    tblAditivos->setDisplayFormat(QStringLiteral("VALOR"), kMoneyFormat);
    TblPagamentos->setDisplayFormat(QStringLiteral("OUTRADEDUCAO"), kMoneyFormat);
    TblReajustes->setDisplayFormat(QStringLiteral("VLORIGINAL"), kMoneyFormat);
    TblReajustes->setDisplayFormat(QStringLiteral("VLATUAL"), kMoneyFormat);
    TblReajustes->setDisplayFormat(QStringLiteral("PERCENTUAL"), QStringLiteral("##0.0000"));
    // INDICE is PERCENTUAL divided by 100, so four decimals show less of it than of the
    // percentage: 5.678 percent gives 0.05678, displayed as 0.0568.
    TblReajustes->setDisplayFormat(QStringLiteral("INDICE"), QStringLiteral("##0.0000"));
    TblTribContrato->setDisplayFormat(QStringLiteral("PERCENTUAL"), QStringLiteral("###0.0"));
    TblTribContrato->setDisplayFormat(QStringLiteral("VALOR"), kMoneyFormat);
    TblEmbarque->setDisplayFormat(QStringLiteral("TAXA"), QStringLiteral("#,##0.000"));
    TblEmbarque->setDisplayFormat(QStringLiteral("VALORTOTAL"), kMoneyFormat);
    // Unit prices show three decimals where other amounts show two, so a price of 0.125 is
    // displayed in full.
    TblProdContrato->setDisplayFormat(QStringLiteral("VALORUNIT"), kUnitValueFormat);
    TblProdContrato->setDisplayFormat(QStringLiteral("VLBASE"), kUnitValueFormat);
    TblSolicProd->setDisplayFormat(QStringLiteral("VALORUNIT"), kUnitValueFormat);
    tblIndicaContrato->setEditMask(QStringLiteral("MESANO"), Formats::inputMask(QStringLiteral("!99/99;1;_")));

    // Labels the grids show.
    tblIndicaContrato->setFieldLabel(QStringLiteral("MESANO"), QStringLiteral("Dia/Mês"));
    TblPagamentos->setFieldLabel(QStringLiteral("PLANOPAG"), QStringLiteral("Plano Contas"));
    TblPagamentos->setFieldLabel(QStringLiteral("MODOUE"), QStringLiteral("Pago por U/E"));
    TblPagamentos->setFieldLabel(QStringLiteral("DESCREVEPLANO"), QStringLiteral("Descrição Plano de Contas"));
    // Column names are plain ASCII and can be char pointers converted with fromLatin1. The labels
    // contain accented letters and are kept as QString, which spares them that conversion.
    const QList<QPair<const char*, QString>> productLabels{
        {"LICITACAO", QStringLiteral("Licitação")},   {"CODIGO", QStringLiteral("Produto")},
        {"VALORUNIT", QStringLiteral("Vl Unitário")}, {"QUANTIDADE", QStringLiteral("Qtdade")},
        {"OBSERVACAO", QStringLiteral("Observações")}, {"DESCRICAO", QStringLiteral("Descrição")},
        {"UNIDADE", QStringLiteral("Unidade")},       {"VLBASE", QStringLiteral("VL base")},
        {"FORNECIDO", QStringLiteral("Qt Fornecida")}, {"SOLICITADO", QStringLiteral("Qt Solicitada")},
        {"VLFORNECIDO", QStringLiteral("Vl Fornecida")}, {"QTRESTAC", QStringLiteral("Qt Resta")},
        {"VLRESTAC", QStringLiteral("Vl Resta")},
    };
    for (const auto& [field, label] : productLabels)
        TblProdContrato->setFieldLabel(QString::fromLatin1(field), label);
    TblProdContrato->setFieldLabel(QStringLiteral("NCM"), QStringLiteral("Código NCM"));
    const QList<QPair<const char*, QString>> requestLabels{
        {"ANO", QStringLiteral("Ano")},
        {"CONTRATO", QStringLiteral("Contrato")},
        {"ENTIDADE", QStringLiteral("Entidade")},
        {"LICITACAO", QStringLiteral("Licitação")},
        {"CODIGO", QStringLiteral("Código")},
        {"DATA", QStringLiteral("Data")},
        {"SOLICITADA", QStringLiteral("Qt Solicitada")},
        {"FORNECIDA", QStringLiteral("Qt Fornecida")},
        {"OBSERVACAO", QStringLiteral("Observação")},
        {"VLSOLICITA", QStringLiteral("Vl Solicitada")},
        {"VLFORNECIDA", QStringLiteral("Vl Fornecida")},
    };
    for (const auto& [field, label] : requestLabels)
        TblSolicProd->setFieldLabel(QString::fromLatin1(field), label);
}

// A beforePost handler settles what happens to the save: Continue lets it proceed with any values
// the handler has set, Abandon drops the pending row. Assigning a handler replaces the one held
// before, so all rules of a dataset for one event belong in a single lambda.
void TDM::setUpHandlers()
{
    using BP = Dataset::BeforePost;

    // ---- before post: defaults, each applied on its own ----------------------------------------
    tblRegistros->beforePost = [](Dataset& d) {
        if (isBlank(d, QStringLiteral("UNIDADENEGOCIO")))
            d.setValue(QStringLiteral("UNIDADENEGOCIO"), QStringLiteral("Não definida"));
        if (isBlank(d, QStringLiteral("ATIVO")))
            d.setValue(QStringLiteral("ATIVO"), 0);
        // The default is the text "1", whereas ATIVO just above gets the number 0; the two columns
        // are filled with different types.
        if (isBlank(d, QStringLiteral("ORIGINAL")))
            d.setValue(QStringLiteral("ORIGINAL"), QStringLiteral("1"));
        // Not guarded by isBlank, unlike the defaults above: the stamp must move forward with each
        // save of a contract.
        d.setValue(QStringLiteral("ATUALIZADOEM"), Clock::now());
        return BP::Continue;
    };
    tblAditivos->beforePost = [](Dataset& d) {
        // ADITIVO is part of the key. The first unnamed amendment of a contract is stored as
        // "N/A"; a second one also becomes "N/A", collides with it and ends in the duplicate
        // message registered below.
        if (isBlank(d, QStringLiteral("ADITIVO")))
            d.setValue(QStringLiteral("ADITIVO"), QStringLiteral("N/A"));
        if (isBlank(d, QStringLiteral("COMPUTADO")))
            d.setValue(QStringLiteral("COMPUTADO"), 0);
        return BP::Continue;
    };
    TblEventos->beforePost = [](Dataset& d) {
        // Date and subject complete the key, so two events saved on one day without a subject both
        // become "N/C" for that date, and the second is refused as a duplicate.
        if (isBlank(d, QStringLiteral("DATA")))
            d.setValue(QStringLiteral("DATA"), Clock::today());
        if (isBlank(d, QStringLiteral("ASSUNTO")))
            d.setValue(QStringLiteral("ASSUNTO"), QStringLiteral("N/C"));
        return BP::Continue;
    };
    // A resource without a name is not stored: the pending row is dropped without a message.
    tblRecursos->beforePost = [](Dataset& d) {
        return isBlank(d, QStringLiteral("RECURSO")) ? BP::Abandon : BP::Continue;
    };
    // INDICE is recomputed from PERCENTUAL, so a value typed into it does not survive the save. A
    // percentage of 12.5 gives 0.125 and a percentage of 0 gives 0, while a blank one clears the
    // index to null.
    TblReajustes->beforePost = [](Dataset& d) {
        if (isBlank(d, QStringLiteral("INDICADOR")))
            d.setValue(QStringLiteral("INDICADOR"), QStringLiteral("N/C"));
        // The index follows the percentage on every save; no percentage, no index.
        d.setValue(QStringLiteral("INDICE"),
                   isBlank(d, QStringLiteral("PERCENTUAL")) ? QVariant() : QVariant(d.asFloat(QStringLiteral("PERCENTUAL")) / 100.0));
        return BP::Continue;
    };
    // A guarantee is identified by the moment of its first save.
    tblGarantias->beforePost = [](Dataset& d) {
        // The blank test keeps the first value on later saves. Without it, editing a guarantee
        // would change a column of its own key.
        if (isBlank(d, QStringLiteral("SEQUENCIA")))
            d.setValue(QStringLiteral("SEQUENCIA"), Clock::now());
        return BP::Continue;
    };
    // The proposed number is a constant 1, not the next free one. A second shipment of the same
    // contract has to be given another number, since NUMERO is part of the key.
    TblEmbarque->onNewRecord = [](Dataset& d) {
        if (isBlank(d, QStringLiteral("NUMERO")))
            d.setValue(QStringLiteral("NUMERO"), 1);
    };
    // Repeats the default at save time for a row whose number was cleared after onNewRecord had
    // filled it.
    TblEmbarque->beforePost = [](Dataset& d) {
        if (isBlank(d, QStringLiteral("NUMERO")))
            d.setValue(QStringLiteral("NUMERO"), 1);
        return BP::Continue;
    };

    // ---- duplicate keys: message, the row dropped, the existing row shown; the error goes on ----
    onDuplicateKey(TblPagamentos, QStringLiteral("Pagamento já cadastrado!"), {QStringLiteral("NOTAFISCAL"), QStringLiteral("SEQ")});
    // The last argument names the columns that lead to the existing row. The contract columns can
    // be left out because these datasets hold the rows of one contract at a time.
    onDuplicateKey(TblProgramaPG, QStringLiteral("Programação já cadastrada!"), {QStringLiteral("DATA"), QStringLiteral("NUMORDEM")});
    onDuplicateKey(TblTribContrato, QStringLiteral("Tributo já cadastrado!"), {QStringLiteral("NOTAFISCAL"), QStringLiteral("TRIBUTO")});
    onDuplicateKey(tblCaminhos, QStringLiteral("Caminho já cadastrado!"), {QStringLiteral("DESCRICAO")});
    onDuplicateKey(TblEventos, QStringLiteral("Evento já cadastrado!"), {QStringLiteral("DATA"), QStringLiteral("ASSUNTO")});
    onDuplicateKey(tblRecursos, QStringLiteral("Recurso já cadastrado!"), {QStringLiteral("RECURSO")});
    onDuplicateKey(tblAditivos, QStringLiteral("Aditivo já cadastrado!"), {QStringLiteral("ADITIVO")});
    // The key is REGPRODUTO, but the existing row is sought by tender and product, the values the
    // user actually repeated. The collision itself is brought about by the beforePost handler in
    // setUpProductLines.
    onDuplicateKey(TblProdContrato, QStringLiteral("Produto já cadastrado para este contrato/licitação!"),
                   {QStringLiteral("LICITACAO"), QStringLiteral("CODIGO")});

    // ---- calculated fields ---------------------------------------------------------------------------
    tblRegistros->onCalcFields = [this](Dataset& d) {
        // Date, connection and consideraBrutoAtual() are read at each calculation, so balances
        // follow the calendar even if the module stays loaded past midnight. Here the pointer is
        // passed on as it is, not dereferenced.
        CalculaSaldoContrato(d, database(), Clock::today(), consideraBrutoAtual());
    };
    installPaymentFields(*TblPagamentos, [this] { return database(); });
    TblDisponiveis->onCalcFields = [](Dataset& d) { calculateAvailabilityRow(d); };
    tblAditivos->onCalcFields = [](Dataset& d) { ContractFields::calcAmendment(d); };
    // The install functions receive this source so that they can ask for the connection when they
    // need it. The calc functions called from plain lambdas get no connection.
    const ContractFields::DatabaseSource connection = [this] { return database(); };
    ContractFields::installManagerFields(*tblGestorContrato, connection);
    ContractFields::installCompositionFields(*tblComposicao, connection);
    // Besides its own row, this calculation is given the contracts dataset, so its result can
    // depend on the state of tblRegistros as well.
    tblIndicaContrato->onCalcFields = [this](Dataset& d) { ContractFields::calcIndicator(d, tblRegistros); };
    TblNotaEmpenho->onCalcFields = [](Dataset& d) { ContractFields::calcCommitmentNote(d); };
    TblApostilamento->onCalcFields = [](Dataset& d) { ContractFields::calcApostille(d); };
    TblEmbarque->onCalcFields = [](Dataset& d) { ContractFields::calcShipment(d); };
    ContractFields::installContactFields(*TblContatoReg, connection);
    TblTribContrato->onCalcFields = [](Dataset& d) { ContractFields::calcInvoiceTax(d); };
    ContractFields::installPhaseFields(*TblAcoFases, connection);
    ContractFields::installProductLineFields(*TblProdContrato, connection);
    TblSolicProd->onCalcFields = [](Dataset& d) { ContractFields::calcRequest(d); };
}

// Adds numbering and duplicate detection for product lines, and numbering for their requests. It
// uses events that setUpHandlers does not assign for these two tables, so neither function
// overwrites the other's handlers.
void TDM::setUpProductLines()
{
    // A new product line takes its number from the settings row's counter, drawn in one statement.
    TblProdContrato->onNewRecord = [this](Dataset& d) {
        // The number is drawn when the line is started, not when it is saved, so a cancelled line
        // leaves a gap in the sequence. If the draw fails, the field is left as it is and the
        // reason is not asked for, as no error pointer is passed.
        if (const std::optional<qint64> n = drawSettingsCounter(database(), QStringLiteral("REGPRODUTO")))
            d.setValue(QStringLiteral("REGPRODUTO"), *n);
    };
    // The same product twice on one contract and tender is a duplicate like a repeated key. The
    // line then takes the number of the line that already holds the product, so that the database
    // refuses it as the duplicate key it is and the usual message, cancel and move follow.
    TblProdContrato->beforePost = [this](Dataset& d) {
        // One matching line is enough to prove the duplicate, hence FIRST 1.
        QString sql = QStringLiteral("SELECT FIRST 1 REGPRODUTO FROM PRODCONTRATO WHERE ANO = ? AND CONTRATO = ? "
                                     "AND ENTIDADE = ? AND LICITACAO = ? AND CODIGO = ?");
        // The values are bound by position and must stay in the order of the question marks above.
        QVariantList values{d.value(kAno), d.value(kContrato), d.value(kEntidade), d.value(QStringLiteral("LICITACAO")),
                            d.value(QStringLiteral("CODIGO"))};
        if (d.state() == Dataset::State::Edit) {
            // A line keeping its contract, tender and product is not checked again.
            bool moved = false;
            // Compares the current values with those the row had before editing. Changing just the
            // quantity leaves moved false and skips the query; changing CODIGO makes it true, and
            // the new product is then checked.
            for (const QString& f : {kAno, kContrato, kEntidade, QStringLiteral("LICITACAO"), QStringLiteral("CODIGO")})
                moved = moved || compareValues(d.value(f), d.oldValue(f)) != 0;
            if (!moved)
                return Dataset::BeforePost::Continue;
            // Leaves out the line being edited, so that it cannot count as its own duplicate. The
            // old number is used because it is the one stored in the database; its value is
            // appended last to match the last placeholder.
            sql += QStringLiteral(" AND REGPRODUTO <> ?");
            values << d.oldValue(QStringLiteral("REGPRODUTO"));
        }
        // In SQL a comparison with null matches nothing, so a line whose tender or product is
        // still empty finds no holder here.
        const QVariant holder = scalar(sql, values);
        if (holder.isValid() && !holder.isNull())
            d.setValue(QStringLiteral("REGPRODUTO"), holder);
        // Continue is returned for a duplicate too. Abandon would drop the row silently, before
        // the database could raise the error that the duplicate message depends on.
        return Dataset::BeforePost::Continue;
    };

    // A new request takes its number from the settings row's counter and today's date; when no
    // number can be drawn it gets neither, and the save then reports the missing number.
    TblSolicProd->onNewRecord = [this](Dataset& d) {
        // As with product lines, the number is used up as soon as the request is started, even if
        // it is never saved.
        const std::optional<qint64> n = drawSettingsCounter(database(), QStringLiteral("REGFORNECE"));
        if (!n)
            return;
        d.setValue(QStringLiteral("REGFORNECE"), *n);
        // A date already present in the new row is kept; today is merely the fallback.
        if (isBlank(d, QStringLiteral("DATA")))
            d.setValue(QStringLiteral("DATA"), Clock::today());
    };
    // A request changes the requested and supplied quantities of its product line.
    auto refreshLines = [this](Dataset&) {
        // A closed dataset is skipped, as it has no displayed rows that could be out of date.
        if (TblProdContrato->isOpen())
            TblProdContrato->refresh();
    };
    // Saving and deleting share one handler, because removing a request alters the totals of its
    // line just as adding or editing one does.
    TblSolicProd->afterPost = refreshLines;
    TblSolicProd->afterDelete = refreshLines;
}
