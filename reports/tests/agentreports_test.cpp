/*
 * Checks two agent reports at two depths: the functions that read rows and build texts are called
 * directly, and the windows are driven through their own buttons. Each fixture fills test tables,
 * and a window wrapper is then built on the fixture's context, so tests declare the fixture first
 * and let it outlive the window. The wrappers turn the dialogs off and send the pages to memory,
 * where lastJob() gives them back as text lines. Refusals are read from ScriptedMessages. Expected
 * orders and totals follow from the fixtures' rows, so a changed row changes the expectations of
 * several tests.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "platform/ui/formstorage.h"
#include "reports/agentappointments.h"
#include "reports/bookofbusiness.h"
#include "reports/fmreportaapt.h"
#include "reports/fmreportbob.h"
#include "reports/tests/commissiondata.h"
#include "shell/core/csvtext.h"
#include "testsupport/support/scriptedmessages.h"

using namespace reports;

namespace {

// Builds a record from column names and values of mixed types. QMap::insert replaces, so when a
// name is given twice the later value stays.
QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap m;
    for (const auto &[k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// Three persons: Ann with three appointments, Bo with none, Cy with one of an unknown status.
struct Appointments : reportstest::CommissionData
{
    Appointments()
    {
        // The window's company list is later counted against these two names.
        addLookups({QStringLiteral("Acme Life"), QStringLiteral("Zenith")}, {});
        addRow(QStringLiteral("PTYPE"), row({{"Name", "Life"}}));
        addRow(QStringLiteral("PTYPE"), row({{"Name", "Annuity"}}));
        addPerson(1, 0, QStringLiteral("Ann"), QStringLiteral("Lee"),
                  row({{"Address1", "1 Main St"}, {"City", "Troy"}, {"State", "OH"}, {"ZipCode", "45373"},
                       {"PlusFour", "1234"}, {"Home", "555-0100"}, {"Office", "555-0200"}, {"OfficeExt", "12"},
                       {"Email", "ann@example.org"}}));
        addPerson(2, 0, QStringLiteral("Bo"), QStringLiteral("Mott"), row({{"City", "Lima"}, {"State", "OH"}}));
        // Cy has a home street and a full alternate address with PrintAltAddress set, so a report
        // that ignores the flag prints Home St and fails the window test.
        addPerson(3, 0, QStringLiteral("Cy"), QStringLiteral("Ng"),
                  row({{"Address1", "Home St"}, {"PrintAltAddress", true}, {"Aaddress1", "PO Box 9"}, {"Acity", "Kent"},
                       {"Astate", "OH"}, {"AzipCode", "44240"}, {"Office", "555-0300"}}));
        // Ann's sequence numbers run against the order of the companies, Zenith first and then
        // Acme Life twice, so rows that come out by company have really been sorted. Her types and
        // statuses differ as well, which lets every filter pick its own subset.
        appointment(1, 1, "Zenith", "Life", "Z-1", "A");
        appointment(1, 2, "Acme Life", "Annuity", "A-1", "I");
        appointment(1, 3, "Acme Life", "Life", "A-2", "A");
        appointment(3, 1, "Zenith", "Annuity", "Z-9", "Q");
    }

    // Adds one appointment for the client's record with DependentID 0. License state, date and
    // beneficiary are the same in every row, so tests tell the rows apart by number, company, type
    // and status. Callers give each of a client's rows its own sequence number.
    void appointment(int client, int seq, const char *company, const char *type, const char *number, const char *status)
    {
        addRow(QStringLiteral("AGENTAPP"), row({{"ClientID", client}, {"DependentID", 0}, {"SequenceNo", seq},
                                                {"Company", company}, {"ProductType", type}, {"Number", number},
                                                {"LicenseState", "OH"}, {"LicenseDate", QDate(2020, 3, 4)},
                                                {"Status", status}, {"Bene1", "Spouse"}}));
    }
};

struct AaptWindow
{
    // With the setup dialog and the status display off, a click on the print button runs to its
    // end without anyone to answer, and the finished pages stay in memory for print() to read.
    explicit AaptWindow(Appointments &a) : w(a.ctx)
    {
        w.ReportOutput.showSetupDialog = false;
        w.ReportOutput.showStatus = false;
        w.ReportOutput.destination = report::Destination::Memory;
    }
    // Chooses the grid's rows whose names are given.
    void choose(const QStringList &names)
    {
        // The loop below adds rows to the selection with the Select flag, so without this the
        // names of an earlier call would stay chosen. A name that is not in the grid selects
        // nothing and raises no error here; the test notices it only by the missing output.
        w.ClientList->clearSelection();
        QAbstractItemModel *m = w.ClientList->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (names.contains(m->data(m->index(r, 0)).toString()))
                w.ClientList->selectionModel()->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Clicks the print button and returns the lines of all pages, with "<page>" after each page so
    // that page ends stay visible in one flat list. When no job exists the list is empty.
    QStringList print()
    {
        w.BitBtn1->click();
        QStringList lines;
        if (w.lastJob())
            for (const report::Page &p : w.lastJob()->document().pages)
                lines << p.lines() << QStringLiteral("<page>");
        return lines;
    }
    TfmReportAapt w;
};

} // namespace

// The result always has seven cells in a fixed order: name, street, city line, home, office,
// extension, fax. A missing phone leaves its cell empty, without the "H:" or "O:" prefix, so the
// cells after it keep their places and the printed columns do not shift.
TEST(AgentAppointments, PersonLineShowsPhonesOnlyWhenThereAreAnyAndTheAddressTheyWantMailAt)
{
    AppointmentPerson p;
    p.SearchName = QStringLiteral("Lee Ann");
    p.Address1 = QStringLiteral("1 Main St");
    p.City = QStringLiteral("Troy");
    p.State = QStringLiteral("OH");
    p.ZipCode = QStringLiteral("45373");
    EXPECT_EQ(PersonLineTexts(p), (QStringList{"Lee Ann", "1 Main St", "Troy, OH 45373", "", "", "", ""}));
    p.PlusFour = QStringLiteral("1234");
    p.Home = QStringLiteral("555-0100");
    p.Office = QStringLiteral("555-0200");
    p.Fax = QStringLiteral("555-0400");
    EXPECT_EQ(PersonLineTexts(p), (QStringList{"Lee Ann", "1 Main St", "Troy, OH 45373-1234", "H:555-0100", "O:555-0200",
                                               "", "F:555-0400"}));
    p.OfficeExt = QStringLiteral("12");
    EXPECT_EQ(PersonLineTexts(p).at(5), QStringLiteral("x.12"));
    p.Office.clear();   // an extension without its number means nothing
    EXPECT_EQ(PersonLineTexts(p).at(4), QString());
    EXPECT_EQ(PersonLineTexts(p).at(5), QString());
    // The flag switches street and city line together. PlusFour still holds "1234" from above, yet
    // the expected city line is "Kent, OH 44240": the four digits belong to the home ZIP code and
    // must not be joined to the alternate one.
    p.PrintAltAddress = true;
    p.Aaddress1 = QStringLiteral("PO Box 9");
    p.Acity = QStringLiteral("Kent");
    p.Astate = QStringLiteral("OH");
    p.AzipCode = QStringLiteral("44240");
    EXPECT_EQ(PersonLineTexts(p).mid(1, 2), (QStringList{"PO Box 9", "Kent, OH 44240"}));
}

// An empty filter field does not restrict anything, and the fields that are set must all match.
// Within product types the entries are alternatives, so "Nothing" beside "Annuity" does no harm
// and A-1 is still found. The value with quotes has to be compared as a plain status: as part of
// the SQL text it would make the condition true and return rows, while the expected list is empty.
TEST(AgentAppointments, FiltersAreBoundAndEveryAppointmentCountsWithoutThem)
{
    Appointments a;
    const struct
    {
        const char *name;
        AppointmentFilter filter;
        QStringList numbers;
    } cases[] = {
        {"no filter: every one, by company", {}, {"A-1", "A-2", "Z-1"}},
        {"status", {QStringLiteral("A"), {}, {}}, {"A-2", "Z-1"}},
        {"company", {{}, {QStringLiteral("Zenith")}, {}}, {"Z-1"}},
        {"product types", {{}, {}, {QStringLiteral("Annuity"), QStringLiteral("Nothing")}}, {"A-1"}},
        {"all three", {QStringLiteral("A"), {QStringLiteral("Acme Life")}, {QStringLiteral("Life")}}, {"A-2"}},
        {"a hostile value is only a value", {QStringLiteral("A' OR '1'='1"), {}, {}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList numbers;
        // Client 1 with dependent 0 is Ann, so Cy's Z-9 may not appear in any case, not even
        // without a filter.
        for (const AppointmentRow &r : ReadAppointments(a.pelk(), 1, 0, c.filter))
            numbers << r.Number;
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST(AgentAppointmentsWindow, PrintsEachPersonsAppointmentsWithTheirTotalsAndTheReportTotal)
{
    Appointments a;
    testsupport::ScriptedMessages msgs;
    AaptWindow aw(a);
    EXPECT_EQ(aw.w.windowTitle(), QStringLiteral("Agent Appointments Report"));
    ASSERT_EQ(aw.w.ClientList->model()->rowCount(), 3);
    EXPECT_EQ(aw.w.StatusList->count(), 5);
    EXPECT_EQ(aw.w.CompanyListBox->count(), 2);

    // Nothing is selected yet, so the click has to end in the message and leave no job behind.
    // This is the one message of the whole test, which the count at its end relies on.
    aw.w.BitBtn1->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("At least one name must be selected"));
    EXPECT_EQ(aw.w.lastJob(), nullptr);

    aw.choose({QStringLiteral("Lee Ann"), QStringLiteral("Mott Bo"), QStringLiteral("Ng Cy")});
    const QStringList lines = aw.print();
    // Joining the pages' lines into one text lets the checks below compare positions with indexOf,
    // which shows the order of rows and not only their presence.
    const QString all = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Agent Appointment Report"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Lee Ann 1 Main St Troy, OH 45373-1234 H:555-0100 O:555-0200 x.12")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("ann@example.org")));
    EXPECT_TRUE(all.contains(QStringLiteral("Company Contract Type License # State License Date Status Primary Beneficiary")));
    // By company; a status the list does not know prints blank.
    const qsizetype a1 = all.indexOf(QStringLiteral("Acme Life Annuity A-1 OH"));
    const qsizetype a2 = all.indexOf(QStringLiteral("Acme Life Life A-2 OH"));
    const qsizetype z1 = all.indexOf(QStringLiteral("Zenith Life Z-1 OH"));
    EXPECT_TRUE(a1 >= 0 && a1 < a2 && a2 < z1) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Inactive Spouse")));
    // \S+ takes the place of the license date, whose format this check leaves open. Since "Spouse"
    // must follow after a single space, nothing can stand between them, which proves that the
    // unknown status "Q" printed blank.
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Zenith Annuity Z-9 OH \\S+ Spouse"))));
    EXPECT_TRUE(all.contains(QStringLiteral("(Lee Ann) TOTAL: 3")));
    EXPECT_TRUE(all.contains(QStringLiteral("Ng Cy PO Box 9 Kent, OH 44240 O:555-0300")));
    EXPECT_TRUE(all.contains(QStringLiteral("(Ng Cy) TOTAL: 1")));
    // Bo was chosen too, but has no appointments, so beside persons who have some he gets neither
    // a name line nor a total. The report total is then 3 for Ann and 1 for Cy, 4 in all.
    EXPECT_FALSE(all.contains(QStringLiteral("Mott Bo")));
    EXPECT_TRUE(lines.contains(QStringLiteral("REPORT TOTAL: 4")));
    EXPECT_EQ(aw.w.ReportTotal, 4);

    // One person without appointments: the page names the person, the total is 0.
    aw.choose({QStringLiteral("Mott Bo")});
    const QStringList alone = aw.print();
    EXPECT_TRUE(alone.contains(QStringLiteral("Mott Bo"))) << alone.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(alone.contains(QStringLiteral("REPORT TOTAL: 0")));
    EXPECT_FALSE(alone.join(QLatin1Char('\n')).contains(QStringLiteral("Contract Type")));
    // Still the one refusal from the first click: a report with total 0 is printed without any
    // message.
    EXPECT_EQ(msgs.count(), 1);
}

TEST(AgentAppointmentsWindow, AppointmentsOverAPageBreakRepeatTheHeadingAndThePageTotalCountsFinishedPersons)
{
    Appointments a;
    // Sixty rows more for Cy, with sequence numbers from 10 up to stay clear of his existing 1.
    // His total becomes 61, and with Ann's 3 the report total is 64. The temporary string behind
    // qPrintable lives until the call is over, which is long enough because the row takes its
    // values into QVariants.
    for (int i = 10; i < 70; ++i)
        a.appointment(3, i, "Beta", "Life", qPrintable(QStringLiteral("B-%1").arg(i)), "A");
    testsupport::ScriptedMessages msgs;
    AaptWindow aw(a);
    aw.choose({QStringLiteral("Lee Ann"), QStringLiteral("Ng Cy")});
    aw.w.BitBtn1->click();
    const report::Document &doc = aw.w.lastJob()->document();
    // An assertion that stops the test, because the code below reads the second page by index.
    ASSERT_GE(doc.pageCount(), 2);
    const QStringList first = doc.pages.at(0).lines();
    const QStringList second = doc.pages.at(1).lines();
    // Page 1 ends with the total of Ann alone: Cy is not finished there.
    EXPECT_EQ(first.last(), QStringLiteral("REPORT TOTAL: 3"));
    EXPECT_TRUE(second.join(QLatin1Char('\n')).contains(QStringLiteral("Company Contract Type License #")));
    const QStringList lastPage = doc.pages.last().lines();
    EXPECT_TRUE(lastPage.contains(QStringLiteral("(Ng Cy) TOTAL: 61")));
    EXPECT_EQ(lastPage.last(), QStringLiteral("REPORT TOTAL: 64"));
}

namespace {

// Two agents' books: policies, annuities with account types and variable annuities with
// sub-accounts.
struct Books : reportstest::CommissionData
{
    Books()
    {
        // Both agents are offered in the window, but all the contracts below are Bob's. Al is
        // there to show what an agent without rows does to the lists and the printed book.
        addLookups({QStringLiteral("Acme Life"), QStringLiteral("Zenith")}, {QStringLiteral("Bob"), QStringLiteral("Al")});
        // The comma in the last name is there for the CSV test, where the name must come back as
        // one field. Lee also sorts after Adams although the client number is lower, so an order
        // by name can be told from an order by client.
        addPerson(1, 0, QStringLiteral("Ann"), QStringLiteral("Lee, Jr."),
                  row({{"Address1", "1 Main St"}, {"City", "Troy"}, {"State", "OH"}, {"ZipCode", "45373"}, {"PlusFour", "1234"}}));
        addPerson(2, 0, QStringLiteral("Bo"), QStringLiteral("Adams"),
                  row({{"Address1", "Home"}, {"PrintAltAddress", true}, {"Aaddress1", "PO Box 9"}, {"Acity", "Kent"},
                       {"Astate", "OH"}, {"AzipCode", "44240"}}));
        addRow(QStringLiteral("POLICY"), row({{"ClientID", 1}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "P-1"},
                                              {"Company", "Acme Life"}, {"ProductType", "Term"}, {"AgentName", "Bob"},
                                              {"Status", "A"}, {"CurrentValue", 0.5}}));
        addRow(QStringLiteral("POLICY"), row({{"ClientID", 2}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "P-2"},
                                              {"Company", "Zenith"}, {"ProductType", "Whole"}, {"AgentName", "Bob"},
                                              {"Status", "L"}, {"CurrentValue", 1000}}));
        addRow(QStringLiteral("ANNUITY"), row({{"ClientID", 1}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "A-1"},
                                               {"Company", "Acme Life"}, {"ProductType", "Fixed"}, {"AgentName", "Bob"},
                                               {"Status", "A"}, {"IRAType", "4"}, {"CurrentValue", 2500}}));
        // Value 0 and account type "0" are edge cases of the CSV file: the value is written as an
        // empty field, while the account type still gets its text.
        addRow(QStringLiteral("ANNUITY"), row({{"ClientID", 2}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "A-2"},
                                               {"Company", "Acme Life"}, {"ProductType", "Fixed"}, {"AgentName", "Bob"},
                                               {"Status", "A"}, {"IRAType", "0"}, {"CurrentValue", 0}}));
        addRow(QStringLiteral("VANN"), row({{"ClientID", 1}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "V-1"},
                                            {"Company", "Zenith"}, {"ProductType", "VA"}, {"AgentName", "Bob"},
                                            {"Status", "A"}, {"IRAType", "1"}}));
        addRow(QStringLiteral("VANN"), row({{"ClientID", 2}, {"DependentID", 0}, {"SequenceNo", 1}, {"Number", "V-2"},
                                            {"Company", "Zenith"}, {"ProductType", "VA"}, {"AgentName", "Bob"},
                                            {"Status", "A"}, {"IRAType", "1"}}));
        // The VANN rows carry no CurrentValue; a variable contract is worth the sum of the VANNSA
        // rows with its number. V-1 gets two of them, 100.25 + 50.5 = 150.75, and V-2 gets none,
        // so its value must be zero and the contract must still be listed.
        for (const auto &[cusip, value] : {std::pair{"111", 100.25}, std::pair{"222", 50.5}})
            addRow(QStringLiteral("VANNSA"), row({{"Number", "V-1"}, {"CUSIP", cusip}, {"FundCode", cusip},
                                                  {"CurrentValue", value}}));
    }

    // Reduces a query to the contract numbers in the order read, so one comparison checks both
    // which rows passed the filter and how they are sorted.
    QStringList numbers(BobCategory category, const QString &agent, const BobFilter &filter = {})
    {
        QStringList out;
        for (const BobRow &r : ReadBookOfBusiness(pelk(), category, agent, filter))
            out << r.Number;
        return out;
    }
};

struct BobWindow
{
    explicit BobWindow(Books &b) : w(b.ctx)
    {
        w.ReportOutput.showSetupDialog = false;
        w.ReportOutput.showStatus = false;
        w.ReportOutput.destination = report::Destination::Memory;
    }
    // Unlike the chooser of the appointments window this one only adds to the selection, so a
    // second call in the same test keeps the agents chosen before.
    void choose(const QStringList &agents)
    {
        QAbstractItemModel *m = w.AgentList->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (agents.contains(m->data(m->index(r, 0)).toString()))
                w.AgentList->selectionModel()->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TfmReportBob w;
};

} // namespace

// The grid's columns come back as the user left them; a damaged stored layout leaves the design's.
TEST(AgentAppointmentsWindow, GridColumnsComeBackAsTheUserLeftThem)
{
    Appointments a;
    testsupport::ScriptedMessages msgs;
    {
        // Each window lives in its own block, so it is closed and destroyed before the next one is
        // built. Closing is what stores the column widths and showing is what brings them back,
        // hence the show() and close() pairs.
        AaptWindow aw(a);
        aw.w.show();
        aw.w.ClientList->horizontalHeader()->resizeSection(1, 77);
        aw.w.close();
    }
    int designWidth = 0;
    {
        AaptWindow aw(a);
        aw.w.show();
        EXPECT_EQ(aw.w.ClientList->horizontalHeader()->sectionSize(1), 77);
        aw.w.close();
    }
    // Overwrites the layout stored by the windows above with a text that is no grid layout. The
    // third window must then fall back to its designed columns: the width may not be the stored
    // 77, and the column may not end up hidden.
    const QString key = ui::FormStorage::registryRoot() + QStringLiteral("\\ReportAgentApptWindow");
    a.registry.writeString(key, QStringLiteral("GridColumns"), QStringLiteral("bm90IGEgbGF5b3V0"));
    {
        AaptWindow aw(a);
        aw.w.show();
        designWidth = aw.w.ClientList->horizontalHeader()->sectionSize(1);
        EXPECT_NE(designWidth, 77);
        EXPECT_FALSE(aw.w.ClientList->isColumnHidden(1));
    }
}

// The value goes into the file without a dollar sign or thousands separators and with two
// decimals, so 1234567.891 becomes 1234567.89. The sign stays in front of the point, as in "-.50".
TEST(BookOfBusiness, CsvValueHasNoDigitBeforeThePointBelowOneAndIsEmptyForZero)
{
    const struct
    {
        const char *value;
        const char *text;
    } cases[] = {{"0.5", ".50"}, {"0", ""}, {"1234.5", "1234.50"}, {"-0.5", "-.50"},
                 {"1234567.891", "1234567.89"}, {"-2000", "-2000.00"}};
    for (const auto &c : cases)
        EXPECT_EQ(BobCsvValue(reportstest::money(c.value)), QString::fromLatin1(c.text)) << c.value;
}

// The four filter fields are, in order, companies, product types, status and account type. An
// empty one lets every row pass.
TEST(BookOfBusiness, RowsOfTheAgentPassTheFiltersAndVariableContractsAreWorthTheirSubAccounts)
{
    Books b;
    EXPECT_EQ(b.numbers(BobCategory::Policy, QStringLiteral("Bob")), (QStringList{"P-2", "P-1"}));   // by client name
    EXPECT_TRUE(b.numbers(BobCategory::Policy, QStringLiteral("Al")).isEmpty());
    EXPECT_EQ(b.numbers(BobCategory::Policy, QStringLiteral("Bob"), {{}, {}, QStringLiteral("A"), {}}), (QStringList{"P-1"}));
    EXPECT_EQ(b.numbers(BobCategory::Policy, QStringLiteral("Bob"), {{QStringLiteral("Zenith")}, {}, {}, {}}),
              (QStringList{"P-2"}));
    EXPECT_EQ(b.numbers(BobCategory::Policy, QStringLiteral("Bob"), {{}, {QStringLiteral("Term")}, {}, {}}),
              (QStringList{"P-1"}));
    // The account type counts where the category has one, and nowhere else.
    EXPECT_EQ(b.numbers(BobCategory::FixedAnnuity, QStringLiteral("Bob"), {{}, {}, {}, QStringLiteral("4")}),
              (QStringList{"A-1"}));
    // The same account type that left only A-1 among the annuities is ignored for policies, so
    // both of Bob's policies remain.
    EXPECT_EQ(b.numbers(BobCategory::Policy, QStringLiteral("Bob"), {{}, {}, {}, QStringLiteral("4")}).size(), 2);
    EXPECT_TRUE(b.numbers(BobCategory::OtherAssets, QStringLiteral("Bob")).isEmpty());

    // Adams Bo comes before Lee Ann, so index 0 is V-2 and index 1 is V-1.
    const QList<BobRow> vann = ReadBookOfBusiness(b.pelk(), BobCategory::VariableAnnuity, QStringLiteral("Bob"), {});
    ASSERT_EQ(vann.size(), 2);
    EXPECT_EQ(vann.at(0).Number, QStringLiteral("V-2"));
    EXPECT_TRUE(vann.at(0).Value.isZero());            // no sub-accounts
    EXPECT_EQ(vann.at(1).Value, reportstest::money("150.75"));
    // The alternate address stands for the person who wants mail there.
    EXPECT_EQ(vann.at(0).Address1, QStringLiteral("PO Box 9"));
    EXPECT_EQ(vann.at(0).City, QStringLiteral("Kent"));
}

TEST(BookOfBusinessWindow, ChoicesFollowTheCategory)
{
    Books b;
    testsupport::ScriptedMessages msgs;
    BobWindow bw(b);
    TfmReportBob &w = bw.w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Agent Book of Business Report"));
    EXPECT_EQ(w.AgentList->model()->rowCount(), 2);
    const struct
    {
        int category;
        int statuses;
        bool accountType;
    } cases[] = {{0, 11, false}, {1, 5, true}, {2, 5, true}, {3, 5, true}, {4, 5, false}, {5, 5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.category);
        // Moves the account type away from "All" before each change of category. Without this the
        // check for "All" further down would pass even if the window never reset the choice.
        w.IraTypeList->setCurrentIndex(3);
        w.FileType.items.at(c.category)->click();
        EXPECT_EQ(w.StatusList->count(), c.statuses);
        EXPECT_EQ(w.StatusList->currentText(), QStringLiteral("All"));
        EXPECT_EQ(w.IraTypeList->isEnabled(), c.accountType);
        EXPECT_EQ(w.IraTypeList->currentText(), QStringLiteral("All"));
    }
    // "All" stands at index 0 and is followed by 21 account types.
    EXPECT_EQ(w.IraTypeList->count(), 22);
    EXPECT_EQ(w.IraTypeList->itemText(1), QStringLiteral("Not An IRA"));
    EXPECT_EQ(w.IraTypeList->itemText(21), QStringLiteral("Joint"));

    w.PrintBtn->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("At least one agent name must be selected"));
    // The loop left the last category selected, so an agent is now chosen but has no rows there.
    // The message differs from the one for an empty selection, no job is made, and the print
    // button has to be usable again afterwards.
    bw.choose({QStringLiteral("Bob")});
    w.PrintBtn->click();   // Other A/L: no agent owns one
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("no agent name")));
    EXPECT_EQ(w.lastJob(), nullptr);
    EXPECT_TRUE(w.PrintBtn->isEnabled());
}

TEST(BookOfBusinessWindow, PrintedBookHasEachAgentsRowsAndTotals)
{
    Books b;
    testsupport::ScriptedMessages msgs;
    BobWindow bw(b);
    bw.w.FileType.items.at(0)->click();
    bw.choose({QStringLiteral("Bob"), QStringLiteral("Al")});
    bw.w.PrintBtn->click();
    ASSERT_NE(bw.w.lastJob(), nullptr);
    const QString all = bw.w.lastJob()->document().pages.at(0).lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Book of Business Report")));
    // The line breaks on both sides require the category to stand on a line of its own.
    EXPECT_TRUE(all.contains(QStringLiteral("\nPolicy\n"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Account # Company Product Type Client Name Address City, ST Zip Current Value")));
    EXPECT_TRUE(all.contains(QStringLiteral("P-2 Zenith Whole Adams Bo PO Box 9 Kent, OH 44240 $1,000.00"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Troy, OH 45373-1234 $.50")));
    // Two policies, $1,000.00 + $.50. No status is chosen, so the policy with status "L" counts as
    // well.
    EXPECT_TRUE(all.contains(QStringLiteral("(Bob) TOTALS: 2 $1,000.50")));
    // Al was chosen but owns nothing, so no totals line is printed for him, and he does not cause
    // a message while Bob has rows.
    EXPECT_FALSE(all.contains(QStringLiteral("(Al)")));
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}

TEST(BookOfBusinessWindow, CsvFileReadsBackFieldForFieldWithCommasAndAccountTypes)
{
    Books b;
    testsupport::ScriptedMessages msgs;
    BobWindow bw(b);
    const QString file = b.dir.file(QStringLiteral("book.csv"));
    // Takes the place of the file dialog, so the click below gets its file name without waiting
    // for a user.
    bw.w.ChooseCsvFile = [&] { return file; };
    bw.w.CBSaveToCSV->setChecked(true);
    bw.w.FileType.items.at(1)->click();
    bw.choose({QStringLiteral("Bob")});
    bw.w.PrintBtn->click();
    EXPECT_EQ(bw.w.lastJob(), nullptr);   // written, not printed

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The file starts with the UTF-8 byte order mark. Its three bytes are cut off before reading,
    // or they would become part of the first heading and the comparison would fail.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    CsvReader csv(QString::fromUtf8(bytes.mid(3)));
    QList<QStringList> records;
    while (!csv.atEnd())
        records << csv.next();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0), (QStringList{"Agent Name", "Account Number", "Company", "Product Type", "Client Name", "Address",
                                          "City", "State", "Zip Code", "Account Type", "Current Value"}));
    // Adams comes first by client name. The value 0 is written as an empty last field, which still
    // has to be there to keep the record at eleven fields.
    EXPECT_EQ(records.at(1), (QStringList{"Bob", "A-2", "Acme Life", "Fixed", "Adams Bo", "PO Box 9", "Kent", "OH", "44240",
                                          "Not An IRA", ""}));
    EXPECT_EQ(records.at(2), (QStringList{"Bob", "A-1", "Acme Life", "Fixed", "Lee, Jr. Ann", "1 Main St", "Troy", "OH",
                                          "45373-1234", "Roth", "2500.00"}));

    // A policy's value below one dollar, and no account type outside the three categories.
    bw.w.FileType.items.at(0)->click();
    // Only the category has changed; Bob and the CSV choice are still set, so the click writes the
    // same file again with policies.
    bw.w.PrintBtn->click();
    QFile second(file);   // the file was put in place anew
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    CsvReader again(QString::fromUtf8(second.readAll().mid(3)));
    // Skips the heading and P-2, the policy of Adams. The third record is P-1, and mid(9) takes
    // its last two fields, account type and value.
    again.next();
    again.next();
    EXPECT_EQ(again.next().mid(9), (QStringList{"", ".50"}));
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(QLatin1Char('|')).toStdString();
}
