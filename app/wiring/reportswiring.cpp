/*
 * Connects the report commands of the main window and two hooks of the client screen to the
 * windows that show the reports. Most commands call a Show function, while the query tool, the
 * appointments and the book of business are created here and handed back as tool windows. The
 * hooks take their client from the record the screen stands on.
 */
#include "app/wiring/reportswiring.h"

#include "clients/fmclient.h"
#include "fieldnames/clientdata.h"
#include "reports/fmacommrpt.h"
#include "reports/fmclientsummary.h"
#include "reports/fmcommrpt.h"
#include "reports/fmlistrpt.h"
#include "reports/fmproductdates.h"
#include "reports/fmrptgroup.h"
#include "reports/fmrptedit.h"
#include "reports/fmrptpmts.h"
#include "reports/fmreportaapt.h"
#include "reports/fmreportbob.h"
#include "reports/frmqtool.h"
#include "shell/fmmain.h"

void WireReports(TfmMain &main)
{
    // The lambdas copy this pointer, so they stay usable after this function returns, for as long
    // as the main window lives.
    TfmMain *m = &main;
    main.setCommand(main.ReportTitles1, [m](int) { ShowReportSetup(*m, m); });
    main.setCommand(main.PolicyCommissions, [m](int) { ShowPolicyCommissionReport(*m, m); });
    main.setCommand(main.AnnuityCommission, [m](int) { ShowAnnuityCommissionReport(*m, m); });
    main.setCommand(main.CommAudit1, [m](int) { ShowCommissionAudit(*m, m); });
    // "Client Lis&t" (Tag 0), "&Birthdates" (Tag 2) and the tool button share the item's command.
    main.setCommand(main.ClientList1, [m](int tag) { ShowClientListReports(*m, m, tag); });
    // The eight product dates items share one command; the item's Tag picks report type and kind.
    main.setCommand(main.ProductDates1, [m](int tag) { ShowProductDates(*m, m, tag); });
    main.setToolWindowCommand(main.SQLQueryTool1, [m](int) -> QWidget * { return new TfrmQTool(*m, m); });
    main.setToolWindowCommand(main.AgentAppointment1, [m](int) -> QWidget * { return new TfmReportAapt(*m, m); });
    main.setToolWindowCommand(main.BookofBusiness1, [m](int) -> QWidget * { return new TfmReportBob(*m, m); });
    // The client and its group flag are read when the hook runs, so the summary follows the
    // screen's current record. Nothing is captured, so the hook holds no tie to the main window.
    TfmClient::OpenSummary = [](AppContext &ctx, TfmClient &screen) {
        ShowClientSummary(ctx, &screen, screen.DBclient.field(CLIENT::ClientID).asInteger(),
                          screen.DBclient.field(CLIENT::EnableGroup).asBoolean());
    };
    TfmClient::OpenGroupReports = [](AppContext &ctx, TfmClient &screen) {
        ShowGroupReports(ctx, &screen, screen.DBclient.field(CLIENT::ClientID).asInteger());
    };
}
