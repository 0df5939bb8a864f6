/*
 * Presents a dataset as a flat Qt table and keeps a view's current row in step with the dataset's
 * cursor. Reads go from data() through rowAt(), which caches blocks of rows, while the row under
 * edit is taken live from the dataset. Writes go from setData() through moveTo() to the dataset,
 * whose signals then bring the change back to the views. The cached count, the blocks and the
 * extra insert row describe one state of the dataset, so reset() drops and rebuilds them together.
 * Dataset errors met while reading leave cells blank; those met while moving, writing or sorting
 * go out through errorOccurred().
 */
#include "platform/db/datasetmodel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLocale>

#include "platform/db/errors.h"
#include "platform/db/table.h"

namespace db {

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    // Without a dataset nothing is connected and the model stays empty; the methods below test
    // m_ds because the QPointer also turns null when the dataset is destroyed.
    if (!dataSet)
        return;
    connect(dataSet, &DataSet::rowsChanged, this, &DataSetModel::reset);
    connect(dataSet, &DataSet::scrolled, this, &DataSetModel::dataSetScrolled);
    connect(dataSet, &DataSet::stateChanged, this, &DataSetModel::dataSetStateChanged);
    connect(dataSet, &DataSet::fieldChanged, this, &DataSetModel::dataSetFieldChanged);
    // The dataset may be open already, in which case no signal would come to fill the model.
    reset();
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setColumns(const QList<Column> &columns)
{
    // A misspelt or stale name must not pass for an empty column: over an open dataset the list
    // is refused as a whole, and the grid keeps what it showed.
    if (m_ds && m_ds->isActive())
        for (const Column &c : columns)
            if (m_ds->fieldIndex(c.field) < 0)
                throw Error(unresolvedText(c));
    // The check above runs before this point, so a throw cannot leave the views inside a
    // half-finished reset.
    beginResetModel();
    m_columns = columns;
    // With this flag set, reset() rebuilds the list from the dataset's fields; a list given by the
    // caller survives each reset.
    m_defaultColumns = columns.isEmpty();
    m_fieldOfColumn.clear();
    endResetModel();
}

QString DataSetModel::unresolvedText(const Column &column) const
{
    // A dataset that is no Table makes the cast give null, and the text then falls back to a
    // general wording.
    const auto *table = qobject_cast<const Table *>(m_ds.data());
    const QString where = table ? QStringLiteral("Table %1").arg(table->tableName()) : QStringLiteral("The dataset");
    const QString title = column.title.isEmpty() ? column.field : column.title;
    return QStringLiteral("%1 has no field \"%2\" (grid column \"%3\")").arg(where, column.field, title);
}

QStringList DataSetModel::unresolvedColumns() const
{
    QStringList found;
    if (m_ds && m_ds->isActive())
        for (const Column &c : m_columns)
            if (m_ds->fieldIndex(c.field) < 0)
                found << unresolvedText(c);
    return found;
}

int DataSetModel::columnOfField(const QString &field) const
{
    // Case is ignored, and when a field is shown twice the leftmost column wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives -1 for a closed or destroyed dataset as well as for a bad column or an unknown name.
// Callers rely on this: once the result is 0 or more, they use m_ds without testing it again.
int DataSetModel::fieldOfColumn(int column) const
{
    if (!m_ds || !m_ds->isActive() || column < 0 || column >= m_columns.size())
        return -1;
    return m_ds->fieldIndex(m_columns[column].field);
}

void DataSetModel::reset()
{
    beginResetModel();
    m_blocks.clear();
    m_blockUse.clear();
    // -1 means not counted yet; rowCount() asks the dataset at its next call and keeps the answer
    // until the next reset.
    m_count = -1;
    if (m_defaultColumns) {
        m_columns.clear();
        if (m_ds && m_ds->isActive())
            for (const FieldDef &f : m_ds->fieldDefs())
                m_columns << Column{f.name, QString(), {}};
    }
    m_showsInsertRow = m_ds && m_ds->state() == DataSet::State::Insert;
    endResetModel();
    // Columns given before the dataset was opened are checked when it opens; the window shows
    // the error (once), and the column stays blank rather than the grid failing.
    if (!m_reportedUnresolved) {
        const QStringList unresolved = unresolvedColumns();
        if (!unresolved.isEmpty()) {
            // Set before the signal goes out, so a slot that leads back into reset() does not get
            // the same report again.
            m_reportedUnresolved = true;
            qCritical("%s", qPrintable(unresolved.first()));
            emit errorOccurred(unresolved.first());
        }
    }
    // Sent even when the row number is the same as before, because a model reset clears the view's
    // current index and attachView()'s slot has to set it again.
    m_lastCurrent = currentRow();
    emit currentRowChanged(m_lastCurrent);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a cell, and a flat table has none.
    if (parent.isValid() || !m_ds || !m_ds->isActive())
        return 0;
    if (m_count < 0) {
        try {
            m_count = m_ds->recordCount();
        } catch (const Error &) {
            // A failed count is kept as 0 too, so the query is not repeated at every call Qt makes
            // while painting.
            m_count = 0;
        }
    }
    return int(m_count) + (m_showsInsertRow ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool DataSetModel::isInsertRow(int row) const
{
    // With 10 stored rows the insert row is row 10 and rowCount() is 11.
    return m_showsInsertRow && row == rowCount() - 1;
}

int DataSetModel::currentRow() const
{
    if (!m_ds || !m_ds->isActive())
        return -1;
    try {
        // A row being inserted has no record number yet, so its place is the extra last row. This
        // holds only once m_showsInsertRow is set, which dataSetStateChanged() does before it asks
        // for the current row.
        if (m_ds->state() == DataSet::State::Insert)
            return rowCount() - 1;
        if (m_ds->isEmpty())
            return -1;
        // Record numbers start at 1 and model rows at 0: record 1 is row 0.
        return int(m_ds->recNo()) - 1;
    } catch (const Error &) {
        return -1;
    }
}

// Finds a stored row through the block cache, reading its block if needed. Row 130 is in block 2
// (rows 128 to 191) at offset 2. The pointer goes into the cache, so use it before the next
// rowAt() or reset(), either of which may drop the block. Gives null when the block turned out
// shorter than the count promised; a dataset error passes through to the caller.
const Row *DataSetModel::rowAt(int row) const
{
    DataSet *ds = m_ds.data();
    const qint64 block = row / BlockRows;
    auto it = m_blocks.find(block);
    if (it == m_blocks.end()) {
        std::vector<Row> rows;
        // A neighbouring block lets the next one be found by key instead of by counting.
        auto before = m_blocks.constFind(block - 1);
        auto after = m_blocks.constFind(block + 1);
        // Only a full block ends right where the next one begins; after a short one, its last row
        // would be the wrong place to read on from.
        if (before != m_blocks.constEnd() && int(before->size()) == BlockRows)
            rows = ds->readAfter(before->back(), BlockRows);
        else if (after != m_blocks.constEnd() && !after->empty())
            rows = ds->readBefore(after->front(), BlockRows);
        else
            rows = ds->readAt(block * BlockRows, BlockRows);
        // Eviction comes after the read, since the block dropped may be the neighbour whose row
        // served as the key. m_blocks and m_blockUse hold the same block numbers, so the list
        // cannot be empty here.
        if (m_blocks.size() >= MaxBlocks) {
            m_blocks.remove(m_blockUse.takeFirst());
        }
        it = m_blocks.insert(block, std::move(rows));
    }
    // Moving the block to the end marks it as the most recently used.
    m_blockUse.removeOne(block);
    m_blockUse.append(block);
    const int offset = row % BlockRows;
    if (offset >= int(it->size()))
        return nullptr;
    return &(*it)[size_t(offset)];
}

QString DataSetModel::displayText(FieldType type, const QVariant &typed)
{
    if (!typed.isValid() || typed.isNull())
        return QString();
    const QLocale locale;
    switch (type) {
    case FieldType::Date:
        return locale.toString(typed.toDate(), QLocale::ShortFormat);
    case FieldType::Time:
        return locale.toString(typed.toTime(), QLocale::ShortFormat);
    case FieldType::DateTime:
        return locale.toString(typed.toDateTime(), QLocale::ShortFormat);
    case FieldType::Currency:
        return typed.value<Currency>().format(2);
    case FieldType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not
        // 0.30000000000000004.
        return QString::number(typed.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return typed.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::Memo: {
        QString text = typed.toString();
        const int end = text.indexOf(QLatin1Char('\n'));
        if (end >= 0)
            text.truncate(end);
        // The limit applies after the cut at the line end, so a single line of 250 characters
        // shows 200 and the dots.
        if (text.size() > 200)
            text = text.left(200) + QStringLiteral("...");
        return text;
    }
    default:
        break;
    }
    // Field types without a case above are shown by the type the value itself has.
    if (typed.typeId() == QMetaType::Double)
        return QString::number(typed.toDouble(), 'g', 15);
    if (typed.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(BLOB)");
    return typed.toString();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return QVariant();
    const FieldDef &def = m_ds->fieldDef(f);
    // Alignment depends on the field alone, and it and the roles refused below are answered before
    // any row is read.
    if (role == Qt::TextAlignmentRole)
        return def.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole)
        return QVariant();
    if (role == Qt::CheckStateRole && def.type != FieldType::Boolean)
        return QVariant();

    QVariant stored;
    bool blobUnread = false;
    try {
        // The row in edit or insert shows its pending values.
        if (m_ds->isEditing() && (isInsertRow(index.row()) || index.row() == currentRow())) {
            stored = m_ds->field(f).storedValue();
        } else if (isInsertRow(index.row())) {
            // The insert row has no stored counterpart, so rowAt() must not be asked for it.
            return QVariant();
        } else {
            const Row *row = rowAt(index.row());
            if (!row)
                return QVariant();
            // A field listed as unloaded was not read with its row; it is marked as a blob instead
            // of passing for an empty value.
            blobUnread = row->unloaded.contains(f);
            if (!blobUnread)
                stored = row->values.value(f);
        }
    } catch (const Error &) {
        return QVariant();
    }
    const QVariant typed = fromStorage(def, stored);
    if (role == Qt::CheckStateRole)
        return typed.toBool() ? Qt::Checked : Qt::Unchecked;
    // Text in a number, date or flag column (a file made elsewhere) shows as it stands, and its
    // cell editor starts from it: a 0 or an empty date in its place would be written back over it.
    if (isUnreadableAs(def, stored))
        return stored.toString();
    if (role == Qt::EditRole) {
        // Numbers are edited as their whole text: a spin box would round them to two decimals.
        if (def.type == FieldType::Currency && typed.isValid())
            return typed.value<Currency>().toString();
        if (def.type == FieldType::Float && typed.isValid())
            return QString::number(typed.toDouble(), 'g', 15);
        return typed;
    }
    if (def.type == FieldType::Boolean)
        return QVariant(); // shown by its check box
    if (blobUnread)
        return QStringLiteral("(BLOB)");
    const Column &column = m_columns[index.column()];
    // The column's own format gets the value without a test for null, so it has to cope with one;
    // displayText() makes that test itself.
    if (column.format)
        return column.format(typed);
    return displayText(def.type, typed);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Rows are numbered from 1 for the user.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    return m_columns[section].title.isEmpty() ? m_columns[section].field : m_columns[section].title;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int f = fieldOfColumn(index.column());
    if (f < 0 || m_ds->isReadOnly())
        return flags;
    switch (m_ds->fieldDef(f).type) {
    case FieldType::Boolean:
        // A flag is checkable but not editable: it changes through CheckStateRole, and no text
        // editor opens over it.
        return flags | Qt::ItemIsUserCheckable;
    case FieldType::Blob:
    case FieldType::AutoInc:
    case FieldType::Unknown:
        return flags;
    default:
        return flags | Qt::ItemIsEditable;
    }
}

void DataSetModel::report(const std::exception &e)
{
    // The layer's own errors carry their text as a QString; other exceptions offer only what(),
    // which is read as UTF-8.
    if (const auto *dbError = dynamic_cast<const Error *>(&e))
        emit errorOccurred(dbError->message());
    else
        emit errorOccurred(QString::fromUtf8(e.what()));
}

bool DataSetModel::moveTo(int row)
{
    // The current row needs no move, and the insert row is where the cursor already stands while
    // it is shown. Calling setRecNo() for either could post the pending edit for nothing.
    if (!m_ds || row < 0 || row == currentRow() || isInsertRow(row))
        return true;
    try {
        m_ds->setRecNo(row + 1);
        return true;
    } catch (const std::exception &e) {
        report(e);
        return false;
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int f = fieldOfColumn(index.column());
    // A column that cannot be written is refused quietly, without errorOccurred().
    if (f < 0 || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (role != Qt::EditRole && !(role == Qt::CheckStateRole && m_ds->fieldDef(f).type == FieldType::Boolean))
        return false;
    // A cell editor closed without a change writes nothing: the row is not put in edit, and a
    // value the editor could only show approximately stays as it is stored.
    if (role == Qt::EditRole && value == data(index, Qt::EditRole))
        return true;
    // The cursor moves first because edit() works on the cursor's row. If the move fails, for
    // instance because the row being left cannot be posted, nothing is written.
    if (!moveTo(index.row()))
        return false;
    try {
        if (!m_ds->isEditing())
            m_ds->edit();
        Field field = m_ds->field(f);
        // Only Checked (2) counts as true; a partial check (1) would be stored as false.
        if (role == Qt::CheckStateRole)
            field.setBoolean(value.toInt() == Qt::Checked);
        else
            field.setValue(value);
        return true;
    } catch (const std::exception &e) {
        report(e);
        return false;
    }
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    // Qt passes column -1 for no sorting; it resolves to no field, and the order stays as it is.
    const int f = fieldOfColumn(column);
    if (f < 0)
        return;
    try {
        const FieldDef &def = m_ds->fieldDef(f);
        m_ds->sortBy({SortField{def.name, order == Qt::DescendingOrder, def.isText()}});
    } catch (const std::exception &e) {
        report(e);
    }
}

void DataSetModel::dataSetScrolled()
{
    const int row = currentRow();
    // The signal goes out only for a real change of row, which spares views needless
    // repositioning.
    if (row != m_lastCurrent) {
        m_lastCurrent = row;
        emit currentRowChanged(row);
    } else if (row >= 0 && !m_columns.isEmpty()) {
        // The same row shown anew (an edit cancelled, a row read again).
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    }
}

void DataSetModel::dataSetStateChanged()
{
    if (!m_ds || !m_ds->isActive()) {
        reset();
        return;
    }
    const bool inserting = m_ds->state() == DataSet::State::Insert;
    if (inserting && !m_showsInsertRow) {
        // Taken before the flag is set, so it is the index of the new row: with 10 stored rows,
        // row 10 is inserted and rowCount() then becomes 11.
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_showsInsertRow = true;
        endInsertRows();
    } else if (!inserting && m_showsInsertRow) {
        // After a post the row may belong anywhere in the dataset's order, and after a cancel it
        // is gone, so the count and blocks are taken afresh.
        reset();
        return;
    }
    dataSetScrolled();
    // Entering or leaving edit switches this row between cached and pending values in data(), so
    // its cells are repainted.
    const int row = currentRow();
    if (row >= 0 && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetModel::dataSetFieldChanged(int field)
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The loop runs to the end because one field may be shown in several columns.
    for (int c = 0; c < m_columns.size(); ++c)
        if (fieldOfColumn(c) == field)
            emit dataChanged(index(row, c), index(row, c));
}

void DataSetModel::attachView(QAbstractItemView *view)
{
    // setModel() gives the view a new selection model, so it has to come before the connection
    // below; setting the same model again would needlessly drop the selection.
    if (view->model() != this)
        view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, view](const QModelIndex &current, const QModelIndex &) {
                // m_syncing marks changes made by the model itself; without it the two slots would
                // answer each other.
                if (m_syncing || !current.isValid() || current.row() == currentRow())
                    return;
                if (!moveTo(current.row())) {
                    // The cursor could not leave its row (a post failed): the grid goes back to it.
                    m_syncing = true;
                    const int row = currentRow();
                    if (row >= 0)
                        view->setCurrentIndex(index(row, current.column()));
                    m_syncing = false;
                }
            });
    // With the view as context, this connection ends when the view is destroyed.
    connect(this, &DataSetModel::currentRowChanged, view, [this, view](int row) {
        if (m_syncing || row < 0 || row >= rowCount())
            return;
        m_syncing = true;
        // After a reset the view has no current index and its column is -1, which becomes 0. A
        // column beyond the end is pulled back: column 5 of a grid that now has 3 becomes 2.
        const int column = std::max(0, view->currentIndex().column());
        if (view->currentIndex().row() != row)
            view->setCurrentIndex(index(row, std::min(column, std::max(0, columnCount() - 1))));
        m_syncing = false;
    });
    // The cursor's position was announced before this view was connected, so the first placement
    // is made by hand.
    const int row = currentRow();
    if (row >= 0 && columnCount() > 0) {
        m_syncing = true;
        view->setCurrentIndex(index(row, 0));
        m_syncing = false;
    }
}

} // namespace db
