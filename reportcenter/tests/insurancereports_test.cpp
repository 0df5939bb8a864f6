// Insurance reports: one person's policies, in key order, printed from the layouts of
// insurrpt.rav with the person, the agent and the broker-dealer above them; a dependent's own
// policies only; the report choice kept; and both project windows opened from the Report Center.

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/insurancereports.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/tests/rctesting.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/screenshot.h"

using namespace reportcenter;

namespace {

// Ann has two policies (entered out of key order), her dependent Kid one, Tom none; Tom's agent is
// not in the agent table.
struct Policies : rctest::Databases
{
    // The globals are set up on the temporary directory of this fixture, and the destructor clears
    // them again, so one test's paths do not reach the next.
    Policies()
    {
        initialiseGlobals(dir.path(), dir.file(QStringLiteral("private")));
        person(1, 0, "Lee Ann", "Ann", "Lee", "Rep A");
        person(1, 1, "Lee Kid", "Kid", "Lee", "Rep A");
        person(2, 0, "Moss Tom", "Tom", "Moss", "Nobody");
        addRow(ctx.dbPELK, QStringLiteral("COMAGENT"),
               {{QStringLiteral("Name"), QStringLiteral("Rep A")}, {QStringLiteral("Phone1"), QStringLiteral("555-0100")}});
        // Broker 2 is entered before broker 1 on purpose: the printed page must show "First BD",
        // so the choice cannot rest on the order of entry.
        addRow(ctx.dbSYS, QStringLiteral("BROKERS"),
               {{QStringLiteral("Number"), QStringLiteral("2")}, {QStringLiteral("Name"), QStringLiteral("Second BD")}});
        addRow(ctx.dbSYS, QStringLiteral("BROKERS"),
               {{QStringLiteral("Number"), QStringLiteral("1")}, {QStringLiteral("Name"), QStringLiteral("First BD")}});
        // Sequence 2 goes in before sequence 1, so a page listing P-1 first shows that the rows
        // were ordered by key. The negative value is there to print in brackets, as ($12.50).
        policy(1, 0, 2, "P-2", "Whole Life", "-12.5");
        policy(1, 0, 1, "P-1", "Term", "1500.25");
        policy(1, 1, 1, "K-1", "Child Rider", "10");
    }
    ~Policies() { clearGlobals(); }

    // The street number is id * 10 + dep, which gives each person an address of their own: Ann 1/0
    // gets "10 Main St", Kid 1/1 gets 11 and Tom 2/0 gets 20.
    void person(int id, int dep, const char *search, const char *first, const char *last, const char *agent)
    {
        addPerson(id, dep, QString::fromLatin1(search),
                  {{QStringLiteral("FirstName"), QString::fromLatin1(first)},
                   {QStringLiteral("LastName"), QString::fromLatin1(last)},
                   {QStringLiteral("Address1"), QStringLiteral("%1 Main St").arg(id * 10 + dep)},
                   {QStringLiteral("City"), QStringLiteral("Dayton")},
                   {QStringLiteral("State"), QStringLiteral("OH")},
                   {QStringLiteral("ZipCode"), QStringLiteral("45402")},
                   {QStringLiteral("AgentName"), QString::fromLatin1(agent)}});
    }
    // The face amount grows with the sequence number, 250,000 for 1 and 500,000 for 2, so the
    // lines of two policies differ in it. The remaining amounts and dates are the same for all
    // policies, apart from the cash value passed in.
    void policy(int id, int dep, int seq, const char *number, const char *plan, const char *cashValue)
    {
        addRow(ctx.dbPELK, QStringLiteral("POLICY"),
               {{QStringLiteral("ClientID"), id},
                {QStringLiteral("DependentID"), dep},
                {QStringLiteral("SequenceNo"), seq},
                {QStringLiteral("Number"), QString::fromLatin1(number)},
                {QStringLiteral("Company"), QStringLiteral("Lifeco")},
                {QStringLiteral("PlanName"), QString::fromLatin1(plan)},
                {QStringLiteral("ProductType"), QStringLiteral("Life")},
                {QStringLiteral("FaceAmount"), 250000 * seq},
                {QStringLiteral("ModalPremium"), QStringLiteral("100.5")},
                {QStringLiteral("AnnualPremium"), QStringLiteral("1206")},
                {QStringLiteral("Mode"), QStringLiteral("Monthly")},
                {QStringLiteral("Status"), QStringLiteral("A")},
                {QStringLiteral("IssueDate"), QDate(2020, 1, 15)},
                {QStringLiteral("CurrentValue"), QString::fromLatin1(cashValue)},
                {QStringLiteral("AsOf"), QDate(2023, 12, 31)},
                {QStringLiteral("ProjectedValue1"), QStringLiteral("1000")},
                {QStringLiteral("ProjectedValue5"), QStringLiteral("5000.5")},
                {QStringLiteral("ProjectedValue10"), QStringLiteral("-12")},
                {QStringLiteral("ProjectedValue20"), QStringLiteral("20000")},
                {QStringLiteral("ProjectedValue65"), QStringLiteral("1234567")}});
    }
};

// The base builds the databases before the members are made, and the members follow in order of
// declaration: messages and clock are in place before the window is created, and outlive it.
struct InsuranceWindow : Policies
{
    InsuranceWindow()
    {
        // Without the dialogs a click on Print runs to its end with no user, and the pages stay in
        // memory to be read back.
        window.ReportOutput.showSetupDialog = false;
        window.ReportOutput.showStatus = false;
        window.ReportOutput.destination = report::Destination::Memory;
    }
    // Picks the person by the quick search and prints.
    QStringList printed(const QString &name)
    {
        window.txtSearch->setText(name);
        // Clearing the selection leaves the view's current row alone, so the print has to find the
        // person with no row selected.
        window.clientGrid->clearSelection();
        window.cmdPrint->click();
        // A refused or failed print gives an empty list, which then fails the caller's comparison
        // instead of crashing on a missing page.
        if (!window.lastJob() || window.lastJob()->document().pages.isEmpty())
            return {};
        return window.lastJob()->document().pages.first().lines();
    }
    testsupport::ScriptedMessages msgs;
    // The printed date comes from this clock: 2024-03-05 appears as 03/05/2024 in the title line.
    os::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    TfrmInsRpts window{ctx};
};

QStringList gridColumn(QTableView *grid, int column)
{
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        out << grid->model()->index(row, column).data().toString();
    return out;
}

TEST(InsuranceReports, GridListsEveryPersonByNameOrByNumberAndDependent)
{
    InsuranceWindow t;
    EXPECT_EQ(t.window.windowTitle(), "Insurance Reports");
    EXPECT_EQ(t.window.statusText->text(), "Insurance Reports [Quorvin Software]");
    auto *header = t.window.clientGrid->horizontalHeader();
    const auto *model = t.window.clientGrid->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Client Name");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Client ID");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Dep. ID");
    EXPECT_FALSE(header->isSectionHidden(2));
    EXPECT_EQ(gridColumn(t.window.clientGrid, 0), (QStringList{"Lee Ann", "Lee Kid", "Moss Tom"}));
    t.window.chkClientID->click();
    // Read together with the next column, this gives the pairs 1/0, 1/1 and 2/0: a dependent
    // follows its client.
    EXPECT_EQ(gridColumn(t.window.clientGrid, 1), (QStringList{"1", "1", "2"}));
    EXPECT_EQ(gridColumn(t.window.clientGrid, 2), (QStringList{"0", "1", "0"}));
    EXPECT_TRUE(t.window.chkPolicyList->isChecked());
    EXPECT_EQ(t.window.selectedReport(), "InsList");
    testsupport::shoot(t.window, QStringLiteral("insurance-reports"));
}

TEST(InsuranceReports, PolicyListPrintsThePersonsPoliciesInKeyOrderUnderPersonAgentAndBroker)
{
    InsuranceWindow t;
    // The search needs the letter after "Lee ", as Ann and Kid share the last name; "Lee A"
    // reaches Ann only.
    const QStringList page = t.printed(QStringLiteral("Lee A"));
    rctest::shootFirstPage(t.window.lastJob(), QStringLiteral("insurance-policy-list"));
    // The whole page is compared, so an extra line fails too: Kid's K-1 must not appear under Ann,
    // and the count at the foot is 2, not 3.
    EXPECT_EQ(page, (QStringList{
                        "03/05/2024 Policy List Page 1",
                        "Ann Lee Agent / Representative",
                        "10 Main St Rep A",
                        "Dayton OH 45402 555-0100",
                        "First BD",
                        "Policy Number Company Plan Product Type Face Amount Modal Prem. Mode Annual Prem. Status "
                        "Issue Date Cash Value As Of",
                        "P-1 Lifeco Term Life $250,000 $100.50 Monthly $1,206.00 A 01/15/2020 $1,500.25 12/31/2023",
                        "P-2 Lifeco Whole Life Life $500,000 $100.50 Monthly $1,206.00 A 01/15/2020 ($12.50) 12/31/2023",
                        "Policies: 2",
                    }));
    EXPECT_EQ(t.msgs.count(), 0);
}

TEST(InsuranceReports, ProjectedValuesPrintTheFiveProjections)
{
    InsuranceWindow t;
    t.window.RadioButton2->click();
    EXPECT_EQ(t.window.selectedReport(), "ValList");
    const QStringList page = t.printed(QStringLiteral("Lee A"));
    rctest::shootFirstPage(t.window.lastJob(), QStringLiteral("insurance-projected-values"));
    ASSERT_GE(page.size(), 8);
    EXPECT_EQ(page.at(0), "03/05/2024 Projected Values Page 1");
    EXPECT_EQ(page.at(5), "Policy Number Company Plan Face Amount Cash Value As Of 1 Year 5 Years 10 Years 20 Years Age 65");
    // Projections print in whole dollars, the cash value with cents: 5000.5 becomes $5,001 and -12
    // becomes ($12), while 1500.25 stays $1,500.25.
    EXPECT_EQ(page.at(6), "P-1 Lifeco Term $250,000 $1,500.25 12/31/2023 $1,000 $5,001 ($12) $20,000 $1,234,567");
    t.window.chkPolicyList->click();
    EXPECT_EQ(t.window.selectedReport(), "InsList");
}

TEST(InsuranceReports, ADependentGetsOnlyOwnPoliciesAndAPersonWithoutAnyStillPrints)
{
    InsuranceWindow t;
    // The lines are joined to one text here, so the checks below look for parts of lines.
    const QString kid = t.printed(QStringLiteral("Lee K")).join('\n');
    EXPECT_TRUE(kid.contains(QStringLiteral("Kid Lee")));
    EXPECT_TRUE(kid.contains(QStringLiteral("K-1 Lifeco Child Rider")));
    EXPECT_FALSE(kid.contains(QStringLiteral("P-1")));
    EXPECT_TRUE(kid.contains(QStringLiteral("Policies: 1")));

    // No policies, and an agent the agent table does not know: name and phone stay blank.
    const QStringList tom = t.printed(QStringLiteral("Moss"));
    EXPECT_TRUE(tom.contains(QStringLiteral("Tom Moss Agent / Representative")));
    // This is a list of lines, so the match is on the whole line: "20 Main St" with an agent's
    // name after it would not be found. The same holds for the city line and the phone.
    EXPECT_TRUE(tom.contains(QStringLiteral("20 Main St")));
    EXPECT_TRUE(tom.contains(QStringLiteral("Dayton OH 45402")));
    EXPECT_TRUE(tom.contains(QStringLiteral("Policies: 0")));
    EXPECT_FALSE(tom.join('\n').contains(QStringLiteral("Lifeco")));
    EXPECT_EQ(t.msgs.count(), 0);
}

TEST(InsuranceReports, TheReportChoiceComesBackAndAProjectWithoutItKeepsThePolicyList)
{
    // Only the databases are shared here. Each window lives in its own block, so it is closed and
    // destroyed before the next one reads the kept choice.
    Policies db;
    {
        TfrmInsRpts window(db.ctx);
        window.RadioButton2->click();
        window.close();
    }
    {
        TfrmInsRpts window(db.ctx);
        EXPECT_TRUE(window.RadioButton2->isChecked());
        EXPECT_EQ(window.selectedReport(), "ValList");
        // Going back to the policy list and opening once more shows that this choice is stored
        // too, and not just the second button.
        window.chkPolicyList->click();
        window.close();
    }
    {
        TfrmInsRpts window(db.ctx);
        EXPECT_TRUE(window.chkPolicyList->isChecked());
        EXPECT_EQ(window.selectedReport(), "InsList");
    }
    QFile f(db.dir.file(QStringLiteral("insurrpt.rav")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This project layout holds InsList alone, and it is written before the window is made.
    // Choosing the projected values then finds no such report, and the selection stays at InsList.
    f.write(R"({"format": "pelkw7-report-layout", "version": 1, "reports": [{"name": "InsList", "body": [
               {"type": "text", "text": "{PELKWClientInfoConnection.SearchName} / {PELKWBConnection.Name}", "x": 0.5}]}]})");
    f.close();
    TfrmInsRpts window(db.ctx);
    window.RadioButton2->click();
    EXPECT_EQ(window.selectedReport(), "InsList");
}

TEST(InsuranceReports, AProjectThatCannotBeReadIsReportedAndNothingPrints)
{
    Policies db;
    // The file name is in capitals here while the message below names it in lower case, so the
    // lookup must not depend on case.
    QFile f(db.dir.file(QStringLiteral("INSURRPT.RAV")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The layout is well-formed JSON with a known report name; its element type is what the reader
    // refuses.
    f.write(R"({"format": "pelkw7-report-layout", "reports": [{"name": "InsList", "body": [{"type": "script"}]}]})");
    f.close();
    testsupport::ScriptedMessages msgs;
    TfrmInsRpts window(db.ctx);
    window.ReportOutput.showSetupDialog = false;
    window.ReportOutput.destination = report::Destination::Memory;
    window.cmdPrint->click();
    // A layout that fails to load must leave no job behind, and the user gets exactly one message
    // with the reason.
    EXPECT_FALSE(window.lastJob());
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("insurrpt.rav cannot be used: Unknown element type")))
        << msgs.lastText().toStdString();
}

TEST(ProjectReports, TheReportCenterOpensEachOnceAndAgainAfterItCloses)
{
    Policies db;
    TfrmMain rc(db.ctx);
    const struct
    {
        ReportId id;
        QAction *item;
        const char *caption;
        // QObject::inherits compares with the class name of the meta-object, which includes the
        // namespace.
        const char *className;
    } reports[] = {
        {ReportId::ClientList, rc.ClientList1, "Client List", "reportcenter::TfrmCList"},
        {ReportId::InsuranceReports, rc.InsuranceReports1, "Insurance Reports", "reportcenter::TfrmInsRpts"},
    };
    for (const auto &r : reports) {
        SCOPED_TRACE(r.caption);
        ASSERT_TRUE(r.item->isEnabled());
        // An empty reason means that the report can be opened.
        EXPECT_TRUE(rc.unavailableReason(r.id).isEmpty());
        r.item->trigger();
        QWidget *window = rc.reportWindow(r.id);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->inherits(r.className));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(r.caption));
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(r.item->isEnabled());
        rc.openReport(r.id);
        EXPECT_EQ(rc.reportWindow(r.id), window);
        window->close();
        // Closing only schedules the deletion. Once it is delivered by hand, the Report Center
        // must have dropped its pointer and freed the item, or the next opening would meet a dead
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(rc.reportWindow(r.id));
        EXPECT_TRUE(r.item->isEnabled());
    }
}

} // namespace
