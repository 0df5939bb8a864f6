#pragma once

// "CUSIP + Fund # Global Update": one CUSIP and fund number replaced by another in every stock
// and fund holding, variable sub-account and sub-account transaction. Each pair is typed (the
// CUSIP) or chosen in the CUSIP editor (both); "&Update" asks first, then replaces in one
// transaction under the progress window, whose cancel takes the whole replacement back.

#include <QDialog>

class AppContext;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace funddata {

class TfmGlobalUpdateCusipFund : public QDialog
{
    Q_OBJECT
public:
    explicit TfmGlobalUpdateCusipFund(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *FromCusip = nullptr;     // "CUSIP+Fund To Change From"
    QLineEdit *FromFund = nullptr;      // read-only
    QToolButton *FromPickBtn = nullptr;
    QLineEdit *ToCusip = nullptr;       // "CUSIP+Fund To Change To"
    QLineEdit *ToFund = nullptr;
    QToolButton *ToPickBtn = nullptr;
    QPushButton *UpdateBtn = nullptr;
    QPushButton *CloseBtn = nullptr;

    void UpdateBtnClick();
    // The CUSIP editor preset with the group's pair; "&Select" puts the chosen pair in the group.
    void PickCusip(QLineEdit *cusip, QLineEdit *fund);

private:
    AppContext &m_ctx;
};

} // namespace funddata
