#pragma once

// "Global Update": one change for every client's products of one company and product type. The
// menu item sets Tag: 1 a new interest rate for the annuities, 2 a new price per share for the
// stocks and funds (their values following), 3 a dividend or capital gain posted into each
// holding. "&OK" runs the change with the progress window (a double-click on it asks to cancel;
// a cancelled run changes nothing) and stays open for the next one; while a run goes, neither "&OK"
// nor closing the dialog does anything.

#include "platform/db/table.h"
#include "products/globalupdatedialog.h"

class AppContext;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace products {
class ValueEdit;
}

class TfmGlobalUpdate : public products::GlobalUpdateDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 2004;

    explicit TfmGlobalUpdate(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmGlobalUpdate() override;

    int Tag = 1; // 1 interest rates, 2 price per share, 3 dividends; set before showing

    db::Table DBcompany, DBptype;

    QComboBox *CompanyList = nullptr, *ProductList = nullptr;
    QLabel *RateEditLabel = nullptr, *DateLabel = nullptr;
    products::ValueEdit *Rate = nullptr;
    QDateEdit *DividendDate = nullptr;
    QGroupBox *UpdateType = nullptr;
    QRadioButton *DividendBtn = nullptr, *CapitalGainsBtn = nullptr;
    QPushButton *OKBtn = nullptr, *CloseBtn = nullptr, *HelpBtn = nullptr;

    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void applyTag();
    void run();

    AppContext &m_ctx;
    bool m_shown = false;
};
