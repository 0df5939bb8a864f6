/*
 * Copies a client's products out of six product tables into temporary work tables, and reads them
 * back for printing. The table kKinds drives both directions: it names the source table, the work
 * table, the date column and the columns of each kind, so building and reading hold no column
 * lists of their own. BuildReportData runs BuildKind once per kind and adds up the subtotals;
 * ReadWorkRows then turns a filled table into AssetRow values. The work tables are the shared
 * state, so a build must come before a read on the same connection. InvestedAmount stands apart
 * and goes to the deposit and transaction tables for one row.
 */
#include "reportcenter/assetreportdata.h"

#include <memory>

#include <QStringList>
#include <QVariantMap>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/fieldtype.h"
#include "platform/db/query.h"
#include "products/core/productrules.h"

namespace reportcenter {

namespace {

using db::Currency;

// BuildKind finds the columns it treats specially by comparing these with the declared names. The
// comparison is case-sensitive, so the spelling has to match the entries of kKinds exactly; a
// mismatch on CurrentValue would leave its index at -1, which the later row access can't use.
const QString kCurrentValue = QStringLiteral("CurrentValue");
const QString kAsOf = QStringLiteral("AsOf");
const QString kIraType = QStringLiteral("IRAType");

// The columns the two holdings tables share.
const QList<AssetWorkColumn> kHoldingColumns = {
    {"ClientId", "INTEGER"},      {"DependentID", "INTEGER"},  {"SequenceNo", "INTEGER"},
    {"Company", "VARCHAR(40)"},   {"Number", "VARCHAR(20)"},   {"TxDate", "DATE"},
    {"Owner", "VARCHAR(30)"},     {"ProductType", "VARCHAR(30)"}, {"CurrentValue", "CURRENCY"},
    {"AsOf", "DATE"},             {"IRAType", "VARCHAR(30)"},
};

// Indexed by the enum's number, so the entries must stand in the order of AssetKind. Each entry
// needs the columns CurrentValue, AsOf and Number, which BuildKind looks up, and its purchase
// column must be one of its own columns. SequenceNo is carried just for stocks and fixed
// annuities, because InvestedAmount needs it to find their deposits. kHoldingColumns is copied in
// here and so has to be defined above.
const AssetKindDef kKinds[AssetKindCount] = {
    {AssetKind::Stocks, "STOCK", "STEMP", nullptr, "TxDate", true, "MUTUAL FUNDS:", "Mutual Fund Subtotal:",
     kHoldingColumns},
    {AssetKind::FixedAnnuities, "ANNUITY", "ATEMP", nullptr, "TxDate", true, "FIXED ANNUITIES:",
     "Fixed Annuities Subtotal:", kHoldingColumns},
    {AssetKind::Policies, "POLICY", "PTEMP", nullptr, "IssueDate", false, "POLICIES:", "Policies Subtotal:",
     {{"ClientId", "INTEGER"},
      {"DependentID", "INTEGER"},
      {"Company", "VARCHAR(40)"},
      {"Number", "VARCHAR(20)"},
      {"IssueDate", "DATE"},
      {"ProductType", "VARCHAR(30)"},
      {"CurrentValue", "CURRENCY"},
      {"AsOf", "DATE"},
      {"Beneficiary", "VARCHAR(20)"},
      {"PlanName", "VARCHAR(20)"},
      {"AnnualPremium", "CURRENCY"},
      {"Owner", "VARCHAR(30)"}}},
    {AssetKind::VariableAnnuities, "VANN", "VATEMP", "VANNSA", "AcctOpen", true, "VARIABLE ANNUITIES:",
     "Variable Annuities Subtotal:",
     {{"ClientId", "INTEGER"},
      {"DependentID", "INTEGER"},
      {"Company", "VARCHAR(40)"},
      {"Number", "VARCHAR(20)"},
      {"AcctOpen", "DATE"},
      {"Owner", "VARCHAR(30)"},
      {"ProductType", "VARCHAR(30)"},
      {"CurrentValue", "CURRENCY"},
      {"AsOf", "DATE"},
      {"IRAType", "VARCHAR(30)"}}},
    {AssetKind::VariableLife, "VLIFE", "VLTEMP", "VLIFESA", "IssueDate", false, "VARIABLE LIFE:",
     "Variable Life Subtotal:",
     {{"ClientId", "INTEGER"},
      {"DependentID", "INTEGER"},
      {"Company", "VARCHAR(40)"},
      {"Number", "VARCHAR(20)"},
      {"IssueDate", "DATE"},
      {"Owner", "VARCHAR(30)"},
      {"ProductType", "VARCHAR(30)"},
      {"CurrentValue", "CURRENCY"},
      {"AsOf", "DATE"}}},
    {AssetKind::OtherAssets, "OASSETS", "OATEMP", nullptr, "DateAcquired", false, "OTHER ASSETS:",
     "Other Assets Subtotal:",
     {{"ClientId", "INTEGER"},
      {"DependentID", "INTEGER"},
      {"Number", "VARCHAR(20)"},
      {"DateAcquired", "DATE"},
      {"BankName", "VARCHAR(40)"},
      {"Ownership", "VARCHAR(30)"},
      {"AssetType", "VARCHAR(30)"},
      {"CurrentValue", "CURRENCY"},
      {"AsOf", "DATE"}}},
};

// The work tables live in the connection's own TEMP schema.
QString qualified(const AssetKindDef &def)
{
    // The schema prefix matters for DROP: without it SQLite would go on to a table of that name in
    // the main database when no temporary one exists.
    return QStringLiteral("temp.") + QLatin1String(def.workTable);
}

// Keeps the declared column order. BuildKind relies on that: position i means the same column in
// the definitions, in each copied row and in the placeholder :Pi.
QList<db::FieldDef> fieldDefs(const AssetKindDef &def)
{
    QList<db::FieldDef> defs;
    for (const AssetWorkColumn &c : def.columns)
        defs << db::fieldDefOf(QLatin1String(c.name), QLatin1String(c.type));
    return defs;
}

void createWorkTable(db::Database &clientData, const AssetKindDef &def)
{
    QStringList columns;
    for (const AssetWorkColumn &c : def.columns)
        columns << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
    // Dropping first gives an empty table with the current columns, even when an earlier run on
    // this connection left one behind.
    clientData.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(qualified(def)));
    clientData.execute(QStringLiteral("CREATE TEMP TABLE %1 (%2)")
                           .arg(QLatin1String(def.workTable), columns.join(QStringLiteral(", "))));
}

// A variable contract's value: the sum of its sub-accounts, "as of" the last of them.
struct SubAccountValue
{
    Currency value;
    QDate asOf;
};

// Runs the prepared sub-account query for one contract number. A contract without sub-accounts
// leaves the date invalid, which dateOrNull later stores as null.
SubAccountValue subAccountValue(db::Query &subAccounts, const QString &number)
{
    products::SubAccountTotals totals;
    QDate lastAsOf;
    subAccounts.setParam(QStringLiteral("Number"), number);
    subAccounts.forEachRow([&] {
        const QDate asOf = subAccounts.field(VANNSA::AsOf).asDate();
        totals.add(subAccounts.field(VANNSA::CurrentValue).asCurrency(), subAccounts.field(VANNSA::UnitBalance).asFloat(),
                   asOf);
        // Overwritten on each row, so the date kept is that of the last row in the query's order
        // (CUSIP, then FundCode), not the latest date. With rows dated May 3 and then April 30,
        // the result is April 30.
        lastAsOf = asOf;
    });
    return {totals.CurrentValue, lastAsOf};
}

// An invalid QDate becomes an empty QVariant, so the column receives null rather than a date that
// is none.
QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

const AssetKindDef &assetKindDef(AssetKind kind)
{
    return kKinds[size_t(kind)];
}

void CreateWorkTables(db::Database &clientData)
{
    for (AssetKind kind : AllAssetKinds)
        createWorkTable(clientData, assetKindDef(kind));
}

void DropWorkTables(db::Database &clientData)
{
    // The tables are temporary and vanish with their connection, so after closing there is nothing
    // left to drop.
    if (!clientData.isOpen())
        return;
    for (AssetKind kind : AllAssetKinds)
        clientData.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(qualified(assetKindDef(kind))));
}

bool WorkTableExists(db::Database &clientData, AssetKind kind)
{
    // sqlite_temp_master lists the connection's temporary tables under their bare names, hence
    // workTable here and not the qualified name.
    return clientData
               .scalar(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND name = :Name"),
                       {{QStringLiteral("Name"), QLatin1String(assetKindDef(kind).workTable)}})
               .toInt()
           > 0;
}

// Works in three steps: read the matching products into memory, replace the values that need
// deriving, then insert row by row while summing. It makes its own work table anew, so calling it
// twice for a kind doesn't double the rows.
Currency BuildKind(db::Database &clientData, AssetKind kind, int clientId, const QList<int> &dependents,
                   const IraNameOf &iraName)
{
    const AssetKindDef &def = assetKindDef(kind);
    createWorkTable(clientData, def);
    const QList<db::FieldDef> defs = fieldDefs(def);

    // The persons of the report: the client and every chosen dependent, each number bound.
    QVariantMap params{{QStringLiteral("Client"), clientId}};
    QStringList persons;
    // The client's own products carry DependentID 0, so 0 is in the list from the start, and
    // repeats are dropped. For dependents {2, 0, 2} the list becomes {0, 2}, the condition reads
    // IN (:D0, :D1), and the two are bound to 0 and 2. The number in a placeholder is the
    // position, not the dependent's ID.
    QList<int> dependentIds{0};
    for (int d : dependents)
        if (!dependentIds.contains(d))
            dependentIds << d;
    for (int i = 0; i < dependentIds.size(); ++i) {
        persons << QStringLiteral(":D%1").arg(i);
        params.insert(QStringLiteral("D%1").arg(i), dependentIds.at(i));
    }
    db::Query products(clientData, QStringLiteral("SELECT * FROM %1 WHERE ClientID = :Client AND DependentID IN (%2)")
                                       .arg(QLatin1String(def.productTable), persons.join(QStringLiteral(", "))));
    products.setParams(params);

    // Read whole first: the copies go into the work table after the product rows are let go.
    QList<QVariantList> copies;
    products.forEachRow([&] {
        QVariantList row;
        for (const db::FieldDef &column : defs) {
            // Columns are matched by name because product and work tables differ in order and
            // extent. A name the product table lacks gives an empty value, which keeps the row as
            // long as defs.
            const int index = products.fieldIndex(column.name);
            row << (index >= 0 ? products.field(index).value() : QVariant());
        }
        copies << row;
    });

    // The positions are looked up once, before the loop over the rows. iraColumn stays at -1 for
    // kinds without that column, which is why it is tested again before use.
    int valueColumn = -1, asOfColumn = -1, iraColumn = -1, numberColumn = -1;
    QStringList names, placeholders;
    for (int i = 0; i < defs.size(); ++i) {
        const QString &name = defs.at(i).name;
        if (name == kCurrentValue)
            valueColumn = i;
        else if (name == kAsOf)
            asOfColumn = i;
        else if (name == kIraType)
            iraColumn = i;
        else if (name == QLatin1String("Number"))
            numberColumn = i;
        names << name;
        placeholders << QStringLiteral(":P%1").arg(i);
    }

    // Set just for the two variable kinds; a null pointer tells the loop below to keep the value
    // and date copied from the product. One query serves all contracts of the kind, with Number
    // bound afresh for each.
    std::unique_ptr<db::Query> subAccounts;
    if (def.subAccountTable)
        subAccounts = std::make_unique<db::Query>(
            clientData, QStringLiteral("SELECT CurrentValue, UnitBalance, AsOf FROM %1 WHERE Number = :Number "
                                       "ORDER BY CUSIP, FundCode")
                            .arg(QLatin1String(def.subAccountTable)));

    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(qualified(def), names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    Currency subtotal;
    for (QVariantList &row : copies) {
        if (subAccounts) {
            // Replaces whatever the contract row itself held in CurrentValue and AsOf, even when
            // the sub-accounts yield no date.
            const SubAccountValue v = subAccountValue(*subAccounts, row.at(numberColumn).toString());
            row[valueColumn] = QVariant::fromValue(v.value);
            row[asOfColumn] = dateOrNull(v.asOf);
        }
        if (def.hasIraType && iraColumn >= 0)
            row[iraColumn] = iraName(row.at(iraColumn).toString());
        QVariantMap values;
        for (int i = 0; i < defs.size(); ++i)
            // The layer's own rule for a value going into a column: texts are cut to its width.
            values.insert(QStringLiteral("P%1").arg(i), db::toStorage(defs.at(i), row.at(i)));
        clientData.execute(insert, values);
        // The subtotal adds the value converted back from its stored form, so it agrees with what
        // ReadWorkRows will later return for printing. A row whose value is null is still inserted
        // but adds nothing.
        const QVariant value = db::fromStorage(defs.at(valueColumn), values.value(QStringLiteral("P%1").arg(valueColumn)));
        if (value.isValid())
            subtotal += value.value<Currency>();
    }
    return subtotal;
}

AssetTotals BuildReportData(db::Database &clientData, int clientId, const QList<int> &dependents,
                            const IraNameOf &iraName)
{
    AssetTotals totals;
    // Empties all six tables before the first is filled, so a build that stops part way leaves no
    // rows of an earlier client in the kinds not yet reached.
    CreateWorkTables(clientData);
    for (AssetKind kind : AllAssetKinds) {
        const Currency subtotal = BuildKind(clientData, kind, clientId, dependents, iraName);
        totals.subtotals[size_t(kind)] = subtotal;
        totals.grandTotal += subtotal;
    }
    return totals;
}

QList<AssetRow> ReadWorkRows(db::Database &clientData, AssetKind kind)
{
    const AssetKindDef &def = assetKindDef(kind);
    // The rows were inserted one at a time into a fresh table, so rowid order is the order of
    // copying.
    db::Query q(clientData, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(qualified(def)));
    QList<AssetRow> rows;
    // This reader and the three after it give an empty or zero value when the kind's table has no
    // such column. That lets one block fill AssetRow for all kinds: a policy gets an empty
    // BankName, an other asset an empty Company.
    const auto text = [&q](const char *name) {
        const int i = q.fieldIndex(QLatin1String(name));
        return i >= 0 ? q.field(i).asString() : QString();
    };
    const auto number = [&q](const char *name) {
        const int i = q.fieldIndex(QLatin1String(name));
        return i >= 0 ? q.field(i).asInteger() : 0;
    };
    const auto date = [&q](const char *name) {
        const int i = q.fieldIndex(QLatin1String(name));
        return i >= 0 ? q.field(i).asDate() : QDate();
    };
    const auto money = [&q](const char *name) {
        const int i = q.fieldIndex(QLatin1String(name));
        return i >= 0 ? q.field(i).asCurrency() : Currency();
    };
    q.forEachRow([&] {
        AssetRow r;
        r.ClientId = number("ClientId");
        r.DependentID = number("DependentID");
        r.SequenceNo = number("SequenceNo");
        r.Company = text("Company");
        r.Number = text("Number");
        r.Owner = text("Owner");
        r.ProductType = text("ProductType");
        r.IRAType = text("IRAType");
        r.Beneficiary = text("Beneficiary");
        r.PlanName = text("PlanName");
        r.BankName = text("BankName");
        r.Ownership = text("Ownership");
        r.AssetType = text("AssetType");
        // The date's column name differs by kind, such as TxDate for stocks and AcctOpen for
        // variable annuities; callers see one field.
        r.Purchased = date(def.purchaseColumn);
        r.CurrentValue = money("CurrentValue");
        r.AnnualPremium = money("AnnualPremium");
        r.AsOf = date("AsOf");
        rows << r;
    });
    return rows;
}

Currency InvestedAmount(db::Database &clientData, AssetKind kind, const AssetRow &row)
{
    switch (kind) {
    case AssetKind::Stocks: {
        // Deposits are found by the three-part key of client, dependent and sequence number, which
        // the work row had to carry along for this purpose.
        db::Query q(clientData, QStringLiteral("SELECT Shares, InitialContribution, Declared, RID, RICG FROM SDEPOSIT "
                                               "WHERE ClientID = :C AND DependentID = :D AND SequenceNo = :S"));
        q.setParams({{QStringLiteral("C"), row.ClientId}, {QStringLiteral("D"), row.DependentID},
                     {QStringLiteral("S"), row.SequenceNo}});
        products::StockTotals totals;
        q.forEachRow([&] {
            products::StockDeposit d;
            d.Shares = q.field(SDEPOSIT::Shares).asFloat();
            d.InitialContribution = q.field(SDEPOSIT::InitialContribution).asCurrency();
            d.Declared = q.field(SDEPOSIT::Declared).asBoolean();
            d.RID = q.field(SDEPOSIT::RID).asBoolean();
            d.RICG = q.field(SDEPOSIT::RICG).asBoolean();
            totals.add(d);
        });
        return totals.TotalContributions;
    }
    case AssetKind::FixedAnnuities: {
        db::Query q(clientData, QStringLiteral("SELECT Amount FROM ADEPOSIT "
                                               "WHERE ClientID = :C AND DependentID = :D AND SequenceNo = :S"));
        q.setParams({{QStringLiteral("C"), row.ClientId}, {QStringLiteral("D"), row.DependentID},
                     {QStringLiteral("S"), row.SequenceNo}});
        products::AnnuityTotals totals;
        q.forEachRow([&] { totals.add(q.field(ADEPOSIT::Amount).asCurrency()); });
        return totals.Balance;
    }
    case AssetKind::VariableAnnuities:
    case AssetKind::VariableLife: {
        // Variable contracts are matched by Number alone. Both transaction tables deliver the same
        // two columns, so the field constants of VANNTX serve for either.
        const QString table = kind == AssetKind::VariableAnnuities ? QStringLiteral("VANNTX") : QStringLiteral("VLIFETX");
        db::Query q(clientData, QStringLiteral("SELECT Units, Amount FROM %1 WHERE Number = :N").arg(table));
        q.setParam(QStringLiteral("N"), row.Number);
        products::TxTotals totals;
        q.forEachRow([&] { totals.add(q.field(VANNTX::Units).asFloat(), q.field(VANNTX::Amount).asCurrency()); });
        return totals.Amount;
    }
    case AssetKind::Policies:
    case AssetKind::OtherAssets:
        break;
    }
    return {};
}

} // namespace reportcenter
