// The report windows of the Report Center that this program has: one opener per report (see
// frmmain.h). A report without one keeps its menu item and icon, disabled, with a hint that says
// it is not available.

#include "reportcenter/frmmain.h"

#include "reportcenter/frmemailsettings.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/reportmail.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

ReportOpener builtReportOpener(ReportId id)
{
    switch (id) {
    case ReportId::EmailSetup:
        return [](TfrmMain &rc) -> QWidget * {
            TfrmEmailSettings dialog(EmailIniPath(ReportProgramDir), rc.context().UserIni.get(), &rc);
            dialog.exec();
            return nullptr;
        };
    default:
        return {};
    }
}

} // namespace reportcenter
