/*
 * Fills a client-data database in a temporary folder for the product tests, and separately brings
 * up a main window on such a database. The constructor creates the tables; addPerson and
 * addProduct complete a map of column values and pass it to addRow, which does the inserting.
 * Deposits hang on a product by ClientID, DependentID and SequenceNo, while sub-accounts and
 * transactions hang on its Number. startProductsMainWindow does not use ProductData: it creates
 * its file through the main window's own connection, and the tables must exist before the commands
 * are wired and the menus enabled.
 */
#include "products/tests/productdata.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTimer>

#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "app/wiring/productswiring.h"
#include "shell/fmmain.h"
#include "shell/fmtablecreate.h"
#include "shell/schema/catalogue.h"
#include "testsupport/shell/shelltestsupport.h"

namespace producttest {

ProductData::ProductData()
{
    // m_db refers to the dbPELK of m_ctx, so a window given ctx() and a test using db() work on
    // the same connection and see each other's rows at once.
    m_ctx.setRegistry(&m_registry);
    m_file = m_dir.file(QStringLiteral("products.abs"));
    m_db.create(m_file, 4096);
    // The tables and the seed statement are committed together, so the file is not used half
    // built.
    db::Transaction tx(m_db);
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
        m_db.createTable(t);
    m_db.execute(schema::clientIdSeedSql());
    tx.commit();
}

// Opens the table anew on each call and sets just the columns named in the map; the others are
// left as insert() made them. The map is sorted by key, so the fields are set in alphabetical
// order and not as the caller wrote them.
void ProductData::addRow(const QString &table, const QVariantMap &values)
{
    db::Table t(m_db, table);
    t.open();
    t.insert();
    for (auto it = values.begin(); it != values.end(); ++it)
        t.field(it.key()).setValue(it.value());
    t.post();
}

// The name is expected as "Last First": "Baker Ann" gives LastName "Baker" and FirstName "Ann". A
// single word leaves FirstName empty, and a third word appears in SearchName alone. The arguments
// are inserted after `more` and so replace equal keys in it.
void ProductData::addPerson(int clientId, int dependentId, const QString &searchName, const QVariantMap &more)
{
    QVariantMap values = more;
    values.insert(QStringLiteral("ClientID"), clientId);
    values.insert(QStringLiteral("DependentID"), dependentId);
    values.insert(QStringLiteral("SearchName"), searchName);
    const QString last = searchName.section(QLatin1Char(' '), 0, 0);
    values.insert(QStringLiteral("LastName"), last);
    values.insert(QStringLiteral("FirstName"), searchName.section(QLatin1Char(' '), 1, 1));
    addRow(QStringLiteral("LCLIENT"), values);
    // Dependent 0 is the client in person; other numbers go to DEPEND. The same map was used for
    // LCLIENT, so a column passed in `more` is set in both tables.
    addRow(dependentId == 0 ? QStringLiteral("CLIENT") : QStringLiteral("DEPEND"), values);
}

// Also used for deposit rows, which carry the key of their product; several rows may then share
// one key, as the SDEPOSIT rows of the fixture do. The key arguments win over equal names in
// `more`.
void ProductData::addProduct(const QString &table, int clientId, int dependentId, int seq, const QVariantMap &more)
{
    QVariantMap values = more;
    values.insert(QStringLiteral("ClientID"), clientId);
    values.insert(QStringLiteral("DependentID"), dependentId);
    values.insert(QStringLiteral("SequenceNo"), seq);
    addRow(table, values);
}

void addFixturePerson(ProductData &d)
{
    const int c = FixtureClient;
    d.addPerson(c, 0, QStringLiteral("Baker Ann"), {{"SSN", "123-45-6789"}, {"PreferredPhone", "555-100-2000"}});
    // The dependent's SSN is not an empty string but blanks and hyphens without a digit, with a
    // TaxId beside it.
    d.addPerson(c, 1, QStringLiteral("Baker Tom"), {{"SSN", "   -  -    "}, {"TaxId", "987654321"},
                                                    {"PreferredPhone", "555-100-3000"}});

    d.addProduct("STOCK", c, 0, 1,
                 {{"Number", "S-100"}, {"TxDate", QDate(2020, 1, 15)}, {"Company", "Vanguard"},
                  {"ProductType", "Mutual Fund"}, {"Status", "A"}, {"IRAType", "4"}, {"IRAQStatus", true},
                  {"CUSIP", "922908363"}, {"FundCode", "0040"}, {"QSymbol", "VFIAX"}, {"CurrentPrice", 12.5},
                  {"CPAsOf", QDate(2024, 6, 28)}, {"CurrentValue", 1000}, {"AsOf", QDate(2024, 6, 30)},
                  {"AgentName", "Jane Agent"}, {"Owner", "Ann Baker"}});
    // A purchase, a reinvested dividend and a dividend paid in cash (not part of the holding).
    d.addProduct("SDEPOSIT", c, 0, 1, {{"DepositDate", QDate(2020, 1, 15)}, {"Shares", 100.0}, {"InitialContribution", 1000}});
    // With the purchase this makes a holding of 100 + 10 = 110 shares; the 5 of the next row stay
    // out of it. At the price of 12.5 that is 1375, unlike the stored CurrentValue of 1000, so a
    // test can tell which of the two was used.
    d.addProduct("SDEPOSIT", c, 0, 1,
                 {{"DepositDate", QDate(2021, 1, 15)}, {"Shares", 10.0}, {"InitialContribution", 125},
                  {"Declared", true}, {"RID", true}});
    d.addProduct("SDEPOSIT", c, 0, 1,
                 {{"DepositDate", QDate(2022, 1, 15)}, {"Shares", 5.0}, {"InitialContribution", 60}, {"Declared", true}});

    d.addProduct("VANN", c, 0, 1,
                 {{"Number", "VA-1"}, {"AcctOpen", QDate(2019, 3, 1)}, {"Company", "Jackson"},
                  {"ProductType", "Variable Annuity"}, {"Status", "I"}, {"IRAType", "1"}});
    // The two sub-accounts add up to 500 + 250.25 = 750.25 and carry different dates, 31 May and
    // 30 April 2024.
    d.addRow("VANNSA", {{"Number", "VA-1"}, {"CUSIP", "AAA"}, {"FundCode", "1"}, {"CurrentValue", 500},
                        {"UnitBalance", 10.0}, {"AsOf", QDate(2024, 5, 31)}});
    d.addRow("VANNSA", {{"Number", "VA-1"}, {"CUSIP", "BBB"}, {"FundCode", "2"}, {"CurrentValue", 250.25},
                        {"UnitBalance", 5.0}, {"AsOf", QDate(2024, 4, 30)}});
    // The transactions come to 8 + 4.5 = 12.5 units, while the balances of the sub-accounts come
    // to 15, so the two sources cannot be confused.
    d.addRow("VANNTX", {{"Number", "VA-1"}, {"CUSIP", "AAA"}, {"FundCode", "1"}, {"TxDate", QDate(2020, 1, 1)},
                        {"Amount", 400}, {"Units", 8.0}});
    d.addRow("VANNTX", {{"Number", "VA-1"}, {"CUSIP", "BBB"}, {"FundCode", "2"}, {"TxDate", QDate(2020, 2, 1)},
                        {"Amount", 200}, {"Units", 4.5}});

    // A variable life policy without sub-accounts: no value and no date of one.
    d.addProduct("VLIFE", c, 0, 2,
                 {{"Number", "VL-9"}, {"IssueDate", QDate(2018, 7, 4)}, {"Company", "Pacific"},
                  {"ProductType", "VUL"}, {"Status", "A"}});
    d.addRow("VLIFETX", {{"Number", "VL-9"}, {"CUSIP", "CCC"}, {"FundCode", "3"}, {"TxDate", QDate(2019, 1, 1)},
                         {"Amount", 75.5}, {"Units", 1.25}});

    d.addProduct("ANNUITY", c, 0, 1,
                 {{"SubType", "0"}, {"Number", "FA-1"}, {"TxDate", QDate(2017, 9, 9)}, {"Company", "Allianz"},
                  {"ProductType", "Fixed"}, {"Status", "A"}, {"IRAType", "L"}, {"CurrentRate", 3.25},
                  {"CurrentValue", 1500.25}, {"AsOf", QDate(2024, 1, 31)}});
    // The deposits, 1000 + 500.25, equal the annuity's CurrentValue of 1500.25.
    d.addProduct("ADEPOSIT", c, 0, 1, {{"DepositDate", QDate(2017, 9, 9)}, {"Amount", 1000}});
    d.addProduct("ADEPOSIT", c, 0, 1, {{"DepositDate", QDate(2018, 9, 9)}, {"Amount", 500.25}});
    // Differs from the first annuity in its SequenceNo and has no date, value or deposits.
    d.addProduct("ANNUITY", c, 0, 2,
                 {{"SubType", ""}, {"Number", "IA-2"}, {"Company", "Allianz"}, {"ProductType", "Indexed"},
                  {"Status", "P"}});

    d.addProduct("POLICY", c, 0, 1,
                 {{"Number", "P-1"}, {"IssueDate", QDate(2015, 2, 3)}, {"Company", "Acme Life"},
                  {"ProductType", "Whole Life"}, {"Status", "A"}, {"CurrentValue", 2500.5},
                  {"AsOf", QDate(2023, 12, 31)}, {"PlanName", "WL-100"}, {"FaceAmount", 250000},
                  {"Mode", "Monthly"}, {"ModalPremium", 125.5}, {"AnnualPremium", 1506}});

    d.addProduct("OASSETS", c, 0, 1,
                 {{"Number", "H-1"}, {"DateAcquired", QDate(2010, 5, 5)}, {"Ownership", "Joint"},
                  {"AssetType", "Home"}, {"Status", "A"}, {"CurrentValue", 350000}, {"AsOf", QDate(2024, 3, 1)}});

    d.addProduct("AGENTAPP", c, 0, 1,
                 {{"Number", "12345"}, {"LicenseState", "TX"}, {"LicenseDate", QDate(2012, 8, 1)},
                  {"Company", "Acme Life"}, {"ProductType", "Life"}, {"Status", "A"}});
    // Shares the number 12345 with the first appointment; SequenceNo tells them apart.
    d.addProduct("AGENTAPP", c, 0, 2, {{"Number", "12345"}, {"Company", "Zenith"}, {"Status", "I"}});

    // The dependent's products and another client's: never in the client's list.
    d.addProduct("POLICY", c, 1, 1, {{"Number", "DEP-1"}, {"Company", "Acme Life"}});
    d.addPerson(8, 0, QStringLiteral("Other Olga"));
    d.addProduct("STOCK", 8, 0, 1, {{"Number", "OTHER"}});
    // Has the same dependent and sequence as the client's own stock, so a sum that left out
    // ClientID would give 1109 shares and not 110.
    d.addProduct("SDEPOSIT", 8, 0, 1, {{"DepositDate", QDate(2020, 1, 1)}, {"Shares", 999.0}});
}

std::unique_ptr<TfmMain> startProductsMainWindow(shelltest::Machine &m,
                                                 const QList<std::function<void(TfmMain &)>> &wirings)
{
    m.method(0);
    m.userIni("[Databases]\r\n\r\n[Defaults]\r\n");
    std::unique_ptr<TfmMain> main = m.start();
    main->resize(1200, 900);
    main->show();
    // Stopped before control returns to the event loop, so the timed start-up does not run beside
    // the set-up done here by hand.
    main->SystemInitializationTimer->stop();
    QApplication::setActiveWindow(main.get());
    // The folder has to exist before the database file can be created in it.
    QDir().mkpath(m.dir.file("data"));
    main->dbPELK.create(m.dir.file("data/pelk.abs"), 8192);
    CreateClientDataTables(main->dbPELK);
    for (const auto &wire : wirings)
        wire(*main);
    WireProducts(*main);
    // Comes last, when the tables exist and the commands have their handlers.
    main->EnableMenus(true);
    return main;
}

} // namespace producttest
