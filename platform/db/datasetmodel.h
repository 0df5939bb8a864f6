#pragma once

// DataSetModel: a Qt item model over any dataset (a db::Table or a db::Query), for grids.
//
//   db::DataSetModel model(&DBclient);
//   model.setColumns({{"SearchName", "Client Name"}, {"Home"}, {"DOB", "Born"}});
//   model.attachView(ui->grid);   // the grid and the cursor now move together
//   connect(&model, &db::DataSetModel::errorOccurred, this, [](const QString &m) { ui::showError(m); });
//
// Rows are the dataset's rows in its order (range, filter and master link included); the model
// reads them in blocks without moving the cursor, so a grid over a large table scrolls from end
// to end without loading the table. Clicking a header sorts the dataset by that column
// (Table::sortBy / Query::sortBy) and the cursor stays on its row. Editing a cell puts the row in
// edit; leaving the row posts it, as the dataset does on any move. A row in insert is shown as an
// extra last row until it is posted.
//
// Errors of the dataset (a value that does not fit, a row changed by another user) are not
// thrown at Qt; they are reported through errorOccurred() for the window to show.

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/db/dataset.h"

class QAbstractItemView;

namespace db {

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title; // empty: the field's name
        // The shown text of a value (typed, as Field::value() gives it); empty: the default for the
        // field's type (dates and times in the short local format, money with two decimals and
        // thousands separators, a memo's first line).
        std::function<QString(const QVariant &)> format = {};
    };

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSet *dataSet() const { return m_ds.data(); }
    // The columns shown; by default every field of the dataset, each titled by its name. Field
    // names come from the generated constants (CLIENT::LastName). Over an open dataset a name it
    // does not have throws db::Error and the columns stay as they were; columns given before the
    // dataset opens are checked when it opens (errorOccurred, once).
    void setColumns(const QList<Column> &columns);
    // What is wrong with each column whose field the open dataset does not have
    // ("Table CLIENT has no field \"X\" (grid column \"Title\")"); empty when all resolve.
    QStringList unresolvedColumns() const;
    QList<Column> columns() const { return m_columns; }
    int columnOfField(const QString &field) const; // -1 when not shown

    // The row of the dataset's cursor, or -1 (closed or empty).
    int currentRow() const;
    // Keeps `view` (its model becomes this one) and the cursor in step both ways.
    void attachView(QAbstractItemView *view);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The default shown text of a typed value of a field of `type`.
    static QString displayText(FieldType type, const QVariant &typed);

signals:
    void currentRowChanged(int row);
    void errorOccurred(const QString &message);

private:
    static constexpr int BlockRows = 64;
    static constexpr int MaxBlocks = 64;

    void reset();
    void dataSetScrolled();
    void dataSetStateChanged();
    void dataSetFieldChanged(int field);
    const Row *rowAt(int row) const;
    bool isInsertRow(int row) const;
    int fieldOfColumn(int column) const;
    bool moveTo(int row);
    void report(const std::exception &e);
    QString unresolvedText(const Column &column) const;

    QPointer<DataSet> m_ds;
    QList<Column> m_columns;
    bool m_defaultColumns = true;
    QList<int> m_fieldOfColumn;
    mutable qint64 m_count = -1;
    mutable QHash<qint64, std::vector<Row>> m_blocks;
    mutable QList<qint64> m_blockUse; // least recently used first
    bool m_showsInsertRow = false;
    int m_lastCurrent = -1;
    bool m_syncing = false;
    bool m_reportedUnresolved = false;
};

} // namespace db
