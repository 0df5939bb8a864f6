/*
 * Builds the controls for a CUSIP and fund number and passes the pair to the CUSIP editor and
 * back.
 */
#include "funddata/cusippairfields.h"

#include <QLineEdit>
#include <QToolButton>

#include "products/fmcusipedit.h"

namespace funddata {

CusipPairFields makeCusipPairFields(QWidget *parent)
{
    CusipPairFields f;
    f.cusip = new QLineEdit(parent);
    // Nine and seven characters are also the widths to which the list reader cuts these values.
    f.cusip->setMaxLength(9);
    f.pick = new QToolButton(parent);
    f.pick->setText(QStringLiteral("..."));
    f.pick->setToolTip(QStringLiteral("Choose from the CUSIP table"));
    f.fund = new QLineEdit(parent);
    f.fund->setMaxLength(7);
    f.fund->setReadOnly(true);
    return f;
}

bool pickCusipPair(AppContext &ctx, QWidget *parent, const CusipPairFields &fields)
{
    TfmCusipEdit picker(ctx, parent);
    picker.Cusip = fields.cusip->text();
    picker.FundCode = fields.fund->text();
    // Leaving the editor any other way keeps both fields as they were.
    if (picker.exec() != QDialog::Accepted)
        return false;
    fields.cusip->setText(picker.Cusip);
    fields.fund->setText(picker.FundCode);
    return true;
}

} // namespace funddata
