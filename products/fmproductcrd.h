#pragma once

// "Check Receipts and Disbursements": the products of one kind across every client, in
// account-number order, with the receipt and disbursement records of the chosen product below.
// Records are added, changed and deleted here as in the Control Center's receipts view; a
// double-click on a product shows it in the Product Control Center.
//
// A modeless child window of the main window that exists at most once (fmProductCRD); it frees
// itself when it closes. Kept under "CRDWindow": the placement, the height of the records' panel,
// both grids' looks and the category (the first time: "Variable Annuity").

#include <functional>

#include <QWidget>

#include "platform/db/table.h"

class AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace db {
class DataSetModel;
}
namespace ui {
class FormStorage;
class GridLooks;
} // namespace ui
namespace products {
class EqualButtonBar;
class InsuredGridModel;
} // namespace products

class TfmProductCRD : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *StorageSection = "CRDWindow";
    static constexpr int DefaultCategory = 3; // "Variable Annuity"

    explicit TfmProductCRD(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmProductCRD() override;

    db::Table DBlclient; // LCLIENT: the insured's names
    db::Table DBproduct; // the chosen kind's product table, by account number
    db::Table DBpcrd;    // the records of the current product, of its kind

    QComboBox *CategoryList = nullptr;
    QLineEdit *EditNumber = nullptr;
    QCheckBox *ShowDetail = nullptr;
    QPushButton *CloseBtn = nullptr;
    QSplitter *Splitter = nullptr;
    QTableView *ProductGrid = nullptr;
    QWidget *BottomPanel = nullptr;
    QTableView *TxGrid = nullptr;
    products::EqualButtonBar *ButtonPanel = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr;
    products::InsuredGridModel *ProductModel = nullptr;
    db::DataSetModel *TxModel = nullptr;
    ui::GridLooks *ProductLooks = nullptr, *TxLooks = nullptr;

    // The product kind of the chosen category: 1 policy ... 5 variable life.
    int kind() const;
    // Opens the chosen kind's products and its records; the list goes to the product nearest to
    // "Acc&ount #" (the first when it is empty).
    void CategoryListChange();
    // Tag 1 add, 2 change the current record.
    void EditRecord(int tag);
    void DeleteBtnClick();
    // The current product in the Product Control Center.
    void ProductGridDblClick();

    // Shows a product in the Product Control Center (the program's wiring sets it).
    static std::function<void(int clientId, int dependentId, int sequenceNo, int kind)> ShowProduct;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildTopPanel();
    void numberChanged(const QString &text);
    QString insuredOf(int clientId, int dependentId);

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    bool m_shown = false;
};

// The window while it is open; nullptr otherwise.
extern TfmProductCRD *fmProductCRD;
