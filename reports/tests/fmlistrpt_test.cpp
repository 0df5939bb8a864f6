/*
 * Drives the client list window and the mass-mailing transfer through their real widgets, against
 * a small database that a fixture fills with five persons. A test builds the fixture, installs the
 * scripted message boxes, then opens the window, clicks Process and reads back the outcome from
 * the in-memory report pages, the results grid or the new mailing list table. Process leaves an
 * open result set that view, print, labels and transfer all work on, so it has to come first. Tag
 * and age filters are applied later, to the rows of that result. The expected totals are counted
 * from the fixture's persons, so changing a person there changes numbers throughout.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "correspondence/fmlabelposition.h"
#include "correspondence/printabortdlg.h"
#include "platform/db/query.h"
#include "platform/config/inifile.h"
#include "platform/os/clock.h"
#include "platform/ui/formstorage.h"
#include "reports/clientlistprint.h"
#include "reports/fmlistrpt.h"
#include "reports/masstransfer.h"
#include "reports/tests/commissiondata.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reports;

namespace {

// Expects year-month-day text. A malformed string gives an invalid QDate and no error, so a typing
// mistake in the data shows up only as a failed expectation later.
QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Persons of the linear client table: a household whose client wants mail at its alternate
// address and its company on mail, a dependent, a company whose address has only a second line,
// an inactive person and a person born on no day at all.
struct People : reportstest::CommissionData
{
    // Four persons are active (1-0, 1-1, 2-0, 3-0) and 4-0 is inactive, which is where the totals
    // of 4 and the single inactive row come from. Three have a company, two carry GOLF and two
    // carry VIP.
    People()
    {
        addPerson(1, 0, "Ann", "Lee",
                  {{"Status", "A"}, {"Title", "Dr."}, {"MI", "Q"}, {"DOB", d("1958-03-20")},
                   {"Anniversary", d("1980-06-02")}, {"Address1", "1 Oak St"}, {"City", "Troy"}, {"State", "OH"},
                   {"ZipCode", "45373"}, {"PrintAltAddress", true}, {"Aaddress1", "PO Box 9"}, {"Acity", "Piqua"},
                   {"Astate", "OH"}, {"AzipCode", "45356"}, {"AplusFour", "1234"}, {"PreferredPhone", "555-0101"},
                   {"PreferredPhoneName", "Home"}, {"Fax", "555-0199"}, {"SSN", "111-22-3333"}, {"Tag", "GOLF,VIP"},
                   {"AgentName", "Kim"}, {"Company", "Lee Farms"}, {"ReportCompany", true},
                   {"Email", "ann@lee.example"}, {"TaxId", "311234567"}, {"CustomerNo", "C-77"},
                   {"Occupation", "Farmer"}, {"Home", "555-0101"}, {"Office", "555-0102"}, {"Greeting", "Ann"}});
        // This dependent asks for its alternate address but is expected under the main one, and it
        // has a company without asking for it on mail. Both differences from the client of the
        // same household are tested.
        addPerson(1, 1, "Bob", "Lee",
                  {{"Status", "A"}, {"DOB", d("1990-01-15")}, {"Address1", "1 Oak St"}, {"City", "Troy"},
                   {"State", "OH"}, {"ZipCode", "45373"}, {"PrintAltAddress", true}, {"Aaddress1", "Elsewhere 1"},
                   {"Tag", "GOLF"}, {"AgentName", "Kim"}, {"Company", "Lee Farms"}});
        addPerson(2, 0, "Cy", "Adams",
                  {{"Status", "A"}, {"DOB", d("1955-03-02")}, {"Address2", "Suite 5"}, {"City", "Dayton"},
                   {"State", "OH"}, {"ZipCode", "45402"}, {"Company", "Adams Co"}, {"Tag", "VIP"},
                   {"AgentName", "Ray"}});
        addPerson(3, 0, "Di", "Brown", {{"Status", "A"}, {"DOB", d("1899-12-30")}, {"AgentName", "Ray"}});
        addPerson(4, 0, "Ed", "Cole", {{"Status", "I"}, {"DOB", d("1970-12-31")}, {"AgentName", "Lu"}});
        // Three agents, the number the agent list must show when the window opens.
        addLookups({}, {"Kim", "Lu", "Ray"});
        // Cy holds an active policy; Ann's is not active.
        addRow(QStringLiteral("POLICY"), {{QStringLiteral("ClientID"), 2}, {QStringLiteral("DependentID"), 0},
                                          {QStringLiteral("SequenceNo"), 1}, {QStringLiteral("Status"), QStringLiteral("A")},
                                          {QStringLiteral("IssueDate"), d("2001-05-01")}});
        addRow(QStringLiteral("POLICY"), {{QStringLiteral("ClientID"), 1}, {QStringLiteral("DependentID"), 0},
                                          {QStringLiteral("SequenceNo"), 1}, {QStringLiteral("Status"), QStringLiteral("I")},
                                          {QStringLiteral("IssueDate"), d("2001-05-01")}});
    }

    // Adds one row to the client table. The client and dependent numbers together are the person's
    // key, printed as "1-0" in the double line report and as "ID:1,0" in a mailing list. Columns
    // not named in `more` are left out of the row.
    void addPerson(int client, int dependent, const char *first, const char *last,
                   std::initializer_list<std::pair<const char *, QVariant>> more)
    {
        QVariantMap v {{QStringLiteral("ClientID"), client},
                       {QStringLiteral("DependentID"), dependent},
                       {QStringLiteral("FirstName"), QString::fromLatin1(first)},
                       {QStringLiteral("LastName"), QString::fromLatin1(last)},
                       {QStringLiteral("SearchName"), QStringLiteral("%1 %2").arg(last, first)}};
        // Runs after the basic columns are set, so an entry with the same column name replaces the
        // basic value.
        for (const auto &[k, value] : more)
            v.insert(QString::fromLatin1(k), value);
        addRow(QStringLiteral("LCLIENT"), v);
    }
};

// The window under test, set up so that a report runs without a dialog and stays readable
// afterwards. It is built on the context of the People object, which therefore has to be declared
// first and outlive it.
struct Window
{
    explicit Window(People &p) : w(p.ctx)
    {
        // The three outputs have separate options, so each needs the change: a setup or status
        // dialog left on in one of them would interrupt the test that uses it, and without the
        // memory destination there would be no pages to read.
        for (report::PrintOptions *o : {&w.PrintOutput, &w.ViewOutput, &w.LabelOutput}) {
            o->showSetupDialog = false;
            o->showStatus = false;
            o->destination = report::Destination::Memory;
        }
    }

    void open(int tag = 0)
    {
        // The tag has to be in place before the window is shown, since the window is expected to
        // open with the style of that number already selected.
        w.Tag = tag;
        w.show();
    }

    // A click is used instead of setting the checked state because it also emits the clicked
    // signal, as a user's choice would. The index must be a valid position in the group: 0 single
    // line, 1 double line, 2 birthdates, 3 anniversaries.
    void style(int index) { w.ReportStyle.items.at(index)->click(); }

    // The text of every page of the last report, one entry per line.
    QStringList view()
    {
        // Needs a result from Process: a disabled button ignores click(), and the lines would then
        // come from an earlier job, or be empty if there was none.
        w.ViewBtn->click();
        QStringList lines;
        if (!w.lastJob())
            return lines;
        // A "<page>" entry closes each page, so the page breaks remain visible in the flat list
        // that failed checks print.
        for (const report::Page &page : w.lastJob()->document().pages)
            lines << page.lines() << QStringLiteral("<page>");
        return lines;
    }

    TfmListRpt w;
};

// The first line from `from` on that holds `parts` in this order; -1 when none does.
int lineWith(const QStringList &lines, const QStringList &parts, int from = 0)
{
    // A negative start is treated as 0. Each part is searched from the end of the one before: with
    // {"Lee", "Lee"} a line needs the text twice, and {"Troy", "1 Oak St"} does not match "1 Oak
    // St Troy". Parts have to share one line; a match never runs on into the next.
    for (int i = std::max(0, from); i < lines.size(); ++i) {
        qsizetype at = 0;
        bool all = true;
        for (const QString &part : parts) {
            at = lines.at(i).indexOf(part, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += part.size();
        }
        if (all)
            return i;
    }
    return -1;
}

int indexOf(const QStringList &lines, const QString &part)
{
    return lineWith(lines, {part});
}

} // namespace

TEST(ClientListWindow, OpensWithTheStyleOfItsTagAndTheDatePanelOnlyForDatedStyles)
{
    People p;
    testsupport::ScriptedMessages msgs;
    Window single(p);
    single.open(0);
    EXPECT_EQ(single.w.windowTitle(), QStringLiteral("Client List Reports"));
    EXPECT_TRUE(single.w.ReportStyle.items.at(0)->isChecked());
    EXPECT_FALSE(single.w.DatePanel->isVisible());
    EXPECT_TRUE(single.w.DateField.isEmpty());
    EXPECT_EQ(single.w.StatusList->currentText(), QStringLiteral("Active"));
    EXPECT_EQ(single.w.AgentGrid->count(), 3);
    // Nothing has been moved to the sort list yet, so the field list still holds the complete set
    // of sortable columns.
    EXPECT_EQ(single.w.FieldList->count(), ClientListSortFieldNames().size());
    EXPECT_TRUE(single.w.ProcessBtn->isDefault());
    // Without a Process there is no result, so the four buttons that use one have to be off.
    for (QPushButton *b : {single.w.ViewBtn, single.w.PrintBtn, single.w.LabelsBtn, single.w.TransferBtn})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The results page waits for a result.
    EXPECT_FALSE(single.w.Notebook->isTabEnabled(1));

    Window birthdays(p);
    birthdays.open(2);
    EXPECT_TRUE(birthdays.w.ReportStyle.items.at(2)->isChecked());
    EXPECT_TRUE(birthdays.w.DatePanel->isVisible());
    EXPECT_EQ(birthdays.w.DateField, QStringLiteral("DOB"));
    EXPECT_EQ(birthdays.w.DateRangeLabel->text(), QStringLiteral("&Birthdate Range"));
    EXPECT_EQ(birthdays.w.DateRange->currentText(), QStringLiteral("All"));
    // "All" comes first and the twelve months follow, so the position in the box equals the month
    // number; position 3 is March in the print test below.
    EXPECT_EQ(birthdays.w.DateRange->count(), 13);
    birthdays.style(3);
    EXPECT_EQ(birthdays.w.DateField, QStringLiteral("Anniversary"));
    EXPECT_EQ(birthdays.w.DateRangeLabel->text(), QStringLiteral("&Anniversary Range"));
    birthdays.style(1);
    EXPECT_FALSE(birthdays.w.DatePanel->isVisible());

    // A double click moves a column to the end of the other list.
    QListWidget *fields = birthdays.w.FieldList;
    QListWidget *sort = birthdays.w.SortFieldList;
    // The signal is emitted directly, which runs the window's handler without simulating mouse
    // events. City goes first and LastName second, and that order must become the sort order.
    for (const char *name : {"City", "LastName"})
        emit fields->itemDoubleClicked(fields->findItems(QString::fromLatin1(name), Qt::MatchExactly).value(0));
    EXPECT_EQ(sort->count(), 2);
    EXPECT_EQ(sort->item(1)->text(), QStringLiteral("LastName"));
    EXPECT_TRUE(fields->findItems(QStringLiteral("City"), Qt::MatchExactly).isEmpty());
    EXPECT_EQ(birthdays.w.options().sortFields, (QStringList {"City", "LastName"}));
    // Item 0 is City. It returns to the end of the field list and not to its former place, and
    // LastName is left as the only sort field.
    emit sort->itemDoubleClicked(sort->item(0));
    EXPECT_EQ(fields->item(fields->count() - 1)->text(), QStringLiteral("City"));
    EXPECT_EQ(birthdays.w.options().sortFields, QStringList {"LastName"});
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(ClientListWindow, ProcessEnablesTheResultAndChangedBoxesTakeItAway)
{
    People p;
    testsupport::ScriptedMessages msgs;
    Window win(p);
    win.open();
    TfmListRpt &w = win.w;
    // With no filter set, Process finds the four active persons and has nothing to say, so no
    // message may appear.
    w.ProcessBtn->click();
    EXPECT_EQ(msgs.count(), 0);
    for (QPushButton *b : {w.ViewBtn, w.PrintBtn, w.LabelsBtn, w.TransferBtn})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();

    // The results page counts the rows that pass the filter as it stands when it is shown.
    w.Notebook->setCurrentIndex(1);
    EXPECT_EQ(w.TotalPanel->text(), QStringLiteral("Total: 4"));
    EXPECT_EQ(w.ResultGrid->rowCount(), 4);
    w.Notebook->setCurrentIndex(0);
    // The tag is typed while the options page is in view and no Process follows. Ann ("GOLF,VIP")
    // and Bob ("GOLF") pass, which makes 2 of the 4 rows once the results page is shown again.
    w.IncludeTag->setText(QStringLiteral("GOLF"));
    w.Notebook->setCurrentIndex(1);
    EXPECT_EQ(w.TotalPanel->text(), QStringLiteral("Total: 2"));
    // Tags and ages only thin the result: the buttons stay.
    EXPECT_TRUE(w.ViewBtn->isEnabled());
    // Process with the results page in view shows the new result there.
    w.IncludeTag->setText(QStringLiteral("VIP"));
    // VIP is carried by Ann and Cy. The results page is still in front here, so the grid has to be
    // refilled by Process itself and not by a change of page.
    w.ProcessBtn->click();
    EXPECT_EQ(w.TotalPanel->text(), QStringLiteral("Total: 2"));
    EXPECT_EQ(w.ResultGrid->rowCount(), 2);
    // A Process that finds nothing goes back to the options.
    w.IncludeTag->setText(QStringLiteral("NOBODY"));
    // The filter counts for Process too: the statement still finds four persons, but none passes
    // the tag, and that is reported like an empty result.
    w.ProcessBtn->click();
    EXPECT_EQ(w.Notebook->currentIndex(), 0);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("No Records Found"));
    // The filter has to be emptied, or every Process in the loop below would find nothing and
    // leave the buttons off.
    w.IncludeTag->clear();

    // A box that changes the statement, or the status, asks for a new Process (each change is a toggle).
    const QList<std::function<void()>> changes = {
        [&] { w.InsuredOnly->click(); },  [&] { w.GroupOnly->click(); },
        [&] { w.ExcludeDependents->click(); }, [&] { w.CompaniesOnly->click(); },
        [&] { w.StatusList->setCurrentIndex(1 - w.StatusList->currentIndex()); },
    };
    // Each round starts with a Process because the change before it took the result away. Running
    // the same change a second time restores the box, so the next round begins from the default
    // options and tests one change alone.
    for (int i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        w.ProcessBtn->click();
        ASSERT_TRUE(w.ViewBtn->isEnabled());
        changes.at(i)();
        for (QPushButton *b : {w.ViewBtn, w.PrintBtn, w.LabelsBtn, w.TransferBtn})
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_FALSE(w.Notebook->isTabEnabled(1));
        changes.at(i)();   // back as it was
    }
}

TEST(ClientListWindow, NoRowsSaysSoAndLeavesTheResultButtonsOff)
{
    People p;
    testsupport::ScriptedMessages msgs;
    Window win(p);
    win.open();
    win.w.IncludeTag->setText(QStringLiteral("NOBODY"));
    win.w.ProcessBtn->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("No Records Found"));
    EXPECT_FALSE(win.w.ViewBtn->isEnabled());
    EXPECT_FALSE(win.w.Notebook->isTabEnabled(1));

    // Inactive persons: one.
    msgs.clear();
    win.w.IncludeTag->clear();
    // Position 1 is the inactive status, which one person in the data has. The earlier failure
    // must not stop this Process from giving a usable result.
    win.w.StatusList->setCurrentIndex(1);
    win.w.ProcessBtn->click();
    EXPECT_EQ(msgs.count(), 0);
    EXPECT_TRUE(win.w.ViewBtn->isEnabled());
}

TEST(ClientListWindow, EachStylePrintsItsHeadingsAndRows)
{
    // Ages and the printed date depend on today, so the clock is fixed at March 10, 2026. Cy, born
    // 3/2/1955, has had the birthday and is 71; Ann, born 3/20/1958, has not and is 67 (2026 -
    // 1958 - 1). The wedding of 6/2/1980 gives 45 years in the same way.
    os::FixedClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    People p;
    testsupport::ScriptedMessages msgs;
    using Line = QStringList;   // texts that stand on one printed line, left to right
    // One report run: `set` changes the options before Process, `total` is checked against both
    // the printed total and RowCount, and no text in `absent` may stand on any line.
    struct Case
    {
        const char *what;
        int style;
        std::function<void(TfmListRpt &)> set;
        QList<Line> heading;    // in this order
        QList<Line> rows;       // each after the heading, in this order when `ordered`
        bool ordered;
        int total;
        QStringList absent;
    };
    // The totals follow from the four active persons. Companies only drops Di, who has no company,
    // and leaves 3. Insured only leaves Cy, since Ann's policy is not active. Birthdates drop Di
    // and leave 3, in the order 1/15, 3/2, 3/20 whatever the year. Only Ann has an anniversary. A
    // double line person takes two printed lines but counts once.
    const QList<Case> cases = {
        {"single line", 0, [](TfmListRpt &) {},
         {{"March 10, 2026", "Page 1"}, {"Client List"},
          {"Name", "Address", "City,ST ZIP", "Pref. Phone", "Fax", "SS#", "Tag", "Agent/Rep."}},
         // The client's alternate address; the dependent the main one; Address2 moves up.
         {{"Ann Q Lee", "PO Box 9", "Piqua  OH  45356-1234", "H 555-0101", "555-0199", "111-22-3333", "Kim"},
          {"Bob Lee", "1 Oak St", "Troy  OH  45373", "GOLF", "Kim"},
          {"Cy Adams", "Suite 5", "Dayton  OH  45402", "VIP", "Ray"},
          {"Di Brown", "Ray"}},
         false, 4, {"Ed Cole", "Sort Order"}},
        {"single line, companies only, titles", 0,
         [](TfmListRpt &w) {
             w.CompaniesOnly->click();
             w.UseTitles->click();
         },
         {{"Company", "Address", "City,ST ZIP"}},
         {{"Adams Co", "Suite 5"}, {"Lee Farms", "PO Box 9"}, {"Lee Farms", "1 Oak St"}},
         false, 3, {"Ann Q Lee", "Di Brown"}},
        {"investors and insured only", 0, [](TfmListRpt &w) { w.InsuredOnly->click(); },
         {{"Name", "Address"}}, {{"Cy Adams", "Suite 5"}}, true, 1, {"Ann Q Lee", "Bob Lee", "Di Brown"}},
        {"double line", 1, [](TfmListRpt &) {},
         {{"Name", "Address1/", "City,ST ZIP/", "Pref. Phone/", "SS#/", "DOB/", "Tag/", "Agent/Rep./"},
          {"Company", "Address2", "E-Mail", "Fax", "Tax ID", "CID-DID", "Customer #", "Occupation"}},
         {{"Ann Q Lee", "PO Box 9", "H 555-0101", "111-22-3333", "3/20/1958", "Kim"},
          {"Lee Farms", "ann@lee.example", "555-0199", "311234567", "1-0", "C-77", "Farmer"},
          {"Bob Lee", "1 Oak St", "1/15/1990", "GOLF", "Kim"},
          {"Lee Farms", "1-1"}},
         true, 4, {}},
        {"double line, companies only", 1, [](TfmListRpt &w) { w.CompaniesOnly->click(); },
         {{"Company", "Address1/"}, {"Name", "Address2"}},
         {{"Adams Co", "Suite 5"}, {"Adams Cy", "2-0"}},
         true, 3, {}},
        // Month and day across the year; Di's zero date is no birthday.
        {"birthdates", 2, [](TfmListRpt &) {},
         {{"Birthdates Report"}, {"Name", "Date of Birth", "Age", "Address", "City, ST Zip", "Pref. Phone", "Tag"}},
         {{"Bob Lee", "1/15/1990", "36", "1 Oak St"}, {"Cy Adams", "3/2/1955", "71"},
          {"Ann Q Lee", "3/20/1958", "67", "PO Box 9", "H 555-0101"}},
         true, 3, {"Di Brown"}},
        {"birthdates in March, aged 60 to 75, sorted by first name", 2,
         [](TfmListRpt &w) {
             // March leaves out Bob, born in January. Cy at 71 and Ann at 67 are both within 60 to
             // 75, so the total is 2.
             w.DateRange->setCurrentIndex(3);
             w.ageFrom->setText(QStringLiteral("60"));
             w.ageThru->setText(QStringLiteral("75"));
             // By day of the month Cy (3/2) would come before Ann (3/20). Sorting by first name
             // reverses them, so the expected order shows that the chosen field takes precedence.
             w.SortFieldList->addItem(QStringLiteral("FirstName"));
         },
         {{"Sort Order: FirstName"}}, {{"Ann Q Lee"}, {"Cy Adams"}}, true, 2, {"Bob Lee"}},
        {"anniversaries", 3, [](TfmListRpt &) {},
         {{"Wedding Anniversary Report"}, {"Name", "Anniversary", "# Years"}}, {{"Ann Q Lee", "6/2/1980", "45"}},
         true, 1, {"Bob Lee"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case keeps boxes and filters from carrying over into the next one.
        // The data is shared, as no case changes it.
        Window win(p);
        win.open(0);
        win.style(c.style);
        c.set(win.w);
        win.w.ProcessBtn->click();
        ASSERT_TRUE(win.w.ViewBtn->isEnabled()) << msgs.texts().join(QLatin1Char('|')).toStdString();
        const QStringList lines = win.view();
        const QString all = lines.join(QLatin1Char('\n'));
        int last = -1;
        for (const Line &expected : c.heading) {
            const int at = lineWith(lines, expected, last + 1);
            EXPECT_GT(at, last) << expected.join(QLatin1Char('|')).toStdString() << "\n" << all.toStdString();
            // The maximum keeps the position when a heading is missing and `at` is -1. The search
            // then goes on from the last heading found, and one missing line does not make the
            // later ones fail as well.
            last = std::max(last, at);
        }
        const int headingEnd = last;
        for (const Line &expected : c.rows) {
            // An ordered row is searched below the previous match, an unordered one anywhere below
            // the headings. Other persons may stand between two expected rows, so a case can name
            // just the rows that matter to it.
            const int at = lineWith(lines, expected, (c.ordered ? last : headingEnd) + 1);
            EXPECT_GT(at, c.ordered ? last : headingEnd) << expected.join(QLatin1Char('|')).toStdString() << "\n"
                                                         << all.toStdString();
            last = std::max(last, at);
        }
        // `last` is now the lowest line matched, so the total has to stand below all the rows
        // found.
        EXPECT_GT(lineWith(lines, {QStringLiteral("TOTALS: %1").arg(c.total)}, last + 1), last) << all.toStdString();
        EXPECT_EQ(win.w.RowCount, c.total);
        for (const QString &absent : c.absent)
            EXPECT_EQ(lineWith(lines, {absent}), -1) << absent.toStdString();
        EXPECT_EQ(win.w.lastJob()->options().title, ClientListJobTitle(ClientListStyle(c.style)));
        EXPECT_EQ(win.w.lastJob()->document().paperSize, QSizeF(11, 8.5));
    }
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(ClientListWindow, StyleAndFilterChosenAfterProcessApplyToThePrint)
{
    People p;
    testsupport::ScriptedMessages msgs;
    Window win(p);
    win.open(0);
    win.w.ProcessBtn->click();
    // Double line now, and a tag nobody carries: the headings and a total of 0.
    win.style(1);
    // Neither the style nor the tag takes the result away, so View works without a new Process. It
    // has to read both as they are at the moment of printing.
    win.w.IncludeTag->setText(QStringLiteral("NOBODY"));
    const QStringList lines = win.view();
    EXPECT_GE(indexOf(lines, QStringLiteral("Name Address1/")), 0);
    EXPECT_GE(indexOf(lines, QStringLiteral("TOTALS: 0")), 0);
    EXPECT_EQ(win.w.RowCount, 0);
}

TEST(ClientListWindow, HeadingsRepeatOnEveryPageARowStartsAndTwoLinePersonsStayWhole)
{
    People p;
    // 140 persons, numbered 10 to 149 to keep clear of the fixture's own keys; with the four
    // active ones that makes 144. The number is padded to three digits (Person010), so that
    // sorting by text equals sorting by number. The pointer from constData() is valid until the
    // call ends, which is enough because addPerson copies the text into a QString.
    for (int i = 10; i < 150; ++i)
        p.addPerson(i, 0, "Many", QStringLiteral("Person%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(),
                    {{"Status", "A"}, {"Company", "Big Co"}});
    testsupport::ScriptedMessages msgs;
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        Window win(p);
        win.open(style);
        win.w.ProcessBtn->click();
        win.view();
        const report::Document &doc = win.w.lastJob()->document();
        // At least three pages are needed to have a first, a middle and a last page among those
        // checked.
        ASSERT_GE(doc.pageCount(), 3);
        for (int i = 0; i < doc.pageCount(); ++i) {
            SCOPED_TRACE(i + 1);
            const QStringList lines = doc.pages.at(i).lines();
            EXPECT_GE(indexOf(lines, QStringLiteral("Page %1").arg(i + 1)), 0);
            // The text matches the headings of both styles, "Name Address" of the single line and
            // "Name Address1/" of the double line.
            const int heading = indexOf(lines, QStringLiteral("Name Address"));
            EXPECT_GE(heading, 0);
            // The last page is left out because it ends with the total and not with a person. On
            // the others the last line has to be a second line such as "Big Co 57-0". It ends in
            // the key because these persons have no customer number or occupation, which would be
            // printed after it.
            if (style == 1 && i + 1 < doc.pageCount()) {
                // Every person's second line (ending in its key) is on the page of its first.
                static const QRegularExpression key(QStringLiteral(" \\d+-\\d+$"));
                EXPECT_TRUE(key.match(lines.last()).hasMatch()) << lines.last().toStdString();
            }
        }
        EXPECT_TRUE(doc.pages.last().contains(QStringLiteral("TOTALS: 144")));
        EXPECT_EQ(win.w.RowCount, 144);
    }
}

TEST(ClientListWindow, LabelsCarryTheMailingLinesInTheLabelColour)
{
    People p;
    p.ctx.UserIni = std::make_unique<config::IniFile>(p.dir.file(QStringLiteral("PELKW.INI")));
    // The colour is stored with red in the lowest byte, so 0x0000FF has to come out as red on the
    // label and not as blue.
    p.ctx.UserIni->writeInteger(QStringLiteral("Labels"), QStringLiteral("FontColor"), 0x0000FF);   // red
    testsupport::ScriptedMessages msgs;
    Window win(p);
    win.open(0);
    // Leaves out Bob, so that Ann, Cy and Di are the three labels of the first row.
    win.w.ExcludeDependents->click();
    win.w.ProcessBtn->click();
    // Has to be arranged before the click, because the position dialog is modal and the click does
    // not return until it is closed. Row 1 and column 1 put the first label at the top left.
    testsupport::whenModal<TfmLabelPosition>([](TfmLabelPosition *d) {
        d->StartRow->setValue(1);
        d->StartColumn->setValue(1);
        d->accept();
    });
    win.w.LabelsBtn->click();
    ASSERT_NE(win.w.lastJob(), nullptr);
    EXPECT_EQ(win.w.lastJob()->options().title, QStringLiteral("Quorvin Labels"));
    const report::Page &page = win.w.lastJob()->document().pages.at(0);
    const QStringList lines = page.lines();
    const QString all = lines.join(QLatin1Char('\n'));
    // Three labels across the first row: Ann (her company, since she wants it on mail), Cy, Di.
    const QList<QStringList> expected = {{"Ann Q Lee", "Cy Adams", "Di Brown"},
                                         {"Lee Farms", "Suite 5"},
                                         {"PO Box 9", "Dayton  OH  45402"},
                                         {"Piqua  OH  45356-1234"}};
    int last = -1;
    // Each entry is one printed line running across the labels. Ann's label has four lines. Cy's
    // has three, with the second address line moved up and no company, as it was not asked for on
    // mail. Di's has the name alone. The lower lines therefore hold fewer texts.
    for (const QStringList &line : expected) {
        const int at = lineWith(lines, line, last + 1);
        EXPECT_GT(at, last) << line.join(QLatin1Char('|')).toStdString() << "\n" << all.toStdString();
        last = std::max(last, at);
    }
    const report::TextItem *name = page.find(QStringLiteral("Ann Q Lee"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font.color, QColor(Qt::red));
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(ClientListWindow, DatabaseErrorsAreShownAndTheWindowStaysUsable)
{
    People p;
    p.pelk().execute(QStringLiteral("DROP TABLE COMAGENT"));
    testsupport::ScriptedMessages msgs;
    // The agents are read while the window is being built, so the message list has to be installed
    // before this line to catch the error.
    Window win(p);
    // The agents cannot be read: said, and the window opens for every agent.
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("COMAGENT"))) << msgs.lastText().toStdString();
    win.open(0);
    EXPECT_EQ(win.w.AgentGrid->count(), 0);
    // An empty agent list must not restrict the query: Process still finds the active persons.
    win.w.ProcessBtn->click();
    EXPECT_TRUE(win.w.ViewBtn->isEnabled());

    // The query fails: its message, then "No Records Found", and the result is gone.
    msgs.clear();
    // The window already holds a result from the Process above. When the next one fails, that old
    // result has to be closed too and not left available for printing.
    p.pelk().execute(QStringLiteral("DROP TABLE LCLIENT"));
    win.w.ProcessBtn->click();
    ASSERT_EQ(msgs.count(), 2);
    EXPECT_EQ(msgs.shown().at(0).kind, ui::MsgKind::Error);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("No Records Found"));
    EXPECT_FALSE(win.w.ViewBtn->isEnabled());
    EXPECT_FALSE(win.w.qResultSet.isActive());
}

TEST(ClientListWindow, PanelSizesComeBackAsTheyWereLeft)
{
    People p;
    testsupport::ScriptedMessages msgs;
    const QString key = ui::FormStorage::registryRoot() + QStringLiteral("\\ClientListReportWindow");
    // Written before the window exists, as stored sizes are taken over when it opens.
    p.registry.writeInteger(key, QStringLiteral("ReportStyle.Width"), 190);
    p.registry.writeInteger(key, QStringLiteral("PanelSort.Width"), 230);
    p.registry.writeInteger(key, QStringLiteral("PanelSortBottom.Height"), 120);
    {
        Window win(p);
        win.open(0);
        // The window is made large and the layout is given time to settle. The stored panel sizes
        // have to hold exactly and not grow with the window.
        win.w.resize(1100, 600);
        QApplication::processEvents();
        EXPECT_EQ(win.w.ReportStyle.box->parentWidget()->width(), 190);
        EXPECT_EQ(win.w.SortFieldList->parentWidget()->height(), 120);
        EXPECT_EQ(win.w.FieldList->parentWidget()->parentWidget()->width(), 230);
        // Closing comes before the end of the block destroys the window, so the values read
        // afterwards are those left behind by a finished window.
        win.w.CloseBtn->click();
    }
    // What the window was left with is what it stores.
    EXPECT_EQ(p.registry.readInteger(key, QStringLiteral("ReportStyle.Width")), 190);
    EXPECT_EQ(p.registry.readInteger(key, QStringLiteral("PanelSort.Width")), 230);
    EXPECT_EQ(p.registry.readInteger(key, QStringLiteral("PanelSortBottom.Height")), 120);
}

// ---- the transfer into a new mass-mailing list -------------------------------------------------

namespace {

struct Mailing : People
{
    // The mailing database is a new file in the fixture's own directory and starts without tables,
    // so every table a test finds there was made by a transfer.
    Mailing() { ctx.dbMM.create(dir.file(QStringLiteral("mm.abs")), 4096); }

    // Every record of the list in number order, each as "column=value" for the columns asked.
    QList<QVariantMap> list(const QString &name)
    {
        // The name is quoted because a list may be called anything the user types, for example "No
        // golfers" with its space.
        db::Query q(ctx.dbMM, QStringLiteral("SELECT * FROM %1 ORDER BY ClientID").arg(db::quoteIdentifier(name)));
        q.open();
        QList<QVariantMap> rows;
        for (q.first(); !q.eof(); q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row.insert(q.fieldDef(i).name, q.field(i).value());
            rows << row;
        }
        return rows;
    }
};

// Clicks Cancel of the transfer's window once `rows` rows were stepped to.
void cancelAfter(db::DataSet &rows, int count)
{
    // The counter is shared because the handler outlives this function and may be copied. The
    // equality test lets Cancel be clicked at one step only. The button is looked up at that
    // moment, since the transfer creates its window itself and gives no access to it.
    auto seen = std::make_shared<int>(0);
    rows.afterScroll = [seen, count](db::DataSet &) {
        if (++*seen != count)
            return;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<TPrintAbortDlg *>(top); dlg && dlg->isVisible())
                dlg->CancelBtn->click();
    };
}

} // namespace

TEST(MassMailingTransfer, FilteredResultBecomesAListWithEachPersonsMailingAddressAndKey)
{
    Mailing p;
    testsupport::ScriptedMessages msgs;
    Window win(p);
    win.open(0);
    win.w.ProcessBtn->click();
    // The answer is queued before the click, because the transfer asks for the name while the
    // click is still running.
    msgs.answerNextInput(QStringLiteral("Everyone"));
    win.w.TransferBtn->click();
    EXPECT_TRUE(win.w.TransferBtn->isEnabled());
    ASSERT_EQ(msgs.inputsShown().size(), 1);
    EXPECT_EQ(msgs.inputsShown().at(0).caption, QStringLiteral("Table Name"));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("4 record(s) copied to the mass mailing list \"Everyone\"."));

    const QList<QVariantMap> rows = p.list(QStringLiteral("Everyone"));
    ASSERT_EQ(rows.size(), 4);
    const auto at = [&rows](int i, const char *column) { return rows.at(i).value(QString::fromLatin1(column)); };
    // Numbered by the list, the person's key in the comments.
    QStringList keys;
    // The list numbers its records from 1 and does not reuse the client number, which could
    // repeat: Ann and Bob are both client 1. The original key survives in the comments. The keys
    // are sorted before comparing, so the order of copying is left open.
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(at(i, "ClientID").toInt(), i + 1);
        keys << at(i, "Comments").toString();
    }
    keys.sort();
    EXPECT_EQ(keys, (QStringList {"ID:1,0", "ID:1,1", "ID:2,0", "ID:3,0"}));
    // Finds a record by its key because its position in the list is not fixed. An unknown key
    // gives an empty map, whose values are all null.
    const auto recordOf = [&](const char *key) {
        for (const QVariantMap &r : rows)
            if (r.value(QStringLiteral("Comments")).toString() == QLatin1String(key))
                return r;
        return QVariantMap();
    };
    // The client: its alternate address, its company since it wants it on mail, every column.
    const QVariantMap ann = recordOf("ID:1,0");
    // The two code columns agree with Soundex. Lee has no coded letter after the L and is filled
    // up to L000; Lee Farms gives L, then F=1, R=6, M=5, and stops at L165. The address is the
    // alternate one as a whole, with its own city, ZIP code and plus four.
    const QVariantMap expectedAnn {
        {"LastName", "Lee"},         {"FirstName", "Ann"},          {"MI", "Q"},
        {"NameMetaCode", "L000"},    {"Company", "Lee Farms"},      {"CompanyMetaCode", "L165"},
        {"Address1", "PO Box 9"},    {"Address2", ""},              {"City", "Piqua"},
        {"State", "OH"},             {"ZipCode", "45356"},          {"PlusFour", "1234"},
        {"PhoneHome", "555-0101"},   {"PhoneOffice", "555-0102"},   {"PhoneFax", "555-0199"},
        {"Email", "ann@lee.example"}, {"DOB", d("1958-03-20")},     {"SSN", "111-22-3333"},
        {"Tag", "GOLF,VIP"},         {"Greeting", "Ann"},           {"Title", "Dr."},
    };
    // Values are compared as text, so a null and an empty column count as equal, as for Address2.
    for (auto it = expectedAnn.begin(); it != expectedAnn.end(); ++it)
        EXPECT_EQ(ann.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    EXPECT_TRUE(ann.value(QStringLiteral("AppIssDate")).isNull());
    // The dependent: the household's main address whatever it asks for, no company since it did
    // not ask for it on mail.
    const QVariantMap bob = recordOf("ID:1,1");
    EXPECT_EQ(bob.value(QStringLiteral("Address1")).toString(), QStringLiteral("1 Oak St"));
    EXPECT_EQ(bob.value(QStringLiteral("City")).toString(), QStringLiteral("Troy"));
    EXPECT_EQ(bob.value(QStringLiteral("Company")).toString(), QString());
    // The code belongs to the company as copied, so without a company it has to be empty as well.
    EXPECT_EQ(bob.value(QStringLiteral("CompanyMetaCode")).toString(), QString());
    // No birth date (the zero date) stays empty.
    EXPECT_TRUE(recordOf("ID:3,0").value(QStringLiteral("DOB")).isNull());
    EXPECT_EQ(recordOf("ID:2,0").value(QStringLiteral("Address2")).toString(), QStringLiteral("Suite 5"));

    // The filter as it stands: without those tagged GOLF, two persons.
    win.w.ExcludeTag->setText(QStringLiteral("GOLF"));
    msgs.answerNextInput(QStringLiteral("No golfers"));
    win.w.TransferBtn->click();
    QStringList names;
    for (const QVariantMap &r : p.list(QStringLiteral("No golfers")))
        names << r.value(QStringLiteral("FirstName")).toString();
    names.sort();
    EXPECT_EQ(names, (QStringList {"Cy", "Di"}));
}

TEST(MassMailingTransfer, RefusedNamesCreateNothing)
{
    Mailing p;
    testsupport::ScriptedMessages msgs;
    Window win(p);
    win.open(0);
    win.w.ProcessBtn->click();

    // Cancel at the name.
    msgs.answerNextInput(std::nullopt);
    win.w.TransferBtn->click();
    EXPECT_TRUE(p.ctx.dbMM.tableNames().isEmpty());
    EXPECT_EQ(msgs.count(), 0);

    // An empty name and one of 256 characters are refused and the name asked again.
    msgs.answerNextInput(QString());
    msgs.answerNextInput(QString(256, QLatin1Char('x')));
    msgs.answerNextInput(QStringLiteral("Mine"));
    // One click uses up all three answers. The message that follows the two refusals reports the
    // copy, so only the first two texts are compared.
    win.w.TransferBtn->click();
    EXPECT_EQ(msgs.texts().mid(0, 2), (QStringList {"Invalid Table Name", "Invalid Table Name"}));
    EXPECT_EQ(p.ctx.dbMM.tableNames(), QStringList {"Mine"});
    EXPECT_EQ(p.list(QStringLiteral("Mine")).size(), 4);

    // A name that is a list already: the database says so and the list keeps its rows.
    msgs.clear();
    // One answer is enough: a name that is already taken ends the transfer and is not asked for
    // again.
    msgs.answerNextInput(QStringLiteral("Mine"));
    win.w.TransferBtn->click();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("already exists"))) << msgs.lastText().toStdString();
    EXPECT_EQ(p.list(QStringLiteral("Mine")).size(), 4);
    EXPECT_TRUE(win.w.TransferBtn->isEnabled());
}

TEST(MassMailingTransfer, CancelMidwayLeavesNoList)
{
    Mailing p;
    testsupport::ScriptedMessages msgs;
    Window win(p);
    win.open(0);
    win.w.ProcessBtn->click();
    const QList<qint64> records = win.w.passingRecords();
    ASSERT_EQ(records.size(), 4);
    // Set after passingRecords(), so that any rows it steps through are not counted. Cancel then
    // comes at the second step, with part of the four records still to do.
    cancelAfter(win.w.qResultSet, 2);
    msgs.answerNextInput(QStringLiteral("Half"));
    // The function is called directly because the button does not hand back the outcome and the
    // number copied, which are checked here.
    const TransferResult cancelled =
        TransferResultToMassMailing(p.ctx, &win.w, QStringLiteral("Client List"), false, win.w.qResultSet, records);
    EXPECT_EQ(cancelled.outcome, TransferOutcome::Cancelled);
    // Nothing counts as copied after a cancel, whatever had been written by then, and the new
    // table has to be gone too.
    EXPECT_EQ(cancelled.copied, 0);
    EXPECT_FALSE(p.ctx.dbMM.tableNames().contains(QStringLiteral("Half")));

    // The name is free again, and a whole run fills it.
    win.w.qResultSet.afterScroll = nullptr;
    msgs.answerNextInput(QStringLiteral("Half"));
    const TransferResult whole =
        TransferResultToMassMailing(p.ctx, &win.w, QStringLiteral("Client List"), false, win.w.qResultSet, records);
    EXPECT_EQ(whole.outcome, TransferOutcome::Copied);
    EXPECT_EQ(whole.copied, 4);
    EXPECT_EQ(p.list(QStringLiteral("Half")).size(), 4);
    // The function reports success through its result alone. The "copied" message of the other
    // tests is shown by the window.
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(MassMailingTransfer, ProductRowsCopyOneRecordEachWithTheClientsCompany)
{
    Mailing p;
    testsupport::ScriptedMessages msgs;
    // Three products of one client, each row with the product's company beside the client's.
    db::Query rows(p.ctx.dbPELK,
                   QStringLiteral("SELECT l.*, 'Product Co' AS Company, l.Company AS Company_1 FROM LCLIENT l, "
                                  "(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) WHERE l.ClientID = 1 AND "
                                  "l.DependentID = 0"));
    rows.open();
    msgs.answerNextInput(QStringLiteral("Products"));
    // The flag is true for product rows, where the client's company has to be taken from
    // Company_1. The rows to copy are given by number, counted from 1. No window is passed as
    // parent.
    const TransferResult result =
        TransferResultToMassMailing(p.ctx, nullptr, QStringLiteral(" Agent Production"), true, rows, {1, 2, 3});
    EXPECT_EQ(result.outcome, TransferOutcome::Copied);
    const QList<QVariantMap> list = p.list(QStringLiteral("Products"));
    ASSERT_EQ(list.size(), 3);
    // The same person appears three times: the transfer makes one record for each row and does not
    // merge equal keys.
    for (const QVariantMap &r : list) {
        EXPECT_EQ(r.value(QStringLiteral("Company")).toString(), QStringLiteral("Lee Farms"));
        EXPECT_EQ(r.value(QStringLiteral("Comments")).toString(), QStringLiteral("ID:1,0"));
    }
}

TEST(MassMailingTransfer, WindowIgnoresProcessAndCloseWhileItCopies)
{
    Mailing p;
    testsupport::ScriptedMessages msgs;
    Window win(p);
    win.open(0);
    win.w.ProcessBtn->click();
    // While the copy runs (its window up), the user presses Process, Print and Close.
    auto pressed = std::make_shared<bool>(false);
    // Runs inside the copy, at each row stepped to, and waits until the transfer's window is up.
    // The flag is set before the clicks, so a step caused by one of them could not press the
    // buttons again.
    win.w.qResultSet.afterScroll = [&win, pressed](db::DataSet &) {
        if (*pressed)
            return;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dlg = qobject_cast<TPrintAbortDlg *>(top); dlg && dlg->isVisible()) {
                *pressed = true;
                win.w.ProcessBtn->click();
                win.w.PrintBtn->click();
                win.w.CloseBtn->click();
            }
    };
    msgs.answerNextInput(QStringLiteral("Busy"));
    win.w.TransferBtn->click();
    // The handler refers to `win` and is removed as soon as the copy is over, so that later steps
    // through the rows do not run it.
    win.w.qResultSet.afterScroll = nullptr;
    EXPECT_TRUE(*pressed);
    // Four records show that Process did not replace the rows being copied. The checks below cover
    // the other two buttons: the window is still open, and no print job was made.
    EXPECT_EQ(p.list(QStringLiteral("Busy")).size(), 4);
    EXPECT_TRUE(win.w.isVisible());
    EXPECT_EQ(win.w.lastJob(), nullptr);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("4 record(s) copied to the mass mailing list \"Busy\"."));
    EXPECT_TRUE(win.w.qResultSet.isActive());
}
