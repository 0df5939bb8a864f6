#pragma once

// "Move Deposits": every transaction of one stock or fund holding moved to another holding, of
// this person or another, chosen from all holdings of the book in account-number order.

#include <QDialog>

class AppContext;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class DataSetModel;
class Table;
}

class TfmDepositMove : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDepositMove(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmDepositMove() override;

    // The source holding, set by the caller.
    int Kind = 3;
    int SourceClientID = 0;
    int SourceDependentID = 0;
    int SourceSequenceNo = 0;

    QLineEdit *SearchText = nullptr; // "&Search"
    QTableView *Grid = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    db::Table &DBstock() { return *m_stock; }

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppContext &m_ctx;
    db::Table *m_stock = nullptr;
    db::DataSetModel *m_model = nullptr;
    bool m_shown = false;
};
