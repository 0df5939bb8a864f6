#include "reportcenter/frmassetalloc3.h"

#include "platform/report/report.h"

namespace reportcenter {

namespace {

// The body goes on to a new page once this few lines are left.
constexpr int kLinesLeftForBreak = 9;

StatementSetup assetAllocationSetup()
{
    StatementSetup s;
    s.title = QStringLiteral("Asset Allocation");
    s.storageSection = QStringLiteral("JntAssetAllocFrm");
    s.multiSelect = false;
    s.hasSelectAll = false;
    s.listsDependents = true;
    // Clients and dependents alike: a statement is about any one person.
    s.includesDependents = true;
    s.columnShares = {50, 22, 24};
    return s;
}

} // namespace

TfrmAssetAlloc3::TfrmAssetAlloc3(AppContext &ctx, QWidget *owner)
    : AssetAllocationWindow(ctx, owner, assetAllocationSetup(), QStringLiteral("chkOAssets"))
{
    setObjectName(QStringLiteral("frmAssetAlloc3"));
}

QList<PersonKey> TfrmAssetAlloc3::reportedPersons(const QList<PersonKey> &chosen) const
{
    return chosen.mid(0, 1);
}

void TfrmAssetAlloc3::pageCheck(report::Report &r, BreakPoint where)
{
    if (where != BreakPoint::AfterRow && where != BreakPoint::BeforeGrandTotal)
        return;
    if (r.linesLeft() > kLinesLeftForBreak)
        return;
    PrintDisclaimer(r, true);
    r.newPage();
    repeatHeader(r);
}

} // namespace reportcenter
