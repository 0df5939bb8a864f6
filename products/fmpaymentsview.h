#pragma once

// "Check Receipts / Disbursements": the receipt and disbursement records of the Control Center's
// current product, which the Control Center gives as its PCRD table restricted to the product's
// key and filtered to its kind. Add, change and delete a record, and print the records with
// their totals.

#include <memory>

#include <QDialog>

#include "platform/db/currency.h"
#include "platform/report/printjob.h"
#include "products/fmpaymentedit.h"

class QLabel;
class QPushButton;
class QTableView;

namespace db {
class DataSet;
class DataSetModel;
} // namespace db
namespace products {
class EqualButtonBar;
}
namespace report {
class Report;
}
namespace ui {
class FormStorage;
class GridLooks;
} // namespace ui

struct ReceiptTotals
{
    int count = 0;
    db::Currency amount;
    db::Currency commission;
};

// The print of the records of `pcrd` in its order under `label`; the grand totals.
ReceiptTotals PrintReceipts(report::Report &r, db::DataSet &pcrd, const QString &label);

class TfmPaymentsView : public QDialog
{
    Q_OBJECT
public:
    // `pcrd`: the product's records (open, restricted and filtered by the caller).
    TfmPaymentsView(AppContext &ctx, db::DataSet &pcrd, const ReceiptOwner &owner, const QString &label,
                    QWidget *parent = nullptr);
    ~TfmPaymentsView() override;

    QLabel *ClientLabel = nullptr;
    QTableView *PaymentGrid = nullptr;
    products::EqualButtonBar *BottomPanel = nullptr;
    QPushButton *AddBtn = nullptr, *EditBtn = nullptr, *DeleteBtn = nullptr, *PrintBtn = nullptr,
                *CloseBtn = nullptr;
    db::DataSetModel *Model = nullptr;
    ui::GridLooks *Looks = nullptr;

    // Tag 1 add, 2 change the current record.
    void EditRecord(int tag);
    void DeleteBtnClick();
    void PrintBtnClick();

    // Where the print goes; tests print into memory.
    report::PrintOptions PrintSettings;
    const report::Document *lastReport() const;
    ReceiptTotals lastTotals() const { return m_lastTotals; }

protected:
    void done(int result) override;

private:
    AppContext &m_ctx;
    db::DataSet &m_pcrd;
    ReceiptOwner m_owner;
    ui::FormStorage *m_storage = nullptr;
    std::unique_ptr<report::PrintJob> m_lastPrint;
    ReceiptTotals m_lastTotals;
};
