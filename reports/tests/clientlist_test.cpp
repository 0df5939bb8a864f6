/*
 * Checks which persons the client list selects, in what order, and how their names and addresses
 * are worded. Selection takes two steps: BuildClientListStatement turns the options into SQL with
 * parameters, then PassesClientListFilter tests the rows the query returns, with HasActiveProduct
 * handed in as a callback. The People fixture runs both steps and returns first names, so most
 * checks compare plain lists of names. The last test reads rows directly and passes them to the
 * text functions for name, address, phone and label.
 */
#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/clock.h"
#include "reports/clientlist.h"
#include "reports/tests/commissiondata.h"

using namespace reports;

namespace {

QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Persons with birthdays and anniversaries across the year, both statuses, dependents, companies
// (one of blanks), groups, agents and tags.
struct People : reportstest::CommissionData
{
    // Ed is the one inactive person, Bob the one dependent, and Flo has neither a birth date nor
    // an anniversary. Several expected lists rest on these gaps, so a changed or added person can
    // alter cases that do not mention them.
    People()
    {
        person(1, 0, "Ann", "Lee", {{"DOB", d("1958-03-20")}, {"Anniversary", d("1980-06-02")}, {"AgentName", "Kim"},
                                    {"Tag", "GOLF,VIP"}, {"EnableGroup", true}});
        person(1, 1, "Bob", "Lee", {{"DOB", d("1990-01-15")}, {"AgentName", "Kim"}, {"Tag", "golf"}});
        person(2, 0, "Cy", "Adams", {{"DOB", d("1955-03-02")}, {"Anniversary", d("1956-06-01")}, {"Company", "Adams Co"},
                                     {"AgentName", "Ray"}, {"Tag", "VIP"}});
        person(3, 0, "Di", "Brown", {{"DOB", d("1899-12-30")}, {"Anniversary", d("1990-01-30")}, {"Company", "   "},
                                     {"AgentName", "Ray"}});
        person(4, 0, "Ed", "Cole", {{"DOB", d("1970-12-31")}, {"Status", "I"}, {"AgentName", "Lu"}});
        person(5, 0, "Flo", "Dunn", {{"AgentName", "Lu"}, {"EnableGroup", true}});
    }

    void person(int client, int dependent, const char *first, const char *last,
                std::initializer_list<std::pair<const char *, QVariant>> more)
    {
        QVariantMap v {{QStringLiteral("Status"), QStringLiteral("A")}};
        for (const auto &[k, value] : more)
            v.insert(QString::fromLatin1(k), value);
        addPerson(client, dependent, QString::fromLatin1(first), QString::fromLatin1(last), v);
    }

    // An invalid date leaves dateColumn out of the row altogether, which is a different case from
    // storing the zero date. The caller names the column because the tables differ: IssueDate,
    // TxDate or AcctOpen.
    void product(const char *table, int client, int dependent, const char *status, const char *dateColumn, const QDate &date)
    {
        QVariantMap v {{QStringLiteral("ClientID"), client}, {QStringLiteral("DependentID"), dependent},
                       {QStringLiteral("SequenceNo"), ++seq}, {QStringLiteral("Status"), QString::fromLatin1(status)}};
        if (date.isValid())
            v.insert(QString::fromLatin1(dateColumn), date);
        addRow(QString::fromLatin1(table), v);
    }

    // "First Last" of the rows that pass, in the statement's order.
    QStringList run(const ClientListOptions &o)
    {
        // Statement and filter must get the same options, since each applies a part of them. Names
        // are gathered in row order, so dropping rows here does not disturb the order the SQL
        // gave.
        const ClientListStatement st = BuildClientListStatement(o);
        db::Query q(pelk());
        q.setSql(st.sql);
        q.setParams(st.params);
        q.open();
        const auto active = [this](int c, int dep) { return HasActiveProduct(pelk(), c, dep); };
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            if (PassesClientListFilter(q, o, active))
                names << q.field(QStringLiteral("FirstName")).asString();
        return names;
    }

    // Shared by the products of all tables, so no two rows added here have the same SequenceNo.
    int seq = 0;
};

ClientListOptions style(ClientListStyle s)
{
    ClientListOptions o;
    o.style = s;
    return o;
}

} // namespace

TEST(ClientListStatement, ChoicesSelectAndOrderThePersons)
{
    People db;
    struct Case
    {
        const char *what;
        std::function<void(ClientListOptions &)> set;
        QStringList expected;
        // True compares the sequence as well. The cases that set it to false are checked for
        // membership alone, with both lists sorted first.
        bool ordered = true;
    };
    // Birthdays sort by month and day, not by year: Bob (January 15, 1990) comes before Cy (March
    // 2, 1955) and Ann (March 20, 1958). Tags match whatever their case or order: Ann's "GOLF,VIP"
    // meets "VIP,GOLF", and Bob's "golf" is enough once cumulativeTags is set. The quoted agent
    // name must stay one value; if its quote ended the SQL text, the OR would let other persons
    // in.
    const QList<Case> cases = {
        // Across the whole year, January first; Di's zero birth date is no birthday, Flo has none.
        {"birthdays, all months", [](auto &o) { o.style = ClientListStyle::Birthdate; },
         {"Bob", "Cy", "Ann"}},
        {"birthdays in March", [](auto &o) { o.style = ClientListStyle::Birthdate; o.month = 3; }, {"Cy", "Ann"}},
        {"anniversaries: month, then day", [](auto &o) { o.style = ClientListStyle::Anniversary; },
         {"Di", "Cy", "Ann"}},
        {"plain list, every active person", [](auto &) {}, {"Ann", "Bob", "Cy", "Di", "Flo"}, false},
        {"inactive ones", [](auto &o) { o.inactive = true; }, {"Ed"}},
        {"without dependents", [](auto &o) { o.excludeDependents = true; }, {"Ann", "Cy", "Di", "Flo"}, false},
        // A company of blanks is no company.
        {"companies only", [](auto &o) { o.companiesOnly = true; }, {"Cy"}},
        {"group only", [](auto &o) { o.groupOnly = true; }, {"Ann", "Flo"}, false},
        {"two agents", [](auto &o) { o.agents = {"Ray", "Lu"}; }, {"Cy", "Di", "Flo"}, false},
        {"an agent with a quote", [](auto &o) { o.agents = {"Kim' OR '1'='1"}; }, {}},
        {"chosen sort fields", [](auto &o) { o.sortFields = {"City", "LastName", "FirstName"}; },
         {"Cy", "Di", "Flo", "Ann", "Bob"}},
        {"tags: every one", [](auto &o) { o.includeTag = "VIP,GOLF"; }, {"Ann"}},
        {"tags: one is enough", [](auto &o) { o.includeTag = "VIP,GOLF"; o.cumulativeTags = true; },
         {"Ann", "Bob", "Cy"}, false},
        {"exclude a tag", [](auto &o) { o.excludeTag = "vip"; }, {"Bob", "Di", "Flo"}, false},
    };
    for (const Case &c : cases) {
        ClientListOptions o;
        c.set(o);
        QStringList got = db.run(o);
        QStringList want = c.expected;
        if (!c.ordered) {
            got.sort();
            want.sort();
        }
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(ClientListStatement, ASortFieldThatIsNoColumnIsRefused)
{
    ClientListOptions o;
    // A column name cannot be bound as a parameter the way a value can, so a sort field has to be
    // a known name before it becomes part of the SQL. This text begins with a real column and must
    // still be refused as a whole.
    o.sortFields = {QStringLiteral("LastName; DROP TABLE LCLIENT")};
    EXPECT_THROW(BuildClientListStatement(o), db::Error);
    o.sortFields = {QStringLiteral("BM")}; // computed, not offered
    EXPECT_THROW(BuildClientListStatement(o), db::Error);

    const QStringList offered = ClientListSortFieldNames();
    ASSERT_GE(offered.size(), 5);
    EXPECT_EQ(offered.mid(0, 5), (QStringList {"ClientID", "DependentID", "CustomerNo", "NameMetaCode", "LastName"}))
        << "in the table's own order";
    EXPECT_EQ(offered.last(), QStringLiteral("TimeAtAddr"));
}

TEST(ClientListFilter, AgeRangeCountsCompletedYearsFromTheStylesDate)
{
    People db;
    // Ages depend on today, so the clock is held at one day. Ann, born March 20, 1958, completes
    // 66 years on that very day, and Cy, born March 2, 1955, is 69, so both ends of the range 66
    // to 69 are inclusive.
    os::FixedClock clock(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    ClientListOptions o = style(ClientListStyle::Birthdate);
    o.ageFrom = 66;
    o.ageThru = 69;
    // Ann turns 66 today; Cy is 69.
    EXPECT_EQ(db.run(o), (QStringList {"Cy", "Ann"}));
    o.ageFrom = 67;
    EXPECT_EQ(db.run(o), (QStringList {"Cy"}));
    o.ageThru.reset(); // one end alone asks nothing
    EXPECT_EQ(db.run(o), (QStringList {"Bob", "Cy", "Ann"}));

    // Married 43 years (Ann), 67 years (Cy), 34 years (Di).
    o = style(ClientListStyle::Anniversary);
    // Years now count from the anniversary. On March 20 the June weddings have not come round yet,
    // so Ann's 1980 gives 43 and not 44. Di's 34 falls below the range.
    o.ageFrom = 40;
    o.ageThru = 70;
    EXPECT_EQ(db.run(o), (QStringList {"Cy", "Ann"}));
}

TEST(ClientListFilter, OnlyAnActiveProductWithItsDateCounts)
{
    People db;
    db.product("POLICY", 1, 0, "I", "IssueDate", d("2010-01-01"));   // Ann: inactive
    db.product("ANNUITY", 1, 0, "A", "TxDate", QDate());             // Ann: no date
    db.product("VANN", 1, 0, "A", "AcctOpen", d("1899-12-30"));      // Ann: the zero date
    db.product("VLIFE", 1, 1, "A", "IssueDate", d("2015-05-05"));    // Bob: counts
    db.product("STOCK", 2, 0, "A", "TxDate", d("2020-02-02"));       // Cy: counts
    db.product("POLICY", 3, 1, "A", "IssueDate", d("2020-02-02"));   // Di's dependent, not Di

    ClientListOptions o;
    // Ann has three products and each fails for its own reason: status I, no date, the zero date.
    // Merely finding a product row is therefore not enough.
    o.insuredOnly = true;
    QStringList got = db.run(o);
    got.sort();
    EXPECT_EQ(got, (QStringList {"Bob", "Cy"}));
    EXPECT_FALSE(HasActiveProduct(db.pelk(), 1, 0));
    EXPECT_TRUE(HasActiveProduct(db.pelk(), 1, 1));
}

TEST(ClientListTexts, NameAddressCityPhoneAndLabelOfARow)
{
    People db;
    // A client that asks for its alternate address, its dependent (who asks too, but has none of
    // its own), and a client with only a second address line.
    db.person(7, 0, "Gus", "Hale", {{"MI", "T"}, {"Title", "Dr."}, {"Company", "Hale Inc"}, {"ReportCompany", true},
                                    {"PrintAltAddress", true}, {"Address1", "1 Main St"}, {"City", "Salem"},
                                    {"Aaddress1", "PO Box 9"}, {"Aaddress2", "Suite 4"}, {"Acity", "Eugene"},
                                    {"Astate", "OR"}, {"AzipCode", "97401"}, {"AplusFour", "1234"},
                                    {"PreferredPhone", "555-0101"}, {"PreferredPhoneName", "Office"}});
    db.person(7, 1, "Hal", "Hale", {{"Company", "Hale Inc"}, {"Address1", "1 Main St"}, {"City", "Salem"},
                                    {"State", "OR"}, {"ZipCode", "97301"}});
    // Hal now has the flag set with the alternate columns empty, the case where following the flag
    // alone would give a blank address.
    db.pelk().execute(QStringLiteral("UPDATE LCLIENT SET PrintAltAddress = 1 WHERE ClientID = 7 AND DependentID = 1"));
    db.person(8, 0, "Ivy", "Ito", {{"Address2", "Apt 2"}, {"Company", "Ito LLC"}});

    // The rows come as Gus, Hal, Ivy, and the checks below walk them with first() and next(), so
    // they depend on this order.
    db::Query q(db.pelk(), QStringLiteral("SELECT * FROM LCLIENT WHERE ClientID >= 7 ORDER BY ClientID, DependentID"));
    q.open();
    ClientListOptions o;
    o.useTitles = true;

    q.first(); // Gus
    EXPECT_EQ(ClientListName(q, false), QStringLiteral("Gus T Hale"));
    EXPECT_EQ(ClientListName(q, true), QStringLiteral("Dr. Gus T Hale"));
    EXPECT_EQ(ClientListAddressLines(q), (QStringList {"PO Box 9", "Suite 4"}));
    // Two spaces stand between city, state and ZIP code, and a hyphen joins the extension. The
    // parts come from the alternate columns, hence Eugene and not Salem.
    EXPECT_EQ(ClientListCityLine(q), QStringLiteral("Eugene  OR  97401-1234"));
    // The phone's name is cut to its first letter, so Office gives O.
    EXPECT_EQ(ClientListPreferredPhone(q), QStringLiteral("O 555-0101"));
    EXPECT_EQ(ClientListLabelLines(q, o),
              (QStringList {"Dr. Gus T Hale", "Hale Inc", "PO Box 9", "Suite 4", "Eugene  OR  97401-1234"}));

    q.next(); // Hal: a dependent is written to at the main address
    EXPECT_EQ(ClientListAddressLines(q), (QStringList {"1 Main St"}));
    EXPECT_EQ(ClientListCityLine(q), QStringLiteral("Salem  OR  97301"));
    EXPECT_EQ(ClientListPreferredPhone(q), QString());
    EXPECT_EQ(ClientListLabelLines(q, o), (QStringList {"Hal Hale", "1 Main St", "Salem  OR  97301"}))
        << "no company without ReportCompany";

    q.next(); // Ivy
    EXPECT_EQ(ClientListAddressLines(q), (QStringList {"Apt 2"})) << "the second line moves up";
    o.companiesOnly = true;
    // With companiesOnly the company heads the label in place of the person, although Ivy's row
    // does not set ReportCompany.
    EXPECT_EQ(ClientListLabelLines(q, o).first(), QStringLiteral("Ito LLC"));
}
