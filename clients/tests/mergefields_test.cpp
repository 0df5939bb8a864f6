/*
 * Checks the texts that merge fields put into a letter: columns of a person or mailing list row, a
 * composed address block, and dates and times formatted by pattern. The fixture builds a small
 * database from the schema catalogue, sets a US locale and fixes the clock. Tests insert rows,
 * open a table or query, and ask for fields by number and name. The address rules run as
 * parameterized cases that each change a few values of one full client, and the last test reaches
 * the fields through the editor's handler.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include "clients/mergefields.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/tempdir.h"

namespace {

const QLocale us(QLocale::English, QLocale::UnitedStates);
// The afternoon hour tells a 12-hour from a 24-hour pattern, and the one-digit month, day, minute
// and second show whether zeros are added.
const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));

// ---- merge fields over real rows ----

class MergeFieldsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(us);
        db.create(dir.file("client.abs"), 4096);
        // The tables come from the program's own catalogue, so column names and widths are the
        // real ones. The mailing list table takes its name from the caller, here SPRING.
        for (const char *t : {"CLIENT", "DEPEND"})
            db.createTable(*schema::findTable(schema::DatabaseId::ClientData, t));
        db.createTable(schema::MassMailListTable("SPRING"));
    }
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void addClient(const QVariantMap &values)
    {
        insert("CLIENT", values);
    }
    // Builds the statement from the map, using each key both as column and as parameter name: City
    // gives "(City) VALUES (:City)". Columns and parameters are gathered in one pass, so their
    // order agrees. Columns not in the map are not mentioned in the statement.
    void insert(const QString &table, const QVariantMap &values)
    {
        QStringList cols, params;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            cols << it.key();
            params << ":" + it.key();
        }
        db.execute(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), params.join(',')), values);
    }
    std::unique_ptr<db::Table> open(const QString &table)
    {
        auto t = std::make_unique<db::Table>(db, table);
        t->open();
        return t;
    }

    // Members are destroyed in reverse order, so the database goes before the directory that holds
    // its file.
    testsupport::TempDir dir;
    db::Database db;
    os::FixedClock clock{afternoon};
};

// A client with every person field filled. The texts all differ, so a field that reads the wrong
// column shows up. ReportCompany is 1 and PrintAltAddress 0, which gives a company line and the
// regular address.
QVariantMap fullClient()
{
    return {
        {"ClientID", 7}, {"DependentID", 0}, {"FirstName", "John"}, {"LastName", "Smith"}, {"MI", "Q"},
        {"Greeting", "Johnny"}, {"Title", "Dr."}, {"Company", "Acme"}, {"Address1", "1 Main St"},
        {"Address2", "Suite 2"}, {"City", "Springfield"}, {"State", "IL"}, {"ZipCode", "62701"},
        {"PlusFour", "1234"}, {"Aaddress1", "PO Box 9"}, {"Aaddress2", "Dept 4"}, {"Acity", "Peoria"},
        {"Astate", "AZ"}, {"AzipCode", "85345"}, {"AplusFour", "9876"}, {"PreferredPhone", "555-0100"},
        {"Home", "555-0101"}, {"Office", "555-0102"}, {"OfficeExt", "12"}, {"Fax", "555-0103"},
        {"Cellular", "555-0104"}, {"Pager", "555-0105"}, {"DOB", "1960-07-04"}, {"SSN", "123-45-6789"},
        {"Anniversary", "1985-06-01"}, {"Occupation", "Doctor"}, {"Sex", "M"}, {"Height", "6'1"},
        {"Weight", 180}, {"Tag", "VIP"}, {"AgentName", "Ann Agent"}, {"CustomerNo", "C-77"},
        {"ReportCompany", 1}, {"PrintAltAddress", 0},
    };
}

TEST_F(MergeFieldsTest, EveryFieldOfAClientRow)
{
    addClient(fullClient());
    auto client = open("CLIENT");
    // Field numbers start at 1, so field n is compared with entry n - 1. Field 1 is the whole
    // address block, and fields 2 to 36 are single columns.
    const QStringList expected = {
        "Dr. John Q Smith\rAcme\r1 Main St\rSuite 2\rSpringfield, IL  62701-1234",
        "John", "Smith", "Q", "Johnny", "Dr.", "Acme", "1 Main St", "Suite 2", "Springfield", "IL", "62701", "1234",
        "PO Box 9", "Dept 4", "Peoria", "AZ", "85345", "9876", "555-0100", "555-0101", "555-0102", "12", "555-0103",
        "555-0104", "555-0105", "7/4/1960", "123-45-6789",
        "6/1/1985", "Doctor", "M", "6'1", "180", "VIP", "Ann Agent", "C-77",
    };
    // The loops below index the names up to 68, so a shorter list must stop the test here.
    ASSERT_EQ(MergeFieldNames().size(), 69);
    for (int n = 1; n <= 36; ++n) {
        SCOPED_TRACE(MergeFieldNames()[n - 1].toStdString());
        EXPECT_EQ(GetMergeFieldText(*client, nullptr, msPersonRow, n, MergeFieldNames()[n - 1]).toStdString(),
                  expected[n - 1].toStdString());
    }
    // From 37 on the field's name is itself the date or time pattern.
    for (int n = 37; n <= 69; ++n) {
        SCOPED_TRACE(MergeFieldNames()[n - 1].toStdString());
        EXPECT_EQ(GetMergeFieldText(*client, nullptr, msPersonRow, n, MergeFieldNames()[n - 1]),
                  os::formatDateTime(MergeFieldNames()[n - 1], afternoon, us));
    }
    EXPECT_EQ(GetMergeFieldText(*client, nullptr, msPersonRow, 42, MergeFieldNames()[41]), "2:7p\t");
}

TEST_F(MergeFieldsTest, EveryFieldOfAMailingListRow)
{
    insert("SPRING", {{"LastName", "Doe"}, {"FirstName", "Jane"}, {"MI", ""}, {"Company", "Doe Inc"},
                      {"Address1", "5 Oak"}, {"City", "Austin"}, {"State", "TX"}, {"ZipCode", "73301"},
                      {"PhoneHome", "111"}, {"PhoneOffice", "222"}, {"PhoneFax", "333"}, {"DOB", "1970-01-02"},
                      {"SSN", "999"}, {"Tag", "T"}, {"Greeting", "Jane"}, {"Title", "Ms."}});
    db::Query list(db);
    list.setSql("SELECT * FROM SPRING");
    list.open();
    auto text = [&](int n) { return GetMergeFieldTextFromQuery(list, nullptr, msListRow, n, MergeFieldNames()[n - 1]); };
    // The empty middle initial, second address line and plus four leave no gaps, and the company
    // appears although a list row was given no ReportCompany.
    EXPECT_EQ(text(1), "Ms. Jane Doe\rDoe Inc\r5 Oak\rAustin, TX  73301");
    EXPECT_EQ(text(2), "Jane");
    // The list names its columns PhoneHome, PhoneOffice and PhoneFax, and they must still answer
    // to fields 21, 22 and 24.
    EXPECT_EQ(text(21), "111");
    EXPECT_EQ(text(22), "222");
    EXPECT_EQ(text(23), "");
    EXPECT_EQ(text(24), "333");
    EXPECT_EQ(text(27), "1/2/1970");
    // Fields of a client row that this list does not supply, such as the alternate address in 14
    // to 19, give an empty text and no error.
    for (int n : {14, 15, 16, 17, 18, 19, 20, 25, 26, 29, 30, 31, 32, 33, 35, 36}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(text(n), "");
    }
    EXPECT_EQ(BuildMergeAddressBlockFromQuery(list), text(1));
}

TEST_F(MergeFieldsTest, NoPersonGivesOnlyDatesAndTimes)
{
    addClient(fullClient());
    auto client = open("CLIENT");
    // The table stands on a filled row, so the empty texts come from msNoPerson and not from
    // missing data.
    for (int n = 1; n <= 36; ++n)
        EXPECT_EQ(GetMergeFieldText(*client, nullptr, msNoPerson, n, MergeFieldNames()[n - 1]), "") << n;
    EXPECT_EQ(GetMergeFieldText(*client, nullptr, msNoPerson, 37, "m/d/yyyy"), "3/5/2024");
}

TEST_F(MergeFieldsTest, NumbersOutsideTheTable)
{
    addClient(fullClient());
    auto client = open("CLIENT");
    // Only "greater than 36" decides, so a higher number with a pattern name still gives the date.
    EXPECT_EQ(GetMergeFieldText(*client, nullptr, msPersonRow, 70, "yyyy"), "2024");
    EXPECT_EQ(GetMergeFieldText(*client, nullptr, msPersonRow, -1, "yyyy"), "2024");
    EXPECT_EQ(GetMergeFieldText(*client, nullptr, msPersonRow, 0, "LastName"), "Smith");
    // The name picks the column, not the number: 5 belongs to Greeting, yet an unknown name gives
    // nothing and ReportCompany gives its own value, with 1 written as True.
    EXPECT_EQ(GetMergeFieldText(*client, nullptr, msPersonRow, 5, "NoSuchColumn"), "");
    EXPECT_EQ(GetMergeFieldText(*client, nullptr, msPersonRow, 5, "ReportCompany"), "True");
}

struct AddressCase
{
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique.
    const char *name;
    QVariantMap values;   // over the full client
    const char *block;
};

class AddressBlock : public MergeFieldsTest, public testing::WithParamInterface<AddressCase>
{
};

TEST_P(AddressBlock, PersonRules)
{
    // Starts from the full client and replaces only the values the case lists, so a case shows
    // just what its rule depends on.
    QVariantMap v = fullClient();
    for (auto it = GetParam().values.cbegin(); it != GetParam().values.cend(); ++it)
        v[it.key()] = it.value();
    addClient(v);
    auto client = open("CLIENT");
    EXPECT_EQ(BuildMergeAddressBlock(*client).toStdString(), GetParam().block);
}

// Empty lines are dropped, except the city line: with all its parts empty, its fixed comma, blank
// and two blanks still give a comma followed by three blanks.
const AddressCase addressCases[] = {
    {"NoMiddleInitialNoTitle", {{"MI", ""}, {"Title", ""}},
     "John Smith\rAcme\r1 Main St\rSuite 2\rSpringfield, IL  62701-1234"},
    {"NoNameNoNameLineEvenWithTitle", {{"FirstName", ""}, {"MI", ""}, {"LastName", ""}},
     "Acme\r1 Main St\rSuite 2\rSpringfield, IL  62701-1234"},
    {"NoCompanyUnlessReported", {{"ReportCompany", 0}},
     "Dr. John Q Smith\r1 Main St\rSuite 2\rSpringfield, IL  62701-1234"},
    {"AlternateAddressOfAClient", {{"PrintAltAddress", 1}},
     "Dr. John Q Smith\rAcme\rPO Box 9\rDept 4\rPeoria, AZ  85345-9876"},
    {"NoPlusFour", {{"PlusFour", ""}, {"Address2", ""}}, "Dr. John Q Smith\rAcme\r1 Main St\rSpringfield, IL  62701"},
    {"EmptyCityStateZipStillALine",
     {{"City", ""}, {"State", ""}, {"ZipCode", ""}, {"PlusFour", ""}, {"Address1", ""}, {"Address2", ""}, {"ReportCompany", 0}},
     "Dr. John Q Smith\r,   "},
};

INSTANTIATE_TEST_SUITE_P(Cases, AddressBlock, testing::ValuesIn(addressCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MergeFieldsTest, LongNameIsCutBeforeTrimming)
{
    // FirstName is 15 wide, LastName 25: a name line of 80 needs the title too.
    QVariantMap v = fullClient();
    v["FirstName"] = QString(15, 'F');
    v["MI"] = "";
    v["LastName"] = QString(25, 'L');
    // 11, 15 and 25 characters with two blanks between them make 53, well below 80, so the widest
    // names a client row can hold come out whole.
    v["Title"] = QString(11, 'T');
    addClient(v);
    auto client = open("CLIENT");
    const QString block = BuildMergeAddressBlock(*client);
    EXPECT_EQ(block.section('\r', 0, 0), QString(11, 'T') + " " + QString(15, 'F') + " " + QString(25, 'L'));

    // The name is cut to 80 before trimming, so blanks inside the cut are trimmed away: a client
    // row cannot hold such names, a list row can be given one through a query.
    db::Query q(db);
    q.setSql("SELECT :f AS FirstName, '' AS MI, :l AS LastName, '' AS Title, '' AS Company, '' AS Address1, "
             "'' AS Address2, 'C' AS City, 'S' AS State, 'Z' AS ZipCode, '' AS PlusFour");
    // 75 letters and 4 blanks, plus the blank that joins the names, fill exactly 80 characters.
    // The cut drops all of Lastname, and trimming then leaves the 75 letters.
    q.setParam("f", QString(75, 'a') + "    ");
    q.setParam("l", "Lastname");
    q.open();
    EXPECT_EQ(BuildMergeAddressBlockFromQuery(q).section('\r', 0, 0), QString(75, 'a'));
}

TEST_F(MergeFieldsTest, DependentUsesTheRegularAddress)
{
    // The alternate address is filled in as well, so the result shows that it is passed over for a
    // dependent.
    insert("DEPEND", {{"ClientID", 7}, {"DependentID", 1}, {"FirstName", "Kid"}, {"LastName", "Smith"},
                      {"Address1", "1 Main St"}, {"City", "Springfield"}, {"State", "IL"}, {"ZipCode", "62701"},
                      {"Aaddress1", "Elsewhere"}, {"Acity", "Far"}});
    auto depend = open("DEPEND");
    EXPECT_EQ(BuildMergeAddressBlock(*depend), "Kid Smith\r1 Main St\rSpringfield, IL  62701");
}

TEST_F(MergeFieldsTest, EditorHandlerFillsFieldsFromTheCurrentRow)
{
    addClient(fullClient());
    QVariantMap other = fullClient();
    // The second client needs its own key. It follows client 7, so next() reaches it.
    other["ClientID"] = 8;
    other["FirstName"] = "Mary";
    addClient(other);
    auto client = open("CLIENT");
    // The handler is made once and reads the table at each call, so moving the table changes its
    // answer. The table must therefore stay open as long as the handler is used.
    const wp::MergeTextHandler handler = MergeTextHandlerFor(*client, msPersonRow);
    EXPECT_EQ(handler({2, "FirstName"}), "John");
    client->next();
    EXPECT_EQ(handler({2, "FirstName"}), "Mary");
}

} // namespace
