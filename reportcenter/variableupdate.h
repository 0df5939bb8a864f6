#pragma once

// What the variable contract statements read and add up: a person's variable annuity accounts or
// variable life policies with their sub-accounts, each list in the order the rows were stored,
// whatever the contract's status. A contract's value is the sum of its sub-accounts' current
// values (products::SubAccountTotals), never the contract's own surrender value.

#include <vector>

#include <QDate>
#include <QString>

#include "platform/db/currency.h"
#include "products/core/productrules.h"

namespace db {
class Database;
}

namespace reportcenter {

// A sub-account (VANNSA, VLIFESA); a missing number reads as 0.
struct SubAccountLine
{
    QString ProductType;
    double Allocation = 0;   // percent of the premium
    double UnitBalance = 0;
    double UnitValue = 0;
    db::Currency CurrentValue;
    QDate UVAsOf;            // the date of the unit value (variable annuities only)
};

// The sums of a contract's sub-accounts: premium allocation, units and value, and the unit-value
// date of the first sub-account.
struct SubAccountSums
{
    double Allocation = 0;
    products::SubAccountTotals Values;
};
SubAccountSums SumSubAccounts(const std::vector<SubAccountLine> &subAccounts);

// A variable annuity account (VANN).
struct VannAccount
{
    QString Number;
    QString Company;
    QString ProductType;
    QString IRAType;
    bool IRAQStatus = false;   // tax-qualified; a missing flag is not
    QDate AcctOpen;
    QString Bene;
    std::vector<SubAccountLine> SubAccounts;
};

// A variable life policy (VLIFE).
struct VlifePolicy
{
    QString Number;
    QString Company;
    QString ProductType;
    db::Currency AnnualAmount;
    db::Currency DeathBenefit;
    QDate SVAsOf;
    std::vector<SubAccountLine> SubAccounts;
};

std::vector<VannAccount> ReadVannAccounts(db::Database &clientData, int clientId, int dependentId);
std::vector<VlifePolicy> ReadVlifePolicies(db::Database &clientData, int clientId, int dependentId);

} // namespace reportcenter
