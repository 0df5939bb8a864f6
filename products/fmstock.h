#pragma once

// "Stock/Fund Information": the editor of one stock or mutual fund holding on the Control
// Center's own STOCK row, with its transactions (SDEPOSIT), notes, document containers, commission
// split and balance history. Its five pages: "&1 General", "&2 More", "&3 Notes",
// "&4 Transactions" and "&5 Image Containers"; a holding not stored yet reaches the first three.
//
// Transactions are stored at once, through the deposit and distribution dialogs; the holding's
// value fields follow them by the rules of products/core/stockrules.h, and from the first stored
// transaction on only "&Save" closes the window, so that the values are saved with the
// transactions they came from.
//
// The holding's key (account number, CUSIP, fund code) names its balance history: a key changed
// while the editor is open is remembered in an explicit flag, Save refuses a key that another
// holding has, and carries the history rows to the new key. Balance history cannot be opened again
// until the changed key is saved.
//
// Placement, the transaction grid's looks and the two panels' scaling are kept under
// "StockEditWindow".

#include "products/core/stockrules.h"
#include "products/producteditor.h"

class NotesEditorFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class TContainerGrid;

namespace db {
class DataSetModel;
class Table;
}
namespace ui {
class ControlScaling;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class FormPanel;
class GridLooks;
} // namespace ui

class TfmStock : public TProductEditor
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 1900;
    enum Page { pgGeneral, pgMore, pgNotes, pgTransactions, pgContainers };

    explicit TfmStock(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmStock() override;

    // ---- tables of the editor's own ------------------------------------------------------------
    db::Table *DBsdeposit = nullptr; // the holding's transactions, in trade-date order
    db::Table *DBtxtype = nullptr;   // RECCODE
    db::Table *DBcusip = nullptr;
    db::Table *DBcompany = nullptr, *DBptype = nullptr, *DBcomagent = nullptr, *DBiclass = nullptr;

    // ---- controls --------------------------------------------------------------------------------
    QTabWidget *Notebook = nullptr;
    ui::FormPanel *PanelGeneral = nullptr, *PanelMore = nullptr;
    ui::DBEdit *db_number = nullptr, *db_cusip = nullptr, *db_fundcode = nullptr, *db_symbol = nullptr,
               *db_value = nullptr, *db_price = nullptr, *db_initialprice = nullptr, *db_owner = nullptr, *db_modalamount = nullptr, *db_annualamount = nullptr;
    ui::DBDateEdit *db_asof = nullptr, *db_cpasof = nullptr;
    ui::DBComboBox *db_mode = nullptr;
    ui::DBLookupComboBox *db_company = nullptr, *db_producttype = nullptr, *db_agent = nullptr, *db_iclass = nullptr;
    QPushButton *CusipSearchBtn = nullptr, *UseClientNameBtn = nullptr;
    QPushButton *CommissionBtn = nullptr, *BalanceHistoryBtn = nullptr, *HelpBtn = nullptr;
    NotesEditorFrame *Notes = nullptr;
    QTableView *TxGrid = nullptr;
    db::DataSetModel *TxModel = nullptr;
    ui::GridLooks *TxLooks = nullptr;
    QLabel *BalanceLabel = nullptr, *TotalSharesLabel = nullptr, *CurrentPriceLabel = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr, *TxHelpBtn = nullptr;
    QMenu *AddMenu = nullptr;
    QAction *AddDeposit = nullptr, *AddDividend = nullptr, *AddCapitalGain = nullptr;
    TContainerGrid *Containers = nullptr;
    ui::ControlScaling *Scaling = nullptr;

    // The key was changed since the holding was shown (typed, or chosen from the CUSIP list).
    bool keyChanged() const { return m_keyChanged; }
    // The key the holding had when it was shown: the one its balance history is kept under.
    const products::HoldingKey &oldKey() const { return m_oldKey; }

    // ---- commands --------------------------------------------------------------------------------
    void CusipSearchClick();
    void UseClientNameClick();
    // "&Deposit/Redemption" (adding) or "&Edit" of the current transaction.
    void EditDeposit(bool adding);
    // "Di&vidend" (1) or "Capital &Gain" (2).
    void AddDistribution(int tag);
    void DeleteTransaction();
    void CommissionClick();
    // The lookup-list editor of companies (1), product types (2), agents (3) or investment classes
    // (4); its chosen entry goes into the holding.
    void LookupEditClick(int tag);
    void BalanceHistoryClick();
    // "&Value" double-clicked: in support mode the value fields open for a holding the import keeps.
    void ValueDoubleClick();
    void ModalAmountExit();
    void InitialPriceExit();
    // The holding's share total and balance, from its stored transactions.
    double totalShares();
    db::Currency balance();
    // Writes the current balance into the holding's value (the "Update the Current Value?" Yes).
    void ValueFromBalance();

    void accept() override;
    void done(int result) override;

protected:
    void bindMaster(db::Table &row) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildGeneral(db::Table &row);
    void buildMore(db::Table &row);
    void buildTransactions();
    void openTables();
    void keyEdited();
    void pageChanged(int index);
    void setValueFieldsEditable(bool editable);
    void updateTotals();
    products::ProductKey holdingKey();
    products::StockValues values();
    void setValues(const products::StockValues &v);
    void editMaster();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *m_txPage = nullptr;

    products::HoldingKey m_oldKey;
    bool m_keyChanged = false;
    bool m_shown = false;
};
