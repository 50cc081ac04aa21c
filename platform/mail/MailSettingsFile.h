#pragma once

#include <QString>

class IniFile;

// The certificates a private mail server is checked against, named in Pele.ini:
//   [Email]
//   CertificadoCA=certificados\servidor.pem
// A relative path is taken from the data folder. Empty when none is named: the system's
// certificates are used.
QString mailCaFile(const IniFile& ini);
