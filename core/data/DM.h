#pragma once

#include "DataModule.h"

// The contract module: the contract row, every child table that carries the contract key, the
// product lines with their requests, the alert, sum and look-up queries and two memory tables.
// Child tables select one contract's rows by the parameters ANO, CONTRATO and ENTIDADE unless a
// dataset says otherwise. Every post and delete is committed as it happens.
class TDM : public DataModule {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // ---- table datasets ------------------------------------------------------------------------
    TableDataset* tblRegistros = nullptr;
    TableDataset* tblAditivos = nullptr;
    TableDataset* TblEventos = nullptr;
    TableDataset* TblPagamentos = nullptr;
    TableDataset* tblBanco = nullptr;            // whole table
    TableDataset* TblMultas = nullptr;
    TableDataset* TblAnalise = nullptr;
    TableDataset* tblParametriza = nullptr;
    TableDataset* tblRecursos = nullptr;
    TableDataset* tblGestorContrato = nullptr;
    TableDataset* TblCheckList = nullptr;
    TableDataset* tblComposicao = nullptr;
    TableDataset* tblIndicaContrato = nullptr;
    TableDataset* tblCaminhos = nullptr;
    TableDataset* TblNotaEmpenho = nullptr;
    TableDataset* TblRegistraSolucao = nullptr;
    TableDataset* TblDocContrato = nullptr;
    TableDataset* TblApostilamento = nullptr;
    TableDataset* tblGarantias = nullptr;
    TableDataset* TblEmbarque = nullptr;
    TableDataset* TblReajustes = nullptr;
    TableDataset* TblProgramaPG = nullptr;
    TableDataset* TblContatoReg = nullptr;
    TableDataset* TblTribContrato = nullptr;     // also by NOTAFISCAL and SEQ
    TableDataset* TblAcoFases = nullptr;
    TableDataset* TblPagEmpenho = nullptr;
    TableDataset* TblProdContrato = nullptr;
    TableDataset* TblSolicProd = nullptr;        // also by liLICITACAO and CODIGO
    TableDataset* TblProtocolo = nullptr;        // by PROTOCOLO and CONTRATO
    TableDataset* TblRestrito = nullptr;         // whole table

    // ---- alert queries ----------------------------------------------------------------------------
    QueryDataset* qMostraCV = nullptr;
    QueryDataset* qMostraCA = nullptr;
    QueryDataset* qMostraCI = nullptr;
    QueryDataset* qMostraCS = nullptr;
    QueryDataset* qMostraEA = nullptr;
    QueryDataset* QMostraEV = nullptr;
    QueryDataset* qMostraPG = nullptr;
    QueryDataset* qPrograma = nullptr;
    QueryDataset* qMostraRecurso = nullptr;
    QueryDataset* qMostraRecursoI = nullptr;
    QueryDataset* QMostraVG = nullptr;
    QueryDataset* QMostraVGV = nullptr;
    QueryDataset* qDocNao = nullptr;
    QueryDataset* qMostraInd = nullptr;
    QueryDataset* qMostraRenova = nullptr;
    QueryDataset* qVencidos = nullptr;
    QueryDataset* Entidades = nullptr;

    // ---- sum queries (their statements are set before each use) ----------------------------------
    QueryDataset* qAgendados = nullptr;
    QueryDataset* qPagos = nullptr;
    QueryDataset* qGeralPago = nullptr;
    QueryDataset* qVerPrograma = nullptr;
    QueryDataset* qVerEmbarque = nullptr;
    QueryDataset* QEmpenho = nullptr;
    QueryDataset* qTotal = nullptr;

    // ---- look-up queries (their statements are set before each use) -------------------------------
    QueryDataset* qMoeda = nullptr;
    QueryDataset* QEntidade = nullptr;
    QueryDataset* qUnidade = nullptr;
    QueryDataset* qNatureza = nullptr;
    QueryDataset* qFase = nullptr;
    QueryDataset* qGestor = nullptr;
    QueryDataset* qContato = nullptr;
    QueryDataset* qPlano = nullptr;
    QueryDataset* qProduto = nullptr;
    QueryDataset* qTotProd = nullptr;
    QueryDataset* QSolucionada = nullptr;
    QueryDataset* qTotalizadores = nullptr;

    // ---- memory tables -------------------------------------------------------------------------------
    MemoryTable* TblDisponiveis = nullptr;
    MemoryTable* TblIndicaAux = nullptr;

private:
    void createTables();
    void createQueries();
    void createMemoryTables();
    void setUpFields();
    void setUpHandlers();
    void setUpProductLines();
};
