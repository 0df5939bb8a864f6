#pragma once

// DataSet: what a db::Table and a db::Query have in common: a cursor over rows, fields by name
// with typed access, filters, bookmarks, master-detail links, the row states browse, edit and
// insert, and the events around them. Windows use it through Table and Query (table.h, query.h)
// and bind grids to it with db::DataSetModel (datasetmodel.h).
//
//   DBclient.first();
//   while (!DBclient.eof()) {
//       total += DBclient.field("GrossIncome").asCurrency();
//       DBclient.next();
//   }
//
//   DBclient.edit();                                    // no lock is held while the person types
//   DBclient.field("LastName").setString(name);         // cut to the column's width
//   DBclient.field("DOB").setDate(dob);
//   DBclient.post();   // checked against the row as it was read: RecordChangedError /
//                      // RecordDeletedError when another user changed or deleted it meanwhile
//
// Events: handlers are plain functions; one that throws stops the operation (a beforePost that
// throws leaves the row in edit, a beforeEdit that throws refuses the edit). Order:
//   insert/append:  beforeInsert, onNewRecord                   (state Insert)
//   edit:           beforeEdit                                  (state Edit)
//   post:           beforePost, (write), afterPost              (state Browse)
//   cancel:         beforeCancel, afterCancel
//   delete:         beforeDelete, (delete), afterDelete, afterScroll
//   every move of the cursor: afterScroll;  open: afterOpen, afterScroll;  close: beforeClose
// Controls that show the data listen to the Qt signals instead (scrolled, rowsChanged, ...).
//
// Moving the cursor while a row is in edit or insert posts it first (as a grid does when the
// person leaves the row).
//
// Values: a field never set is null; asString() of null is "", asInteger() 0. An empty text set
// on a text field is stored as empty text, not null. Reading a field as another type converts it
// ("12" as an integer is 12) and throws InvalidValueError when it cannot ("abc" as an integer).

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include "platform/db/currency.h"
#include "platform/db/fieldtype.h"

namespace db {

class Database;
class DataSet;
class DataSetModel;

// One row as the engine holds it: stored-form values, one per field.
struct Row
{
    qint64 id = -1;            // the engine's row id (Table) or the row's number in the result (Query)
    QVector<QVariant> values;
    QVector<int> unloaded;     // fields not read yet (blobs are read on first use)
    quint64 stamp = 0;         // the connection's change stamp when it was read (0: unknown)
};

// A remembered row; gotoBookmark() returns to it while it exists.
struct Bookmark
{
    qint64 id = -1;
    bool isValid() const { return id >= 0; }
};

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches the fields that start with it
};

// One field of an order chosen on the fly (a grid's column sort).
struct SortField
{
    QString name;
    bool descending = false;
    bool caseInsensitive = false;
};

struct FilterOptions
{
    bool caseInsensitive = false; // text comparisons ignore letter case
    bool noPartialCompare = false; // a text value ending in "*" is a literal "*", not "starts with"
};

// A field of the current row (or of the row being edited). Cheap to copy; valid while its
// dataset stays open.
class Field
{
public:
    Field() = default;

    bool isValid() const { return m_ds != nullptr; }
    const FieldDef &def() const;
    QString name() const { return def().name; }
    FieldType type() const { return def().type; }
    int index() const { return m_index; }

    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    Currency asCurrency() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    QByteArray asBlob() const;
    // Typed: QString, qint64, double, db::Currency, QDate, QTime, QDateTime, bool, QByteArray, or
    // a null QVariant.
    QVariant value() const;
    // As stored: null, qint64, double, QString or QByteArray.
    QVariant storedValue() const;

    // Only in edit or insert state. Converted to the field's type and checked (InvalidValueError);
    // text longer than the column's width is cut to the width.
    void setString(const QString &value);
    void setInteger(qint64 value);
    void setFloat(double value);
    void setCurrency(Currency value);
    void setDate(const QDate &value);       // an invalid date clears the field
    void setTime(const QTime &value);
    void setDateTime(const QDateTime &value);
    void setBoolean(bool value);
    void setBlob(const QByteArray &value);
    void setValue(const QVariant &value);
    void clear();

private:
    friend class DataSet;
    Field(DataSet *ds, int index) : m_ds(ds), m_index(index) {}

    DataSet *m_ds = nullptr;
    int m_index = -1;
};

class DataSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Handler = std::function<void(DataSet &)>;

    explicit DataSet(Database &db, QObject *parent = nullptr);
    ~DataSet() override;

    Database &database() const;

    void open();
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    // A read-only dataset refuses insert, edit and delete. Set before or after opening.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The values a number field takes (a percent: 0 to 100). A value outside is refused when it
    // is set, with InvalidValueError, as a value the field's type cannot hold is; null is always
    // taken. Kept by the field's name across close and open.
    void setFieldRange(const QString &field, double minimum, double maximum);
    void clearFieldRange(const QString &field);

    // Fields (known once open).
    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &fieldDef(int index) const { return m_fields.at(index); }
    const QList<FieldDef> &fieldDefs() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when there is none
    Field field(const QString &name);           // throws InvalidValueError when there is none
    Field field(int index);
    Field findField(const QString &name);       // an invalid Field when there is none

    // Navigation.
    void first();
    void last();
    bool next();  // false (and eof()) at the end
    bool prior(); // false (and bof()) at the start
    qint64 moveBy(qint64 distance); // the distance actually moved
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty();
    qint64 recordCount();
    qint64 recNo();             // 1-based; 0 when empty
    void setRecNo(qint64 recNo); // clamped to 1..recordCount()

    Bookmark bookmark();
    bool gotoBookmark(const Bookmark &bookmark); // false when the row is gone (the cursor stays)

    // The first row (in the current order) whose fields equal `values`; the cursor stays when
    // there is none.
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = {});
    bool locate(const QString &field, const QVariant &value, LocateOptions options = {});

    // Reads the rows again (other users' changes become visible); the cursor stays on its row, or
    // on the row after it when it is gone.
    void refresh();

    // Orders the rows by `fields` (a grid's column sort), keeping the cursor on its row; an empty
    // list goes back to the dataset's own order (a table's index, a query's ORDER BY).
    virtual void sortBy(const QList<SortField> &fields) = 0;
    virtual QList<SortField> sortFields() const = 0;

    // A filter: a condition over the fields, in a small expression language of its own:
    //   FileType = 3 AND (Status <> 'C' OR Status IS NULL)
    //   LastName = 'Sm*'                  (starts with, unless options.noPartialCompare)
    //   ADate >= :From AND AType IN ('C', 'M')
    // Fields by name (or "quoted"), text in single quotes, numbers, TRUE/FALSE, NULL, :Name for a
    // value in `params`; = <> != < <= > >= LIKE, IS [NOT] NULL, IN (...), AND, OR, NOT and
    // parentheses. Text compared with '' also matches null. Values are bound, never placed in SQL
    // text, so a filter read from a settings file cannot change what the SQL does. An empty
    // expression removes the filter. The cursor goes to the first row.
    void setFilter(const QString &expression, const QVariantMap &params = {}, FilterOptions options = {});
    void clearFilter() { setFilter(QString()); }
    QString filter() const { return m_filterText; }

    // Master-detail: this dataset shows only the rows whose `detailFields` equal the master's
    // `masterFields` on its current row, follows the master as it moves, and gives new rows the
    // master's values. For a Query the detail names are parameters of its SQL. Without a master
    // row (master empty, closed or inserting) the detail is empty.
    void setMaster(DataSet *master, const QStringList &masterFields, const QStringList &detailFields = {});
    void clearMaster();
    DataSet *master() const { return m_master.data(); }

    // Row states.
    void insert(); // a new row (its place is set by its key once posted)
    void append(); // the same as insert()
    void edit();   // reads the row again first: editing starts from its current values
    void post();
    void cancel();
    void remove(); // deletes the current row (checked against the row as it was read)
    bool isModified() const;
    bool isFieldModified(int index) const;
    // Posts a row in edit or insert state.
    void checkBrowseMode();

    // Controls (grids, edits) stop following the cursor until enableControls() (loops over a
    // dataset that a grid shows); they catch up once at the end.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    // Events (see the top of this header).
    Handler beforeInsert;
    Handler onNewRecord;
    Handler beforeEdit;
    Handler beforePost;
    Handler afterPost;
    Handler beforeCancel;
    Handler afterCancel;
    Handler beforeDelete;
    Handler afterDelete;
    Handler afterScroll;
    Handler afterOpen;
    Handler beforeClose;

    // For the layer: the connection rolled back a transaction, or went away.
    void databaseRolledBack();
    void databaseDestroyed();

signals:
    void stateChanged();
    void scrolled();              // the current row changed
    void rowsChanged();           // rows were added, removed, changed, reordered or re-read
    void fieldChanged(int index); // a field of the row in edit or insert changed

protected:
    // What a concrete dataset provides. Rows are always in the dataset's order and pass its
    // filter, range and master link.
    virtual QList<FieldDef> doOpen() = 0;
    virtual void doClose() {}
    virtual std::vector<Row> readFirst(int count) = 0;
    virtual std::vector<Row> readLast(int count) = 0;                       // in forward order
    virtual std::vector<Row> readAfter(const Row &row, int count) = 0;
    virtual std::vector<Row> readBefore(const Row &row, int count) = 0;     // in forward order
    virtual std::vector<Row> readAt(qint64 offset, int count) = 0;
    virtual qint64 readCount() = 0;
    virtual qint64 readCountBefore(const Row &row) = 0;
    virtual std::optional<Row> readRow(qint64 id) = 0;                      // when still in the set
    // Whether nothing can have changed `row` since it was read (edit() then need not read it
    // again); the default knows nothing.
    virtual bool unchangedSinceRead(const Row &row);
    virtual void loadValue(Row &row, int field);                           // an unloaded value
    // The first row (in order) whose fields equal the stored values; the default reads the rows.
    virtual std::optional<Row> readLocate(const QList<int> &fields, const QVariantList &stored, LocateOptions options);
    // Whether two versions of one row sit at the same place in the order.
    virtual bool samePlace(const Row &a, const Row &b) const;
    // Writes; the defaults refuse (a query is read only).
    virtual void writeInsert(Row &row, const QVector<bool> &assigned);     // sets row.id
    // An update may stamp `changed` as what the row now holds.
    virtual void writeUpdate(const Row &original, Row &changed, const QVector<bool> &modified);
    virtual void writeDelete(const Row &original);
    // The filter or the master link changed: the next reads must apply them.
    virtual void applyFilter(const QString &expression, const QVariantMap &params, FilterOptions options) = 0;
    virtual void applyLink(const QStringList &detailFields, const std::optional<QVariantList> &values) = 0;
    virtual QString displayName() const = 0; // for messages ("table CLIENT")

    // For a subclass that hands out its rows one at a time (Query::forEachRow): opens the fields
    // without reading rows; `fill` puts the next row into the current row, in place, until it
    // returns false, and `each` runs on every row. The dataset is closed again at the end, however
    // it ends.
    void streamRows(const std::function<bool(Row &)> &fill, const std::function<void()> &each);

    // Helpers for subclasses.
    void requireActive() const;
    void requireBrowse(); // posts a pending edit
    // Re-reads from the start of the order (after the order, range, filter or link changed).
    void reopenAtFirst();
    // Puts the cursor on `row` (read anew), or when there is none on the row after `after`.
    void positionOn(const std::optional<Row> &row, const Row *after = nullptr);
    void resetRowCache();
    const Row *currentRowPtr();
    void notifyRowsChanged();
    void notifyScrolled();

private:
    friend class Field;
    friend class DataSetModel;

    enum class Direction { Forward, Backward };

    void takeFields(QList<FieldDef> fields);
    void fillFirst();
    bool fetchMore(Direction d);
    void trimWindow(Direction keep);
    void ensureCurrent();
    void fireAfterScroll();
    void setState(State s);
    void beginEdit();
    void masterChanged();
    std::optional<QVariantList> masterValues() const;
    const QVariant &currentStored(int index);
    void setStored(int index, const QVariant &stored);
    int pageSize() const;
    bool step(Direction d);
    void notifyDetails();

    Database *m_db;
    State m_state = State::Inactive;
    bool m_readOnly = false;
    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex; // case-folded names
    QHash<QString, std::pair<double, double>> m_fieldRanges; // by case-folded name

    // The window: consecutive rows in order around the current row.
    std::vector<Row> m_window;
    int m_pos = -1;
    bool m_windowAtStart = false;
    bool m_windowAtEnd = false;
    bool m_currentStale = false;   // the current row must be read again before use
    bool m_rebuildWindow = false;  // ... and the rows around it too
    bool m_bof = true;
    bool m_eof = true;
    std::optional<qint64> m_recNo;
    std::optional<qint64> m_count;
    int m_sequentialReads = 0;

    // The row in edit or insert.
    Row m_original;
    Row m_buffer;
    QVector<bool> m_modified;

    QString m_filterText;
    QVariantMap m_filterParams;
    FilterOptions m_filterOptions;

    QPointer<DataSet> m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    std::optional<QVariantList> m_linkValues;
    QList<QPointer<DataSet>> m_details;

    int m_controlsDisabled = 0;
    bool m_pendingRowsChanged = false;
    bool m_pendingScrolled = false;
    bool m_pendingState = false;

    QVariant m_null;
};

} // namespace db
