#pragma once

#include <QString>
#include <optional>

// The version of this build (CMake's project version) and dotted version texts.
namespace ProgramVersion {

// "FileVersion" of the running program, e.g. "0.1.0".
QString fileVersion();

// The string values a program file of the old platform carried in its version resource, for
// the running program: "FileVersion", "ProductVersion", "ProductName" and the other standard
// names ("" when the build sets none); "?????" for a name that is not one of the ten.
QString VerificaVersaoArquivo(const QString& key);

// Compares two dotted versions part by part as numbers ("3.0.1.0" is above "3.0.0.10"; missing
// parts count as 0, so "3.0" equals "3.0.0.0"). nullopt when either is not made of numbers
// and dots: such a version never counts as newer or older.
std::optional<int> compare(const QString& a, const QString& b);

// Whether `candidate` is a version strictly above `current` (false when either is not a version).
bool isNewer(const QString& candidate, const QString& current);

} // namespace ProgramVersion
