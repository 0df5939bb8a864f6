#pragma once

// "Global Update By Cusip,Fund # or Quotron Symbol": a new unit value for every stock holding or
// variable sub-account of one fund, named by its CUSIP and fund number or by its quote symbol.
// "&OK" shows the rows the fund names (TfmGlobalUpdateViewData); after that window's OK the run
// goes with the progress window (a double-click on it asks to cancel; a cancelled run changes
// nothing) and tells how many rows were updated and how many failed. The dialog stays open for the
// next fund; while a run goes, neither "&OK" nor closing it does anything.

#include "products/globalupdatedialog.h"

class AppContext;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;

namespace products {
class ValueEdit;
}

class TfmGlobalUpdateCFQ : public products::GlobalUpdateDialog
{
    Q_OBJECT
public:
    explicit TfmGlobalUpdateCFQ(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmGlobalUpdateCFQ() override;

    // "Product Category"
    QRadioButton *StocksBtn = nullptr, *VannBtn = nullptr, *VlifeBtn = nullptr;
    // "Update Using"
    QRadioButton *ByCusipBtn = nullptr, *BySymbolBtn = nullptr;
    QComboBox *CusipEdit = nullptr; // the CUSIP list: CUSIP, fund number, fund name
    QLineEdit *FundEdit = nullptr, *QuotronEdit = nullptr;
    QLabel *FundNameLabel = nullptr;
    QDateEdit *AsofEdit = nullptr;
    products::ValueEdit *UnitValueEdit = nullptr;
    QPushButton *OkBtn = nullptr, *CloseBtn = nullptr;

    void OkBtnClick();
    products::FundCategory category() const;
    products::FundSelection fund() const;
private:
    void categoryChanged();
    void usingChanged();
    void cusipChanged();
    void symbolChanged();
    void run();

    AppContext &m_ctx;
    QStandardItemModel *m_cusips = nullptr;
};
