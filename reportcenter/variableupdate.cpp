/*
 * Loads a person's variable annuity accounts or variable life policies together with their
 * sub-accounts, and adds up such sub-accounts. Both readers work in two passes: the contract rows
 * are collected first, then a single sub-account query is run again for each contract with its
 * number bound. SumSubAccounts touches no database and works on the lists the readers return.
 */
#include "reportcenter/variableupdate.h"

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"

namespace reportcenter {

namespace {

// Rows in the order they were stored: the statements list contracts and sub-accounts as they
// were entered, not by any key.
const QString kStoredOrder = QStringLiteral(" ORDER BY rowid");

// Binds the contract number and runs the caller's query again, so one query object serves a whole
// list of contracts. A number without rows gives an empty list.
std::vector<SubAccountLine> readSubAccounts(db::Query &q, const QString &number, bool hasUnitValueDate)
{
    q.setParam(QStringLiteral("Number"), number);
    std::vector<SubAccountLine> lines;
    q.forEachRow([&] {
        SubAccountLine s;
        // The VANNSA field names are used for VLIFESA rows too, so these five columns must carry
        // the same names in both tables.
        s.ProductType = q.field(VANNSA::ProductType).asString();
        s.Allocation = q.field(VANNSA::Allocation).asFloat();
        s.UnitBalance = q.field(VANNSA::UnitBalance).asFloat();
        s.UnitValue = q.field(VANNSA::UnitValue).asFloat();
        s.CurrentValue = q.field(VANNSA::CurrentValue).asCurrency();
        // Callers pass false for VLIFESA, and the date column is then not asked for; UVAsOf stays
        // an invalid date.
        if (hasUnitValueDate)
            s.UVAsOf = q.field(VANNSA::UVAsOf).asDate();
        lines.push_back(s);
    });
    return lines;
}

// The person's rows of a contract table.
QString personRowsSql(const QString &table)
{
    // A table name cannot be bound as a parameter, so it is put into the text; the client and
    // dependent numbers are bound by setPerson.
    return QStringLiteral("SELECT * FROM %1 WHERE ClientID = :C AND DependentID = :D").arg(table) + kStoredOrder;
}

// A person is identified by both numbers together, so both must be bound before the query runs.
void setPerson(db::Query &q, int clientId, int dependentId)
{
    q.setParam(QStringLiteral("C"), clientId);
    q.setParam(QStringLiteral("D"), dependentId);
}

} // namespace

// Percentages are added as they stand: 60 and 40 give 100. The order of the list matters, because
// the date kept is that of the first sub-account. An empty list gives an allocation of 0.
SubAccountSums SumSubAccounts(const std::vector<SubAccountLine> &subAccounts)
{
    SubAccountSums sums;
    for (const SubAccountLine &s : subAccounts) {
        sums.Allocation += s.Allocation;
        sums.Values.add(s.CurrentValue, s.UnitBalance, s.UVAsOf);
    }
    return sums;
}

std::vector<VannAccount> ReadVannAccounts(db::Database &clientData, int clientId, int dependentId)
{
    std::vector<VannAccount> accounts;
    db::Query q(clientData, personRowsSql(QStringLiteral("VANN")));
    setPerson(q, clientId, dependentId);
    q.forEachRow([&] {
        VannAccount a;
        a.Number = q.field(VANN::Number).asString();
        a.Company = q.field(VANN::Company).asString();
        a.ProductType = q.field(VANN::ProductType).asString();
        a.IRAType = q.field(VANN::IRAType).asString();
        a.IRAQStatus = q.field(VANN::IRAQStatus).asBoolean();
        a.AcctOpen = q.field(VANN::AcctOpen).asDate();
        a.Bene = q.field(VANN::Bene).asString();
        accounts.push_back(a);
    });
    db::Query sub(clientData, QStringLiteral("SELECT * FROM VANNSA WHERE Number = :Number") + kStoredOrder);
    // Taken by reference, so the sub-accounts land in the accounts that are returned and not in
    // copies. The contract number alone links the two tables.
    for (VannAccount &a : accounts)
        a.SubAccounts = readSubAccounts(sub, a.Number, true);
    return accounts;
}

std::vector<VlifePolicy> ReadVlifePolicies(db::Database &clientData, int clientId, int dependentId)
{
    std::vector<VlifePolicy> policies;
    db::Query q(clientData, personRowsSql(QStringLiteral("VLIFE")));
    setPerson(q, clientId, dependentId);
    q.forEachRow([&] {
        VlifePolicy p;
        p.Number = q.field(VLIFE::Number).asString();
        p.Company = q.field(VLIFE::Company).asString();
        p.ProductType = q.field(VLIFE::ProductType).asString();
        p.AnnualAmount = q.field(VLIFE::AnnualAmount).asCurrency();
        p.DeathBenefit = q.field(VLIFE::DeathBenefit).asCurrency();
        // The policy row supplies the date for the statement's heading, as the sub-accounts of a
        // policy are read without one.
        p.SVAsOf = q.field(VLIFE::SVAsOf).asDate();
        policies.push_back(p);
    });
    db::Query sub(clientData, QStringLiteral("SELECT * FROM VLIFESA WHERE Number = :Number") + kStoredOrder);
    // The false matches the VLIFESA query above; the annuity reader passes true for its own table.
    for (VlifePolicy &p : policies)
        p.SubAccounts = readSubAccounts(sub, p.Number, false);
    return policies;
}

} // namespace reportcenter
