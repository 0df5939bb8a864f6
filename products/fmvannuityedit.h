#pragma once

// The editor of a variable contract on the Control Center's own row: "Variable Annuity
// Information" (a VANN row) or "Variable Life Information" (a VLIFE row). One editor serves both
// kinds; VariableEditorKind is the table of what differs between them (tables, captions, the
// kinds of their history and documents, which pages a new contract reaches, ...), and only the
// contract's own fields on the first two pages are laid out per kind.
//
//   TfmVAnnuityEdit editor(ctx, ProductKind::VariableLife, controlCenter);  // or TfmVLifeEdit
//   RunProductEditor(*controlCenter, editor, ProductKind::VariableLife, EditModeOpen);
//
// A contract holds sub-accounts (one per fund) and each sub-account its transactions; both belong
// to the contract's account number. Sub-accounts are stored at once by their dialog. A stored or
// deleted transaction and a renumbering commit at once as well and lock "&Cancel": from then on
// the contract is saved together with what already changed under it. The value arithmetic is
// products/core/variablerules.h.
//
// Placement, the grids' looks, the two panels' scaling and the width of the transactions page's
// sub-account list are kept under "VannEditWindow" or "VLifeEditWindow".

#include <QDialog>

#include "products/core/variablerules.h"
#include "products/producteditor.h"
#include "shell/core/lenttimers.h"

class QLabel;
class QSplitter;
class QTabWidget;
class QTimer;
class QTableView;
class TContainerGrid;

namespace db {
class DataSetModel;
class Table;
}
namespace ui {
class ControlScaling;
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class FormPanel;
class GridLooks;
} // namespace ui

// What the variable annuity and the variable life editors do differently.
struct VariableEditorKind
{
    products::ProductKind kind;
    const char *caption;
    const char *storageSection;
    const char *notesSection;
    LentTimer notesTicker;
    schema::ImageKind imageKind;
    const char *subAccountCaption;
    // A contract not stored yet may open its documents page (its transactions page never).
    bool newContractOpensContainers;
    // A double-click on a transaction edits it only in support mode.
    bool txDoubleClickNeedsSupport;
    // The sub-account dialog's balance row, value and date start enabled.
    bool balanceRowStartsEnabled;
    // The transaction dialog shows its sub-account and fund disabled (else read-only).
    bool txFundDisabled;
    // The annual amount counts the additional sum; "Rated" also works it out.
    bool annualWithAdditional;
};
const VariableEditorKind &VariableEditorKindOf(products::ProductKind kind);

// The sub-account dialog ("Variable Annuity Sub-Account Information"): one sub-account row of the
// editor's table, already in insert or edit. "&Save" refuses a CUSIP and fund code that the CUSIP
// list lacks, posts the row, and carries a changed fund into the sub-account's transactions and
// balance history; "&Cancel" drops the row's changes.
class TfmVannEditSA : public QDialog
{
    Q_OBJECT
public:
    TfmVannEditSA(AppContext &ctx, const VariableEditorKind &kind, db::Table &subAccount, QWidget *parent = nullptr);

    int EditMode = EditModeNew;
    QString AccountNumber;

    ui::FormPanel *Panel = nullptr;
    ui::DBEdit *db_cusip = nullptr, *db_fundcode = nullptr, *db_symbol = nullptr, *db_allocation = nullptr;
    QPushButton *CusipSearchBtn = nullptr, *ProductTypeEditBtn = nullptr, *IClassEditBtn = nullptr;
    ui::DBLookupComboBox *db_iclass = nullptr, *db_producttype = nullptr;
    ui::DBCheckBox *db_fixedacct = nullptr;
    // The three rows that follow "Fixed Account": unit value or fixed rate, its date or the
    // maturity date, unit balance or guarantee period.
    QLabel *RateLabel = nullptr, *RateDateLabel = nullptr, *BalanceLabel = nullptr;
    ui::DBEdit *db_rate = nullptr, *db_balance = nullptr, *db_value = nullptr;
    ui::DBDateEdit *db_ratedate = nullptr, *db_asof = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // The CUSIP picker; a chosen pair may also name the sub-account's product type.
    void CusipSearchClick();
    // The balance row, value and date between disabled and enabled: a balance set by hand.
    void ToggleBalanceRow();
    void OKBtnClick();
    bool balanceRowEnabled() const;

protected:
    void showEvent(QShowEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void reject() override;

private:
    void followFixedAccount();

    AppContext &m_ctx;
    const VariableEditorKind &m_kind;
    db::Table &m_row;
    db::Table *m_ptype = nullptr, *m_iclass = nullptr;
    products::SubAccountKey m_old;
    bool m_shown = false;
};

// The transaction dialog ("Add Transaction", "Edit Transaction"): one transaction row of the
// editor's table, already in insert or edit; "&Save" only accepts (the editor posts).
class TfmVannTxEdit : public QDialog
{
    Q_OBJECT
public:
    TfmVannTxEdit(const VariableEditorKind &kind, db::Table &transaction, db::Table *txTypes, const QString &number,
                  QWidget *parent = nullptr);

    int EditMode = EditModeNew;

    ui::FormPanel *Panel = nullptr;
    QLabel *AccountNumber = nullptr;
    ui::DBEdit *db_cusip = nullptr, *db_fundcode = nullptr, *db_description = nullptr, *db_amount = nullptr,
               *db_unitprice = nullptr, *db_units = nullptr, *db_costbasis = nullptr;
    ui::DBDateEdit *db_txdate = nullptr;
    ui::DBLookupComboBox *db_txtype = nullptr;
    QPushButton *UnitsBtn = nullptr, *CostBasisBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;

    // Units := amount / unit price (0 at a price of 0).
    void UnitsBtnClick();
    // Cost basis := amount.
    void CostBasisBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Table &m_row;
};

class TfmVAnnuityEdit : public TProductEditor
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 1950;
    enum Page { pgGeneral, pgMore, pgNotes, pgTransactions, pgContainers };

    explicit TfmVAnnuityEdit(AppContext &ctx, products::ProductKind kind = products::ProductKind::VariableAnnuity,
                             QWidget *parent = nullptr);
    ~TfmVAnnuityEdit() override;

    const VariableEditorKind &kind() const { return m_kind; }
    const products::VariableTables &tables() const { return m_tables; }

    // ---- tables of the editor's own ----------------------------------------------------------
    db::Table *DBsubaccounts = nullptr;  // VANNSA or VLIFESA of the contract's number
    db::Table *DBtransactions = nullptr; // VANNTX or VLIFETX of the chosen sub-account
    db::Table *DBtxtype = nullptr;       // RECCODE
    db::Table *DBcompany = nullptr, *DBptype = nullptr, *DBcomagent = nullptr;

    // ---- controls ----------------------------------------------------------------------------
    QTabWidget *Notebook = nullptr;
    ui::FormPanel *PanelGeneral = nullptr, *PanelMore = nullptr;
    ui::DBEdit *db_number = nullptr, *db_modalamount = nullptr, *db_addlsum = nullptr, *db_annualamount = nullptr;
    ui::DBComboBox *db_mode = nullptr, *db_rating = nullptr;
    ui::DBLookupComboBox *db_company = nullptr, *db_producttype = nullptr, *db_agent = nullptr;
    QPushButton *CompanyEditBtn = nullptr, *ProductEditBtn = nullptr, *AgentEditBtn = nullptr;
    QPushButton *BalanceHistoryBtn = nullptr, *HelpBtn = nullptr;
    QLabel *AccountBalance = nullptr;
    NotesEditorFrame *Notes = nullptr;
    TContainerGrid *Containers = nullptr;
    ui::ControlScaling *Scaling = nullptr;

    QTableView *SubAccountGrid = nullptr;
    QPushButton *AddSubAccountBtn = nullptr, *EditSubAccountBtn = nullptr, *DeleteSubAccountBtn = nullptr,
                *RefreshBtn = nullptr;
    QSplitter *TxSplitter = nullptr;
    QTableView *TxSubAccountList = nullptr, *TxGrid = nullptr;
    QLabel *TxUnitBalance = nullptr;
    QPushButton *AddTxBtn = nullptr, *EditTxBtn = nullptr, *DeleteTxBtn = nullptr;
    db::DataSetModel *SubAccountModel = nullptr, *TxSubAccountModel = nullptr, *TxModel = nullptr;

    // The account number as it stood when the number box was entered.
    const QString &oldNumber() const { return m_oldNumber; }

    // ---- commands ----------------------------------------------------------------------------
    void AddSubAccountClick();
    void EditSubAccountClick();
    void DeleteSubAccountClick();
    void RefreshClick();
    // "&Add" (adding) or "Edit" of the chosen sub-account's current transaction.
    void EditTransaction(bool adding);
    void DeleteTransactionClick();
    void BalanceHistoryClick();
    // Leaving the number box: a changed number of a stored contract takes its rows along, or is
    // refused and put back. False when refused.
    bool NumberExit();
    void ModalAmountExit();
    // The contract's value, the sum of its sub-accounts' values, under every page.
    void ShowAccountBalance();

    void accept() override;
    void done(int result) override;

protected:
    void bindMaster(db::Table &row) override;
    bool cancelAsks() const override;
    void showEvent(QShowEvent *event) override;

private:
    void buildGeneralFields(ui::FormPanel &p);
    void buildLifeGeneralFields(ui::FormPanel &p);
    void buildMoreFields(ui::FormPanel &p);
    void buildLifeMoreFields(ui::FormPanel &p);
    QWidget *buildSubAccounts(QWidget *parent);
    QWidget *buildTransactions();
    void linkDetails(db::Table &row);
    void updatePages();
    void pageChanged(int index);
    void subAccountsChanged();
    bool supportMode() const;
    QString number() const;
    products::ProductKey contractKey() const;
    products::SubAccountKey currentSubAccount() const;

    const VariableEditorKind &m_kind;
    const products::VariableTables &m_tables;
    QString m_oldNumber;
    bool m_shown = false;
};

// The variable life editor is the same editor in its variable life configuration.
class TfmVLifeEdit : public TfmVAnnuityEdit
{
    Q_OBJECT
public:
    explicit TfmVLifeEdit(AppContext &ctx, QWidget *parent = nullptr)
        : TfmVAnnuityEdit(ctx, products::ProductKind::VariableLife, parent)
    {
    }
};
