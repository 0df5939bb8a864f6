/*
 * Tests the two ways of finding a person: by the sound code of a name or company, and by typing
 * the start of a value into a sorted lookup list. The sound search goes straight to the database
 * and returns texts with person keys. The lookup list is first loaded in one order, and find then
 * gives a row number in that order, or -1. Its tests share the four persons of fillLookup and
 * compare them as single numbers made by ids.
 */
#include <gtest/gtest.h>

#include "clients/personsearch.h"
#include "clients/tests/clientdata.h"

using clienttest::ClientData;

TEST(SoundexSearch, FindsClientsBeforeDependentsWhoseNameSoundsAlike)
{
    ClientData data;
    // The dependent is added first, so its last place in the result comes from the search and not
    // from the order of adding.
    data.addPerson({3, 1}, "Smythe", "Sue", {{"MI", "K"}});
    data.addPerson({1, 0}, "Smyth", "Al");
    data.addPerson({2, 0}, "Smith", "Bo", {{"Company", "Smith Tools"}});
    data.addPerson({3, 0}, "Jones", "Cy");
    data.addPerson({4, 0}, "", "", {{"Company", "Acme"}});

    const std::vector<SoundexMatch> byName = SoundexSearch(data.db(), "Smyth", SoundexSearchBy::Name);
    ASSERT_EQ(byName.size(), 3u);
    // The text is last name, comma, first name and initial; without an initial the blank before it
    // stays.
    EXPECT_EQ(byName[0].text, "Smyth, Al ");
    EXPECT_EQ(byName[0].person, (PersonKey{1, 0}));
    EXPECT_EQ(byName[1].person, (PersonKey{2, 0}));
    EXPECT_EQ(byName[2].text, "Smythe, Sue K");
    EXPECT_EQ(byName[2].person, (PersonKey{3, 1}));

    const std::vector<SoundexMatch> empty = SoundexSearch(data.db(), "", SoundexSearchBy::Name);
    ASSERT_EQ(empty.size(), 1u) << "an empty value finds the rows coded 000";
    EXPECT_EQ(empty[0].person, (PersonKey{4, 0}));

    // Acmy and Acme both code to A250: c is 2, m is 5, and the rest adds nothing.
    const std::vector<SoundexMatch> byCompany = SoundexSearch(data.db(), "Acmy", SoundexSearchBy::Company);
    ASSERT_EQ(byCompany.size(), 1u);
    EXPECT_EQ(byCompany[0].text, "Acme");
}

namespace {

// The names differ in case, and as text the client numbers 3, 12 and 120 would sort as 12, 120, 3,
// so a wrong kind of comparison changes the order.
void fillLookup(ClientData &data)
{
    data.addPerson({12, 0}, "smith", "al", {{"Company", "Zeta"}, {"SSN", "333-33-3333"}});
    data.addPerson({3, 0}, "Jones", "Bo", {{"Company", "Acme"}, {"PreferredPhone", "555-0100"}, {"TaxId", "999"}});
    data.addPerson({120, 0}, "Smith", "Cy", {{"CustomerNo", "C-7"}});
    data.addPerson({3, 2}, "Smiley", "Dee");
}

// Packs a key into one number: client 3 with dependent 2 is 302, client 120 itself is 12000. This
// stays unique while dependent numbers are below 100.
QList<int> ids(const ClientLookupList &list)
{
    QList<int> out;
    for (int i = 0; i < list.size(); ++i)
        out << list.at(i).ClientID * 100 + list.at(i).DependentID;
    return out;
}

} // namespace

TEST(ClientLookupList, QuickSearchFindsTheFirstRowStartingWithTheTextWhateverItsCase)
{
    ClientData data;
    fillLookup(data);
    ClientLookupList list;
    list.load(data.db(), LookupOrder::Name);
    // Capitals sort before small letters, so Smith Cy stands before smith al. The search ignores
    // case all the same, which is why "smith c" must find row 2 and "SMITH AL" row 3.
    EXPECT_EQ(ids(list), (QList<int>{300, 302, 12000, 1200}));
    struct Case
    {
        const char *name;
        QString text;
        int row;
    };
    const Case cases[] = {
        {"one letter", "s", 1},
        {"two letters", "sm", 1},
        {"three letters", "Smi", 1},
        {"lower case text, upper case name", "smith c", 2},
        {"upper case text, lower case name", "SMITH AL", 3},
        {"nothing starts so", "Smx", -1},
        {"empty text goes to the first row", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.find(c.text), c.row);
    }
    EXPECT_EQ(list.at(0).typeText(), "Client");
    EXPECT_EQ(list.at(1).typeText(), "Dep/Emp");
}

TEST(ClientLookupList, ClientIdOrderTakesWholeNumbersOnly)
{
    ClientData data;
    fillLookup(data);
    ClientLookupList list;
    list.load(data.db(), LookupOrder::ClientID);
    EXPECT_EQ(ids(list), (QList<int>{300, 302, 1200, 12000}));
    // Here the whole number has to match: "12" is client 12 in row 2, although 120 starts with the
    // same digits. For "3" the client's own row comes before its dependent's.
    EXPECT_EQ(list.find("12"), 2);
    EXPECT_EQ(list.find("120"), 3);
    EXPECT_EQ(list.find("3"), 0);
    EXPECT_FALSE(list.isValidSearch("12a"));
    EXPECT_EQ(list.find("12a"), -1);
    EXPECT_TRUE(list.isValidSearch(""));
}

TEST(ClientLookupList, EveryOrderSortsAndSearchesItsOwnColumn)
{
    ClientData data;
    fillLookup(data);
    struct Case
    {
        LookupOrder order;
        QString search;
        int expectedId; // ClientID * 100 + DependentID of the row found
    };
    const Case cases[] = {
        {LookupOrder::Company, "ze", 1200},
        {LookupOrder::PreferredPhone, "555", 300},
        {LookupOrder::SSN, "333", 1200},
        {LookupOrder::TaxId, "9", 300},
        {LookupOrder::CustomerNo, "c-", 12000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(LookupOrderColumn(c.order).toStdString());
        ClientLookupList list;
        list.load(data.db(), c.order);
        const int row = list.find(c.search);
        // Stops here when nothing is found, because at(row) needs a valid row.
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.at(row).ClientID * 100 + list.at(row).DependentID, c.expectedId);
    }
    EXPECT_EQ(LookupOrderCaptions(), (QStringList{"Client ID", "Name", "Company", "Preferred Phone", "Social Security #",
                                                  "Tax ID", "Customer No."}));
}

TEST(ClientLookupList, RestrictionLeavesOutThePersonsNotOffered)
{
    ClientData data;
    fillLookup(data);
    ClientLookupList list;
    // The condition takes its value through a named parameter. It drops dependent 302 and client
    // 12, and the other two keep their name order.
    list.load(data.db(), LookupOrder::Name, {"DependentID = 0 AND ClientID <> :Current", {{"Current", 12}}});
    EXPECT_EQ(ids(list), (QList<int>{300, 12000}));
}
