// The printed reports' items of the main window open their windows on the main window's
// connections.

#include <QComboBox>
#include <QListWidget>
#include <QToolButton>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/wiring/reportswiring.h"
#include "clients/fmclient.h"
#include "reports/fmacommrpt.h"
#include "reports/fmclientsummary.h"
#include "reports/fmcommrpt.h"
#include "reports/fmlistrpt.h"
#include "reports/fmproductdates.h"
#include "reports/fmrptgroup.h"
#include "reports/fmrptpmts.h"
#include "reports/fmrptedit.h"
#include "reports/fmreportaapt.h"
#include "reports/fmreportbob.h"
#include "reports/frmqtool.h"
#include "shell/fmmain.h"
#include "shell/schema/catalogue.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// The main window wired to the reports, its menus enabled, on a client-data file of every table
// with one agent, "Bob".
std::unique_ptr<TfmMain> startOnClientData(shelltest::Machine &m)
{
    m.method(0);
    m.userIni("[Databases]\r\n");
    auto main = m.start();
    // The wiring is done before the client file is created, so the commands have to reach the
    // connection when they run and cannot rely on what it held at wiring time.
    WireReports(*main);
    main->EnableMenus(true);
    main->dbPELK.create(m.dir.file("client.abs"), 4096);
    // Every table of the catalogue is made, so a report window finds whichever ones it reads.
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
        main->dbPELK.createTable(t);
    // With a single agent the tests can expect exact results: "Bob" as the current entry, and
    // agent lists with a count of 1.
    main->dbPELK.execute("INSERT INTO COMAGENT (Name) VALUES ('Bob')");
    return main;
}

TEST(ReportsWiring, ReportSetupItemOpensTheEditorOnTheSystemDatabase)
{
    shelltest::Machine m;
    m.method(0);
    m.userIni("[Databases]\r\n");
    auto main = m.start();
    // Only the System database is opened in this test; startOnClientData is not used because the
    // editor does not need a client file.
    WireReports(*main);
    main->EnableMenus(true);
    const QString system = m.dir.file("system.abs");
    schema::writeSystemDatabase(system, QStringLiteral("pw"), QStringLiteral(PELK_SYSTEMDATA_DIR));
    // Opened with the password it was written with two lines above, and only after the wiring and
    // the enabling of the menus.
    main->dbSYS.open(system, QStringLiteral("pw"));   // the main window's System connection
    testsupport::ScriptedMessages msgs;

    QStringList lines;
    // The answer must exist before the trigger, since the editor is modal and trigger() returns
    // only after it has closed. It closes the editor from inside and counts how often one was
    // shown.
    shelltest::ModalAnswer<TfmRptEdit> answer([&](TfmRptEdit &editor) {
        EXPECT_EQ(&editor, fmRptEdit);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Report Editor"));
        // The titles are copied while the editor is open, because it is gone by the time the
        // comparison below is made.
        for (int i = 0; i < editor.ReportList->topLevelItemCount(); ++i)
            lines << editor.ReportList->topLevelItem(i)->text(0);
        editor.CloseBtn->click();
    });
    main->ReportTitles1->trigger();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("CRPC - Policy Commission Report"),
                                  QStringLiteral("CRPO - Policy Override Report")}));
    // The global pointer is set only as long as the editor is open: inside the answer it equals
    // the editor, and afterwards it is null again.
    EXPECT_EQ(fmRptEdit, nullptr);
    // ScriptedMessages answers message boxes unseen, so an error reported in one would not stop
    // the test. The count must be zero, and the texts are printed if it is not.
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(ReportsWiring, CommissionReportItemsOpenTheirWindowsOnTheClientData)
{
    shelltest::Machine m;
    auto main = startOnClientData(m);
    testsupport::ScriptedMessages msgs;

    QString agent;
    shelltest::ModalAnswer<TfmCommRpt> answer([&](TfmCommRpt &report) {
        EXPECT_EQ(&report, fmCommRpt);
        // The agent list must already be filled when the window appears, with "Bob" from the
        // client file as its current entry.
        agent = report.AgentList->currentText();
        report.CancelBtn->click();
    });
    ASSERT_TRUE(main->PolicyCommissions->isEnabled());
    main->PolicyCommissions->trigger();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(agent, QStringLiteral("Bob"));
    EXPECT_EQ(fmCommRpt, nullptr);

    // Each answer is for its own window type, so the earlier one can stay in scope while the next
    // report is opened.
    shelltest::ModalAnswer<TfmACommRpt> annuity([&](TfmACommRpt &report) {
        EXPECT_EQ(&report, fmACommRpt);
        EXPECT_EQ(report.windowTitle(), QStringLiteral("Fixed Annuity Commission Report"));
        report.CancelBtn->click();
    });
    ASSERT_TRUE(main->AnnuityCommission->isEnabled());
    main->AnnuityCommission->trigger();
    EXPECT_EQ(annuity.shown, 1);
    EXPECT_EQ(fmACommRpt, nullptr);

    shelltest::ModalAnswer<TfmRptPmts> audit([&](TfmRptPmts &window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Commission Audit Report"));
        window.CloseBtn->click();
    });
    // The item's state is asserted before it is triggered, because Qt ignores a trigger on a
    // disabled action and the failure would then look like a missing window.
    ASSERT_TRUE(main->CommAudit1->isEnabled());
    main->CommAudit1->trigger();
    EXPECT_EQ(audit.shown, 1);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(ReportsWiring, ClientListItemsAndButtonOpenTheListWindowOnTheirStyle)
{
    shelltest::Machine m;
    auto main = startOnClientData(m);
    testsupport::ScriptedMessages msgs;

    // Three ways to the same window: the tool button has to arrive at the same style as the Client
    // List item, while the Birthdates item preselects another. The lambdas only run in the loop
    // below.
    const struct
    {
        const char *what;
        std::function<void()> open;
        QString style;
    } ways[] = {
        {"Client List item", [&] { main->ClientList1->trigger(); }, QStringLiteral("Single Line")},
        {"Birthdates item", [&] { main->Birthdates1->trigger(); }, QStringLiteral("Birthdate")},
        {"tool button", [&] { main->ClientListSBtn->click(); }, QStringLiteral("Single Line")},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        QString style;
        int agents = 0;
        // Made anew on each pass, so its count starts at 0 and a value of 1 means that this way
        // opened the window exactly once.
        shelltest::ModalAnswer<TfmListRpt> answer([&](TfmListRpt &window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Client List Reports"));
            style = window.ReportStyle.itemText();
            // Counts the rows of the agent list, which must hold "Bob" and no additional entry.
            agents = window.AgentGrid->count();
            window.CloseBtn->click();
        });
        way.open();
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(style, way.style);
        EXPECT_EQ(agents, 1);
    }
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(ReportsWiring, ProductDatesItemsOpenTheWindowOnTheirReportTypeAndKind)
{
    shelltest::Machine m;
    auto main = startOnClientData(m);
    testsupport::ScriptedMessages msgs;

    // The first four items vary the report type and keep the kind "Policy"; the last four keep "
    // Product Dates" and vary the kind. An item wired with its two arguments mixed up therefore
    // fails in its own row.
    const struct
    {
        QAction *item;
        const char *reportType;
        const char *kind;
    } items[] = {
        {main->ProductDates1, " Product Dates", "Policy"},       {main->AgentProduction1, " Agent Production", "Policy"},
        {main->CompanyReport1, " Company", "Policy"},            {main->InsurancePlans1, " Insurance Plans", "Policy"},
        {main->FixedAnnuity1, " Product Dates", "Annuity"},      {main->StocksFunds1, " Product Dates", "Stock/Fund"},
        {main->VariableAnnuity1, " Product Dates", "Variable Annuity"},
        {main->VariableLife1, " Product Dates", "Variable Life"},
    };
    for (const auto &it : items) {
        // The row's menu text goes into every failure message, which otherwise would not tell the
        // eight passes apart.
        SCOPED_TRACE(it.item->text().toStdString());
        QString caption, kind;
        int agents = 0;
        shelltest::ModalAnswer<TfmProductDates> answer([&](TfmProductDates &window) {
            caption = window.windowTitle();
            kind = window.FileType->currentText();
            agents = window.AgentList->count();
            window.CloseBtn->click();
        });
        ASSERT_TRUE(it.item->isEnabled());
        it.item->trigger();
        EXPECT_EQ(answer.shown, 1);
        // The report type serves as the window title and is compared exactly, so the leading space
        // in the table above is part of the expected text.
        EXPECT_EQ(caption, QString::fromLatin1(it.reportType));
        EXPECT_EQ(kind, QString::fromLatin1(it.kind));
        EXPECT_EQ(agents, 1);
    }
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(ReportsWiring, QueryToolAndAgentReportItemsOpenOneWindowEachUntilItCloses)
{
    shelltest::Machine m;
    auto main = startOnClientData(m);
    // startOnClientData opens the file on the connection but leaves its path out of the settings.
    // The path is written here, before the first of the windows opens.
    main->UserIni->writeString(QStringLiteral("Databases"), QStringLiteral("Data"), m.dir.file("client.abs"));
    testsupport::ScriptedMessages msgs;

    const struct
    {
        const char *what;
        QAction *item;
        // A function and not a stored pointer: the globals are null when this table is built and
        // change with each opening and closing, so they must be read afresh each time.
        std::function<QWidget *()> open;
        QString title;
    } items[] = {
        {"query tool", main->SQLQueryTool1, [] { return static_cast<QWidget *>(frmQTool); }, QStringLiteral("SQL Query Tool")},
        {"agent appointments", main->AgentAppointment1, [] { return static_cast<QWidget *>(fmReportAapt); },
         QStringLiteral("Agent Appointments Report")},
        {"book of business", main->BookofBusiness1, [] { return static_cast<QWidget *>(fmReportBob); },
         QStringLiteral("Agent Book of Business Report")},
    };
    for (const auto &i : items) {
        SCOPED_TRACE(i.what);
        ASSERT_TRUE(i.item->isEnabled());
        i.item->trigger();
        // These windows are not modal, so trigger() returns while the window is still open and no
        // ModalAnswer is needed.
        QWidget *window = i.open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), i.title);
        EXPECT_FALSE(i.item->isEnabled());
        window->close();
        // Closing leaves the window to be deleted by a posted DeferredDelete event. No event loop
        // runs here to deliver it, so it is sent by hand; without this the global would still be
        // set on the next line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(i.open(), nullptr);
        EXPECT_TRUE(i.item->isEnabled());
    }
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(ReportsWiring, ClientScreenOpensTheSummaryAndTheGroupReportsOfItsClient)
{
    shelltest::Machine m;
    m.method(0);
    m.userIni("[Databases]\r\n");
    auto main = m.start();
    WireReports(*main);
    // The client screen does not open the reports itself but calls static hooks, which WireReports
    // has to fill before the screen can use them.
    ASSERT_TRUE(TfmClient::OpenSummary);
    main->dbPELK.create(m.dir.file("client.abs"), 4096);
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
        main->dbPELK.createTable(t);
    // Client 5 has one CLIENT row and two LCLIENT rows, number 0 for Ann herself and number 1 for
    // Bo. That gives the two members expected below, and EnableGroup = 1 gives the group flag.
    for (const char *sql : {"INSERT INTO CLIENT (ClientID, FirstName, LastName, EnableGroup) VALUES (5, 'Ann', 'Lee', 1)",
                            "INSERT INTO LCLIENT (ClientID, DependentID, FirstName, LastName, SearchName) "
                            "VALUES (5, 0, 'Ann', 'Lee', 'LEE ANN')",
                            "INSERT INTO LCLIENT (ClientID, DependentID, FirstName, LastName, SearchName) "
                            "VALUES (5, 1, 'Bo', 'Lee', 'LEE BO')"})
        main->dbPELK.execute(QString::fromLatin1(sql));
    testsupport::ScriptedMessages msgs;
    // The screen is created directly, because the command behind the ClientsEdit item comes from
    // WireClientScreen, which is not run here. The rows are already in place, so it has a client
    // to show.
    TfmClient screen(*main);
    screen.show();

    int members = 0;
    int client = 0;
    bool group = false;
    // The values are copied inside the answer, since the summary no longer exists after the click
    // returns.
    shelltest::ModalAnswer<TfmClientSummary> answer([&](TfmClientSummary &summary) {
        members = summary.MemberList->count();
        client = summary.ClientID;
        group = summary.EnableGroup;
        summary.CloseBtn->click();
    });
    ASSERT_TRUE(screen.ClientSummarySBtn->isEnabled());
    screen.ClientSummarySBtn->click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(client, 5);
    EXPECT_TRUE(group);
    EXPECT_EQ(members, 2);

    ASSERT_TRUE(TfmClient::OpenGroupReports);
    int groupClient = 0;
    shelltest::ModalAnswer<TfmRptGroup> groupAnswer([&](TfmRptGroup &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Group Reports"));
        groupClient = dialog.ClientID;
        dialog.CancelBtn->click();
    });
    ASSERT_TRUE(screen.GroupReports1->isEnabled());
    screen.GroupReports1->trigger();
    EXPECT_EQ(groupAnswer.shown, 1);
    // The dialog must receive the client shown on the screen, number 5, and not merely open.
    EXPECT_EQ(groupClient, 5);
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
    // The hooks are static and outlive this test's main window, so they are emptied to keep later
    // tests in the same process from finding them set.
    TfmClient::OpenSummary = nullptr;
    TfmClient::OpenGroupReports = nullptr;
}

} // namespace
