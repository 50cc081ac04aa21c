#pragma once

#include <QString>
#include <QVector>

class IniFile;

// One entry of the database list of Pele.ini ([Base Dados] CaminhoNN / NomeNN).
struct DatabaseEntry {
    int number = 0;      // 0 to 99
    QString path;        // as written in Pele.ini
    QString name;

    // "05 Base Filial": the list box's text of the entry.
    QString label() const;
};

// Reads and repairs the list: moves the old single key Caminho into Caminho00, and writes the
// default entry 00 (Dados\VELMORA.FDB, "Base Principal") when Caminho00 is empty. Entries come
// in ascending number; those with an empty path are left out.
QVector<DatabaseEntry> verbases(IniFile& ini);
// The number in the first two characters of a list text ("42 Filial" -> 42); 0 when not a number.
int entryNumberOf(const QString& listText);
