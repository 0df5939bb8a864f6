#pragma once

// The import of account positions ("APR" records of the account-position file): how many shares
// or units an account holds of a fund, and what they are worth, as of the file date. Each
// position is kept in the balance history (one row per holding and date), brings the holding's
// value and price up to that date (never back to an older one), gives a holding without
// transactions its initial balance ("900") and, when automatic adjustments are on, adds the
// adjustment ("907") that makes the holding's recorded shares match the position.
//
//   auto positions = std::make_shared<PositionImporter>(dbPELK, registrations);
//   engine.setImporter(ftAcctPosition, [positions](ImportEngine &e) {
//       return positions->ImportAccountPosition(e);
//   });
//
// The shares a holding has recorded are counted as the stock editor counts them (a distribution
// paid out in cash bought none), and its values are computed by the same product rules, so that
// an imported holding and one kept by hand agree. A position whose balance, shares or price
// cannot be read is logged and left pending: the holding keeps its value.

#include <memory>

#include "funddata/importengine.h"

namespace db {
class Database;
}

namespace funddata {

class RegistrationImporter;
struct AccountPositionRecord;

class PositionImporter
{
public:
    // `subAccounts` adds the sub-accounts a contract does not hold yet.
    PositionImporter(db::Database &dbPELK, std::shared_ptr<RegistrationImporter> subAccounts);

    RecordOutcome ImportAccountPosition(ImportEngine &engine);

private:
    RecordOutcome ImportFundPosition(ImportEngine &engine, const AccountPositionRecord &rec);
    RecordOutcome ImportAnnuityPosition(ImportEngine &engine, const AccountPositionRecord &rec);

    db::Database &m_db;
    std::shared_ptr<RegistrationImporter> m_subAccounts;
};

} // namespace funddata
