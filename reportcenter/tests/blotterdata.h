/*
 * Builds the fixture that the blotter tests share. BlotterData creates both database files in a
 * temporary directory, Book fills them through the row helpers, and BlotterWindowOn then
 * constructs a window on the same context, with the rows already in place. A test picks a
 * representative and names, then reads the result back as text through printed() or html().
 * Construction order carries the design: directory, registry, context, rows, window, torn down in
 * reverse.
 */
#pragma once

// A client-data file and a System database of every table, open on one application context of
// their own, with helpers that add the persons, holdings, contracts, transactions and checks the
// blotters read.

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QVariantMap>

#include "platform/config/registry.h"
#include "platform/db/currency.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/os/clock.h"
#include "platform/report/document.h"
#include "shell/core/appcontext.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace blottertest {

// Takes yyyy-MM-dd. A malformed text gives an invalid QDate and no error, so a typing slip shows
// up only as a wrong result in the test that uses it.
inline QDate d(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The parse result is dereferenced without a test, so pass only literals that parse as an amount,
// such as "1234.5" or "-5".
inline db::Currency money(const char *text)
{
    return *db::Currency::parse(QString::fromLatin1(text));
}

class BlotterData
{
public:
    BlotterData()
    {
        // The registry is set before the databases are made, and so before a window that derives
        // its data from this class can look for stored settings.
        ctx.setRegistry(&registry);
        ctx.SystemDir = dir.path();
        create(ctx.dbPELK, QStringLiteral("client.abs"), schema::DatabaseId::ClientData);
        create(ctx.dbSYS, QStringLiteral("system.abs"), schema::DatabaseId::System);
    }

    // Adds one row through a table opened just for this call. The map's keys are column names, and
    // a column missing from the map is not set here. QVariantMap iterates in key order, so the
    // fields are set alphabetically and not in the order the caller wrote them.
    void addRow(db::Database &db, const QString &table, const QVariantMap &values)
    {
        db::Table t(db, table);
        t.open();
        t.insert();
        for (auto it = values.begin(); it != values.end(); ++it)
            t.field(it.key()).setValue(it.value());
        t.post();
    }
    // Short form for the client-data file. A row for the System database needs the three-argument
    // form, as broker() uses.
    void addRow(const QString &table, const QVariantMap &values) { addRow(ctx.dbPELK, table, values); }

    // A person is found by the pair of ids: Book gives Ann 1/0 and Bob 1/1, so both share a
    // ClientID. An omitted SSN or agent is still written, as a null string, rather than left out
    // of the row.
    void person(int clientId, int dependentId, const QString &searchName, const QString &ssn = {},
                const QString &agent = {})
    {
        addRow(QStringLiteral("LCLIENT"), {{QStringLiteral("ClientID"), clientId},
                                           {QStringLiteral("DependentID"), dependentId},
                                           {QStringLiteral("SearchName"), searchName},
                                           {QStringLiteral("SSN"), ssn},
                                           {QStringLiteral("AgentName"), agent}});
    }

    void agent(const QString &name, const QString &agentNo = {})
    {
        addRow(QStringLiteral("COMAGENT"), {{QStringLiteral("Name"), name}, {QStringLiteral("AgentNo"), agentNo}});
    }

    void lookups(const QStringList &productTypes, const QStringList &companies)
    {
        for (const QString &p : productTypes)
            addRow(QStringLiteral("PTYPE"), {{QStringLiteral("Name"), p}});
        for (const QString &c : companies)
            addRow(QStringLiteral("COMPANY"), {{QStringLiteral("Name"), c}});
    }

    void broker(const QVariantMap &values) { addRow(ctx.dbSYS, QStringLiteral("BROKERS"), values); }

    // A holding (STOCK) of a person; `agent` its AgentName.
    void stock(int c, int dep, int seq, const QString &number, const QString &company, const QString &productType,
               const QString &agent, const QString &cusip = {}, const QString &fundCode = {})
    {
        // The three ids are what deposit() repeats to point at this holding. AgentName is stored
        // here apart from the person's own, so the two can differ, and Book relies on that.
        addRow(QStringLiteral("STOCK"), {{QStringLiteral("ClientID"), c},       {QStringLiteral("DependentID"), dep},
                                         {QStringLiteral("SequenceNo"), seq},   {QStringLiteral("Number"), number},
                                         {QStringLiteral("Company"), company},  {QStringLiteral("ProductType"), productType},
                                         {QStringLiteral("AgentName"), agent},  {QStringLiteral("CUSIP"), cusip},
                                         {QStringLiteral("FundCode"), fundCode}});
    }

    // Nothing checks that the holding or the person exists, which lets Book add a deposit that
    // belongs to nobody. Units sold are given as negative shares with a negative amount. The
    // amount is passed as text, while shares and price are doubles.
    void deposit(int c, int dep, int seq, const QDate &date, double shares, double price, const char *amount,
                 const QString &txType = {})
    {
        addRow(QStringLiteral("SDEPOSIT"),
               {{QStringLiteral("ClientID"), c},          {QStringLiteral("DependentID"), dep},
                {QStringLiteral("SequenceNo"), seq},      {QStringLiteral("DepositDate"), date},
                {QStringLiteral("Shares"), shares},       {QStringLiteral("InitialSharePrice"), price},
                {QStringLiteral("InitialContribution"), QString::fromLatin1(amount)},
                {QStringLiteral("TxType"), txType}});
    }

    // A variable annuity (`table` "VANN") or variable life ("VLIFE") contract with one sub-account.
    void contract(const QString &table, int c, int dep, int seq, const QString &number, const QString &company,
                  const QString &productType, const QString &agent, const QString &subAccountType)
    {
        // The contract row carries the ids, the company and the agent. The sub-account row below
        // has none of these and is tied to it by Number alone.
        addRow(table, {{QStringLiteral("ClientID"), c},         {QStringLiteral("DependentID"), dep},
                       {QStringLiteral("SequenceNo"), seq},     {QStringLiteral("Number"), number},
                       {QStringLiteral("Company"), company},    {QStringLiteral("ProductType"), productType},
                       {QStringLiteral("AgentName"), agent}});
        // The table name is built by suffix, so "VANN" writes to VANNSA and "VLIFE" to VLIFESA.
        // Contract "VA-1" gets CUSIP "C-VA-1" and fund "F1", and transaction() builds the same
        // pair, so change both together. ProductType here may differ from the contract's, which
        // shows which of the two a report prints.
        addRow(table + QStringLiteral("SA"), {{QStringLiteral("Number"), number},
                                               {QStringLiteral("CUSIP"), QStringLiteral("C-") + number},
                                               {QStringLiteral("FundCode"), QStringLiteral("F1")},
                                               {QStringLiteral("ProductType"), subAccountType}});
    }

    void transaction(const QString &table, const QString &number, const QDate &date, double units, double price,
                     const char *amount, const QString &txType = {})
    {
        // Writes to VANNTX or VLIFETX. Number, CUSIP and FundCode must equal those contract() gave
        // the sub-account. There is no person id in the row, so the owner is reached only through
        // the contract number.
        addRow(table + QStringLiteral("TX"),
               {{QStringLiteral("Number"), number},  {QStringLiteral("CUSIP"), QStringLiteral("C-") + number},
                {QStringLiteral("FundCode"), QStringLiteral("F1")}, {QStringLiteral("TxDate"), date},
                {QStringLiteral("Units"), units},    {QStringLiteral("UnitPrice"), price},
                {QStringLiteral("Amount"), QString::fromLatin1(amount)},
                {QStringLiteral("TxType"), txType}});
    }

    // Keep these three in this order: registry and ctx are both initialised from dir. Destruction
    // runs backwards, so the context goes first and the directory last.
    testsupport::TempDir dir;
    config::Registry registry{dir.file(QStringLiteral("registry.ini"))};
    AppContext ctx{dir.path()};

private:
    // Creates one file and every table the catalogue lists for that database id. The tables share
    // a single transaction, committed after the last one.
    void create(db::Database &db, const QString &name, schema::DatabaseId id)
    {
        db.create(dir.file(name), 4096);
        db::Transaction tx(db);
        for (const db::TableDef &t : schema::tables(id))
            db.createTable(t);
        tx.commit();
    }
};

// Every line of every page, pages joined.
inline QStringList allLines(const report::Document &doc)
{
    QStringList out;
    for (const report::Page &p : doc.pages)
        out += p.lines();
    return out;
}

// Ann and Bob are clients of Rep A; a second person is also named "Lee Ann"; Zed belongs to Rep B.
// Client 4 is named like markup.
struct Book : BlotterData
{
    Book()
    {
        // Both representatives exist, but only Rep A has a number; Rep B's is a null string.
        agent(QStringLiteral("Rep A"), QStringLiteral("A-7"));
        agent(QStringLiteral("Rep B"));
        lookups({QStringLiteral("Growth"), QStringLiteral("Income"), QStringLiteral("Bond")},
                {QStringLiteral("Fundco"), QStringLiteral("Lifeco")});
        person(1, 0, QStringLiteral("Lee Ann"), QStringLiteral("111-22-3333"), QStringLiteral("Rep A"));
        person(1, 1, QStringLiteral("Lee Bob"), QStringLiteral("444-55-6666"), QStringLiteral("Rep A"));
        // Differs from client 1 in case only, and belongs to Rep B while holding S-3 under Rep A.
        // A report that went by the person's agent instead of the holding's would therefore miss
        // S-3.
        person(2, 0, QStringLiteral("LEE ANN"), QStringLiteral("777-88-9999"), QStringLiteral("Rep B"));
        person(3, 0, QStringLiteral("Zed Other"), {}, QStringLiteral("Rep B"));

        stock(1, 0, 1, QStringLiteral("S-1"), QStringLiteral("Fundco"), QStringLiteral("Growth"), QStringLiteral("Rep A"),
              QStringLiteral("123456789"), QStringLiteral("F7"));
        // The agent is written "rep a" on purpose, to show whether representatives are compared
        // with regard to case.
        stock(1, 1, 1, QStringLiteral("S-2"), QStringLiteral("Fundco"), QStringLiteral("Income"), QStringLiteral("rep a"));
        stock(2, 0, 1, QStringLiteral("S-3"), QStringLiteral("FUNDCO"), QStringLiteral("Growth"), QStringLiteral("Rep A"));
        stock(3, 0, 1, QStringLiteral("S-4"), QStringLiteral("Fundco"), QStringLiteral("Growth"), QStringLiteral("Rep B"));
        // These dates sit on and just outside the range 2024-01-01 to 2024-06-30 that
        // BlotterWindowOn sets, so an off-by-one at either end changes the output. The sale is
        // consistent in itself: -10 shares at 12.50 make -125.
        deposit(1, 0, 1, d("2024-01-01"), 100, 10, "1000");      // on the first day
        deposit(1, 0, 1, d("2024-06-30"), -10, 12.5, "-125");    // on the last day
        deposit(1, 0, 1, d("2023-12-31"), 5, 10, "50");          // the day before
        deposit(1, 0, 1, d("2024-07-01"), 5, 10, "50");          // the day after
        deposit(1, 1, 1, d("2024-02-01"), 1, 1, "1");            // rep differs in case only
        deposit(2, 0, 1, d("2024-03-01"), 3, 2, "6");            // same name as Ann
        deposit(3, 0, 1, d("2024-03-02"), 4, 2, "8");            // another rep
        deposit(9, 0, 1, d("2024-03-03"), 4, 2, "8");            // nobody's

        // The contract is a Bond product and its sub-account a Growth one, so a line that shows
        // "Growth" for VA-1 took the wrong column.
        contract(QStringLiteral("VANN"), 1, 0, 2, QStringLiteral("VA-1"), QStringLiteral("Lifeco"),
                 QStringLiteral("Bond"), QStringLiteral("Rep A"), QStringLiteral("Growth"));
        transaction(QStringLiteral("VANN"), QStringLiteral("VA-1"), d("2024-04-01"), 2.5, 20, "50");
        // Zed is a client of Rep B, yet this contract is Rep A's, so Zed has something to list
        // under either representative.
        contract(QStringLiteral("VLIFE"), 3, 0, 2, QStringLiteral("VL-1"), QStringLiteral("Lifeco"),
                 QStringLiteral("Bond"), QStringLiteral("Rep A"), QStringLiteral("Income"));
        transaction(QStringLiteral("VLIFE"), QStringLiteral("VL-1"), d("2024-05-01"), -1, 30, "-30");

        // A name that would be markup if it reached an HTML file unescaped.
        person(4, 0, QStringLiteral("<b>&\"x\""), QStringLiteral("1<2"), QStringLiteral("Rep A"));
        // Client 4 needs a holding and a deposit, or the name above would have no trade to be
        // printed with.
        stock(4, 0, 1, QStringLiteral("S-9"), QStringLiteral("Fundco"), QStringLiteral("Growth"), QStringLiteral("Rep A"));
        deposit(4, 0, 1, d("2024-02-02"), 1, 1, "1");
    }
};

// A blotter window over the book, printing into memory, set to the first half of 2024.
template<class Window, class Data = Book>
struct BlotterWindowOn : Data
{
    BlotterWindowOn()
    {
        // With both dialogs off and the output kept in memory, a click on Print needs no user and
        // no printer, and the result can be read from LastDocument.
        window.PrintOutput.showSetupDialog = false;
        window.PrintOutput.showStatus = false;
        window.PrintOutput.destination = report::Destination::Memory;
        window.dateStart->setText(QStringLiteral("1/1/2024"));
        window.dateEnd->setText(QStringLiteral("6/30/2024"));
    }
    // An unknown name does not fail: findText gives -1, and setting that index leaves the box with
    // no current item.
    void chooseRep(const QString &name) { window.cboRep->setCurrentIndex(window.cboRep->findText(name)); }
    // Clears the old choice first, so the selection ends up as just the names given. Matching is
    // exact, and a name that is not in the grid is skipped silently.
    void select(QListWidget *grid, const QStringList &names)
    {
        grid->clearSelection();
        for (const QString &n : names)
            for (QListWidgetItem *item : grid->findItems(n, Qt::MatchExactly))
                item->setSelected(true);
    }
    // Reads the document straight after the click, so printing has to be finished by the time
    // click() returns.
    QString printed()
    {
        window.cmdPrint->click();
        return allLines(window.LastDocument).join(QLatin1Char('\n'));
    }
    // Returns an empty string when the file can't be written. A test that only checks for absent
    // text would pass on that, so pair it with a check for text that must be there.
    QString html()
    {
        // The base class depends on a template parameter, so dir is found only through this->.
        const QString file = this->dir.file(QStringLiteral("report.html"));
        if (!window.writeHtml(file))
            return {};
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // Declared ahead of window, so the scripted messages and the clock exist before it is
    // constructed and outlive it.
    testsupport::ScriptedMessages msgs;
    // Fixes today at 15 August 2024, so whatever is worked out from the current year gives 2024
    // whenever the tests run.
    os::FixedClock clock{QDateTime(d("2024-08-15"), QTime(9, 0))};
    Window window{this->ctx};
};

} // namespace blottertest
