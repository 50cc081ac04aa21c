/*
 * Keeps the rows of an opened table or query in memory behind a cursor, with an edit buffer,
 * calculated and lookup columns, a filtered and sorted view, and master/detail links. Opening runs
 * prepareFields, then fetchRows or fetchSome, then finishOpen, which numbers and calculates the
 * rows, applies the view and sets the cursor. An edit goes from edit or insert through setValue
 * into m_buffer, and post stores it before it replaces the row in m_rows. m_rows holds the shown
 * rows and m_hidden those the filter refused; a slot behind the fields keeps the reading order
 * from which the view is rebuilt. Failures are left in m_lastError, and report passes them to one
 * sink shared by the process.
 */
#include "Dataset.h"

#include "Database.h"

#include "DatasetModel.h"
#include "values/Formats.h"

#include <algorithm>
#include <atomic>

namespace {

// One sink for the process, held in a function-local static so that it exists at the first call,
// whatever order static objects are built in. It is empty until setErrorSink fills it, so callers
// test it before calling.
std::function<void(const DatasetError&)>& errorSink()
{
    static std::function<void(const DatasetError&)> sink;
    return sink;
}

// Fallback for fields that come without a format. setFields asks for it after the type overrides,
// so a text column overridden to Date gets the date format. Types not listed get an empty format.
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

// Blank means null or an empty text. A zero is a value and is not blank.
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
    // Nulls sort before values and two nulls are equal. Strings are kept out of this test, so an
    // empty text is still compared as text below; against a null it counts as the greater one.
    const bool an = isBlankValue(a) && a.typeId() != QMetaType::QString;
    const bool bn = isBlankValue(b) && b.typeId() != QMetaType::QString;
    if (!a.isValid() || !b.isValid() || an || bn) {
        const bool aNull = !a.isValid() || a.isNull();
        const bool bNull = !b.isValid() || b.isNull();
        if (aNull || bNull)
            return aNull == bNull ? 0 : (aNull ? -1 : 1);
    }
    // The type of the left operand decides how both are compared. With Money on the left, the
    // other side is parsed from its text, and a text that does not parse counts as a default
    // Money. Swapping the operands can therefore change the result, which is why sameValue asks
    // both ways.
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
        // Compared as doubles, because taking the right side as an integer would lose its
        // fraction: 1 must stay below 1.25.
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
        // Texts and the types not handled above end here; this is the one branch where
        // caseInsensitive has an effect.
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
}

// Stricter than compareValues: a null equals only another null, not an empty text, and two texts
// of the same type must match in case.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    // Two values that are still unread count as the same and an unread one differs from a read
    // one, so the comparison causes no read from the database.
    const int deferred = qMetaTypeId<DeferredValue>();
    if (a.typeId() == deferred || b.typeId() == deferred)
        return a.typeId() == b.typeId();
    // Asked in both directions because compareValues goes by its left operand. A text that does
    // not parse equals a default Money one way, but compared as text the other way it does not.
    if (a.typeId() == qMetaTypeId<Money>() || b.typeId() == qMetaTypeId<Money>())
        return compareValues(a, b) == 0 && compareValues(b, a) == 0;
    if (a.typeId() == b.typeId())
        return a == b;
    return compareValues(a, b) == 0;
}

// Text form of a value for use in hash keys. It ignores the type of plain values, so an integer 5
// and a text "5" give the same key and a lookup matches across differing column types.
QString valueKeyText(const QVariant& v)
{
    // A null gets a mark of its own, so that its key differs from that of an empty text.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01");
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toPlainString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    // Milliseconds are kept, or two moments within the same second would share a key.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return v.toString();
}

namespace {

// A DeferredValue is a marker standing in a row for a value not fetched yet; rowValue replaces it
// through resolveDeferred when the field is read.
bool isDeferred(const QVariant& v)
{
    return v.typeId() == qMetaTypeId<DeferredValue>();
}

// The separator keeps the borders between parts: without it ("ab", "c") and ("a", "bc") would both
// become "abc".
QString joinedKey(const QVariantList& values)
{
    QStringList parts;
    for (const QVariant& v : values)
        parts << valueKeyText(v);
    return parts.join(QChar(0x1f));
}

} // namespace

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

// Sends an error straight to the sink, without the policy and lost-connection tests of report and
// without touching m_lastError. resolveDeferred uses it because a plain read has no result through
// which to tell a failure.
void Dataset::reportError(const DatasetError& error)
{
    if (error.isError() && errorSink())
        errorSink()(error);
}

// Gives -1 for an unknown name, which callers must test before they index m_fields. The keys of
// m_fieldIndex are upper case, so the second search makes names case-insensitive.
int Dataset::fieldIndex(const QString& name) const
{
    // Names are mostly written in capitals already: found as given, no upper-case copy is made.
    const auto found = m_fieldIndex.constFind(name);
    if (found != m_fieldIndex.constEnd())
        return *found;
    return m_fieldIndex.value(name.toUpper(), -1);
}

// The pointer leads into m_fields and is void once setFields builds the list again; do not keep it
// across an open or a new calculated field.
const Field* Dataset::field(const QString& name) const
{
    const int i = fieldIndex(name);
    return i >= 0 ? &m_fields[i] : nullptr;
}

// The declaration is kept in m_declaredCalcs, and setFields lays it over the stored columns each
// time the layout is built. It can therefore be made before the first open and survives later
// ones.
void Dataset::addCalculatedField(const Field& f)
{
    Field c = f;
    c.calculated = true;
    m_declaredCalcs.append(c);
    if (!m_fields.isEmpty() || fieldIndex(c.name) >= 0) {
        // Already defined (memory tables define their fields at construction): rebuild.
        QVector<Field> stored;
        // Plain calculated fields are left out because setFields appends them again from
        // m_declaredCalcs. A column shadowed by a calculated field is a stored one and has to
        // stay.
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

// The setting is remembered under the upper-case name and also applied at once when the field
// exists. It can thus be made before the fields are known, and setFields applies it again after
// each rebuild. The setters that follow work the same way.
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

void Dataset::setStamp(const QString& name)
{
    m_stamps.insert(name.toUpper());
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].stamp = true;
}

void Dataset::setFieldType(const QString& name, FieldType type)
{
    m_typeOverrides.insert(name.toUpper(), type);
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].type = type;
}

void Dataset::setFieldVisible(const QString& name, bool visible)
{
    m_visible.insert(name.toUpper(), visible);
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].visible = visible;
}

void Dataset::setDisplayWidth(const QString& name, int characters)
{
    m_widths.insert(name.toUpper(), characters);
    if (const int i = fieldIndex(name); i >= 0)
        m_fields[i].displayWidth = characters;
}

// The order of the names is kept, since displayFields returns them in that order. The list sets
// the visibility of the fields anew; a later setFieldVisible can still hide one of them.
void Dataset::setDisplayFields(const QStringList& names)
{
    m_displayFields.clear();
    for (const QString& n : names)
        m_displayFields << n.trimmed().toUpper();
    for (Field& f : m_fields)
        f.visible = m_displayFields.contains(f.name.toUpper());
}

// Listed names that match no field, or a field hidden since, are skipped. Without a list the
// visible fields come in layout order.
QStringList Dataset::displayFields() const
{
    QStringList out;
    if (!m_displayFields.isEmpty()) {
        for (const QString& n : m_displayFields)
            if (const Field* f = field(n); f && f->visible)
                out << f->name;
        return out;
    }
    for (const Field& f : m_fields)
        if (f.visible)
            out << f.name;
    return out;
}

// A lookup field is a calculated field that holds no value in the row: reading goes through
// lookupValue, and writing through setLookupValue, which changes the key fields instead. That is
// why it is not read-only.
void Dataset::addLookupField(const QString& name, FieldType type, const QStringList& keyFields, Dataset* lookupDataset,
                             const QStringList& lookupKeyFields, const QString& resultField, int size)
{
    Field f = Field::calc(name, type, size);
    f.lookup = true;
    f.keyFields = keyFields;
    f.lookupDataset = lookupDataset;
    // Without names of its own, the other dataset is searched by fields named like the key fields
    // here.
    f.lookupKeyFields = lookupKeyFields.isEmpty() ? keyFields : lookupKeyFields;
    f.lookupResultField = resultField;
    f.readOnly = false;
    addCalculatedField(f);
    if (lookupDataset) {
        // The shown values follow the rows of the other dataset.
        auto drop = [this] { m_lookupIndex.clear(); };
        connect(lookupDataset, &Dataset::rowsReset, this, drop);
        connect(lookupDataset, &Dataset::rowChanged, this, drop);
        connect(lookupDataset, &Dataset::rowInserted, this, drop);
        connect(lookupDataset, &Dataset::rowRemoved, this, drop);
        // By the time destroyed is emitted the Dataset part of the object is gone, so the pointer
        // is only compared here, not followed. It is cleared in m_declaredCalcs too, because
        // setFields copies from there and would bring it back.
        connect(lookupDataset, &QObject::destroyed, this, [this, lookupDataset, drop] {
            for (Field& x : m_fields)
                if (x.lookup && x.lookupDataset == lookupDataset)
                    x.lookupDataset = nullptr;
            for (Field& x : m_declaredCalcs)
                if (x.lookup && x.lookupDataset == lookupDataset)
                    x.lookupDataset = nullptr;
            drop();
        });
    }
}

// Finds the value shown for a lookup field: the row's key fields are joined to one text and
// searched in an index of the other dataset. The index is built at the first need for each lookup
// field and dropped when the other dataset signals a change. A missing or closed dataset gives a
// blank.
QVariant Dataset::lookupValue(const Row& row, int i) const
{
    const Field& f = m_fields[i];
    Dataset* other = f.lookupDataset;
    if (!other || !other->isOpen())
        return {};
    auto it = m_lookupIndex.find(i);
    if (it == m_lookupIndex.end()) {
        // One pass over the other dataset per change of its rows, not one per cell shown.
        QHash<QString, QVariant> index;
        QVector<int> keys;
        for (const QString& k : f.lookupKeyFields)
            keys << other->fieldIndex(k);
        const int result = other->fieldIndex(f.lookupResultField);
        // When a key or result field is unknown the index stays empty but is still stored, so the
        // cells show blank and the search for the fields is not repeated for each cell.
        if (result >= 0 && !keys.contains(-1)) {
            // Rows its filter hides are still there to be found.
            for (const QVector<Row>* list : {&other->m_rows, &other->m_hidden})
                for (const Row& r : *list) {
                    QVariantList values;
                    for (int k : keys)
                        values << other->rowValue(r, k);
                    const QString text = joinedKey(values);
                    // The first row with a key wins, and shown rows are read before hidden ones; a
                    // later duplicate does not replace it.
                    if (!index.contains(text))
                        index.insert(text, other->rowValue(r, result));
                }
        }
        it = m_lookupIndex.insert(i, index);
    }
    QVariantList values;
    for (const QString& k : f.keyFields) {
        const int at = fieldIndex(k);
        values << (at >= 0 && at < row.size() ? rowValue(row, at) : QVariant());
    }
    return it->value(joinedKey(values));
}

// The way back from a shown value to its keys: finds the row of the other dataset that shows v and
// writes that row's keys into the key fields here through setValue, with its checks and signals. A
// blank v clears the keys. A value not in the list is refused with a validation error.
bool Dataset::setLookupValue(int i, const QVariant& v)
{
    // Taken as a copy, since the setValue calls below run hooks that may change m_fields.
    const Field f = m_fields[i];
    Dataset* other = f.lookupDataset;
    QVariantList keys;
    if (v.isValid() && !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
        const int result = other ? other->fieldIndex(f.lookupResultField) : -1;
        int found = -1;
        if (result >= 0) {
            // The first pass wants the exact case and the second ignores it, so with "Abc" and
            // "ABC" both in the list a typed "ABC" finds the second. Rows hidden by the other
            // dataset's filter are not offered here, unlike in lookupValue.
            for (int pass = 0; pass < 2 && found < 0; ++pass)
                for (int r = 0; r < other->m_rows.size() && found < 0; ++r)
                    if (compareValues(other->rowValue(other->m_rows[r], result), v, pass == 1) == 0)
                        found = r;
        }
        if (found < 0) {
            m_lastError = makeError(DatasetError::Kind::Validation,
                                    QStringLiteral("\"%1\" não está na lista de %2.")
                                        .arg(v.toString(), f.label.isEmpty() ? f.name : f.label),
                                    f.name);
            return false;
        }
        for (const QString& k : f.lookupKeyFields)
            keys << other->rowValue(other->m_rows[found], other->fieldIndex(k));
    } else {
        for (int k = 0; k < f.keyFields.size(); ++k)
            keys << QVariant();
    }
    for (int k = 0; k < f.keyFields.size() && k < keys.size(); ++k)
        if (!setValue(f.keyFields[k], keys[k]))
            return false;
    // setValue has announced the key fields; the lookup field itself has changed along with them
    // and needs its own signal.
    Q_EMIT fieldChanged(f.name);
    return true;
}

// The common way to read a cell of a row: lookups come from the index, unread values are fetched
// first, and the rest comes from the slot. Anything out of range gives an invalid value.
QVariant Dataset::rowValue(const Row& row, int i) const
{
    if (i < 0 || i >= m_fields.size())
        return {};
    // Tested before the row's length, because a lookup value does not come from the row's slot.
    if (m_fields[i].lookup)
        return lookupValue(row, i);
    if (i >= row.size())
        return {};
    if (isDeferred(row[i])) {
        // Fills the same row in place, so row[i] is looked at again afterwards. If the marker is
        // still there the read failed, and the caller gets a blank instead of the marker.
        resolveDeferred(&row);
        if (i >= row.size() || isDeferred(row[i]))
            return {};
    }
    return row[i];
}

// Fetches the unread values of a row and, when it stands in m_rows, of rows after it. It is const
// for callers because reading does not change what the row means, hence the const_cast. Failures
// go to the sink and the markers stay, so a later read tries again.
void Dataset::resolveDeferred(const Row* row) const
{
    auto* self = const_cast<Dataset*>(this);
    QVector<Row*> batch;
    int at = -1;
    // The row is recognised by its address: inside the storage of m_rows it has an index, and the
    // edit buffer stands for the current row. Another row, such as a hidden one or one being
    // filtered, is fetched alone.
    if (!m_rows.isEmpty() && row >= m_rows.constData() && row < m_rows.constData() + m_rows.size())
        at = int(row - m_rows.constData());
    else if (row == &m_buffer && m_current >= 0 && m_current < m_rows.size())
        at = m_current;
    auto pending = [](const Row& r) { return std::any_of(r.begin(), r.end(), isDeferred); };
    if (at >= 0) {
        // The rows around the one asked for: a grid asks for the rows it shows one by one.
        for (int r = at; r < m_rows.size() && batch.size() < 50; ++r)
            if (pending(m_rows[r]))
                batch << &self->m_rows[r];
    } else if (row != &m_buffer) {
        batch << const_cast<Row*>(row);
    }
    DatasetError error;
    if (!batch.isEmpty() && !self->fetchDeferred(batch, error)) {
        error.dataset = objectName();
        reportError(error);
        return;
    }
    if (row == &m_buffer && at >= 0) {
        // The edit buffer takes what its row held as read (its key may already be changed).
        Row& buffer = self->m_buffer;
        const Row& read = m_rows[at];
        // Only markers are replaced, so a value already typed into the buffer is not overwritten
        // by the one that was read.
        for (int i = 0; i < buffer.size() && i < read.size(); ++i)
            if (isDeferred(buffer[i]))
                buffer[i] = read[i];
    }
}

// Reads the unread values of one row, or of all shown rows when row is negative. A row past the
// end gives an empty range and succeeds. On failure the error is left in m_lastError without being
// sent to the sink, and batches already read stay.
bool Dataset::readDeferred(int row)
{
    if (!isOpen())
        return false;
    QVector<Row*> rows;
    auto pending = [](const Row& r) { return std::any_of(r.begin(), r.end(), isDeferred); };
    const int from = row < 0 ? 0 : row, to = row < 0 ? int(m_rows.size()) : std::min(row + 1, int(m_rows.size()));
    for (int r = from; r < to; ++r)
        if (pending(m_rows[r]))
            rows << &m_rows[r];
    DatasetError error;
    // Goes in batches of 200: 450 unread rows make three calls, of 200, 200 and 50.
    for (int start = 0; start < rows.size(); start += 200) {
        if (!fetchDeferred(rows.mid(start, 200), error)) {
            m_lastError = error;
            m_lastError.dataset = objectName();
            return false;
        }
    }
    // The edit buffer is a copy with markers of its own, so filling the row in m_rows does not
    // fill the buffer.
    if (isEditing() && m_current >= from && m_current < to)
        resolveDeferred(&m_buffer);
    return true;
}

// Builds the layout that rows must follow. Stored columns come first in the order given, then the
// declared calculated fields, then the remembered settings are laid over both. Slots are worked
// out here and existing rows are not moved, so it has to run before rows are made for the layout.
void Dataset::setFields(QVector<Field> stored)
{
    static std::atomic<quint64> layouts{0};
    // The counter is shared by the datasets of the process and atomic, so two layouts do not get
    // the same number, even in different datasets or threads.
    m_layoutVersion = ++layouts;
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
        // A calculated field named like a stored column takes over its place and type, while
        // storedType remembers the column's own. A name declared twice changes nothing the second
        // time, as the field is already calculated.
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
    // Each shadowed column gets an extra slot behind the fields for its stored value. With five
    // fields of which 1 and 3 are shadowed, their stored values go to slots 5 and 6, the ordinal
    // to slot 7, and newRow makes rows of eight slots.
    int slot = int(m_fields.size());
    m_shadowSlot.fill(-1, m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        Field& f = m_fields[i];
        const QString up = f.name.toUpper();
        if (f.shadowsColumn)
            m_shadowSlot[i] = slot++;
        // The type override has to come before the default display format, which depends on the
        // type; a format set by the program comes after both and wins.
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
        f.stamp = m_stamps.contains(up);
        if (auto v = m_visible.find(up); v != m_visible.end())
            f.visible = *v;
        // The list of display fields can only narrow the visibility: a field hidden by
        // setFieldVisible stays hidden even when it is listed.
        if (!m_displayFields.isEmpty())
            f.visible = f.visible && m_displayFields.contains(up);
        if (auto w = m_widths.find(up); w != m_widths.end())
            f.displayWidth = *w;
        if (f.label.isEmpty())
            f.label = f.name;
    }
    m_ordinalSlot = slot;
    // The lookup indexes are kept by field position, which may now belong to another field.
    m_lookupIndex.clear();
}

Dataset::Row Dataset::newRow() const
{
    // The last slot keeps the row's place in the order it was read in (filters and sorts
    // return to it).
    return Row(std::max(m_ordinalSlot, int(m_fields.size())) + 1);
}

// The value as stored, even where a calculated field covers the column: for a shadowed field it
// comes from the extra slot. Nothing is looked up or fetched here, so an unread value comes back
// as its marker.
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

// Sends m_lastError to the sink when the policy asks for it; save marks a failed store or delete.
void Dataset::report(ErrorPolicy policy, bool save)
{
    if (policy != ErrorPolicy::Report || !m_lastError.isError() || !errorSink())
        return;
    // Every window's datasets fail together when the connection goes: one message, not one each.
    if (m_lastError.kind == DatasetError::Kind::ConnectionLost && !Database::takeLossNotice(m_lastError.connection)
        && !save)
        return;
    errorSink()(m_lastError);
}

// Case and a leading colon do not count here: ":id" and "ID" set the same parameter. param expects
// the name without the colon.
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

// Runs the calculation hook on one row. While it runs, m_calcRow makes value read from that row
// and setCalculated write to it, wherever the cursor stands. The earlier row and flag are put back
// rather than cleared, because a hook may lead to the calculation of another row.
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
    setCalculated(fieldIndex(name), value);
}

// Ignores unknown and uncalculated fields, so stored data cannot be changed this way. The value
// goes to the row being calculated, else to the edit buffer, else to the current row; without any
// of them it is dropped.
void Dataset::setCalculated(int i, const QVariant& value)
{
    if (i < 0 || i >= m_fields.size() || !m_fields[i].calculated)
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
    // A fetched row may hold just the columns read, so it is widened to the whole layout,
    // including the shadow and ordinal slots.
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

// Does nothing when already open. The fields are prepared before the rows, which are laid out by
// them, and the rows are read into a local list, so a failure leaves the dataset closed with the
// cause in m_lastError.
bool Dataset::open(ErrorPolicy policy)
{
    if (isOpen())
        return true;
    m_lastError = {};
    // The master's current keys become parameters named after the detail fields and are remembered
    // in m_masterKeys, against which followMaster tells whether a new read is needed. A closed
    // master gives nulls.
    if (m_master) {
        m_masterKeys.clear();
        for (const QString& k : m_masterFields)
            m_masterKeys << (m_master->isOpen() ? m_master->value(k) : QVariant());
        for (int k = 0; k < m_detailFields.size(); ++k)
            setParam(m_detailFields[k], m_masterKeys.value(k));
    }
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
    finishOpen(std::move(rows));
    return true;
}

// Opens with the first rows and leaves the rest to fetchMore or fetchNext. At least one row is
// asked for, even when rows is zero or negative.
bool Dataset::openFirst(int rows, ErrorPolicy policy)
{
    // What filters, sorts or follows a master needs every row before its first is known.
    if (isOpen() || m_master || m_rowFilter || !m_sortFields.isEmpty())
        return open(policy);
    m_lastError = {};
    DatasetError error;
    QVector<Row> read;
    bool more = false;
    if (!prepareFields(error) || !fetchSome(read, qMax(1, rows), &more, error)) {
        // Ends the reading that may have been begun, whichever of the two calls failed.
        endFetch();
        m_lastError = error;
        m_lastError.dataset = objectName();
        report(policy);
        return false;
    }
    finishOpen(std::move(read));
    m_fetching = more;
    if (!more)
        endFetch();
    return true;
}

// Reads the next rows into read without touching m_rows. Gives their number, 0 when nothing is
// being fetched or nothing came, or -1 on failure. A failure ends the fetching, but the dataset
// stays open with the rows it has, and the sink is not called.
int Dataset::readStep(int rows, QVector<Row>& read)
{
    if (!m_fetching || !isOpen())
        return 0;
    DatasetError error;
    bool more = false;
    if (!fetchSome(read, qMax(1, rows), &more, error)) {
        m_fetching = false;
        endFetch();
        m_lastError = error;
        m_lastError.dataset = objectName();
        return -1;
    }
    m_fetching = more;
    if (!more)
        endFetch();
    return int(read.size());
}

// Appends the next rows to those held. With 100 rows held and 50 read, the signals name rows 100
// to 149, the new ordinals are the same numbers, and 50 is returned.
int Dataset::fetchMore(int rows)
{
    QVector<Row> read;
    const int came = readStep(rows, read);
    if (came <= 0)
        return came;
    const int first = int(m_rows.size());
    const int last = first + int(read.size()) - 1;
    Q_EMIT rowsAboutToBeFetched(first, last);
    for (Row& row : read) {
        if (row.size() <= m_ordinalSlot)
            row.resize(m_ordinalSlot + 1);
        row[m_ordinalSlot] = double(m_rows.size());
        calculate(row);
        m_rows.append(std::move(row));
    }
    Q_EMIT rowsFetched(first, last);
    // There was no row to stand on before, so the cursor goes to the first one that came.
    if (m_current < 0) {
        m_eof = false;
        setCurrent(0, true);
    }
    return last - first + 1;
}

// Replaces the held rows by the next ones, so a long table can be walked without keeping it whole
// in memory. After rows 0 to 99 the next reading starts at ordinal 100. When nothing more comes
// the last rows stay in place.
int Dataset::fetchNext(int rows)
{
    QVector<Row> read;
    const int came = readStep(rows, read);
    if (came <= 0)
        return came;
    // The rows keep counting their place in the whole reading.
    double next = m_rows.isEmpty() ? 0.0 : ordinal(m_rows.last()) + 1.0;
    for (Row& row : read) {
        if (row.size() <= m_ordinalSlot)
            row.resize(m_ordinalSlot + 1);
        row[m_ordinalSlot] = next++;
        calculate(row);
    }
    m_rows = std::move(read);
    Q_EMIT rowsReset();
    setCurrent(0, true);
    m_bof = true;
    m_eof = false;
    return int(m_rows.size());
}

// The common end of the ways to open. Rows are numbered, calculated and filtered before the state
// changes and listeners are told, so these see a finished view. setCurrent is forced so that
// details and views hear of the cursor even when the dataset is empty, and afterOpen runs last.
void Dataset::finishOpen(QVector<Row> rows)
{
    m_rows = std::move(rows);
    afterRead();
    m_modified = false;
    setState(State::Browse);
    Q_EMIT rowsReset();
    setCurrent(m_rows.isEmpty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (afterOpen)
        afterOpen(*this);
}

// Takes over the rows of an open dataset without reading them again, then closes that one. The
// parameters come along, so a later refresh runs with the same ones. A closed source, or the
// dataset itself, is refused before anything is changed.
bool Dataset::adoptRows(Dataset& source)
{
    if (&source == this || !source.isOpen())
        return false;
    close();
    m_lastError = {};
    m_params = source.m_params;
    // The stored columns as the source read them; this dataset lays its own calculated fields
    // and settings over them.
    QVector<Field> stored;
    QVector<int> from;
    for (int i = 0; i < source.m_fields.size(); ++i) {
        Field f = source.m_fields[i];
        // Purely calculated fields of the source have no stored value and are left out. A shadowed
        // column goes back to its stored type, and from remembers which source field each new
        // column comes from.
        if (f.calculated && !f.shadowsColumn)
            continue;
        if (f.shadowsColumn)
            f.type = f.storedType;
        stored.append(f);
        from.append(i);
    }
    setFields(stored);
    QVector<Row> rows;
    rows.reserve(source.m_rows.size() + source.m_hidden.size());
    // Hidden rows are taken too, since the source's filter does not apply here. The new rows carry
    // no ordinal, so afterRead numbers them in this order, the shown ones first.
    for (QVector<Row>* list : {&source.m_rows, &source.m_hidden})
        for (const Row& read : std::as_const(*list)) {
            Row row = newRow();
            for (int c = 0; c < from.size(); ++c)
                setStoredValue(row, c, source.storedValue(read, from[c]));
            rows.append(std::move(row));
        }
    source.close();
    finishOpen(std::move(rows));
    return true;
}

// Drops the rows, and a pending edit with them, without storing it; callers who want it kept must
// post first. Fields, settings, parameters, filter and sort order stay for the next open.
void Dataset::close()
{
    m_waitingForMaster = false;
    if (m_fetching) {
        m_fetching = false;
        endFetch();
    }
    if (!isOpen())
        return;
    m_buffer.clear();
    m_rows.clear();
    m_hidden.clear();
    m_current = -1;
    m_modified = false;
    m_eof = m_bof = true;
    setState(State::Inactive);
    Q_EMIT rowsReset();
    Q_EMIT currentChanged(-1);
}

// Prepares rows just read. Calculated fields come before the view, because the filter and the sort
// may use them. m_hidden is emptied first, since applyView would otherwise add the old hidden rows
// to the new ones.
void Dataset::afterRead()
{
    // Rows read from the database get their places; rows a memory table keeps have theirs.
    for (int r = 0; r < m_rows.size(); ++r) {
        Row& row = m_rows[r];
        if (row.size() <= m_ordinalSlot)
            row.resize(m_ordinalSlot + 1);
        if (!row[m_ordinalSlot].isValid())
            row[m_ordinalSlot] = double(r);
    }
    m_hidden.clear();
    m_lookupIndex.clear();
    for (Row& r : m_rows)
        calculate(r);
    if (m_rowFilter || !m_sortFields.isEmpty())
        applyView();
}

// The row's place in the reading order, or -1 when it has none yet. It is a double so that a row
// can be placed between two others without renumbering them.
double Dataset::ordinal(const Row& row) const
{
    return m_ordinalSlot < row.size() && row[m_ordinalSlot].isValid() ? row[m_ordinalSlot].toDouble() : -1;
}

// Gives the row at this index a place that agrees with its neighbours: between ordinals 4 and 5 it
// gets 4.5. At an end it goes beyond the others, hidden ones included: before a lowest of 0 it
// gets -1, after a highest of 9 it gets 10. A row alone gets 0.
void Dataset::setOrdinal(int at)
{
    if (at < 0 || at >= m_rows.size())
        return;
    const bool hasPrev = at > 0, hasNext = at + 1 < m_rows.size();
    double value = 0;
    if (hasPrev && hasNext) {
        value = (ordinal(m_rows[at - 1]) + ordinal(m_rows[at + 1])) / 2;
    } else if (hasPrev || hasNext || !m_hidden.isEmpty()) {
        double lo = 0, hi = 0;
        bool any = false;
        for (const QVector<Row>* list : {&m_rows, &m_hidden})
            for (int r = 0; r < list->size(); ++r) {
                // The row's own ordinal is about to be replaced and must not count towards the
                // limits.
                if (list == &m_rows && r == at)
                    continue;
                const double o = ordinal((*list)[r]);
                lo = any ? std::min(lo, o) : o;
                hi = any ? std::max(hi, o) : o;
                any = true;
            }
        value = hasNext && !hasPrev ? lo - 1 : hi + 1;
    }
    Row& row = m_rows[at];
    if (row.size() <= m_ordinalSlot)
        row.resize(m_ordinalSlot + 1);
    row[m_ordinalSlot] = value;
}

// Builds the view anew from shown and hidden rows together: back to reading order, then split by
// the filter, then sorted. Starting from the full set lets a new filter bring back rows an earlier
// one hid. Row indexes change, so the caller has to place the cursor again.
void Dataset::applyView()
{
    QVector<Row> all = std::move(m_rows);
    all += m_hidden;
    m_rows.clear();
    m_hidden.clear();
    std::stable_sort(all.begin(), all.end(), [this](const Row& a, const Row& b) { return ordinal(a) < ordinal(b); });
    if (m_rowFilter) {
        const bool wasInCalc = m_inCalc;
        Row* previous = m_calcRow;
        // The filter reads fields through value, so the row being tested is set as m_calcRow;
        // otherwise it would see the cursor's row or the edit buffer.
        m_inCalc = true;
        for (Row& r : all) {
            m_calcRow = &r;
            (m_rowFilter(*this) ? m_rows : m_hidden).append(r);
        }
        m_calcRow = previous;
        m_inCalc = wasInCalc;
    } else {
        m_rows = std::move(all);
    }
    if (!m_sortFields.isEmpty()) {
        QVector<int> idx;
        for (const QString& n : std::as_const(m_sortFields))
            if (const int i = fieldIndex(n); i >= 0)
                idx << i;
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // The sort is stable, so rows equal in the sort fields keep their reading order in both
        // directions. Case is ignored, and nulls come first ascending and last descending. Unknown
        // field names were left out of idx.
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
            for (int i : idx) {
                const int c = compareValues(rowValue(a, i), rowValue(b, i), true);
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
}

// An empty function removes the filter. The pending row is posted first, and when that fails the
// old filter stays. The cursor follows its row by ordinal, since its index may have changed; if
// the filter hid that row, the first one becomes current.
void Dataset::setRowFilter(std::function<bool(const Dataset&)> accept)
{
    if (isEditing() && !post())
        return;
    m_rowFilter = std::move(accept);
    if (!isOpen())
        return;
    const double was = m_current >= 0 ? ordinal(m_rows[m_current]) : -1;
    applyView();
    Q_EMIT rowsReset();
    int at = -1;
    for (int r = 0; r < m_rows.size() && at < 0; ++r)
        if (ordinal(m_rows[r]) == was)
            at = r;
    m_eof = m_bof = m_rows.isEmpty();
    setCurrent(m_rows.isEmpty() ? -1 : std::max(at, 0), true);
}

// An empty list returns to the reading order. As with the filter, a pending row that cannot be
// posted stops the change, and the cursor follows its row by ordinal.
void Dataset::sortBy(const QStringList& fields, Qt::SortOrder order)
{
    if (isEditing() && !post())
        return;
    m_sortFields = fields;
    m_sortOrder = order;
    if (!isOpen())
        return;
    const double was = m_current >= 0 ? ordinal(m_rows[m_current]) : -1;
    applyView();
    Q_EMIT rowsReset();
    int at = -1;
    for (int r = 0; r < m_rows.size() && at < 0; ++r)
        if (ordinal(m_rows[r]) == was)
            at = r;
    setCurrent(m_rows.isEmpty() ? -1 : std::max(at, 0), true);
}

// Remembers the key values of the current row and its ordinal. Without a current row the bookmark
// is returned as made.
Dataset::Bookmark Dataset::bookmark() const
{
    Bookmark b;
    if (m_current < 0 || m_current >= m_rows.size())
        return b;
    const Row& row = m_rows[m_current];
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].key)
            b.keys << storedValue(row, i);
    b.ordinal = ordinal(row);
    return b;
}

// Key values are preferred because they still name the row after a refresh, when ordinals may be
// given anew. The ordinal serves for datasets without key fields. A different number of keys means
// the layout has changed, and the bookmark is refused.
bool Dataset::gotoBookmark(const Bookmark& b)
{
    if (!isOpen() || !b.isValid())
        return false;
    if (!b.keys.isEmpty()) {
        QStringList names;
        for (const Field& f : std::as_const(m_fields))
            if (f.key)
                names << f.name;
        return names.size() == b.keys.size() && locate(names, b.keys);
    }
    for (int r = 0; r < m_rows.size(); ++r)
        if (ordinal(m_rows[r]) == b.ordinal)
            return moveTo(r);
    return false;
}

void Dataset::setMaster(Dataset* master, const QStringList& masterFields, const QStringList& detailFields)
{
    // Both halves of the old link are undone: the signals, and the entry in the master's list
    // through which postDetails would still post this dataset.
    if (m_master) {
        disconnect(m_master, nullptr, this, nullptr);
        m_master->m_details.removeAll(this);
    }
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = detailFields.isEmpty() ? masterFields : detailFields;
    m_masterKeys.clear();
    if (!master)
        return;
    master->m_details.append(this);
    connect(master, &Dataset::currentChanged, this, &Dataset::followMaster);
    // A posted master row may carry a new key.
    connect(master, &Dataset::rowChanged, this, [this](int row) {
        if (m_master && row == m_master->recNo())
            followMaster();
    });
}

// Brings the detail in line with the master's current row. It closes with a closed master and
// opens again with it; with the master open it reads again when the key values differ. A detail
// the program closed itself stays closed.
void Dataset::followMaster()
{
    if (!m_master)
        return;
    if (!m_master->isOpen()) {
        // No rows to show; reading now could only fail (the connection may be closing).
        if (isOpen()) {
            cancel();
            close();
            // Set after close, which clears this flag.
            m_waitingForMaster = true;
        }
        return;
    }
    if (m_waitingForMaster) {
        m_waitingForMaster = false;
        if (!isOpen()) {
            open();
            return;
        }
    }
    if (!isOpen())
        return;
    QVariantList keys;
    for (const QString& k : std::as_const(m_masterFields))
        keys << (m_master->isOpen() ? m_master->value(k) : QVariant());
    // The keys are compared as text, so moving between master rows with the same key, or
    // refreshing the master, causes no new read.
    if (joinedKey(keys) == joinedKey(m_masterKeys))
        return;
    // The master already posted its details before it moved; a row still pending here is one
    // the master could not wait for (the master closed): it is dropped with the old rows.
    if (isEditing())
        cancel();
    close();
    open();
}

// Posts the pending rows of the details before the master moves or reads again. The first failure
// stops it and is copied into this dataset's m_lastError, where the caller looks; details posted
// before that stay posted.
bool Dataset::postDetails()
{
    for (const QPointer<Dataset>& d : std::as_const(m_details)) {
        if (d && d->m_master == this && d->isEditing() && !d->post()) {
            m_lastError = d->lastError();
            return false;
        }
    }
    return true;
}

// Reads the rows again with the parameters already set. Pending changes here and in the details
// are posted first, and a failure there or in the reading leaves the held rows in place.
bool Dataset::refresh()
{
    if (!isOpen())
        return open();
    if (isEditing() && !post())
        return false;
    if (!postDetails())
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
    afterRead();
    Q_EMIT rowsReset();
    m_current = -1;
    if (!keyNames.isEmpty() && locate(keyNames, keyValues))
        return true;
    // The row was not found again or there are no keys, so the old position is used within the new
    // limits: from index 9, with 8 rows read, the cursor goes to 7.
    setCurrent(m_rows.isEmpty() ? -1 : std::clamp(oldPos, 0, int(m_rows.size()) - 1), true);
    return true;
}

// Decides which row the field methods read: the one being calculated or filtered, else the edit
// buffer, else the row at the cursor. The calculated row has to come first, because rows are also
// calculated while another one is edited.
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

// Moves the cursor without posting and without touching m_eof and m_bof; those are the caller's
// work. force is for cases where the index stays the same but another row may now stand there, so
// that details and views still follow.
void Dataset::setCurrent(int row, bool force)
{
    if (!force && row == m_current)
        return;
    m_current = row;
    Q_EMIT currentChanged(row);
    if (afterScroll)
        afterScroll(*this);
}

// Stores the pending row and those of the details before the cursor moves, because a detail is
// read again for the new master row. A failed post keeps the cursor where it is.
bool Dataset::moveTo(int row)
{
    if (!isOpen() || m_rows.isEmpty())
        return false;
    if (isEditing() && !post())
        return false;
    if (!postDetails())
        return false;
    // Limited after the posting, which can remove the new row when beforePost abandons it and so
    // shorten the list.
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
    // On the last row the cursor stays and only m_eof is set: with three rows, a call on index 2
    // leaves it at 2 and ends the loop. A pending row is posted first, and a failed post leaves
    // the flag as it was.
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

// Searches the shown rows from the top and moves to the first match. Hidden rows are not found,
// and an unknown field or lists of unequal length give false.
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
        // The wanted values are converted to the field types once, so the loop compares like with
        // like. The beginning of a text is kept as it was given.
        wanted.append(options.partialKey && m_fields[i].type == FieldType::String ? values[k]
                                                                                   : fromSqlValue(m_fields[i], values[k]));
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const QVariant have = rowValue(m_rows[r], idx[k]);
            const Field& f = m_fields[idx[k]];
            if ((f.type == FieldType::String || f.type == FieldType::Text) && options.partialKey) {
                match = have.toString().startsWith(wanted[k].toString(),
                                                   options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
            } else {
                match = compareValues(have, wanted[k], options.caseInsensitive) == 0;
            }
        }
        if (match) {
            // Posting waits until a match is found, so a search without result leaves the edit as
            // it is. Details are posted only when the cursor will change rows.
            if (isEditing() && !post())
                return false;
            if (r != m_current && !postDetails())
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
    if (i < 0 || !row)
        return {};
    return rowValue(*row, i);
}

QVariant Dataset::currentValue(int i) const
{
    const Row* row = currentRow();
    if (i < 0 || i >= m_fields.size() || !row)
        return {};
    return rowValue(*row, i);
}

// While the current row is edited its values come from the buffer, so a grid shows what was typed
// and not yet stored.
QVariant Dataset::value(int row, int i) const
{
    if (row < 0 || row >= m_rows.size() || i < 0 || i >= m_fields.size())
        return {};
    if (row == m_current && isEditing())
        return rowValue(m_buffer, i);
    return rowValue(m_rows[row], i);
}

// The value before the running edit: m_rows keeps the old row until post succeeds. For a new row
// this is the blank row, not the defaults given to the buffer.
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

// Text for use in the program: fixed forms that do not follow the field's display format, unlike
// displayText. A null gives an empty text.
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
    // A time as it is typed ("14:30"); seconds only when there are some.
    if (v.typeId() == QMetaType::QTime) {
        const QTime t = v.toTime();
        return t.toString(t.second() == 0 && t.msec() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    }
    return v.toString();
}

qint64 Dataset::asInteger(const QString& name) const
{
    const QVariant v = value(name);
    // The fraction is cut off, not rounded: 12.75 gives 12.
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
    // A number beyond the amounts held is an overflow, not 0.
    return moneyFromValue(v).value_or(Money());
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

// Checks a value and puts it into the edit buffer; nothing reaches m_rows or the database before
// post. Lookup fields are turned into their keys and calculated fields are written directly. A
// refused value leaves the buffer unchanged and its cause in m_lastError.
bool Dataset::setValue(const QString& name, const QVariant& v)
{
    const int i = fieldIndex(name);
    if (i < 0) {
        m_lastError = makeError(DatasetError::Kind::State,
                                QStringLiteral("Campo '%1' não encontrado").arg(name), name);
        return false;
    }
    const Field& f = m_fields[i];
    if (f.lookup) {
        if (!isEditing()) {
            m_lastError = makeError(DatasetError::Kind::State, QStringLiteral("Dataset not in edit or insert mode"), f.name);
            return false;
        }
        return setLookupValue(i, v);
    }
    // Calculated values are not stored by an edit, so they may be set without one.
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
    bool tooLarge = false;
    QVariant converted = fromSqlValue(f, v, &tooLarge);
    if (tooLarge) {
        // A number no column of its type could hold: refused here, before it is taken as another.
        m_lastError = tooLargeError(f, v);
        m_lastError.dataset = objectName();
        return false;
    }
    // Something was given but nothing came out of the conversion, so it was not a valid value for
    // the type. A blank input is different: it clears the field and passes.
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
    // The database would refuse it on save, with an English message and the row half typed.
    if (f.type == FieldType::String && f.size > 0 && converted.toString().size() > f.size
        && qobject_cast<const TableDataset*>(this)) {
        m_lastError = makeError(DatasetError::Kind::Validation,
                                QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres (o texto tem %3).")
                                    .arg(f.label.isEmpty() ? f.name : f.label)
                                    .arg(f.size)
                                    .arg(converted.toString().size()),
                                f.name);
        return false;
    }
    if (onValidate) {
        QString message;
        // The hook gets a copy, since it may change the field settings and with them the storage
        // that f refers to.
        const Field copy = f;
        if (!onValidate(*this, copy, converted, message)) {
            m_lastError = makeError(DatasetError::Kind::Validation,
                                    message.isEmpty() ? QStringLiteral("Valor inválido para o campo \"%1\".")
                                                            .arg(copy.label.isEmpty() ? copy.name : copy.label)
                                                      : message,
                                    copy.name);
            return false;
        }
    }
    if (m_buffer.size() <= i)
        m_buffer.resize(newRow().size());
    m_buffer[i] = converted;
    m_modified = true;
    // Calculated fields are brought up to date before the signal, so listeners read totals that
    // already include the new value.
    calculate(m_buffer);
    const QString changed = m_fields[i].name;
    Q_EMIT fieldChanged(changed);
    if (onFieldChange)
        onFieldChange(*this, changed);
    return true;
}

// Looked at when an edit, a new row or a removal begins; an edit already running can still be
// posted.
void Dataset::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

// Copies the current row into the buffer and leaves the original in m_rows, where storeUpdate and
// oldValue need it. With an edit or insert already running it does nothing, and in an empty
// dataset it begins a new row instead.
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

// Puts a blank row into m_rows at once, so that views have a line to show, while its values are
// collected in m_buffer. Pending rows here and in the details are posted first. cancel takes the
// blank row out again.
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
    if (!postDetails())
        return false;
    // Limited after the posting, as that may have changed the number of rows.
    at = std::clamp(at, 0, int(m_rows.size()));
    const Row blank = newRow();
    Q_EMIT rowAboutToBeInserted(at);
    m_rows.insert(at, blank);
    Q_EMIT rowInserted(at);
    m_buffer = blank;
    if (m_master && m_master->isOpen() && m_master->recNo() >= 0) {
        // A new detail row belongs to the master's current row.
        for (int k = 0; k < m_detailFields.size() && k < m_masterFields.size(); ++k)
            if (const int i = fieldIndex(m_detailFields[k]); i >= 0 && !m_fields[i].calculated)
                m_buffer[i] = fromSqlValue(m_fields[i], m_master->value(m_masterFields[k]));
    }
    m_insertAt = at;
    m_modified = false;
    m_eof = m_bof = false;
    // The state changes before the cursor signal, so listeners already read the buffer.
    // onNewRecord comes after both, because setValue accepts defaults only while a row is edited
    // or inserted.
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
    // An empty name means that any field may have changed, as after the defaults of a new row.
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

// Looks at the buffer and stops at the first required field that is null or an empty text; a zero
// passes. Calculated fields are skipped.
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

// Stores the pending row and takes it into m_rows. The order is: listeners, beforePost, required
// fields, storage, placing, signals, afterPost. With nothing to post it succeeds, so callers can
// use it before any move. After a failure the state and buffer remain, and the user can correct
// the row.
bool Dataset::post(ErrorPolicy policy)
{
    if (!isEditing())
        return true;
    // The row is just being moved or dropped by post or cancel. Giving false also stops a moveTo
    // that a view tries in reaction to the signals.
    if (m_dropping)
        return false;
    m_lastError = {};
    bool proceed = true;
    // Listeners can still bring values into the buffer, or refuse the post. They may also cancel
    // the edit, which is why the state is tested again afterwards.
    Q_EMIT updatingRecord(&proceed);
    if (!proceed)
        return false;
    if (!isEditing())
        return true;
    // An abandoned row is dropped and counts as success, so the move that caused the post goes on.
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
        report(policy, true);
        return false;
    };
    if (!checkRequired())
        return failed();
    DatasetError error;
    const bool inserting = m_state == State::Insert;
    // Storage works on a copy that it may complete; if it fails, the buffer is still as the user
    // left it.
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
        // A view whose current row moves while the row changes place must neither store it a
        // second time (its values are already taken) nor move the dataset.
        m_dropping = true;
        Q_EMIT rowAboutToBeRemoved(at);
        m_rows.removeAt(at);
        Q_EMIT rowRemoved(at);
        // The target is counted with the row still in its old place, so positions behind it shift
        // by one when it is removed: from 2 to target 5 it is inserted at 4, to target 1 it is
        // inserted at 1.
        const int insertAt = std::clamp(target > at ? target - 1 : target, 0, int(m_rows.size()));
        Q_EMIT rowAboutToBeInserted(insertAt);
        m_rows.insert(insertAt, stored);
        Q_EMIT rowInserted(insertAt);
        m_dropping = false;
        at = insertAt;
        setOrdinal(at);
    } else {
        m_rows[at] = stored;
        // An edited row that stays in place carries its ordinal along in the buffer copy; a new
        // row has none yet.
        if (inserting)
            setOrdinal(at);
    }
    setState(State::Browse);
    Q_EMIT rowChanged(at);
    setCurrent(at, true);
    if (afterPost)
        afterPost(*this);
    return true;
}

// Drops the buffer without storing. An edited row shows its old values again from m_rows, while
// the blank row of an insert is removed and the cursor goes to the row that takes its index, or to
// the last one: cancelling index 4 of 5 rows leads to 3.
void Dataset::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == State::Insert;
    m_buffer.clear();
    m_modified = false;
    if (inserting) {
        const int at = m_current;
        // A view that moves off the row going away must not store it (nor move) meanwhile.
        m_dropping = true;
        Q_EMIT rowAboutToBeRemoved(at);
        m_dropping = false;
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

// A row not yet stored is simply cancelled. Changes being edited are dropped, not posted, before
// the delete. The row leaves m_rows only after storeDelete succeeded, and the cursor then goes to
// the row that takes its index, or to the last one.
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
        report(policy, true);
        return false;
    }
    const int at = m_current;
    Q_EMIT rowAboutToBeRemoved(at);
    m_rows.removeAt(at);
    Q_EMIT rowRemoved(at);
    m_eof = m_bof = m_rows.isEmpty();
    setCurrent(m_rows.isEmpty() ? -1 : std::min(at, int(m_rows.size()) - 1), true);
    if (afterDelete)
        afterDelete(*this);
    return true;
}

// By default a posted row stays where it was edited. Another answer must be an index counted with
// the row still in its old place, as post corrects for its removal.
int Dataset::placeForPostedRow(const Row&, int begunAt) const
{
    return begunAt;
}

// Made at the first request, then shared by later callers. The dataset is its parent and deletes
// it.
DatasetModel* Dataset::model()
{
    if (!m_model)
        m_model = new DatasetModel(this, this);
    return m_model;
}
