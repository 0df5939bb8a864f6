#pragma once

// "Asset Allocation": one person's holdings (a client's or a dependent's), active or not, by
// investment class with their shares of the whole, the grand total and the allocation graph.

#include "reportcenter/assetallocationwindow.h"

namespace reportcenter {

class TfrmAssetAlloc3 : public AssetAllocationWindow
{
    Q_OBJECT
public:
    TfrmAssetAlloc3(AppContext &ctx, QWidget *owner);

protected:
    QList<PersonKey> reportedPersons(const QList<PersonKey> &chosen) const override;
    allocation::Status productStatus() const override { return allocation::Status::Any; }
    void pageCheck(report::Report &r, BreakPoint where) override;
};

} // namespace reportcenter
