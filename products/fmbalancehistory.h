#pragma once

// "Balance History": the dated valuations of one holding (PRBALHST), read, added, changed, deleted
// and printed by hand. For a stock or fund (FileType 3) the holding is its account number, CUSIP
// and fund code; for a variable annuity (4) or variable life policy (5) the list shows the
// account's sub-accounts at the left and the rows of the chosen one.
//
//   TfmBalanceHistoryList list(ctx, this);
//   list.FileType = 3;
//   list.Number = number; list.Cusip = cusip; list.FundCode = fundCode;
//   list.ClientID = ...; list.DependentID = ...; list.SequenceNo = ...;
//   list.exec();
//
// TfmBalanceHistoryEdit adds or changes one row; a date the holding has a row for already is
// refused with a message and the dialog stays open with what was typed. The width of the
// sub-account panel is kept under "BalanceHistoryListWindow".

#include <memory>

#include <QDialog>
#include <QString>

#include "platform/report/printjob.h"

class AppContext;
class QDateEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace db {
class DataSetModel;
class Query;
class Table;
} // namespace db
namespace ui {
class DBEdit;
class FormStorage;
} // namespace ui

class TfmBalanceHistoryEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmBalanceHistoryEdit(db::Table *row, QWidget *parent = nullptr);

    int EditMode = 3; // 3 add, 2 edit
    // The date being edited.
    int BalanceYear = 0, BalanceMonth = 0, BalanceDay = 0;

    QDateEdit *BalanceDateEdit = nullptr;
    ui::DBEdit *db_unitvalue = nullptr, *db_units = nullptr, *db_balance = nullptr;
    QPushButton *CalcBtn = nullptr, *SaveBtn = nullptr, *CancelBtn = nullptr;

    // Balance := units × unit value; 0 when that is no amount.
    void CalcBtnClick();
    // Writes the date into the row and stores it; a refused row keeps the dialog open.
    void SaveBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Table *m_row;
    bool m_shown = false;
};

class TfmBalanceHistoryList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmBalanceHistoryList(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmBalanceHistoryList() override;

    // ---- set by the opener ----
    int FileType = 3;
    QString Number;
    QString Cusip;
    QString FundCode;
    int ClientID = 0;
    int DependentID = 0;
    int SequenceNo = 0;

    db::Table *DBbalhist = nullptr;
    db::Query *QSubaccounts = nullptr;
    db::DataSetModel *HistoryModel = nullptr, *SubaccountModel = nullptr;
    QWidget *PanelLeft = nullptr;
    QSplitter *Splitter = nullptr;
    QTableView *SubaccountGrid = nullptr, *BalanceHistoryGrid = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr, *CloseBtn = nullptr, *PrintBtn = nullptr;

    // "&Add" (3) and "&Edit" (2).
    void AddEditClick(int mode);
    void DeleteBtnClick();
    void PrintBtnClick();

    // Where the report goes; tests print into memory.
    report::PrintOptions PrintSettings;
    const report::Document *lastReport() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void subaccountChanged();
    void showRange();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    std::unique_ptr<report::PrintJob> m_lastPrint;
    bool m_shown = false;
};
