/*
 * Inserts through its constructor the rows that the product dates tests quote literally, so a
 * changed date, amount or agent shifts expected lists and totals in those tests. The helpers
 * person, product, deposit and subAccount write to the tables of the CommissionData base, with
 * policy and commission as short forms of product. Tests call the same helpers to add rows of
 * their own before they open a statement. run then takes options through statement, query and row
 * filter, and returns short row names.
 */
#pragma once

// A client-data file with a few owners and products of every kind for the product dates reports:
// policies with a 60/40 commission split, annuities with deposits, a stock with and one without
// deposits, variable contracts with sub-accounts; and a runner that returns the rows of a choice
// that pass the row filter.

#include <functional>

#include <QDate>
#include <QStringList>
#include <QVariantMap>

#include "platform/db/query.h"
#include "reports/productdates.h"
#include "reports/tests/commissiondata.h"

namespace reportstest {

// An amount as a field value.
inline QVariant cash(const char *text)
{
    // The row maps hold QVariant values and db::Currency is not a type QVariant knows by itself,
    // so the amount has to be wrapped.
    return QVariant::fromValue(money(text));
}

// A string that is not an ISO date gives an invalid QDate without any error, so a mistyped date
// shows up only as a wrong row or order.
inline QDate isoDate(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

struct ProductDatesData : CommissionData
{
    // The policy premiums add up to 1000 + 500 + 250.50 = 1750.50, the grand total the printed
    // policy lists expect; Di's policy has no premium and adds nothing.
    ProductDatesData()
    {
        // Every owner's own agent is "Zed": the reports go by the product's agent, never the client's.
        person(1, 0, "Ann", "Lee", {{"MI", "Q"}, {"DOB", isoDate("1958-03-20")}, {"Tag", "GOLF,VIP"},
                                    {"Company", "Lee Co"}, {"ReportCompany", true}, {"SSN", "111-22-3333"},
                                    {"Address1", "1 Elm St"}, {"City", "Salem"}, {"State", "OR"}, {"ZipCode", "97301"},
                                    {"PreferredPhone", "555-0101"}});
        person(2, 0, "Cy", "Adams", {{"Tag", "b,c"}});   // no birth date
        // A dependent of client 2 with no product here, so Kit stays out of the lists until a test
        // adds one.
        person(2, 1, "Kit", "Adams", {{"DOB", isoDate("2024-01-05")}, {"Tag", "a,b"}});
        // As a group client she is printed under the company, "Brown Group", and not under her own
        // name.
        person(3, 0, "Di", "Brown", {{"EnableGroup", true}, {"Company", "Brown Group"}});

        // Numbers order the company list: Acme 050 before 100, Best 200 before 300.
        policy(1, 0, 1, {{"Company", "Acme"}, {"ProductType", "Term"}, {"AgentName", "Kim"}, {"Status", "A"},
                         {"Number", "100"}, {"PlanName", "T10"}, {"AppDate", isoDate("2023-01-10")},
                         {"IssueDate", isoDate("2023-02-28")}, {"AnnualPremium", cash("1000")},
                         {"FaceAmount", 250000}, {"Smoker", "N"}, {"CurrentValue", cash("0")}});
        // The one policy with a requested date and the one with status L; the date kind and status
        // cases rely on both.
        policy(1, 0, 2, {{"Company", "Best"}, {"ProductType", "Whole"}, {"AgentName", "Ray"}, {"Status", "L"},
                         {"Number", "200"}, {"PlanName", "W1"}, {"IssueDate", isoDate("2021-02-01")},
                         {"ReqDate", isoDate("2021-03-01")}, {"AnnualPremium", cash("500")}});
        policy(2, 0, 1, {{"Company", "Acme"}, {"ProductType", "Whole"}, {"AgentName", "Ray"}, {"Status", "A"},
                         {"Number", "050"}, {"PlanName", "W2"}, {"IssueDate", isoDate("2022-06-15")},
                         {"AnnualPremium", cash("250.50")}, {"CurrentValue", cash("1200")}});
        // Has neither issue date nor premium: it sorts last when the newest issue comes first, and
        // first among Kim's policies when dates ascend.
        policy(3, 0, 1, {{"Company", "Best"}, {"ProductType", "Term"}, {"AgentName", "Kim"}, {"Status", "A"},
                         {"Number", "300"}, {"PlanName", "T20"}});
        // The keys 1, 0, 1 are those of Ann's first policy, which so yields two rows. Ann/2 and
        // Di/1 have no commission rows and are missing whenever the report runs over PCOMM.
        commission("PCOMM", 1, 0, 1, "Kim", 60);
        commission("PCOMM", 1, 0, 1, "Ray", 40);
        commission("PCOMM", 2, 0, 1, "Ray", 100);

        product("ANNUITY", 1, 0, 1, {{"Company", "Acme"}, {"ProductType", "Fixed"}, {"AgentName", "Kim"},
                                     {"Status", "A"}, {"Number", "A-1"}, {"IRAType", "1"},
                                     {"TxDate", isoDate("2020-05-05")}, {"CurrentRate", 3.5},
                                     {"CurrentValue", cash("10500")}});
        product("ANNUITY", 2, 0, 1, {{"Company", "Best"}, {"ProductType", "Index"}, {"AgentName", "Ray"},
                                     {"Status", "A"}, {"Number", "A-2"}, {"IRAType", "L"},
                                     {"TxDate", isoDate("2021-05-06")}, {"MaturityDate", isoDate("2031-02-10")}});
        // The printed contribution is the sum of the deposits, 6000 + 4000.25 = 10000.25. Cy's
        // annuity has no deposits and counts as $.00.
        deposit("ADEPOSIT", 1, 0, 1, "Amount", cash("6000"));
        deposit("ADEPOSIT", 1, 0, 1, "Amount", cash("4000.25"));

        product("STOCK", 1, 0, 1, {{"Company", "Fundco"}, {"ProductType", "Growth"}, {"AgentName", "Kim"},
                                   {"Status", "A"}, {"Number", "S-1"}, {"IRAType", "0"}, {"Owner", "Ann Lee"},
                                   {"TxDate", isoDate("2022-01-03")}, {"CurrentPrice", 12.5},
                                   {"CurrentValue", cash("1250")}});
        // Without deposits there are no shares, so price times shares is 10.0 x 0 = 0 in the
        // company list, while the product dates list prints the stored 999.
        product("STOCK", 2, 0, 1, {{"Company", "Fundco"}, {"ProductType", "Income"}, {"AgentName", "Kim"},
                                   {"Status", "A"}, {"Number", "S-2"}, {"CurrentPrice", 10.0},
                                   {"CurrentValue", cash("999")}});
        // 60 + 40 = 100 shares; at 12.5 each that is 1250, equal to the stored value of Ann's
        // stock.
        deposit("SDEPOSIT", 1, 0, 1, "Shares", 60.0);
        deposit("SDEPOSIT", 1, 0, 1, "Shares", 40.0);

        product("VANN", 1, 0, 1, {{"Company", "Varico"}, {"ProductType", "VA"}, {"AgentName", "Ray"}, {"Status", "A"},
                                  {"Number", "V-1"}, {"IRAType", "4"}, {"Annuitant", "Ann Lee"},
                                  {"AcctOpen", isoDate("2019-09-09")}, {"ModalAmount", cash("100")},
                                  {"Mode", "Monthly"}, {"AnnualAmount", cash("1200")}});
        // The contract's units and value are the sums over its sub-accounts: 10.5 + 2.25 = 12.75
        // and 210 + 45.50 = 255.50.
        subAccount("VANNSA", "V-1", "F1", 10.5, money("210"));
        subAccount("VANNSA", "V-1", "F2", 2.25, money("45.50"));
        product("VLIFE", 3, 0, 1, {{"Company", "Lifeco"}, {"ProductType", "VUL"}, {"AgentName", "Kim"},
                                   {"Status", "A"}, {"Number", "L-1"}, {"Owner", "Di Brown"}, {"IssueAge", 40},
                                   {"IssueDate", isoDate("2018-04-04")}, {"ModalAmount", cash("50")},
                                   {"AnnualAmount", cash("600")}, {"CurrentDB", cash("100000")}});
        // Supplies the $700.00 that the variable life reports print as value, as the contract row
        // itself holds none.
        subAccount("VLIFESA", "L-1", "F1", 1.0, money("700"));
    }

    void person(int client, int dependent, const char *first, const char *last,
                std::initializer_list<std::pair<const char *, QVariant>> more)
    {
        // Defaults go in first; insert replaces an existing key, so `more` can override the status
        // or the agent.
        QVariantMap v {{QStringLiteral("Status"), QStringLiteral("A")}, {QStringLiteral("AgentName"), QStringLiteral("Zed")}};
        for (const auto &[k, value] : more)
            v.insert(QString::fromLatin1(k), value);
        addPerson(client, dependent, QString::fromLatin1(first), QString::fromLatin1(last), v);
    }

    // Works for any table keyed by ClientID, DependentID and SequenceNo. Columns that are not
    // named are left out of the map handed to addRow.
    void product(const char *table, int client, int dependent, int seq,
                 std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        QVariantMap v {{QStringLiteral("ClientID"), client}, {QStringLiteral("DependentID"), dependent},
                       {QStringLiteral("SequenceNo"), seq}};
        for (const auto &[k, value] : values)
            v.insert(QString::fromLatin1(k), value);
        addRow(QString::fromLatin1(table), v);
    }

    void policy(int client, int dependent, int seq, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        product("POLICY", client, dependent, seq, values);
    }

    void commission(const char *table, int client, int dependent, int seq, const char *agent, double split)
    {
        // A commission row has the same three keys as its product, which is how the two are
        // joined, so product can write it. The split is a percentage.
        product(table, client, dependent, seq, {{"Agent", QString::fromLatin1(agent)}, {"Split", split}});
    }

    void deposit(const char *table, int client, int dependent, int seq, const char *column, const QVariant &value)
    {
        // Table and column names cannot be bound, so they are put into the text, while the values
        // go in as parameters. Repeated calls with the same keys add further deposits to one
        // product.
        pelk().execute(QStringLiteral("INSERT INTO %1 (ClientID, DependentID, SequenceNo, %2) VALUES (:C, :D, :S, :V)")
                           .arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                       {{QStringLiteral("C"), client}, {QStringLiteral("D"), dependent}, {QStringLiteral("S"), seq},
                        {QStringLiteral("V"), value}});
    }

    // Sub-accounts hang on the contract's Number and not on the client keys, so `number` has to
    // equal the one given to product.
    void subAccount(const char *table, const char *number, const char *cusip, double units, db::Currency value)
    {
        addRow(QString::fromLatin1(table), {{QStringLiteral("Number"), QString::fromLatin1(number)},
                                            {QStringLiteral("CUSIP"), QString::fromLatin1(cusip)},
                                            {QStringLiteral("FundCode"), QStringLiteral("1")},
                                            {QStringLiteral("UnitBalance"), units},
                                            {QStringLiteral("CurrentValue"), QVariant::fromValue(value)}});
    }

    // "First/Seq" of each row that passes the filter (with commission tables "Agent:First/Seq"),
    // in the statement's order.
    QStringList run(const reports::ProductDatesOptions &o)
    {
        const reports::ProductDatesStatement st = reports::BuildProductDatesStatement(o);
        db::Query q(pelk());
        q.setSql(st.sql);
        q.setParams(st.params);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next()) {
            // Ages and tags are judged here, row by row, after the statement has chosen and
            // ordered the rows.
            if (!reports::PassesProductDatesFilter(q, o.filter))
                continue;
            QString id = QStringLiteral("%1/%2").arg(q.field(QStringLiteral("FirstName")).asString())
                             .arg(q.field(QStringLiteral("SequenceNo")).asInteger());
            // Asks UsesCommissionTables and not the option itself, since the option has no effect
            // outside agent production or for variable contracts, and the row then has no Agent
            // field.
            if (reports::UsesCommissionTables(o))
                id = q.field(QStringLiteral("Agent")).asString() + QLatin1Char(':') + id;
            rows << id;
        }
        return rows;
    }
};

} // namespace reportstest
