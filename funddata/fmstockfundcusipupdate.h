#pragma once

// "CUSIP/Fund Code Update To Stocks/Funds": gives every stock and fund holding of one company
// and product type a CUSIP, fund number and quote symbol, and, when asked, the fund's name as its
// product type. The pair is typed (the CUSIP) or chosen in the CUSIP editor; the fund's name
// comes from the CUSIP table and its quote symbol from the CUSIP list file, both shown read-only.
// A list counts as chosen only once the user has clicked in it.

#include <QDialog>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace funddata {

class TfmStockFundCusipUpdate : public QDialog
{
    Q_OBJECT
public:
    // `cusipListPath` empty: "cusip.csv" in the program folder.
    explicit TfmStockFundCusipUpdate(AppContext &ctx, QWidget *parent = nullptr, const QString &cusipListPath = {});

    QLineEdit *Cusip = nullptr;            // "CUSIP/Fund #"
    QToolButton *PickBtn = nullptr;
    QLineEdit *FundCode = nullptr;         // read-only
    QLineEdit *QSymbol = nullptr;          // read-only
    QLabel *FundName = nullptr;            // the fund's name in the CUSIP table
    QCheckBox *SetProductType = nullptr;   // "Set Product Type = Fund Name From CUSIP Table"
    QListWidget *ProductTypes = nullptr;   // "Product Types": PTYPE
    QListWidget *Companies = nullptr;      // "Companies": COMPANY
    QPushButton *UpdateBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    bool ProductTypeChosen = false;
    bool CompanyChosen = false;

    void UpdateBtnClick();
    void PickCusip();
    // The fund's name and quote symbol for the pair in the fields.
    void FillFundDetails();

private:
    void fillList(QListWidget *list, const QString &table);

    AppContext &m_ctx;
    QString m_cusipListPath;
};

} // namespace funddata
