/*
 * Exercises the group report from its text rules up to the printed PDF. The first two tests call
 * the rule functions on a GroupMember held in memory; the others fill LCLIENT through Group, hand
 * its context to a TfmRptGroup and read the text back out of the file it printed. The rows must be
 * in place before the print, and a GroupWindow must be declared after the Group whose context and
 * directory it uses. The expected totals are counted from the people Group adds, so a new person
 * there changes them.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "reports/fmrptgroup.h"
#include "reports/tests/commissiondata.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reports;

namespace {

// A group client (an employer) with four employees, one of them inactive, and another client.
struct Group : reportstest::CommissionData
{
    Group()
    {
        person(3, 0, "ACME CORP", "A", "", "", {{"ZipCode", "10001"}, {"PlusFour", "0042"}, {"City", "New York"},
                                                  {"State", "NY"}});
        // Joe has both tags, a real birthdate and a ZIP without PlusFour, so his row covers the
        // tag match, the date format and the plain ZIP.
        person(3, 1, "BAKER JOE", "A", "0", "SALES,MGR", {{"ZipCode", "10002"}, {"DOB", QDate(1980, 2, 3)}});
        // Amy's birthdate has to print as nothing, which is checked by looking for 1899 in the
        // text. With one tag of two she also has to drop out of the tagged census.
        person(3, 2, "ADAMS AMY", "A", "1", "SALES", {{"DOB", QDate(1899, 12, 30)}});
        // The same tags as Joe's in another order and letter case; the tagged census must still
        // list Cal.
        person(3, 3, "CRUZ CAL", "A", "2", "mgr,sales", {});
        // Dan and Oli carry both tags as well, so only the status and the client number can keep
        // them out of a tagged run.
        person(3, 4, "DOE DAN", "I", "0", "SALES,MGR", {});
        person(4, 0, "OTHER OLI", "A", "", "SALES,MGR", {});
    }

    void person(int client, int dependent, const char *searchName, const char *status, const char *smoker,
                const char *tag, const QVariantMap &more)
    {
        // The named arguments go in after the copy, so they win over an entry of the same name in
        // more.
        QVariantMap row = more;
        row.insert(QStringLiteral("ClientID"), client);
        row.insert(QStringLiteral("DependentID"), dependent);
        row.insert(QStringLiteral("SearchName"), QString::fromLatin1(searchName));
        row.insert(QStringLiteral("Status"), QString::fromLatin1(status));
        row.insert(QStringLiteral("StateCode"), QString::fromLatin1(smoker));
        row.insert(QStringLiteral("Tag"), QString::fromLatin1(tag));
        addRow(QStringLiteral("LCLIENT"), row);
    }
};

struct GroupWindow
{
    explicit GroupWindow(Group &g) : w(g.ctx)
    {
        w.ClientID = 3;
        // Both dialogs are off because print() reads the file as soon as the click returns, with
        // nobody there to answer a dialog.
        w.PrintOutput.showSetupDialog = false;
        w.PrintOutput.showStatus = false;
        w.PrintOutput.destination = report::Destination::File;
        w.PrintOutput.fileName = g.dir.file(QStringLiteral("group.pdf"));
    }

    QString print()
    {
        // Each call writes to the same file name, so a test that prints twice has to keep the
        // first text in its own variable.
        w.PrintBtn->click();
        return reportstest::pdfText(w.PrintOutput.fileName);
    }

    TfmRptGroup w;
};

} // namespace

TEST(GroupReports, SmokerAndAddressTexts)
{
    // The cases fit a rule that looks at the first character alone: "09" begins with 0 and gives
    // No, while " 1" begins with a blank and gives nothing.
    const struct
    {
        const char *code;
        const char *text;
    } smokers[] = {{"0", "No"}, {"1", "Yes"}, {"2", "???"}, {"09", "No"}, {"3", ""}, {"", ""}, {" 1", ""}};
    for (const auto &c : smokers)
        EXPECT_EQ(SmokerText(QString::fromLatin1(c.code)), QString::fromLatin1(c.text)) << c.code;
    GroupMember m;
    m.City = QStringLiteral("Troy");
    m.State = QStringLiteral("OH");
    m.ZipCode = QStringLiteral("45373");
    EXPECT_EQ(CityStateZip(m), QStringLiteral("Troy OH 45373"));
    m.PlusFour = QStringLiteral("1234");
    EXPECT_EQ(CityStateZip(m), QStringLiteral("Troy OH 45373-1234"));
}

TEST(GroupReports, TagTextListsOnlyMembersWithEveryTag)
{
    GroupMember m;
    // A number other than 0 makes this an employee; row 0 is the group itself, which the last two
    // checks treat apart.
    m.DependentID = 1;
    const struct
    {
        const char *typed;
        const char *tags;
        bool prints;
    } cases[] = {
        {"", "", true},
        {"SALES", "SALES,MGR", true},
        {"SALES,MGR", "mgr,sales", true},   // letter case does not matter
        {"SALES,MGR", "SALES", false},
        {"SALES", "", false},                // no tags never match a tag text
        {"SALES, MGR", "SALES,MGR", false},  // the blank belongs to the entry
        {"SALES, MGR", "SALES, MGR", true},
        {"SALES,,", "SALES", true},          // empty entries are dropped
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " / " << c.tags);
        m.Tag = QString::fromLatin1(c.tags);
        EXPECT_EQ(GroupRowPrints(m, GroupReportType::NameAddress, QString::fromLatin1(c.typed)), c.prints);
    }
    // No tag text is given here, so the report type alone decides whether the group's own row
    // prints.
    m.DependentID = 0;
    EXPECT_TRUE(GroupRowPrints(m, GroupReportType::NameAddress, {}));
    EXPECT_FALSE(GroupRowPrints(m, GroupReportType::Census, {}));
}

TEST(GroupReportsWindow, NameAddressListsTheGroupAmongItsEmployeesWithATotal)
{
    Group g;
    testsupport::ScriptedMessages msgs;
    GroupWindow gw(g);
    EXPECT_EQ(gw.w.windowTitle(), QStringLiteral("Group Reports"));
    EXPECT_TRUE(gw.w.ViewBtn->isDefault());
    EXPECT_TRUE(gw.w.ExcludeInactive1->isChecked());
    const QString text = gw.print();
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(gw.w.lastJob()->document().paperSize, QSizeF(11, 8.5));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Gives the index of the first line that contains the text, or -1 when there is none.
    const auto lineOf = [&lines](const QString &part) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(part))
                return i;
        return -1;
    };
    EXPECT_GE(lineOf(QStringLiteral("Group Report - Name And Address")), 0) << text.toStdString();
    EXPECT_GE(lineOf(QStringLiteral("Name Address 1 Address 2 City ST ZIP Telephone # Type Birthdate")), 0)
        << text.toStdString();
    // In search-name order, the group's own row among them; the inactive employee and the other
    // client's row left out.
    const int acme = lineOf(QStringLiteral("ACME CORP New York NY 10001-0042"));
    // This check anchors the order checks below: with acme at 0 or more, a name that was not
    // printed yields -1 and breaks the chain.
    EXPECT_GE(acme, 0);
    EXPECT_LT(acme, lineOf(QStringLiteral("ADAMS AMY")));
    EXPECT_LT(lineOf(QStringLiteral("ADAMS AMY")), lineOf(QStringLiteral("BAKER JOE")));
    EXPECT_LT(lineOf(QStringLiteral("BAKER JOE")), lineOf(QStringLiteral("CRUZ CAL")));
    EXPECT_EQ(lineOf(QStringLiteral("DOE DAN")), -1);
    EXPECT_EQ(lineOf(QStringLiteral("OTHER OLI")), -1);
    EXPECT_GE(lineOf(QStringLiteral("10002 2/3/1980")), 0) << text.toStdString();   // no hyphen without an extension
    EXPECT_FALSE(text.contains(QStringLiteral("1899")));
    // Four is the group's own row plus Amy, Joe and Cal.
    EXPECT_GE(lineOf(QStringLiteral("TOTAL: 4")), 0);
    EXPECT_EQ(gw.w.GroupName, QStringLiteral("ACME CORP"));
    // The group's own row prints in bold.
    const report::Page &page = gw.w.lastJob()->document().pages.at(0);
    // ASSERT, because the next line dereferences the result of the same search.
    ASSERT_NE(page.find(QStringLiteral("ACME CORP")), nullptr);
    EXPECT_TRUE(page.find(QStringLiteral("ACME CORP"))->font.bold);
    EXPECT_FALSE(page.find(QStringLiteral("BAKER JOE"))->font.bold);
}

TEST(GroupReportsWindow, CensusLeavesOutTheGroupAndCountsOnlyEmployees)
{
    Group g;
    testsupport::ScriptedMessages msgs;
    GroupWindow gw(g);
    gw.w.ReportType.items.at(1)->click();
    const QString text = gw.print();
    EXPECT_EQ(gw.w.lastJob()->document().paperSize, QSizeF(8.5, 11));
    for (const char *expected : {"Group Report - Census", "ACME CORP", "Name Birthdate Profile Gender Zip Code Relationship Smoker",
                                 "BAKER JOE 2/3/1980", "No", "Yes", "???", "TOTAL: 3"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    // The group's name is the header's only mention of it.
    EXPECT_EQ(text.count(QStringLiteral("ACME CORP")), 1);

    // Tags: only members carrying both.
    gw.w.IncludeTags->setText(QStringLiteral("SALES,MGR"));
    // Joe and Cal remain; Dan has both tags too but is inactive, so the total is 2.
    const QString tagged = gw.print();
    EXPECT_TRUE(tagged.contains(QStringLiteral("BAKER JOE")));
    EXPECT_TRUE(tagged.contains(QStringLiteral("CRUZ CAL")));
    EXPECT_FALSE(tagged.contains(QStringLiteral("ADAMS AMY")));
    EXPECT_TRUE(tagged.contains(QStringLiteral("TOTAL: 2")));
}

TEST(GroupReportsWindow, InactiveGroupClientLeavesTheGroupNameBlank)
{
    Group g;
    // The group's own row becomes inactive, so the default exclusion removes it and leaves Amy,
    // Joe and Cal.
    g.pelk().execute(QStringLiteral("UPDATE LCLIENT SET Status = 'I' WHERE ClientID = 3 AND DependentID = 0"));
    testsupport::ScriptedMessages msgs;
    GroupWindow gw(g);
    const QString text = gw.print();
    EXPECT_EQ(gw.w.GroupName, QString());
    EXPECT_FALSE(text.contains(QStringLiteral("ACME CORP")));
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL: 3")));
    // With the exclusion off, the group's row and Dan come back: 3 + 2 = 5.
    gw.w.ExcludeInactive1->setChecked(false);
    EXPECT_TRUE(gw.print().contains(QStringLiteral("TOTAL: 5")));
}

TEST(GroupReportsWindow, ColumnHeadingRepeatsOnEveryPage)
{
    Group g;
    // Numbers 10 to 129 add 120 employees to the 4 active rows, hence the 124 on the last page.
    // The number is padded to three digits so that search-name order is also number order.
    for (int i = 10; i < 130; ++i)
        g.person(3, i, QStringLiteral("EMPLOYEE %1").arg(i, 3, 10, QLatin1Char('0')).toLatin1().constData(), "A", "0",
                 "", {});
    testsupport::ScriptedMessages msgs;
    GroupWindow gw(g);
    // Pages are told apart by the form feed. The text must not end in one, or the last piece would
    // be empty and fail the checks below.
    const QStringList pages = gw.print().split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Page %1").arg(i + 1)));
        EXPECT_TRUE(pages.at(i).contains(QStringLiteral("ACME CORP")));
        EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Name Address 1 Address 2 City ST ZIP")));
    }
    EXPECT_TRUE(pages.last().contains(QStringLiteral("TOTAL: 124")));
}
