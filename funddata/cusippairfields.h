#pragma once

// The CUSIP and fund number of the bulk repair windows: the CUSIP typed (at most 9 characters) or
// chosen in the CUSIP editor through the button beside it, and the fund number (at most 7) shown
// read-only, since only the editor gives it.

class AppContext;
class QLineEdit;
class QToolButton;
class QWidget;

namespace funddata {

struct CusipPairFields
{
    QLineEdit *cusip = nullptr;
    QToolButton *pick = nullptr;
    QLineEdit *fund = nullptr;
};

// The three controls, children of `parent`, not yet laid out.
CusipPairFields makeCusipPairFields(QWidget *parent);

// The CUSIP editor preset with the fields' pair; after "&Select" the fields take the chosen pair
// and the result is true.
bool pickCusipPair(AppContext &ctx, QWidget *parent, const CusipPairFields &fields);

} // namespace funddata
