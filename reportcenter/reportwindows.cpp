// The report windows of the Report Center that this program has: one opener per report (see
// frmmain.h). A report without one keeps its menu item and icon, disabled, with a hint that says
// it is not available.

#include "reportcenter/assetreports.h"
#include "reportcenter/brokersbook.h"
#include "reportcenter/checkblotter.h"
#include "reportcenter/clientlist.h"
#include "reportcenter/crossposting.h"
#include "reportcenter/frmassetalloc3.h"
#include "reportcenter/frmemailsettings.h"
#include "reportcenter/frmfundcompare.h"
#include "reportcenter/frmjointassetalloc.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/frmporteval.h"
#include "reportcenter/frmytd.h"
#include "reportcenter/insurancereports.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/reportmail.h"
#include "reportcenter/taxqual.h"
#include "reportcenter/tradeblotter.h"
#include "reportcenter/txblotter.h"
#include "reportcenter/vannupdate.h"
#include "reportcenter/vlifeupdate.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

// Looks up how a report is opened without opening it: the window is made only when the returned
// function is called. The functions capture nothing and take the context from the main window at
// that moment, so one can be kept and called repeatedly. Each gives back either the window it made
// or null when its dialog has already run, so a null result is not a failure.
ReportOpener builtReportOpener(ReportId id)
{
    switch (id) {
    case ReportId::EmailSetup:
        return [](TfrmMain &rc) -> QWidget * {
            // The dialog lives on the stack and exec() blocks until it closes, so no window is
            // left to return. ReportProgramDir is read when the opener runs, not when it is looked
            // up.
            TfrmEmailSettings dialog(EmailIniPath(ReportProgramDir), rc.context().UserIni.get(), &rc);
            dialog.exec();
            return nullptr;
        };
    case ReportId::YTDReport:
        // As in the other cases that use new, nothing here deletes the window: the pointer goes to
        // the caller, and the main window is passed along as the second argument.
        return [](TfrmMain &rc) -> QWidget * { return new TfrmYTD(rc.context(), &rc); };
    case ReportId::AssetReports:
        // This window is made through its own create() function, not with new.
        return [](TfrmMain &rc) -> QWidget * { return TfrmAssetRpts::create(rc.context(), &rc); };
    case ReportId::FundComparison:
        return [](TfrmMain &rc) -> QWidget * {
            // showModal() handles the window itself, so null is returned here too, as for the
            // e-mail settings.
            TfrmFundCompare::showModal(rc.context(), &rc);
            return nullptr;
        };
    case ReportId::AssetAllocation:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmAssetAlloc3(rc.context(), &rc); };
    case ReportId::JointAssetAllocation:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmJointAssetAlloc(rc.context(), &rc); };
    case ReportId::PortfolioEvaluation:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmPortEval(rc.context(), &rc); };
    case ReportId::TransactionBlotter:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmTransBlotter(rc.context(), &rc); };
    case ReportId::TradeBlotter:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmTradeBlotter(rc.context(), &rc); };
    case ReportId::BrokersBook:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmBrokersBook(rc.context(), &rc); };
    case ReportId::CrosspostingReport:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmCrossPost(rc.context(), &rc); };
    case ReportId::CheckReceipts:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmChecksAndDisbursements(rc.context(), &rc); };
    case ReportId::ClientList:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmCList(rc.context(), &rc); };
    case ReportId::InsuranceReports:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmInsRpts(rc.context(), &rc); };
    case ReportId::VariableAnnuityUpdate:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmVannUpdate(rc.context(), &rc); };
    case ReportId::VariableLifeUpdate:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmVLifeUpdate(rc.context(), &rc); };
    case ReportId::TaxQualificationReport:
        return [](TfrmMain &rc) -> QWidget * { return new TfrmTaxQual(rc.context(), &rc); };
    // An id without a case gets an empty opener, which has to be tested before it is called.
    // Because of this default the compiler does not warn about a missing case, so a newly built
    // report stays unavailable until it is added above.
    default:
        return {};
    }
}

} // namespace reportcenter
