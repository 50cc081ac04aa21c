// The database side of the datasets: statements, parameters and value conversion.
#include "Database.h"
#include "Dataset.h"
#include "values/Win1252.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Replaces ":NAME" placeholders (outside quotes) by "?" and lists the names in order, so that
// a name may appear twice and binding never depends on the driver's emulation.
QString positional(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size());
    bool inQuote = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            out += c;
            continue;
        }
        if (!inQuote && c == QLatin1Char(':') && i + 1 < sql.size()
            && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

QVariant paramValue(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toPlainString();
    if (v.typeId() == QMetaType::QString) {
        // Text that WIN1252 cannot hold fails in the database; the caller sees that error.
        return v;
    }
    return v;
}

// The database refusing a row, told in the words of the window that saves it: what is wrong with
// the row, never the constraint or table that refused it (those stay in databaseText).
void describeRefusal(DatasetError& e, const QSqlError& se)
{
    bool numeric = false;
    const int code = se.nativeErrorCode().toInt(&numeric);
    const QString text = e.message;
    using Kind = DatasetError::Kind;
    Kind kind = Kind::Database;
    QString message;
    if (Database::isDuplicateKey(se)) {
        kind = Kind::DuplicateKey;
        message = QStringLiteral("Houve violação de Chave. Registro já incluído.");
    } else if (numeric && code == -530) {
        // A delete of a row that others still name, or a row naming one that does not exist.
        if (text.contains(QLatin1String("references are present"), Qt::CaseInsensitive)) {
            kind = Kind::StillReferenced;
            message = QStringLiteral("Operação não permitida, existem registros vinculados a este em outra tabela.");
        } else {
            kind = Kind::MissingReference;
            message = QStringLiteral("Operação não permitida, registro vinculado em outra tabela está faltando.");
        }
    } else if (numeric && code == -802 && !text.contains(QLatin1String("divide by zero"), Qt::CaseInsensitive)) {
        // Every such refusal says "numeric overflow, or string truncation": the next line tells.
        kind = Kind::TooLarge;
        message = text.contains(QLatin1String("string right truncation"), Qt::CaseInsensitive)
                      ? QStringLiteral("O texto digitado é maior do que o campo aceita.")
                      : tooLargeText();
    }
    if (kind == Kind::Database)
        return;
    e.kind = kind;
    e.databaseText = text;
    e.message = message;
}

// Every failed statement of the datasets comes here: a failure because the attachment is gone
// becomes ConnectionLost, and connectionFor() opens the connection again on the next action.
DatasetError sqlError(const QSqlQuery& q)
{
    DatasetError e;
    const QSqlError se = q.lastError();
    e.kind = DatasetError::Kind::Database;
    e.message = se.databaseText().isEmpty() ? se.text() : se.databaseText();
    e.nativeCode = se.nativeErrorCode();
    describeRefusal(e, se);
    if (e.kind == DatasetError::Kind::Database && Database::noteFailure(q.driver(), &e.connection)) {
        e.kind = DatasetError::Kind::ConnectionLost;
        e.message = Database::connectionLostText();
    }
    return e;
}

bool prepareWithParams(QSqlQuery& q, const QString& sql, const QHash<QString, QVariant>& params, DatasetError& error)
{
    QStringList names;
    const QString text = positional(sql, names);
    q.setForwardOnly(true);
    if (!q.prepare(text)) {
        error = sqlError(q);
        return false;
    }
    for (int i = 0; i < names.size(); ++i)
        q.bindValue(i, paramValue(params.value(names[i])));
    return true;
}

bool connectionFor(const QString& name, QSqlDatabase& db, DatasetError& error)
{
    if (Database::isLost(name) && !Database::reconnect(name)) {
        error.kind = DatasetError::Kind::ConnectionLost;
        error.message = Database::connectionLostText();
        error.connection = name;
        return false;
    }
    db = QSqlDatabase::database(name, false);
    if (!db.isValid() || !db.isOpen()) {
        error.kind = DatasetError::Kind::State;
        error.message = QStringLiteral("A base de dados não está conectada.");
        return false;
    }
    return true;
}

struct ColumnInfo {
    QString name;
    int type = 0;
    int subType = 0;
    int scale = 0;
    int length = 0;
    bool notNull = false;
};

// Column definitions per database and table, read once from the system tables.
QVector<ColumnInfo> tableColumns(QSqlDatabase& db, const QString& table, DatasetError& error)
{
    static QMutex mutex;
    static QHash<QString, QVector<ColumnInfo>> cache;
    const QString key = db.databaseName() + QLatin1Char('|') + table.toUpper();
    {
        QMutexLocker lock(&mutex);
        if (auto it = cache.find(key); it != cache.end())
            return *it;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, COALESCE(f.RDB$FIELD_SUB_TYPE, 0), "
        "COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), "
        "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"));
    q.addBindValue(table.toUpper());
    QVector<ColumnInfo> cols;
    if (!q.exec()) {
        error = sqlError(q);
        return {};
    }
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.type = q.value(1).toInt();
        c.subType = q.value(2).toInt();
        c.scale = q.value(3).toInt();
        c.length = q.value(4).toInt();
        c.notNull = q.value(5).toInt() != 0;
        cols.append(c);
    }
    if (cols.isEmpty()) {
        error.kind = DatasetError::Kind::Database;
        error.message = QStringLiteral("Tabela %1 não encontrada na base de dados.").arg(table);
        return {};
    }
    QMutexLocker lock(&mutex);
    cache.insert(key, cols);
    return cols;
}

Field fieldFromColumn(const ColumnInfo& c)
{
    Field f;
    f.name = c.name;
    switch (c.type) {
    case 7:   // SMALLINT
    case 8:   // INTEGER
    case 16:  // BIGINT / NUMERIC
        f.storageBytes = c.type == 7 ? 2 : c.type == 8 ? 4 : 8;
        if (c.scale < 0) {
            f.type = FieldType::Money;
            f.scale = -c.scale;
        } else {
            f.type = FieldType::Integer;
        }
        break;
    case 10:  // FLOAT
    case 27:  // DOUBLE PRECISION
        f.type = FieldType::Float;
        break;
    case 12: f.type = FieldType::Date; break;
    case 13: f.type = FieldType::Time; break;
    case 35: f.type = FieldType::DateTime; break;
    case 261: f.type = FieldType::Text; break;  // text blobs hold Windows-1252 text
    default:
        f.type = FieldType::String;
        f.size = c.length;
        break;
    }
    return f;
}

// How a column travels to and from the database: a shadowed column keeps its own type (a
// legacy DOUBLE PRECISION value is written back as read, not rounded to the calculated type).
Field storedField(const Field& f)
{
    Field s = f;
    if (f.shadowsColumn)
        s.type = f.storedType;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Conversion

namespace {

// A number as a user or a caller writes it for a field: a sign, digits (grouped by "," in
// threes, or not at all), one "." and an exponent. Anything else ("1,5", a decimal comma) is
// not read as some other number.
bool isNumberText(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^[+-]?(\\d{1,3}(,\\d{3})+|\\d*)(\\.\\d*)?([eE][+-]?\\d+)?$"));
    return shape.match(text).hasMatch() && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// A number read for a field: its value (nothing when the given value is no number), or too large
// for the field's type.
struct Number {
    QVariant value;
    bool tooLarge = false;
};

Number tooLargeNumber()
{
    return {QVariant(), true};
}

Number wholeNumber(const QVariant& v);

Number wholeNumberFromText(const QString& s)
{
    if (s.isEmpty())
        return {};
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    if (ok)
        return {QVariant::fromValue<qint64>(n)};
    if (!isNumberText(s))
        return {};
    // Decimals or an exponent: read exactly, then rounded to a whole number.
    bool beyond = false;
    const std::optional<Money> m = Money::fromDecimalText(s, &beyond);
    if (beyond)
        return tooLargeNumber();
    return m ? wholeNumber(QVariant::fromValue(*m)) : Number{};
}

Number wholeNumber(const QVariant& v)
{
    if (v.typeId() == qMetaTypeId<Money>()) {
        const Money m = v.value<Money>();
        if (!m.isValid())
            return tooLargeNumber();
        return {QVariant::fromValue<qint64>(m.roundedTo(0).raw() / Money::Scale)};
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return {};
        // 2^63: the first double beyond every whole number held.
        if (std::fabs(d) >= 9223372036854775808.0)
            return tooLargeNumber();
        return {QVariant::fromValue<qint64>(static_cast<qint64>(std::nearbyint(d)))};
    }
    case QMetaType::ULongLong:
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return tooLargeNumber();
        return {QVariant::fromValue<qint64>(v.toLongLong())};
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return wholeNumberFromText(v.toString().trimmed());
    default: {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? Number{QVariant::fromValue<qint64>(n)} : Number{};
    }
    }
}

Number amount(const QVariant& v)
{
    std::optional<Money> m;
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty() || !isNumberText(s))
            return {};
        bool beyond = false;
        m = Money::fromDecimalText(s, &beyond);
        if (beyond)
            return tooLargeNumber();
        break;
    }
    default:
        m = moneyFromValue(v);
        break;
    }
    if (!m)
        return {};
    if (!m->isValid())
        return tooLargeNumber();
    return {QVariant::fromValue(*m)};
}

} // namespace

QVariant fromSqlValue(const Field& field, const QVariant& v)
{
    bool tooLarge = false;
    const QVariant value = fromSqlValue(field, v, &tooLarge);
    // An amount stored beyond those the program holds (by another program) is shown as such,
    // never as an empty or another value.
    if (tooLarge && field.type == FieldType::Money)
        return QVariant::fromValue(Money::overflow());
    return value;
}

QVariant fromSqlValue(const Field& field, const QVariant& v, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    if (!v.isValid() || v.isNull())
        return {};
    switch (field.type) {
    case FieldType::String: {
        QString s = v.toString();
        // CHAR values arrive padded to their width in UTF8 bytes; cut the padding back to the
        // column's width in characters (never real text).
        if (field.size > 0 && s.size() > field.size && QStringView(s).mid(field.size).trimmed().isEmpty())
            s.truncate(field.size);
        return s;
    }
    case FieldType::Text:
        if (v.typeId() == QMetaType::QByteArray)
            return Win1252::decode(v.toByteArray());
        return v.toString();
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::Integer:
    case FieldType::Money: {
        Number n = field.type == FieldType::Integer ? wholeNumber(v) : amount(v);
        if (n.tooLarge) {
            if (tooLarge)
                *tooLarge = true;
            return {};
        }
        // A column's amount is what the column keeps of it: rounded to its decimals.
        if (field.type == FieldType::Money && field.storageBytes > 0 && n.value.isValid())
            n.value = QVariant::fromValue(n.value.value<Money>().roundedTo(field.scale));
        return n.value;
    }
    case FieldType::Float: {
        if (v.typeId() == qMetaTypeId<Money>())
            return v.value<Money>().toDouble();
        if (v.typeId() == QMetaType::Double)
            return v;
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const double d = v.toString().trimmed().isEmpty() ? v.toDouble(&ok) : v.toString().toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty())
                return {};
            QDate d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(s, Qt::ISODate);
            return d.isValid() ? QVariant(d) : QVariant();
        }
        return v.toDate().isValid() ? QVariant(v.toDate()) : QVariant();
    case FieldType::Time:
        return v.toTime().isValid() ? QVariant(v.toTime()) : QVariant();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        return v.toDateTime().isValid() ? QVariant(v.toDateTime()) : QVariant();
    }
    return v;
}

QVariant toSqlValue(const Field& field, const QVariant& v, bool* ok)
{
    if (ok)
        *ok = true;
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::Money:
        if (v.typeId() != qMetaTypeId<Money>())
            return v;
        if (!v.value<Money>().isValid()) {
            // Never a text that the driver would read as some number.
            if (ok)
                *ok = false;
            return {};
        }
        // With the column's own decimals: the database reads a longer text at its length first,
        // and refuses the column's largest amount written with four.
        if (field.storageBytes > 0 && field.scale < 4)
            return v.value<Money>().format(QLatin1Char('.'), QChar(), false, field.scale);
        return v.value<Money>().toPlainString();
    case FieldType::Text: {
        // Text blobs are not transliterated by the server: send Windows-1252 bytes.
        const auto bytes = Win1252::encode(v.toString());
        if (!bytes) {
            if (ok)
                *ok = false;
            return {};
        }
        return *bytes;
    }
    case FieldType::String:
        if (ok && !Win1252::firstUnencodable(v.toString()).isNull())
            *ok = false;
        return v.toString();
    case FieldType::Integer:
        return QVariant::fromValue<qint64>(v.toLongLong());
    default:
        return v;
    }
}

// The driver narrows a number that does not fit its column into a wrong one without a word, so
// it never reaches the database; nor does an amount that overflowed.
bool fitsColumn(const Field& f, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    const bool amount = f.type == FieldType::Money && v.typeId() == qMetaTypeId<Money>();
    if (amount && !v.value<Money>().isValid())
        return false;
    if (f.storageBytes == 0 || f.storageBytes >= 8)
        return true;
    const qint64 lowest = f.storageBytes == 2 ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
    const qint64 highest = f.storageBytes == 2 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
    __int128 units = 0;
    if (f.type == FieldType::Integer) {
        units = v.toLongLong();
    } else if (amount) {
        // The column holds the amount, rounded to its decimals, times 10^scale.
        const Money m = v.value<Money>().roundedTo(f.scale);
        units = m.raw();
        for (int k = f.scale; k < 4; ++k)
            units /= 10;
        for (int k = 4; k < f.scale; ++k)
            units *= 10;
    } else {
        return true;
    }
    return units >= lowest && units <= highest;
}

QString tooLargeText()
{
    return QStringLiteral("O valor digitado é grande demais para o campo.");
}

namespace {

DatasetError encodingError(const Field& f, const QVariant& v)
{
    DatasetError e;
    e.kind = DatasetError::Kind::Encoding;
    e.field = f.name;
    e.message = QStringLiteral("O campo %1 contém o caractere \"%2\", que a base de dados não aceita.")
                    .arg(f.label.isEmpty() ? f.name : f.label, QString(Win1252::firstUnencodable(v.toString())));
    return e;
}

// Scaled NUMERIC columns travel as text: the driver takes them through a binary float both ways,
// which holds some fifteen digits, so a larger amount would be written and read as another one.
bool travelsAsText(const Field& f)
{
    return f.type == FieldType::Money && f.storageBytes > 0;
}

// The column as a select reads it.
QString readColumn(const Field& f)
{
    return travelsAsText(f) ? QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(f.name) : f.name;
}

// The place of a value for the column in a statement.
QString valueMark(const Field& f)
{
    return travelsAsText(f) ? QStringLiteral("CAST(? AS VARCHAR(40))") : QStringLiteral("?");
}

} // namespace

DatasetError tooLargeError(const Field& f, const QVariant& v)
{
    DatasetError e;
    e.kind = DatasetError::Kind::TooLarge;
    e.field = f.name;
    e.message = tooLargeText();
    const QString given = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString();
    e.databaseText = QStringLiteral("%1 = %2 exceeds its column").arg(f.name, given);
    return e;
}

// ---------------------------------------------------------------------------------------------
// TableDataset

TableDataset::TableDataset(const QString& table, const QStringList& keyFields, QObject* parent)
    : Dataset(parent)
    , m_table(table.toUpper())
{
    for (const QString& k : keyFields)
        m_keys << k.toUpper();
}

void TableDataset::setFilterColumns(const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("%1 = :%1").arg(c.toUpper());
    m_where = parts.join(QStringLiteral(" AND "));
}

bool TableDataset::prepareFields(DatasetError& error)
{
    QSqlDatabase db;
    if (!connectionFor(m_connection, db, error))
        return false;
    const QVector<ColumnInfo> cols = tableColumns(db, m_table, error);
    if (cols.isEmpty())
        return false;
    QVector<Field> fields;
    for (const ColumnInfo& c : cols) {
        Field f = fieldFromColumn(c);
        f.key = m_keys.contains(f.name);
        fields.append(f);
    }
    setFields(fields);
    return true;
}

bool TableDataset::isDeferredField(const Field& f) const
{
    return defersBlobs() && (f.type == FieldType::Text || f.type == FieldType::Blob) && !f.calculated && !f.key;
}

QString TableDataset::selectStatement() const
{
    QStringList cols;
    for (const Field& f : fields())
        if ((!f.calculated || f.shadowsColumn) && !isDeferredField(f))
            cols << readColumn(storedField(f));
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), m_table);
    if (!m_where.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_where;
    if (!m_orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_orderBy;
    return sql;
}

bool TableDataset::fetchRows(QVector<Row>& rows, DatasetError& error)
{
    QSqlDatabase db;
    if (!connectionFor(m_connection, db, error))
        return false;
    QSqlQuery q(db);
    if (!prepareWithParams(q, selectStatement(), params(), error))
        return false;
    if (!q.exec()) {
        error = sqlError(q);
        return false;
    }
    QVector<int> stored, deferred;
    for (int i = 0; i < fields().size(); ++i) {
        if (isDeferredField(fields()[i]))
            deferred << i;
        else if (!fields()[i].calculated || fields()[i].shadowsColumn)
            stored << i;
    }
    const QVariant unread = QVariant::fromValue(DeferredValue{});
    // Resolved once: a large result would otherwise copy a field definition per value read.
    QVector<Field> storedAs;
    storedAs.reserve(stored.size());
    for (int i : std::as_const(stored))
        storedAs.append(storedField(fields()[i]));
    while (q.next()) {
        Row row = newRow();
        for (int c = 0; c < stored.size(); ++c)
            setStoredValue(row, stored[c], fromSqlValue(storedAs[c], q.value(c)));
        for (int i : std::as_const(deferred))
            row[i] = unread;
        rows.append(std::move(row));
    }
    if (q.lastError().isValid()) {
        error = sqlError(q);
        return false;
    }
    return true;
}

bool TableDataset::storeInsert(Row& row, DatasetError& error)
{
    QSqlDatabase db;
    if (!connectionFor(m_connection, db, error))
        return false;
    QStringList cols, marks;
    QVariantList values;
    for (int i = 0; i < fields().size(); ++i) {
        const Field& f = fields()[i];
        if (f.calculated && !f.shadowsColumn)
            continue;
        // A shadowed column is stored empty on insert: its visible value is calculated.
        const QVariant v = f.shadowsColumn ? QVariant() : row[i];
        if (!fitsColumn(f, v)) {
            error = tooLargeError(f, v);
            return false;
        }
        bool ok = true;
        const QVariant sqlValue = toSqlValue(f, v, &ok);
        if (!ok) {
            error = encodingError(f, v);
            return false;
        }
        cols << f.name;
        marks << valueMark(storedField(f));
        values << sqlValue;
        if (f.shadowsColumn)
            setStoredValue(row, i, QVariant());
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        error = sqlError(q);
        return false;
    }
    return true;
}

bool TableDataset::storeUpdate(const Row& old, Row& row, DatasetError& error)
{
    QSqlDatabase db;
    if (!connectionFor(m_connection, db, error))
        return false;
    // Only the columns changed in this edit are written: a row read long ago (the settings row,
    // read at login) must not put back the counters and dates that others stored since.
    // And only while those columns still hold what was read: another workstation's save of the
    // same column in the meantime is not overwritten without a word.
    QStringList sets, where, unchanged;
    QVariantList values, keyValues, readValues;
    for (int i = 0; i < fields().size(); ++i) {
        const Field& f = fields()[i];
        if (f.calculated && !f.shadowsColumn)
            continue;
        if (f.key) {
            where << f.name + QStringLiteral(" = ") + valueMark(storedField(f));
            keyValues << toSqlValue(storedField(f), storedValue(old, i));
        }
        if (f.shadowsColumn) {
            setStoredValue(row, i, storedValue(old, i));
            continue;
        }
        const QVariant v = row[i];
        const QVariant read = storedValue(old, i);
        if (v.typeId() == qMetaTypeId<DeferredValue>() || sameValue(read, v))
            continue;
        if (!fitsColumn(storedField(f), v)) {
            error = tooLargeError(f, v);
            return false;
        }
        bool ok = true;
        const QVariant sqlValue = toSqlValue(storedField(f), v, &ok);
        if (!ok) {
            error = encodingError(f, v);
            return false;
        }
        const QString mark = valueMark(storedField(f));
        sets << f.name + QStringLiteral(" = ") + mark;
        values << sqlValue;
        // Someone who stored the very value written here lost nothing.
        if (!f.key && !f.stamp && read.typeId() != qMetaTypeId<DeferredValue>()) {
            unchanged << QStringLiteral("(%1 IS NOT DISTINCT FROM %2 OR %1 IS NOT DISTINCT FROM %2)").arg(f.name, mark);
            readValues << toSqlValue(storedField(f), read) << sqlValue;
        }
    }
    if (sets.isEmpty())
        return true;  // nothing changed: nothing to write
    if (where.isEmpty() && !m_singleRow) {
        error.kind = DatasetError::Kind::State;
        error.message = QStringLiteral("A tabela %1 não tem chave para alterar registros.").arg(m_table);
        return false;
    }
    const QString keyWhere = where.join(QStringLiteral(" AND "));
    const QStringList conditions = where + unchanged;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE %1 SET %2%3")
                  .arg(m_table, sets.join(QStringLiteral(", ")),
                       conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))));
    int n = 0;
    for (const QVariant& v : std::as_const(values))
        q.bindValue(n++, v);
    for (const QVariant& v : std::as_const(keyValues))
        q.bindValue(n++, v);
    for (const QVariant& v : std::as_const(readValues))
        q.bindValue(n++, v);
    if (!q.exec()) {
        error = sqlError(q);
        return false;
    }
    if (q.numRowsAffected() == 0) {
        // Someone else changed these columns, deleted the row or changed its key: say so
        // instead of a silent success; the edit stays for the user to keep or drop.
        QSqlQuery exists(db);
        exists.setForwardOnly(true);
        exists.prepare(QStringLiteral("SELECT 1 FROM %1%2").arg(m_table, keyWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + keyWhere));
        for (int k = 0; k < keyValues.size(); ++k)
            exists.bindValue(k, keyValues[k]);
        error.kind = DatasetError::Kind::RowNotFound;
        error.message = exists.exec() && exists.next()
            ? QStringLiteral("O registro foi alterado por outro usuário.")
            : QStringLiteral("O registro não foi encontrado: foi alterado ou excluído por outro usuário.");
        return false;
    }
    return true;
}

bool TableDataset::fetchDeferred(const QVector<Row*>& rows, DatasetError& error)
{
    if (rows.isEmpty())
        return true;
    QSqlDatabase db;
    if (!connectionFor(m_connection, db, error))
        return false;
    QVector<int> keys, deferred;
    QStringList columns;
    for (int i = 0; i < fields().size(); ++i) {
        const Field& f = fields()[i];
        if (f.key) {
            keys << i;
            columns << readColumn(storedField(f));
        }
    }
    for (int i = 0; i < fields().size(); ++i)
        if (isDeferredField(fields()[i])) {
            deferred << i;
            columns << readColumn(storedField(fields()[i]));
        }
    if (keys.isEmpty() || deferred.isEmpty())
        return true;
    auto keyOf = [&](const QVariantList& values) {
        QStringList parts;
        for (const QVariant& v : values)
            parts << valueKeyText(v);
        return parts.join(QChar(0x1f));
    };
    QHash<QString, QVector<Row*>> byKey;
    QStringList alternatives;
    QVariantList bound;
    for (Row* row : rows) {
        QVariantList values;
        QStringList parts;
        for (int k : std::as_const(keys)) {
            values << storedValue(*row, k);
            parts << fields()[k].name + QStringLiteral(" = ") + valueMark(storedField(fields()[k]));
            bound << toSqlValue(storedField(fields()[k]), storedValue(*row, k));
        }
        byKey[keyOf(values)] << row;
        alternatives << QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                       .arg(columns.join(QStringLiteral(", ")), m_table, alternatives.join(QStringLiteral(" OR "))))) {
        error = sqlError(q);
        return false;
    }
    for (int i = 0; i < bound.size(); ++i)
        q.bindValue(i, bound[i]);
    if (!q.exec()) {
        error = sqlError(q);
        return false;
    }
    while (q.next()) {
        QVariantList values;
        for (int c = 0; c < keys.size(); ++c)
            values << fromSqlValue(storedField(fields()[keys[c]]), q.value(c));
        const auto found = byKey.constFind(keyOf(values));
        if (found == byKey.constEnd())
            continue;
        for (Row* row : *found)
            for (int c = 0; c < deferred.size(); ++c)
                (*row)[deferred[c]] = fromSqlValue(fields()[deferred[c]], q.value(int(keys.size()) + c));
    }
    // A row deleted meanwhile has nothing to show.
    for (Row* row : rows)
        for (int i : std::as_const(deferred))
            if ((*row)[i].typeId() == qMetaTypeId<DeferredValue>())
                (*row)[i] = QVariant();
    return true;
}

bool TableDataset::storeDelete(const Row& row, DatasetError& error)
{
    QSqlDatabase db;
    if (!connectionFor(m_connection, db, error))
        return false;
    QStringList where;
    QVariantList keyValues;
    for (int i = 0; i < fields().size(); ++i) {
        const Field& f = fields()[i];
        if (f.key) {
            where << f.name + QStringLiteral(" = ") + valueMark(storedField(f));
            keyValues << toSqlValue(storedField(f), storedValue(row, i));
        }
    }
    if (where.isEmpty()) {
        // Never a DELETE without a key: it would empty the table.
        error.kind = DatasetError::Kind::State;
        error.message = QStringLiteral("A tabela %1 não tem chave para excluir registros.").arg(m_table);
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.join(QStringLiteral(" AND "))));
    for (int i = 0; i < keyValues.size(); ++i)
        q.bindValue(i, keyValues[i]);
    if (!q.exec()) {
        error = sqlError(q);
        return false;
    }
    // A row already deleted elsewhere is gone either way.
    return true;
}

// ---------------------------------------------------------------------------------------------
// QueryDataset

QueryDataset::QueryDataset(const QString& sql, QObject* parent)
    : Dataset(parent)
    , m_sql(sql)
{
    setReadOnly(true);
}

void QueryDataset::declareField(const Field& f)
{
    Field d = f;
    d.name = d.name.toUpper();
    m_declared.append(d);
}

void QueryDataset::keepColumns(const QStringList& columns)
{
    m_kept.clear();
    for (const QString& c : columns)
        m_kept << c.toUpper();
}

bool QueryDataset::prepareFields(DatasetError& error)
{
    if (m_sql.trimmed().isEmpty()) {
        error.kind = DatasetError::Kind::State;
        error.message = QStringLiteral("A consulta %1 não tem instrução SQL.").arg(objectName());
        return false;
    }
    return true;
}

QueryDataset::~QueryDataset() = default;

// Runs the statement and lays the fields out from its columns.
bool QueryDataset::startReading(QSqlQuery& q, DatasetError& error)
{
    if (!prepareWithParams(q, m_sql, params(), error))
        return false;
    if (!q.exec()) {
        error = sqlError(q);
        return false;
    }
    const QSqlRecord rec = q.record();
    QVector<Field> defs;
    m_columnOf.clear();
    for (int c = 0; c < rec.count(); ++c) {
        const QSqlField sf = rec.field(c);
        const QString name = sf.name().toUpper();
        if (!m_kept.isEmpty() && !m_kept.contains(name)
            && std::none_of(m_declared.cbegin(), m_declared.cend(), [&](const Field& d) { return d.name == name; }))
            continue;
        m_columnOf.append(c);
        auto declared = std::find_if(m_declared.begin(), m_declared.end(), [&](const Field& d) { return d.name == name; });
        if (declared != m_declared.end()) {
            Field d = *declared;
            if (d.type == FieldType::String && d.size == 0 && sf.length() > 0)
                d.size = int(sf.length() / 4);
            defs.append(d);
            continue;
        }
        Field f;
        f.name = name;
        switch (sf.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            f.type = FieldType::Integer;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // The driver reports the scale of NUMERIC columns as their precision.
            if (sf.precision() > 0 && sf.precision() <= 4) {
                f.type = FieldType::Money;
                f.scale = sf.precision();
            } else {
                f.type = FieldType::Float;
            }
            break;
        case QMetaType::QDate: f.type = FieldType::Date; break;
        case QMetaType::QTime: f.type = FieldType::Time; break;
        case QMetaType::QDateTime: f.type = FieldType::DateTime; break;
        case QMetaType::QByteArray: f.type = FieldType::Text; break;
        default:
            f.type = FieldType::String;
            // The driver gives the width in bytes of the UTF8 connection, four to a character.
            f.size = sf.length() > 0 ? int(sf.length() / 4) : 0;
            break;
        }
        defs.append(f);
    }
    for (const Field& d : std::as_const(m_declared)) {
        if (!rec.contains(d.name)) {
            error.kind = DatasetError::Kind::State;
            error.message = QStringLiteral("%1: campo '%2' não encontrado no resultado da consulta.").arg(objectName(), d.name);
            error.field = d.name;
            return false;
        }
    }
    setFields(defs);
    m_storedAs.clear();
    m_storedAs.reserve(defs.size());
    for (int c = 0; c < defs.size(); ++c)
        m_storedAs.append(storedField(fields()[c]));
    m_lastRead.clear();
    return true;
}

// Up to `count` rows (all of them when negative); *more: the statement may have rows left.
bool QueryDataset::readRows(QSqlQuery& q, QVector<Row>& rows, int count, bool* more, DatasetError& error)
{
    const int columns = int(m_storedAs.size());
    int read = 0;
    *more = false;
    while (count < 0 || read < count) {
        if (!q.next())
            break;
        Row row = newRow();
        const bool previous = !m_lastRead.isEmpty();
        for (int c = 0; c < columns; ++c) {
            QVariant value = fromSqlValue(m_storedAs[c], q.value(m_columnOf[c]));
            // Rows of one contract or one unit repeat its texts: a text equal to the row before's
            // shares its characters instead of holding a copy of its own.
            if (previous && value.typeId() == QMetaType::QString) {
                const QVariant before = storedValue(m_lastRead, c);
                if (before.typeId() == QMetaType::QString && *static_cast<const QString*>(before.constData())
                                                                 == *static_cast<const QString*>(value.constData()))
                    value = before;
            }
            setStoredValue(row, c, value);
        }
        m_lastRead = row;
        rows.append(std::move(row));
        ++read;
    }
    *more = count >= 0 && read == count;
    // A fetch that failed half way (the connection gone, the statement cancelled) is a failed
    // reading, not a shorter list.
    if (q.lastError().type() != QSqlError::NoError) {
        rows.clear();
        error = sqlError(q);
        return false;
    }
    return true;
}

bool QueryDataset::fetchRows(QVector<Row>& rows, DatasetError& error)
{
    if (!prepareFields(error))
        return false;
    QSqlDatabase db;
    if (!connectionFor(m_connection, db, error))
        return false;
    QSqlQuery q(db);
    bool more = false;
    const bool ok = startReading(q, error) && readRows(q, rows, -1, &more, error);
    m_lastRead.clear();
    return ok;
}

bool QueryDataset::fetchSome(QVector<Row>& rows, int count, bool* more, DatasetError& error)
{
    *more = false;
    if (!m_cursor) {
        QSqlDatabase db;
        if (!connectionFor(m_connection, db, error))
            return false;
        // Read once, front to back: the driver keeps no copy of the rows.
        m_cursor = std::make_unique<QSqlQuery>(db);
        m_cursor->setForwardOnly(true);
        if (!startReading(*m_cursor, error)) {
            m_cursor.reset();
            return false;
        }
    }
    const bool ok = readRows(*m_cursor, rows, count, more, error);
    if (!ok || !*more) {
        m_cursor.reset();
        m_lastRead.clear();
    }
    return ok;
}

void QueryDataset::endFetch()
{
    m_cursor.reset();
    m_lastRead.clear();
}

bool QueryDataset::storeInsert(Row&, DatasetError& error)
{
    error.kind = DatasetError::Kind::State;
    error.message = QStringLiteral("Operação não permitida: a tabela é somente para leitura.");
    return false;
}

bool QueryDataset::storeUpdate(const Row&, Row&, DatasetError& error)
{
    error.kind = DatasetError::Kind::State;
    error.message = QStringLiteral("Operação não permitida: a tabela é somente para leitura.");
    return false;
}

bool QueryDataset::storeDelete(const Row&, DatasetError& error)
{
    error.kind = DatasetError::Kind::State;
    error.message = QStringLiteral("Operação não permitida: a tabela é somente para leitura.");
    return false;
}

// ---------------------------------------------------------------------------------------------
// MemoryTable

MemoryTable::MemoryTable(const QVector<Field>& fields, const QStringList& indexFields, QObject* parent)
    : Dataset(parent)
    , m_definition(fields)
{
    for (const QString& f : indexFields)
        m_index << f.trimmed().toUpper();
    QVector<Field> stored;
    for (const Field& f : fields) {
        if (f.calculated)
            addCalculatedField(f);
        else
            stored.append(f);
    }
    setFields(stored);
}

void MemoryTable::clear()
{
    close();
    open();
}

bool MemoryTable::fetchRows(QVector<Row>& rows, DatasetError&)
{
    // Closing empties a memory table, so opening starts empty; a refresh keeps what it holds,
    // the rows a filter hides included.
    rows = m_rows + m_hidden;
    return true;
}

bool MemoryTable::storeInsert(Row&, DatasetError&)
{
    return true;
}

bool MemoryTable::storeUpdate(const Row&, Row&, DatasetError&)
{
    return true;
}

bool MemoryTable::storeDelete(const Row&, DatasetError&)
{
    return true;
}

bool MemoryTable::lessByIndex(const Row& a, const Row& b) const
{
    for (const QString& name : m_index) {
        const int i = fieldIndex(name);
        if (i < 0)
            continue;
        const int c = compareValues(a[i], b[i]);
        if (c != 0)
            return c < 0;
    }
    return false;
}

int MemoryTable::placeForPostedRow(const Row& row, int begunAt) const
{
    if (m_index.isEmpty())
        return begunAt;
    // Among the other rows (sorted), after the last one that does not sort above this one; a binary
    // search, as tables filled row by row (the alert lists) hold thousands of rows.
    const int others = int(m_rows.size()) - (begunAt >= 0 && begunAt < m_rows.size() ? 1 : 0);
    auto actual = [&](int i) { return begunAt >= 0 && i >= begunAt && begunAt < m_rows.size() ? i + 1 : i; };
    int lo = 0, hi = others;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessByIndex(row, m_rows[actual(mid)]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo == 0 ? 0 : actual(lo - 1) + 1;
}
