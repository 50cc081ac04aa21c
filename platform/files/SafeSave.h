#pragma once

#include <QByteArray>
#include <QString>

// Files the user names and may save again over an earlier one (charts, exported pictures): the
// bytes go to a temporary file in the target's folder, which replaces the target only once every
// byte is on disk. A failure at any step leaves the earlier file whole and tells why in words the
// user reads (Portuguese), never the system's English text alone.
namespace SafeSave {

// Writes `bytes` to `path` as above; false, with `cause` (when given) set to the reason.
bool write(const QString& path, const QByteArray& bytes, QString* cause = nullptr);

// The Portuguese reason for a failed file operation whose system text is `systemText` (what
// QFileDevice::errorString() gives). An unknown text is kept, after a Portuguese lead.
QString causeText(const QString& systemText);

} // namespace SafeSave
