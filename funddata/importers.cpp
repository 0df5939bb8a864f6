/*
 * Binds importer objects to the file types they read, as callbacks the engine calls for each
 * record. The lambdas hold the importers through shared pointers, so these objects live as long as
 * the engine keeps the callbacks. One registration importer also goes to the position and
 * directive importers, so all of them work on the same instance and on whatever it keeps between
 * records.
 */
#include "funddata/importers.h"

#include <memory>

#include "funddata/directiveimport.h"
#include "funddata/distributionimport.h"
#include "funddata/funddatafile.h"
#include "funddata/importengine.h"
#include "funddata/positionimport.h"
#include "funddata/priceimport.h"
#include "funddata/registrationimport.h"

namespace funddata {

void InstallImporters(ImportEngine &engine, db::Database &dbPELK)
{
    auto registrations = std::make_shared<RegistrationImporter>(dbPELK);
    for (const int type : {ftNewAcctActivity, ftAcctMaster, ftNonFinancialActivity})
        engine.setImporter(type, [registrations](ImportEngine &e) { return registrations->ImportRegistration(e); });
    // Positions and directives add the sub-accounts a contract lacks as registrations do.
    auto positions = std::make_shared<PositionImporter>(dbPELK, registrations);
    engine.setImporter(ftAcctPosition, [positions](ImportEngine &e) { return positions->ImportAccountPosition(e); });
    auto directives = std::make_shared<DirectiveImporter>(dbPELK, registrations);
    engine.setImporter(ftFinancialDirect, [directives](ImportEngine &e) { return directives->ImportFinancialDirective(e); });
    auto distributions = std::make_shared<DistributionImporter>(dbPELK);
    engine.setImporter(ftDistribution, [distributions](ImportEngine &e) { return distributions->ImportDistribution(e); });
    // The object that took the records also gets the end-of-file call, so anything it held back is
    // there to settle. That call does not come after a cancel or a stopped file.
    engine.setFileEnd(ftDistribution, [distributions](ImportEngine &e) { distributions->FinishFile(e); });
    auto prices = std::make_shared<PriceImporter>(dbPELK);
    engine.setImporter(ftPriceRefresher, [prices](ImportEngine &e) { return prices->ImportPriceRecord(e); });
    engine.setImporter(ftSecurity, [prices](ImportEngine &e) { return prices->ImportSecurityRecord(e); });
}

} // namespace funddata
