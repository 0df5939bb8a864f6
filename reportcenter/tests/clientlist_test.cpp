// The client list: conditions and sort fields become one query whose column names come only from
// the fixed lists (kept lines naming anything else are dropped), the tag rule, and the two layouts
// of CReport.rav read back as printed text.

#include <stdexcept>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "platform/ui/formstorage.h"
#include "reportcenter/clientlist.h"
#include "reportcenter/reportcenterglobals.h"
#include "reportcenter/tests/rctesting.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/screenshot.h"

using namespace reportcenter;

namespace {

// Five clients and a dependent, in this order in the table.
struct People : rctest::Databases
{
    People()
    {
        // The globals are set up on the base's temporary folder before a test builds a query or a
        // window, so each People works on a folder of its own.
        initialiseGlobals(dir.path(), dir.file(QStringLiteral("private")));
        // The six rows are picked so that single choices split them. Lee Ann and Adams Cy carry
        // the same two tags in different case and order, O'Brien Dee has an apostrophe and double
        // quotes in the last name and no tag, and Lee Kid shares client number 1 with Lee Ann and
        // differs by the dependent number. Changing one value here shifts the expected lists of
        // several tests.
        person(1, 0, "Lee Ann", "Ann", "Lee", "Dayton", "OH", "45402", "VIP,GOLD");
        person(2, 0, "Lee Bob", "Bob", "Lee", "Columbus", "OH", "43004", "VIP");
        person(3, 0, "Adams Cy", "Cy", "Adams", "Dayton", "KY", "41001", "gold,vip");
        person(4, 0, "O'Brien Dee", "Dee", "O'Brien \"Bo\"", "Dayton", "OH", "45402", "");
        person(5, 0, "Zorn Eve", "Eve", "Zorn", "Akron", "OH", "44301", "GOLD");
        person(1, 1, "Lee Kid", "Kid", "Lee", "Dayton", "OH", "45402", "");
    }
    // The destructor body runs before the members of the base are destroyed, so the globals are
    // cleared while the folder and the databases still exist.
    ~People() { clearGlobals(); }

    // The address and phones are worked out from the numbers, so a printed line can be traced to
    // its person: client 4 gets 40 Main St and 937-555-1004, dependent 1-1 gets 11 Main St. The
    // dependent number is not part of the phones, so Lee Kid has the same ones as Lee Ann.
    void person(int id, int dep, const char *search, const char *first, const char *last, const char *city,
                const char *state, const char *zip, const char *tag)
    {
        addPerson(id, dep, QString::fromUtf8(search),
                  {{QStringLiteral("FirstName"), QString::fromUtf8(first)},
                   {QStringLiteral("LastName"), QString::fromUtf8(last)},
                   {QStringLiteral("Address1"), QStringLiteral("%1 Main St").arg(id * 10 + dep)},
                   {QStringLiteral("City"), QString::fromUtf8(city)},
                   {QStringLiteral("State"), QString::fromUtf8(state)},
                   {QStringLiteral("ZipCode"), QString::fromUtf8(zip)},
                   {QStringLiteral("PreferredPhone"), QStringLiteral("937-555-%1").arg(1000 + id)},
                   {QStringLiteral("Home"), QStringLiteral("937-555-%1").arg(2000 + id)},
                   {QStringLiteral("AgentName"), QStringLiteral("Rep A")},
                   {QStringLiteral("Tag"), QString::fromUtf8(tag)}});
    }

    // The search names of the rows the choices give, in their order, after the tag rule.
    QStringList rows(const QList<ClientListCondition> &conditions, const QStringList &sort, bool descending,
                     const QString &include = {}, const QString &exclude = {})
    {
        // The builder gives only the SQL and its bound values. The tags are no part of it and are
        // tested below on each row that comes back.
        const ClientListSql q = BuildMainQuery(conditions, sort, descending);
        db::Query query(ctx.dbPELK, q.sql);
        query.setParams(q.params);
        QStringList names;
        query.forEachRow([&] {
            // Filtering while the rows are read keeps the order of the query, so the sort and the
            // tag rule can be checked by one expected list.
            if (clientPassesTags(include, exclude, query.field(QStringLiteral("Tag")).asString()))
                names << query.field(QStringLiteral("SearchName")).asString();
        });
        return names;
    }
};

// The sign is the one written in the SQL, such as "=", and not the wording of the combo box, such
// as "Equals". The value goes through UTF-8 and is kept as typed, quotes included.
ClientListCondition where(const char *field, const char *sign, const char *value)
{
    return {QString::fromLatin1(field), QString::fromLatin1(sign), QString::fromUtf8(value)};
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromUtf8(n);
    return out;
}

TEST(ClientListBuilder, ChoicesGiveTheRowsInTheirOrder)
{
    // One set of people serves every case, because the cases only read.
    People db;
    // Some results worked out: ZipCode > "44301" leaves out Zorn Eve, whose code is exactly that,
    // so the sign is strict. Client numbers and dependents of the Lees from greatest to least give
    // 2-0, 1-1, 1-0. Including VIP finds Ann, Bob and Cy, and excluding GOLD then takes away Ann
    // and Cy. With "VIP, GOLD" the second item begins with a space and equals no tag, so nobody
    // passes.
    const struct
    {
        const char *name;
        // An empty list means no condition at all, but a condition with an empty value still
        // counts: City = "" finds nobody, since all six people have a city.
        QList<ClientListCondition> conditions;
        QStringList sort;
        // One direction serves the whole sort; there is none for a single field.
        bool descending;
        // Both hold tags parted by commas, and an empty text switches its rule off. A person must
        // have all the included tags to be listed, and all the excluded tags to be left out, so
        // Lee Bob with VIP alone survives an exclusion of "VIP,GOLD".
        QString include, exclude;
        QStringList expected;
    } cases[] = {
        {"nothing chosen: every person in the table's order", {}, {}, false, {}, {},
         names({"Lee Ann", "Lee Bob", "Adams Cy", "O'Brien Dee", "Zorn Eve", "Lee Kid"})},
        {"two conditions must both hold", {where("State", "=", "OH"), where("City", "=", "Dayton")}, {}, false, {}, {},
         names({"Lee Ann", "O'Brien Dee", "Lee Kid"})},
        {"a value with quote and apostrophe matches as typed", {where("LastName", "=", "O'Brien \"Bo\"")}, {}, false,
         {}, {}, names({"O'Brien Dee"})},
        {"greater than compares as text", {where("ZipCode", ">", "44301")}, {}, false, {}, {},
         names({"Lee Ann", "O'Brien Dee", "Lee Kid"})},
        {"less than", {where("ZipCode", "<", "43004")}, {}, false, {}, {}, names({"Adams Cy"})},
        {"an empty value", {where("City", "=", "")}, {}, false, {}, {}, {}},
        {"least to greatest on two fields", {}, {"LastName", "FirstName"}, false, {}, {},
         names({"Adams Cy", "Lee Ann", "Lee Bob", "Lee Kid", "O'Brien Dee", "Zorn Eve"})},
        {"greatest to least turns every sort field", {}, {"LastName", "FirstName"}, true, {}, {},
         names({"Zorn Eve", "O'Brien Dee", "Lee Kid", "Lee Bob", "Lee Ann", "Adams Cy"})},
        {"numbers sort as numbers", {where("LastName", "=", "Lee")}, {"ClientID", "DependentID"}, true, {}, {},
         names({"Lee Bob", "Lee Kid", "Lee Ann"})},
        {"include needs every tag, in any case", {}, {}, false, "VIP,GOLD", {}, names({"Lee Ann", "Adams Cy"})},
        {"exclude leaves out only those with every tag", {}, {}, false, {}, "VIP,GOLD",
         names({"Lee Bob", "O'Brien Dee", "Zorn Eve", "Lee Kid"})},
        {"include and exclude together", {}, {}, false, "VIP", "GOLD", names({"Lee Bob"})},
        {"empty items are dropped", {}, {}, false, ",,VIP,,", {}, names({"Lee Ann", "Lee Bob", "Adams Cy"})},
        {"tags are not trimmed", {}, {}, false, "VIP, GOLD", {}, {}},
        {"conditions, tags and sort at once", {where("State", "=", "OH")}, {"FirstName"}, true, "GOLD", {},
         names({"Zorn Eve", "Lee Ann"})},
    };
    for (const auto &c : cases) {
        // The case's name is added to a failure message, since every case fails on the same line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.rows(c.conditions, c.sort, c.descending, c.include, c.exclude), c.expected);
    }
}

TEST(ClientListBuilder, ValuesAreBoundAndOnlyListedColumnsReachTheSql)
{
    // The City value would change the meaning of the statement if it were pasted into it. It must
    // turn up only among the parameters, while the SQL holds the placeholder P1 in its place.
    // Placeholders are numbered in the order of the conditions.
    const ClientListSql q =
        BuildMainQuery({where("City", "=", "x' OR '1'='1"), where("State", "<", "Z")}, {"LastName", "ClientID"}, false);
    // The whole statement is compared, so the direction written after each sort field and the
    // single AND between conditions are fixed too.
    EXPECT_EQ(q.sql, "SELECT * FROM LCLIENT WHERE City = :P1 AND State < :P2 ORDER BY LastName ASC, ClientID ASC");
    EXPECT_EQ(q.params.value(QStringLiteral("P1")).toString(), "x' OR '1'='1");
    // Without sort fields the descending choice adds nothing: there is no ORDER BY, and the text
    // ends in the space after the table name.
    EXPECT_EQ(BuildMainQuery({}, {}, true).sql, "SELECT * FROM LCLIENT ");

    // The builder throws on a column outside its list instead of skipping the condition. A skipped
    // condition would print more people than were asked for.
    EXPECT_THROW(BuildMainQuery({where("SSN", "=", "1")}, {}, false), std::invalid_argument);
    // City is a listed column here, so it is the sign alone that is refused.
    EXPECT_THROW(BuildMainQuery({where("City", "LIKE", "1")}, {}, false), std::invalid_argument);
    EXPECT_THROW(BuildMainQuery({}, {"SSN"}, false), std::invalid_argument);
    // DependentID sorts but is no condition.
    EXPECT_THROW(BuildMainQuery({where("DependentID", "=", "1")}, {}, false), std::invalid_argument);
}

TEST(ClientListBuilder, KeptLinesAreReadBackThroughTheFixedLists)
{
    const struct
    {
        const char *line;
        // No value means that the line is dropped.
        std::optional<ClientListCondition> expected;
    } conditions[] = {
        {"City = \"Dayton\"", where("City", "=", "Dayton")},
        {"ZipCode > \"45000\"", where("ZipCode", ">", "45000")},
        {"LastName < \"\"", where("LastName", "<", "")},
        {"LastName = \"O'Brien \"Bo\"\"", where("LastName", "=", "O'Brien \"Bo\"")},
        {"SSN = \"123\"", std::nullopt},
        {"city = \"Dayton\"", std::nullopt},
        {"City LIKE \"%\"", std::nullopt},
        {"City<>1 OR 1=1 = \"x\"", std::nullopt},
        {"City = Dayton", std::nullopt},
        {"City", std::nullopt},
        {"", std::nullopt},
    };
    // The value is what stands between the first quote after the sign and the last quote of the
    // line, so the quotes inside O'Brien "Bo" need no escaping. The column must match in full and
    // in letter case: "city" is refused, and so is a longer expression that merely begins with
    // City. A value without quotes is refused as well.
    for (const auto &c : conditions) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(conditionFromText(QString::fromUtf8(c.line)), c.expected);
        if (c.expected) {
            // An accepted line must come out again exactly as it went in, because this text is
            // both what the list box shows and what is kept for the next opening.
            EXPECT_EQ(conditionText(*c.expected), QString::fromUtf8(c.line));
        }
    }
    EXPECT_EQ(sortFieldFromText(QStringLiteral("DependentID")), QStringLiteral("DependentID"));
    // The whole text has to be a listed name. "LastName DESC" and the line with a second statement
    // both begin with a valid column and are still refused.
    for (const char *bad : {"SSN", "LastName DESC", "lastname", "LastName; DELETE FROM LCLIENT", ""})
        EXPECT_FALSE(sortFieldFromText(QString::fromLatin1(bad))) << bad;
    // The wording of the combo box is turned into the SQL sign here. Unknown wording gives an
    // empty text and no exception.
    EXPECT_EQ(GetOperator(QStringLiteral("Greater Than")), ">");
    EXPECT_EQ(GetOperator(QStringLiteral("Contains")), "");
}

// The window over the people, printing into memory.
struct ClientListWindow : People
{
    // With the setup dialog and the status window off, a click on Print runs through without
    // waiting for anyone, and the memory destination leaves pages whose text can be read.
    ClientListWindow()
    {
        window.ReportOutput.showSetupDialog = false;
        window.ReportOutput.showStatus = false;
        window.ReportOutput.destination = report::Destination::Memory;
    }
    static void choose(QListWidget *list, const char *text)
    {
        // value(0) gives a null pointer when no item has this exact text, where first() on the
        // empty result would be an error.
        list->setCurrentItem(list->findItems(QString::fromLatin1(text), Qt::MatchExactly).value(0));
    }
    // The three controls are filled before the click, because the button takes the condition from
    // what they show at that moment. The operator is given in the wording of the combo box, such
    // as "Greater Than".
    void addCondition(const char *field, const char *op, const char *value)
    {
        choose(window.lstWhereOpts, field);
        window.cboQueryOpts->setCurrentText(QString::fromLatin1(op));
        window.txtClause->setText(QString::fromUtf8(value));
        window.SpeedButton2->click();
    }
    void addSort(const char *field)
    {
        choose(window.lstSortOpts, field);
        window.cmdAddSort->click();
    }
    // Prints with the present choices and gives one list of text lines for each page. The result
    // is empty when the print made no job, which is how a layout that cannot be used shows itself.
    QList<QStringList> printed()
    {
        window.cmdPrint->click();
        QList<QStringList> pages;
        if (window.lastJob())
            for (const report::Page &p : window.lastJob()->document().pages)
                pages << p.lines();
        return pages;
    }

    // Members are built in the order they are declared and destroyed in reverse. The message
    // script and the clock must stay above the window, so that they are in place while it is built
    // and outlast it.
    testsupport::ScriptedMessages msgs;
    // The printed heading carries the date, so the clock is held at 5 March 2024 and the tests can
    // expect 03/05/2024.
    os::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    TfrmCList window{ctx};
};

// Gives every item from top to bottom, selected or not.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

TEST(ClientListWindow, StartsWithTheFirstFieldsAndTheDefaultsAndBuildsItsListsFromTheControls)
{
    ClientListWindow t;
    EXPECT_EQ(t.window.windowTitle(), "Client List");
    EXPECT_EQ(t.window.lstSortOpts->currentItem()->text(), "AgentName");
    EXPECT_EQ(t.window.lstWhereOpts->currentItem()->text(), "AgentName");
    // The sort list has ClientID and DependentID in addition to the condition fields. The builder
    // refuses DependentID as a condition, so the two lists must not be made from one set of names.
    EXPECT_EQ(texts(t.window.lstSortOpts), names({"AgentName", "AgentNo", "City", "ClientID", "DependentID",
                                                  "FirstName", "LastName", "State", "ZipCode"}));
    EXPECT_EQ(texts(t.window.lstWhereOpts),
              names({"AgentName", "AgentNo", "City", "FirstName", "LastName", "State", "ZipCode"}));
    EXPECT_EQ(t.window.cboSortOrder->currentText(), "From Least to Greatest");
    EXPECT_EQ(t.window.cboQueryOpts->currentText(), "Equals");
    EXPECT_TRUE(t.window.chkSimpleList->isChecked());

    t.addSort("City");
    t.addSort("LastName");
    // Adding City a second time changes nothing; a field stands in the sort at most once and keeps
    // its first place.
    t.addSort("City");
    EXPECT_EQ(texts(t.window.lstSortStrings), names({"City", "LastName"}));
    t.window.SpeedButton1->click();   // nothing selected: nothing removed
    EXPECT_EQ(t.window.lstSortStrings->count(), 2);
    // Removing goes by the selected state of the items, so the test selects the item and does not
    // just make it current.
    t.window.lstSortStrings->item(0)->setSelected(true);
    t.window.SpeedButton1->click();
    EXPECT_EQ(texts(t.window.lstSortStrings), names({"LastName"}));

    t.addCondition("City", "Equals", "Dayton");
    // An empty value is accepted and becomes a condition with an empty pair of quotes.
    t.addCondition("ZipCode", "Greater Than", "");
    t.addCondition("LastName", "Less Than", "O'Brien \"Bo\"");
    EXPECT_EQ(texts(t.window.lstWhereStrings),
              names({"City = \"Dayton\"", "ZipCode > \"\"", "LastName < \"O'Brien \"Bo\"\""}));
    t.window.lstWhereStrings->item(1)->setSelected(true);
    t.window.SpeedButton3->click();
    // The conditions are read back from the lines that are left, in their order. The middle one is
    // gone, and the name with quotes inside has survived the way to text and back.
    EXPECT_EQ(t.window.conditions(), (QList<ClientListCondition>{where("City", "=", "Dayton"),
                                                                  where("LastName", "<", "O'Brien \"Bo\"")}));
}

TEST(ClientListWindow, SimpleListPrintsTheChosenPersonsWithHeadingsCountAndFooter)
{
    ClientListWindow t;
    // Ohio and Dayton leave Lee Ann, O'Brien Dee and Lee Kid. Excluding both tags, typed in lower
    // case, removes Lee Ann, and sorting from greatest to least puts O'Brien before Lee.
    t.addCondition("State", "Equals", "OH");
    t.addCondition("City", "Equals", "Dayton");
    t.addSort("LastName");
    t.addSort("FirstName");
    // The second entry is the order from greatest to least; the combo box starts on the other one.
    t.window.cboSortOrder->setCurrentIndex(1);
    t.window.txtExclude->setText(QStringLiteral("vip,gold"));
    const QList<QStringList> pages = t.printed();
    testsupport::shoot(t.window, QStringLiteral("client-list"));
    // The picture is made from the last job, so the printing has to come first.
    rctest::shootFirstPage(t.window.lastJob(), QStringLiteral("client-list-simple"));
    // A failed size check ends the test here, before at(0) would reach into an empty list.
    ASSERT_EQ(pages.size(), 1);
    // The whole page is compared from the heading to the count. The count is taken after the tag
    // rule, so it says 2 although three people meet the conditions.
    EXPECT_EQ(pages.at(0), names({"03/05/2024 Client List Page 1", "Name Client ID Address City, State and Zip Phone",
                                  "O'Brien Dee 4-0 40 Main St Dayton OH 45402 937-555-1004",
                                  "Lee Kid 1-1 11 Main St Dayton OH 45402 937-555-1001", "Persons listed: 2"}));
    EXPECT_TRUE(t.msgs.texts().isEmpty()) << t.msgs.texts().join('\n').toStdString();
}

TEST(ClientListWindow, ALongListRepeatsItsHeadingsOnEveryPageAndCountsEveryPerson)
{
    ClientListWindow t;
    // The numbers 10 to 84 add 75 people, which with the six of the fixture makes 81.
    for (int id = 10; id < 85; ++id)
        t.person(id, 0, QStringLiteral("Many %1").arg(id).toUtf8().constData(), "M", "Many", "Troy", "OH", "45373", "");
    const QList<QStringList> pages = t.printed();
    ASSERT_EQ(pages.size(), 2);
    int rows = 0;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages.at(i).value(0), QStringLiteral("03/05/2024 Client List Page %1").arg(i + 1));
        EXPECT_EQ(pages.at(i).value(1), "Name Client ID Address City, State and Zip Phone");
        // Each person's line has one address with " Main St " in it, and the headings and the
        // count have none, so the matching lines are the people on the page.
        rows += int(pages.at(i).filter(QStringLiteral(" Main St ")).size());
    }
    EXPECT_EQ(rows, 81);
    // The count stands only at the end and covers the whole list, not the people of the last page.
    EXPECT_EQ(pages.last().last(), "Persons listed: 81");
}

TEST(ClientListWindow, QuadrantStyleFillsFourCellsAPageWithEachPersonsDetails)
{
    ClientListWindow t;
    t.window.show();
    t.window.chkQuadrant->click();
    EXPECT_EQ(t.window.selectedReport(), "QuadReport");
    const QList<QStringList> pages = t.printed();
    rctest::shootFirstPage(t.window.lastJob(), QStringLiteral("client-list-quadrant"));
    // Six people at four to a page give one full page and one with two cells.
    ASSERT_EQ(pages.size(), 2);
    const QString first = pages.at(0).join('\n');
    const QString second = pages.at(1).join('\n');
    for (const char *cell : {"Lee Ann", "Lee Bob", "Adams Cy", "O'Brien Dee"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(cell))) << cell;
    EXPECT_TRUE(second.contains(QStringLiteral("Zorn Eve")));
    EXPECT_TRUE(second.contains(QStringLiteral("Lee Kid")));
    // The second page goes on with the fifth person and does not begin again with the first.
    EXPECT_FALSE(second.contains(QStringLiteral("Lee Ann")));
    // Two cells side by side share their lines.
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("Home: 937-555-2001 Home: 937-555-2002"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Tags: VIP,GOLD")));
    EXPECT_TRUE(first.contains(QStringLiteral("Client ID: 3-0")));

    // The two styles exclude each other, so going back to the simple list also changes the report
    // that will be printed.
    t.window.chkSimpleList->click();
    EXPECT_EQ(t.window.selectedReport(), "ClientList");
}

TEST(ClientListWindow, KeptListsComeBackAndLinesNamingOtherColumnsAreDropped)
{
    // All the windows of this test share one set of databases and globals, so what one window
    // keeps is there for the next.
    People db;
    {
        TfrmCList window(db.ctx);
        window.lstSortStrings->addItems({QStringLiteral("State"), QStringLiteral("ZipCode")});
        // The value has a quote in the middle, which must survive being kept and read again.
        window.lstWhereStrings->addItem(conditionText(where("City", "=", "Day\"ton")));
        // The first window is closed and destroyed before the second is built, so the second can
        // only know the lines from what was kept.
        window.close();
    }
    {
        TfrmCList window(db.ctx);
        EXPECT_EQ(texts(window.lstSortStrings), names({"State", "ZipCode"}));
        EXPECT_EQ(texts(window.lstWhereStrings), names({"City = \"Day\"ton\""}));
    }
    {
        // Lines changed outside the program.
        QWidget form;
        // The storage is opened under the same name as the window's, so the values written below
        // are the ones the next window reads.
        ui::FormStorage *s = ui::attachPlacement(&form, QStringLiteral("Client List"));
        ASSERT_TRUE(s);
        // A kept list is a count followed by items numbered from 0. Of these four lines only City
        // is a listed column, and as it comes twice, one is left.
        s->writeInteger(QStringLiteral("lstSortStrings.Count"), 4);
        s->writeString(QStringLiteral("lstSortStrings.Item0"), QStringLiteral("SSN"));
        s->writeString(QStringLiteral("lstSortStrings.Item1"), QStringLiteral("City"));
        s->writeString(QStringLiteral("lstSortStrings.Item2"), QStringLiteral("1; DROP TABLE LCLIENT"));
        s->writeString(QStringLiteral("lstSortStrings.Item3"), QStringLiteral("City"));
        s->writeInteger(QStringLiteral("lstWhereStrings.Count"), 3);
        s->writeString(QStringLiteral("lstWhereStrings.Item0"), QStringLiteral("SSN = \"1\""));
        // This line ends like a proper condition, but the text before its sign is not a column
        // name, so the whole line is dropped and not cut down to its valid part.
        s->writeString(QStringLiteral("lstWhereStrings.Item1"), QStringLiteral("1=1 OR City = \"x\""));
        s->writeString(QStringLiteral("lstWhereStrings.Item2"), QStringLiteral("State = \"OH\""));
    }
    testsupport::ScriptedMessages msgs;
    TfrmCList window(db.ctx);
    EXPECT_EQ(texts(window.lstSortStrings), names({"City"}));
    EXPECT_EQ(texts(window.lstWhereStrings), names({"State = \"OH\""}));
    // The same settings as in ClientListWindow, repeated because this window is built by hand
    // after the storage was changed.
    window.ReportOutput.showSetupDialog = false;
    window.ReportOutput.showStatus = false;
    window.ReportOutput.destination = report::Destination::Memory;
    window.cmdPrint->click();
    ASSERT_TRUE(window.lastJob());
    const QString text = window.lastJob()->document().pages.value(0).lines().join('\n');
    // The one surviving condition is in force: five of the six people live in Ohio, and Adams Cy
    // in Kentucky is left out.
    EXPECT_TRUE(text.contains(QStringLiteral("Persons listed: 5"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Adams Cy")));
}

TEST(ClientListWindow, TheProjectComesFromTheProgramFolderOrTheProgramsOwnCopy)
{
    {
        // None in the program folder: the program's own copy prints.
        ClientListWindow t;
        // value(0) gives an empty list when nothing was printed, so the check fails with a message
        // and not with a crash.
        EXPECT_TRUE(t.printed().value(0).contains(QStringLiteral("Persons listed: 6")));
    }
    {
        // A project of the user's own, with no quadrant report: that style keeps the simple list.
        ClientListWindow t;
        // The name is written in other letter case than CReport.rav and must still be found.
        QFile f(t.dir.file(QStringLiteral("creport.RAV")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This layout prints just a star and the last name, which cannot be mistaken for a page of
        // the program's own copy.
        f.write(R"({"format": "pelkw7-report-layout", "version": 1, "reports": [{"name": "ClientList", "body": [
                   {"type": "band", "connection": "QuorvinClientConnection",
                    "row": [{"type": "text", "text": "* {LastName}", "x": 0.5}, {"type": "newline"}]}]}]})");
        f.close();
        t.window.show();
        t.window.chkQuadrant->click();
        EXPECT_EQ(t.window.selectedReport(), "ClientList");
        t.addCondition("State", "Equals", "KY");
        // Adams is the only person in Kentucky, so the page is one line, without the headings or
        // count of the usual layout.
        EXPECT_EQ(t.printed().value(0), names({"* Adams"}));
    }
    {
        ClientListWindow t;
        QFile f(t.dir.file(QStringLiteral("CReport.rav")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file that is there but cannot be read as a layout does not fall back to the program's
        // own copy: nothing prints, and one message names the file.
        f.write("not a layout");
        f.close();
        EXPECT_TRUE(t.printed().isEmpty());
        ASSERT_EQ(t.msgs.count(), 1);
        EXPECT_TRUE(t.msgs.lastText().startsWith("The report layout file CReport.rav cannot be used"))
            << t.msgs.lastText().toStdString();
    }
}

} // namespace
