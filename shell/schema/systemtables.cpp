// The tables of the System database and of the fund-data database, and the layout of a
// mass-mailing list.

#include "shell/schema/catalogue.h"
#include "shell/schema/tablebuilder.h"

namespace schema {

using namespace build;

// Builds the definitions by value on each call; nothing is created in a database here. The order
// of the list is the order in which the System tables are reported and created, so a new table's
// place matters as well as its content. A name must not occur in another database of the
// catalogue, even in other letter case, because a table can be looked up by name alone. A table
// added here also has to be considered for shippedSystemTableNames, which holds the tables above
// except BROKERS.
QList<db::TableDef> systemTableList()
{
    // An entry gives the table name, its columns in stored order as name and type, and its
    // indexes; with the last part left out, as for SYSTEMAE, the table has none. REPORT and
    // REPORT1 are joined by ReportID, so its type must stay the same in both. REPORT1 adds
    // ColumnNo to the key: a definition with three columns has one row in REPORT and three in
    // REPORT1, told apart by ColumnNo. ByName of BROKERS is not unique, so two brokers may share a
    // name but not a Number.
    return {
        table("SYSTEMA",
              {
                  {"UserLogin", varchar(20)},
                  {"UserName", varchar(64)},
                  {"UserLevel", varchar(4)},
                  // Widened from the 20 characters of older System databases: the column now holds
                  // a salted PBKDF2-SHA256 hash with its algorithm tag, iteration count and salt,
                  // each part encoded as text (well under 128 characters). A plain password of an
                  // older database still fits and is replaced by its hash at the next login.
                  {"Password", varchar(SystemaPasswordWidth)},
              },
              {primaryKey({"UserLogin"})}),
        // One row of five keys; Key1 is the key of the four data databases. No key, no index.
        table("SYSTEMAE",
              {
                  {"Key1", varchar(64)},
                  {"Key2", varchar(64)},
                  {"Key3", varchar(64)},
                  {"Key4", varchar(64)},
                  {"Key5", varchar(64)},
              }),
        table("AGENT",
              {
                  {"AgentID", AutoInc},
                  {"Name", varchar(40)},
                  {"Company", varchar(40)},
                  {"Address", varchar(40)},
                  {"City", varchar(25)},
                  {"State", varchar(2)},
                  {"ZipCode", varchar(5)},
                  {"PlusFour", varchar(4)},
                  {"DataFolder", varchar(255)},
                  {"DocumentFolder", varchar(255)},
                  {"UserFolder", varchar(255)},
                  {"MassMailingFolder", varchar(255)},
                  {"Signature", Blob},
              },
              {primaryKey({"AgentID"})}),
        table("LABELS",
              {
                  {"PartNumber", varchar(8)},
                  {"VendorName", varchar(30)},
                  {"LabelType", SmallInt},
                  {"LabelHeight", Float},
                  {"LabelWidth", Float},
                  {"NumberAcross", SmallInt},
                  {"NumberDown", SmallInt},
                  {"TopMargin", Float},
                  {"SideMargins", Float},
                  {"CarrierWidth", Float},
                  {"HorizPitch", Float},
                  {"VertPitch", Float},
              },
              {primaryKey({"PartNumber"})}),
        table("ENVELOPE",
              {
                  {"Name", varchar(40)},
                  {"Width", Float},
                  {"Height", Float},
                  {"DeliveryFromLeft", Float},
                  {"DeliveryFromTop", Float},
                  {"ReturnFromLeft", Float},
                  {"ReturnFromTop", Float},
              },
              {primaryKey({"Name"})}),
        // Report definitions: one heading row per definition and its columns from left to right.
        table("REPORT",
              {
                  {"ReportID", varchar(4)},
                  {"Description", varchar(48)},
                  {"TitleFontName", varchar(32)},
                  {"TitleFontSize", SmallInt},
                  {"BodyFontName", varchar(32)},
                  {"BodyFontSize", SmallInt},
                  {"TopMargin", Float},
                  {"LeftMargin", Float},
                  {"RightMargin", Float},
                  {"BottomMargin", Float},
                  {"Orientation", varchar(1)},
              },
              {primaryKey({"ReportID"})}),
        table("REPORT1",
              {
                  {"ReportID", varchar(4)},
                  {"ColumnNo", SmallInt},
                  {"ColumnWidth", SmallInt},
                  {"ColumnTitle1", varchar(64)},
                  {"Justification1", varchar(1)},
                  {"ColumnTitle2", varchar(64)},
                  {"Justification2", varchar(1)},
                  {"JustifyData", varchar(1)},
                  {"FormatData", varchar(32)},
                  {"TableName", varchar(8)},
                  {"FieldName", varchar(20)},
              },
              {primaryKey({"ReportID", "ColumnNo"})}),
        // The broker-dealer record. Its window makes the table on first use, so the installation
        // does not ship it. Fixed-width text, BOOLEAN and the memo blob are declared with the
        // types every other table uses, so the dataset layer types its fields the same way.
        table("BROKERS",
              {
                  {"Number", varchar(20)},
                  {"Name", varchar(40)},
                  {"Contact", varchar(40)},
                  {"Address1", varchar(40)},
                  {"Address2", varchar(40)},
                  {"City", varchar(25)},
                  {"State", varchar(2)},
                  {"ZipCode", varchar(5)},
                  {"PlusFour", varchar(4)},
                  {"Phone1", varchar(12)},
                  {"Ext1", varchar(6)},
                  {"Phone2", varchar(12)},
                  {"Ext2", varchar(6)},
                  {"Fax", varchar(12)},
                  {"Email", varchar(40)},
                  {"URL", varchar(128)},
                  {"Extra1", varchar(10)},
                  {"Extra2", varchar(10)},
                  {"Extra3", Date},
                  {"Extra4", Date},
                  {"Extra5", varchar(25)},
                  {"Extra6", Integer},
                  {"Extra7", Integer},
                  {"Extra8", SmallInt},
                  {"Extra9", Logical},
                  {"Extra10", Logical},
                  {"Comments", Memo},
              },
              {primaryKey({"Number"}), index("ByName", {"Name"})}),
    };
}

// Builds the tables that CreateFundDataTables makes, in this order and in one transaction. Names
// keep the spelling given here, including the lower-case vykdata and fundid, while a lookup by
// name ignores letter case. vykdata and VYKTRAK share FileName, FileType and ReqNo, which are the
// whole key of VYKTRAK and the start of the key of vykdata. One VYKTRAK row can therefore stand
// for many vykdata rows, and the three columns need the same types in both tables.
QList<db::TableDef> fundDataTableList()
{
    // SequenceNo tells apart the vykdata rows of one file: with four lines to a row, a file of ten
    // lines needs at least three rows. The key of CTRYCODE covers code and name together, so one
    // CountryCode may occur under two names, but the same pair cannot occur twice. The other code
    // tables are keyed by the code alone. ByName of fundid is a plain index, so several SYSMGT
    // codes may carry the same MGTNAME, and it keeps the difference between upper and lower case.
    return {
        table("CTRYCODE",
              {
                  {"CountryCode", varchar(3)},
                  {"CountryName", varchar(25)},
                  {"TaxRate", Float},
              },
              {primaryKey({"CountryCode", "CountryName"})}),
        // The staging table: the fixed 160-character lines of fund-data files, four to a row.
        table("vykdata",
              {
                  {"FileName", varchar(8)},
                  {"FileType", SmallInt},
                  {"ReqNo", varchar(7)},
                  {"SequenceNo", Integer},
                  {"ImportDate", Date},
                  {"ImportTime", Time},
                  {"StatusID", Integer},
                  {"Rec1", varchar(160)},
                  {"Rec2", varchar(160)},
                  {"Rec3", varchar(160)},
                  {"Rec4", varchar(160)},
              },
              {primaryKey({"FileName", "FileType", "ReqNo", "SequenceNo"})}),
        table("VYKTRAK",
              {
                  {"FileName", varchar(8)},
                  {"FileType", SmallInt},
                  {"ReqNo", varchar(7)},
                  {"DateLoaded", Date},
                  {"TimeLoaded", Time},
                  {"GoodRecords", Integer},
                  {"BadRecords", Integer},
                  {"SysMgmtCode", varchar(5)},
                  {"ProcessDate", Date},
                  {"ProcessTime", Time},
                  {"RecordType", SmallInt},
                  {"Header", varchar(160)},
              },
              {primaryKey({"FileName", "FileType", "ReqNo"})}),
        table("FTPLOG",
              {
                  {"FileName", varchar(15)},
                  {"ReceiveDate", Date},
                  {"ReceiveTime", Time},
                  {"Unpacked", Logical},
                  {"Replaced", Logical},
                  {"NumDownloads", Float},
              },
              {primaryKey({"FileName"})}),
        table("fundid",
              {
                  {"SYSMGT", varchar(5)},
                  {"MGTNAME", varchar(30)},
              },
              {primaryKey({"SYSMGT"}), index("ByName", {"MGTNAME"})}),
        table("SOCCODE",
              {
                  {"SocCode", varchar(3)},
                  {"Description", varchar(75)},
              },
              {primaryKey({"SocCode"})}),
        table("STCODE",
              {
                  {"StCode", varchar(3)},
                  {"StateName", varchar(20)},
                  {"StateAbb", varchar(2)},
              },
              {primaryKey({"StCode"})}),
    };
}

// Builds the layout for one list under the name the caller gives. The name is taken as it is,
// without a check, and may hold a space, as in "Prospects 2024", so SQL that uses it has to quote
// it. Such tables are not part of the fixed catalogue: tables() for the mass-mailing database is
// empty, and a lookup there does not find a list. The layout is the same for every list, and a
// change here does not by itself alter a list table that already exists.
db::TableDef MassMailListTable(const QString &listName)
{
    // ClientID is numbered by the engine and is the only unique field, so the same person can be
    // in a list twice. In the index entries below, the first two flags say that the index is
    // neither primary nor unique, and the third makes it ignore letter case. ByName compares
    // LastName, then FirstName, then MI: "SMITH, Ann" and "Smith, Ann" with the same MI count as
    // equal there, and both rows are still accepted. An index built with the index() helper would
    // leave the third flag off.
    return table(listName,
                 {
                     {"ClientID", AutoInc},
                     {"LastName", varchar(25)},
                     {"FirstName", varchar(15)},
                     {"MI", varchar(1)},
                     {"NameMetaCode", varchar(5)},
                     {"Company", varchar(40)},
                     {"CompanyMetaCode", varchar(5)},
                     {"Address1", varchar(35)},
                     {"Address2", varchar(35)},
                     {"City", varchar(25)},
                     {"State", varchar(2)},
                     {"ZipCode", varchar(5)},
                     {"PlusFour", varchar(4)},
                     {"PhoneHome", varchar(12)},
                     {"PhoneOffice", varchar(12)},
                     {"PhoneFax", varchar(12)},
                     {"Email", varchar(40)},
                     {"DOB", Date},
                     {"SSN", varchar(11)},
                     {"Tag", varchar(40)},
                     {"AppIssDate", Date},
                     {"Greeting", varchar(35)},
                     {"Title", varchar(11)},
                     {"Comments", Memo},
                 },
                 {
                     primaryKey({"ClientID"}),
                     // A list's text indexes order without regard to letter case.
                     {"ByZipCode", {"ZipCode"}, false, false, true},
                     {"ByName", {"LastName", "FirstName", "MI"}, false, false, true},
                     {"ByCompany", {"Company"}, false, false, true},
                 });
}

} // namespace schema
