// Checks the database made from db/schema.sql against an expected table written by hand from the
// description of the contract database: every table with its primary key and its columns, the types of
// the columns that are easiest to get wrong, the generator and the rows every database starts with.

#include "TestDatabase.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// One table of the hand-written list. tableAndPrimaryKey() uses the name and the key,
// tableColumns() the name and the columns. The texts are split at blanks, so where a list runs
// over several literals each one but the last must end in a blank: without it, "UNIDADENEGOCIO"
// and "CRITERIOS" of REGISTRO would fuse into one unknown name.
struct ExpectedTable {
    const char* name;
    // Order counts here, since the key is compared as one joined text. PAGAMENTOS, for example,
    // has SEQ before DATA in its key although its column list names DATA first.
    const char* key;      // primary key columns in order; empty for a table without a key
    // Order doesn't count here, since the names are compared as sets, but a name written twice
    // fails the test.
    const char* columns;  // every column; "NAME1..36" stands for NAME1, NAME2, ... NAME36
};

// clang-format off
const ExpectedTable kTables[] = {
    // The contract and its child tables.
    {"REGISTRO", "ANO CONTRATO ENTIDADE",
     "ANO CONTRATO ENTIDADE TIPO OBJETO DTINICIO DTFINAL ORIGINAL OBSERVACAO ATIVO LOCAL UNIDADENEGOCIO "
     "CRITERIOS CONTATO QUALIFICA DATAALTERA FORMAREM CAMINHOCONTRATO INDETERMINADO INDICADOR MULTARESC LEI "
     "MULTARESCI DESCRFORMA DTAVISO DIASANTES DESCRICAO VLINICIAL PROCESSO2 TOTALCT PGPREVISTO DATACELEBRA "
     "DATAPUBLICA ARQUIVAMENTO NATUREZADESP VLCONTINICIAL MOEDA PREVULTEMBARQ CONSIDERAEMBARQ CONSIDERAAGPG "
     "VALORU VALORI MODALIDADELICITA EDITAL GA NUMEROLICITA ATUALIZADOEM DIABASEPAGTO CONSIDERABRUTO VALOR "
     "CRIT_RENOVA PUB_NUMERO PUB_DATA PUB_PAG"},
    {"ADITIVOS", "ANO CONTRATO ENTIDADE ADITIVO",
     "ANO CONTRATO ENTIDADE ADITIVO DTINICIO DTFINAL DESCRICAO OBSERVACAO DATAALTERA COMPUTADO VLCONTRATUAL "
     "VLADITIVO TIPO VALOR"},
    {"EVENTOS", "ANO CONTRATO ENTIDADE DATA ASSUNTO",
     "ANO CONTRATO ENTIDADE DATA ASSUNTO EVENTO DATAALTERA DTLIMITE REALIZADO"},
    {"PAGAMENTOS", "ANO CONTRATO ENTIDADE NOTAFISCAL SEQ DATA",
     "ANO CONTRATO ENTIDADE NOTAFISCAL DATA VALOR OBSERVA PRAZO PAGTO DATAENTREGA MULTAS DEDUZ1A DEDUZ2A "
     "DEDUZ1V DEDUZ2V ACRESCE1A ACRESCE2A ACRESCE1V ACRESCE2V AGENDADO DATAPROGRAMA NUMORDEM SEQ OUTRADEDUCAO "
     "DESC_OUTRA NUMERORECIBO PLANOPAG MODOUE MEDICAO PERIODODE PERIODOATE"},
    {"BANCO", "ANO CONTRATO ENTIDADE BANCO AGENCIA CONTA",
     "ANO CONTRATO ENTIDADE BANCO AGENCIA CONTA NOME DESCRICAO"},
    {"MULTAS", "ANO CONTRATO ENTIDADE DATA",
     "ANO CONTRATO ENTIDADE DATA OBSERVA VALOR DTPAGA"},
    {"ANALISE", "ANO CONTRATO ENTIDADE DATA",
     "ANO CONTRATO ENTIDADE DATA PTOSFORTES PTOSFRACOS AMEACAS OPORTUNIDADES COMENTARIOS DATAALTERA NOTA"},
    {"PARAMETRIZA", "ANO CONTRATO ENTIDADE",
     "ANO CONTRATO ENTIDADE TERMINOCONTRATO DCONTRATO TERMINOADITIVO DADITIVO LIMITEEVENTO DEVENTO "
     "REAJUSTECONTRATO DREAJUSTE PRAZORECURSO DRECURSO PAGTONF DPAGTO ENTREGANF DENTREGA RESULTADOAVALIA "
     "DAVALIACAO GARANTIAVENCE DGARANTIA DOCUMENTOPENDENTE DDOCUMENTO"},
    {"RECURSOS", "ANO CONTRATO ENTIDADE RECURSO",
     "ANO CONTRATO ENTIDADE RECURSO QUANTIDADE DESCRICAO DATAALTERA DATA RECEBIDO PRAZO LOCAL DTRETIRADA "
     "RESPONSARETIRA UNIDADE DTINSPECAO PROXINSPECAO ALERTAINSP"},
    {"GESTORCONTRATO", "ANO CONTRATO ENTIDADE RESPONSAVEL",
     "ANO CONTRATO ENTIDADE RESPONSAVEL DATAALTERA TIPO DATAUEMAIL TIPOGESTOR PORTARIA DTPORTARIA"},
    {"CHECKLIST", "ANO CONTRATO ENTIDADE DESCRICAO",
     "ANO CONTRATO ENTIDADE STATUS DESCRICAO DATAREAL DATAPREV OBSERVA"},
    {"COMPOSICAO2", "ANO CONTRATO ENTIDADE ITEM",
     "ANO CONTRATO ENTIDADE ITEM UNIDADEGESTORA VALORI VALORA"},
    {"INDICACONTRATO", "ANO CONTRATO ENTIDADE INDICADOR",
     "ANO CONTRATO ENTIDADE INDICADOR MESANO OBSERVA"},
    {"CAMINHOS", "ANO CONTRATO ENTIDADE DESCRICAO",
     "ANO CONTRATO ENTIDADE DESCRICAO CAMINHOLOG"},
    {"NOTAEMPENHO", "ANO CONTRATO ENTIDADE NUMERO",
     "ANO CONTRATO ENTIDADE NUMERO DATA DESCRICAO VALOR UG UGR PTRES FONTE NATUREZADESPESA SUBITEM PI "
     "CONVENIO CONVENIOSN EVENTO OBSERVACAO"},
    {"REGISTRASOLUCAO", "ENTIDADE ANO CONTRATO DATA",
     "ANO CONTRATO ENTIDADE DATA DATADE DATAATE SOLUCAO OBSERVACAO"},
    {"DOCCONTRATO", "ANO CONTRATO ENTIDADE DOCUMENTO",
     "ANO CONTRATO ENTIDADE DOCUMENTO OBSERVA STATUS ENTREGUE"},
    {"APOSTILAMENTO", "ANO CONTRATO ENTIDADE REFERENTE",
     "ANO CONTRATO ENTIDADE REFERENTE DATA NUMERO EMPENHO VALOR OBSERVA STATUS"},
    {"GARANTIAS2", "ANO CONTRATO ENTIDADE SEQUENCIA",
     "ANO CONTRATO ENTIDADE GARANTIAS DTINICIO DTVENCTO REALIZADO VALOR MODALIDADE SEQUENCIA"},
    {"EMBARQUE", "ANO CONTRATO ENTIDADE NUMERO",
     "ANO CONTRATO ENTIDADE NUMERO PREVISTO DATA TAXA FORNECEDOR PRODUTO MOEDA VALOR PRAZO OBSERVACOES PAGTO "
     "PI DI OPERADOR"},
    {"REAJUSTES", "ANO CONTRATO ENTIDADE INDICADOR DATA",
     "ANO CONTRATO ENTIDADE DATA VLORIGINAL PERCENTUAL VLATUAL DESCRICAO DATAALTERA INDICADOR INDICE"},
    {"PROGRAMAPAG", "ANO CONTRATO ENTIDADE DATA NUMORDEM",
     "ANO CONTRATO ENTIDADE DATA OBSERVA VALOR PAGTO NUMORDEM"},
    {"CONTATOREG", "ANO CONTRATO ENTIDADE CONTATO",
     "ANO CONTRATO ENTIDADE CONTATO DATAALTERA"},
    {"TRIBCONTRATO", "ANO CONTRATO ENTIDADE NOTAFISCAL TRIBUTO SEQ",
     "ANO CONTRATO ENTIDADE NOTAFISCAL TRIBUTO OBSERVA PERCENTUAL VALOR BASECALCULO SEQ"},
    {"ACOFASES", "ANO CONTRATO ENTIDADE NUMERO DATA",
     "ANO CONTRATO ENTIDADE NUMERO DATA DESCRICAO"},
    {"PAGEMPENHO", "ANO CONTRATO ENTIDADE NOTAFISCAL EMPENHO DATA",
     "ANO CONTRATO ENTIDADE NOTAFISCAL EMPENHO DATA VALOR"},
    {"PRODCONTRATO", "REGPRODUTO",
     "REGPRODUTO ANO CONTRATO ENTIDADE LICITACAO CODIGO VALORUNIT QUANTIDADE OBSERVACAO"},
    {"SOLICPROD", "REGPRODUTO REGFORNECE",
     "REGPRODUTO REGFORNECE ANO CONTRATO ENTIDADE LICITACAO CODIGO DATA VALORUNIT SOLICITADA FORNECIDA "
     "OBSERVACAO"},
    {"PROTOCOLO", "PROTOCOLO CONTRATO",
     "PROTOCOLO CONTRATO DATA HORA OBSERVACOES"},
    {"RENOVACAO", "ANO CONTRATO ENTIDADE",
     "ANO CONTRATO ENTIDADE"},
    {"ALERTAPAGTO", "",
     "DATA ENTIDADE ANO CONTRATO VALOR UNIDADENEGOCIO"},

    // Entities and their satellites.
    {"ENTIDADE", "ENTIDADE",
     "ENTIDADE DATAALTERA TIPO"},
    {"DADOSENTIDADE", "ENTIDADE",
     "ENTIDADE NOMEFANTASIA CODIGO CNPJCPF IERG ENDERECO BAIRRO CIDADE ESTADO CEP TELEFONE FAX ENDERECOCOBRA "
     "BAIRRCOBRA CIDADECOBRA ESTADOCOBRA CEPCOBRA OBSERVACOES DATAALTERA TIPODOC SITE COMPLEMENTO"},
    {"CONTATOS", "NOME ENTIDADE",
     "NOME FUNCAO TELEFONE FAX CELULAR DTANIVER EMAIL ENDERECO BAIRRO CIDADE ESTADO CEP ENTIDADE ESPOSA "
     "DTANIVESPOSA HOBBY ANIVCASA DATAALTERA RAMAL"},
    {"TRIBENTIDADE", "ENTIDADE TRIBUTO",
     "ENTIDADE TRIBUTO"},
    {"BRINDES", "ENTIDADE CONTATO DATA",
     "ENTIDADE CONTATO DATA DESCRICAO DATAALTERA"},

    // Reference registers.
    {"TIPO", "TIPO", "TIPO DATAALTERA UTILIZAEMBARQUE"},
    {"TIPOENTIDADE", "TIPO", "TIPO"},
    {"TIPOGESTOR", "TIPO", "TIPO"},
    {"MOEDA", "DESCRICAO", "DESCRICAO PLURAL SIMBOLO"},
    {"REMUNERA", "FORMAREM", "FORMAREM"},
    {"TRIBUTOS", "TRIBUTO", "TRIBUTO PERCENTUAL"},
    {"TRIBUTACAO", "TRIBUTACAO", "TRIBUTACAO"},
    {"MODALIDADE", "MODALIDADE", "MODALIDADE"},
    {"NATUREZADESPESA", "NATUREZADESP", "NATUREZADESP CODIGO"},
    {"LOCALIDADES", "LOCALIDADE", "LOCALIDADE"},
    {"INDICADORES", "INDICADOR", "INDICADOR"},
    {"VARIACOES", "DATA INDICADOR", "DATA INDICADOR INDICE"},
    {"DOCUMENTACAO", "DOCUMENTO", "DOCUMENTO"},
    {"ITENSCLIST", "DESCRICAO", "DESCRICAO"},
    {"PROCESSO", "PROCESSO", "PROCESSO"},
    {"PLANOCONTAS", "IDENTIFICA", "IDENTIFICA DESCRICAO"},
    {"EVENTOSPADRAO", "EVENTO", "EVENTO PRAZO AUTOMATICO"},
    {"UNIDADENEGOCIO", "UNIDADE",
     "UNIDADE GERENTE DATAALTERA SEQUENCIA CODIGOUNIDADE SEQAUTOMATICA CNPJCPF IERG ENDERECO BAIRRO CIDADE "
     "ESTADO CEP TELEFONE FAX SITE TIPO EMAILGESTOR ENVIAEMAILGESTOR"},
    {"RESPONSAVEIS", "RESPONSAVEL",
     "RESPONSAVEL FUNCAO UNIDADE DATAALTERA TELEFONE RAMAL EMAIL ENVIAEMAIL DATAUEMAIL FREQEMAIL MATRICULA "
     "CELULAR"},
    {"FASES", "NUMERO", "NUMERO FASE FASEPRECEDE"},
    {"ORDEMFORNECE", "NUMORDEM", "NUMORDEM DATA VALOR"},
    {"PRODUTOS", "CODIGO", "CODIGO DESCRICAO UNIDADE NCM VALORBASE DESCCOMPLETA"},

    // Contract templates and the selected-contracts list.
    {"MINUTAMODELO", "MINUTA", "MINUTA MODELO CAMPO1..36 VALOR1..36 MODIFICADO"},
    {"SELECIONADOS", "ENTIDADE ANO CONTRATO",
     "ENTIDADE ANO CONTRATO UNIDADENEGOCIO INDETERMINADO PROCESSO2"},

    // Users, access and the sent-mail log.
    {"USUARIOS", "NOME SENHA",
     "NOME SENHA TIPO LEITURA AAD AEV ARE ARC APA AMU AVA AGA ANE CAC APR CRS CGS AAP CPR PRC"},
    {"RESTRITO", "USUARIO UNIDADENEGOCIO", "USUARIO UNIDADENEGOCIO"},
    {"EMAILENVIADOS", "DATA EMAIL", "DATA EMAIL TEXTO"},

    // The settings row: found by its old RAZAO, not by a key.
    {"CONFIGURA", "",
     "AVISO1..5 MENSAGEM1..5 SENHA DISPLAY MOVE NAVISO1..5 NDISPLAY CAMINHOBASE IPSERVIDOR RAZAO LOGO "
     "DATAALTERA SENHAINICIO BRINDE HOST PORT USEDID EMAILADMI DATAUEMAIL TEMPOINDICA LEMBRETEINICIO USAEMAIL "
     "ENVIAEMAIL TEXTOEMAIL ANTECEDENF CONSIDERAAGPG FREQUENCIAEMAIL UTILIZAEMBARQUE CONSIDERAEMBARQ PASSWORD "
     "ENVIAEMAILADMIN REQUERAUTENTICA SEGURASSL MASCARAPROCESSO GERAAPOSTILAMENTO ENVIAEMAILGERENTE "
     "DATAUEMAILG MANTEMAVISO VERAVISOINICIO VERNOTAEMPENHO VERABAADICIONAIS VERLICITACAO ASSINATURA "
     "NOMEREDUZIDO TIPOARQENVIA PDFCREATOR SERVEPHP ENVIAANEXO MODOSERVE STATUSENCERRA HOSTPOP PORTPOP "
     "SINCRONIZABASE ENDERECO BAIRRO CIDADE UF CEP CNPJ TELEFONE FILTRARATIVOSINICIO VERFASEPRECEDE "
     "NUMERORECIBO TEXTORECIBO FREQUENCIAADMIN FREQUENCIAGERENTE REGPRODUTO REGFORNECE"},

    // Tenders.
    {"LICITACAO", "NUMERO",
     "NUMERO PARTICIPACAO OBJETO LOCALREALIZA LOCALDIVULGACAO CAMINHOEDITAL DTFINALIZA DATA"},
    {"DATALICITA", "NUMERO LOTE", "NUMERO LOTE DATA HORA OBSERVACAO"},
    {"LOTELICITA", "NUMERO LOTE PRODUTO",
     "NUMERO LOTE PRODUTO UNIDADE QUANTIDADE VALOR DESCRICAO VINCULO INDICE ENTIDADE FORNECIDO"},
    {"LOTEENTIDADE", "VINCULO ENTIDADE NUMERO LOTE PRODUTO",
     "VINCULO ENTIDADE NUMERO LOTE PRODUTO UNIDADE QUANTIDADE VALOR DESCRICAO FORNECIDO QTLICITA INDICE"},
    {"ENTIDADELICITA", "ENTIDADE NUMERO", "ENTIDADE NUMERO OBSERVACAO VINCULO"},
};

// Types are written as in a CREATE TABLE. "BLOB SUB_TYPE 0" is the text blob of the programs (bytes kept
// as stored); "DOUBLE PRECISION" where the description says floating point.
struct ExpectedColumn {
    // Names are in capitals, as Firebird stores names created without quotes. The lookups in the
    // catalogue maps are case-sensitive.
    const char* table;
    const char* column;
    // Must equal the text typeText() builds, character for character: "NUMERIC(18,2)" has no blank
    // after the comma.
    const char* type;
};

// A selection, not the full set: a column absent from this list still has its existence checked
// through kTables, but not its type. A new column in the schema must therefore be added to
// kTables, or tableColumns() reports it as not expected, while a row here is needed only to pin
// down its type.
const ExpectedColumn kColumns[] = {
    {"REGISTRO", "ANO", "INTEGER"},
    {"REGISTRO", "CONTRATO", "VARCHAR(18)"},
    {"REGISTRO", "ENTIDADE", "VARCHAR(100)"},
    {"REGISTRO", "OBJETO", "BLOB SUB_TYPE 0"},
    {"REGISTRO", "ORIGINAL", "VARCHAR(1)"},
    {"REGISTRO", "ATIVO", "INTEGER"},
    {"REGISTRO", "FORMAREM", "VARCHAR(15)"},
    {"REGISTRO", "CAMINHOCONTRATO", "VARCHAR(120)"},
    {"REGISTRO", "INDICADOR", "VARCHAR(20)"},
    {"REGISTRO", "MULTARESC", "DOUBLE PRECISION"},
    {"REGISTRO", "LEI", "VARCHAR(40)"},
    {"REGISTRO", "VLINICIAL", "NUMERIC(18,2)"},
    {"REGISTRO", "PROCESSO2", "VARCHAR(25)"},
    {"REGISTRO", "TOTALCT", "NUMERIC(18,2)"},
    {"REGISTRO", "VLCONTINICIAL", "NUMERIC(18,2)"},
    {"REGISTRO", "MODALIDADELICITA", "VARCHAR(25)"},
    {"REGISTRO", "ATUALIZADOEM", "TIMESTAMP"},
    {"REGISTRO", "VALOR", "DOUBLE PRECISION"},
    {"REGISTRO", "CRIT_RENOVA", "BLOB SUB_TYPE 0"},
    {"REGISTRO", "PUB_PAG", "VARCHAR(10)"},

    {"ADITIVOS", "ADITIVO", "VARCHAR(11)"},
    {"ADITIVOS", "DESCRICAO", "BLOB SUB_TYPE 0"},
    {"ADITIVOS", "COMPUTADO", "INTEGER"},
    {"ADITIVOS", "VLADITIVO", "NUMERIC(18,2)"},
    {"ADITIVOS", "VALOR", "DOUBLE PRECISION"},

    {"EVENTOS", "DATA", "DATE"},
    {"EVENTOS", "ASSUNTO", "VARCHAR(50)"},
    {"EVENTOS", "EVENTO", "BLOB SUB_TYPE 0"},

    {"PAGAMENTOS", "NOTAFISCAL", "VARCHAR(10)"},
    {"PAGAMENTOS", "VALOR", "NUMERIC(18,2)"},
    {"PAGAMENTOS", "MULTAS", "NUMERIC(18,2)"},
    {"PAGAMENTOS", "DEDUZ2A", "VARCHAR(40)"},
    {"PAGAMENTOS", "ACRESCE2V", "NUMERIC(18,2)"},
    {"PAGAMENTOS", "NUMORDEM", "VARCHAR(10)"},
    {"PAGAMENTOS", "SEQ", "INTEGER"},
    {"PAGAMENTOS", "OUTRADEDUCAO", "DOUBLE PRECISION"},
    {"PAGAMENTOS", "PLANOPAG", "VARCHAR(20)"},
    {"PAGAMENTOS", "MEDICAO", "VARCHAR(50)"},
    {"PAGAMENTOS", "PERIODOATE", "DATE"},

    {"BANCO", "BANCO", "VARCHAR(3)"},
    {"BANCO", "AGENCIA", "VARCHAR(10)"},
    {"BANCO", "CONTA", "VARCHAR(18)"},
    {"BANCO", "NOME", "VARCHAR(30)"},
    {"BANCO", "DESCRICAO", "VARCHAR(120)"},

    {"MULTAS", "OBSERVA", "BLOB SUB_TYPE 0"},
    {"MULTAS", "VALOR", "NUMERIC(18,2)"},

    {"ANALISE", "OPORTUNIDADES", "BLOB SUB_TYPE 0"},
    {"ANALISE", "NOTA", "NUMERIC(9,2)"},

    {"PARAMETRIZA", "RESULTADOAVALIA", "VARCHAR(1)"},
    {"PARAMETRIZA", "DOCUMENTOPENDENTE", "VARCHAR(1)"},
    {"PARAMETRIZA", "DDOCUMENTO", "DATE"},

    {"RECURSOS", "RECURSO", "VARCHAR(50)"},
    {"RECURSOS", "QUANTIDADE", "INTEGER"},
    {"RECURSOS", "UNIDADE", "VARCHAR(3)"},
    {"RECURSOS", "PROXINSPECAO", "DATE"},
    {"RECURSOS", "ALERTAINSP", "VARCHAR(1)"},

    {"GESTORCONTRATO", "TIPO", "VARCHAR(1)"},
    {"GESTORCONTRATO", "TIPOGESTOR", "VARCHAR(50)"},
    {"GESTORCONTRATO", "PORTARIA", "VARCHAR(30)"},

    {"CHECKLIST", "STATUS", "VARCHAR(1)"},
    {"CHECKLIST", "DESCRICAO", "VARCHAR(150)"},

    {"COMPOSICAO2", "ITEM", "VARCHAR(50)"},
    {"COMPOSICAO2", "VALORA", "NUMERIC(18,2)"},

    {"INDICACONTRATO", "INDICADOR", "VARCHAR(20)"},
    {"INDICACONTRATO", "MESANO", "VARCHAR(5)"},

    {"CAMINHOS", "DESCRICAO", "VARCHAR(50)"},
    {"CAMINHOS", "CAMINHOLOG", "BLOB SUB_TYPE 0"},

    {"NOTAEMPENHO", "VALOR", "NUMERIC(18,2)"},
    {"NOTAEMPENHO", "PTRES", "VARCHAR(9)"},
    {"NOTAEMPENHO", "FONTE", "VARCHAR(10)"},
    {"NOTAEMPENHO", "SUBITEM", "VARCHAR(3)"},
    {"NOTAEMPENHO", "PI", "VARCHAR(11)"},
    {"NOTAEMPENHO", "EVENTO", "VARCHAR(10)"},

    {"REGISTRASOLUCAO", "DATAATE", "DATE"},
    {"REGISTRASOLUCAO", "SOLUCAO", "VARCHAR(50)"},

    {"DOCCONTRATO", "DOCUMENTO", "VARCHAR(50)"},
    {"DOCCONTRATO", "ENTREGUE", "DATE"},

    {"APOSTILAMENTO", "REFERENTE", "VARCHAR(4)"},
    {"APOSTILAMENTO", "EMPENHO", "VARCHAR(20)"},
    {"APOSTILAMENTO", "STATUS", "VARCHAR(1)"},

    {"GARANTIAS2", "GARANTIAS", "BLOB SUB_TYPE 0"},
    {"GARANTIAS2", "VALOR", "NUMERIC(18,2)"},
    {"GARANTIAS2", "SEQUENCIA", "TIMESTAMP"},

    {"EMBARQUE", "NUMERO", "INTEGER"},
    {"EMBARQUE", "TAXA", "NUMERIC(9,3)"},
    {"EMBARQUE", "PRODUTO", "BLOB SUB_TYPE 0"},
    {"EMBARQUE", "PI", "VARCHAR(15)"},
    {"EMBARQUE", "DI", "VARCHAR(15)"},

    {"REAJUSTES", "VLORIGINAL", "DOUBLE PRECISION"},
    {"REAJUSTES", "PERCENTUAL", "DOUBLE PRECISION"},
    {"REAJUSTES", "VLATUAL", "DOUBLE PRECISION"},
    {"REAJUSTES", "INDICADOR", "VARCHAR(20)"},
    {"REAJUSTES", "INDICE", "DOUBLE PRECISION"},

    {"PROGRAMAPAG", "VALOR", "NUMERIC(18,2)"},
    {"PROGRAMAPAG", "NUMORDEM", "VARCHAR(10)"},

    {"CONTATOREG", "CONTATO", "VARCHAR(50)"},

    {"TRIBCONTRATO", "TRIBUTO", "VARCHAR(50)"},
    {"TRIBCONTRATO", "PERCENTUAL", "NUMERIC(9,3)"},
    {"TRIBCONTRATO", "VALOR", "DOUBLE PRECISION"},
    {"TRIBCONTRATO", "BASECALCULO", "NUMERIC(18,2)"},
    {"TRIBCONTRATO", "SEQ", "INTEGER"},

    {"ACOFASES", "NUMERO", "INTEGER"},
    {"ACOFASES", "DATA", "DATE"},

    {"PAGEMPENHO", "EMPENHO", "VARCHAR(20)"},
    {"PAGEMPENHO", "VALOR", "NUMERIC(18,2)"},

    {"PRODCONTRATO", "REGPRODUTO", "INTEGER"},
    {"PRODCONTRATO", "LICITACAO", "VARCHAR(20)"},
    {"PRODCONTRATO", "CODIGO", "VARCHAR(20)"},
    {"PRODCONTRATO", "VALORUNIT", "NUMERIC(18,3)"},
    {"PRODCONTRATO", "QUANTIDADE", "NUMERIC(18,3)"},

    {"SOLICPROD", "REGFORNECE", "INTEGER"},
    {"SOLICPROD", "SOLICITADA", "NUMERIC(18,3)"},
    {"SOLICPROD", "FORNECIDA", "NUMERIC(18,3)"},
    {"SOLICPROD", "OBSERVACAO", "VARCHAR(80)"},

    {"PROTOCOLO", "PROTOCOLO", "INTEGER"},
    {"PROTOCOLO", "HORA", "TIME"},
    {"PROTOCOLO", "OBSERVACOES", "BLOB SUB_TYPE 0"},

    {"RENOVACAO", "ANO", "INTEGER"},
    {"RENOVACAO", "CONTRATO", "VARCHAR(18)"},
    {"RENOVACAO", "ENTIDADE", "VARCHAR(100)"},

    {"ALERTAPAGTO", "DATA", "DATE"},
    {"ALERTAPAGTO", "ENTIDADE", "VARCHAR(100)"},
    {"ALERTAPAGTO", "VALOR", "NUMERIC(18,2)"},
    {"ALERTAPAGTO", "UNIDADENEGOCIO", "VARCHAR(50)"},

    {"ENTIDADE", "ENTIDADE", "VARCHAR(100)"},
    {"ENTIDADE", "TIPO", "VARCHAR(30)"},

    {"DADOSENTIDADE", "CODIGO", "VARCHAR(8)"},
    {"DADOSENTIDADE", "ENDERECO", "VARCHAR(80)"},
    {"DADOSENTIDADE", "ENDERECOCOBRA", "VARCHAR(50)"},
    {"DADOSENTIDADE", "CEPCOBRA", "VARCHAR(9)"},
    {"DADOSENTIDADE", "TIPODOC", "VARCHAR(50)"},
    {"DADOSENTIDADE", "SITE", "VARCHAR(120)"},

    {"CONTATOS", "EMAIL", "VARCHAR(80)"},
    {"CONTATOS", "ENDERECO", "VARCHAR(50)"},
    {"CONTATOS", "ANIVCASA", "DATE"},
    {"CONTATOS", "RAMAL", "VARCHAR(6)"},

    {"TRIBENTIDADE", "ENTIDADE", "VARCHAR(100)"},
    {"TRIBENTIDADE", "TRIBUTO", "VARCHAR(50)"},

    {"BRINDES", "CONTATO", "VARCHAR(50)"},
    {"BRINDES", "DESCRICAO", "VARCHAR(50)"},

    {"TIPO", "TIPO", "VARCHAR(50)"},
    {"TIPO", "UTILIZAEMBARQUE", "VARCHAR(1)"},
    {"TIPOENTIDADE", "TIPO", "VARCHAR(30)"},
    {"TIPOGESTOR", "TIPO", "VARCHAR(50)"},
    {"MOEDA", "DESCRICAO", "VARCHAR(20)"},
    {"MOEDA", "PLURAL", "VARCHAR(20)"},
    {"MOEDA", "SIMBOLO", "VARCHAR(4)"},
    {"REMUNERA", "FORMAREM", "VARCHAR(15)"},
    {"TRIBUTOS", "PERCENTUAL", "DOUBLE PRECISION"},
    {"TRIBUTACAO", "TRIBUTACAO", "VARCHAR(50)"},
    {"MODALIDADE", "MODALIDADE", "VARCHAR(50)"},
    {"NATUREZADESPESA", "NATUREZADESP", "VARCHAR(50)"},
    {"NATUREZADESPESA", "CODIGO", "VARCHAR(6)"},
    {"LOCALIDADES", "LOCALIDADE", "VARCHAR(50)"},
    {"INDICADORES", "INDICADOR", "VARCHAR(20)"},
    {"VARIACOES", "DATA", "DATE"},
    {"VARIACOES", "INDICE", "DOUBLE PRECISION"},
    {"DOCUMENTACAO", "DOCUMENTO", "VARCHAR(50)"},
    {"ITENSCLIST", "DESCRICAO", "VARCHAR(150)"},
    {"PROCESSO", "PROCESSO", "VARCHAR(25)"},
    {"PLANOCONTAS", "IDENTIFICA", "VARCHAR(20)"},
    {"PLANOCONTAS", "DESCRICAO", "VARCHAR(60)"},
    {"EVENTOSPADRAO", "EVENTO", "VARCHAR(50)"},
    {"EVENTOSPADRAO", "PRAZO", "INTEGER"},

    {"UNIDADENEGOCIO", "SEQUENCIA", "INTEGER"},
    {"UNIDADENEGOCIO", "CODIGOUNIDADE", "VARCHAR(9)"},
    {"UNIDADENEGOCIO", "SITE", "VARCHAR(160)"},
    {"UNIDADENEGOCIO", "TIPO", "VARCHAR(30)"},
    {"UNIDADENEGOCIO", "EMAILGESTOR", "VARCHAR(120)"},

    {"RESPONSAVEIS", "RAMAL", "VARCHAR(6)"},
    {"RESPONSAVEIS", "EMAIL", "VARCHAR(80)"},
    {"RESPONSAVEIS", "FREQEMAIL", "INTEGER"},
    {"RESPONSAVEIS", "MATRICULA", "VARCHAR(15)"},

    {"FASES", "NUMERO", "INTEGER"},
    {"FASES", "FASE", "VARCHAR(30)"},
    {"FASES", "FASEPRECEDE", "INTEGER"},

    {"ORDEMFORNECE", "NUMORDEM", "VARCHAR(10)"},
    {"ORDEMFORNECE", "VALOR", "NUMERIC(18,2)"},

    {"PRODUTOS", "CODIGO", "VARCHAR(20)"},
    {"PRODUTOS", "DESCRICAO", "VARCHAR(120)"},
    {"PRODUTOS", "UNIDADE", "VARCHAR(8)"},
    {"PRODUTOS", "VALORBASE", "NUMERIC(18,2)"},
    {"PRODUTOS", "DESCCOMPLETA", "BLOB SUB_TYPE 0"},

    {"MINUTAMODELO", "MINUTA", "VARCHAR(100)"},
    {"MINUTAMODELO", "MODELO", "BLOB SUB_TYPE 0"},
    {"MINUTAMODELO", "CAMPO1", "VARCHAR(60)"},
    {"MINUTAMODELO", "VALOR36", "VARCHAR(60)"},
    {"MINUTAMODELO", "MODIFICADO", "BLOB SUB_TYPE 0"},

    {"SELECIONADOS", "UNIDADENEGOCIO", "VARCHAR(50)"},
    {"SELECIONADOS", "INDETERMINADO", "VARCHAR(1)"},
    {"SELECIONADOS", "PROCESSO2", "VARCHAR(25)"},

    // SENHA holds a salted password hash, wider than a typed password.
    {"USUARIOS", "NOME", "VARCHAR(30)"},
    {"USUARIOS", "SENHA", "VARCHAR(200)"},
    {"USUARIOS", "TIPO", "VARCHAR(1)"},
    {"USUARIOS", "PRC", "VARCHAR(1)"},
    {"RESTRITO", "USUARIO", "VARCHAR(30)"},
    {"RESTRITO", "UNIDADENEGOCIO", "VARCHAR(50)"},
    {"EMAILENVIADOS", "DATA", "TIMESTAMP"},
    {"EMAILENVIADOS", "EMAIL", "VARCHAR(120)"},
    {"EMAILENVIADOS", "TEXTO", "BLOB SUB_TYPE 0"},

    {"CONFIGURA", "MENSAGEM5", "VARCHAR(80)"},
    {"CONFIGURA", "SENHA", "VARCHAR(8)"},
    {"CONFIGURA", "IPSERVIDOR", "VARCHAR(15)"},
    {"CONFIGURA", "RAZAO", "VARCHAR(80)"},
    {"CONFIGURA", "LOGO", "BLOB SUB_TYPE 0"},  // the picture's bytes, kept untouched
    {"CONFIGURA", "PORT", "INTEGER"},
    {"CONFIGURA", "TEXTOEMAIL", "BLOB SUB_TYPE 0"},
    {"CONFIGURA", "PASSWORD", "VARCHAR(20)"},
    {"CONFIGURA", "MASCARAPROCESSO", "VARCHAR(25)"},
    {"CONFIGURA", "MANTEMAVISO", "INTEGER"},
    {"CONFIGURA", "NOMEREDUZIDO", "VARCHAR(20)"},
    {"CONFIGURA", "SERVEPHP", "VARCHAR(180)"},
    {"CONFIGURA", "MODOSERVE", "VARCHAR(4)"},
    {"CONFIGURA", "BAIRRO", "VARCHAR(50)"},
    {"CONFIGURA", "TELEFONE", "VARCHAR(20)"},
    {"CONFIGURA", "TEXTORECIBO", "BLOB SUB_TYPE 0"},
    {"CONFIGURA", "REGFORNECE", "INTEGER"},

    {"LICITACAO", "PARTICIPACAO", "BLOB SUB_TYPE 0"},
    {"LICITACAO", "CAMINHOEDITAL", "VARCHAR(180)"},
    {"DATALICITA", "LOTE", "VARCHAR(10)"},
    {"DATALICITA", "HORA", "TIME"},
    {"LOTELICITA", "PRODUTO", "VARCHAR(120)"},
    {"LOTELICITA", "UNIDADE", "VARCHAR(8)"},
    {"LOTELICITA", "QUANTIDADE", "NUMERIC(18,2)"},
    {"LOTELICITA", "FORNECIDO", "NUMERIC(18,2)"},
    {"LOTEENTIDADE", "VINCULO", "INTEGER"},
    {"LOTEENTIDADE", "VALOR", "NUMERIC(18,2)"},
    {"LOTEENTIDADE", "QTLICITA", "NUMERIC(18,2)"},
    {"ENTIDADELICITA", "OBSERVACAO", "BLOB SUB_TYPE 0"},
    {"ENTIDADELICITA", "VINCULO", "INTEGER"},
};
// clang-format on

QStringList words(const char* text)
{
    // Skipping empty parts turns "" into an empty list instead of a list with one empty name. That
    // is what lets the empty keys of CONFIGURA and ALERTAPAGTO mean "no primary key". It also
    // makes doubled or trailing blanks harmless.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// "NAME1..36" stands for NAME1 to NAME36.
QStringList expandColumns(const char* text)
{
    // The first group takes capitals and underscores only, so it stops before the 1, and the
    // second takes the upper bound: "CAMPO1..36" gives "CAMPO" and "36". A range must start at 1,
    // because any other start fails to match and is kept as a plain name. The expression is static
    // so that it is built once, not for each table.
    static const QRegularExpression range(QStringLiteral("^([A-Z_]+)1\\.\\.(\\d+)$"));
    QStringList out;
    for (const QString& word : words(text)) {
        const QRegularExpressionMatch m = range.match(word);
        if (!m.hasMatch()) {
            // Ordinary names pass through unchanged, including those that end in a digit, such as
            // PROCESSO2 or GARANTIAS2, because they lack the two dots.
            out << word;
            continue;
        }
        // The upper bound is included. For MINUTAMODELO the two ranges give 36 names each, which
        // with MINUTA, MODELO and MODIFICADO makes 75 columns.
        for (int i = 1; i <= m.captured(2).toInt(); ++i)
            out << m.captured(1) + QString::number(i);
    }
    return out;
}

// The type of a column as a CREATE TABLE would write it, from its RDB$FIELDS row.
QString typeText(int type, int subType, int charLength, int precision, int scale)
{
    // Firebird keeps these NUMERIC and DECIMAL columns as scaled integers of 2, 4 or 8 bytes,
    // under the same type codes as SMALLINT (7), INTEGER (8) and BIGINT (16). The code alone
    // therefore can't tell an amount from a plain integer.
    const bool exact = type == 7 || type == 8 || type == 16;
    // Sub type 1 is NUMERIC and 2 is DECIMAL. A negative scale also marks a decimal column when
    // the sub type doesn't say so, and the sub type catches one with no decimals, whose scale is
    // 0. The scale is stored negated: type 16, sub type 1, precision 18 and scale -2 give
    // "NUMERIC(18,2)". This must come before the switch, which would call that same column BIGINT.
    if (exact && (subType == 1 || subType == 2 || scale < 0))
        return QStringLiteral("%1(%2,%3)")
            .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(precision)
            .arg(-scale);
    // Integers get here only when they have no decimal sub type and no scale. The numbers are the
    // codes Firebird stores in RDB$FIELD_TYPE.
    switch (type) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 16: return QStringLiteral("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    case 23: return QStringLiteral("BOOLEAN");
    case 14: return QStringLiteral("CHAR(%1)").arg(charLength);
    // The length is in characters, not bytes, so the text stays as declared even under a character
    // set that takes several bytes for one character.
    case 37: return QStringLiteral("VARCHAR(%1)").arg(charLength);
    // The sub type is part of the text because it matters: a column declared as a text blob comes
    // out as "BLOB SUB_TYPE 1" and fails against the 0 expected in kColumns.
    case 261: return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    // An unlisted code gives a text that equals no expected type, so the test fails and its
    // message shows the code.
    default: return QStringLiteral("type %1").arg(type);
    }
}

// Joining the names lets a failed comparison print both lists in full, where comparing the lists
// themselves would report only the first difference. The "(none)" keeps an empty list visible in
// the message.
QString listText(const QStringList& names)
{
    return names.isEmpty() ? QStringLiteral("(none)") : names.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs initTestCase() first, and the other tests don't run if it fails. It reads the
// catalogue once into the three containers below, and the tests on tables, keys and column types
// then only look names up there. The later tests query the database directly, because they check
// rows, the generator and a constraint. Each function ending in _data supplies the rows for the
// test of the same name and needs no database.
class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tableAndPrimaryKey_data();
    void tableAndPrimaryKey();
    void tableColumns_data();
    void tableColumns();
    void columnType_data();
    void columnType();
    void lineNumberGenerator();
    void reservedPhases_data();
    void reservedPhases();
    void oneSettingsRow();
    void oneLinePerProductOfAContract();

private:
    TestDatabase m_copy;  // the checks only read, so one copy serves them all
    // Declared after m_copy, so this handle is destroyed before the copy it was obtained from.
    QSqlDatabase m_db;
    // Names of the user's tables only; system tables and views are left out by the query that
    // fills it.
    QSet<QString> m_tables;
    // A table without a primary key has no entry. value() then returns an empty list, which
    // matches the empty key in kTables.
    QHash<QString, QStringList> m_keys;                     // table -> key columns in order
    QHash<QString, QHash<QString, QString>> m_columnTypes;  // table -> column -> type text
};

// Loads the catalogue in three passes: tables, key columns, column types. Every check returns from
// the function on failure, so a pass that fails stops the run here instead of leaving half-filled
// maps for the other tests to misread.
void TestSchema::initTestCase()
{
    // No connection has been tried yet, so there is no database error to show; the template's path
    // is the useful hint.
    QVERIFY2(m_copy.isValid(), qPrintable(TestDatabase::templatePath()));
    QString error;
    m_db = m_copy.connect(&error);
    QVERIFY2(m_db.isOpen(), qPrintable(error));

    // One query object serves all three passes. Each exec() drops the previous result, so each
    // loop has to finish before the next statement runs.
    QSqlQuery q(m_db);
    // Catalogue names are padded with blanks to a fixed width, and without TRIM they would never
    // equal the names in kTables. A null system flag counts as 0, a user's object, and a null
    // RDB$VIEW_BLR keeps tables and drops views.
    QVERIFY2(q.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")),
             qPrintable(q.lastError().text()));
    while (q.next())
        m_tables.insert(q.value(0).toString());

    // The constraint leads to its index, and the segments of the index are the key columns.
    // Ordering by position within each table matters, because the loop below appends names in the
    // order they arrive and the tests compare that order.
    QVERIFY2(q.exec(QStringLiteral(
                 "SELECT TRIM(rc.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME) "
                 "FROM RDB$RELATION_CONSTRAINTS rc "
                 "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
                 "WHERE rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                 "ORDER BY rc.RDB$RELATION_NAME, s.RDB$FIELD_POSITION")),
             qPrintable(q.lastError().text()));
    // The first column of a table creates its empty list through operator[], and later ones are
    // appended. BANCO ends up as ANO, CONTRATO, ENTIDADE, BANCO, AGENCIA, CONTA.
    while (q.next())
        m_keys[q.value(0).toString()] << q.value(1).toString();

    // A column's type isn't in RDB$RELATION_FIELDS but in the RDB$FIELDS row named by its field
    // source, which Firebird creates by itself when a column is declared without a domain. Views
    // aren't filtered out here as they are in the first pass; that adds entries to the map, but
    // the tests ask only for names from the expected lists.
    QVERIFY2(q.exec(QStringLiteral(
                 "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                 "f.RDB$FIELD_SUB_TYPE, f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE "
                 "FROM RDB$RELATION_FIELDS rf "
                 "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                 "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                 "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0")),
             qPrintable(q.lastError().text()));
    while (q.next()) {
        // Values that don't apply to a type are null in the catalogue, and toInt() turns null into
        // 0, which typeText() takes as "no sub type" or "no scale". For REGISTRO.VLINICIAL the
        // five numbers are 16, 1, 0, 18 and -2, stored as "NUMERIC(18,2)".
        m_columnTypes[q.value(0).toString()][q.value(1).toString()] =
            typeText(q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt(),
                     q.value(6).toInt());
    }
}

void TestSchema::tableAndPrimaryKey_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("key");
    // The table name is also the tag of the row, so one table can be run alone from the command
    // line. Only tables listed in kTables are checked, so a new table needs a row there.
    for (const ExpectedTable& t : kTables)
        QTest::newRow(t.name) << QString::fromLatin1(t.name) << words(t.key);
}

void TestSchema::tableAndPrimaryKey()
{
    QFETCH(QString, table);
    QFETCH(QStringList, key);
    // Checked before the key, because a missing table would otherwise look like a table without a
    // key, and for CONFIGURA or ALERTAPAGTO that would even pass.
    QVERIFY2(m_tables.contains(table), qPrintable(table + QStringLiteral(" is missing")));
    QCOMPARE(listText(m_keys.value(table)), listText(key));
}

void TestSchema::tableColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Ranges are expanded here, so the test itself sees only full column names.
    for (const ExpectedTable& t : kTables)
        QTest::newRow(t.name) << QString::fromLatin1(t.name) << expandColumns(t.columns);
}

void TestSchema::tableColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    // A missing table already fails in tableAndPrimaryKey(). Skipping avoids a second failure that
    // would list every one of its columns as missing.
    if (!m_tables.contains(table))
        QSKIP("table missing (reported by tableAndPrimaryKey)");

    // The keys are held in a named list because the set is built from a pair of iterators, and
    // both must belong to the same list. Two separate calls to keys() would give iterators into
    // two different temporaries.
    const QList<QString> actualList = m_columnTypes.value(table).keys();
    const QSet<QString> actual(actualList.cbegin(), actualList.cend());
    const QSet<QString> expected(columns.cbegin(), columns.cend());
    // A set drops repeats, so a name written twice makes it smaller than the list. This catches a
    // slip in kTables that the set comparison below couldn't see.
    QCOMPARE(expected.size(), columns.size());  // the expected list itself names no column twice

    // Both directions are worked out before anything is reported. If the database had OBSERVA
    // where the list says OBSERVACAO, the message would show OBSERVACAO as missing and OBSERVA as
    // not expected, which points to a renamed column.
    QStringList missing = (expected - actual).values();
    QStringList unexpected = (actual - expected).values();
    // A QSet has no fixed order, so sorting keeps the message the same from run to run.
    missing.sort();
    unexpected.sort();
    QVERIFY2(missing.isEmpty() && unexpected.isEmpty(),
             qPrintable(QStringLiteral("missing: %1; not expected: %2").arg(listText(missing), listText(unexpected))));
}

void TestSchema::columnType_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    for (const ExpectedColumn& c : kColumns) {
        // The table name alone would repeat for every column of that table. "REGISTRO.ANO" and the
        // like tell the rows apart in the report.
        const QString tag = QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column));
        QTest::newRow(qPrintable(tag)) << QString::fromLatin1(c.table) << QString::fromLatin1(c.column)
                                       << QString::fromLatin1(c.type);
    }
}

void TestSchema::columnType()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    // value() gives an empty map for an unknown table, so a missing table and a missing column
    // both end in the "is missing" message below, not in a comparison with an empty type.
    const QHash<QString, QString> columns = m_columnTypes.value(table);
    QVERIFY2(columns.contains(column), qPrintable(table + QLatin1Char('.') + column + QStringLiteral(" is missing")));
    // The whole text is compared, so a changed length or scale fails too: VARCHAR(50) isn't
    // accepted where VARCHAR(30) is expected.
    QCOMPARE(columns.value(column), type);
}

void TestSchema::lineNumberGenerator()
{
    // The contract filter list resets the generator to 0 and numbers its rows with GEN_ID(..., 1).
    QSqlQuery q(m_db);
    // The catalogue is asked first, so a missing generator fails as 0 against 1 instead of as an
    // SQL error in the statements that follow.
    QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS "
                                   "WHERE RDB$GENERATOR_NAME = 'NUMERO_DA_LINHA'")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);

    // Setting the generator first makes the result independent of its earlier value. GEN_ID adds
    // the step and returns the new value, so 0 and a step of 1 must give 1, the first line number.
    // The shared copy keeps the changed value, which no other test here reads.
    QVERIFY2(q.exec(QStringLiteral("SET GENERATOR NUMERO_DA_LINHA TO 0")), qPrintable(q.lastError().text()));
    // RDB$DATABASE has exactly one row, so the generator is stepped once; a table with more rows
    // would step it once for each.
    QVERIFY2(q.exec(QStringLiteral("SELECT GEN_ID(NUMERO_DA_LINHA, 1) FROM RDB$DATABASE")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(), 1LL);
}

void TestSchema::reservedPhases_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("fase");  // empty: any name will do, as long as there is one
    // The contract filter starts on the phase named "Contrato ATIVO" and finds its number by that name;
    // the phases register adds 999 as "Contrato SUSPENSO" when it is missing.
    QTest::newRow("0 active") << 0 << QStringLiteral("Contrato ATIVO");
    // The empty name tells reservedPhases() to ask only that phase 1 exists and has some name,
    // while the other two must match their text exactly.
    QTest::newRow("1 closed") << 1 << QString();
    QTest::newRow("999 suspended") << 999 << QStringLiteral("Contrato SUSPENSO");
}

void TestSchema::reservedPhases()
{
    QFETCH(int, numero);
    QFETCH(QString, fase);
    QSqlQuery q(m_db);
    // NUMERO is the primary key of FASES, so at most one row comes back and a single next() is
    // enough.
    q.prepare(QStringLiteral("SELECT FASE FROM FASES WHERE NUMERO = ?"));
    q.addBindValue(numero);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY2(q.next(), "phase row missing");
    const QString name = q.value(0).toString();
    // Blanks alone don't count as a name. A null FASE reads as an empty string and fails here as
    // well.
    if (fase.isEmpty())
        QVERIFY2(!name.trimmed().isEmpty(), "phase has no name");
    else
        QCOMPARE(name, fase);
}

void TestSchema::oneSettingsRow()
{
    QSqlQuery q(m_db);
    // An aggregate without GROUP BY returns one row even for an empty table, so next() succeeds
    // and the count does the checking. Once the count is known to be 1, MIN(RAZAO) is simply the
    // value of that row, and it is null when the row has none.
    QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*), MIN(RAZAO) FROM CONFIGURA")), qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // The settings are saved by "... where RAZAO = <old RAZAO>": a row without a name could never be saved.
    QVERIFY2(!q.value(1).isNull() && !q.value(1).toString().isEmpty(), "the settings row has no RAZAO");
}

// Checks that a product can stand only once for the same contract and tender. Three inserts that
// must be accepted come first, because the fourth means nothing without them: a refusal could
// otherwise come from any other error.
void TestSchema::oneLinePerProductOfAContract()
{
    // A fresh copy: this check writes.
    TestDatabase db;
    // ANO, CONTRATO and ENTIDADE are fixed, so all rows belong to one contract. The three
    // placeholders take REGPRODUTO, LICITACAO and CODIGO in that order.
    const QString insert = QStringLiteral(
        "INSERT INTO PRODCONTRATO (REGPRODUTO, ANO, CONTRATO, ENTIDADE, LICITACAO, CODIGO) VALUES (?, 2026, '1', 'E', ?, ?)");
    QVERIFY(db.exec(insert, {1, QStringLiteral("L1"), QStringLiteral("P1")}));
    // Shares the tender L1 with the first row but not the product, and the next insert shares the
    // product P1 but not the tender. Both must pass, which shows that neither value has to be
    // unique on its own within the contract.
    QVERIFY(db.exec(insert, {2, QStringLiteral("L1"), QStringLiteral("P2")}));
    QVERIFY(db.exec(insert, {3, QStringLiteral("L2"), QStringLiteral("P1")}));
    // Must come before the insert that is meant to fail. It keeps the expected warning out of the
    // log, and Qt Test also fails the test if no matching message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SQL failed")));
    // Repeats L1 and P1 of the first row under a new REGPRODUTO. The primary key is REGPRODUTO
    // alone and 4 is unused, so the refusal has to come from a separate rule on the contract,
    // LICITACAO and CODIGO.
    QVERIFY(!db.exec(insert, {4, QStringLiteral("L1"), QStringLiteral("P1")}));
}

// No window is opened, so this main creates a core application only and the test runs on a machine
// without a display.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
