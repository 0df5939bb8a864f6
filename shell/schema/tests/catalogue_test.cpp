/*
 * Checks the table catalogue as plain data, without opening a database. General rules on names,
 * types and indexes run over every table the catalogue returns and a sample mass-mailing list; the
 * other tests compare chosen tables with orders, counts, widths and keys written out by hand. The
 * tests share no changing state and can run in any order. A deliberate change of a layout has to
 * be made in the catalogue and in the expected values here, which is what makes an accidental
 * change show up.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "shell/schema/catalogue.h"

using namespace schema;

namespace {

// The list is kept by hand: a new DatabaseId has to be added here, or the tests that loop over it
// pass without looking at its tables.
const DatabaseId AllDatabases[] = {DatabaseId::ClientData, DatabaseId::MassMail, DatabaseId::System,
                                   DatabaseId::FundData, DatabaseId::Shared};

// Collects copies of the definitions. The catalogue holds no table for the mass-mailing database,
// so one list is built under a sample name to put its layout through the same checks.
QList<db::TableDef> everyTable()
{
    QList<db::TableDef> out;
    for (DatabaseId id : AllDatabases)
        out += tables(id);
    out << MassMailListTable(QStringLiteral("Prospects 2024"));
    return out;
}

QStringList columnNames(const db::TableDef &t)
{
    QStringList out;
    for (const db::ColumnDef &c : t.columns)
        out << c.name;
    return out;
}

// Searches all databases, since no DatabaseId is given, and returns a reference to the catalogue's
// own definition. It throws because the ASSERT macros of GoogleTest work only in functions that
// return void; the exception fails the calling test instead of letting it use a null pointer.
const db::TableDef &mustFind(const char *name)
{
    const db::TableDef *t = findTable(QString::fromLatin1(name));
    if (!t)
        throw std::runtime_error(std::string("no table ") + name);
    return *t;
}

// Trims each part, so "POLICY, PCOMM" gives POLICY and PCOMM and a long list can run over several
// literals. A comma too many would add an empty name, and the comparison would fail.
QStringList split(const char *commaList)
{
    QStringList out;
    for (const QString &s : QString::fromLatin1(commaList).split(QLatin1Char(',')))
        out << s.trimmed();
    return out;
}

} // namespace

// Columns are compared in upper case, so ClientID and ClientId in one table count as the same
// column. Index names are compared exactly as written.
TEST(Catalogue, EveryTableIsSelfConsistent)
{
    // The anchors make the whole type match. VARCHAR(20) passes; VARCHAR(0), VARCHAR(020) and a
    // VARCHAR without a width do not. A new column type in tablebuilder.h has to be added here as
    // well.
    static const QRegularExpression knownType(
        QStringLiteral("^(VARCHAR\\(([1-9][0-9]*)\\)|INTEGER|SMALLINT|AUTOINC|DATE|TIME|DATETIME|LOGICAL|"
                       "CURRENCY|FLOAT|MEMO|BLOB)$"));
    for (const db::TableDef &t : everyTable()) {
        // Adds the table name to the failure messages below, which otherwise would not tell which
        // pass of the loop failed.
        SCOPED_TRACE(t.name.toStdString());
        ASSERT_FALSE(t.columns.isEmpty());

        QSet<QString> columns;
        int autoIncs = 0;
        for (const db::ColumnDef &c : t.columns) {
            EXPECT_TRUE(knownType.match(c.type).hasMatch()) << c.name.toStdString() << " " << c.type.toStdString();
            EXPECT_FALSE(columns.contains(c.name.toUpper())) << "column twice: " << c.name.toStdString();
            columns.insert(c.name.toUpper());
            // The comparison counts as 1 or 0, so the sum is the number of AUTOINC columns.
            autoIncs += c.type == QLatin1String("AUTOINC");
        }
        EXPECT_LE(autoIncs, 1);

        QSet<QString> indexNames;
        int primaries = 0;
        for (const db::IndexDef &i : t.indexes) {
            EXPECT_FALSE(indexNames.contains(i.name)) << "index twice: " << i.name.toStdString();
            indexNames.insert(i.name);
            EXPECT_FALSE(i.fields.isEmpty()) << i.name.toStdString();
            // removeDuplicates changes the list and returns how many entries it took out, so it
            // works on a copy and 0 means that no field is repeated.
            QStringList fields = i.fields;
            EXPECT_EQ(fields.removeDuplicates(), 0) << i.name.toStdString();
            // The second half asks for the exact spelling: an index field that differs from its
            // column in letter case fails even if column() finds it.
            for (const QString &f : i.fields)
                EXPECT_TRUE(t.column(f) && t.column(f)->name == f)
                    << i.name.toStdString() << " names " << f.toStdString() << ", which is no column";
            if (i.primary) {
                ++primaries;
                EXPECT_EQ(i.name, QStringLiteral("idxPrimaryKey"));
                EXPECT_TRUE(i.unique);
            } else {
                EXPECT_TRUE(i.name.startsWith(QLatin1String("By"))) << i.name.toStdString();
            }
        }
        EXPECT_LE(primaries, 1);
        // An index that repeats the primary key's leading fields in full would only cost writes.
        if (const db::IndexDef *pk = t.primaryIndex()) {
            for (const db::IndexDef &i : t.indexes) {
                if (!i.primary) {
                    // The whole field lists are compared, order included. With a key on ClientID,
                    // DependentID, an index on the same two in that order fails, while one on
                    // DependentID, ClientID passes.
                    EXPECT_NE(i.fields, pk->fields) << i.name.toStdString();
                }
            }
        }
    }
}

// A name may occur once in the whole catalogue, whatever its letter case, because findTable
// without a database has to give one clear answer.
TEST(Catalogue, TableNamesAreUniqueAcrossEveryDatabase)
{
    QSet<QString> seen;
    for (DatabaseId id : AllDatabases) {
        for (const db::TableDef &t : tables(id)) {
            EXPECT_FALSE(seen.contains(t.name.toUpper())) << t.name.toStdString();
            seen.insert(t.name.toUpper());
            DatabaseId where{};
            // Looks the table up in lower case to show that case does not matter. Comparing
            // addresses proves that findTable returns the very definition held by tables(), not a
            // copy, so the pointer stays usable after the call.
            EXPECT_EQ(findTable(t.name.toLower(), &where), &t);
            EXPECT_EQ(where, id);
        }
    }
    EXPECT_EQ(findTable(QStringLiteral("NOSUCHTABLE")), nullptr);
    // CLIENT exists, but in the client database: the form with a DatabaseId must not look beyond
    // it.
    EXPECT_EQ(findTable(DatabaseId::System, QStringLiteral("CLIENT")), nullptr);
}

// Both the order of the groups and the order within a group count. The sizes are 9, 3, 7, 5, 5, 3,
// 4, 3, 3, 3 and 8, which make 53.
TEST(Catalogue, CreateTablesMakesFiftyThreeTablesInElevenGroups)
{
    const QList<QStringList> groups = createTablesGroups();
    const QList<QStringList> expected = {
        split("CLIENTID, CLIENT, DEPEND, LCLIENT, FMEMBERS, CNOTE, CIMAGE, ACTIVITY, ADESCR"),
        split("POLICY, PCOMM, PCOMML"),
        split("ANNUITY, AIXALLOC, AIXDESC, ACOMM, ACOMML, ADEPOSIT, ARHIST"),
        split("STOCK, SCOMM, SCOMML, SDEPOSIT, SPHIST"),
        split("OASSETS, AGENTAPP, COMAGENT, COMPANY, PTYPE"),
        split("ANOTE, QDIAL, QWRITE"),
        split("TAGS, PPAY, PCRD, MAILLIST"),
        split("LETTERQ, LABELQ, ENVELOPQ"),
        split("VANN, VANNSA, VANNTX"),
        split("VLIFE, VLIFESA, VLIFETX"),
        split("PRBALHST, VYKSPHST, UNDERW, UWTYPES, RECCODE, ICLASS, CUSIP, ZIPCODE"),
    };
    EXPECT_EQ(groups, expected);

    QStringList flat;
    for (const QStringList &g : expected)
        flat += g;
    // Checks the expected list above, so that a name dropped from both sides is still noticed. The
    // next line then requires the client database to hold these tables in the same order, group
    // after group.
    EXPECT_EQ(flat.size(), 53);
    EXPECT_EQ(tableNames(DatabaseId::ClientData), flat);
}

// BROKERS is in the System catalogue but not among the shipped tables. The comparison is exact, so
// the lower-case vykdata and fundid must keep their spelling.
TEST(Catalogue, OtherDatabasesHoldTheirTablesInCreationOrder)
{
    EXPECT_EQ(tableNames(DatabaseId::FundData), split("CTRYCODE, vykdata, VYKTRAK, FTPLOG, fundid, SOCCODE, STCODE"));
    EXPECT_EQ(tableNames(DatabaseId::System),
              split("SYSTEMA, SYSTEMAE, AGENT, LABELS, ENVELOPE, REPORT, REPORT1, BROKERS"));
    EXPECT_EQ(shippedSystemTableNames(), split("SYSTEMA, SYSTEMAE, AGENT, LABELS, ENVELOPE, REPORT, REPORT1"));
    EXPECT_TRUE(tables(DatabaseId::MassMail).isEmpty());
    EXPECT_TRUE(tables(DatabaseId::Shared).isEmpty());
}

// Guards against a column lost or added by accident; the names and types are left to other tests.
// Tables that are not listed, such as CNOTE, are not counted here.
TEST(Catalogue, ColumnCountsOfTheStoredLayouts)
{
    struct Case { const char *table; int columns; };
    const Case cases[] = {
        {"CLIENTID", 5}, {"CLIENT", 63}, {"DEPEND", 64}, {"LCLIENT", 65}, {"FMEMBERS", 16},
        {"CIMAGE", 11},  {"ACTIVITY", 24}, {"LETTERQ", 9}, {"LABELQ", 6},
        {"POLICY", 40},  {"PCOMM", 59},  {"PCOMML", 57},
        {"ANNUITY", 46}, {"ACOMM", 33},  {"ACOMML", 31}, {"ADEPOSIT", 9},
        {"STOCK", 57},   {"SCOMM", 34},  {"SCOMML", 32}, {"SDEPOSIT", 23},
        {"OASSETS", 27}, {"AGENTAPP", 14}, {"COMAGENT", 35}, {"COMPANY", 37},
        {"VANN", 47},    {"VANNSA", 18}, {"VANNTX", 12}, {"VLIFE", 48}, {"VLIFESA", 17}, {"VLIFETX", 11},
        {"PRBALHST", 13}, {"UNDERW", 15}, {"PPAY", 11}, {"PCRD", 16}, {"CUSIP", 8}, {"ZIPCODE", 5},
        {"SYSTEMA", 4},  {"SYSTEMAE", 5}, {"AGENT", 13}, {"LABELS", 12}, {"ENVELOPE", 7},
        {"REPORT", 11},  {"REPORT1", 11}, {"BROKERS", 27},
        {"vykdata", 11}, {"VYKTRAK", 12}, {"FTPLOG", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(mustFind(c.table).columns.size(), c.columns);
    }
    EXPECT_EQ(MassMailListTable(QStringLiteral("x")).columns.size(), 24);
}

// The person tables hold nearly the same columns in different orders: DEPEND has BestCallTime
// before Assistant, LCLIENT the other way round. Rows therefore have to be copied between them by
// column name, not by position.
TEST(Catalogue, PersonTablesKeepTheirOwnColumnOrder)
{
    EXPECT_EQ(columnNames(mustFind("DEPEND")),
              split("ClientID, DependentID, CustomerNo, NameMetaCode, LastName, FirstName, MI, Company, "
                    "CompanyMetaCode, Address1, Address2, City, State, ZipCode, PlusFour, Aaddress1, Aaddress2, "
                    "Acity, Astate, AzipCode, AplusFour, Home, Office, OfficeExt, Fax, Cellular, Pager, Extra1, "
                    "Extra2, Email, Sex, Height, Weight, Occupation, DOB, SSN, EnableGroup, Tag, PreferredPhone, "
                    "PreferredPhoneName, Greeting, ReportCompany, Anniversary, Title, Relationship, Profile, "
                    "LastChanged, SearchName, AgentName, AgentNo, TaxId, IsVykAcct, Status, SocialCode, "
                    "StateCode, BestCallTime, Assistant, EmployDate, TermDate, DriversLic, County, GrossIncome, "
                    "BirthState, TimeAtAddr"));
    EXPECT_EQ(columnNames(mustFind("LCLIENT")),
              split("ClientID, DependentID, CustomerNo, NameMetaCode, LastName, FirstName, MI, Company, "
                    "CompanyMetaCode, Address1, Address2, City, State, ZipCode, PlusFour, Aaddress1, Aaddress2, "
                    "Acity, Astate, AzipCode, AplusFour, Home, Office, OfficeExt, Fax, Cellular, Pager, Extra1, "
                    "Extra2, Email, Sex, Height, Weight, Occupation, DOB, SSN, EnableGroup, Tag, PreferredPhone, "
                    "PreferredPhoneName, Greeting, ReportCompany, Anniversary, Title, Relationship, Profile, "
                    "PrintAltAddress, LastChanged, SearchName, AgentName, AgentNo, TaxId, IsVykAcct, Status, "
                    "SocialCode, StateCode, Assistant, BestCallTime, DriversLic, County, EmployDate, TermDate, "
                    "GrossIncome, BirthState, TimeAtAddr"));

    // The linear table copies rows of both person tables column by column: a column both have
    // must have one type everywhere, or a copy would truncate or retype a value.
    const db::TableDef &client = mustFind("CLIENT");
    const db::TableDef &depend = mustFind("DEPEND");
    const db::TableDef &linear = mustFind("LCLIENT");
    QSet<QString> personColumns;
    for (const db::ColumnDef &c : client.columns + depend.columns)
        personColumns.insert(c.name);
    // The union of both person tables must be as large as LCLIENT: 65 columns, of which CLIENT
    // lacks Relationship and Profile (63) and DEPEND lacks PrintAltAddress (64). Together with the
    // check below that each LCLIENT column exists in one of them, this leaves no person column
    // without a place.
    EXPECT_EQ(personColumns.size(), linear.columns.size());
    for (const db::ColumnDef &l : linear.columns) {
        SCOPED_TRACE(l.name.toStdString());
        const db::ColumnDef *c = client.column(l.name);
        const db::ColumnDef *d = depend.column(l.name);
        // A column may be missing from one of the two tables but not from both, hence the separate
        // null checks that follow.
        ASSERT_TRUE(c || d);
        if (c) {
            EXPECT_EQ(c->type, l.type);
        }
        if (d) {
            EXPECT_EQ(d->type, l.type);
        }
    }
    EXPECT_EQ(depend.column("PrintAltAddress"), nullptr);
    EXPECT_EQ(client.column("Relationship"), nullptr);
    EXPECT_EQ(client.column("Profile"), nullptr);
}

// Index names are compared in the order of their definition, primary key first. CLIENT has
// ByPreferredPhone and DEPEND does not. The key of DEPEND adds DependentID to ClientID, so one
// client can have several dependents.
TEST(Catalogue, IndexesOfThePersonTables)
{
    auto indexNames = [](const db::TableDef &t) {
        QStringList out;
        for (const db::IndexDef &i : t.indexes)
            out << i.name;
        return out;
    };
    EXPECT_EQ(indexNames(mustFind("CLIENT")),
              split("idxPrimaryKey, ByCompany, ByCustomerNo, ByName, ByPreferredPhone, ByNameSound, "
                    "ByCompanySound, BySSN, ByTaxId, BySearchName"));
    EXPECT_EQ(indexNames(mustFind("DEPEND")),
              split("idxPrimaryKey, ByCompany, ByCustomerNo, ByName, ByNameSound, ByCompanySound, BySSN, "
                    "ByTaxId, BySearchName"));
    EXPECT_EQ(mustFind("CLIENT").primaryIndex()->fields, split("ClientID"));
    EXPECT_EQ(mustFind("DEPEND").primaryIndex()->fields, split("ClientID, DependentID"));
    EXPECT_EQ(mustFind("FMEMBERS").primaryIndex()->fields, split("ClientID, DependentID, LastName, FirstName"));
    // Tables without any key: the counter row and the key row.
    EXPECT_TRUE(mustFind("CLIENTID").indexes.isEmpty());
    EXPECT_TRUE(mustFind("SYSTEMAE").indexes.isEmpty());
}

// A library table stores a split under a Description instead of for one holding. It drops
// ClientID, DependentID and SequenceNo and puts Description first, so it has two columns fewer: 59
// in PCOMM, 57 in PCOMML.
TEST(Catalogue, SplitLibrariesRepeatTheSplitColumnsAfterTheirName)
{
    struct Case { const char *split; const char *library; const char *last; };
    const Case cases[] = {
        {"PCOMM", "PCOMML", "OrAddlSum_y1"},
        {"ACOMM", "ACOMML", "Or_y10plus"},
        {"SCOMM", "SCOMML", "Or_y10plus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.library);
        // Inside the loop this name hides the split() helper, which is why the lists below are
        // written as QStringList.
        const db::TableDef &split = mustFind(c.split);
        const db::TableDef &library = mustFind(c.library);
        ASSERT_EQ(columnNames(split).mid(0, 4), (QStringList{"ClientID", "DependentID", "SequenceNo", "Agent"}));
        EXPECT_EQ(library.columns.first().name, QStringLiteral("Description"));
        EXPECT_EQ(library.columns.first().type, QStringLiteral("VARCHAR(40)"));
        const auto libraryRest = library.columns.mid(1);
        const auto splitRest = split.columns.mid(3);
        // Skipping one library column and three split columns must leave equal lengths, for
        // example 56 and 56 for PCOMM. It is an ASSERT because the loop indexes both lists with
        // one counter.
        ASSERT_EQ(libraryRest.size(), splitRest.size());
        for (qsizetype i = 0; i < splitRest.size(); ++i) {
            EXPECT_EQ(libraryRest[i].name, splitRest[i].name);
            EXPECT_EQ(libraryRest[i].type, splitRest[i].type);
        }
        EXPECT_EQ(split.columns.last().name, QString::fromLatin1(c.last));
        EXPECT_EQ(library.primaryIndex()->fields, QStringList{"Description"});
    }
    // The stock split carries 12b-1 fees between the override method and the override rates.
    const QStringList scomm = columnNames(mustFind("SCOMM"));
    EXPECT_EQ(scomm.indexOf("TwelveB1Fees"), scomm.indexOf("OverrideMethod") + 1);
    EXPECT_EQ(scomm.indexOf("Or_y1"), scomm.indexOf("TwelveB1Fees") + 1);
}

// Derives the expected variable-life columns from the annuity ones, so a column added to one table
// but not to the other fails the test.
TEST(Catalogue, VariableLifeSubAccountsDifferFromAnnuityOnesOnlyWhereTheyShould)
{
    QStringList vannsa = columnNames(mustFind("VANNSA"));
    vannsa.removeAll("QSymbol");
    // Both positions are found before the move, and both names must exist, because indexOf gives
    // -1 for a missing one. move() takes the entry out and puts it back at the old index of
    // UVAsOf.
    vannsa.move(vannsa.indexOf("FixedAcct"), vannsa.indexOf("UVAsOf"));
    EXPECT_EQ(columnNames(mustFind("VLIFESA")), vannsa);

    QStringList vanntx = columnNames(mustFind("VANNTX"));
    vanntx.removeAll("CostBasis");
    EXPECT_EQ(columnNames(mustFind("VLIFETX")), vanntx);

    // Sub-accounts hang off the account number, not the person key.
    for (const char *name : {"VANNSA", "VLIFESA"})
        EXPECT_EQ(mustFind(name).primaryIndex()->fields, split("Number, CUSIP, FundCode")) << name;
    // TxDate and UniqueID extend the sub-account key, so one sub-account can have many
    // transactions, even on the same day.
    for (const char *name : {"VANNTX", "VLIFETX"})
        EXPECT_EQ(mustFind(name).primaryIndex()->fields, split("Number, CUSIP, FundCode, TxDate, UniqueID")) << name;
}

// Pins widths that look like slips beside similar tables, so that nobody evens them out.
TEST(Catalogue, WidthsThatDifferBetweenTablesOnPurpose)
{
    struct Case { const char *table; const char *column; const char *type; };
    const Case cases[] = {
        {"FMEMBERS", "Address1", "VARCHAR(40)"},     // 35 in the person tables
        {"CLIENT", "Address1", "VARCHAR(35)"},
        {"COMPANY", "PreferredPhoneName", "VARCHAR(1)"}, // ten in the person tables
        {"CLIENT", "PreferredPhoneName", "VARCHAR(10)"},
        {"ADEPOSIT", "Mode", "VARCHAR(14)"},        // 15 in the product tables
        {"POLICY", "Mode", "VARCHAR(15)"},
        {"LABELQ", "UniqueId", "AUTOINC"},          // spelled UniqueId only here
        {"ZIPCODE", "CitySound", "VARCHAR(4)"},
        {"vykdata", "Rec4", "VARCHAR(160)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const db::ColumnDef *col = mustFind(c.table).column(QString::fromLatin1(c.column));
        // Stops the test before the null pointer would be used in the next two checks.
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->name, QString::fromLatin1(c.column));
        EXPECT_EQ(col->type, QString::fromLatin1(c.type));
    }
}

TEST(Catalogue, SystemaPasswordHasRoomForASaltedHash)
{
    const db::ColumnDef *password = mustFind("SYSTEMA").column("Password");
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->type, QStringLiteral("VARCHAR(%1)").arg(SystemaPasswordWidth));
    // Algorithm tag, iteration count, 16-byte salt and 32-byte hash in base64, with separators.
    const int pbkdf2Sha256Encoded = int(sizeof("$pbkdf2-sha256$") - 1) + 7 + 1 + 24 + 1 + 44;
    EXPECT_GE(SystemaPasswordWidth, pbkdf2Sha256Encoded);
}

TEST(Catalogue, OnlyNameIndexesOfPersonsFundsAndMassMailListsAndTheHoldingsCusipOrderIgnoreCase)
{
    const db::TableDef list = MassMailListTable(QStringLiteral("Prospects"));
    for (const db::IndexDef &i : list.indexes) {
        // In a mailing list, being case-insensitive is exactly the opposite of being the primary
        // index.
        EXPECT_EQ(i.caseInsensitive, !i.primary) << i.name.toStdString();
    }
    for (DatabaseId id : AllDatabases) {
        for (const db::TableDef &t : tables(id)) {
            for (const db::IndexDef &i : t.indexes) {
                // Table and index names are compared exactly here, and the database has to match
                // as well.
                const bool personName = id == DatabaseId::ClientData && (t.name == "CLIENT" || t.name == "DEPEND") &&
                                        i.name == "ByName";
                const bool fundName = id == DatabaseId::ClientData && t.name == "CUSIP" &&
                                      (i.name == "ByMgmtName" || i.name == "ByFundName");
                // Fund-data prices find holdings by CUSIP written in either case.
                const bool holdingCusip = id == DatabaseId::ClientData && (t.name == "STOCK" || t.name == "VANNSA") &&
                                          i.name == "ByCusip";
                // Works in both directions: an index named above must ignore case, and any other
                // must not. A ByCusip index on VLIFESA, for example, would have to be
                // case-sensitive, since only STOCK and VANNSA are named.
                EXPECT_EQ(i.caseInsensitive, personName || fundName || holdingCusip)
                    << t.name.toStdString() << "." << i.name.toStdString();
            }
        }
    }
}
