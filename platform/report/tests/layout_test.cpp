/*
 * Loads report layouts from JSON, prints them from named connections and checks the recorded
 * pages. A test first loads a LayoutProject, then calls its print inside a job's body with a map
 * from connection names to data; a band walks its connection with first and next and reads fields
 * by name. The rows come from in-memory lists in most tests and from a real database query in the
 * last. Faulty files have to be refused at loading, whereas absent data must still let a report
 * print.
 */
#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/layout.h"
#include "platform/report/tests/reporttesting.h"
#include "testsupport/support/tempdir.h"

using namespace report;

namespace {

// Two layouts that cover the template syntax. {Field} reads the band's own connection,
// {Client.FirstName} a named one, and {page}, {date} and {count} are values of the report itself.
// What follows a colon is a format, and doubled braces print as single ones. InsList has a page
// header and a band whose header repeats; QuadReport places each row in a cell of a grid, two
// across and two down.
const char *const kProject = R"({
  "format": "pelkw7-report-layout", "version": 1,
  "reports": [
    { "name": "InsList", "title": "Policy List", "orientation": "landscape",
      "margins": {"left": 0.5, "top": 0.5, "right": 0.5, "bottom": 0.5},
      "font": {"name": "Arial", "size": 10},
      "pageHeader": [
        {"type": "text", "text": "{date:mmmm d, yyyy}", "x": 0.5, "font": {"name": "Arial", "size": 14, "bold": true}},
        {"type": "text", "text": "Policies of {Client.FirstName} {Client.LastName}", "x": 5.5, "align": "center"},
        {"type": "text", "text": "Page {page}", "x": 10.25, "align": "right"},
        {"type": "newline", "count": 2}
      ],
      "body": [
        {"type": "band", "connection": "Policies", "keepLines": 1, "repeatHeader": true,
         "header": [
           {"type": "text", "text": "Number", "x": 0.5, "font": {"name": "Arial", "size": 9, "bold": true}},
           {"type": "text", "text": "Premium", "x": 4.0, "align": "right"},
           {"type": "font", "name": "Arial", "size": 10},
           {"type": "rule", "from": 0.5, "to": 10.5},
           {"type": "newline"}
         ],
         "row": [
           {"type": "text", "text": "{Number}", "x": 0.5, "width": 1.0},
           {"type": "text", "text": "{AnnualPremium:\"$\"##,###,###.00}", "x": 4.0, "align": "right"},
           {"type": "text", "text": "{IssueDate:mm/dd/yyyy}", "x": 4.5},
           {"type": "text", "text": "{{agent}} {Agent.Name}", "x": 6.0},
           {"type": "newline"}
         ],
         "footer": [
           {"type": "text", "text": "TOTALS: {count}", "x": 0.5, "font": {"name": "Arial", "size": 10, "bold": true}},
           {"type": "newline"}
         ]}
      ]},
    { "name": "QuadReport", "orientation": "portrait",
      "body": [
        {"type": "band", "connection": "Clients",
         "grid": {"across": 2, "down": 2, "left": 0.5, "top": 0.5, "width": 3.75, "height": 5.0, "border": 0.1},
         "row": [
           {"type": "text", "text": "{LastName}", "x": 0},
           {"type": "newline"},
           {"type": "text", "text": "{City}", "x": 0.25}
         ]}
      ]}
  ]})";

// Makes predictable rows: policy 2 has a premium of 1000.5 * 2 = 2001 and, as 2 % 28 + 1 is 3, the
// date January 3. The remainder keeps the day between 1 and 28 for any count. The number is made
// too long for its one-inch column on purpose.
ListConnection policies(int count)
{
    ListConnection c;
    for (int i = 1; i <= count; ++i)
        c.append({{QStringLiteral("Number"), QStringLiteral("POL-%1-WITH-A-LONG-SUFFIX").arg(i)},
                  {QStringLiteral("AnnualPremium"), 1000.5 * i},
                  {QStringLiteral("IssueDate"), QDate(2020, 1, i % 28 + 1)}});
    return c;
}

} // namespace

TEST(ReportLayouts, ProjectReportPrintsHeaderRowsAndTotalsFromItsConnections)
{
    // The page header prints the current date, so the clock has to be fixed before the report runs
    // for the text to be known.
    os::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    LayoutProject project;
    QString error;
    ASSERT_TRUE(project.loadFromData(kProject, &error)) << error.toStdString();
    EXPECT_EQ(project.reportNames(), (QStringList {QStringLiteral("InsList"), QStringLiteral("QuadReport")}));
    // Report names are found without regard to case.
    EXPECT_TRUE(project.contains(QStringLiteral("inslist")));

    // Client and Agent have a single row each and are read from outside the band that walks the
    // policies, in the page header and within its rows.
    ListConnection client({{{QStringLiteral("FirstName"), QStringLiteral("Ann")}, {QStringLiteral("LastName"), QStringLiteral("Lee")}}});
    ListConnection agent({{{QStringLiteral("Name"), QStringLiteral("Bob <Agent>")}}});
    ListConnection rows = policies(60);
    PrintJob job(reporttest::memoryOptions());
    // Must come before the run: it puts the layout's title and orientation into the job's options,
    // and the page count below depends on the landscape page.
    project.applyPage(QStringLiteral("InsList"), job.options());
    EXPECT_EQ(job.options().title, QStringLiteral("Policy List"));
    EXPECT_EQ(job.options().orientation, QPageLayout::Landscape);
    ASSERT_EQ(job.run([&](Report &r) {
        // The map holds plain pointers to local objects, which have to live until the run is over.
        project.print(QStringLiteral("InsList"), r,
                      {{QStringLiteral("Client"), &client}, {QStringLiteral("Policies"), &rows}, {QStringLiteral("Agent"), &agent}});
    }), JobResult::Done);

    const Document &doc = job.document();
    ASSERT_EQ(doc.pageCount(), 2);   // 60 rows of Arial 10 on a landscape page need two
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        const Page &page = doc.pages.at(p);
        EXPECT_TRUE(page.find(QStringLiteral("March 5, 2024")));
        EXPECT_TRUE(page.find(QStringLiteral("Policies of Ann Lee")));
        ASSERT_TRUE(page.find(QStringLiteral("Page %1").arg(p + 1)));
        // A right-aligned text has its right edge at x, so the digits of the page number do not
        // move this position.
        EXPECT_NEAR(page.find(QStringLiteral("Page %1").arg(p + 1))->right(), 10.25, 1e-6);
        EXPECT_TRUE(page.find(QStringLiteral("Number")));   // the band header repeats
    }
    const Page &first = doc.pages.at(0);
    const TextItem *premium = first.find(QStringLiteral("$2,001.00"));
    ASSERT_TRUE(premium);
    // The premium of policy 2 must end at x 4.0, like the heading above it.
    EXPECT_NEAR(premium->right(), 4.0, 1e-6);
    EXPECT_TRUE(first.find(QStringLiteral("01/03/2020")));
    // The doubled braces come out as literal text beside a real field. The angle brackets stay as
    // they are, since a recorded page holds plain text and not markup.
    EXPECT_TRUE(first.find(QStringLiteral("{agent} Bob <Agent>")));
    // A width cuts the value to fit.
    const TextItem *number = first.find(QStringLiteral("POL-1"), true);
    ASSERT_TRUE(number);
    EXPECT_LE(number->width, 1.0);
    EXPECT_NE(number->text, QStringLiteral("POL-1-WITH-A-LONG-SUFFIX"));
    // The footer belongs to the end of the band, so the total stands on the last page and counts
    // the rows of both pages.
    EXPECT_TRUE(doc.pages.at(1).find(QStringLiteral("TOTALS: 60")));
    EXPECT_TRUE(doc.pages.at(1).find(QStringLiteral("TOTALS: 60"))->font.bold);
}

TEST(ReportLayouts, GridBandsFillOneCellPerRow)
{
    LayoutProject project;
    ASSERT_TRUE(project.loadFromData(kProject));
    ListConnection clients;
    // Five rows for a grid of four cells, so that the last one has to open a second page.
    for (const char *name : {"Adams", "Baker", "Clark", "Davis", "Evans"})
        clients.append({{QStringLiteral("LastName"), QString::fromLatin1(name)}, {QStringLiteral("City"), QStringLiteral("Dayton")}});
    PrintJob job(reporttest::memoryOptions());
    ASSERT_EQ(job.run([&](Report &r) { project.print(QStringLiteral("QuadReport"), r, {{QStringLiteral("Clients"), &clients}}); }),
              JobResult::Done);
    const Document &doc = job.document();
    ASSERT_EQ(doc.pageCount(), 2);
    // A cell's content starts at the grid's corner plus the border: 0.5 + 0.1 = 0.6. The second
    // column adds the width of 3.75 to give 4.35, and the second row adds the height of 5.0 to
    // give 5.6. Cells fill across before they fill down.
    struct Where { const char *name; int page; double left, top; } expected[] = {
        {"Adams", 0, 0.6, 0.6}, {"Baker", 0, 4.35, 0.6}, {"Clark", 0, 0.6, 5.6}, {"Davis", 0, 4.35, 5.6}, {"Evans", 1, 0.6, 0.6},
    };
    for (const Where &w : expected) {
        SCOPED_TRACE(w.name);
        const TextItem *t = doc.pages.at(w.page).find(QString::fromLatin1(w.name));
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->left(), w.left, 1e-6);
        EXPECT_NEAR(t->top(), w.top, 1e-6);
    }
    // x of an element counts from the cell.
    int cities = 0;
    for (const TextItem &t : doc.pages.at(0).texts())
        if (t.text == QStringLiteral("Dayton")) {
            ++cities;
            // The city has x 0.25, which gives 0.6 + 0.25 = 0.85 in the left column and 4.35 +
            // 0.25 = 4.6 in the right one.
            EXPECT_TRUE(std::abs(t.left() - 0.85) < 1e-6 || std::abs(t.left() - 4.6) < 1e-6);
        }
    // The fifth city is on the second page and is not counted.
    EXPECT_EQ(cities, 4);
}

TEST(ReportLayouts, BrokenFilesAreRefusedWhenLoaded)
{
    // Each case has one fault. Text that does not parse and a valid object of another format get
    // the same message, while faults inside a report name the report, and the element type if that
    // is what was not recognised.
    struct Case { const char *name; const char *json; const char *error; } cases[] = {
        {"not json", "{", "Not a report layout file"},
        {"another format", R"({"format": "other", "reports": []})", "Not a report layout file"},
        {"no report", R"({"format": "pelkw7-report-layout", "reports": []})", "The file holds no report"},
        {"unknown element", R"({"format": "pelkw7-report-layout", "reports": [{"name": "A", "body": [{"type": "script"}]}]})",
         "Unknown element type \"script\" in report \"A\""},
        {"band without connection", R"({"format": "pelkw7-report-layout", "reports": [{"name": "A", "body": [{"type": "band"}]}]})",
         "A band in report \"A\" names no connection"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case, so that isLoaded tells about this load alone.
        LayoutProject project;
        QString error;
        EXPECT_FALSE(project.loadFromData(c.json, &error));
        // Only the beginning is compared, which leaves room for further detail after it.
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << error.toStdString();
        EXPECT_FALSE(project.isLoaded());
    }
    testsupport::TempDir dir;
    LayoutProject project;
    QString error;
    // Nothing was written to the new directory, so the file does not exist and opening it must
    // fail with a message rather than an empty project.
    EXPECT_FALSE(project.load(dir.file(QStringLiteral("CReport.rav")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to open ")));
}

TEST(ReportLayouts, MissingConnectionPrintsHeadersWithoutRows)
{
    LayoutProject project;
    ASSERT_TRUE(project.loadFromData(kProject));
    PrintJob job(reporttest::memoryOptions());
    // The map is empty, yet print must return true: a connection that was not supplied counts as
    // one without rows and is no error.
    ASSERT_EQ(job.run([&](Report &r) { EXPECT_TRUE(project.print(QStringLiteral("InsList"), r, {})); }), JobResult::Done);
    const Page &page = job.document().pages.at(0);
    // Both names are empty, which leaves the blank after "of" and the one between the two fields.
    EXPECT_TRUE(page.find(QStringLiteral("Policies of  ")));
    // The band's footer is printed even if no row was, with a count of 0.
    EXPECT_TRUE(page.find(QStringLiteral("TOTALS: 0")));
    PrintJob other(reporttest::memoryOptions());
    // An unknown report name is different from absent data: print returns false, and the run that
    // the project starts by itself reports Failed.
    other.run([&](Report &r) { EXPECT_FALSE(project.print(QStringLiteral("NoSuchReport"), r, {})); });
    EXPECT_EQ(project.run(QStringLiteral("NoSuchReport"), {}, reporttest::memoryOptions()), JobResult::Failed);
}

// Follows typed columns from a table through a query and a filtered connection to the printed
// text, then steps through the connection by hand.
TEST(ReportLayouts, DataSetConnectionHandsTypedRowsAndSkipsRefusedOnes)
{
    testsupport::TempDir dir;
    db::Database data;
    data.create(dir.file(QStringLiteral("data.abs")), 8192);
    data.execute(QStringLiteral("CREATE TABLE POLICY (Number VARCHAR(20), AnnualPremium CURRENCY, IssueDate DATE, "
                                "ATime TIME, Tag VARCHAR(40))"));
    // The values are passed as text and stored in currency, date and time columns, so the formats
    // below work on typed values. P-2 is the row to be refused, P-3 has a zero premium and no
    // tags.
    struct Row { const char *number; const char *premium; const char *issued; const char *time; const char *tag; } rows[] = {
        {"P-1", "1234.5", "2020-01-03", "14:05:00", "VIP"},
        {"P-2", "99", "2021-06-30", "09:00:00", "VIP,GONE"},
        {"P-3", "0", "2022-12-31", "23:59:00", ""},
    };
    for (const Row &r : rows)
        data.execute(QStringLiteral("INSERT INTO POLICY VALUES (:N, :P, :D, :T, :Tag)"),
                     {{QStringLiteral("N"), QString::fromLatin1(r.number)}, {QStringLiteral("P"), QString::fromLatin1(r.premium)},
                      {QStringLiteral("D"), QString::fromLatin1(r.issued)}, {QStringLiteral("T"), QString::fromLatin1(r.time)},
                      {QStringLiteral("Tag"), QString::fromLatin1(r.tag)}});

    LayoutProject project;
    ASSERT_TRUE(project.loadFromData(R"({"format": "pelkw7-report-layout", "version": 1, "reports": [
      {"name": "List", "body": [
        {"type": "band", "connection": "Policies",
         "row": [
           {"type": "text", "text": "{Number}", "x": 0.5},
           {"type": "text", "text": "{AnnualPremium:\"$\"##,###.00}", "x": 3.0, "align": "right"},
           {"type": "text", "text": "{AnnualPremium}", "x": 4.5, "align": "right"},
           {"type": "text", "text": "{IssueDate:mm/dd/yyyy}", "x": 5.0},
           {"type": "text", "text": "{ATime}", "x": 6.5},
           {"type": "newline"}
         ],
         "footer": [{"type": "text", "text": "TOTALS: {count}", "x": 0.5}]}
      ]}]})"));

    // The ordering makes the printed lines predictable.
    db::Query policies(data, QStringLiteral("SELECT * FROM POLICY ORDER BY Number"));
    policies.open();
    // The tag rule the statement cannot express: rows tagged GONE are left out.
    DataSetConnection connection(policies, [](db::DataSet &row) {
        // The list is split at its commas and whole entries are compared, so a tag that merely
        // contains GONE, such as GONERIL, would not leave a row out.
        return !row.field(QStringLiteral("Tag")).asString().split(QLatin1Char(',')).contains(QStringLiteral("GONE"));
    });
    PrintJob job(reporttest::memoryOptions());
    ASSERT_EQ(job.run([&](Report &r) { project.print(QStringLiteral("List"), r, {{QStringLiteral("Policies"), &connection}}); }),
              JobResult::Done);
    const Page &page = job.document().pages.at(0);
    // The premium is printed twice. With ##,###.00 a zero shows no digit before the point and
    // gives $.00; without a format the currency column gives 0.00. The time 14:05 comes out as
    // 2:05 pm. The count is 2 because refused rows are not counted.
    EXPECT_EQ(page.lines(), (QStringList {QStringLiteral("P-1 $1,234.50 1,234.50 01/03/2020 2:05 pm"),
                                          QStringLiteral("P-3 $.00 0.00 12/31/2022 11:59 pm"),
                                          QStringLiteral("TOTALS: 2")}));

    // A connection over a closed dataset, or past its last row, has no row and no values.
    EXPECT_TRUE(connection.first());
    // The run left the connection past its end and first has taken it back to P-1. This step
    // passes over P-2 to P-3, after which there is no row left.
    EXPECT_TRUE(connection.next());
    EXPECT_FALSE(connection.next());
    // Past the end a field is an invalid value, not the one of the last row.
    EXPECT_FALSE(connection.value(QStringLiteral("Number")).isValid());
    // The connection works on this query and not on a copy of its rows, so closing the query
    // leaves it with nothing to read.
    policies.close();
    EXPECT_FALSE(connection.first());
}
