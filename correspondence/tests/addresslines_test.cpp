/*
 * Checks the address lines of a person and the household member list. The table of cases feeds
 * plain AddressParts to AddressLines and needs no database. The fixture's tests write rows into a
 * workstation's database and go through BuildAddressLines and FillMemberList, so they also cover
 * finding the right person. The rows are chosen so that a lookup by client number alone, or a list
 * sorted by dependent number, gives a visibly different result.
 */
#include <gtest/gtest.h>

#include <QListWidget>

#include "correspondence/addresslines.h"
#include "correspondence/memberlist.h"
#include "correspondence/tests/correspondencetesting.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// One row of the table: the person, whether to treat it as a dependent, and the exact lines
// expected in order.
struct AddressCase
{
    const char *name;
    AddressParts person;
    bool dependent;
    QStringList lines;
};

// Leaves Address2 and PlusFour empty, so a case that needs them sets them itself.
AddressParts mainStreet(AddressParts p)
{
    p.Address1 = QStringLiteral("12 Main St");
    p.City = QStringLiteral("Dayton");
    p.State = QStringLiteral("OH");
    p.ZipCode = QStringLiteral("45402");
    return p;
}

AddressParts named(const char *first, const char *mi, const char *last, const char *title = "")
{
    AddressParts p;
    p.FirstName = QString::fromLatin1(first);
    p.MI = QString::fromLatin1(mi);
    p.LastName = QString::fromLatin1(last);
    p.Title = QString::fromLatin1(title);
    return mainStreet(p);
}

// Takes the parts by value and returns the changed copy, so a case can alter a field within the
// table's initializer.
AddressParts with(AddressParts p, const std::function<void(AddressParts &)> &change)
{
    change(p);
    return p;
}

// Every alternate field differs from its main counterpart, so a result mixing the two addresses
// would fail.
AddressParts withAlternate(AddressParts p)
{
    p.PrintAltAddress = true;
    p.Aaddress1 = QStringLiteral("PO Box 9");
    p.Aaddress2 = QStringLiteral("Suite 4");
    p.Acity = QStringLiteral("Naples");
    p.Astate = QStringLiteral("FL");
    p.AzipCode = QStringLiteral("34102");
    p.AplusFour = QStringLiteral("0009");
    return p;
}

// A name of 70 characters whose 60th is a blank.
AddressParts longName(const char *title = "")
{
    AddressParts p = named("Alexandrina", "", "", title);
    // The count is 11 for the first name, 1 blank, 4 times 12 for the repeated part and 10 for the
    // last word, 70 in all. The 60th character is the blank after the fourth repeat, so the cut
    // name is trimmed to 59. With "Rev. " in front it is 64 long again, and the second cut takes
    // the last four letters, leaving "Fitzwil".
    p.LastName = QStringLiteral("Fitzwilliam ").repeated(4) + QStringLiteral("Montgomery");
    return p;
}

} // namespace

TEST(AddressLines, CaseTable)
{
    // One blank stands between city and state and two before the zip code. With all three empty
    // those blanks are what remains, which is the three-blank line expected in the last two cases.
    const QString cityLine = QStringLiteral("Dayton OH  45402");
    const AddressCase cases[] = {
        {"middle initial between blanks", named("Ann", "B", "Cole"), false, {"Ann B Cole", "12 Main St", cityLine}},
        {"no middle initial: one blank", named("Ann", "", "Cole"), false, {"Ann Cole", "12 Main St", cityLine}},
        {"title first", named("Ann", "B", "Cole", "Dr."), false, {"Dr. Ann B Cole", "12 Main St", cityLine}},
        {"a 70-character name is cut to 60 and trimmed", longName(), false,
         {"Alexandrina Fitzwilliam Fitzwilliam Fitzwilliam Fitzwilliam", "12 Main St", cityLine}},
        {"with a title the whole line is cut to 60 again", longName("Rev."), false,
         {"Rev. Alexandrina Fitzwilliam Fitzwilliam Fitzwilliam Fitzwil", "12 Main St", cityLine}},
        {"empty name and no title: no name line, the company first",
         with(named("", "", ""), [](AddressParts &p) { p.ReportCompany = true; p.Company = QStringLiteral("Acme Tools"); }), false,
         {"Acme Tools", "12 Main St", cityLine}},
        {"company only when ReportCompany is set",
         with(named("Ann", "", "Cole"), [](AddressParts &p) { p.Company = QStringLiteral("Acme Tools"); }), false,
         {"Ann Cole", "12 Main St", cityLine}},
        {"both address lines", with(named("Ann", "", "Cole"), [](AddressParts &p) { p.Address2 = QStringLiteral("Apt 3"); }), false,
         {"Ann Cole", "12 Main St", "Apt 3", cityLine}},
        {"zip+4 after a hyphen", with(named("Ann", "", "Cole"), [](AddressParts &p) { p.PlusFour = QStringLiteral("1234"); }), false,
         {"Ann Cole", "12 Main St", "Dayton OH  45402-1234"}},
        {"client with PrintAltAddress gets the alternate address", withAlternate(named("Ann", "", "Cole")), false,
         {"Ann Cole", "PO Box 9", "Suite 4", "Naples FL  34102-0009"}},
        {"dependent with PrintAltAddress still gets the main address", withAlternate(named("Tim", "", "Cole")), true,
         {"Tim Cole", "12 Main St", cityLine}},
        {"alternate address empty: the city line of three blanks",
         with(named("Ann", "", "Cole"), [](AddressParts &p) { p.PrintAltAddress = true; }), false, {"Ann Cole", "   "}},
        {"all fields empty: the city line alone", AddressParts{}, false, {"   "}},
    };
    for (const AddressCase &c : cases) {
        // All cases run in one test, so the trace is what tells which of them failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AddressLines(c.person, c.dependent), c.lines);
    }
}

class PersonRows : public ::testing::Test
{
protected:
    // Household 7 has a client and two dependents, and household 8 a dependent only. The client
    // and Zoe both ask for the alternate address, yet only the client may get it.
    void SetUp() override
    {
        ws.addPerson(7, 0, {{"FirstName", "Ann"}, {"LastName", "Cole"}, {"MI", "B"}, {"Address1", "12 Main St"},
                            {"City", "Dayton"}, {"State", "OH"}, {"ZipCode", "45402"}, {"SearchName", "COLE ANN"},
                            {"PrintAltAddress", true}, {"Aaddress1", "PO Box 9"}, {"Acity", "Naples"}, {"Astate", "FL"},
                            {"AzipCode", "34102"}});
        ws.addPerson(7, 1, {{"FirstName", "Zoe"}, {"LastName", "Cole"}, {"Address1", "12 Main St"}, {"City", "Dayton"},
                            {"State", "OH"}, {"ZipCode", "45402"}, {"SearchName", "COLE ZOE"}, {"PrintAltAddress", true},
                            {"Aaddress1", "PO Box 9"}});
        // Number 2 has the search name that sorts first, so search-name order and number order
        // disagree.
        ws.addPerson(7, 2, {{"Company", "Cole Trust"}, {"SearchName", "AAA TRUST"}});
        // A client whose own row is missing from the linear table: only its dependent is there.
        ws.addPerson(8, 3, {{"FirstName", "Max"}, {"LastName", "Dunn"}, {"Address1", "9 Elm St"}, {"SearchName", "DUNN MAX"}});
        persons.open();
    }

    // The workstation must be declared before the table, which is built on its database and has to
    // be destroyed first.
    corrtest::Workstation ws;
    db::Table persons{ws.ctx.dbPELK, QStringLiteral("LCLIENT")};
};

TEST_F(PersonRows, LooksThePersonUpByTheWholeKey)
{
    // The old entry shows that the lines are replaced and not added to.
    QStringList lines{"left over"};
    BuildAddressLines(lines, persons, 7, 0);
    EXPECT_EQ(lines, QStringList({"Ann B Cole", "PO Box 9", "Naples FL  34102"}));
    BuildAddressLines(lines, persons, 7, 1);
    EXPECT_EQ(lines, QStringList({"Zoe Cole", "12 Main St", "Dayton OH  45402"}));
    // The table is left standing on the person just looked up.
    EXPECT_EQ(persons.field("DependentID").asInteger(), 1);
}

TEST_F(PersonRows, MissingPersonLeavesNoLinesAndNeverTakesADependentForTheClient)
{
    QStringList lines{"left over"};
    // Only dependent 3 exists for client 8, so a search that ignored the dependent number would
    // return Max's lines.
    BuildAddressLines(lines, persons, 8, 0);
    EXPECT_TRUE(lines.isEmpty());
    BuildAddressLines(lines, persons, 99, 0);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(PersonRows, ClientTableIsLookedUpByClientNumber)
{
    // No street is given, so the name is followed directly by the city line.
    ws.addRow("CLIENT", {{"ClientID", 5}, {"FirstName", "Eve"}, {"LastName", "Hart"}, {"City", "Troy"}, {"State", "NY"}, {"ZipCode", "12180"}});
    db::Table clients(ws.ctx.dbPELK, QStringLiteral("CLIENT"));
    clients.open();
    QStringList lines;
    BuildAddressLines(lines, clients, 5, 0);
    EXPECT_EQ(lines, QStringList({"Eve Hart", "Troy NY  12180"}));
    BuildAddressLines(lines, clients, 5, 1); // a dependent is never a CLIENT row
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(PersonRows, MemberListHoldsTheClientThenTheDependentsBySearchName)
{
    QListWidget list;
    FillMemberList(&list, ws.ctx.dbPELK, 7, 0);
    // The checks below use the items by position, so a wrong count has to stop the test here.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(0)->text(), "Cole, Ann B");
    EXPECT_EQ(memberKeyOf(list.item(0)), (MemberKey{7, 0}));
    // The dependent without a last name shows its company; then the one without an initial keeps
    // the blank where the initial would stand.
    EXPECT_EQ(list.item(1)->text(), "Cole Trust");
    // Dependent 2 comes before dependent 1 because AAA TRUST sorts before COLE ZOE.
    EXPECT_EQ(memberKeyOf(list.item(1)), (MemberKey{7, 2}));
    EXPECT_EQ(list.item(2)->text(), "Cole, Zoe ");
    EXPECT_EQ(memberKeyOf(list.item(2)), (MemberKey{7, 1}));
}

TEST_F(PersonRows, MemberListOfAClientMissingFromTheLinearTableHoldsItsDependents)
{
    QListWidget list;
    FillMemberList(&list, ws.ctx.dbPELK, 8, 0);
    // The first query finds no row for 8, 0 and adds nothing, while the second still adds the
    // dependent.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(memberKeyOf(list.item(0)), (MemberKey{8, 3}));
    QListWidget none;
    // A client number without rows gives an empty list and no error.
    FillMemberList(&none, ws.ctx.dbPELK, 42, 0);
    EXPECT_EQ(none.count(), 0);
}
