#pragma once

#include "RegisterFields.h"

#include "values/Money.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Dataset;

// Calculated fields of the contract's child tables (amendments, managers, contacts, notes,
// shipments, taxes, phases, product lines and requests). Each table has a declare function that
// adds its calculated fields to a dataset before it opens, and a calc function to call from the
// dataset's onCalcFields; the rules themselves are plain functions of values, so that reports
// over the same columns compute the same figures.
//
// Empty numbers count as 0 in the arithmetic unless a rule says otherwise. The look-up functions
// read one row through the connection given, with bound values; the datasets' look-up objects
// below read what every row of a reading needs at once. A look-up that fails or finds nothing
// leaves its texts empty.
namespace ContractFields {

// ---- rules on values ------------------------------------------------------------------------

// ADITIVOS.VALOR, the contract value after the amendment: "A" adds, "S" subtracts, "N" keeps
// VLCONTRATUAL; any other type gives no value.
std::optional<Money> amendmentValue(const QString& tipo, const Money& vlContratual, const Money& vlAditivo);

// GESTORCONTRATO.DESCREVETIPO: "Fiscal" for "F", "Gestor" for anything else (empty included).
QString managerKindText(const QString& tipo);

// NOTAEMPENHO.TIPO: "C" when EVENTO is empty or, without surrounding blanks, "Criação" or
// "Reforço"; "D" for "Anulação"; "" for any other text.
QString commitmentNoteKind(const QString& evento);

// APOSTILAMENTO.DSTATUS: the description of the entry's kind; "" for an unknown kind.
QString apostilleStatusText(const QString& status);

// EMBARQUE.VALORTOTAL: exchange rate times amount; 0 when either is empty.
double shipmentTotal(const QVariant& taxa, const QVariant& valor);

// TRIBCONTRATO.VALOR: the tax, PERCENTUAL / 100 x BASECALCULO.
double invoiceTaxValue(const QVariant& percentual, const QVariant& baseCalculo);

// a x b rounded once, half to the even cent (an intermediate rounding to four decimals could
// turn 2.12505 into 2.1250 and then into 2.12).
Money productRoundedToCents(const Money& a, const Money& b);

// SOLICPROD.VLSOLICITA and VLFORNECIDA: unit value times the quantities, rounded to cents. No
// requested quantity gives no requested value.
struct RequestValues {
    std::optional<Money> vlSolicita;
    Money vlFornecida;
};
RequestValues requestValues(const QVariant& valorUnit, const QVariant& solicitada, const QVariant& fornecida);

// The figures of a product line (PRODCONTRATO) from its own values and the sums of its requests.
struct ProductLineFigures {
    Money fornecido;    // quantity supplied
    Money solicitado;   // requested and not yet supplied
    Money vlFornecido;  // supplied x mean price of the requests
    Money vlSolicita;   // mean price x requested and not yet supplied
    Money vlQtdade;     // VALORUNIT x QUANTIDADE, rounded to cents
    Money qtRestac;     // quantity not yet requested
    Money vlRestac;     // VALORUNIT x QTRESTAC, rounded to cents
    Money vlTotal;      // vlFornecido + vlSolicita
};
ProductLineFigures productLineFigures(const Money& valorUnit, const Money& quantidade, const Money& supplied,
                                      const Money& meanPrice, const Money& requested);

// ---- look-ups -----------------------------------------------------------------------------------

// The person's row of RESPONSAVEIS (managers and inspectors).
struct ResponsibleDetails {
    QString funcao, telefone, ramal, email, matricula, celular;
};
std::optional<ResponsibleDetails> findResponsible(const QSqlDatabase& db, const QString& responsavel);

// The contact's row of CONTATOS under the contract's entity: two entities may each have a
// contact of the same name, and the contract's contact is the one of its own entity.
struct ContactDetails {
    QString funcao, telefone, fax, celular, email, ramal;
};
std::optional<ContactDetails> findContact(const QSqlDatabase& db, const QString& nome, const QString& entidade);

// The product and the sums of the line's requests, read in one select.
struct ProductLineLookup {
    QString descricao, unidade, ncm;
    double valorBase = 0;
    Money supplied, meanPrice, requested;
};
ProductLineLookup lookUpProductLine(const QSqlDatabase& db, const QString& codigo, const QVariant& regProduto);

// ---- datasets -------------------------------------------------------------------------------------

using DatabaseSource = std::function<QSqlDatabase()>;

// The look-ups of one dataset's rows. Opening or refreshing the dataset calculates every row
// before it signals rowsReset, so the first row calculated reads the registers for all the rows,
// and rowsReset then drops what was read: the next reading starts from the database again, and
// a change made elsewhere shows after a refresh. A row being edited or inserted looks its own
// keys up, and that ends with the edit.
class RowLookups : public QObject {
public:
    RowLookups(Dataset& rows, DatabaseSource database);
    // Call from the dataset's onCalcFields.
    virtual void calculate(Dataset& rows) = 0;

protected:
    virtual void drop() = 0;
    QSqlDatabase database() const { return m_database(); }

private:
    DatabaseSource m_database;
};

void declareAmendmentFields(Dataset& aditivos);
void calcAmendment(Dataset& aditivos);

void declarePaymentExtraFields(Dataset& pagamentos);  // DEDUZSOMA: declared, never computed

// The persons named in the rows are read in one select (or a few, for very long lists).
class ManagerLookups : public RowLookups {
public:
    using RowLookups::RowLookups;
    void calculate(Dataset& gestorContrato) override;

private:
    void drop() override;
    void readAll(const Dataset& rows, const QSqlDatabase& db);
    bool m_read = false;
    QHash<QString, std::optional<ResponsibleDetails>> m_people;  // name without trailing blanks
};
void declareManagerFields(Dataset& gestorContrato);
ManagerLookups* installManagerFields(Dataset& gestorContrato, DatabaseSource database);

// The business units are a short register: read whole, through the registers' look-up.
class CompositionLookups : public RowLookups {
public:
    CompositionLookups(Dataset& composicao, DatabaseSource database);
    void calculate(Dataset& composicao) override;

private:
    void drop() override { m_units.invalidate(); }
    RegisterLookup m_units;
};
void declareCompositionFields(Dataset& composicao);
CompositionLookups* installCompositionFields(Dataset& composicao, DatabaseSource database);

// INDICACONTRATO.TIPO is the TIPO of the contract row current in `contracts` (may be null or closed).
void declareIndicatorFields(Dataset& indicaContrato);
void calcIndicator(Dataset& indicaContrato, const Dataset* contracts);

void declareCommitmentNoteFields(Dataset& notaEmpenho);
void calcCommitmentNote(Dataset& notaEmpenho);

void declareApostilleFields(Dataset& apostilamento);
void calcApostille(Dataset& apostilamento);

void declareShipmentFields(Dataset& embarque);
void calcShipment(Dataset& embarque);

// The contacts of the rows' entity are read in one select per entity.
class ContactLookups : public RowLookups {
public:
    using RowLookups::RowLookups;
    void calculate(Dataset& contatoReg) override;

private:
    void drop() override;
    void readEntity(const QString& entidade, const QString& key, const QSqlDatabase& db);
    QSet<QString> m_entities;                                      // entities read whole
    QHash<QString, std::optional<ContactDetails>> m_contacts;     // entity + '\n' + name
};
void declareContactFields(Dataset& contatoReg);
ContactLookups* installContactFields(Dataset& contatoReg, DatabaseSource database);

void declareInvoiceTaxFields(Dataset& tribContrato);
void calcInvoiceTax(Dataset& tribContrato);

// The phases are a short register: read whole, through the registers' look-up.
class PhaseLookups : public RowLookups {
public:
    PhaseLookups(Dataset& acoFases, DatabaseSource database);
    void calculate(Dataset& acoFases) override;

private:
    void drop() override { m_phases.invalidate(); }
    RegisterLookup m_phases;
};
void declarePhaseFields(Dataset& acoFases);
PhaseLookups* installPhaseFields(Dataset& acoFases, DatabaseSource database);

// The products of the rows and the request sums of their lines: two selects for all the rows.
class ProductLineLookups : public RowLookups {
public:
    using RowLookups::RowLookups;
    void calculate(Dataset& prodContrato) override;

private:
    struct Product {
        QString descricao, unidade, ncm;
        double valorBase = 0;
    };
    struct Sums {
        Money supplied, meanPrice, requested;
    };
    void drop() override;
    void readAll(const Dataset& rows, const QSqlDatabase& db);
    ProductLineLookup lookUp(const Dataset& rows, const QString& codigo, const QVariant& regProduto);
    bool m_read = false;
    QHash<QString, Product> m_products;  // CODIGO without trailing blanks
    QHash<qint64, Sums> m_sums;           // REGPRODUTO
};
void declareProductLineFields(Dataset& prodContrato);
// The fields a list of product lines shows, in order, each under its label.
QStringList productLineListFields();
ProductLineLookups* installProductLineFields(Dataset& prodContrato, DatabaseSource database);

void declareRequestFields(Dataset& solicProd);
void calcRequest(Dataset& solicProd);

} // namespace ContractFields
