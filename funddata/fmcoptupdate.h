#pragma once

// "Company Name/Product Type Update": fills the company and product type of the stock and fund
// holdings and of the variable annuity and variable life sub-accounts from the CUSIP table,
// either only where the fund-data import left its placeholder for a missing CUSIP, or for all
// rows (then, when asked, only where they are empty). "&OK" runs it, showing the pass, the row
// and its account number, and closes the dialog; "&Cancel" closes it, and during a run stops the
// run, which then changes nothing.

#include <QDialog>

class AppContext;
class QCheckBox;
class QLabel;
class QPushButton;

namespace funddata {

class TfmCOPTUpdate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmCOPTUpdate(AppContext &ctx, QWidget *parent = nullptr);

    QLabel *AccountNo = nullptr;   // after "Account #"
    QLabel *Status = nullptr;      // after "Status:": row " of " rows
    QLabel *TableName = nullptr;   // after "Table Name:"
    QCheckBox *NotFoundOnly = nullptr;
    QCheckBox *UnassignedOnly = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    bool Running = false;

    void OKBtnClick();

protected:
    void reject() override;

private:
    AppContext &m_ctx;
    bool m_stop = false;
};

} // namespace funddata
