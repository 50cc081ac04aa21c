#include "PendingRow.h"

#include "Prompter.h"
#include "db/Dataset.h"
#include "startup/ErrorTranslation.h"

#include <QStringList>

namespace PendingRow {

namespace {

// The row whose key refusal was told last, kept on the dataset itself: a close that meets the
// same refusal on the same row knows the user heard it.
constexpr char kToldRow[] = "pendingRowKeyRefusalTold";

QString rowText(const Dataset& dataset)
{
    QStringList values;
    for (const Field& f : dataset.fields())
        if (!f.calculated && !f.lookup)
            values << dataset.asString(f.name);
    return values.join(QChar(0x1f));
}

Outcome postTelling(Dataset& dataset, Prompter* prompter, bool keyToldBefore)
{
    if (!dataset.isEditing() || dataset.post(Dataset::ErrorPolicy::Quiet)) {
        dataset.setProperty(kToldRow, QVariant());
        return Outcome::Stored;
    }
    const DatasetError error = dataset.lastError();
    const bool key = error.kind == DatasetError::Kind::DuplicateKey;
    // A data module with its own word for a repeated key has said it and dropped the row.
    if (key && !dataset.isEditing())
        return Outcome::Dropped;
    if (key && keyToldBefore) {
        dataset.cancel();
        return Outcome::Dropped;
    }
    if (error.isError() && prompter)
        prompter->error(translateError(error));
    dataset.setProperty(kToldRow, key ? QVariant(rowText(dataset)) : QVariant());
    return Outcome::Refused;
}

} // namespace

Outcome post(Dataset& dataset, Prompter* prompter)
{
    return postTelling(dataset, prompter, false);
}

Outcome postOnClose(Dataset& dataset, Prompter* prompter)
{
    const QVariant told = dataset.property(kToldRow);
    const bool keyToldBefore = dataset.isEditing() && told.isValid() && told.toString() == rowText(dataset);
    return postTelling(dataset, prompter, keyToldBefore);
}

} // namespace PendingRow
