/*
 * Reads field values for layout conditions and builds the conditions themselves. Each factory
 * wraps a lambda that holds its arguments by copy and tests whichever row it is given, so one
 * condition serves a whole report.
 */
#include "ReportLayout.h"

#include "db/Dataset.h"

QVariant ReportRow::value(const QString& field) const
{
    // A default row has index -1, so it gives an invalid variant here instead of reading the
    // dataset.
    if (!m_data || m_row < 0 || m_row >= m_data->recordCount())
        return {};
    const int idx = m_data->fieldIndex(field);
    return idx < 0 ? QVariant() : m_data->value(m_row, idx);
}

bool reportTruth(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    default:
        break;
    }
    // Case and outer spaces are ignored: " sim " is true, "N" and blank text are false.
    const QString text = value.toString().trimmed().toUpper();
    return text == QLatin1String("S") || text == QLatin1String("SIM") || text == QLatin1String("T")
        || text == QLatin1String("TRUE") || text == QLatin1String("X") || text == QLatin1String("1");
}

ReportCondition ReportCondition::option(const QString& name)
{
    return when([name](const ReportRow& row) { return reportTruth(row.option(name)); });
}

ReportCondition ReportCondition::filled(const QString& field)
{
    return when([field](const ReportRow& row) {
        const QVariant v = row.value(field);
        return v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty();
    });
}

ReportCondition ReportCondition::equals(const QString& field, const QVariant& value)
{
    return when([field, value](const ReportRow& row) { return compareValues(row.value(field), value) == 0; });
}

ReportCondition ReportCondition::operator!() const
{
    // An empty condition always holds, so its negation must never hold: with no test, `inner &&`
    // gives false.
    auto inner = test;
    return when([inner](const ReportRow& row) { return inner && !inner(row); });
}
