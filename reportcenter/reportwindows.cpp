// The report windows of the Report Center that this program has: one opener per report (see
// frmmain.h). A report without one keeps its menu item and icon, disabled, with a hint that says
// it is not available.

#include "reportcenter/frmmain.h"

namespace reportcenter {

ReportOpener builtReportOpener(ReportId id)
{
    switch (id) {
    default:
        return {};
    }
}

} // namespace reportcenter
