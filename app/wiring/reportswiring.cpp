#include "app/wiring/reportswiring.h"

#include "reports/fmacommrpt.h"
#include "reports/fmcommrpt.h"
#include "reports/fmrptedit.h"
#include "reports/fmrptpmts.h"
#include "shell/fmmain.h"

void WireReports(TfmMain &main)
{
    TfmMain *m = &main;
    main.setCommand(main.ReportTitles1, [m](int) { ShowReportSetup(*m, m); });
    main.setCommand(main.PolicyCommissions, [m](int) { ShowPolicyCommissionReport(*m, m); });
    main.setCommand(main.AnnuityCommission, [m](int) { ShowAnnuityCommissionReport(*m, m); });
    main.setCommand(main.CommAudit1, [m](int) { ShowCommissionAudit(*m, m); });
}
