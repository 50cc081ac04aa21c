#pragma once

#include "ListingReport.h"

// Look-ups several listings share, each read once per list.

// The entity's registration data (DADOSENTIDADE) by ENTIDADE: CODIGO, CNPJCPF, ENDERECO, BAIRRO,
// CIDADE, ESTADO, CEP, TELEFONE and FAX; empty for an entity without the row.
ListingRowLookup entityDataLookup();
