#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

class Dataset;

// The state every window of the main program shares: the contract in hand, the user and his
// rights, the database in use, the copy of the settings row, the lookup slots, the picks one
// window hands to another and the outgoing mail job. Owned by the main window and handed to
// every window it opens.
struct SharedState {
    // The contract in hand.
    int AnoAtual = 0;
    QString ContratoAtual;
    QString EntidadeAtual;
    double ValorContratualAtual = 0;

    // The user and the database.
    QString UsuarioNome;
    QString UsuarioTipo;
    QString CaminhoBase;
    QString NomeBase;           // display name of the database entry in use (Label20)
    bool EncerrarAplicacao = false;

    // Permission flags, copies of the user's one-letter columns.
    QString PermissaoAAD, PermissaoAEV, PermissaoARE, PermissaoARC, PermissaoAPA, PermissaoAMU, PermissaoAVA,
        PermissaoAGA, PermissaoANE, PermissaoCAC, PermissaoAPR, PermissaoCRS, PermissaoCGS, PermissaoCPR,
        PermissaoPRC;

    // Installation settings from Pele.ini.
    QString NomePele;
    QString OpcaoAcessaFTP;

    // Copy of the settings row (VerConfiguracao).
    int ConfigAviso2 = 0;
    int ConfigConsideraAgPg = 0;
    int ConfigAntecedeNF = 0;
    int ConfigConsideraEmbarq = 0;
    int ConfigMantemAviso = 0;
    QString ConfigGeraApostilamento;
    QString ConfigVerLicitacao;
    QString ConfigVerNotaEmpenho;
    QString ConfigVerAbaAdicionais;
    QString ConfigLembreteInicio;
    QString ConfigVerAvisoInicio;
    QString ConfigTipoArqEnvia;
    QString ConfigEnviaAnexo;
    QString ConfigServePHP;
    QString ConfigModoServe;
    QString ConfigBrinde;
    QString ConfigUtilizaEmbarque;
    QString ConfigVerFasePrecede;
    QString ConfigMascaraProcesso;
    QString ConfigStatusEncerra;   // STATUSENCERRA, read by VerConfiguracao to close expired contracts

    // The lookup dialog: kind and one slot per kind.
    int ModoConsulta = 0;
    QString ConsultaEntidade, ConsultaUnidade, ConsultaNatureza, ConsultaTipoEntidade, ConsultaTipoContrato,
        ConsultaGestor, ConsultaModalidade, ConsultaTipoGestor, ConsultaLocalidade, ConsultaProcesso;

    // The mail job (lists instead of hidden list boxes) and the alert counter.
    QString AssuntoEmail;
    QString DestinatarioTeste;
    bool FalhaEmail = false;
    QString CaminhoArquivo;
    QString CaminhoArquivoPDF;
    QStringList Destinatarios;     // recipients, one address each
    QStringList Anexos;            // attachment paths
    QString CorpoEmail;            // body text
    QStringList Extrato;           // lines of the contract statement
    int QuantidadeAlertas = 0;
    QString ConsideraBrutoAtual;

    // Picks handed from one window to another.
    int ModoTexto = 0;
    QString ItemEscolhido;
    QString OrdemEscolhida;
    QDate DataOrdemEscolhida;
    QString ProdutoEscolhido;
    QString IndicadorAtual;
    QString LicitacaoAtual;
    QString CaminhoImagem;
    std::array<QString, 18> FiltroContratos;
    // A window that picked a contract for the main window to show (AnoAtual, ContratoAtual,
    // EntidadeAtual hold it); the main window shows it and clears the flag.
    bool ContratoEscolhido = false;
    // The invoice in hand of payment entry, set before it opens the invoice's taxes.
    QString NotaFiscalPagamento;
    int SeqPagamento = 0;
    double ValorPagamento = 0;

    // The slot of a lookup kind (1 to 10); nullptr for another number.
    QString* consultaSlot(int kind);
    // Fills the user fields from the user's row (NOME, TIPO and the permission columns).
    void setUser(const Dataset& usuarios);
};

// The business-unit restriction added to contract queries: " where ..." when the statement has
// no condition yet, " and ..." otherwise; bound to :USUARIO = UsuarioNome.
QString RestricaoUnidade(bool statementHasWhere);
// Whether a window that restricts only non-administrators must add it for this user.
bool restrictsUnits(const SharedState& state);

// Copies the settings row into the Config fields by their copy rules. The dataset is on the
// single CONFIGURA row; an empty dataset leaves the fields as they are.
void copySettings(const Dataset& configura, SharedState& state);
