#pragma once

#include <QString>

class TDM2;

// Narrows register datasets of the registers module for the main window. The values are bound
// as parameters, so any name (quotes included) selects exactly its rows.

// TblUnidade := the business units granted to the user (RESTRITO), ordered by UNIDADE, for every
// user type. False, with the dataset closed, when it cannot be opened.
bool FiltraUnidadesUsuario(TDM2& dm2, const QString& usuario);

// The entity datasets (TblEntidades, TblDadosEntidade, tblContatos, TblTribEntidade, TblBrindes)
// := the rows of one entity; a dataset that fails stays closed and the next one follows.
void filtroentidade(TDM2& dm2, const QString& entidade);
