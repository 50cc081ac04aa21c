#include "Dataset.h"

#include "DatasetModel.h"
#include "values/Formats.h"

#include <algorithm>

namespace {

std::function<void(const DatasetError&)>& errorSink()
{
    static std::function<void(const DatasetError&)> sink;
    return sink;
}

QString defaultDisplayFormat(FieldType type)
{
    switch (type) {
    case FieldType::Money: return QStringLiteral("#,###,###,##0.00");
    case FieldType::Date: return QStringLiteral("dd/mm/yyyy");
    case FieldType::Time: return QStringLiteral("hh:nn");
    case FieldType::DateTime: return QStringLiteral("dd/mm/yyyy hh:nn");
    default: return {};
    }
}

bool isBlankValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Values

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    const bool an = isBlankValue(a) && a.typeId() != QMetaType::QString;
    const bool bn = isBlankValue(b) && b.typeId() != QMetaType::QString;
    if (!a.isValid() || !b.isValid() || an || bn) {
        const bool aNull = !a.isValid() || a.isNull();
        const bool bNull = !b.isValid() || b.isNull();
        if (aNull || bNull)
            return aNull == bNull ? 0 : (aNull ? -1 : 1);
    }
    if (a.canConvert<Money>() && a.typeId() == qMetaTypeId<Money>()) {
        const Money bm = b.typeId() == qMetaTypeId<Money>() ? b.value<Money>()
                                                             : Money::parse(b.toString()).value_or(Money());
        const Money am = a.value<Money>();
        return am < bm ? -1 : (am == bm ? 0 : 1);
    }
    switch (a.typeId()) {
    case QMetaType::QDate: {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case QMetaType::QDateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case QMetaType::QTime: {
        const QTime x = a.toTime(), y = b.toTime();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        if (b.typeId() == QMetaType::Double) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x == y ? 0 : 1);
        }
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    default:
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
}

// ---------------------------------------------------------------------------------------------
// Dataset

Dataset::Dataset(QObject* parent)
    : QObject(parent)
{
}

Dataset::~Dataset() = default;

void Dataset::setErrorSink(std::function<void(const DatasetError&)> sink)
{
    errorSink() = std::move(sink);
}

int Dataset::fieldIndex(const QString& name) const
{
    return m_fieldIndex.value(name.toUpper(), -1);
}

const Field* Dataset::field(const QString& name) const
{
    const int i = fieldIndex(name);
    return i >= 0 ? &m_fields[i] : nullptr;
}

void Dataset::addCalculatedField(const Field& f)
{
    Field c = f;
    c.calculated = true;
    m_declaredCalcs.append(c);
    if (!m_fields.isEmpty() || fieldIndex(c.name) >= 0) {
        // Already defined (memory tables define their fields at construction): rebuild.
        QVector<Field> stored;
        for (const Field& x : std::as_const(m_fields))
            if (!x.calculated || x.shadowsColumn)
                stored.append(x);
        for (Field& x : stored)
            if (x.shadowsColumn) {
                x.calculated = false;
                x.shadowsColumn = false;
            }
        setFields(stored);
    }
}

void Dataset::setFieldLabel(const QString& name, const QString& label)
{
    m_labels.insert(name.toUpper(), label);
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].label = label;
}

void Dataset::setDisplayFormat(const QString& name, const QString& format)
{
    m_formats.insert(name.toUpper(), format);
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].displayFormat = format;
}

void Dataset::setEditMask(const QString& name, const QString& mask)
{
    m_masks.insert(name.toUpper(), mask);
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].editMask = mask;
}

void Dataset::setRequired(const QString& name, bool required)
{
    m_required.insert(name.toUpper(), required);
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].required = required;
}

void Dataset::setFieldType(const QString& name, FieldType type)
{
    m_typeOverrides.insert(name.toUpper(), type);
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].type = type;
}

void Dataset::setFields(QVector<Field> stored)
{
    m_fields.clear();
    m_fieldIndex.clear();
    for (Field f : stored) {
        f.calculated = false;
        f.shadowsColumn = false;
        m_fieldIndex.insert(f.name.toUpper(), int(m_fields.size()));
        m_fields.append(f);
    }
    for (const Field& c : std::as_const(m_declaredCalcs)) {
        const int existing = fieldIndex(c.name);
        if (existing >= 0) {
            Field& f = m_fields[existing];
            if (!f.calculated) {
                f.calculated = true;
                f.shadowsColumn = true;
                f.storedType = f.type;
                f.type = c.type;
                f.size = c.size ? c.size : f.size;
            }
            continue;
        }
        m_fieldIndex.insert(c.name.toUpper(), int(m_fields.size()));
        m_fields.append(c);
    }
    int slot = int(m_fields.size());
    m_shadowSlot.fill(-1, m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        Field& f = m_fields[i];
        const QString up = f.name.toUpper();
        if (f.shadowsColumn)
            m_shadowSlot[i] = slot++;
        if (auto t = m_typeOverrides.find(up); t != m_typeOverrides.end())
            f.type = *t;
        if (f.displayFormat.isEmpty())
            f.displayFormat = defaultDisplayFormat(f.type);
        if (auto l = m_labels.find(up); l != m_labels.end())
            f.label = *l;
        if (auto d = m_formats.find(up); d != m_formats.end())
            f.displayFormat = *d;
        if (auto m = m_masks.find(up); m != m_masks.end())
            f.editMask = *m;
        if (auto r = m_required.find(up); r != m_required.end())
            f.required = *r;
        if (f.label.isEmpty())
            f.label = f.name;
    }
}

Dataset::Row Dataset::newRow() const
{
    int size = int(m_fields.size());
    for (int s : m_shadowSlot)
        size = std::max(size, s + 1);
    return Row(size);
}

QVariant Dataset::storedValue(const Row& row, int i) const
{
    const int slot = (i >= 0 && i < m_shadowSlot.size()) ? m_shadowSlot[i] : -1;
    const int at = slot >= 0 ? slot : i;
    return at >= 0 && at < row.size() ? row[at] : QVariant();
}

void Dataset::setStoredValue(Row& row, int i, const QVariant& value) const
{
    const int slot = (i >= 0 && i < m_shadowSlot.size()) ? m_shadowSlot[i] : -1;
    const int at = slot >= 0 ? slot : i;
    if (at >= row.size())
        row.resize(at + 1);
    row[at] = value;
}

DatasetError Dataset::makeError(DatasetError::Kind kind, const QString& message, const QString& fieldName) const
{
    DatasetError e;
    e.kind = kind;
    e.message = message;
    e.field = fieldName;
    e.dataset = objectName();
    return e;
}

void Dataset::report(ErrorPolicy policy)
{
    if (policy == ErrorPolicy::Report && m_lastError.isError() && errorSink())
        errorSink()(m_lastError);
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    QString key = name.toUpper();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    m_params.insert(key, value);
}

QVariant Dataset::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

void Dataset::calculate(Row& row)
{
    if (!onCalcFields)
        return;
    Row* previous = m_calcRow;
    const bool wasInCalc = m_inCalc;
    m_calcRow = &row;
    m_inCalc = true;
    onCalcFields(*this);
    m_calcRow = previous;
    m_inCalc = wasInCalc;
}

void Dataset::setCalculated(const QString& name, const QVariant& value)
{
    const int i = fieldIndex(name);
    if (i < 0 || !m_fields[i].calculated)
        return;
    Row* row = m_calcRow;
    if (!row) {
        if (isEditing())
            row = &m_buffer;
        else if (m_current >= 0)
            row = &m_rows[m_current];
        else
            return;
    }
    if (row->size() <= i)
        row->resize(newRow().size());
    (*row)[i] = fromSqlValue(m_fields[i], value);
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

bool Dataset::open(ErrorPolicy policy)
{
    if (isOpen())
        return true;
    m_lastError = {};
    DatasetError error;
    if (!prepareFields(error)) {
        m_lastError = error;
        m_lastError.dataset = objectName();
        report(policy);
        return false;
    }
    QVector<Row> rows;
    if (!fetchRows(rows, error)) {
        m_lastError = error;
        m_lastError.dataset = objectName();
        report(policy);
        return false;
    }
    m_rows = std::move(rows);
    for (Row& r : m_rows)
        calculate(r);
    m_modified = false;
    setState(State::Browse);
    Q_EMIT rowsReset();
    setCurrent(m_rows.isEmpty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (afterOpen)
        afterOpen(*this);
    return true;
}

void Dataset::close()
{
    if (!isOpen())
        return;
    m_buffer.clear();
    m_rows.clear();
    m_current = -1;
    m_modified = false;
    m_eof = m_bof = true;
    setState(State::Inactive);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(-1);
}

bool Dataset::refresh()
{
    if (!isOpen())
        return open();
    if (isEditing() && !post())
        return false;
    // Return to the same row by its key fields when there are any, else by position.
    QStringList keyNames;
    QVariantList keyValues;
    if (m_current >= 0) {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].key) {
                keyNames << m_fields[i].name;
                keyValues << m_rows[m_current][i];
            }
    }
    const int oldPos = m_current;
    QVector<Row> rows;
    DatasetError error;
    if (!fetchRows(rows, error)) {
        m_lastError = error;
        m_lastError.dataset = objectName();
        report(ErrorPolicy::Report);
        return false;
    }
    m_rows = std::move(rows);
    for (Row& r : m_rows)
        calculate(r);
    Q_EMIT rowsReset();
    m_current = -1;
    if (!keyNames.isEmpty() && locate(keyNames, keyValues))
        return true;
    setCurrent(m_rows.isEmpty() ? -1 : std::clamp(oldPos, 0, int(m_rows.size()) - 1), true);
    return true;
}

const Dataset::Row* Dataset::currentRow() const
{
    if (m_inCalc && m_calcRow)
        return m_calcRow;
    if (isEditing())
        return &m_buffer;
    if (m_current >= 0 && m_current < m_rows.size())
        return &m_rows[m_current];
    return nullptr;
}

void Dataset::setCurrent(int row, bool force)
{
    if (!force && row == m_current)
        return;
    m_current = row;
    Q_EMIT currentChanged(row);
    if (afterScroll)
        afterScroll(*this);
}

bool Dataset::moveTo(int row)
{
    if (!isOpen() || m_rows.isEmpty())
        return false;
    if (isEditing() && !post())
        return false;
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    m_eof = m_bof = false;
    setCurrent(row);
    return true;
}

void Dataset::first()
{
    if (moveTo(0))
        m_bof = true;
    else
        m_bof = m_eof = true;
}

void Dataset::last()
{
    if (moveTo(int(m_rows.size()) - 1))
        m_eof = true;
    else
        m_bof = m_eof = true;
}

void Dataset::next()
{
    if (m_rows.isEmpty()) {
        m_eof = true;
        return;
    }
    if (m_current >= int(m_rows.size()) - 1) {
        if (isEditing() && !post())
            return;
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
}

void Dataset::prior()
{
    if (m_rows.isEmpty()) {
        m_bof = true;
        return;
    }
    if (m_current <= 0) {
        if (isEditing() && !post())
            return;
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
}

bool Dataset::locate(const QStringList& names, const QVariantList& values, LocateOptions options)
{
    if (!isOpen() || names.size() != values.size())
        return false;
    QVector<int> idx;
    QVector<QVariant> wanted;
    for (int k = 0; k < names.size(); ++k) {
        const int i = fieldIndex(names[k]);
        if (i < 0)
            return false;
        idx.append(i);
        wanted.append(options.partialKey && m_fields[i].type == FieldType::String ? values[k]
                                                                                   : fromSqlValue(m_fields[i], values[k]));
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const QVariant& have = m_rows[r][idx[k]];
            const Field& f = m_fields[idx[k]];
            if ((f.type == FieldType::String || f.type == FieldType::Text) && options.partialKey) {
                match = have.toString().startsWith(wanted[k].toString(),
                                                   options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            } else {
                match = compareValues(have, wanted[k], options.caseInsensitive) == 0;
            }
        }
        if (match) {
            if (isEditing() && !post())
                return false;
            m_eof = m_bof = false;
            setCurrent(r, true);
            return true;
        }
    }
    return false;
}

QVariant Dataset::value(const QString& name) const
{
    const int i = fieldIndex(name);
    const Row* row = currentRow();
    if (i < 0 || !row || i >= row->size())
        return {};
    return (*row)[i];
}

QVariant Dataset::value(int row, int i) const
{
    if (row < 0 || row >= m_rows.size() || i < 0 || i >= m_fields.size())
        return {};
    if (row == m_current && isEditing())
        return i < m_buffer.size() ? m_buffer[i] : QVariant();
    return m_rows[row][i];
}

QVariant Dataset::oldValue(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0 || m_current < 0 || m_current >= m_rows.size())
        return {};
    return storedValue(m_rows[m_current], i);
}

bool Dataset::isNull(const QString& name) const
{
    const QVariant v = value(name);
    return !v.isValid() || v.isNull();
}

QString Dataset::asString(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toPlainString();
    if (v.typeId() == QMetaType::QDate)
        return Formats::date(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return Formats::date(v.toDate()) + QLatin1Char(' ') + v.toDateTime().time().toString(QStringLiteral("hh:mm:ss"));
    return v.toString();
}

qint64 Dataset::asInteger(const QString& name) const
{
    const QVariant v = value(name);
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().raw() / Money::Scale;
    return v.toLongLong();
}

double Dataset::asFloat(const QString& name) const
{
    const QVariant v = value(name);
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

Money Dataset::asMoney(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Money::fromDouble(v.toDouble()).value_or(Money());
    return Money::fromDecimalText(v.toString()).value_or(Money());
}

QDate Dataset::asDate(const QString& name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

QDateTime Dataset::asDateTime(const QString& name) const
{
    const QVariant v = value(name);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

QString Dataset::displayText(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        return {};
    const QVariant v = value(name);
    return Formats::display(v, m_fields[i].displayFormat);
}

QString Dataset::displayText(int row, int i) const
{
    if (i < 0 || i >= m_fields.size())
        return {};
    return Formats::display(value(row, i), m_fields[i].displayFormat);
}

bool Dataset::setValue(const QString& name, const QVariant& v)
{
    const int i = fieldIndex(name);
    if (i < 0) {
        m_lastError = makeError(DatasetError::Kind::State,
                                QStringLiteral("Campo '%1' não encontrado").arg(name), name);
        return false;
    }
    const Field& f = m_fields[i];
    if (f.calculated) {
        setCalculated(name, v);
        return true;
    }
    if (!isEditing()) {
        // As in the old data layer: a value is only taken while a row is edited or inserted,
        // so a write after a dropped row never lands on another row.
        m_lastError = makeError(DatasetError::Kind::State, QStringLiteral("Dataset not in edit or insert mode"), f.name);
        return false;
    }
    bool ok = true;
    QVariant converted = fromSqlValue(f, v);
    if (v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty())
        && (!converted.isValid() || converted.isNull()))
        ok = false;
    if (!ok) {
        // The wording of the old data layer, which the error translation recognises.
        const char* kind = f.type == FieldType::Date || f.type == FieldType::DateTime ? "date"
                         : f.type == FieldType::Time                                  ? "time"
                         : f.type == FieldType::Integer                               ? "integer"
                                                                                      : "float";
        m_lastError = makeError(DatasetError::Kind::Conversion,
                                QStringLiteral("'%1' is not a valid %2").arg(v.toString(), QLatin1String(kind)), f.name);
        return false;
    }
    if (m_buffer.size() <= i)
        m_buffer.resize(newRow().size());
    m_buffer[i] = converted;
    m_modified = true;
    calculate(m_buffer);
    Q_EMIT fieldChanged(f.name);
    return true;
}

void Dataset::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

bool Dataset::edit()
{
    if (!isOpen()) {
        m_lastError = makeError(DatasetError::Kind::State, QStringLiteral("Operação não permitida: a tabela está fechada."));
        return false;
    }
    if (isEditing())
        return true;
    if (m_readOnly) {
        m_lastError = makeError(DatasetError::Kind::State, QStringLiteral("Operação não permitida: a tabela é somente para leitura."));
        return false;
    }
    if (m_rows.isEmpty() || m_current < 0)
        return insert();
    m_buffer = m_rows[m_current];
    m_modified = false;
    setState(State::Edit);
    return true;
}

bool Dataset::beginNew(int at)
{
    if (!isOpen()) {
        m_lastError = makeError(DatasetError::Kind::State, QStringLiteral("Operação não permitida: a tabela está fechada."));
        return false;
    }
    if (m_readOnly) {
        m_lastError = makeError(DatasetError::Kind::State, QStringLiteral("Operação não permitida: a tabela é somente para leitura."));
        return false;
    }
    if (isEditing() && !post())
        return false;
    at = std::clamp(at, 0, int(m_rows.size()));
    const Row blank = newRow();
    m_rows.insert(at, blank);
    Q_EMIT rowInserted(at);
    m_buffer = blank;
    m_insertAt = at;
    m_modified = false;
    m_eof = m_bof = false;
    setState(State::Insert);
    setCurrent(at, true);
    if (onNewRecord)
        onNewRecord(*this);
    if (m_state != State::Insert) {
        // The new-record rule dropped the row (e.g. the single settings row).
        if (!m_lastError.isError())
            m_lastError = makeError(DatasetError::Kind::State, QStringLiteral("Dataset not in edit or insert mode"));
        return false;
    }
    calculate(m_buffer);
    Q_EMIT fieldChanged(QString());
    return true;
}

bool Dataset::insert()
{
    return beginNew(m_current < 0 ? 0 : m_current);
}

bool Dataset::append()
{
    return beginNew(int(m_rows.size()));
}

bool Dataset::checkRequired()
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const Field& f = m_fields[i];
        if (!f.required || f.calculated)
            continue;
        const QVariant v = i < m_buffer.size() ? m_buffer[i] : QVariant();
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            m_lastError = makeError(DatasetError::Kind::RequiredField,
                                    QStringLiteral("Field '%1' must have a value").arg(f.label.isEmpty() ? f.name : f.label),
                                    f.name);
            return false;
        }
    }
    return true;
}

bool Dataset::post(ErrorPolicy policy)
{
    if (!isEditing())
        return true;
    m_lastError = {};
    bool proceed = true;
    Q_EMIT updatingRecord(&proceed);
    if (!proceed)
        return false;
    if (!isEditing())
        return true;
    if (beforePost && beforePost(*this) == BeforePost::Abandon) {
        cancel();
        return true;
    }
    if (!isEditing())  // the hook cancelled the row itself
        return true;
    auto failed = [&] {
        m_lastError.dataset = objectName();
        if (onPostError)
            onPostError(*this, m_lastError);
        report(policy);
        return false;
    };
    if (!checkRequired())
        return failed();
    DatasetError error;
    const bool inserting = m_state == State::Insert;
    Row stored = m_buffer;
    bool ok = inserting ? storeInsert(stored, error) : storeUpdate(m_rows[m_current], stored, error);
    if (!ok) {
        m_lastError = error;
        return failed();
    }
    calculate(stored);
    int at = m_current;
    const int target = placeForPostedRow(stored, at);
    m_buffer.clear();
    m_modified = false;
    if (target != at) {
        m_rows.removeAt(at);
        Q_EMIT rowRemoved(at);
        const int insertAt = std::clamp(target > at ? target - 1 : target, 0, int(m_rows.size()));
        m_rows.insert(insertAt, stored);
        Q_EMIT rowInserted(insertAt);
        at = insertAt;
    } else {
        m_rows[at] = stored;
    }
    setState(State::Browse);
    Q_EMIT rowChanged(at);
    setCurrent(at, true);
    if (afterPost)
        afterPost(*this);
    return true;
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_buffer.clear();
    m_modified = false;
    if (inserting) {
        const int at = m_current;
        m_rows.removeAt(at);
        setState(State::Browse);
        Q_EMIT rowRemoved(at);
        const int next = m_rows.isEmpty() ? -1 : std::min(at, int(m_rows.size()) - 1);
        m_eof = m_bof = m_rows.isEmpty();
        setCurrent(next, true);
    } else {
        setState(State::Browse);
        Q_EMIT rowChanged(m_current);
        Q_EMIT fieldChanged(QString());
    }
}

bool Dataset::remove(ErrorPolicy policy)
{
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (!isOpen() || m_current < 0)
        return false;
    if (m_readOnly) {
        m_lastError = makeError(DatasetError::Kind::State, QStringLiteral("Operação não permitida: a tabela é somente para leitura."));
        report(policy);
        return false;
    }
    if (m_state == State::Edit)
        cancel();
    m_lastError = {};
    DatasetError error;
    if (!storeDelete(m_rows[m_current], error)) {
        m_lastError = error;
        m_lastError.dataset = objectName();
        report(policy);
        return false;
    }
    const int at = m_current;
    m_rows.removeAt(at);
    Q_EMIT rowRemoved(at);
    m_eof = m_bof = m_rows.isEmpty();
    setCurrent(m_rows.isEmpty() ? -1 : std::min(at, int(m_rows.size()) - 1), true);
    if (afterDelete)
        afterDelete(*this);
    return true;
}

int Dataset::placeForPostedRow(const Row&, int begunAt) const
{
    return begunAt;
}

DatasetModel* Dataset::model()
{
    if (!m_model)
        m_model = new DatasetModel(this, this);
    return m_model;
}
