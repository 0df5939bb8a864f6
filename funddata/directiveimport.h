#pragma once

// The import of financial directives ("DFA" records of the financial-directive file): the trades
// of an account (purchases, redemptions, exchanges, fees), each with its transaction code, trade
// date, amount, shares and price. A fund trade becomes a transaction of the holding (SDEPOSIT)
// and moves the holding's value by its amount; an annuity trade becomes a transaction of the
// sub-account (VANNTX, the sub-account added when the contract does not hold the fund yet) and
// moves the sub-account's units and value, never below 0.
//
// The direction character signs the trade: "A" adds, "S" takes away, any other leaves the amount
// as written and moves no shares. A record whose amount, shares, price or trade date cannot be
// read is logged and left pending.

#include <memory>

#include "funddata/importengine.h"

namespace db {
class Database;
}

namespace funddata {

class RegistrationImporter;
struct FinancialDirectiveRecord;

class DirectiveImporter
{
public:
    DirectiveImporter(db::Database &dbPELK, std::shared_ptr<RegistrationImporter> subAccounts);

    RecordOutcome ImportFinancialDirective(ImportEngine &engine);

private:
    RecordOutcome ImportFundDirective(ImportEngine &engine, const FinancialDirectiveRecord &rec);
    RecordOutcome ImportAnnuityDirective(ImportEngine &engine, const FinancialDirectiveRecord &rec);

    db::Database &m_db;
    std::shared_ptr<RegistrationImporter> m_subAccounts;
};

// The sign of a direction character: "A" +1, "S" -1, any other 0.
int DirectiveSign(QChar direction);

} // namespace funddata
