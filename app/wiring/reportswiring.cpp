#include "app/wiring/reportswiring.h"

#include "reports/fmcommrpt.h"
#include "reports/fmrptedit.h"
#include "shell/fmmain.h"

void WireReports(TfmMain &main)
{
    TfmMain *m = &main;
    main.setCommand(main.ReportTitles1, [m](int) { ShowReportSetup(*m, m); });
    main.setCommand(main.PolicyCommissions, [m](int) { ShowPolicyCommissionReport(*m, m); });
}
