#pragma once

// "Add Deposit" / "Edit Deposit": one purchase or redemption of a stock or fund holding, on the
// row its opener has put into insert or edit state in its SDEPOSIT table. A redemption is a
// negative trade amount, which buys negative shares. An edited row keeps its amounts: only its
// date, type, description and cost basis change. "&Save" posts the row; a refused post is shown
// and the dialog closes as cancelled, so that its opener drops the row. A double-click on the
// fields opens the calculator. The placement is kept under "StockDepositEditWindow".
// The distribution type and option that the fund-data import writes ride along on two hidden
// lists: the dialog shows neither, and an edit leaves both as they were.

#include <QDialog>

class AppContext;
class QPushButton;

namespace db {
class DataSet;
class Table;
}
namespace ui {
class DBDateEdit;
class DBEdit;
class DBComboBox;
class DBLookupComboBox;
class FormPanel;
class FormStorage;
} // namespace ui

class TfmSdepositEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSdepositEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmSdepositEdit() override;

    int EditMode = 3; // 3 add, 2 edit

    // The transaction row (in insert or edit), its holding, and the transaction types (RECCODE).
    void setSources(db::Table *sdeposit, db::DataSet *stock, db::DataSet *txtype);

    ui::FormPanel *Panel = nullptr;
    ui::DBDateEdit *db_date = nullptr;
    ui::DBLookupComboBox *db_txtype = nullptr;
    ui::DBComboBox *DTypeCode = nullptr, *DCode = nullptr;
    ui::DBEdit *db_description = nullptr, *db_amount = nullptr, *db_fees = nullptr, *db_price = nullptr,
               *db_shares = nullptr, *db_costbasis = nullptr;
    QPushButton *SharesBtn = nullptr, *CostBasisBtn = nullptr, *SaveBtn = nullptr, *CancelBtn = nullptr;

    // Shares := trade amount / price per share (0 at a price of 0).
    void SharesBtnClick();
    // Cost basis := trade amount.
    void CostBasisBtnClick();
    void SaveBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Table *m_row = nullptr;
    ui::FormStorage *m_storage = nullptr;
};
