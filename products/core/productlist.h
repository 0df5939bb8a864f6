#pragma once

// The Control Center's list of one person's products (DMproduct): one row per product of the
// seven product tables, as the builders write it (productlistbuilder.h), in five orders, and a
// table model over it for the product grid.
//
//   ProductList list;
//   list.setRows(BuildProductList(dbPELK, clientId, dependentId));
//   list.setOrder(ProductOrder::ByTyp);
//   ProductListModel model(&list);               // the grid's nine columns
//
// The list is a snapshot of the tables: it is built again after every change.

#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "platform/db/currency.h"
#include "products/core/productrules.h"

namespace products {

struct ProductRow
{
    int ID = 0;   // ClientID
    int Dep = 0;  // DependentID
    int Seq = 0;  // SequenceNo
    int Typ = 0;  // ProductKind
    QString LMLabel;        // the kind's short code
    QString Number;         // account or policy number
    QString SDate;          // opening date, "mm/dd/yyyy"
    QString TotalUnits;     // units, shares, a rate or "*"
    QString Company;
    QString ProductType;
    db::Currency CurrentValue;
    QString AsOf;           // date of the value, as text
    QString SFBalance;      // price x shares of a stock, as text, or "*"
    db::Currency SFBalanceFloat;
    QString ICBalance;      // invested amount, as text, or "*"
    QString UnitPrice;      // share price or rate, as text
    double TotalShares = 0;
    QString Cusip;
    QString FundCode;
    QString Status;         // "Active" or "Inactive"
    QString IRAType;        // IRA or plan text
    QString QSymbol;

    ProductKind kind() const { return ProductKind(Typ); }
    ProductKey key() const { return {ID, Dep, ProductKind(Typ), Seq}; }
};

// The orders of the list. Text fields compare without regard to letter case; rows equal in an
// order keep their input order.
enum class ProductOrder {
    InputOrder, // as the builders wrote them
    ByID,       // ID, Dep, Seq, Typ
    ByTyp,      // Typ, Number
    ByNumber,   // Number, SDate
    ByCompany,  // Company, ProductType
};
// The order's index name ("ByTyp"); empty for the input order. And back: the input order for an
// empty or unknown name.
QString productOrderName(ProductOrder order);
ProductOrder productOrderFromName(const QString &name);

class ProductList
{
public:
    void setRows(std::vector<ProductRow> rows);
    void clear() { setRows({}); }

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The row at `position` in the order in force.
    const ProductRow &at(int position) const { return m_rows[size_t(m_order[size_t(position)])]; }
    // The rows in input order.
    const std::vector<ProductRow> &rows() const { return m_rows; }

    ProductOrder order() const { return m_orderKind; }
    void setOrder(ProductOrder order);

    // The position (in the order in force) of the first row of kind `kind` with SequenceNo `seq`;
    // -1 when there is none.
    int find(int seq, ProductKind kind) const;
    // The position (in the order in force) of the first row whose key (ID, Dep, Seq, Typ) is at or
    // after `key` in ByID order; the last row of that order when every key is before it; -1 when
    // the list is empty.
    int findNearest(const ProductKey &key) const;

private:
    std::vector<int> orderedBy(ProductOrder order) const;

    std::vector<ProductRow> m_rows;
    std::vector<int> m_order; // positions -> input indexes
    ProductOrder m_orderKind = ProductOrder::InputOrder;
};

// The product grid's model: nine columns (Type, Account #, Acct. Open, Total Units, Company,
// Product Type, Value, As of, Status) over a ProductList. Call reset() after the list changed.
class ProductListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { colType, colNumber, colSDate, colTotalUnits, colCompany, colProductType, colValue, colAsOf,
                  colStatus, ColumnCount };
    static QString columnTitle(int column);

    explicit ProductListModel(const ProductList *list, QObject *parent = nullptr);

    void reset();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of a cell as the grid shows it.
    static QString cellText(const ProductRow &row, int column);

private:
    const ProductList *m_list;
};

} // namespace products
