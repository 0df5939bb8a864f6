#pragma once

// The Product Control Center: every product of one person (a client or a dependent) in one list,
// beside the list of all persons of the book and the other persons of the current one's household
// ("Relations"). The list is rebuilt from the product tables whenever the person changes; holding
// the mouse button on a product shows its details in a balloon; "&Print" prints the list.
//
// A modeless child window that exists at most once (fmProductE1). Its openers set ClientID and
// DependentID (and SequenceNo and Tag to put the cursor on one product), then call LoadProducts:
// see ShowProductControlCenter (productswiring.h).
//
// The window keeps its placement, the looks of its lists and its sort order under
// "ProductE1Window".

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/db/currency.h"
#include "platform/db/table.h"
#include "platform/report/printjob.h"
#include "products/core/productlist.h"

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QToolButton;

class AppContext;
struct ReceiptOwner;

namespace db {
class DataSetModel;
}
namespace ui {
class FormStorage;
class GridLooks;
} // namespace ui

namespace products {
class DetailBalloon;
}

class TfmProductE1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *Caption = "Product Control Center";
    static constexpr const char *StorageSection = "ProductE1Window";
    static constexpr int HelpContext = 1600;

    // Opens the product tables and LCLIENT on the context's client-data connection; the window
    // frees itself when it closes.
    explicit TfmProductE1(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmProductE1() override;

    // ---- inputs set by the openers ------------------------------------------------------------
    int ClientID = 0;
    int DependentID = 0;
    int SequenceNo = 0;
    int Tag = 0; // a ProductKind: the product to put the cursor on after loading; 0: none

    // The current product's balloon text.
    QString DetailText;

    // ---- data -----------------------------------------------------------------------------------
    db::Table DBpolicy, DBannuity, DBstock, DBvann, DBvlife, DBoasset, DBagentapp;
    db::Table DBlclient;                // the persons, BySearchName
    products::ProductList DMproduct;    // the current person's products
    products::ProductListModel *MTproduct = nullptr;

    // ---- operations -------------------------------------------------------------------------------
    // Loads the person named by ClientID/DependentID (the first person of the book when ClientID is
    // 0) and puts the cursor on (SequenceNo, Tag) when Tag > 0.
    void LoadProducts();
    // Makes the person under the person list's cursor current.
    void ShowListedPerson();
    // Fills the "Relations" list with the other persons of the household.
    void FillPersonList();
    // Builds the product list anew from the tables and shows the status bar.
    void RebuildProductList();
    void ShowPersonStatus();
    // Puts the product grid's cursor on the product (seq, kind); SequenceNo keeps its value when
    // there is none.
    void SelectProduct(int seq, products::ProductKind kind);
    // Opens the editor of the product under the cursor ("&Open").
    void OpenCurrentProduct();
    // "&New": a product of `kind` for the current person, opened in its editor.
    void NewProduct(products::ProductKind kind);
    // Opens the editor of the kind on its table's current row; false when the kind has none yet.
    bool EditProduct(products::ProductKind kind, int mode);
    void DeleteBtnClick();
    void MoveBtnClick();
    void FindByNameClick();
    void FindByAccountNumberClick();
    void GotoClientBtnClick();
    void MoveDepositsClick();
    // "&Track": the tracking items of the product under the cursor.
    void TrackBtnClick();
    // "Chec&ks": the receipts and disbursements of the product under the cursor.
    void CRDBtnClick();
    // "Check Receipt/Disbursement" of the "&New" menu: one record of it added at once.
    void NewReceiptClick();
    // Shows a person in the client screen (the program's wiring sets it: the client screen is
    // reached through the main window).
    static std::function<void(int clientId, int dependentId)> GoToClient;
    // "&Print": the product list report.
    void ReportBtnClick();
    // The product under the cursor; nullptr when the list is empty.
    const products::ProductRow *currentProduct() const;
    int currentPosition() const;
    // The table of a product kind.
    db::Table &productTable(products::ProductKind kind);

    // The sort order of the list (the status bar's menu).
    void setProductOrder(products::ProductOrder order);

    // Where the report goes; tests print into memory.
    report::PrintOptions PrintSettings;
    // The last report printed (tests read its pages).
    const report::Document *lastReport() const;

    // ---- controls ---------------------------------------------------------------------------------
    QWidget *ButtonBar = nullptr;
    QPushButton *NewBtn = nullptr, *FindBtn = nullptr, *OpenBtn = nullptr, *DeleteBtn = nullptr,
                *MoveBtn = nullptr, *ReportBtn = nullptr, *TrackBtn = nullptr, *CRDBtn = nullptr,
                *HelpBtn = nullptr, *CloseBtn = nullptr;
    QLineEdit *EditSearch = nullptr;
    QToolButton *GotoClientBtn = nullptr;
    QTableView *ClientList = nullptr;
    QLabel *RelationsLabel = nullptr;
    QListWidget *DependentList = nullptr;
    QWidget *StatusBar = nullptr;
    QLabel *StatusPanels[3] = {};
    QTableView *ProductGrid = nullptr;
    QMenu *NewMenu = nullptr, *FindMenu = nullptr;
    QAction *MoveDeposits1 = nullptr;
    QMenu *SortMenu = nullptr;
    QAction *SortItems[5] = {}; // input order, ID, type, account number, company
    QAction *SetFixedColumns = nullptr;
    ui::GridLooks *ProductLooks = nullptr, *ClientLooks = nullptr, *RelationLooks = nullptr;
    products::DetailBalloon *Balloon = nullptr;
    QSplitter *MiddleSplitter = nullptr, *MainSplitter = nullptr;

    // "&Set Fixed Columns": how many of the product grid's columns stay in place when it scrolls.
    int fixedColumns() const { return m_fixedColumns; }
    void setFixedColumns(int count);
    void SetFixedColumnsClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildButtonBar();
    void buildMiddle();
    void buildProductGrid();
    void openTables();
    void restoreLooks();
    void storeLooks();
    void productRowChanged();
    void positionByTag();
    void relationChosen(QListWidgetItem *item);
    void searchChanged(const QString &text);
    // Rebuilds keeping the cursor where the rebuild puts it.
    void showProducts(std::vector<products::ProductRow> rows);
    void setCurrentPosition(int position);
    void showError(const QString &text);
    // A record dialog's heading: the account number and the person's name.
    QString receiptHeading(const QString &number);
    // The receipts of the current product opened in `pcrd`; its owner, or nullopt after saying why
    // there are none.
    std::optional<ReceiptOwner> openReceipts(db::Table &pcrd);

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    db::DataSetModel *m_clientModel = nullptr;
    std::unique_ptr<report::PrintJob> m_lastPrint;
    QPointer<QTableView> m_frozen;
    int m_fixedColumns = 0;
    bool m_loading = false;  // the person list moves under the window's own hand
    bool m_shown = false;
};

// The Control Center while it is open; nullptr otherwise.
extern TfmProductE1 *fmProductE1;
