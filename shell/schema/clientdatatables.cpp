// The tables of the client-data database, in the order in which Create Tables makes them.
// Column order, declared types, widths and index names are the stored layout of every client-data
// file the program has ever written: changing one breaks existing files, so only add tables here.

#include "shell/schema/catalogue.h"
#include "shell/schema/tablebuilder.h"

namespace schema {

using namespace build;

namespace {

// A locked note is final: the file itself refuses to change or delete it, whichever window or
// tool tries. Moving its person re-keys it; only the purge of the person removes it.
db::TableDef lockedNotes(db::TableDef def)
{
    // The inner list holds the three content columns of CNOTE and leaves out ClientID and
    // DependentID, so a locked note can still be given another person's key. NoteText appears
    // twice: first as the column that is searched for the mark, then as one of the columns the
    // lock covers. The names are plain strings that must match the CNOTE definition in
    // personTables; a content column added there comes under the lock only when it is added here
    // too.
    def.frozenRows = {QStringLiteral("NoteText"), QString::fromLatin1(LockedNoteMark),
                      {QStringLiteral("NoteDesc"), QStringLiteral("NoteText"), QStringLiteral("KeyWords")},
                      QString::fromLatin1(LockedNoteMessage)};
    return def;
}

// The person columns of CLIENT in its own order. DEPEND and LCLIENT take their columns (and so
// their types) from this list, so the three tables cannot drift apart.
Columns clientColumns()
{
    // CLIENT is made from this list exactly as it stands, 63 columns long. A width or type changed
    // here changes in DEPEND and LCLIENT as well. Aaddress1 to AplusFour repeat the types and
    // widths of Address1 to PlusFour one for one, and the two runs have to stay alike if a value
    // is to fit in either. DependentID is a column of CLIENT too, although the key there is
    // ClientID alone.
    return {
        {"ClientID", Integer},
        {"DependentID", SmallInt},
        {"CustomerNo", varchar(12)},
        {"NameMetaCode", varchar(5)},
        {"LastName", varchar(25)},
        {"FirstName", varchar(15)},
        {"MI", varchar(1)},
        {"Company", varchar(40)},
        {"CompanyMetaCode", varchar(5)},
        {"Address1", varchar(35)},
        {"Address2", varchar(35)},
        {"City", varchar(25)},
        {"State", varchar(2)},
        {"ZipCode", varchar(5)},
        {"PlusFour", varchar(4)},
        {"Aaddress1", varchar(35)},
        {"Aaddress2", varchar(35)},
        {"Acity", varchar(25)},
        {"Astate", varchar(2)},
        {"AzipCode", varchar(5)},
        {"AplusFour", varchar(4)},
        {"Home", varchar(12)},
        {"Office", varchar(12)},
        {"OfficeExt", varchar(6)},
        {"Fax", varchar(12)},
        {"Cellular", varchar(12)},
        {"Pager", varchar(12)},
        {"Extra1", varchar(12)},
        {"Extra2", varchar(12)},
        {"Email", varchar(40)},
        {"Sex", varchar(1)},
        {"Height", varchar(5)},
        {"Weight", SmallInt},
        {"Occupation", varchar(35)},
        {"DOB", Date},
        {"SSN", varchar(11)},
        {"EnableGroup", Logical},
        {"Tag", varchar(40)},
        {"PreferredPhone", varchar(12)},
        {"PreferredPhoneName", varchar(10)},
        {"Greeting", varchar(35)},
        {"ReportCompany", Logical},
        {"Anniversary", Date},
        {"Title", varchar(11)},
        {"PrintAltAddress", Logical},
        {"LastChanged", DateTime},
        {"SearchName", varchar(40)},
        {"AgentName", varchar(30)},
        {"AgentNo", varchar(15)},
        {"TaxId", varchar(10)}, // NN-NNNNNNN; older files are widened on open (columnupdate.h)
        {"IsVykAcct", Logical},
        {"Status", varchar(1)},
        {"SocialCode", varchar(3)},
        {"StateCode", varchar(3)},
        {"Assistant", varchar(40)},
        {"BestCallTime", varchar(15)},
        {"DriversLic", varchar(15)},
        {"County", varchar(20)},
        {"EmployDate", Date},
        {"TermDate", Date},
        {"GrossIncome", Currency},
        {"BirthState", varchar(2)},
        {"TimeAtAddr", varchar(10)},
    };
}

// Every person column of the three person tables: CLIENT's plus the two that only DEPEND has.
Columns allPersonColumns()
{
    // No table is made from this list directly. personTables only picks from it by name, and pick
    // follows the order of the names it is given, so the place of the two extra columns at the end
    // has no effect on a stored layout. DEPEND and LCLIENT both pick Relationship and Profile;
    // CLIENT has neither.
    Columns all = clientColumns();
    all.append({"Relationship", varchar(12)});
    all.append({"Profile", varchar(20)});
    return all;
}

// Gives the secondary indexes that CLIENT and DEPEND share. The caller puts its own primary key in
// front, because ClientID is enough for CLIENT while DEPEND needs DependentID as well. With the
// flag set the list has nine indexes, without it eight. LCLIENT does not use this list and
// declares its key and BySearchName itself.
QList<db::IndexDef> personIndexes(bool withPreferredPhone)
{
    // Names are ordered and searched as people read them, whatever their letter case: the client
    // screen, the client list and their finds all go by this index. A file made before it ignored
    // case keeps its index (tables and indexes are never altered); the screen then sorts itself.
    db::IndexDef byName = index("ByName", {"LastName", "FirstName", "MI"});
    // Must be set before byName is copied into the list below; a change made to byName after that
    // would not reach the index that is created.
    byName.caseInsensitive = true;
    QList<db::IndexDef> out = {
        index("ByCompany", {"Company"}),
        index("ByCustomerNo", {"CustomerNo"}),
        byName,
    };
    // Added between the two fixed parts so that it keeps fourth place in CLIENT, right after
    // ByName. DEPEND has the PreferredPhone column too but is made without an index on it.
    if (withPreferredPhone)
        out.append(index("ByPreferredPhone", {"PreferredPhone"}));
    // ByNameSound and ByCompanySound go by the stored code columns. The layout does not derive
    // those codes from the names, so a row whose code was left empty or out of date is filed under
    // that code and not under its present name.
    out.append({
        index("ByNameSound", {"NameMetaCode"}),
        index("ByCompanySound", {"CompanyMetaCode"}),
        index("BySSN", {"SSN"}),
        index("ByTaxId", {"TaxId"}),
        index("BySearchName", {"SearchName"}),
    });
    return out;
}

// These three columns open the product tables and the tables that hang from them, such as PCOMM,
// ADEPOSIT and UNDERW, so a row there names its product by the same three values. They are joined
// in front of a table's own columns with +, which leaves the constant unchanged. Like the other
// lists at this level it is filled during static initialisation, so the table functions must not
// be called from the initialiser of a static in another source file, where the list could still be
// empty.
const Columns productKey = {
    {"ClientID", Integer},
    {"DependentID", SmallInt},
    {"SequenceNo", SmallInt},
};

// The names must stay the same as in productKey and in the same order, since the two are written
// out separately. As a key, this order keeps a person's products together: the rows of ClientID 7,
// DependentID 0 stand next to each other, in order of SequenceNo.
const QStringList productKeyFields = {"ClientID", "DependentID", "SequenceNo"};

// Serves POLICY, ANNUITY, STOCK, AGENTAPP, VANN and VLIFE, each of which has Number, Company and
// ProductType columns beside the product key. A table that lacks one of them cannot use it:
// OASSETS has a Number but no Company or ProductType, and so lists its two indexes by hand. An
// index added here is added to six tables at once.
QList<db::IndexDef> productIndexes()
{
    return {
        primaryKey(productKeyFields),
        index("ByNumber", {"Number"}),
        index("ByCompany", {"Company"}),
        index("ByProductType", {"ProductType"}),
    };
}

// The columns of PCOMM after the policy key; PCOMML repeats them after its Description.
Columns policyCommissionColumns()
{
    // Neither the product key nor Description is in this list: PCOMM puts the key in front and
    // PCOMML puts Description there, and what follows is then the same in both, so values can be
    // copied between them column by column. The list is put together in pieces because runs of
    // yearly columns alternate with single ones, and the order of the pieces is the stored column
    // order.
    Columns out = {
        {"Agent", varchar(30)},
        {"AgentNo", varchar(15)},
        {"Split", Float},
    };
    // policyYears decides which years a run covers, and it does so for six commission tables
    // together: PCOMM and PCOMML through this list, and ACOMM, ACOMML, SCOMM and SCOMML through
    // annuityCommissionColumns. A change to its range would alter the stored layout of all six.
    out += policyYears("C_y", Float);
    out += Columns{
        {"AddlSumPct", Float},
        {"Annualize", Logical},
        {"AdvanceRate", Float},
        {"Paid", Logical},
        {"PaidDate", Date},
        {"FlatRate", Currency},
    };
    // This run comes after FlatRate and not next to the C_y run. Moving it up would push
    // AddlSumPct to FlatRate further back and give new files another column order than existing
    // ones have.
    out += policyYears("Ls_y", Float);
    out += Columns{
        {"Override", Logical},
        {"OverrideMethod", varchar(1)},
    };
    out += policyYears("Or_y", Float);
    out += policyYears("OrLs_y", Float);
    // Only y1 exists for this prefix, so the column is written out by name where policyYears would
    // add a whole run.
    out.append({"OrAddlSum_y1", Float});
    return out;
}

// The columns of ACOMM (and, with 12b-1 fees, SCOMM) after the product key.
Columns annuityCommissionColumns(bool withTwelveB1Fees)
{
    // Each flag value is asked for twice, once for the table keyed by product and once for its
    // library, so ACOMM matches ACOMML and SCOMM matches SCOMML. Compared with the policy list
    // there are no Ls_y or OrLs_y runs and no Annualize, AdvanceRate or FlatRate, while Bonus is
    // found only here.
    Columns out = {
        {"Agent", varchar(30)},
        {"AgentNo", varchar(15)},
        {"Split", Float},
    };
    out += policyYears("C_y", Float);
    out += Columns{
        {"Bonus", Float},
        {"Paid", Logical},
        {"PaidDate", Date},
        {"Override", Logical},
        {"OverrideMethod", varchar(1)},
    };
    // The fee column has to go in at this point and not at the end, because in SCOMM and SCOMML it
    // stands between OverrideMethod and the Or_y run. In ACOMM and ACOMML the Or_y run follows
    // OverrideMethod directly.
    if (withTwelveB1Fees)
        out.append({"TwelveB1Fees", Float});
    out += policyYears("Or_y", Float);
    return out;
}

// Used by PCOMM, ACOMM and SCOMM. Agent as the fourth key field lets one product have a row for
// each agent who shares in it: product 7, 0, 1 can have one row for agent A and one for agent B,
// but a second row for A would break the key. The Agent column itself comes from the commission
// column lists, both of which begin with it.
QList<db::IndexDef> splitIndexes()
{
    return {
        primaryKey({"ClientID", "DependentID", "SequenceNo", "Agent"}),
        index("ByAgent", {"Agent"}),
    };
}

// Makes PCOMML, ACOMML and SCOMML. Their rows have no client or product columns and are identified
// by Description alone, so two entries of one library cannot have the same description.
// splitColumns must not bring a Description of its own, as the name would then stand twice in the
// table.
db::TableDef library(const QString &name, const Columns &splitColumns)
{
    Columns columns = {{"Description", varchar(40)}};
    columns += splitColumns;
    return table(name, columns, {primaryKey({"Description"})});
}

// --- Persons, notes, documents and activities ---------------------------------------------------

QList<db::TableDef> personTables()
{
    // DEPEND and LCLIENT pick from this superset. Their name lists are stored orders and differ in
    // small ways. LCLIENT has 65 columns: CLIENT's 63, with Relationship and Profile between Title
    // and PrintAltAddress. DEPEND has 64: it leaves out PrintAltAddress, puts BestCallTime before
    // Assistant, and puts EmployDate and TermDate before DriversLic. Sorting the names or making
    // the lists agree would change the layout. A name that is not in the superset stops the
    // program in pick.
    const Columns person = allPersonColumns();
    // FMEMBERS declares its columns by hand because its address lines are 40 wide, against 35 in
    // the person tables. Its key ends in the member's name, so one person cannot have two members
    // with the same last and first name. CNOTE likewise takes one note per person and NoteDesc.
    // ACTIVITY is keyed by its counter alone, so two entries may agree in everything else.
    // ADESCR.Description is 64 wide, like ACTIVITY.Description, so a listed text fits an activity
    // without being cut.
    return {
        // The shared counter of client numbers: one row, no key.
        table("CLIENTID",
              {
                  {"LastClientID", Integer},
                  {"Last2", Integer},
                  {"Last3", Integer},
                  {"Last4", Integer},
                  {"Last5", Integer},
              }),
        table("CLIENT", clientColumns(), QList<db::IndexDef>{primaryKey({"ClientID"})} + personIndexes(true)),
        table("DEPEND",
              pick(person,
                   {"ClientID",     "DependentID",     "CustomerNo",    "NameMetaCode",   "LastName",
                    "FirstName",    "MI",              "Company",       "CompanyMetaCode", "Address1",
                    "Address2",     "City",            "State",         "ZipCode",        "PlusFour",
                    "Aaddress1",    "Aaddress2",       "Acity",         "Astate",         "AzipCode",
                    "AplusFour",    "Home",            "Office",        "OfficeExt",      "Fax",
                    "Cellular",     "Pager",           "Extra1",        "Extra2",         "Email",
                    "Sex",          "Height",          "Weight",        "Occupation",     "DOB",
                    "SSN",          "EnableGroup",     "Tag",           "PreferredPhone", "PreferredPhoneName",
                    "Greeting",     "ReportCompany",   "Anniversary",   "Title",          "Relationship",
                    "Profile",      "LastChanged",     "SearchName",    "AgentName",      "AgentNo",
                    "TaxId",        "IsVykAcct",       "Status",        "SocialCode",     "StateCode",
                    "BestCallTime", "Assistant",       "EmployDate",    "TermDate",       "DriversLic",
                    "County",       "GrossIncome",     "BirthState",    "TimeAtAddr"}),
              QList<db::IndexDef>{primaryKey({"ClientID", "DependentID"})} + personIndexes(false)),
        table("LCLIENT",
              pick(person,
                   {"ClientID",     "DependentID",     "CustomerNo",      "NameMetaCode",   "LastName",
                    "FirstName",    "MI",              "Company",         "CompanyMetaCode", "Address1",
                    "Address2",     "City",            "State",           "ZipCode",        "PlusFour",
                    "Aaddress1",    "Aaddress2",       "Acity",           "Astate",         "AzipCode",
                    "AplusFour",    "Home",            "Office",          "OfficeExt",      "Fax",
                    "Cellular",     "Pager",           "Extra1",          "Extra2",         "Email",
                    "Sex",          "Height",          "Weight",          "Occupation",     "DOB",
                    "SSN",          "EnableGroup",     "Tag",             "PreferredPhone", "PreferredPhoneName",
                    "Greeting",     "ReportCompany",   "Anniversary",     "Title",          "Relationship",
                    "Profile",      "PrintAltAddress", "LastChanged",     "SearchName",     "AgentName",
                    "AgentNo",      "TaxId",           "IsVykAcct",       "Status",         "SocialCode",
                    "StateCode",    "Assistant",       "BestCallTime",    "DriversLic",     "County",
                    "EmployDate",   "TermDate",        "GrossIncome",     "BirthState",     "TimeAtAddr"}),
              {primaryKey({"ClientID", "DependentID"}), index("BySearchName", {"SearchName"})}),
        table("FMEMBERS",
              {
                  {"ClientID", Integer},
                  {"DependentID", SmallInt},
                  {"LastName", varchar(25)},
                  {"FirstName", varchar(15)},
                  {"MI", varchar(1)},
                  {"NameMetaCode", varchar(5)},
                  {"Address1", varchar(40)},
                  {"Address2", varchar(40)},
                  {"City", varchar(25)},
                  {"State", varchar(2)},
                  {"ZipCode", varchar(5)},
                  {"PlusFour", varchar(4)},
                  {"DOB", Date},
                  {"SSN", varchar(11)},
                  {"Sex", varchar(1)},
                  {"NoteText", Memo},
              },
              {primaryKey({"ClientID", "DependentID", "LastName", "FirstName"})}),
        lockedNotes(table("CNOTE",
                          {
                              {"ClientID", Integer},
                              {"DependentID", SmallInt},
                              {"NoteDesc", varchar(40)},
                              {"NoteText", Memo},
                              {"KeyWords", varchar(64)},
                          },
                          {primaryKey({"ClientID", "DependentID", "NoteDesc"})})),
        table("CIMAGE",
              {
                  {"ClientID", Integer},
                  {"DependentID", SmallInt},
                  {"SequenceNo", SmallInt},
                  {"FileType", SmallInt},
                  {"ImageDesc", varchar(128)},
                  {"ImageType", SmallInt},
                  {"ImageDate", DateTime},
                  {"ImagePath", varchar(255)},
                  {"KeyWords", varchar(128)},
                  {"NotSureYet", Integer},
                  {"ImageStore", Blob},
              },
              {primaryKey({"ClientID", "DependentID", "SequenceNo", "FileType", "ImageDesc"})}),
        table("ACTIVITY",
              {
                  {"UniqueID", AutoInc},
                  {"ADate", Date},
                  {"ATime", Time},
                  {"ClientID", Integer},
                  {"DependentID", SmallInt},
                  {"GroupID", SmallInt},
                  {"AType", SmallInt},
                  {"Description", varchar(64)},
                  {"Duration", SmallInt},
                  {"LeadTime", SmallInt},
                  {"Priority", SmallInt},
                  {"Remind", Logical},
                  {"RemindDate", Date},
                  {"RemindTime", Time},
                  {"Recurring", Logical},
                  {"RecFrequency", SmallInt},
                  {"RecDuration", SmallInt},
                  {"LastChanged", DateTime},
                  {"UserName", varchar(30)},
                  {"Status", SmallInt},
                  {"NotUsed1", Logical},
                  {"NotUsed2", Logical},
                  {"NotUsed3", SmallInt},
                  {"Notes", Memo},
              },
              {
                  primaryKey({"UniqueID"}),
                  index("ByDateTime", {"ADate", "ATime"}),
                  index("ByClientID", {"ClientID", "DependentID", "GroupID", "ADate", "ATime"}),
                  index("ByType", {"AType", "ADate", "ATime"}),
                  index("ByUser", {"UserName", "ADate", "ATime", "Status", "AType", "Priority"}),
              }),
        table("ADESCR", {{"Description", varchar(64)}}, {primaryKey({"Description"})}),
    };
}

// --- Policies -----------------------------------------------------------------------------------

QList<db::TableDef> policyTables()
{
    // Starts as a copy of the key, so the columns added below come fourth and later and productKey
    // itself does not change. ANNUITY, STOCK, VANN and VLIFE are begun the same way.
    Columns policy = productKey;
    // FaceAmount, MonthlyBenefit and Deductible are Integer while the premiums and values around
    // them are Currency, so these three hold whole amounts only. Three dates stand directly behind
    // an amount: AsOf behind CurrentValue, SVAsOf behind SurrenderValue and LAAsOf behind
    // LoanAmount.
    policy += Columns{
        {"Number", varchar(20)},
        {"Company", varchar(40)},
        {"PlanName", varchar(20)},
        {"ProductType", varchar(25)},
        {"Beneficiary", varchar(40)},
        {"Owner", varchar(40)},
        {"ModalPremium", Currency},
        {"AnnualPremium", Currency},
        {"AddlSum", Currency},
        {"LumpSum", Currency},
        {"Mode", varchar(15)},
        {"Cancelled", Logical},
        {"AppDate", Date},
        {"ReqDate", Date},
        {"IssueDate", Date},
        {"FaceAmount", Integer},
        {"MonthlyBenefit", Integer},
        {"Deductible", Integer},
        {"Smoker", varchar(1)},
        {"Commission", Logical},
        {"CurrentValue", Currency},
        {"AsOf", Date},
        {"ProjectedValue1", Currency},
        {"ProjectedValue5", Currency},
        {"ProjectedValue10", Currency},
        {"ProjectedValue20", Currency},
        {"ProjectedValue65", Currency},
        {"Riders", Memo},
        {"Comments", Memo},
        {"Rating", varchar(1)},
        {"Status", varchar(1)},
        {"AgentName", varchar(30)},
        {"SurrenderValue", Currency},
        {"SVAsOf", Date},
        {"LoanAmount", Currency},
        {"LAAsOf", Date},
        {"IssueAge", SmallInt},
    };
    // POLICY has one row per product and PCOMM one per product and agent, while PCOMML belongs to
    // no product. Both commission tables call the same column function, so a change made there
    // reaches the two of them together.
    return {
        table("POLICY", policy, productIndexes()),
        table("PCOMM", productKey + policyCommissionColumns(), splitIndexes()),
        library("PCOMML", policyCommissionColumns()),
    };
}

// --- Fixed and indexed annuities ----------------------------------------------------------------

QList<db::TableDef> annuityTables()
{
    Columns annuity = productKey;
    annuity += Columns{
        {"Number", varchar(20)},
        {"Owner", varchar(40)},
        {"Bene", varchar(40)},
        {"Company", varchar(40)},
        {"TxDate", Date},
        {"MaturityDate", Date},
        {"Xdate", Date},
        {"IRA", Logical},
        {"Other", varchar(20)},
        {"ProductType", varchar(25)},
        {"CurrentValue", Currency},
        {"AsOf", Date},
        {"InitialRate", Float},
        {"CurrentRate", Float},
        {"GuaranteedRate", Float},
    };
    // The SCharge columns are stored in two runs with four other columns between them. Three key
    // columns and the fifteen above make eighteen, so numbers 1 to 10 take places 19 to 28,
    // PctWithdrawal to Comments take 29 to 32, and numbers 11 to 15 take 33 to 37. Joining the
    // runs into one call from 1 to 15 would move the four columns between them.
    annuity += numbered("SCharge", 1, 10, Float);
    annuity += Columns{
        {"PctWithdrawal", Float},
        {"CommenceDate", Date},
        {"PmtOption", varchar(20)},
        {"Comments", Memo},
    };
    // Code that walks through the fifteen charges has to find them by name. Counting on from the
    // place of the first one would meet PctWithdrawal where the eleventh charge is expected.
    annuity += numbered("SCharge", 11, 15, Float);
    annuity += Columns{
        {"IClass", varchar(25)},
        {"IRAType", varchar(1)},
        {"Status", varchar(1)},
        {"AgentName", varchar(30)},
        {"IRAQStatus", Logical},
        {"SubType", varchar(1)},
        {"IndexPartRate", Float},
        {"IndexCapRate", Float},
        {"Year1Bonus", Float},
    };

    // AIXALLOC has one row per product and AllocationName, a column as wide as the names listed in
    // AIXDESC. In ADEPOSIT the counter closes the key, so several deposits of one product on the
    // same date can stand side by side, in date order. ARHIST belongs to no client or product row:
    // its key is date, time and ProductType, and as Company is not part of it, one product type
    // has at most one row for a given date and time.
    return {
        table("ANNUITY", annuity, productIndexes()),
        table("AIXALLOC",
              productKey + Columns{{"AllocationName", varchar(40)}, {"AllocationPct", Float}},
              {primaryKey({"ClientID", "DependentID", "SequenceNo", "AllocationName"})}),
        table("AIXDESC", {{"Description", varchar(40)}}, {primaryKey({"Description"})}),
        table("ACOMM", productKey + annuityCommissionColumns(false), splitIndexes()),
        library("ACOMML", annuityCommissionColumns(false)),
        table("ADEPOSIT",
              productKey + Columns{
                  {"DepositDate", Date},
                  {"UniqueID", AutoInc},
                  {"Amount", Currency},
                  {"Mode", varchar(14)},
                  {"Rate", Float},
                  {"TxType", varchar(3)},
              },
              {primaryKey({"ClientID", "DependentID", "SequenceNo", "DepositDate", "UniqueID"})}),
        table("ARHIST",
              {
                  {"PriceChangeDate", Date},
                  {"PriceChangeTime", Time},
                  {"ProductType", varchar(25)},
                  {"Company", varchar(40)},
                  {"Rate", Float},
              },
              {primaryKey({"PriceChangeDate", "PriceChangeTime", "ProductType"})}),
    };
}

// --- Stocks and mutual funds --------------------------------------------------------------------

QList<db::TableDef> stockTables()
{
    Columns stock = productKey;
    // Much of this block has the same names as in ANNUITY, but there is no MaturityDate here and
    // two prices stand in the place of the three rates. The blocks are therefore written out
    // separately, and a change to one does not reach the other.
    stock += Columns{
        {"Number", varchar(20)},
        {"Owner", varchar(40)},
        {"Bene", varchar(40)},
        {"Company", varchar(40)},
        {"TxDate", Date},
        {"Xdate", Date},
        {"IRA", Logical},
        {"Other", varchar(20)},
        {"ProductType", varchar(25)},
        {"CurrentValue", Currency},
        {"AsOf", Date},
        {"InitialPrice", Float},
        {"CurrentPrice", Float},
    };
    // Split as in ANNUITY, but with other neighbours and in other places. Three key columns and
    // the thirteen above make sixteen, so numbers 1 to 10 take places 17 to 26. Six columns follow
    // in 27 to 32, and numbers 11 to 15 take 33 to 37.
    stock += numbered("SCharge", 1, 10, Float);
    stock += Columns{
        {"DealerFee", Float},
        {"AdvisoryFee", Float},
        {"ModalDepositFlag", Logical},
        {"ModalAmount", Currency},
        {"Mode", varchar(15)},
        {"Comments", Memo},
    };
    stock += numbered("SCharge", 11, 15, Float);
    // CUSIP is 9 wide and FundCode 7, the same as in the sub-account, transaction, price history
    // and CUSIP tables. The pair identifies a fund across them, so the widths have to stay equal
    // for a value taken from one table to be found in another.
    stock += Columns{
        {"AnnualAmount", Currency},
        {"SurrenderValue", Currency},
        {"SVAsOf", Date},
        {"AgentName", varchar(30)},
        {"IsVyk", Logical},
        {"IRAType", varchar(1)},
        {"IClass", varchar(25)},
        {"CUSIP", varchar(9)},
        {"FundCode", varchar(7)},
        {"CPAsOf", Date},
        {"CGDO", varchar(1)},
        {"DDO", varchar(1)},
        {"Status", varchar(1)},
        {"SWPAccount", Logical},
        {"ACHAccount", Logical},
        {"POP", Float},
        {"CostBasis", Currency},
        {"ADAmount", Float},
        {"QSymbol", varchar(6)},
        {"IRAQStatus", Logical},
    };

    // STOCK gets seven indexes: the four that product tables share and three of its own for
    // finding holdings by fund or by symbol. SDEPOSIT is keyed like ADEPOSIT, with the counter
    // last, so that several entries on one date are allowed. SPHIST is keyed by date, time and
    // ProductType; StockName and Company are ordinary columns there, so rows that differ only in
    // those two cannot both be stored.
    return {
        table("STOCK", stock,
              productIndexes() + QList<db::IndexDef>{
                  index("ByHolding", {"Number", "CUSIP", "FundCode"}),
                  // Fund-data files write CUSIPs in either case; a price finds its holdings in this order.
                  caseInsensitive(index("ByCusip", {"CUSIP", "FundCode"})),
                  index("ByQSymbol", {"QSymbol"}),
              }),
        table("SCOMM", productKey + annuityCommissionColumns(true), splitIndexes()),
        library("SCOMML", annuityCommissionColumns(true)),
        table("SDEPOSIT",
              productKey + Columns{
                  {"DepositDate", Date},
                  {"UniqueID", AutoInc},
                  {"InitialContribution", Currency},
                  {"InitialSharePrice", Float},
                  {"Shares", Float},
                  {"RID", Logical},
                  {"Declared", Logical},
                  {"DividendAmt", Float},
                  {"RICG", Logical},
                  {"DividendCGAmt", Float},
                  {"TxType", varchar(3)},
                  {"Fees", Currency},
                  {"CostBasis", Currency},
                  {"Description", varchar(64)},
                  {"DTypeCode", varchar(2)},
                  {"DCode", varchar(2)},
                  {"DRecDate", Date},
                  {"DPayDate", Date},
                  {"PenWHRate", Float},
                  {"FundFromTo", varchar(7)},
              },
              {primaryKey({"ClientID", "DependentID", "SequenceNo", "DepositDate", "UniqueID"})}),
        table("SPHIST",
              {
                  {"PriceChangeDate", Date},
                  {"PriceChangeTime", Time},
                  {"ProductType", varchar(25)},
                  {"StockName", varchar(6)},
                  {"Company", varchar(40)},
                  {"Price", Float},
              },
              {primaryKey({"PriceChangeDate", "PriceChangeTime", "ProductType"})}),
    };
}

// --- Other assets, agent appointments and the agent, company and product-type lists -------------

Columns addressBlock()
{
    // These 25 columns are the common middle part of COMAGENT and COMPANY. The person tables do
    // not use this list: they have address columns of the same names and widths, declared in
    // clientColumns, so a change to a width has to be made in both places to keep them alike. The
    // phone numbers are 12 wide and their extensions 6, as Office and OfficeExt are for persons.
    return {
        {"Address1", varchar(35)},
        {"Address2", varchar(35)},
        {"City", varchar(25)},
        {"State", varchar(2)},
        {"ZipCode", varchar(5)},
        {"PlusFour", varchar(4)},
        {"Aaddress1", varchar(35)},
        {"Aaddress2", varchar(35)},
        {"Acity", varchar(25)},
        {"Astate", varchar(2)},
        {"AzipCode", varchar(5)},
        {"AplusFour", varchar(4)},
        {"Phone1", varchar(12)},
        {"Ext1", varchar(6)},
        {"Phone2", varchar(12)},
        {"Ext2", varchar(6)},
        {"Phone3", varchar(12)},
        {"Ext3", varchar(6)},
        {"Phone4", varchar(12)},
        {"Ext4", varchar(6)},
        {"Fax", varchar(12)},
        {"FaxExt", varchar(6)},
        {"Email", varchar(40)},
        {"URL", varchar(128)},
        {"Tag", varchar(40)},
    };
}

// The column lists of COMAGENT and COMPANY are put together first, because each is made of three
// pieces with the address block in the middle. The other three tables are short or plain enough to
// be declared in place.
QList<db::TableDef> otherAssetTables()
{
    // Name is 30 wide, as are Agent in the commission tables and AgentName in the person and
    // product tables. Those columns hold a name and no number for the agent, so widening this one
    // alone would allow names that the others have no room for.
    Columns comagent = {
        {"Name", varchar(30)},
        {"Company", varchar(40)},
        {"DealerNo", varchar(7)},
        {"BranchNo", varchar(9)},
        {"AgentNo", varchar(15)},
        {"Title", varchar(11)},
        {"Greeting", varchar(35)},
    };
    comagent += addressBlock();
    // These three columns close COMPANY as well, but there PreferredPhone and PreferredPhoneName
    // come between the address block and them. That is why they are repeated and are not part of
    // addressBlock.
    comagent += Columns{
        {"PrintAltAddress", Logical},
        {"LastChanged", DateTime},
        {"Comments", Memo},
    };

    // Name is 40 wide to match the Company column of the product, person and agent tables, which
    // store the name of the company itself. Contact, title and greeting come in pairs here, where
    // COMAGENT has a single Title and Greeting.
    Columns company = {
        {"Name", varchar(40)},
        {"Contact1", varchar(25)},
        {"Contact2", varchar(25)},
        {"Title1", varchar(11)},
        {"Title2", varchar(11)},
        {"Greeting1", varchar(35)},
        {"Greeting2", varchar(35)},
    };
    company += addressBlock();
    company += Columns{
        {"PreferredPhone", varchar(12)},
        // One character wide here, ten in the person tables.
        {"PreferredPhoneName", varchar(1)},
        {"PrintAltAddress", Logical},
        {"LastChanged", DateTime},
        {"Comments", Memo},
    };

    // OASSETS takes the product key but not productIndexes, because it has neither Company nor
    // ProductType. AGENTAPP has both and uses the shared list. COMAGENT is keyed by Name, so two
    // agents cannot be entered under the same name even when their numbers differ; ByDealer goes
    // from DealerNo through BranchNo to AgentNo, which keeps the agents of one branch together.
    // PTYPE.Name is 25 wide, the width of ProductType wherever a table has that column.
    return {
        table("OASSETS",
              productKey + Columns{
                  {"Number", varchar(20)},
                  {"DateAcquired", Date},
                  {"AssetType", varchar(25)},
                  {"Ownership", varchar(40)},
                  {"CurrentValue", Currency},
                  {"AsOf", Date},
                  {"MaturityDate", Date},
                  {"Mode", varchar(15)},
                  {"ModalAmount", Currency},
                  {"AnnualAmount", Currency},
                  {"AmountOwed", Currency},
                  {"TermLength", SmallInt},
                  {"BankName", varchar(40)},
                  {"InterestRate", Float},
                  {"Bene1", varchar(40)},
                  {"Bene2", varchar(40)},
                  {"Address", varchar(40)},
                  {"City", varchar(25)},
                  {"State", varchar(2)},
                  {"ZipCode", varchar(5)},
                  {"Plus4", varchar(4)},
                  {"CommPropState", varchar(1)},
                  {"Status", varchar(1)},
                  {"Notes", Memo},
              },
              {primaryKey(productKeyFields), index("ByNumber", {"Number"})}),
        table("AGENTAPP",
              productKey + Columns{
                  {"Number", varchar(20)},
                  {"LicenseState", varchar(2)},
                  {"Company", varchar(40)},
                  {"ProductType", varchar(25)},
                  {"Bene1", varchar(40)},
                  {"Bene2", varchar(40)},
                  {"ContactDate", Date},
                  {"ReqDate", Date},
                  {"LicenseDate", Date},
                  {"Status", varchar(1)},
                  {"Notes", Memo},
              },
              productIndexes()),
        table("COMAGENT", comagent,
              {
                  primaryKey({"Name"}),
                  index("ByDealer", {"DealerNo", "BranchNo", "AgentNo"}),
                  index("ByAgentNo", {"AgentNo"}),
              }),
        table("COMPANY", company, {primaryKey({"Name"})}),
        table("PTYPE", {{"Name", varchar(25)}}, {primaryKey({"Name"})}),
    };
}

// --- Agent notes, quick dial, Quick Write, tags, premium payments, receipts, mail list ---------

QList<db::TableDef> listTables()
{
    // Each of the three tables is keyed by its own title column, so saving under a title that
    // exists means changing that row and not adding another. QDIAL.Number is 48 wide, against 12
    // for the phone columns elsewhere, and so has room for more than a bare number.
    return {
        table("ANOTE", {{"NoteID", varchar(64)}, {"NoteText", Memo}}, {primaryKey({"NoteID"})}),
        table("QDIAL", {{"Name", varchar(40)}, {"Number", varchar(48)}, {"Notes", Memo}},
              {primaryKey({"Name"}), index("ByNumber", {"Number"})}),
        table("QWRITE", {{"Name", varchar(64)}, {"Comments", Memo}}, {primaryKey({"Name"})}),
    };
}

QList<db::TableDef> paymentTables()
{
    // PPAY is keyed by policy or account Number and not by product key. DateEntered is a DateTime,
    // which tells apart two payments received for one Number on the same day, provided they were
    // entered at different moments. Its ByClient index leads from a person to the payments. PCRD
    // has it the other way round: the product key comes first in its primary key and ByNumber is
    // the second way in. TAGS.Name is 40 wide, like the Tag columns of persons, agents and
    // companies.
    return {
        table("TAGS", {{"Name", varchar(40)}, {"Description", varchar(64)}}, {primaryKey({"Name"})}),
        table("PPAY",
              {
                  {"Number", varchar(20)},
                  {"DateRecv", Date},
                  {"DateEntered", DateTime},
                  {"Amount", Currency},
                  {"Posted", Logical},
                  {"ClientID", Integer},
                  {"DependentID", SmallInt},
                  {"GroupID", SmallInt},
                  {"SequenceNo", SmallInt},
                  {"Extra1", SmallInt},
                  {"Extra2", SmallInt},
              },
              {
                  primaryKey({"Number", "DateRecv", "DateEntered"}),
                  index("ByClient", {"ClientID", "DependentID", "GroupID", "Number"}),
              }),
        table("PCRD",
              productKey + Columns{
                  {"DateRecv", Date},
                  {"DateEntered", DateTime},
                  {"FileType", SmallInt},
                  {"Number", varchar(20)},
                  {"Amount", Currency},
                  {"Posted", Logical},
                  {"SentTo", varchar(40)},
                  {"DateSent", Date},
                  {"SendMethod", varchar(15)},
                  {"CheckNo", varchar(20)},
                  {"CommissionAmt", Currency},
                  {"UserName", varchar(30)},
                  {"Data", Memo},
              },
              {
                  primaryKey({"ClientID", "DependentID", "SequenceNo", "DateRecv", "DateEntered"}),
                  index("ByNumber", {"Number", "DateRecv"}),
                  index("ByDate", {"DateRecv", "DateEntered"}),
              }),
        table("MAILLIST", {{"Name", varchar(25)}}, {primaryKey({"Name"})}),
    };
}

// --- Print queues -------------------------------------------------------------------------------

QList<db::TableDef> queueTables()
{
    // DateToPrint comes first in each key, so a queue reads in the order of its print dates and
    // the entries due up to a day stand together at the front. The counter behind it allows
    // several entries for one date, even for the same person. The person is named by ClientID and
    // DependentID only; no name or address is stored, so those have to be looked up in the person
    // tables. LETTERQ has three columns more, for the letter and the user.
    return {
        table("LETTERQ",
              {
                  {"DateToPrint", Date},
                  {"UniqueID", AutoInc},
                  {"ClientID", Integer},
                  {"DependentID", SmallInt},
                  {"LetterName", varchar(64)},
                  {"FileName", varchar(8)},
                  {"DatePrinted", DateTime},
                  {"UserName", varchar(30)},
                  {"Status", SmallInt},
              },
              {primaryKey({"DateToPrint", "UniqueID"})}),
        // Spelled UniqueId here, as every existing file has it.
        table("LABELQ",
              {
                  {"DateToPrint", Date},
                  {"UniqueId", AutoInc},
                  {"ClientID", Integer},
                  {"DependentID", SmallInt},
                  {"DatePrinted", DateTime},
                  {"Status", SmallInt},
              },
              {primaryKey({"DateToPrint", "UniqueId"})}),
        table("ENVELOPQ",
              {
                  {"DateToPrint", Date},
                  {"UniqueID", AutoInc},
                  {"ClientID", Integer},
                  {"DependentID", SmallInt},
                  {"DatePrinted", DateTime},
                  {"Status", SmallInt},
              },
              {primaryKey({"DateToPrint", "UniqueID"})}),
    };
}

// --- Variable annuities and variable life -------------------------------------------------------

const QList<db::IndexDef> subAccountKey = {primaryKey({"Number", "CUSIP", "FundCode"})};
// Extends the sub-account key by date and counter, so the transactions of one sub-account stand
// together in date order and several may fall on one day. These are bare field names, which the
// tables wrap in primaryKey, whereas subAccountKey is already a finished index list. Neither key
// has a ClientID: sub-accounts and transactions are tied to their contract by Number, so a
// contract whose Number changes loses them unless their rows are changed as well.
const QStringList transactionKey = {"Number", "CUSIP", "FundCode", "TxDate", "UniqueID"};

// Gives VANNTX twelve columns and VLIFETX eleven. The first five are the fields of transactionKey
// in the same order, and a field renamed in one of the two lists has to be renamed in the other.
Columns subAccountTransactionColumns(bool withCostBasis)
{
    Columns out = {
        {"Number", varchar(20)},
        {"CUSIP", varchar(9)},
        {"FundCode", varchar(7)},
        {"TxDate", Date},
        {"UniqueID", AutoInc},
        {"Description", varchar(64)},
        {"MaturityDate", Date},
        {"Amount", Currency},
        {"UnitPrice", Float},
        {"Units", Float},
        {"TxType", varchar(3)},
    };
    // Added last, so the first eleven columns have the same places in both transaction tables and
    // only the end differs.
    if (withCostBasis)
        out.append({"CostBasis", Currency});
    return out;
}

QList<db::TableDef> variableAnnuityTables()
{
    Columns vann = productKey;
    // The date column is spelled XDate here and in VLIFE but Xdate in ANNUITY and STOCK. Both
    // spellings are stored names, so they stay as they are, and code that serves several product
    // tables should not compare the name by exact letter case.
    vann += Columns{
        {"Number", varchar(20)},
        {"Company", varchar(40)},
        {"ProductType", varchar(25)},
        {"IRAType", varchar(1)},
        {"Status", varchar(1)},
        {"Annuitant", varchar(40)},
        {"Owner", varchar(40)},
        {"Bene", varchar(40)},
        {"CoAnnuitant", varchar(40)},
        {"CoOwner", varchar(40)},
        {"AcctOpen", Date},
        {"CommenceDate", Date},
        {"XDate", Date},
        {"ModalAmount", Currency},
        {"Mode", varchar(15)},
        {"AnnualAmount", Currency},
        {"PctWithdrawal", Float},
        {"PmtOption", varchar(20)},
        {"IsVyk", Logical},
        {"AgentName", varchar(30)},
        {"CurrentSV", Currency},
        {"SVAsOf", Date},
        {"FundObj", varchar(15)},
        {"SWPAccount", Logical},
        {"ACHAccount", Logical},
        {"ADAmount", Float},
    };
    // Here the fifteen columns stand in one run, and under the prefix Sc where ANNUITY and STOCK
    // have SCharge. Code shared between product tables has to choose the prefix by table. Three
    // key columns and the twenty-six above make twenty-nine, so the run takes places 30 to 44 and
    // IRAQStatus comes 45th.
    vann += numbered("Sc", 1, 15, Float);
    vann += Columns{
        {"IRAQStatus", Logical},
        {"Comments", Memo},
        {"OtherData", Memo},
    };

    // VANN has one row per contract, VANNSA one per fund within a contract, and VANNTX one per
    // transaction of such a fund. UnitBalance and UnitValue are Float while CurrentValue is
    // Currency and stored beside them, so code that changes units or price has to write the new
    // value too. VANNSA is found from the contract by Number, the first field of its key, and from
    // a fund by ByCusip or ByQSymbol.
    return {
        table("VANN", vann, productIndexes()),
        table("VANNSA",
              {
                  {"Number", varchar(20)},
                  {"CUSIP", varchar(9)},
                  {"FundCode", varchar(7)},
                  {"FType", varchar(10)},
                  {"ProductType", varchar(25)},
                  {"IClass", varchar(25)},
                  {"Allocation", Float},
                  {"FixedAcct", Logical},
                  {"UnitBalance", Float},
                  {"UnitValue", Float},
                  {"UVAsOf", Date},
                  {"FixedRate", Float},
                  {"MaturityDate", Date},
                  {"GrtyPeriod", SmallInt},
                  {"CurrentValue", Currency},
                  {"AsOf", Date},
                  {"QSymbol", varchar(6)},
                  {"Notes", Memo},
              },
              subAccountKey + QList<db::IndexDef>{
                  index("ByIClass", {"IClass"}),
                  // Fund-data files write CUSIPs in either case; a price finds its holdings in this order.
                  caseInsensitive(index("ByCusip", {"CUSIP", "FundCode"})),
                  index("ByQSymbol", {"QSymbol"}),
              }),
        table("VANNTX", subAccountTransactionColumns(true), {primaryKey(transactionKey)}),
    };
}

QList<db::TableDef> variableLifeTables()
{
    Columns vlife = productKey;
    // Close to VANN in content but with its own order and columns, among them two Bene columns
    // where VANN has one, so the two lists are not shared.
    vlife += Columns{
        {"Number", varchar(20)},
        {"Company", varchar(40)},
        {"ProductType", varchar(25)},
        {"Owner", varchar(40)},
        {"CoOwner", varchar(40)},
        {"Bene1", varchar(40)},
        {"Bene2", varchar(40)},
        {"IssueDate", Date},
        {"IssueAge", SmallInt},
        {"CommenceDate", Date},
        {"XDate", Date},
        {"ModalAmount", Currency},
        {"Mode", varchar(15)},
        {"AnnualAmount", Currency},
        {"AgentName", varchar(30)},
        {"AddlSum", Currency},
        {"LumpSum", Currency},
        {"CurrentSV", Currency},
        {"SVAsOf", Date},
        {"LoansOut", Currency},
        {"RemLoanValue", Currency},
        {"DeathBenefit", Currency},
        {"IncOrLevel", varchar(1)},
        {"CurrentDB", Currency},
        {"Ten35xc", Logical},
        {"Rating", varchar(1)},
        {"Smoker", varchar(1)},
        {"Status", varchar(1)},
    };
    // The same unbroken run as in VANN. Comments follows it directly, because VLIFE has no
    // IRAQStatus.
    vlife += numbered("Sc", 1, 15, Float);
    vlife += Columns{
        {"Comments", Memo},
        {"OtherData", Memo},
    };

    // VLIFESA is not built from the VANNSA list because the orders differ: FixedAcct stands after
    // UVAsOf here and before UnitBalance there. It also has no QSymbol column, hence no ByQSymbol
    // index. VLIFETX is asked for without CostBasis.
    return {
        table("VLIFE", vlife, productIndexes()),
        table("VLIFESA",
              {
                  {"Number", varchar(20)},
                  {"CUSIP", varchar(9)},
                  {"FundCode", varchar(7)},
                  {"FType", varchar(10)},
                  {"ProductType", varchar(25)},
                  {"IClass", varchar(25)},
                  {"Allocation", Float},
                  {"UnitBalance", Float},
                  {"UnitValue", Float},
                  {"UVAsOf", Date},
                  {"FixedAcct", Logical},
                  {"FixedRate", Float},
                  {"MaturityDate", Date},
                  {"GrtyPeriod", SmallInt},
                  {"CurrentValue", Currency},
                  {"AsOf", Date},
                  {"Notes", Memo},
              },
              subAccountKey + QList<db::IndexDef>{
                  index("ByIClass", {"IClass"}),
                  index("ByCusip", {"CUSIP", "FundCode"}),
              }),
        table("VLIFETX", subAccountTransactionColumns(false), {primaryKey(transactionKey)}),
    };
}

// --- History, tracking and reference tables -----------------------------------------------------

QList<db::TableDef> historyAndReferenceTables()
{
    // PRBALHST stores its date as three numbers, so the key runs in true date order: 2020, 3, 9
    // comes before 2020, 3, 10, which text would reverse. Writing a second balance for the same
    // fund and day means changing the existing row. VYKSPHST likewise takes one price per fund and
    // day. In UNDERW the key ends in FileType and UWType, so a product has at most one row for
    // each pair; UWType is as wide as UWTYPES.TypeID. ZIPCODE is keyed by ZipCode alone and so
    // holds one city per code.
    return {
        table("PRBALHST",
              {
                  {"FileType", SmallInt},
                  {"Number", varchar(20)},
                  {"CUSIP", varchar(9)},
                  {"FundCode", varchar(7)},
                  {"YearNo", Integer},
                  {"MonthNo", SmallInt},
                  {"DayNo", SmallInt},
                  {"ClientID", Integer},
                  {"DependentID", SmallInt},
                  {"SequenceNo", SmallInt},
                  {"Balance", Currency},
                  {"UnitValue", Float},
                  {"Units", Float},
              },
              {
                  primaryKey({"FileType", "Number", "CUSIP", "FundCode", "YearNo", "MonthNo", "DayNo"}),
                  index("ByClient",
                        {"FileType", "ClientID", "DependentID", "SequenceNo", "YearNo", "MonthNo", "DayNo"}),
              }),
        table("VYKSPHST",
              {
                  {"CUSIP", varchar(9)},
                  {"FundCode", varchar(7)},
                  {"PriceDate", Date},
                  {"Nav", Float},
                  {"POP", Float},
                  {"DDR", Float},
              },
              {primaryKey({"CUSIP", "FundCode", "PriceDate"})}),
        table("UNDERW",
              productKey + Columns{
                  {"FileType", SmallInt},
                  {"UWType", varchar(5)},
                  {"Description", varchar(64)},
                  {"StartDate", Date},
                  {"StatusDate", Date},
                  {"CompleteDate", Date},
                  {"MergeClientID", Integer},
                  {"MergeDependentID", SmallInt},
                  {"UserName", varchar(30)},
                  {"LastChanged", DateTime},
                  {"Notes", Memo},
                  {"Letter", Memo},
              },
              {
                  primaryKey({"ClientID", "DependentID", "SequenceNo", "FileType", "UWType"}),
                  index("ByType", {"UWType"}),
                  index("ByStartDate", {"StartDate"}),
                  index("ByStatusDate", {"StatusDate"}),
              }),
        table("UWTYPES",
              {
                  {"TypeID", varchar(5)},
                  {"TypeName", varchar(40)},
                  {"StatusDays", Integer},
                  {"MergeDocument", varchar(64)},
              },
              {primaryKey({"TypeID"})}),
        table("RECCODE", {{"RecordCode", varchar(3)}, {"Description", varchar(64)}},
              {primaryKey({"RecordCode"}), index("ByDescription", {"Description"})}),
        table("ICLASS", {{"Name", varchar(25)}}, {primaryKey({"Name"})}),
        table("CUSIP",
              {
                  {"CUSIP", varchar(9)},
                  {"FundCode", varchar(7)},
                  {"SysID", varchar(3)},
                  {"MgmtCode", varchar(2)},
                  {"MgmtName", varchar(45)},
                  {"Type", varchar(10)},
                  {"FundName", varchar(40)},
                  {"ProdCode", varchar(40)},
              },
              // Funds are searched by their names as people read them, whatever the case.
              {
                  primaryKey({"CUSIP", "FundCode"}),
                  caseInsensitive(index("ByFundName", {"FundName", "MgmtName"})),
                  caseInsensitive(index("ByMgmtName", {"MgmtName", "FundName"})),
              }),
        // CitySound has room for a sound-alike code of City; nothing fills or reads it.
        table("ZIPCODE",
              {
                  {"ZipCode", varchar(5)},
                  {"State", varchar(2)},
                  {"City", varchar(25)},
                  {"County", varchar(20)},
                  {"CitySound", varchar(4)},
              },
              {primaryKey({"ZipCode"}), index("ByCity", {"City", "ZipCode"})}),
    };
}

} // namespace

// Builds the whole set anew on each call. tables() calls it once and keeps the flattened result,
// 53 tables from eleven groups, while createTablesGroups calls it again for the names. Both see
// the same order because it is written down only here.
QList<QList<db::TableDef>> clientDataTableGroups()
{
    // A group left out of this list would be neither created nor found by findTable, even though
    // its function exists. The order is that of creation, and each entry is one step of the
    // progress gauge, so moving a table to another group also moves the point at which the gauge
    // advances.
    return {
        personTables(),
        policyTables(),
        annuityTables(),
        stockTables(),
        otherAssetTables(),
        listTables(),
        paymentTables(),
        queueTables(),
        variableAnnuityTables(),
        variableLifeTables(),
        historyAndReferenceTables(),
    };
}

} // namespace schema
