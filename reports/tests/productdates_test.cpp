/*
 * Checks the SELECT that BuildProductDatesStatement makes from a set of options, both as SQL text
 * with bound parameters and by the rows it returns from the fixture database. The larger tests are
 * tables of cases: a case starts from optionsFor, changes a few options and names the rows
 * expected. db.run builds the statement, opens it and applies the row filter, so the age and tag
 * cases take the same path as the statement cases. Expected rows are written as first name and
 * sequence number, and they rest on the exact dates, agents and companies that ProductDatesData
 * inserts.
 */
#include <functional>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "reports/productdates.h"
#include "reports/tests/productdatesdata.h"

using namespace reports;
using reportstest::isoDate;

namespace {

// Takes the date kind from the kind's own preset, because the date column differs by kind: cases
// that leave dateKind alone expect IssueDate for policies but TxDate for stocks.
ProductDatesOptions optionsFor(ProductDatesReport report, ProductDatesKind kind)
{
    ProductDatesOptions o;
    o.report = report;
    o.kind = kind;
    o.dateKind = ProductKindOf(kind).presetDateKind;
    return o;
}

} // namespace

// Rows are compared as whole lists, so order and repeats count as much as membership. The
// policies' issue dates are 2023-02-28 for Ann/1, 2021-02-01 for Ann/2 and 2022-06-15 for Cy/1;
// Di/1 has none.
TEST(ProductDatesStatement, ChoicesSelectAndOrderTheProducts)
{
    reportstest::ProductDatesData db;
    using R = ProductDatesReport;
    using K = ProductDatesKind;
    struct Case
    {
        const char *what;
        R report;
        K kind;
        // Runs after optionsFor, so a case can override the preset date kind as well as add
        // choices.
        std::function<void(ProductDatesOptions &)> set;
        QStringList rows;
        // Fragments that must occur somewhere in the SQL; an empty list checks nothing.
        QStringList sqlHas = {};
        // Compared by name, and just the names given here. The product type and status case lists
        // Status alone, though its SQL binds :ProductType0 too.
        QVariantMap params = {};
    };
    const QList<Case> cases = {
        // Newest issue first; "All" asks nothing of the date, so Di's undated policy is listed too.
        {"policies by issue date, all", R::ProductDates, K::Policy, [](auto &) {},
         {"Ann/1", "Cy/1", "Ann/2", "Di/1"}, {"ORDER BY P.IssueDate DESC, P.ProductType, P.Company"}, {}},
        {"February of any year", R::ProductDates, K::Policy, [](auto &o) { o.month = 2; }, {"Ann/1", "Ann/2"},
         {"CAST(strftime('%m', P.IssueDate) AS INTEGER) = :Month"}, {{"Month", 2}}},
        {"both end dates are included", R::ProductDates, K::Policy,
         [](auto &o) {
             // The range begins on Ann/2's issue date and ends on Cy/1's, so a comparison that
             // left out either end would lose a row. Ann/1 lies after the range, and Di/1 has no
             // date to compare.
             o.fromThru = true;
             o.fromDate = isoDate("2021-02-01");
             o.thruDate = isoDate("2022-06-15");
         },
         {"Cy/1", "Ann/2"}, {"P.IssueDate BETWEEN :FromDate AND :ThruDate"},
         {{"FromDate", isoDate("2021-02-01")}, {"ThruDate", isoDate("2022-06-15")}}},
        {"the date kind picks the column", R::ProductDates, K::Policy,
         [](auto &o) {
             // Ann/2 is the one policy with a ReqDate, 2021-03-01. Its issue date is in February,
             // so a statement still reading IssueDate would find nothing for March.
             o.dateKind = 2; // "X Date/Req. Effective"
             o.month = 3;
         },
         {"Ann/2"}, {"strftime('%m', P.ReqDate)"}, {}},
        {"companies", R::ProductDates, K::Policy, [](auto &o) { o.companies = {"Acme"}; }, {"Ann/1", "Cy/1"},
         {"(P.Company IN (:Company0))"}, {{"Company0", "Acme"}}},
        {"product type and status", R::ProductDates, K::Policy,
         [](auto &o) {
             // Two policies are of type Whole, Ann/2 with status L and Cy/1 with status A, so both
             // conditions are needed to leave one row.
             o.productTypes = {"Whole"};
             o.statusCode = "A";
         },
         {"Cy/1"}, {"(P.ProductType IN (:ProductType0)) AND P.Status = :Status"}, {{"Status", "A"}}},
        {"the product's agent, not the client's", R::ProductDates, K::Policy,
         [](auto &o) { o.agents = {"Kim", "Zed"}; }, {"Ann/1", "Di/1"}, {"(P.AgentName IN (:Agent0, :Agent1))"}, {}},
        {"a value with quotes stays a value", R::ProductDates, K::Policy,
         [](auto &o) { o.companies = {"Acme' OR '1'='1"}; }, {}, {}, {}},
        // A product split between agents is listed under each of them.
        {"agent production over the commission rows", R::AgentProduction, K::Policy,
         [](auto &o) { o.useCommissionTables = true; }, {"Kim:Ann/1", "Ray:Cy/1", "Ray:Ann/1"},
         {"FROM PCOMM A INNER JOIN POLICY B", "ORDER BY A.Agent, B.IssueDate, B.Company"}, {}},
        {"commission rows of the chosen agents", R::AgentProduction, K::Policy,
         [](auto &o) {
             // The agent is matched on the commission row, so Ann/1 appears through Ray's 40
             // percent although the policy itself names Kim. Ray's rows then go by issue date,
             // 2022 before 2023.
             o.useCommissionTables = true;
             o.agents = {"Ray"};
         },
         {"Ray:Cy/1", "Ray:Ann/1"}, {"(A.Agent IN (:Agent0))"}, {}},
        {"agent production by the product's agent", R::AgentProduction, K::Policy, [](auto &) {},
         {"Di/1", "Ann/1", "Ann/2", "Cy/1"}, {"ORDER BY P.AgentName, P.IssueDate, P.Company"}, {}},
        // Chosen sort fields still group by agent first.
        {"agent production with sort fields", R::AgentProduction, K::Policy,
         [](auto &o) { o.sortFields = {"Company", "C.LastName"}; }, {"Ann/1", "Di/1", "Cy/1", "Ann/2"},
         {"ORDER BY P.AgentName, P.Company, C.LastName"}, {}},
        {"commission rows with sort fields", R::AgentProduction, K::Policy,
         [](auto &o) {
             // Ray's policies are numbered 050 and 100, which gives the same order as their issue
             // dates. The ORDER BY fragment is therefore what tells this case from the default
             // order.
             o.useCommissionTables = true;
             o.sortFields = {"B.Number"};
         },
         {"Kim:Ann/1", "Ray:Cy/1", "Ray:Ann/1"}, {"ORDER BY A.Agent, B.Number"}, {}},
        // Without agent production the box means nothing.
        {"commission tables outside agent production", R::ProductDates, K::Policy,
         [](auto &o) { o.useCommissionTables = true; }, {"Ann/1", "Cy/1", "Ann/2", "Di/1"}, {"FROM POLICY P"}, {}},
        {"company list", R::Company, K::Policy, [](auto &) {}, {"Cy/1", "Ann/1", "Ann/2", "Di/1"},
         {"ORDER BY P.Company, P.Number, P.IssueDate"}, {}},
        {"insurance plans", R::InsurancePlans, K::Policy, [](auto &) {}, {"Ann/1", "Di/1", "Ann/2", "Cy/1"},
         {"ORDER BY P.ProductType, P.PlanName, P.Company, P.IssueDate"}, {}},
        // Sort fields replace the default order entirely.
        {"sort fields of a product dates list", R::ProductDates, K::Policy,
         [](auto &o) { o.sortFields = {"C.LastName", "SequenceNo"}; }, {"Cy/1", "Di/1", "Ann/1", "Ann/2"},
         {"ORDER BY C.LastName, P.SequenceNo"}, {}},
        {"the 529 plan account type", R::ProductDates, K::Annuity, [](auto &o) { o.iraTypeCode = "L"; }, {"Cy/1"},
         {"P.IRAType = :IRAType"}, {{"IRAType", "L"}}},
        {"policies have no account type", R::ProductDates, K::Policy, [](auto &o) { o.iraTypeCode = "L"; },
         {"Ann/1", "Cy/1", "Ann/2", "Di/1"}, {}, {}},
        {"annuities maturing in February", R::ProductDates, K::Annuity,
         [](auto &o) {
             // For annuities, date kind 1 reads the maturity date. Cy's contract matures on
             // 2031-02-10; Ann's has no maturity date and drops out.
             o.dateKind = 1;
             o.month = 2;
         },
         {"Cy/1"}, {"strftime('%m', P.MaturityDate)"}, {}},
        {"annuity commission rows are none", R::AgentProduction, K::Annuity,
         [](auto &o) { o.useCommissionTables = true; }, {}, {"FROM ACOMM A INNER JOIN ANNUITY B"}, {}},
        {"stocks by trade date", R::ProductDates, K::StockFund, [](auto &) {}, {"Ann/1", "Cy/1"},
         {"ORDER BY P.TxDate DESC"}, {}},
        {"variable annuities", R::ProductDates, K::VariableAnnuity, [](auto &o) { o.iraTypeCode = "4"; }, {"Ann/1"},
         {"FROM VANN P", "P.AcctOpen"}, {}},
        // Variable contracts have no commission rows: the product's agent groups them.
        {"variable life agent production", R::AgentProduction, K::VariableLife,
         [](auto &o) { o.useCommissionTables = true; }, {"Di/1"}, {"FROM VLIFE P", "ORDER BY P.AgentName"}, {}},
    };
    for (const Case &c : cases) {
        // The cases share the same assertions, so the trace is what names the failing one.
        SCOPED_TRACE(c.what);
        ProductDatesOptions o = optionsFor(c.report, c.kind);
        c.set(o);
        // Built here for its text and parameters; db.run below builds it again from the same
        // options.
        const ProductDatesStatement st = BuildProductDatesStatement(o);
        for (const QString &part : c.sqlHas)
            EXPECT_TRUE(st.sql.contains(part)) << part.toStdString() << "\n" << st.sql.toStdString();
        // value() gives an invalid QVariant for a missing key, so a parameter that was never bound
        // fails here too.
        for (auto it = c.params.begin(); it != c.params.end(); ++it)
            EXPECT_EQ(st.params.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(db.run(o), c.rows);
    }
}

TEST(ProductDatesStatement, NoChoiceAddsNoWherePart)
{
    // Left at the defaults instead of going through optionsFor, so this also pins down that fresh
    // options ask for nothing.
    ProductDatesOptions o;
    QVariantMap params;
    EXPECT_EQ(BuildProductWhereClause(o, params), QString());
    EXPECT_TRUE(params.isEmpty());
    EXPECT_FALSE(BuildProductDatesStatement(o).sql.contains(QStringLiteral("WHERE")));
}

// The product and client tables share column names such as Company. The joined row keeps the plain
// name for the product's column and gives the client's one the suffix _1, and code that reads
// fields by name depends on that for both row sources.
TEST(ProductDatesStatement, TheRowNamesClientColumnsThatTheProductUsesWithSuffix)
{
    reportstest::ProductDatesData db;
    for (const bool commission : {false, true}) {
        SCOPED_TRACE(commission ? "commission rows" : "products");
        ProductDatesOptions o = optionsFor(ProductDatesReport::AgentProduction, ProductDatesKind::Policy);
        o.useCommissionTables = commission;
        // Acme and Kim together leave just Ann/1 from either source: Cy's Acme policy belongs to
        // Ray, and so does the other commission row of Ann/1. The first row is then the one to
        // examine.
        o.companies = {"Acme"};
        o.agents = {"Kim"};
        const ProductDatesStatement st = BuildProductDatesStatement(o);
        db::Query q(db.pelk());
        q.setSql(st.sql);
        q.setParams(st.params);
        q.open();
        // Fatal, because the field reads below need a current row.
        ASSERT_FALSE(q.isEmpty());
        EXPECT_EQ(q.field(QStringLiteral("Company")).asString(), QStringLiteral("Acme")) << "the product's";
        EXPECT_EQ(q.field(QStringLiteral("Company_1")).asString(), QStringLiteral("Lee Co")) << "the client's";
        EXPECT_EQ(q.field(QStringLiteral("Status")).asString(), QStringLiteral("A"));
        EXPECT_EQ(q.field(QStringLiteral("FirstName")).asString(), QStringLiteral("Ann"));
        // The premium is the whole $1,000 even on Kim's 60 percent commission row; the statement
        // does not apply the split.
        EXPECT_EQ(q.field(QStringLiteral("AnnualPremium")).asCurrency(), reportstest::money("1000"));
        EXPECT_EQ(q.field(QStringLiteral("IssueDate")).asDate(), isoDate("2023-02-28")) << "typed as a date";
        if (commission) {
            EXPECT_EQ(q.field(QStringLiteral("Agent")).asString(), QStringLiteral("Kim"));
            // The split is a percentage, 60 and not 0.6.
            EXPECT_DOUBLE_EQ(q.field(QStringLiteral("Split")).asFloat(), 60.0);
        } else {
            EXPECT_EQ(q.field(QStringLiteral("AgentName")).asString(), QStringLiteral("Kim"));
        }
    }
}

// A column name cannot be a bound parameter, so sort fields become part of the SQL text and have
// to match an offered name exactly. Besides an appended statement this covers an added direction,
// the A. and B. prefixes without commission rows, and a date column that policies do not have.
TEST(ProductDatesStatement, ASortFieldThatIsNotOfferedIsRefused)
{
    ProductDatesOptions o;
    for (const char *field : {"LastName; DROP TABLE POLICY", "C.LastName DESC", "A.Agent", "B.Company", "TxDate"}) {
        SCOPED_TRACE(field);
        // Replaces the list, so each name is judged alone.
        o.sortFields = {QString::fromLatin1(field)};
        EXPECT_THROW(BuildProductDatesStatement(o), db::Error);
    }
}

TEST(ProductDatesSortFields, PrefixesOnlyForTheCommissionRows)
{
    // Without commission rows the product columns are bare and the client columns at the end carry
    // the C. prefix.
    const QStringList plain =
        ProductDatesSortFieldNames(ProductDatesReport::AgentProduction, ProductDatesKind::StockFund, false);
    EXPECT_EQ(plain.mid(0, 6),
              (QStringList {"ClientID", "DependentID", "SequenceNo", "ProductType", "Company", "Number"}));
    EXPECT_TRUE(plain.contains(QStringLiteral("QSymbol")));
    EXPECT_EQ(plain.last(), QStringLiteral("C.ReportCompany"));

    const QStringList prefixed =
        ProductDatesSortFieldNames(ProductDatesReport::AgentProduction, ProductDatesKind::StockFund, true);
    // With commission rows the agent comes first and the three key columns are taken from A, while
    // the product's own columns move to B.
    EXPECT_EQ(prefixed.mid(0, 7), (QStringList {"A.Agent", "A.ClientID", "A.DependentID", "A.SequenceNo",
                                                "B.ProductType", "B.Company", "B.Number"}));
    EXPECT_TRUE(prefixed.contains(QStringLiteral("B.CurrentPrice")));
    EXPECT_TRUE(prefixed.contains(QStringLiteral("C.TaxID")));

    // Only agent production has commission rows, and only for the first three kinds.
    EXPECT_EQ(ProductDatesSortFieldNames(ProductDatesReport::Company, ProductDatesKind::Policy, true).first(),
              QStringLiteral("ClientID"));
    // The commission flag is true here as well, but a variable life contract has no such rows, so
    // the bare names come back.
    EXPECT_EQ(ProductDatesSortFieldNames(ProductDatesReport::AgentProduction, ProductDatesKind::VariableLife, true)
                  .first(),
              QStringLiteral("ClientID"));
}

TEST(ProductDatesFilter, AgesAndTagsOfTheOwner)
{
    reportstest::ProductDatesData db;
    // Ages are counted to this day: Ann, born 1958-03-20, is 66 and Kit, born 2024-01-05, is 0.
    os::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    struct Case
    {
        const char *what;
        // The braces below give the lowest age, the highest age, the tags to include, the tags to
        // exclude, and whether one matching tag is enough.
        ProductDatesFilter filter;
        QStringList rows;
    };
    // Annuities: Ann (born 1958, GOLF,VIP) and Cy (no birth date, tags b,c); the stock of Kit is
    // added below.
    db.product("STOCK", 2, 1, 1, {{"Company", "Fundco"}, {"TxDate", isoDate("2024-02-02")}});
    // Kit's stock was traded in 2024, Ann's in 2022, and Cy's has no trade date, hence the order.
    // Tags match regardless of case: Kit has a,b and Cy has b,c, so "A,B" finds Kit alone when
    // both are required and Cy as well when one will do. Excluding "B,C" drops just Cy, who has
    // both.
    const QList<Case> cases = {
        {"no test", {}, {"Kit/1", "Ann/1", "Cy/1"}},
        // Kit is five months old; Cy has no birth date and is dropped.
        {"under one year", {0, 0, {}, {}, false}, {"Kit/1"}},
        {"one end alone asks nothing", {0, std::nullopt, {}, {}, false}, {"Kit/1", "Ann/1", "Cy/1"}},
        {"sixty to seventy", {60, 70, {}, {}, false}, {"Ann/1"}},
        {"every include tag", {std::nullopt, std::nullopt, "A,B", {}, false}, {"Kit/1"}},
        {"one include tag is enough", {std::nullopt, std::nullopt, "A,B", {}, true}, {"Kit/1", "Cy/1"}},
        {"exclude only who has every one", {std::nullopt, std::nullopt, {}, "B,C", false}, {"Kit/1", "Ann/1"}},
        {"exclude who has any", {std::nullopt, std::nullopt, {}, "B,VIP", true}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProductDatesOptions o = optionsFor(ProductDatesReport::ProductDates, ProductDatesKind::StockFund);
        // db.run tests the filter on rows already fetched, so it can drop rows but not reorder
        // them.
        o.filter = c.filter;
        EXPECT_EQ(db.run(o), c.rows);
    }
}
