/*
 * Keeps one person's product rows in the order they came, beside a separate list of positions that
 * says how they are shown. setRows and setOrder both rebuild that list, so a position from find or
 * findNearest holds only until either is called again. The table model owns no rows: it reads the
 * list through a pointer, turns a row and column into text, colour or alignment on request, and
 * must be told by reset when the list has changed.
 */
#include "products/core/productlist.h"

#include <algorithm>
#include <tuple>

#include <QBrush>
#include <QColor>

#include "products/core/productformat.h"

namespace products {

namespace {

int compareText(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Negative, zero or positive as `a` sorts before, with or after `b` in `order`.
int compareRows(const ProductRow &a, const ProductRow &b, ProductOrder order)
{
    // Works on single values and on tuples alike. Tuples compare member by member, so Dep counts
    // only when the IDs are equal, Seq only when both are, and Typ last.
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (order) {
    case ProductOrder::InputOrder:
        return 0;
    case ProductOrder::ByID:
        return cmp(std::tie(a.ID, a.Dep, a.Seq, a.Typ), std::tie(b.ID, b.Dep, b.Seq, b.Typ));
    case ProductOrder::ByTyp:
        if (int c = cmp(a.Typ, b.Typ))
            return c;
        return compareText(a.Number, b.Number);
    case ProductOrder::ByNumber:
        if (int c = compareText(a.Number, b.Number))
            return c;
        return compareText(a.SDate, b.SDate);
    case ProductOrder::ByCompany:
        if (int c = compareText(a.Company, b.Company))
            return c;
        return compareText(a.ProductType, b.ProductType);
    }
    return 0;
}

struct OrderName
{
    ProductOrder order;
    const char *name;
};
const OrderName OrderNames[] = {
    {ProductOrder::ByID, "ByID"},
    {ProductOrder::ByTyp, "ByTyp"},
    {ProductOrder::ByNumber, "ByNumber"},
    {ProductOrder::ByCompany, "ByCompany"},
};

// The font colour of the "Type" cell of each kind.
QColor kindColor(int typ)
{
    switch (typ) {
    case 1:
        return Qt::yellow;
    case 2:
        return Qt::white;
    case 3:
        return QColor(0x80, 0, 0); // maroon
    case 4:
        return Qt::blue;
    case 5:
        return QColor(0, 0, 0x80); // navy
    case 10:
        return QColor(0, 0x80, 0x80); // teal
    case 11:
        return Qt::gray;
    }
    return Qt::black;
}

} // namespace

QString productOrderName(ProductOrder order)
{
    // The input order is not in the table and so gives the null string, which productOrderFromName
    // turns back into InputOrder.
    for (const OrderName &entry : OrderNames)
        if (entry.order == order)
            return QString::fromLatin1(entry.name);
    return {};
}

ProductOrder productOrderFromName(const QString &name)
{
    for (const OrderName &entry : OrderNames)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.order;
    return ProductOrder::InputOrder;
}

void ProductList::setRows(std::vector<ProductRow> rows)
{
    m_rows = std::move(rows);
    // m_order must hold each index of m_rows exactly once; positions kept from the old rows could
    // make at() read past the end.
    m_order = orderedBy(m_orderKind);
}

void ProductList::setOrder(ProductOrder order)
{
    m_orderKind = order;
    m_order = orderedBy(order);
}

// Sorts indexes instead of rows, so that m_rows stays in input order for rows(). With Typ values
// 4, 1, 4 and equal Numbers, ByTyp gives the indexes 1, 0, 2: the stable sort keeps 0 ahead of 2.
std::vector<int> ProductList::orderedBy(ProductOrder order) const
{
    std::vector<int> positions(m_rows.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = int(i);
    if (order != ProductOrder::InputOrder)
        std::stable_sort(positions.begin(), positions.end(), [this, order](int a, int b) {
            return compareRows(m_rows[size_t(a)], m_rows[size_t(b)], order) < 0;
        });
    return positions;
}

int ProductList::find(int seq, ProductKind kind) const
{
    for (int p = 0; p < size(); ++p)
        if (at(p).Seq == seq && at(p).Typ == int(kind))
            return p;
    return -1;
}

// Looks the key up in ByID order whatever order is in force, then translates the row into its
// position there. For one person with Seq 1, 2 and 5, a key with Seq 3 gives the row of 5; so does
// a key with Seq 9, since `found` starts as the last row.
int ProductList::findNearest(const ProductKey &key) const
{
    if (m_rows.empty())
        return -1;
    const std::vector<int> byId = orderedBy(ProductOrder::ByID);
    const auto wanted = std::make_tuple(key.ClientID, key.DependentID, key.Seq, int(key.kind));
    int found = byId.back();
    for (int index : byId) {
        const ProductRow &r = m_rows[size_t(index)];
        if (std::make_tuple(r.ID, r.Dep, r.Seq, r.Typ) >= wanted) {
            found = index;
            break;
        }
    }
    // Both vectors hold the same indexes, so the search succeeds, and the distance from the start
    // is the position.
    return int(std::find(m_order.begin(), m_order.end(), found) - m_order.begin());
}

// ---- model --------------------------------------------------------------------------------------

QString ProductListModel::columnTitle(int column)
{
    static const char *const titles[ColumnCount] = {"Type",         "Account #", "Acct. Open", "Total Units", "Company",
                                                    "Product Type", "Value",     "As of",      "Status"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(titles[column]) : QString();
}

ProductListModel::ProductListModel(const ProductList *list, QObject *parent) : QAbstractTableModel(parent), m_list(list)
{
}

void ProductListModel::reset()
{
    // Attached views drop their indexes and ask again for counts and cells; the list itself is not
    // touched.
    beginResetModel();
    endResetModel();
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_list->size();
}

int ProductListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ProductListModel::cellText(const ProductRow &row, int column)
{
    switch (column) {
    case colType:
        return row.LMLabel;
    case colNumber:
        return row.Number;
    case colSDate:
        return row.SDate;
    case colTotalUnits:
        return row.TotalUnits;
    case colCompany:
        return row.Company;
    case colProductType:
        return row.ProductType;
    case colValue:
        return FormatNumber(QString::fromLatin1(ValueFormat), row.CurrentValue);
    case colAsOf:
        return row.AsOf;
    case colStatus:
        return row.Status;
    }
    return {};
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    // The list may have shrunk before reset is called, and at() checks no bounds, so a row past
    // the end is answered here with an empty value.
    if (!index.isValid() || index.row() >= m_list->size())
        return {};
    const ProductRow &row = m_list->at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == colTotalUnits || index.column() == colValue)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ForegroundRole:
        if (index.column() == colType)
            return QBrush(kindColor(row.Typ));
        return {};
    case Qt::BackgroundRole:
        // Silver behind the kind's colour, so that the yellow and white codes stay readable.
        if (index.column() == colType)
            return QBrush(QColor(0xC0, 0xC0, 0xC0));
        return {};
    }
    return {};
}

QVariant ProductListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    // Row headers and other roles get the base class's answer, which for the text of a row header
    // is its number counted from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace products
