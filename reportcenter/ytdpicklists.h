#pragma once

// The pick lists of the year to date statement: one dialog per product kind listing the person's
// holdings of that kind, every one selected when the list opens. "OK" puts the key of each
// selected holding into the Report Center's SelectedProductList; any other way out leaves the
// list as the caller left it (empty).
//
//   SelectedProductList.clear();
//   TfrmProdSelect pick(ctx.dbPELK, {clientId, dependentId}, this);
//   pick.exec();

#include <memory>

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableView;

namespace db {
class Database;
class DataSetModel;
class Query;
} // namespace db

namespace reportcenter {

// What sets one pick list apart from the others.
struct PickListSetup
{
    QString caption;
    QString table;
    QString gridName;
    QStringList columns;          // titled by their field names
    QString keyField;             // the key kept in SelectedProductList
    QString okCaption;
    QString selectAllCaption;
};

class ProductPickList : public QDialog
{
    Q_OBJECT
public:
    // Lists the rows of the person `clientId`, `dependentId` (the query's P1 and P2).
    ProductPickList(db::Database &clientData, int clientId, int dependentId, const PickListSetup &setup,
                    QWidget *owner = nullptr);
    ~ProductPickList() override;

    QTableView *grid = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSelectAll = nullptr;

    db::Query &query() const { return *m_query; }
    // Selects every row.
    void selectAll();
    // The keys of the selected rows, in grid order.
    QStringList selectedKeys() const;
    // "OK": SelectedProductList becomes the selected keys.
    void okClick();

private:
    PickListSetup m_setup;
    std::unique_ptr<db::Query> m_query;
    db::DataSetModel *m_model = nullptr;
};

class TfrmProdSelect : public ProductPickList
{
    Q_OBJECT
public:
    TfrmProdSelect(db::Database &clientData, int clientId, int dependentId, QWidget *owner = nullptr);
};

class TfrmVannSelect : public ProductPickList
{
    Q_OBJECT
public:
    TfrmVannSelect(db::Database &clientData, int clientId, int dependentId, QWidget *owner = nullptr);
};

class TfrmAnnuitySelect : public ProductPickList
{
    Q_OBJECT
public:
    TfrmAnnuitySelect(db::Database &clientData, int clientId, int dependentId, QWidget *owner = nullptr);
};

class TfrmVLifeSelect : public ProductPickList
{
    Q_OBJECT
public:
    TfrmVLifeSelect(db::Database &clientData, int clientId, int dependentId, QWidget *owner = nullptr);
};

} // namespace reportcenter
