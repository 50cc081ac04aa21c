#pragma once

#include "values/Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Dataset;
class DatasetModel;
class QSqlQuery;

// What a field holds. Values travel as QVariant: String/Text -> QString, Integer -> qint64,
// Float -> double, Money -> Money (exact), Date -> QDate, Time -> QTime, DateTime -> QDateTime,
// Blob -> QByteArray. A null value is an invalid QVariant.
enum class FieldType { String, Integer, Float, Money, Date, Time, DateTime, Text, Blob };

struct Field {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;             // characters, for String
    int scale = 0;            // decimals, for Money
    int storageBytes = 0;     // the whole-number storage of an INTEGER or NUMERIC column (2, 4, 8)
    bool required = false;    // refused empty on post
    bool key = false;         // part of the key that update and delete look rows up by
    bool calculated = false;  // computed when a row is read, never stored
    // A stored column whose visible value is calculated: statements write back the value as read
    // (insert stores it empty), readers see the calculated one.
    bool shadowsColumn = false;
    FieldType storedType = FieldType::String;  // the column's own type, for a shadowed column
    bool readOnly = false;
    // Set by every save (when the row was last saved): written without checking that it still
    // holds what was read, since two saves of other columns both set it.
    bool stamp = false;
    QString label;
    QString displayFormat;    // e.g. "#,###,###,##0.00", "dd/mm/yyyy", "##0.0000"
    QString editMask;         // Qt input-mask syntax, e.g. "99/99/9999;_"
    // Grids: hidden columns, and the width in characters (0: from the size and the label).
    bool visible = true;
    int displayWidth = 0;
    // A look-up field shows lookupResultField of the row of lookupDataset whose lookupKeyFields
    // hold the values of this row's keyFields; setting it picks that row and sets keyFields.
    bool lookup = false;
    QStringList keyFields;
    Dataset* lookupDataset = nullptr;
    QStringList lookupKeyFields;
    QString lookupResultField;

    static Field make(const QString& name, FieldType type, int size = 0)
    {
        Field f;
        f.name = name;
        f.type = type;
        f.size = size;
        return f;
    }
    static Field calc(const QString& name, FieldType type, int size = 0)
    {
        Field f = make(name, type, size);
        f.calculated = true;
        return f;
    }

    bool isNumeric() const { return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Money; }
};

struct DatasetError {
    // DuplicateKey, TooLarge, MissingReference and StillReferenced are the database's refusals of
    // a row; their message is already in the window's words.
    enum class Kind { None, DuplicateKey, RequiredField, RowNotFound, Database, Encoding, Conversion, State, Validation,
                      ConnectionLost, TooLarge, MissingReference, StillReferenced };
    Kind kind = Kind::None;
    QString message;     // for the user; never holds a password
    QString nativeCode;  // the database's error code, when it came from the database
    QString databaseText;  // the database's own text of a refusal, for a log; not for the user
    QString field;       // the field concerned, when one is
    QString dataset;     // objectName() of the dataset
    QString connection;  // the connection that was lost, for ConnectionLost

    bool isError() const { return kind != Kind::None; }
    bool isRefusal() const
    {
        return kind == Kind::DuplicateKey || kind == Kind::TooLarge || kind == Kind::MissingReference
            || kind == Kind::StillReferenced;
    }
};

// A place in a dataset to come back to: the key values when the dataset has key fields (found
// again after a refresh), else the row itself while the rows are not read again.
struct DatasetBookmark {
    QVariantList keys;
    double ordinal = -1;
    bool isValid() const { return !keys.isEmpty() || ordinal >= 0; }
};

// A large column not read with its row: read when the row is shown or its value asked for.
struct DeferredValue {
    bool operator==(const DeferredValue&) const { return true; }
};
Q_DECLARE_METATYPE(DeferredValue)

struct DatasetLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // strings match by prefix
};

// One list of rows with a current row, navigation, editing through browse/edit/insert
// states with post and cancel, calculated fields and hooks; shown to windows as a
// QAbstractTableModel (model()). Three kinds: TableDataset (one table, stored at once),
// QueryDataset (a select) and MemoryTable (rows in memory only).
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    // What a failed post or delete does with its error besides returning false:
    // Report hands it to the application's error sink, Quiet only keeps it in lastError().
    enum class ErrorPolicy { Report, Quiet };
    enum class BeforePost { Continue, Abandon };
    using LocateOptions = DatasetLocateOptions;

    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // ---- definition -------------------------------------------------------------------
    const QVector<Field>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;  // -1 when absent; names compare without case
    const Field* field(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    // Changes whenever the fields are laid out anew (every opening), never the same for two
    // layouts of any datasets: a handler may keep field indexes while it stays.
    quint64 layoutVersion() const { return m_layoutVersion; }
    // Calculated fields and field settings (label, formats, required) are declared before opening.
    void addCalculatedField(const Field& field);
    void setFieldLabel(const QString& name, const QString& label);
    void setDisplayFormat(const QString& name, const QString& format);
    void setEditMask(const QString& name, const QString& mask);
    void setRequired(const QString& name, bool required = true);
    void setStamp(const QString& name);
    // Overrides the type learnt from the database (e.g. a binary BLOB that is not text).
    void setFieldType(const QString& name, FieldType type);
    // Grid columns: shown or not, width in characters, and the order of the shown ones (fields
    // not listed are hidden).
    void setFieldVisible(const QString& name, bool visible);
    void setDisplayWidth(const QString& name, int characters);
    void setDisplayFields(const QStringList& names);
    QStringList displayFields() const;
    // A look-up field (see Field::lookup); declared before opening, like calculated fields.
    void addLookupField(const QString& name, FieldType type, const QStringList& keyFields, Dataset* lookupDataset,
                        const QStringList& lookupKeyFields, const QString& resultField, int size = 0);

    // Runs whenever a row is read or an edited value changes; sets the calculated fields of the
    // current row with setCalculated().
    std::function<void(Dataset&)> onCalcFields;
    void setCalculated(const QString& name, const QVariant& value);
    // The same by field index, for handlers that resolve their names once per reading.
    void setCalculated(int fieldIndex, const QVariant& value);

    // ---- hooks ---------------------------------------------------------------------------
    std::function<void(Dataset&)> onNewRecord;                 // a row was begun (insert/append)
    std::function<BeforePost(Dataset&)> beforePost;            // defaults; Abandon drops the row
    std::function<void(Dataset&)> afterPost;                   // the row is stored and committed
    std::function<void(Dataset&)> afterDelete;
    std::function<void(Dataset&)> afterOpen;
    std::function<void(Dataset&)> afterScroll;                 // the current row moved
    // A failed post: runs before the error goes on to the caller and the sink.
    std::function<void(Dataset&, const DatasetError&)> onPostError;
    // Before an edited value is taken: may adjust it, or refuse it with a message for the user.
    std::function<bool(Dataset&, const Field&, QVariant& value, QString& message)> onValidate;
    // After an edited value was taken.
    std::function<void(Dataset&, const QString& field)> onFieldChange;

    // ---- master/detail -----------------------------------------------------------------------
    // Reads the rows of the master's current row: the parameters named detailFields (default:
    // the master's names) take the master's masterFields, the dataset reads again when they
    // change, and a new row starts with them. The master does not leave a row while a pending
    // detail row cannot be stored.
    void setMaster(Dataset* master, const QStringList& masterFields, const QStringList& detailFields = {});
    Dataset* master() const { return m_master; }

    // ---- rows held in memory: filter, sort, bookmarks ------------------------------------------
    // Rows for which the function says false are hidden (values read through value(name) are those
    // of the row being tested); cleared by passing an empty function.
    void setRowFilter(std::function<bool(const Dataset&)> accept);
    bool isFiltered() const { return bool(m_rowFilter); }
    // Orders the rows read by these fields (empty: back to the order they were read in).
    void sortBy(const QStringList& fields, Qt::SortOrder order = Qt::AscendingOrder);
    const QStringList& sortFields() const { return m_sortFields; }
    using Bookmark = DatasetBookmark;
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark& bookmark);

    // ---- lifecycle -------------------------------------------------------------------------
    // A failure is handed to the error sink unless the caller takes it itself (Quiet).
    bool open(ErrorPolicy policy = ErrorPolicy::Report);
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Reads the rows again and returns to the row with the same key (or the same position).
    bool refresh();
    bool reopen() { close(); return open(); }
    // Opens on the rows `source` read, as if this dataset had read them itself (its own field
    // settings, calculated fields, signals and afterOpen), with the source's parameters; the source
    // is closed. For rows read by a dataset of the same definition on another thread and
    // connection, handed over once that thread let go of them. False when the source is not open.
    bool adoptRows(Dataset& source);
    // Opens on the first `rows` rows only and keeps the statement open for fetchMore(): a long
    // list is shown or laid out from its first rows while the rest are read. A dataset with a
    // master, a row filter or a sort, and kinds that read in one go, read everything here.
    bool openFirst(int rows, ErrorPolicy policy = ErrorPolicy::Report);
    // Reads up to `rows` more rows onto the end, calculated as on opening; how many came, or -1
    // when the reading failed (the rows read stay, lastError() says why, nothing more comes).
    int fetchMore(int rows);
    // Reads up to `rows` more rows in place of those held, calculated as on opening, the first of
    // them current: a reading that goes once through a long result (an export) holds one step of
    // it at a time. Views see the list reset. How many came (0: none were left, the rows held
    // stay), or -1 when the reading failed (lastError() says why, nothing more comes).
    int fetchNext(int rows);
    // Rows are left for fetchMore().
    bool isFetching() const { return m_fetching; }

    // ---- parameters (":NAME" in statements) ---------------------------------------------------
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    const QHash<QString, QVariant>& params() const { return m_params; }

    // ---- navigation ------------------------------------------------------------------------
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_current; }  // 0-based; -1 when empty
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool locate(const QStringList& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {})
    {
        return locate(QStringList{field}, QVariantList{value}, options);
    }

    // ---- values of the current row (the edit buffer while editing) ---------------------------------
    QVariant value(const QString& field) const;
    QVariant value(int row, int fieldIndex) const;
    QVariant currentValue(int fieldIndex) const;   // the current row's (or the row being calculated)
    bool isNull(const QString& field) const;
    QString asString(const QString& field) const;  // raw text: "" for null, dates dd/mm/yyyy, money plain
    qint64 asInteger(const QString& field) const;
    double asFloat(const QString& field) const;
    Money asMoney(const QString& field) const;
    QDate asDate(const QString& field) const;
    QDateTime asDateTime(const QString& field) const;
    QString displayText(const QString& field) const;       // with the field's display format
    QString displayText(int row, int fieldIndex) const;
    // Only while a row is edited or inserted (else false); converts the value to the field's type.
    bool setValue(const QString& field, const QVariant& value);
    bool clearValue(const QString& field) { return setValue(field, QVariant()); }
    // The value of a key field as the row was read, for statements that look it up.
    QVariant oldValue(const QString& field) const;

    // ---- state -------------------------------------------------------------------------------
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    bool isModified() const { return m_modified; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool edit();
    bool insert();   // a new row before the current one
    bool append();   // a new row at the end
    bool post(ErrorPolicy policy = ErrorPolicy::Report);
    void cancel();
    bool remove(ErrorPolicy policy = ErrorPolicy::Report);

    const DatasetError& lastError() const { return m_lastError; }
    // Where reported errors go (the application's translation into Portuguese texts).
    static void setErrorSink(std::function<void(const DatasetError&)> sink);
    static void reportError(const DatasetError& error);
    // Reads the large columns left unread on open, of one row or (-1) of every row.
    bool readDeferred(int row = -1);

    DatasetModel* model();

Q_SIGNALS:
    void stateChanged(Dataset::State state);
    void currentChanged(int row);                 // another row became current
    void fieldChanged(const QString& field);      // a value of the current row changed
    void rowsReset();                             // the rows were read again or cleared
    void rowChanged(int row);                     // a stored row changed (post)
    void rowInserted(int row);
    void rowRemoved(int row);
    // Just before a row enters or leaves the list (views pair them with rowInserted/rowRemoved).
    void rowAboutToBeInserted(int row);
    void rowAboutToBeRemoved(int row);
    // Rows [first, last] read by fetchMore() are about to join the end of the list, and joined it.
    void rowsAboutToBeFetched(int first, int last);
    void rowsFetched(int first, int last);
    // A post is about to store the row: editors bound to it write their pending value first and
    // may refuse (an out-of-range amount), which stops the post quietly with the row still edited.
    void updatingRecord(bool* proceed);

protected:
    using Row = QVector<QVariant>;

    // Kinds fill the field list (setFields) and the rows; they store changes.
    virtual bool fetchRows(QVector<Row>& rows, DatasetError& error) = 0;
    virtual bool storeInsert(Row& row, DatasetError& error) = 0;
    virtual bool storeUpdate(const Row& old, Row& row, DatasetError& error) = 0;
    virtual bool storeDelete(const Row& row, DatasetError& error) = 0;
    // Before the first fetch; kinds that learn their fields from the database do it here.
    virtual bool prepareFields(DatasetError&) { return true; }
    // Where a posted row goes in the list; default: where it was begun.
    virtual int placeForPostedRow(const Row& row, int begunAt) const;
    // Fills the DeferredValue slots of these rows; kinds that leave columns unread do it.
    virtual bool fetchDeferred(const QVector<Row*>&, DatasetError&) { return true; }
    // The next rows of a reading in steps, the reading ended when none are left; how many came, or
    // -1 when it failed (lastError() says why).
    int readStep(int rows, QVector<Row>& read);
    // Reading in steps: the first call starts the reading (the fields laid out), each call reads up
    // to `count` rows; *more tells whether rows are left. Kinds that read in one go read them all.
    virtual bool fetchSome(QVector<Row>& rows, int count, bool* more, DatasetError& error)
    {
        Q_UNUSED(count);
        *more = false;
        return fetchRows(rows, error);
    }
    // A reading in steps left before its end: the kind lets go of its open statement.
    virtual void endFetch() {}

    // Stored fields first, in statement order; declared calculated fields follow, or shadow the
    // stored column of the same name.
    void setFields(QVector<Field> storedFields);
    // A stored column's value in a row: for shadowed columns the value as read, not the calculated one.
    QVariant storedValue(const Row& row, int fieldIndex) const;
    void setStoredValue(Row& row, int fieldIndex, const QVariant& value) const;
    Row newRow() const;
    DatasetError makeError(DatasetError::Kind kind, const QString& message, const QString& field = {}) const;

    QVector<Row> m_rows;
    QVector<Row> m_hidden;  // rows read but left out by the row filter

private:
    const Row* currentRow() const;
    void calculate(Row& row);
    // A lost connection is told once per loss, except to a save: a save that fails is always told.
    void report(ErrorPolicy policy, bool save = false);
    void setState(State s);
    void setCurrent(int row, bool force = false);
    bool beginNew(int at);
    bool checkRequired();
    bool postDetails();
    void followMaster();
    void afterRead();
    void finishOpen(QVector<Row> rows);
    void applyView();
    void setOrdinal(int at);
    double ordinal(const Row& row) const;
    QVariant lookupValue(const Row& row, int fieldIndex) const;
    bool setLookupValue(int fieldIndex, const QVariant& value);
    void resolveDeferred(const Row* row) const;
    QVariant rowValue(const Row& row, int fieldIndex) const;
    int m_ordinalSlot = 0;
    QPointer<Dataset> m_master;
    QStringList m_masterFields, m_detailFields;
    QVariantList m_masterKeys;
    bool m_waitingForMaster = false;  // closed with its master, opens again with it
    QList<QPointer<Dataset>> m_details;
    std::function<bool(const Dataset&)> m_rowFilter;
    QStringList m_sortFields;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QStringList m_displayFields;
    QHash<QString, bool> m_visible;
    QHash<QString, int> m_widths;
    mutable QHash<int, QHash<QString, QVariant>> m_lookupIndex;  // per look-up field: key text -> result
    DatasetError m_lastError;
    QVector<Field> m_fields;
    QHash<QString, int> m_fieldIndex;   // upper-case name -> index
    quint64 m_layoutVersion = 0;
    QVector<int> m_shadowSlot;          // per field: slot of the stored value, or -1
    QVector<Field> m_declaredCalcs;
    QHash<QString, QString> m_labels, m_formats, m_masks;
    QHash<QString, bool> m_required;
    QSet<QString> m_stamps;
    QHash<QString, FieldType> m_typeOverrides;
    QHash<QString, QVariant> m_params;
    Row m_buffer;          // the row being edited or inserted
    int m_current = -1;
    int m_insertAt = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    bool m_readOnly = false;
    bool m_inCalc = false;
    bool m_dropping = false;  // a cancelled new row is leaving the list, or a stored one changing place
    bool m_fetching = false;  // opened by openFirst() with rows left to read
    Row* m_calcRow = nullptr;
    State m_state = State::Inactive;
    DatasetModel* m_model = nullptr;
};

// One table: select with the dataset's filter and order; insert, update and delete by the
// key as read, each committed at once (autocommit), so nothing stays open between actions.
class TableDataset : public Dataset {
    Q_OBJECT
public:
    TableDataset(const QString& table, const QStringList& keyFields, QObject* parent = nullptr);

    void setConnectionName(const QString& name) { m_connection = name; }
    QString connectionName() const { return m_connection; }
    const QString& table() const { return m_table; }
    const QStringList& keyFields() const { return m_keys; }
    // "ANO = :ANO AND CONTRATO = :CONTRATO" with parameters bound from params(); empty: whole table.
    void setFilter(const QString& whereClause) { m_where = whereClause; }
    const QString& filter() const { return m_where; }
    // Shorthand for a filter of equalities on these columns, each bound to the parameter of its name.
    void setFilterColumns(const QStringList& columns);
    void setOrderBy(const QString& orderBy) { m_orderBy = orderBy; }
    // A table that holds exactly one row (the settings): updated without a key, and an update
    // that changes no row is an error.
    void setSingleRow(bool single) { m_singleRow = single; }
    bool isSingleRow() const { return m_singleRow; }
    const QString& orderBy() const { return m_orderBy; }
    QString selectStatement() const;
    // Text and binary blobs are read for the rows shown or asked for, not on open (a log of many
    // rows opens without reading its messages). Needs key fields; declared before opening.
    void setDeferBlobs(bool defer) { m_deferBlobs = defer; }
    bool defersBlobs() const { return m_deferBlobs && !m_keys.isEmpty(); }

protected:
    bool prepareFields(DatasetError& error) override;
    bool fetchRows(QVector<Row>& rows, DatasetError& error) override;
    bool storeInsert(Row& row, DatasetError& error) override;
    bool storeUpdate(const Row& old, Row& row, DatasetError& error) override;
    bool storeDelete(const Row& row, DatasetError& error) override;
    bool fetchDeferred(const QVector<Row*>& rows, DatasetError& error) override;

private:
    bool isDeferredField(const Field& f) const;
    QString m_table;
    QStringList m_keys;
    QString m_where;
    QString m_orderBy;
    QString m_connection;
    bool m_singleRow = false;
    bool m_deferBlobs = false;
};

// A select whose statement callers may replace before opening. Declared columns must be in
// the result (a statement that lacks one fails clearly); undeclared columns are taken with
// the type the database gives. Read-only.
class QueryDataset : public Dataset {
    Q_OBJECT
public:
    explicit QueryDataset(const QString& sql = {}, QObject* parent = nullptr);
    ~QueryDataset() override;

    void setConnectionName(const QString& name) { m_connection = name; }
    QString connectionName() const { return m_connection; }
    void setSql(const QString& sql) { m_sql = sql; }
    const QString& sql() const { return m_sql; }
    void declareField(const Field& field);
    const QVector<Field>& declaredFields() const { return m_declared; }
    // The columns of the result the rows keep (names, any case); the others are read past and
    // leave no field. Empty: every column.
    void keepColumns(const QStringList& columns);
    const QStringList& keptColumns() const { return m_kept; }

protected:
    bool prepareFields(DatasetError& error) override;
    bool fetchRows(QVector<Row>& rows, DatasetError& error) override;
    bool storeInsert(Row&, DatasetError& error) override;
    bool storeUpdate(const Row&, Row&, DatasetError& error) override;
    bool storeDelete(const Row&, DatasetError& error) override;
    bool fetchSome(QVector<Row>& rows, int count, bool* more, DatasetError& error) override;
    void endFetch() override;

private:
    bool startReading(QSqlQuery& q, DatasetError& error);
    bool readRows(QSqlQuery& q, QVector<Row>& rows, int count, bool* more, DatasetError& error);
    QString m_sql;
    QString m_connection;
    QVector<Field> m_declared;
    QVector<Field> m_storedAs;             // the fields as their columns come, while reading
    QVector<int> m_columnOf;               // per stored field, its column in the result
    QStringList m_kept;                    // upper case; empty: every column
    Row m_lastRead;                        // the last row read, whose texts the next may share
    std::unique_ptr<QSqlQuery> m_cursor;   // the statement a reading in steps keeps open
};

// Rows held in memory only, kept in the order of one index (its fields, ascending).
class MemoryTable : public Dataset {
    Q_OBJECT
public:
    MemoryTable(const QVector<Field>& fields, const QStringList& indexFields = {}, QObject* parent = nullptr);
    const QStringList& indexFields() const { return m_index; }
    // The fields it was made with (for a twin of the same table).
    const QVector<Field>& definition() const { return m_definition; }
    // Empties the rows (the table stays open).
    void clear();

protected:
    bool fetchRows(QVector<Row>& rows, DatasetError& error) override;
    bool storeInsert(Row& row, DatasetError& error) override;
    bool storeUpdate(const Row& old, Row& row, DatasetError& error) override;
    bool storeDelete(const Row& row, DatasetError& error) override;
    int placeForPostedRow(const Row& row, int begunAt) const override;

private:
    bool lessByIndex(const Row& a, const Row& b) const;
    QStringList m_index;
    QVector<Field> m_definition;
};

// Values for SQL parameters: Money as its exact text, text encoded for the column, null as null.
QVariant toSqlValue(const Field& field, const QVariant& value, bool* ok = nullptr);
// A database value in the field's type (NUMERIC arrives as text, text blobs as Windows-1252 bytes).
// A whole number is rounded to a whole, a column's amount to the column's decimals; an amount
// beyond those held is an overflow (Money::isValid() false).
QVariant fromSqlValue(const Field& field, const QVariant& value);
// The same for a value given to a field: a number beyond what the field's type holds gives
// nothing and sets *tooLarge.
QVariant fromSqlValue(const Field& field, const QVariant& value, bool* tooLarge);
// Whether a value (in the field's type) fits the storage of the field's column: each column's own
// smallest and largest number included, an overflowed amount never. Fields of no column hold any.
bool fitsColumn(const Field& field, const QVariant& value);
// "O valor digitado é grande demais para o campo.": what a number its field cannot hold is told.
QString tooLargeText();
// That refusal as the dataset reports it.
DatasetError tooLargeError(const Field& field, const QVariant& value);
// Compares two values of one field type; nulls first.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive = false);
// The same stored value (null only equals null, "" is not null, money exact).
bool sameValue(const QVariant& a, const QVariant& b);
// A value as text for matching keys (money exact, dates ISO).
QString valueKeyText(const QVariant& v);
