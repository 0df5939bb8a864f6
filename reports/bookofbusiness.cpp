/*
 * Reads the products of one category agent by agent and turns them into CSV text or a printed
 * report. Both outputs get their rows from ReadBookOfBusiness, so filters, row order, choice of
 * address and value are the same in either. The category decides which table is read, whether an
 * account type exists and where the value comes from: the product itself or, for variable
 * contracts, a second query over their sub-accounts. Nothing is kept between calls. The numeric
 * values of BobCategory index both the category names and the table names, so those lists must
 * follow the order of the enum.
 */
#include "reports/bookofbusiness.h"

#include <memory>

#include <QVariantMap>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/report/picture.h"
#include "platform/report/report.h"
#include "products/core/productrules.h"
#include "reports/agentappointments.h"
#include "reports/reportconventions.h"
#include "reports/worktable.h"
#include "shell/core/csvtext.h"

namespace reports {

namespace {

const QString kArial = QStringLiteral("Arial");
const QString kTitle = QStringLiteral("Book of Business Report");

// Position, width and alignment of the seven cells of a row. The titles in the heading and the
// printTab calls of a row fill these stops by position, so a column added here needs a cell in
// both places.
const QList<Column> kRowColumns = {
    {0.5, 1.2, report::Align::Left}, {1.8, 1.5, report::Align::Left}, {3.4, 1.5, report::Align::Left},
    {5.0, 1.4, report::Align::Left}, {6.5, 1.3, report::Align::Left}, {7.8, 1.4, report::Align::Left},
    {9.3, 1.2, report::Align::Right},
};
const QList<Column> kAgentColumn = {{0.5, 3.0, report::Align::Left}};
// The total's column ends where the value column of the rows ends (9.0 + 1.5 = 9.3 + 1.2 = 10.5),
// which puts the sum under the values while giving it more width.
const QList<Column> kFooterColumns = {{0.5, 3.0, report::Align::Left}, {9.0, 1.5, report::Align::Right}};

bool isVariable(BobCategory category)
{
    return category == BobCategory::VariableAnnuity || category == BobCategory::VariableLife;
}

// Meaningful only after isVariable has said yes: every category other than the variable annuity
// gets VLIFESA.
QString subAccountTable(BobCategory category)
{
    return category == BobCategory::VariableAnnuity ? QStringLiteral("VANNSA") : QStringLiteral("VLIFESA");
}

} // namespace

QStringList BobCategoryNames()
{
    return {QStringLiteral("Policy"),           QStringLiteral("Fixed Annuity"), QStringLiteral("Stocks/Funds"),
            QStringLiteral("Variable Annuity"), QStringLiteral("Variable Life"), QStringLiteral("Other A/L")};
}

QString BobTableName(BobCategory category)
{
    // Indexed by the enum's value without a range check, so the order must stay that of
    // BobCategory: FixedAnnuity is 1 and gives ANNUITY.
    static const char *const tables[] = {"POLICY", "ANNUITY", "STOCK", "VANN", "VLIFE", "OASSETS"};
    return QString::fromLatin1(tables[int(category)]);
}

bool BobHasAccountType(BobCategory category)
{
    // ReadBookOfBusiness relies on this to decide whether its SQL may name a.IRAType at all, in
    // the column list as well as in the filter.
    return category == BobCategory::FixedAnnuity || category == BobCategory::StocksFunds
        || category == BobCategory::VariableAnnuity;
}

bool BobHasAgents(BobCategory category)
{
    return category != BobCategory::OtherAssets;
}

QList<BobRow> ReadBookOfBusiness(db::Database &clientData, BobCategory category, const QString &agent,
                                 const BobFilter &filter)
{
    // Leaves before any SQL is built, because the statement below selects and compares AgentName,
    // which this category does not carry.
    if (!BobHasAgents(category))
        return {};
    // BindList receives this map along with each list, so setParams must wait until the whole
    // statement has been put together.
    QVariantMap params{{QStringLiteral("Agent"), agent}};
    // The columns are named one by one: the product and the person both have a Company and a
    // Status, and the person's must not stand for the product's.
    QString sql = QStringLiteral(
                      "SELECT a.AgentName, a.Number, a.Company, a.ProductType, %1 AS IRAType, %2 AS CurrentValue, "
                      "c.SearchName, c.PrintAltAddress, c.Address1, c.City, c.State, c.ZipCode, c.PlusFour, "
                      "c.Aaddress1, c.Acity, c.Astate, c.AzipCode, c.AplusFour "
                      "FROM %3 a JOIN LCLIENT c ON c.ClientID = a.ClientID AND c.DependentID = a.DependentID "
                      "WHERE a.AgentName = :Agent")
                      .arg(BobHasAccountType(category) ? QStringLiteral("a.IRAType") : QStringLiteral("NULL"),
                           isVariable(category) ? QStringLiteral("NULL") : QStringLiteral("a.CurrentValue"),
                           BobTableName(category));
    // An empty list adds no condition. An IN with nothing in it would match no row, whereas an
    // empty filter means no restriction.
    if (!filter.companies.isEmpty())
        sql += QStringLiteral(" AND a.Company IN (%1)").arg(BindList(QStringLiteral("Company"), filter.companies, params));
    if (!filter.productTypes.isEmpty())
        sql += QStringLiteral(" AND a.ProductType IN (%1)")
                   .arg(BindList(QStringLiteral("ProductType"), filter.productTypes, params));
    if (!filter.status.isEmpty()) {
        sql += QStringLiteral(" AND a.Status = :Status");
        params.insert(QStringLiteral("Status"), filter.status);
    }
    // An account type set in the filter is passed over for a category without one; otherwise the
    // statement would name a column the category does not have.
    if (BobHasAccountType(category) && !filter.accountType.isEmpty()) {
        sql += QStringLiteral(" AND a.IRAType = :IRAType");
        params.insert(QStringLiteral("IRAType"), filter.accountType);
    }
    sql += QStringLiteral(" ORDER BY c.SearchName");

    db::Query q(clientData, sql);
    q.setParams(params);
    QList<BobRow> rows;
    q.forEachRow([&] {
        const auto text = [&q](const QString &field) { return q.field(field).asString(); };
        // Decided once per row and used for all five address fields, so street, city and zip come
        // from the same address. A blank alternate field stays blank and is not filled from the
        // main address.
        const bool alt = q.field(LCLIENT::PrintAltAddress).asBoolean();
        BobRow row;
        row.AgentName = text(POLICY::AgentName);
        row.Number = text(POLICY::Number);
        row.Company = text(POLICY::Company);
        row.ProductType = text(POLICY::ProductType);
        row.IRAType = text(ANNUITY::IRAType);
        row.SearchName = text(LCLIENT::SearchName);
        row.Address1 = text(alt ? LCLIENT::Aaddress1 : LCLIENT::Address1);
        row.City = text(alt ? LCLIENT::Acity : LCLIENT::City);
        row.State = text(alt ? LCLIENT::Astate : LCLIENT::State);
        row.ZipCode = text(alt ? LCLIENT::AzipCode : LCLIENT::ZipCode);
        row.PlusFour = text(alt ? LCLIENT::AplusFour : LCLIENT::PlusFour);
        // For a variable category the statement selects NULL here, and the sub-account sum below
        // replaces whatever this line sets.
        row.Value = db::Currency::fromDouble(q.field(POLICY::CurrentValue).asFloat());
        rows << row;
    });
    // One query object serves all contracts and is run again for each row with that row's Number,
    // so 40 contracts mean 40 further reads. This happens after the main query has delivered its
    // rows.
    if (isVariable(category)) {
        db::Query sub(clientData, QStringLiteral("SELECT CurrentValue, UnitBalance, AsOf FROM %1 WHERE Number = :Number")
                                      .arg(subAccountTable(category)));
        for (BobRow &row : rows) {
            // Made anew inside the loop, so that the sum of one contract does not run on into the
            // next.
            products::SubAccountTotals totals;
            sub.setParam(QStringLiteral("Number"), row.Number);
            sub.forEachRow([&] {
                totals.add(sub.field(VANNSA::CurrentValue).asCurrency(), sub.field(VANNSA::UnitBalance).asFloat(),
                           sub.field(VANNSA::AsOf).asDate());
            });
            row.Value = totals.CurrentValue;
        }
    }
    return rows;
}

QString BobCsvValue(db::Currency value)
{
    // Zero is caught before formatting, since the two fixed decimals of the pattern would
    // otherwise write digits into a field that has to be empty.
    if (value.isZero())
        return {};
    return report::formatCurrency(QStringLiteral("###########.00"), value);
}

QString BookOfBusinessCsv(db::Database &clientData, BobCategory category, const QStringList &agents,
                          const BobFilter &filter, const std::function<QString(const QString &)> &iraTypeText)
{
    // The header is written even when no agent has a row. Its eleven titles and the eleven values
    // of each record below correspond only by position.
    QString text = CsvRecordLine({QStringLiteral("Agent Name"), QStringLiteral("Account Number"), QStringLiteral("Company"),
                                  QStringLiteral("Product Type"), QStringLiteral("Client Name"), QStringLiteral("Address"),
                                  QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Zip Code"),
                                  QStringLiteral("Account Type"), QStringLiteral("Current Value")});
    // Agents are read one after another, so rows are sorted by client name within an agent and not
    // across the file; an agent listed twice gives its rows twice.
    for (const QString &agent : agents)
        for (const BobRow &row : ReadBookOfBusiness(clientData, category, agent, filter)) {
            // "12345" with "6789" becomes "12345-6789"; without a plus-four code no dash is added.
            QString zip = row.ZipCode;
            if (!row.PlusFour.isEmpty())
                zip += QLatin1Char('-') + row.PlusFour;
            // iraTypeText is called only for categories with an account type. The others still
            // write an empty field, so that the value stays in the eleventh column.
            text += CsvRecordLine({row.AgentName, row.Number, row.Company, row.ProductType, row.SearchName, row.Address1,
                                   row.City, row.State, zip,
                                   BobHasAccountType(category) ? iraTypeText(row.IRAType) : QString(),
                                   BobCsvValue(row.Value)});
        }
    return text;
}

void PrintBookOfBusiness(report::Report &r, db::Database &clientData, BobCategory category, const QStringList &agents,
                         const BobFilter &filter, const QString &agencyName)
{
    const QString categoryName = BobCategoryNames().at(int(category));
    // The two names are captured by copy, so the header does not lean on this function's variables
    // when a later page calls it.
    r.setPageHeader([agencyName, categoryName](report::Report &r) {
        // A new page can begin in the middle of the body, so the header's large bold font must not
        // carry over into the rows.
        keepFontAndTabs(r, [&] {
            r.setFont(kArial, 14);
            r.setBold(true);
            r.newLine();
            printHeaderLine(r, agencyName);
            r.newLine();
            r.printCenter(kTitle, r.pageWidth() / 2);
            r.newLine();
            r.setFont(kArial, 12);
            r.printCenter(categoryName, r.pageWidth() / 2);
            r.newLines(3);
        });
    });
    const Heading heading = [](report::Report &r) {
        r.ensureLines(2);
        setColumns(r, 0, kRowColumns, Fit::Uncut);
        r.setFont(kArial, 9);
        r.setBold(true);
        for (const char *title : {"Account #", "Company", "Product Type", "Client Name", "Address", "City, ST Zip",
                                  "Current Value"})
            r.printTab(QString::fromLatin1(title));
        r.newLine();
        r.setBold(false);
    };

    for (const QString &agent : agents) {
        // Rows are read in full before anything is printed for the agent, so an agent without rows
        // leaves neither a name nor a total.
        const QList<BobRow> rows = ReadBookOfBusiness(clientData, category, agent, filter);
        if (rows.isEmpty())
            continue;
        // The blank line, the name and the gap after it use three lines; the fourth is for the
        // column titles, so the name is not left alone at the foot of a page.
        r.ensureLines(4);
        r.setFont(kArial, 10);
        setColumns(r, 0, kAgentColumn);
        r.newLine();
        r.setBold(true);
        r.setUnderline(true);
        r.printTab(agent);
        r.setBold(false);
        r.setUnderline(false);
        r.newLines(2);

        // The first heading is printed directly; the registered one then serves the pages that
        // begin among this agent's rows.
        heading(r);
        RepeatedHeading repeat(r);
        repeat.set(heading);
        int count = 0;
        db::Currency total;
        for (const BobRow &row : rows) {
            r.setFont(kArial, 9);
            // The page check comes before setColumns because a heading repeated on a new page sets
            // its own columns, which would otherwise remain in force for this row.
            r.ensureLines(2);
            setColumns(r, 0, kRowColumns);
            r.printTab(row.Number);
            r.printTab(row.Company);
            r.printTab(row.ProductType);
            r.printTab(row.SearchName);
            r.printTab(row.Address1);
            r.printTab(CityLine(row.City, row.State, row.ZipCode, row.PlusFour));
            // A zero value prints as an empty cell, yet the row still counts: values of 100.00, 0
            // and 50.00 give a count of 3 and a total of 150.00.
            r.printTab(row.Value.isZero() ? QString() : moneyText(row.Value));
            r.newLine();
            ++count;
            total += row.Value;
            r.checkCancelled();
        }
        // Ends the repetition before the footer, so a page started by the total line does not open
        // with column titles that have no rows beneath them.
        repeat.clear();

        setColumns(r, 0, kFooterColumns, Fit::Uncut);
        r.setBold(true);
        r.setUnderline(true);
        r.newLine();
        r.printTab(QStringLiteral("(%1) TOTALS: %2").arg(agent).arg(count));
        r.printTab(moneyText(total));
        r.newLine();
        r.setBold(false);
        r.setUnderline(false);
    }
}

} // namespace reports
