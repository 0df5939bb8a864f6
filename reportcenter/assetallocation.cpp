/*
 * Reads the holdings of the chosen persons from the client data and works out the classes, totals,
 * shares and printed texts of an asset allocation statement. SelectHoldings fills one in-memory
 * list from up to five product families, and the remaining functions work from that list or from
 * amounts taken from it. The grand total has to be computed before any share, as it is the divisor
 * for holdings and classes alike. Classes are matched by their raw IClass text throughout; titles
 * such as "Unknown" are made only for output.
 */
#include "reportcenter/assetallocation.h"

#include <algorithm>

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/report/picture.h"
#include "reportcenter/reportgraphs.h"
#include "reportcenter/statementpage.h"
#include "reportcenter/statementwindow.h"

namespace reportcenter::allocation {

namespace {

using db::Currency;

const QString kActive = QStringLiteral("A");

// "((ClientID = :C0 AND DependentID = :D0) OR ...)": every person's key is bound, only the
// parameter names are made here.
QString personsCondition(int count)
{
    // For two persons this gives "((ClientID = :C0 AND DependentID = :D0) OR (ClientID = :C1 AND
    // DependentID = :D1))". The count must be at least 1, as 0 would give "()", which is not valid
    // SQL; SelectHoldings returns early for an empty list.
    QStringList terms;
    for (int i = 0; i < count; ++i)
        terms << QStringLiteral("(ClientID = :C%1 AND DependentID = :D%1)").arg(i);
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The condition on the persons (and their products' status) of a product table.
QString ownedBy(const QList<PersonKey> &persons, Status status)
{
    // The outer parentheses of the persons' condition matter here: without them the added AND
    // would apply to the last person alone.
    QString where = personsCondition(int(persons.size()));
    if (status == Status::ActiveOnly)
        where += QStringLiteral(" AND Status = :Active");
    return where;
}

// Must be given the same persons and status as the ownedBy() call that built the SQL: the C and D
// numbers follow the list order, and :Active exists in the text only for ActiveOnly.
void bindPersons(db::Query &q, const QList<PersonKey> &persons, Status status)
{
    for (int i = 0; i < persons.size(); ++i) {
        q.setParam(QStringLiteral("C%1").arg(i), persons.at(i).ClientID);
        q.setParam(QStringLiteral("D%1").arg(i), persons.at(i).DependentID);
    }
    if (status == Status::ActiveOnly)
        q.setParam(QStringLiteral("Active"), kActive);
}

// Serves both STOCK and ANNUITY rows: the SELECT in selectProducts names the same columns for
// either table, so the STOCK field names fit both.
Holding holdingFromRow(db::Query &q)
{
    Holding h;
    h.ClientID = q.field(STOCK::ClientID).asInteger();
    h.DependentID = q.field(STOCK::DependentID).asInteger();
    h.Number = q.field(STOCK::Number).asString();
    h.IClass = q.field(STOCK::IClass).asString();
    h.ProductType = q.field(STOCK::ProductType).asString();
    h.AsOf = q.field(STOCK::AsOf).asDate();
    h.Company = q.field(STOCK::Company).asString();
    h.CurrentValue = q.field(STOCK::CurrentValue).asCurrency();
    h.Owner = q.field(STOCK::Owner).asString();
    return h;
}

// Funds or fixed annuities: the persons' rows worth more than 0, in key order.
void selectProducts(db::Database &clientData, const QString &table, const QList<PersonKey> &persons, Status status,
                    std::vector<Holding> &out, const QString *classOverride)
{
    db::Query q(clientData, QStringLiteral("SELECT ClientID, DependentID, Number, IClass, ProductType, AsOf, Company, "
                                           "CurrentValue, Owner FROM %1 WHERE %2 AND CurrentValue IS NOT NULL "
                                           "AND CurrentValue > 0 ORDER BY ClientID, DependentID, SequenceNo")
                                .arg(table, ownedBy(persons, status)));
    bindPersons(q, persons, status);
    q.forEachRow([&] {
        Holding h = holdingFromRow(q);
        // Fixed annuities pass an override so that they all fall into one class; funds pass null
        // and keep the class stored in their row.
        if (classOverride)
            h.IClass = *classOverride;
        out.push_back(h);
    });
}

// The sub-accounts worth more than 0 of the persons' variable annuity accounts (VANN, VANNSA) or
// life policies (VLIFE, VLIFESA). A sub-account belongs to its account's person and shows its
// account's company; the account is looked up among the persons' own, so a number that another
// client's account happens to share never lends it that client's name.
void selectSubAccounts(db::Database &clientData, const QString &accounts, const QString &subAccounts,
                       const QList<PersonKey> &persons, Status status, std::vector<Holding> &out)
{
    struct Account
    {
        int ClientID;
        int DependentID;
        QString Company;
    };
    // Maps an account number to its person and company. If a number occurs twice among the
    // persons' accounts, the first in ClientID, DependentID, SequenceNo order is kept, so its
    // sub-accounts are listed once, under that person.
    QHash<QString, Account> byNumber;
    db::Query a(clientData, QStringLiteral("SELECT ClientID, DependentID, Number, Company FROM %1 WHERE %2 "
                                           "ORDER BY ClientID, DependentID, SequenceNo")
                                .arg(accounts, ownedBy(persons, status)));
    bindPersons(a, persons, status);
    a.forEachRow([&] {
        const QString number = a.field(VANN::Number).asString();
        if (!byNumber.contains(number))
            byNumber.insert(number, {a.field(VANN::ClientID).asInteger(), a.field(VANN::DependentID).asInteger(),
                                     a.field(VANN::Company).asString()});
    });
    // Without any account the second query could find no sub-accounts, so it is not run.
    if (byNumber.isEmpty())
        return;
    // The inner SELECT repeats the condition of the account query, which limits the sub-accounts
    // to numbers gathered in the map above. The persons are therefore bound a second time, on this
    // query.
    db::Query q(clientData, QStringLiteral("SELECT Number, IClass, ProductType, AsOf, CurrentValue FROM %1 "
                                           "WHERE Number IN (SELECT Number FROM %2 WHERE %3) "
                                           "AND CurrentValue IS NOT NULL AND CurrentValue > 0 "
                                           "ORDER BY Number, CUSIP, FundCode")
                                .arg(subAccounts, accounts, ownedBy(persons, status)));
    bindPersons(q, persons, status);
    q.forEachRow([&] {
        Holding h;
        h.Number = q.field(VANNSA::Number).asString();
        h.IClass = q.field(VANNSA::IClass).asString();
        h.ProductType = q.field(VANNSA::ProductType).asString();
        h.AsOf = q.field(VANNSA::AsOf).asDate();
        h.CurrentValue = q.field(VANNSA::CurrentValue).asCurrency();
        // Person and company come from the account, not from the sub-account row. Owner stays
        // empty, so ReadOwnerNames looks up the person's name for these holdings.
        const Account account = byNumber.value(h.Number);
        h.ClientID = account.ClientID;
        h.DependentID = account.DependentID;
        h.Company = account.Company;
        out.push_back(h);
    });
}

// Other assets worth more than is owed on them, whatever their status.
void selectOtherAssets(db::Database &clientData, const QList<PersonKey> &persons, std::vector<Holding> &out)
{
    // What is owed decides only whether the asset is taken; it is not subtracted. An asset worth
    // 200,000 with 150,000 owed is listed at 200,000, while one worth 100,000 with 150,000 owed is
    // left out.
    db::Query q(clientData, QStringLiteral("SELECT ClientID, DependentID, Number, AssetType, AsOf, CurrentValue, Ownership "
                                           "FROM OASSETS WHERE %1 AND CurrentValue IS NOT NULL AND "
                                           "((AmountOwed IS NOT NULL AND CurrentValue > AmountOwed) OR "
                                           "(AmountOwed IS NULL AND CurrentValue > 0)) "
                                           "ORDER BY ClientID, DependentID, SequenceNo")
                                .arg(ownedBy(persons, Status::Any)));
    bindPersons(q, persons, Status::Any);
    q.forEachRow([&] {
        Holding h;
        h.ClientID = q.field(OASSETS::ClientID).asInteger();
        h.DependentID = q.field(OASSETS::DependentID).asInteger();
        h.Number = q.field(OASSETS::Number).asString();
        h.IClass = OtherAssetsMarker;
        h.ProductType = q.field(OASSETS::AssetType).asString();
        h.AsOf = q.field(OASSETS::AsOf).asDate();
        h.CurrentValue = q.field(OASSETS::CurrentValue).asCurrency();
        h.Owner = q.field(OASSETS::Ownership).asString();
        out.push_back(h);
    });
}

QString percentText(const Percent &p) { return report::formatDecimal(QStringLiteral("0.00"), p.units(2), 2); }

} // namespace

std::vector<Holding> SelectHoldings(db::Database &clientData, const QList<PersonKey> &persons, const Include &include,
                                    Status status)
{
    std::vector<Holding> out;
    // An empty list would produce the invalid condition "()", so it ends here with no holdings.
    if (persons.isEmpty())
        return out;
    // The order of these calls is the order of rows within a class on paper, since each one
    // appends to the list and nothing sorts it afterwards.
    if (include.Fann)
        selectProducts(clientData, QStringLiteral("ANNUITY"), persons, status, out, &FixedAnnuitiesClass);
    if (include.Stocks)
        selectProducts(clientData, QStringLiteral("STOCK"), persons, status, out, nullptr);
    if (include.Vann)
        selectSubAccounts(clientData, QStringLiteral("VANN"), QStringLiteral("VANNSA"), persons, status, out);
    if (include.VLife)
        selectSubAccounts(clientData, QStringLiteral("VLIFE"), QStringLiteral("VLIFESA"), persons, status, out);
    if (include.OAssets)
        selectOtherAssets(clientData, persons, out);
    return out;
}

QStringList ClassOrder(const std::vector<Holding> &holdings)
{
    QStringList classes;
    for (const Holding &h : holdings)
        if (!classes.contains(h.IClass))
            classes << h.IClass;
    // Names in any letter case side by side; the marker's braces sort after every letter.
    std::sort(classes.begin(), classes.end(), [](const QString &a, const QString &b) {
        // Names that differ only in case remain separate classes, as contains() above compares
        // exactly. The second comparison fixes their order, "Bond" before "bond"; without it they
        // would count as equal and std::sort could leave them either way round.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return classes;
}

QString ClassTitle(const QString &className)
{
    if (className.isEmpty())
        return QStringLiteral("Unknown");
    if (className == OtherAssetsMarker)
        return QStringLiteral("Other Assets");
    return className;
}

Currency GrandTotal(const std::vector<Holding> &holdings)
{
    // Sums without the above-0 test that ClassTotals applies. Holdings of 300, 100 and -50 give
    // 350 here, while the class totals add up to 400.
    Currency total;
    for (const Holding &h : holdings)
        total += h.CurrentValue;
    return total;
}

std::optional<Percent> HoldingShare(Currency value, Currency grandTotal)
{
    // Values of 0 or less get no share, whatever the grand total is.
    if (value <= Currency())
        return std::nullopt;
    return performance::Allocation(value, grandTotal);
}

ClassFigures ClassTotals(const std::vector<Holding> &holdings, const QString &className, Currency grandTotal)
{
    ClassFigures f;
    // The class is compared exactly, letter case included, just as ClassOrder tells classes apart,
    // so each holding belongs to one class of that list.
    for (const Holding &h : holdings)
        if (h.IClass == className && h.CurrentValue > Currency())
            f.total += h.CurrentValue;
    f.share = performance::Allocation(f.total, grandTotal);
    return f;
}

QString OwnerName(const QString &firstName, const QString &mi, const QString &lastName)
{
    // "Ann", "" and "Lee" give "Ann Lee": an absent middle initial leaves no double blank.
    QString name;
    if (!firstName.isEmpty())
        name += firstName + QLatin1Char(' ');
    if (!mi.isEmpty())
        name += mi + QLatin1Char(' ');
    return name + lastName;
}

QHash<qint64, QString> ReadOwnerNames(db::Database &clientData, const std::vector<Holding> &holdings)
{
    QHash<qint64, QString> names;
    for (const Holding &h : holdings) {
        // The key puts the client above the low 16 bits: client 2 with dependent 3 gives 2 * 65536
        // + 3 = 131075. Dependent numbers must fit in those 16 bits to stay distinct.
        const qint64 key = personKey(h.ClientID, h.DependentID);
        // A person is read from the database once at most, and not at all when every holding of
        // theirs brings its own Owner text.
        if (!h.Owner.isEmpty() || names.contains(key))
            continue;
        const StatementPerson p = readPerson(clientData, h.ClientID, h.DependentID);
        names.insert(key, OwnerName(p.FirstName, p.MI, p.LastName));
    }
    return names;
}

QString ValueText(Currency value) { return performance::MoneyText(value); }

QString TotalText(Currency value) { return report::formatCurrency(QStringLiteral("\"$\"#,##0.00"), value); }

QString AsOfText(const QDate &asOf)
{
    return asOf.isValid() ? report::formatDate(QStringLiteral("m/dd/yyyy"), asOf) : QStringLiteral("N/A");
}

QString HoldingShareText(Currency value, Currency grandTotal)
{
    // Tested before the share, so a holding of 0 prints "0%" even when the grand total is 0 too;
    // "N/A" is left for a positive value that has no share.
    if (value <= Currency())
        return QStringLiteral("0%");
    const auto share = HoldingShare(value, grandTotal);
    return share ? percentText(*share) + QLatin1Char('%') : QStringLiteral("N/A");
}

QString ClassShareText(const std::optional<Percent> &share)
{
    return share ? percentText(*share) + QLatin1Char('%') : QStringLiteral("N/A");
}

QString ClassShareNumber(const std::optional<Percent> &share)
{
    // The graph needs a number, so there is no percent sign, and a missing share becomes "0.00"
    // where ClassShareText prints "N/A".
    return share ? percentText(*share) : QStringLiteral("0.00");
}

} // namespace reportcenter::allocation
