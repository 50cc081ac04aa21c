/*
 * Describes one table read that listings match to their rows on ENTIDADE, giving them the entity's
 * code, registration number, address and phones.
 */
#include "ListingLookups.h"

ListingRowLookup entityDataLookup()
{
    ListingRowLookup l;
    l.keyFields = {QStringLiteral("ENTIDADE")};
    l.source = QStringLiteral(
        "select ENTIDADE, CODIGO, CNPJCPF, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE, FAX from DADOSENTIDADE");
    auto text = [](const char* name, int size) { return Field::calc(QString::fromLatin1(name), FieldType::String, size); };
    // These names follow the select's columns; ENTIDADE is left out as it is the key.
    l.fields = {text("CODIGO", 8), text("CNPJCPF", 18), text("ENDERECO", 50), text("BAIRRO", 30), text("CIDADE", 40),
                text("ESTADO", 2), text("CEP", 9), text("TELEFONE", 18), text("FAX", 18)};
    return l;
}
