// The statement framework: the person grid's quick search, the page furniture (header, broker
// block, disclaimer at the foot with the date, page breaks that keep room for it) and the print
// run with its status window's Cancel, on a small statement window of the test's own.

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/report/previewwindow.h"
#include "platform/report/report.h"
#include "platform/report/setupdialog.h"
#include "platform/report/status.h"
#include "reportcenter/frmreportinfo.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/statementpage.h"
#include "reportcenter/statementwindow.h"
#include "reportcenter/tests/rctesting.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reportcenter;

namespace {

// A statement of `rows` body lines under a heading that repeats on every page.
class TestStatement : public StatementWindow
{
public:
    // The setup is completed before the base class sees it, because the base constructor already
    // builds the window and loads the grid from it. The output goes to memory without a setup
    // dialog, so tests can click Print and read the pages straight afterwards.
    explicit TestStatement(AppContext &ctx, StatementSetup setup = {})
        : StatementWindow(ctx, nullptr, withDefaults(std::move(setup)))
    {
        ReportOutput.destination = report::Destination::Memory;
        ReportOutput.showSetupDialog = false;
    }
    int rows = 3;
    // What beforePrint answers; false ends the run before any work data is built.
    bool proceed = true;
    // Runs at the start of each row, before the cancel check and before the row is printed, so a
    // test can act in the middle of a print run.
    std::function<void(int row)> onRow;
    // One entry for each run that got as far as buildWorkData, holding the persons chosen for it.
    // An empty list therefore shows that no run got that far.
    QList<QList<PersonKey>> built;

protected:
    bool beforePrint(const QList<PersonKey> &) override { return proceed; }
    void buildWorkData(const QList<PersonKey> &persons) override { built << persons; }
    // Called by printBody for the first page of a statement and again when a page break repeats
    // the heading, so it sets its own font instead of relying on the one in force.
    void printBodyHeader(report::Report &r) override
    {
        Fonts.apply(r, Section::BodyHeader);
        r.printLeft(QStringLiteral("Heading"), 0.5);
    }
    void printBody(report::Report &r, const QList<StatementPerson> &persons) override
    {
        r.newLines(2);
        printBodyHeader(r);
        r.newLine();
        Fonts.apply(r, Section::Body);
        for (int i = 1; i <= rows; ++i) {
            if (onRow)
                onRow(i);
            // The check follows onRow, so a Cancel clicked in the hook stops the run before this
            // row is printed.
            r.checkCancelled();
            // Room is tested before the row goes out, one line at a time. A break puts the
            // disclaimer on the old page and the heading on the new one, so the row always lands
            // above a disclaimer and under a heading.
            CheckForNewPage(r, 1, true);
            // The last name in the text lets a test tell whose rows a page carries.
            r.printLeft(QStringLiteral("Row %1 of %2").arg(i).arg(persons.first().LastName), 0.5);
            r.newLine();
        }
    }

private:
    // Static because it runs while the base class is still waiting to be constructed. Only empty
    // fields are filled, so a test's own title or section stays. Windows left with the default
    // share one storage section, which is how a second window finds what the first one stored.
    static StatementSetup withDefaults(StatementSetup s)
    {
        if (s.title.isEmpty())
            s.title = QStringLiteral("Test Statement");
        if (s.storageSection.isEmpty())
            s.storageSection = QStringLiteral("TestStatement");
        return s;
    }
};

// Databases with two clients and one dependent, a fixed clock and a known disclaimer. The clock
// and DisclaimerLines are shared by the whole program, so the destructor puts both back for the
// next test.
struct Fixture : rctest::Databases
{
    Fixture()
    {
        os::setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(10, 0)); });
        DisclaimerLines = {QStringLiteral("First disclaimer line"), QStringLiteral("Second disclaimer line")};
        addRow(ctx.dbSYS, "BROKERS",
               {{"Number", "1"}, {"Name", "Harbor Securities"}, {"Contact", "Ann Reyes"}, {"Address1", "1 Dock St"},
                {"City", "Portland"}, {"State", "ME"}, {"ZipCode", "04101"}, {"Phone1", "207-555-0100"}});
        // The agent is found through the name in a person's AgentName. Mary Lane's matches this
        // row; Carl Moss names an agent who is not in the table, for the case of an empty agent
        // column.
        addRow(ctx.dbPELK, "COMAGENT", {{"Name", "Sam Agent"}, {"Phone1", "207-555-0199"}});
        addPerson(7, 0, "Lane Mary", {{"FirstName", "Mary"}, {"MI", "Q"}, {"LastName", "Lane"}, {"Address1", "5 Elm Rd"},
                                      {"Address2", "Apt 2"}, {"City", "Bath"}, {"State", "ME"}, {"ZipCode", "04530"},
                                      {"PlusFour", "1234"}, {"AgentName", "Sam Agent"}});
        addPerson(9, 0, "Moss Carl", {{"FirstName", "Carl"}, {"LastName", "Moss"}, {"Address1", "8 Oak Ln"},
                                      {"City", "Saco"}, {"State", "ME"}, {"ZipCode", "04072"}, {"AgentName", "Nobody"}});
        // Dependent 1 of client 7: the client number alone does not identify a person, so tests
        // compare both numbers.
        addPerson(7, 1, "Lane Tim", {{"FirstName", "Tim"}, {"LastName", "Lane"}});
    }
    ~Fixture() { os::setClock({}); DisclaimerLines.clear(); }

    // Selects the grid's rows of these client numbers.
    static void select(TestStatement &w, const QList<int> &clients)
    {
        // Dropping the old selection first makes the result exactly the given clients, whatever
        // was selected before.
        w.clientGrid->clearSelection();
        auto *model = w.clientGrid->model();
        // Column 1 holds the client number. A client's dependents carry the same number, so in a
        // window that lists them they would be selected too.
        for (int row = 0; row < model->rowCount(); ++row)
            if (clients.contains(model->index(row, 1).data(Qt::EditRole).toInt()))
                w.clientGrid->selectionModel()->select(model->index(row, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

const report::Document &printed(const TestStatement &w)
{
    // A static empty document keeps the returned reference valid when no job exists; callers then
    // see zero pages and need no null check.
    static const report::Document none;
    return w.lastJob() ? w.lastJob()->document() : none;
}


} // namespace

TEST(StatementTexts, NameAndAddressLinesLeaveOutWhatIsNotThere)
{
    // The rules the cases pin down: an initial gets a full stop, even without a first name; an
    // empty second address line is dropped, while an empty first one stays as a blank line. A city
    // brings its comma and space even with nothing after it, giving "Saco, ", and a zip code keeps
    // its leading space when city and state are missing.
    const struct
    {
        const char *name;
        StatementPerson person;
        const char *nameLine;
        QStringList address;
    } cases[] = {
        {"whole", {0, 0, "", "Mary", "Q", "Lane", "5 Elm Rd", "Apt 2", "Bath", "ME", "04530", "1234", ""},
         "Mary Q. Lane", {"5 Elm Rd", "Apt 2", "Bath, ME 04530-1234"}},
        {"no initial", {0, 0, "", "Carl", "", "Moss", "8 Oak Ln", "", "Saco", "ME", "04072", "", ""},
         "Carl Moss", {"8 Oak Ln", "Saco, ME 04072"}},
        {"no first name", {0, 0, "", "", "J", "Acme Trust", "1 Main", "", "", "ME", "", "", ""},
         "J. Acme Trust", {"1 Main", "ME"}},
        {"no city", {0, 0, "", "Al", "", "Bo", "", "", "", "", "04072", "0001", ""},
         "Al Bo", {"", " 04072-0001"}},
        {"city alone", {0, 0, "", "", "", "Cy", "", "", "Saco", "", "", "", ""}, "Cy", {"", "Saco, "}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(personNameLine(c.person), QString::fromLatin1(c.nameLine));
        EXPECT_EQ(personAddressLines(c.person), c.address);
    }
}

TEST(StatementTexts, ANewPageWhenTheBodyAndTheDisclaimerWithTwoLinesNoLongerFit)
{
    // A new page is due when linesLeft is less than needed + disclaimer + 2. With 2 disclaimer
    // lines and 6 needed the limit is 10: 10 lines left still fit, 9 do not. Even with nothing to
    // print, two lines must be left, so 0, 0, 0 breaks. The cases sit in pairs on both sides of
    // the limit.
    const struct
    {
        int linesLeft, disclaimer, needed;
        bool newPage;
    } cases[] = {{10, 2, 6, false}, {9, 2, 6, true}, {3, 0, 1, false}, {2, 0, 1, true}, {0, 0, 0, true}, {37, 5, 30, false}, {36, 5, 30, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.linesLeft << " left, " << c.disclaimer << " + " << c.needed);
        EXPECT_EQ(needsNewPage(c.linesLeft, c.disclaimer, c.needed), c.newPage);
    }
}

TEST(StatementFurniture, HeaderBrokerBlockAndDisclaimerWithTheDateAtTheFoot)
{
    Fixture f;
    TestStatement w(f.ctx);
    Fixture::select(w, {7});
    w.cmdPrint->click();
    ASSERT_EQ(printed(w).pageCount(), 1);
    const report::Page &page = printed(w).pages.first();
    const QStringList lines = page.lines();
    // Texts on the same height come back as one line, left to right. "Ann Reyes 207-555-0199" is
    // thus the broker's contact in the left column and the agent's phone in the right; the
    // broker's own phone, 207-555-0100, has a line to itself further down.
    const QStringList expected = {"Test Statement",
                                  "Mary Q. Lane",
                                  "5 Elm Rd",
                                  "Apt 2",
                                  "Bath, ME 04530-1234",
                                  "Agent / Representative",
                                  "Harbor Securities Sam Agent",
                                  "Ann Reyes 207-555-0199",
                                  "1 Dock St",
                                  "Portland ME 04101",
                                  "207-555-0100",
                                  "Heading",
                                  "Row 1 of Lane",
                                  "Row 2 of Lane",
                                  "Row 3 of Lane",
                                  "First disclaimer line",
                                  "Second disclaimer line",
                                  "03/09/2026"};
    EXPECT_EQ(lines, expected);
    // The title is centred on 4 inches, the agent's column ends at 7.5.
    const report::TextItem *title = page.find("Test Statement");
    ASSERT_TRUE(title);
    // The middle of the item's two edges is its centre, whatever width the font gives the text.
    EXPECT_NEAR((title->left() + title->right()) / 2, 4.0, 0.01);
    // The rule under the title runs from 0.5 to 7.5 inches, clear of the title and the name.
    const report::LineItem *rule = nullptr;
    for (const report::Item &item : page.items)
        if (item.line())
            rule = item.line();
    ASSERT_TRUE(rule);
    EXPECT_NEAR(rule->from.x(), 0.5, 1e-9);
    EXPECT_NEAR(rule->to.x(), 7.5, 1e-9);
    // Heights grow down the page: baseline plus descent is the bottom edge of the title, so the
    // rule must have the greater y here and the smaller one against the top of the name.
    EXPECT_GT(rule->from.y(), title->baseline() + title->descent);
    EXPECT_LT(rule->from.y(), page.find("Mary Q. Lane")->top());
    EXPECT_NEAR(page.find("Sam Agent")->right(), 7.5, 0.01);
    EXPECT_NEAR(page.find("Harbor Securities")->left(), 0.5, 0.01);
    // The date closes the page on its last line, inside the bottom margin, in Arial 8.
    const report::TextItem *date = page.find("03/09/2026");
    EXPECT_EQ(date->font.size, 8);
    EXPECT_LE(date->baseline() + date->descent, 10.5 + 1e-6);
    // The limit above alone would also pass for a date far up the page. This one keeps its bottom
    // edge within two ascents of the margin, so it really stands at the foot.
    EXPECT_GT(date->baseline() + date->descent, 10.5 - 2 * date->ascent);
    EXPECT_DOUBLE_EQ(rctest::lowestText(page), date->baseline() + date->descent);
}

TEST(StatementFurniture, ADisclaimerThatNoLongerFitsUnderTheBodyOpensTheNextPage)
{
    // A body that ran down to its last line without testing for a break.
    for (bool atFoot : {true, false}) {
        SCOPED_TRACE(atFoot ? "at the foot" : "before a break");
        report::PrintOptions o;
        o.destination = report::Destination::Memory;
        o.showStatus = false;
        report::PrintJob job(o);
        job.run([&](report::Report &r) {
            r.setFont("Arial", 10);
            // Fills the page until at most one line is left. The two disclaimer lines and the date
            // need three, so they cannot fit, and nothing in this loop breaks the page beforehand.
            while (r.linesLeft() > 1) {
                r.printLeft(QStringLiteral("Row"), 0.5);
                r.newLine();
            }
            // Called directly, without a window: lines, layout and date all come in as arguments,
            // so neither the fixed clock nor the shared DisclaimerLines matter here.
            printDisclaimer(r, StatementLayout{}, {QStringLiteral("One"), QStringLiteral("Two")}, QDate(2026, 12, 31), atFoot);
        });
        const report::Document &doc = job.document();
        ASSERT_EQ(doc.pageCount(), 2);
        EXPECT_FALSE(doc.pages.at(0).contains("One"));
        // The block moves as a whole: both lines and the date stand together on the second page,
        // and none of it stays behind on the first.
        EXPECT_EQ(doc.pages.at(1).lines(), (QStringList{"One", "Two", "12/31/2026"}));
        for (const report::Page &page : doc.pages)
            EXPECT_LE(rctest::lowestText(page), 10.5 + 1e-6);
    }
}

TEST(StatementFurniture, RoomLeftUnderTheDisclaimerAtTheFootMovesItUpByThatManyLines)
{
    // The date's baseline without room goes in place 0, the one with four lines of room in place
    // 1.
    double dates[2] = {};
    double line = 0;
    for (int room : {0, 4}) {
        report::PrintOptions o;
        o.destination = report::Destination::Memory;
        o.showStatus = false;
        report::PrintJob job(o);
        StatementLayout layout;
        layout.disclaimerFootRoom = room;
        job.run([&](report::Report &r) {
            r.setFont("Arial", 10);
            r.printLeft(QStringLiteral("Body"), 0.5);
            printDisclaimer(r, layout, {QStringLiteral("One")}, QDate(2026, 12, 31), true);
            // Line height depends on the font in force, and the room is counted in lines of the
            // disclaimer's font, so that font is set again before measuring.
            r.setFontSpec(disclaimerFont());
            line = r.lineHeight();
        });
        const report::Page &page = job.document().pages.first();
        EXPECT_EQ(page.lines(), (QStringList{"Body", "One", "12/31/2026"}));
        dates[room ? 1 : 0] = page.find("12/31/2026")->baseline();
    }
    // Heights grow downwards, so the date that moved up has the smaller baseline and the
    // difference is positive: four lines.
    EXPECT_NEAR(dates[0] - dates[1], 4 * line, 1e-6);
}

TEST(StatementPrintRun, AWindowThatStopsBeforeThePrintReadsAndPrintsNothing)
{
    Fixture f;
    TestStatement w(f.ctx);
    w.proceed = false;
    Fixture::select(w, {7});
    w.cmdPrint->click();
    EXPECT_TRUE(w.built.isEmpty());
    EXPECT_EQ(w.lastJob(), nullptr);
    // The same window prints normally once it is allowed to, so the stopped run left nothing
    // behind that blocks the next.
    w.proceed = true;
    w.cmdPrint->click();
    EXPECT_EQ(w.built.size(), 1);
    ASSERT_NE(w.lastJob(), nullptr);
}

TEST(StatementFurniture, EmptyBrokerTableAndUnknownAgentLeaveTheirColumnsEmpty)
{
    Fixture f;
    f.ctx.dbSYS.execute("DELETE FROM BROKERS");
    // With no disclaimer lines the foot still carries the date, which is why the expected page
    // ends with it directly after the heading.
    DisclaimerLines.clear();
    TestStatement w(f.ctx);
    w.rows = 0;
    Fixture::select(w, {9});
    w.cmdPrint->click();
    ASSERT_EQ(printed(w).pageCount(), 1);
    const QStringList lines = printed(w).pages.first().lines();
    EXPECT_EQ(lines, (QStringList{"Test Statement", "Carl Moss", "8 Oak Ln", "Saco, ME 04072", "Agent / Representative",
                                  "Heading", "03/09/2026"}));
}

TEST(StatementFurniture, ALongBodyBreaksWithTheDisclaimerBeforeTheBreakAndItsHeadingAgain)
{
    Fixture f;
    TestStatement w(f.ctx);
    w.rows = 120;
    Fixture::select(w, {7, 9});
    w.cmdPrint->click();
    const report::Document &doc = printed(w);
    // 120 rows overflow one page, so each of the two persons needs at least two, and pages are not
    // shared between persons.
    ASSERT_GE(doc.pageCount(), 4);
    int rowsSeen = 0;
    int lanePages = 0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        SCOPED_TRACE(i + 1);
        const report::Page &page = doc.pages.at(i);
        const QStringList lines = page.lines();
        // Every page ends with the disclaimer and the date, never past the bottom margin.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"First disclaimer line", "Second disclaimer line", "03/09/2026"}));
        EXPECT_LE(rctest::lowestText(page), 10.5 + 1e-6);
        const bool opensStatement = page.contains("Agent / Representative");
        // Title, name and address belong to a person's first page only; a continuation page starts
        // straight with the repeated heading.
        EXPECT_EQ(lines.first(), opensStatement ? "Test Statement" : "Heading");
        // No row below the disclaimer.
        const double disclaimerTop = page.find("First disclaimer line")->top();
        for (const report::TextItem &t : page.texts())
            if (t.text.startsWith("Row "))
                EXPECT_LT(t.baseline(), disclaimerTop);
        rowsSeen += int(lines.filter(QRegularExpression("^Row ")).size());
        if (page.contains("of Lane"))
            ++lanePages;
        // The second person starts a page of its own.
        if (page.contains("Carl Moss")) {
            EXPECT_TRUE(opensStatement);
            EXPECT_FALSE(page.contains("of Lane"));
        }
    }
    // 120 rows for each of two persons. The exact total shows that no row was lost or printed
    // twice at a page break.
    EXPECT_EQ(rowsSeen, 240);
    EXPECT_GE(lanePages, 2);
}

TEST(StatementPrintRun, CancelInTheStatusWindowStopsTheReportAndNothingIsPrinted)
{
    Fixture f;
    testsupport::ScriptedMessages messages;
    TestStatement w(f.ctx);
    // Far more rows than the 40 after which Cancel is clicked, so the run cannot have ended by
    // itself.
    w.rows = 500;
    bool statusShown = false;
    int lastRow = 0;
    w.onRow = [&](int row) {
        lastRow = row;
        if (row != 40)
            return;
        // The status window is looked up among the top-level widgets while the print is still
        // running, from inside the row hook, since the click on Print does not return until the
        // run is over.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *status = qobject_cast<report::StatusWindow *>(top); status && status->isVisible()) {
                statusShown = true;
                status->cancelButton()->click();
            }
    };
    Fixture::select(w, {7, 9});
    w.cmdPrint->click();
    EXPECT_TRUE(statusShown);
    ASSERT_NE(w.lastJob(), nullptr);
    EXPECT_TRUE(w.lastJob()->wasCancelled());
    // The cancel check right after the hook ended the run within row 40. Had it gone on, or had
    // the second person been started, lastRow would hold another number.
    EXPECT_EQ(lastRow, 40);
    EXPECT_EQ(messages.count(), 0);
    // Cancelling has to tidy up like a finished run: the gauge is back at zero and the override
    // cursor is taken off again.
    EXPECT_EQ(w.proGauge->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(StatementPrintRun, PrintPreviewAsksTheReportSetupAndShowsThePagesInThePreview)
{
    Fixture f;
    TestStatement w(f.ctx);
    w.ReportOutput.showSetupDialog = true;
    w.ReportOutput.destination = report::Destination::Preview;
    Fixture::select(w, {7});

    // The setup cancelled: nothing is printed.
    QString setupTitle;
    // The handler is set up before the click, because the click stays inside the modal dialog
    // until something closes it.
    testsupport::whenModal<report::SetupDialog>([&](report::SetupDialog *d) {
        setupTitle = d->windowTitle();
        d->reject();
    });
    w.cmdPrint->click();
    EXPECT_EQ(setupTitle, "Report Setup");
    EXPECT_EQ(printed(w).pageCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QString previewTitle;
    int previewPages = 0;
    testsupport::whenModal<report::SetupDialog>([&](report::SetupDialog *d) {
        d->previewButton()->setChecked(true);
        d->accept();
        // Set up from within the first handler, since the preview opens only after the setup
        // dialog has been accepted. Title and page count are copied out before the preview is
        // closed.
        testsupport::whenModal<report::PreviewWindow>([&](report::PreviewWindow *preview) {
            previewTitle = preview->windowTitle();
            previewPages = preview->pageCount();
            preview->close();
        });
    });
    w.cmdPrint->click();
    EXPECT_EQ(previewTitle, "Report Preview");
    EXPECT_EQ(previewPages, 1);
    ASSERT_EQ(printed(w).pageCount(), 1);
    EXPECT_TRUE(printed(w).pages.first().contains("Mary Q. Lane"));
}

TEST(StatementGrid, QuickSearchByNameAnyCaseAndByANumberUnderSixDigits)
{
    Fixture f;
    // The numbers 1, 12, 123, 1234 and 12345 each extend the one before, so every digit typed has
    // a client of its own to land on. The names mix upper and lower case to show that neither
    // order nor search depends on it.
    const struct
    {
        int id;
        const char *name;
    } persons[] = {{1, "Adams John"}, {12, "adamson Kate"}, {123, "Baker Bob"}, {1234, "brown Ann"}, {12345, "Carter Zoe"},
                   {123456, "Davis Tom"}, {20, "Bakersfield Al"}};
    for (const auto &p : persons)
        f.addPerson(p.id, 0, p.name);
    TestStatement w(f.ctx);
    db::Query &grid = w.gridQuery();
    const auto at = [&] { return grid.field("SearchName").asString(); };

    // The order of these cases matters: "zzz" matches nobody, so the grid stays on Bakersfield Al,
    // where "bakers" has just put it.
    const struct
    {
        const char *typed;
        const char *lands;
    } byName[] = {{"bro", "brown Ann"}, {"BAK", "Baker Bob"}, {"bakers", "Bakersfield Al"}, {"zzz", "Bakersfield Al"},
                  {"ADAMS", "Adams John"}, {"adamso", "adamson Kate"}};
    for (const auto &c : byName) {
        SCOPED_TRACE(c.typed);
        w.txtSearch->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(at(), QString::fromLatin1(c.lands));
    }

    // Changing the search option empties the box and starts at the top of the new order, here
    // client 1.
    w.chkClientID->click();
    EXPECT_TRUE(w.txtSearch->text().isEmpty());
    EXPECT_EQ(grid.field("ClientID").asInteger(), 1);
    const auto id = [&] { return grid.field("ClientID").asInteger(); };
    QTest::keyClicks(w.txtSearch, "1234");
    EXPECT_EQ(id(), 1234);
    QTest::keyClicks(w.txtSearch, "5");
    EXPECT_EQ(id(), 12345);
    // A sixth digit no longer moves the grid.
    QTest::keyClicks(w.txtSearch, "6");
    EXPECT_EQ(w.txtSearch->text(), "123456");
    // Client 123456 does exist, so staying on 12345 shows that the search was not made, not that
    // it found nothing.
    EXPECT_EQ(id(), 12345);
    // A letter takes back the digit before it.
    QTest::keyClicks(w.txtSearch, "x");
    EXPECT_EQ(w.txtSearch->text(), "12345");
    // Each letter takes one digit with it: 12345 becomes 1234 and then 123, and the grid follows
    // the shortened number back.
    QTest::keyClicks(w.txtSearch, "ab");
    EXPECT_EQ(w.txtSearch->text(), "123");
    EXPECT_EQ(id(), 123);
    QTest::keyClicks(w.txtSearch, "9");
    EXPECT_EQ(id(), 123);   // no client 1239: the grid stays
    // The typed digits are the start of a number: 2 finds 20.
    w.txtSearch->clear();
    QTest::keyClicks(w.txtSearch, "2");
    EXPECT_EQ(id(), 20);

    // Back to names: the grid is in name order again and letters are letters.
    w.chkName->click();
    QTest::keyClicks(w.txtSearch, "dav");
    EXPECT_EQ(w.txtSearch->text(), "dav");
    EXPECT_EQ(at(), "Davis Tom");
}

TEST(StatementGrid, SelectAllChoosesEveryPersonAndTheSearchOptionIsRemembered)
{
    Fixture f;
    {
        TestStatement w(f.ctx);
        w.cmdSelectAll->click();
        w.cmdPrint->click();
        ASSERT_EQ(w.built.size(), 1);
        EXPECT_EQ(w.built.first(), (QList<PersonKey>{{7, 0}, {9, 0}}));   // clients only, in name order
        w.chkClientID->click();
        // The search option is stored when the window closes, so this has to happen before the
        // second window is built and reads it.
        w.close();
    }
    TestStatement again(f.ctx);
    EXPECT_TRUE(again.chkClientID->isChecked());
}

// The grid is loaded while the window is built: a window that reports on dependents too gets them
// from its first load on, in both orders.
TEST(StatementGrid, AWindowThatIncludesDependentsListsThemFromTheFirstLoad)
{
    Fixture f;
    // Walks the grid's query from the first row to the end and collects both numbers of each
    // person, in grid order. The query is left at its end.
    const auto persons = [](TestStatement &w) {
        QList<PersonKey> keys;
        db::Query &grid = w.gridQuery();
        for (grid.first(); !grid.eof(); grid.next())
            keys << PersonKey{int(grid.field("ClientID").asInteger()), int(grid.field("DependentID").asInteger())};
        return keys;
    };
    StatementSetup setup;
    setup.includesDependents = true;
    TestStatement w(f.ctx, setup);
    EXPECT_EQ(persons(w), (QList<PersonKey>{{7, 0}, {7, 1}, {9, 0}}));   // Lane Mary, Lane Tim, Moss Carl
    w.chkClientID->click();
    EXPECT_EQ(persons(w), (QList<PersonKey>{{7, 0}, {7, 1}, {9, 0}}));
    TestStatement clientsOnly(f.ctx);
    EXPECT_EQ(persons(clientsOnly), (QList<PersonKey>{{7, 0}, {9, 0}}));
}

TEST(StatementDialogs, AboutThisReportAndWarningsShowTheSharedLists)
{
    Fixture f;
    StatementSetup setup;
    setup.hasReportInfo = true;
    setup.aboutReport = {"What this report shows", "and how"};
    TestStatement w(f.ctx, setup);
    // Building the window is enough to fill the shared list; the dialog opened below shows those
    // lines, each followed by a line break.
    EXPECT_EQ(AboutReportLines, (QStringList{"What this report shows", "and how"}));
    EXPECT_EQ(w.sQuestion->toolTip(), "Click to view report information");
    EXPECT_EQ(w.sWarning->toolTip(), "You have warnings, click to view.");
    EXPECT_TRUE(w.sWarning->isHidden());
    QString about;
    testsupport::whenModal<TfrmAboutReport>([&](TfrmAboutReport *d) {
        about = d->windowTitle() + "|" + d->memo->toPlainText();
        d->cmdOk->click();
    });
    w.sQuestion->click();
    EXPECT_EQ(about, "About this report|What this report shows\nand how\n");

    // Warnings found while printing show the picture after the run.
    w.onRow = [](int row) {
        if (row == 1)
            ReportWarningList << "Investment class unassigned for Lane Account Number: 1\r\n";
    };
    Fixture::select(w, {7});
    w.cmdPrint->click();
    EXPECT_FALSE(w.sWarning->isHidden());
    QString warnings;
    testsupport::whenModal<TfrmWarnings>([&](TfrmWarnings *d) {
        warnings = d->windowTitle() + "|" + d->memo->toPlainText();
        d->cmdOk->click();
    });
    w.sWarning->click();
    // The warning brings its own line end, which the memo shows as one break, and the list adds
    // another, hence two at the end.
    EXPECT_EQ(warnings, "Report Warnings|Investment class unassigned for Lane Account Number: 1\n\n");
}
