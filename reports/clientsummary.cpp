/*
 * Reads the active products of one household from the client database, one reader per product
 * kind, and works out the figures printed beside them. Each reader opens its product table joined
 * to LCLIENT, skips rows of members not selected, and returns filled line objects in the order the
 * SQL gave. Stocks and fixed annuities run a second query per product for their detail rows, while
 * variable products run two, sub-accounts first and then transactions. The date range of the
 * SummaryQuery limits only those detail rows, so stored values such as CurrentValue are unaffected
 * by it while sums over details shrink with it. The section totals are separate accumulators that
 * a caller feeds with the returned lines.
 */
#include "reports/clientsummary.h"

#include <QStringList>

#include "platform/db/query.h"
#include "products/core/stockrules.h"
#include "products/core/variablerules.h"
#include "reports/reportconventions.h"

namespace reports {

// Client and dependent must both match, so with {12, 0} selected, member 12/1 is left out. An
// empty list selects nobody, and the readers then return empty lists.
bool SummaryQuery::isSelected(int clientId, int dependentId) const
{
    return Selected.contains(MemberKey {clientId, qint16(dependentId)});
}

// The prefix does not depend on there being a name: "IRA" becomes "Q-IRA" when qualified, and an
// empty name becomes just "Q-".
QString QualifiedIraText(const QString &typeName, bool qualified)
{
    return qualified ? QStringLiteral("Q-") + typeName : typeName;
}

namespace {

// The product's person columns come from LCLIENT under names of their own, since the product
// tables have a Company of their own.
const QString kPersonColumns = QStringLiteral("B.FirstName AS PersonFirst, B.MI AS PersonMI, "
                                              "B.LastName AS PersonLast, B.Company AS PersonCompany");

// The order of a section's rows for the chosen sort; `dateColumn` is the product's own date and
// `companyColumns` what the default order sorts by within a person.
QString sectionOrder(ProductSort sort, const QString &dateColumn, const QString &companyColumns,
                     const QString &companyColumn)
{
    // Newest first in all three sorts. The detail rows under a product run the other way, oldest
    // first.
    const QString date = QStringLiteral("A.%1 DESC").arg(dateColumn);
    QString order;
    // There is no default branch, so a new ProductSort value needs its own case here. Without one,
    // the returned text would begin with the comma of the tie-breaker and the ORDER BY would not
    // parse.
    switch (sort) {
    case ProductSort::Default:
        order = QStringLiteral("A.ClientID, A.DependentID, %1, %2").arg(companyColumns, date);
        break;
    // Sorts on the joined person's name, not on DependentID, so two members with the same first
    // and last name have their products mixed by date.
    case ProductSort::LastFirstName:
        order = QStringLiteral("A.ClientID, B.LastName, B.FirstName, %1").arg(date);
        break;
    case ProductSort::CompanyDate:
        // An empty companyColumn means the table has no such column, as with other assets. It is
        // tested so that no empty item lands between two commas. With a company, policies sort by
        // "A.ClientID, A.Company, A.IssueDate DESC" plus the tie-breaker, which mixes the members'
        // products instead of grouping them by person.
        order = companyColumn.isEmpty() ? QStringLiteral("A.ClientID, %1").arg(date)
                                        : QStringLiteral("A.ClientID, %1, %2").arg(companyColumn, date);
        break;
    }
    // Rows alike in every sorted column still come out in one order, run after run.
    return order + QStringLiteral(", A.DependentID, A.SequenceNo");
}

// Opens the section's query: `columns` of the product table (alias A) with the person's name, the
// household's active products, in `order`.
void openSection(db::Query &query, const QString &table, const QStringList &columns, const QString &order, int clientId)
{
    // The bare names get the alias A because LCLIENT shares some of them, such as Company and
    // ClientID. The order text is not prefixed here, so callers must pass it already qualified.
    QStringList list;
    for (const QString &c : columns)
        list << QStringLiteral("A.") + c;
    list << kPersonColumns;
    // The inner join drops a product whose person has no LCLIENT row. The whole household is
    // fetched, and the choice of members is made afterwards, row by row, in selectedPerson. Table,
    // column and order texts are pasted into the statement, so they have to be names from the
    // code; the client number is a bound parameter.
    query.setSql(QStringLiteral("SELECT %1 FROM %2 A JOIN LCLIENT B ON B.ClientID = A.ClientID AND "
                                "B.DependentID = A.DependentID WHERE A.ClientID = :ClientID AND A.Status = 'A' "
                                "ORDER BY %3")
                     .arg(list.join(QStringLiteral(", ")), table, order));
    query.setParam(QStringLiteral("ClientID"), clientId);
    query.open();
}

// The current row's person, or false when the member is not one of the chosen.
bool selectedPerson(db::Query &row, const SummaryQuery &q, ProductPerson &person)
{
    // The two ids are filled even when the answer is false, so a caller has to discard its line in
    // that case. The readers do this with `continue` before they run any detail query, which
    // spares the queries for members who are not printed.
    person.ClientID = row.field(QStringLiteral("ClientID")).asInteger();
    person.DependentID = row.field(QStringLiteral("DependentID")).asInteger();
    if (!q.isSelected(person.ClientID, person.DependentID))
        return false;
    // These are the aliases from kPersonColumns. A plain Company on this row is the product's
    // company, not the person's.
    person.OwnerName = OwnerName(row.field(QStringLiteral("PersonFirst")).asString(),
                                 row.field(QStringLiteral("PersonMI")).asString(),
                                 row.field(QStringLiteral("PersonLast")).asString(),
                                 row.field(QStringLiteral("PersonCompany")).asString());
    return true;
}

// " AND <column> >= :From AND <column> <= :Thru" for the bounds the query has.
QString rangeCondition(const SummaryQuery &q, const QString &column)
{
    // Both bounds are inclusive, and each is left out on its own: a valid From with an invalid
    // Thru gives just " AND DepositDate >= :From". Once a bound is present, rows with a null date
    // drop out, since SQL does not count a comparison with null as true. The text starts with a
    // space because callers append it straight after a parameter name.
    QString sql;
    if (q.DateRange && q.From.isValid())
        sql += QStringLiteral(" AND %1 >= :From").arg(column);
    if (q.DateRange && q.Thru.isValid())
        sql += QStringLiteral(" AND %1 <= :Thru").arg(column);
    return sql;
}

// Sets the values for the placeholders written by rangeCondition. The tests in the two functions
// must stay the same, or a placeholder would be left without a value, or a value set for a
// placeholder that is not in the SQL.
void bindRange(db::Query &query, const SummaryQuery &q)
{
    if (q.DateRange && q.From.isValid())
        query.setParam(QStringLiteral("From"), q.From);
    if (q.DateRange && q.Thru.isValid())
        query.setParam(QStringLiteral("Thru"), q.Thru);
}

// The detail rows of one product (ClientID, DependentID, SequenceNo) of `table`, within the range.
void openProductDetails(db::Query &query, const QString &columns, const QString &table, const QString &dateColumn,
                        const ProductPerson &person, int seq, const SummaryQuery &q)
{
    // `dateColumn` serves as both filter and sort key, and UniqueID settles the order of rows with
    // the same date. Callers read the result by position, so the order of names in `columns` is
    // part of their contract with this function.
    query.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE ClientID = :ClientID AND DependentID = :DependentID AND "
                                "SequenceNo = :SequenceNo%3 ORDER BY %4, UniqueID")
                     .arg(columns, table, rangeCondition(q, dateColumn), dateColumn));
    // The person's ids must already be set, which selectedPerson does. The sequence number then
    // picks one product among those of that person.
    query.setParam(QStringLiteral("ClientID"), person.ClientID);
    query.setParam(QStringLiteral("DependentID"), person.DependentID);
    query.setParam(QStringLiteral("SequenceNo"), seq);
    bindRange(query, q);
    query.open();
}

QString text(db::Query &q, const QString &name)
{
    return q.field(name).asString();
}

} // namespace

// ---- Policies ------------------------------------------------------------------------------------

db::Currency PolicyLine::PremiumShown() const
{
    // 100 with an additional 25 shows 125. An additional sum of zero or below leaves the modal
    // premium as it is.
    return AddlSum > db::Currency() ? ModalPremium + AddlSum : ModalPremium;
}

// Premium takes the two stored parts directly instead of calling PremiumShown, so 100 with an
// additional 25 adds 125.
void PolicySectionTotals::add(const PolicyLine &p)
{
    Premium += p.ModalPremium + p.AddlSum;
    Value += p.CurrentValue;
    Age65 += p.ProjectedValue65;
    Face += p.FaceAmount;
}

// Policies have no detail query, so the date range of `q` has no effect here. A household without
// active policies gives an empty list.
QList<PolicyLine> ReadPolicies(db::Database &clientData, const SummaryQuery &q)
{
    db::Query rows(clientData);
    // SequenceNo is not among the columns because policies look up no detail rows. The tie-breaker
    // still sorts by it, so the table must have it.
    openSection(rows, QStringLiteral("POLICY"),
                {QStringLiteral("ClientID"), QStringLiteral("DependentID"), QStringLiteral("Number"),
                 QStringLiteral("Company"), QStringLiteral("ProductType"), QStringLiteral("IssueDate"),
                 QStringLiteral("ModalPremium"), QStringLiteral("AddlSum"), QStringLiteral("Mode"),
                 QStringLiteral("CurrentValue"), QStringLiteral("SurrenderValue"), QStringLiteral("ProjectedValue65"),
                 QStringLiteral("FaceAmount"), QStringLiteral("Owner"), QStringLiteral("AsOf"),
                 QStringLiteral("MonthlyBenefit"), QStringLiteral("Deductible"), QStringLiteral("Beneficiary")},
                sectionOrder(q.Sort, QStringLiteral("IssueDate"), QStringLiteral("A.Company, A.ProductType"),
                             QStringLiteral("A.Company")),
                q.ClientID);
    QList<PolicyLine> out;
    for (rows.first(); !rows.eof(); rows.next()) {
        // Declared inside the loop so that each row starts from default values and nothing carries
        // over from the row before.
        PolicyLine p;
        if (!selectedPerson(rows, q, p))
            continue;
        p.Number = text(rows, QStringLiteral("Number"));
        p.Company = text(rows, QStringLiteral("Company"));
        p.ProductType = text(rows, QStringLiteral("ProductType"));
        p.Mode = text(rows, QStringLiteral("Mode"));
        p.Owner = text(rows, QStringLiteral("Owner"));
        p.Beneficiary = text(rows, QStringLiteral("Beneficiary"));
        p.IssueDate = rows.field(QStringLiteral("IssueDate")).asDate();
        p.AsOf = rows.field(QStringLiteral("AsOf")).asDate();
        p.ModalPremium = rows.field(QStringLiteral("ModalPremium")).asCurrency();
        p.AddlSum = rows.field(QStringLiteral("AddlSum")).asCurrency();
        p.CurrentValue = rows.field(QStringLiteral("CurrentValue")).asCurrency();
        p.SurrenderValue = rows.field(QStringLiteral("SurrenderValue")).asCurrency();
        p.ProjectedValue65 = rows.field(QStringLiteral("ProjectedValue65")).asCurrency();
        // The face amount, monthly benefit and deductible are read as 64-bit whole numbers, not as
        // currency, and the section's Face sum is kept in the same type.
        p.FaceAmount = rows.field(QStringLiteral("FaceAmount")).asLargeInt();
        p.MonthlyBenefit = rows.field(QStringLiteral("MonthlyBenefit")).asLargeInt();
        p.Deductible = rows.field(QStringLiteral("Deductible")).asLargeInt();
        out << p;
    }
    return out;
}

// ---- Stocks and mutual funds -----------------------------------------------------------------

products::StockDeposit StockTx::asDeposit() const
{
    // Hands over just the fields the product core's totals take. Date, type code, dividend amounts
    // and share price stay behind, as they serve only the printed row.
    products::StockDeposit d;
    d.Shares = Shares;
    d.InitialContribution = InitialContribution;
    d.Declared = Declared;
    d.RID = RID;
    d.RICG = RICG;
    d.CostBasis = CostBasis;
    return d;
}

// The order of the tests decides the text. A known code wins over everything: "B" described as
// "Buy" gives "B-Buy". An empty or unknown code falls through to the share count and flags.
QString StockTxTypeText(const StockTx &tx, const QHash<QString, QString> &codes)
{
    if (!tx.TxType.isEmpty() && codes.contains(tx.TxType))
        return tx.TxType + QLatin1Char('-') + codes.value(tx.TxType);
    // Tested before Declared, so a declared row with -5 shares reads "Sale" and not as a
    // distribution. Zero shares pass on to the next tests.
    if (tx.Shares < 0)
        return QStringLiteral("Sale");
    if (!tx.Declared)
        return QStringLiteral("Purchase");
    // A declared row with both a dividend and a capital gain is named after the dividend, and one
    // with neither reads "CG Distr.". StockTxDividend picks its amount by the same test, so text
    // and figure agree.
    return tx.DividendAmt != 0 ? QStringLiteral("Div.Distr.") : QStringLiteral("CG Distr.");
}

std::optional<double> StockTxDividend(const StockTx &tx)
{
    // No value means the row has no dividend to show, which differs from a declared row whose
    // amounts are both 0 and which returns 0.
    if (!tx.Declared)
        return std::nullopt;
    // The two amounts are not added: 8 and 3 give 8, while 0 and 3 give 3.
    return tx.DividendAmt != 0 ? tx.DividendAmt : tx.DividendCGAmt;
}

// The test is for shares other than zero, so a declared row with negative shares is priced through
// StockBalance as well. A declared row with no shares falls back to its contribution.
db::Currency StockTxAmount(const StockTx &tx)
{
    if (tx.Declared && tx.Shares != 0)
        return products::StockBalance(tx.InitialSharePrice, tx.Shares);
    return tx.InitialContribution;
}

QHash<QString, QString> ReadTransactionCodes(db::Database &clientData)
{
    // The fields are read by position below, code first and description second. If a code occurs
    // twice, the description read last replaces the earlier one.
    db::Query q(clientData, QStringLiteral("SELECT RecordCode, Description FROM RECCODE"));
    q.open();
    QHash<QString, QString> codes;
    for (q.first(); !q.eof(); q.next())
        codes.insert(q.field(0).asString(), q.field(1).asString());
    return codes;
}

// The product query stays open while a second query is run again for each product's deposits, so
// the two must be separate objects.
QList<StockLine> ReadStocks(db::Database &clientData, const SummaryQuery &q)
{
    db::Query rows(clientData);
    openSection(rows, QStringLiteral("STOCK"),
                {QStringLiteral("ClientID"), QStringLiteral("DependentID"), QStringLiteral("SequenceNo"),
                 QStringLiteral("Number"), QStringLiteral("FundCode"), QStringLiteral("Company"),
                 QStringLiteral("ProductType"), QStringLiteral("TxDate"), QStringLiteral("IRAQStatus"),
                 QStringLiteral("IRAType"), QStringLiteral("CurrentPrice"), QStringLiteral("CurrentValue"),
                 QStringLiteral("QSymbol"), QStringLiteral("InitialPrice"), QStringLiteral("AsOf"),
                 QStringLiteral("Owner"), QStringLiteral("Bene")},
                sectionOrder(q.Sort, QStringLiteral("TxDate"), QStringLiteral("A.Company, A.ProductType"),
                             QStringLiteral("A.Company")),
                q.ClientID);
    QList<StockLine> out;
    db::Query tx(clientData);
    for (rows.first(); !rows.eof(); rows.next()) {
        StockLine s;
        if (!selectedPerson(rows, q, s))
            continue;
        s.Number = text(rows, QStringLiteral("Number"));
        s.FundCode = text(rows, QStringLiteral("FundCode"));
        s.Company = text(rows, QStringLiteral("Company"));
        s.ProductType = text(rows, QStringLiteral("ProductType"));
        // The name lookup is optional, and calling an empty std::function would throw, hence the
        // test. Without it the type name is empty, and a qualified stock then shows just "Q-".
        const QString ira = q.IraTypeText ? q.IraTypeText(text(rows, QStringLiteral("IRAType"))) : QString();
        s.IraText = QualifiedIraText(ira, rows.field(QStringLiteral("IRAQStatus")).asBoolean());
        s.QSymbol = text(rows, QStringLiteral("QSymbol"));
        s.Owner = text(rows, QStringLiteral("Owner"));
        s.Bene = text(rows, QStringLiteral("Bene"));
        s.TxDate = rows.field(QStringLiteral("TxDate")).asDate();
        s.AsOf = rows.field(QStringLiteral("AsOf")).asDate();
        s.CurrentPrice = rows.field(QStringLiteral("CurrentPrice")).asFloat();
        s.InitialPrice = rows.field(QStringLiteral("InitialPrice")).asFloat();
        s.CurrentValue = rows.field(QStringLiteral("CurrentValue")).asCurrency();

        // Runs after selectedPerson has set the ids in `s`, which is passed here as its
        // ProductPerson base. The field numbers 0 to 10 in the loop follow this column list, so a
        // column added in the middle shifts all those after it.
        openProductDetails(tx,
                           QStringLiteral("DepositDate, TxType, Shares, Declared, RID, RICG, DividendAmt, "
                                          "DividendCGAmt, InitialSharePrice, InitialContribution, CostBasis"),
                           QStringLiteral("SDEPOSIT"), QStringLiteral("DepositDate"), s,
                           rows.field(QStringLiteral("SequenceNo")).asInteger(), q);
        for (tx.first(); !tx.eof(); tx.next()) {
            StockTx t;
            t.DepositDate = tx.field(0).asDate();
            t.TxType = tx.field(1).asString();
            t.Shares = tx.field(2).asFloat();
            t.Declared = tx.field(3).asBoolean();
            t.RID = tx.field(4).asBoolean();
            t.RICG = tx.field(5).asBoolean();
            t.DividendAmt = tx.field(6).asFloat();
            t.DividendCGAmt = tx.field(7).asFloat();
            t.InitialSharePrice = tx.field(8).asFloat();
            t.InitialContribution = tx.field(9).asCurrency();
            t.CostBasis = tx.field(10).asCurrency();
            // The totals see only the rows the query returned, in date order. With a range that
            // starts after the first purchase, the share total and cost basis leave that purchase
            // out, while CurrentValue still comes from the product row.
            s.Totals.add(t.asDeposit());
            s.Transactions << t;
        }
        // Closed before the next product gives the same query new SQL and parameters.
        tx.close();
        out << s;
    }
    return out;
}

// ---- Fixed annuities -----------------------------------------------------------------------------

void AnnuitySectionTotals::add(const AnnuityLine &a)
{
    Value += a.CurrentValue;
    Deposits += a.Totals.Balance;
}

// Works like ReadStocks, with one reused detail query, here over ADEPOSIT. An annuity with no
// deposit in the range is still listed, with an empty Deposits list.
QList<AnnuityLine> ReadAnnuities(db::Database &clientData, const SummaryQuery &q)
{
    db::Query rows(clientData);
    openSection(rows, QStringLiteral("ANNUITY"),
                {QStringLiteral("ClientID"), QStringLiteral("DependentID"), QStringLiteral("SequenceNo"),
                 QStringLiteral("Number"), QStringLiteral("Company"), QStringLiteral("ProductType"),
                 QStringLiteral("TxDate"), QStringLiteral("MaturityDate"), QStringLiteral("CurrentRate"),
                 QStringLiteral("InitialRate"), QStringLiteral("CurrentValue"), QStringLiteral("IRAQStatus"),
                 QStringLiteral("IRAType"), QStringLiteral("AsOf"), QStringLiteral("Owner"), QStringLiteral("Bene")},
                sectionOrder(q.Sort, QStringLiteral("TxDate"), QStringLiteral("A.Company, A.ProductType"),
                             QStringLiteral("A.Company")),
                q.ClientID);
    QList<AnnuityLine> out;
    db::Query deposits(clientData);
    for (rows.first(); !rows.eof(); rows.next()) {
        AnnuityLine a;
        if (!selectedPerson(rows, q, a))
            continue;
        a.Number = text(rows, QStringLiteral("Number"));
        a.Company = text(rows, QStringLiteral("Company"));
        a.ProductType = text(rows, QStringLiteral("ProductType"));
        const QString ira = q.IraTypeText ? q.IraTypeText(text(rows, QStringLiteral("IRAType"))) : QString();
        a.IraText = QualifiedIraText(ira, rows.field(QStringLiteral("IRAQStatus")).asBoolean());
        a.Owner = text(rows, QStringLiteral("Owner"));
        a.Bene = text(rows, QStringLiteral("Bene"));
        a.TxDate = rows.field(QStringLiteral("TxDate")).asDate();
        a.MaturityDate = rows.field(QStringLiteral("MaturityDate")).asDate();
        a.AsOf = rows.field(QStringLiteral("AsOf")).asDate();
        a.CurrentRate = rows.field(QStringLiteral("CurrentRate")).asFloat();
        a.InitialRate = rows.field(QStringLiteral("InitialRate")).asFloat();
        a.CurrentValue = rows.field(QStringLiteral("CurrentValue")).asCurrency();

        openProductDetails(deposits, QStringLiteral("Mode, DepositDate, Amount"), QStringLiteral("ADEPOSIT"),
                           QStringLiteral("DepositDate"), a, rows.field(QStringLiteral("SequenceNo")).asInteger(), q);
        for (deposits.first(); !deposits.eof(); deposits.next()) {
            // The braces fill AnnuityDepositLine in the order its members are declared, so the
            // column list above and the struct must keep the same order: mode, date, amount.
            const AnnuityDepositLine d {deposits.field(0).asString(), deposits.field(1).asDate(),
                                        deposits.field(2).asCurrency()};
            a.Totals.add(d.Amount);
            a.Deposits << d;
        }
        deposits.close();
        out << a;
    }
    return out;
}

// ---- Variable annuities and variable life ----------------------------------------------------------

QList<VariableLine> ReadVariableProducts(db::Database &clientData, const SummaryQuery &q, products::ProductKind kind)
{
    // The kind supplies the names of the contract, sub-account and transaction tables. The code
    // only asks whether it is a variable annuity, and any other kind is read with the variable
    // life columns.
    const products::VariableTables &t = products::VariableTablesOf(kind);
    const bool annuity = kind == products::ProductKind::VariableAnnuity;
    QStringList columns {QStringLiteral("ClientID"), QStringLiteral("DependentID"), QStringLiteral("Number"),
                         QStringLiteral("Company"), QStringLiteral("ProductType"), QStringLiteral("ModalAmount"),
                         QStringLiteral("Mode"), QStringLiteral("Owner")};
    // The two contract tables differ in their columns, and a name is requested only for the kind
    // that has it. The reads in the loop below branch on the same flag, so a column added here
    // needs its read in the matching branch there.
    if (annuity)
        columns << QStringLiteral("AcctOpen") << QStringLiteral("IRAType") << QStringLiteral("IRAQStatus")
                << QStringLiteral("Bene");
    else
        columns << QStringLiteral("IssueDate") << QStringLiteral("IssueAge") << QStringLiteral("CurrentSV")
                << QStringLiteral("CurrentDB") << QStringLiteral("Bene1");
    // The opening date has a different column name in each table. It serves for sorting here, and
    // both end up in OpenDate.
    const QString dateColumn = annuity ? QStringLiteral("AcctOpen") : QStringLiteral("IssueDate");
    db::Query rows(clientData);
    openSection(rows, t.contracts, columns,
                sectionOrder(q.Sort, dateColumn, QStringLiteral("A.Company, A.ProductType"), QStringLiteral("A.Company")),
                q.ClientID);

    QList<VariableLine> out;
    db::Query subAccounts(clientData);
    // The SQL is the same for all contracts of the kind, so it is set once and only Number changes
    // before each open. Sub-accounts are matched by contract number alone, not by client,
    // dependent or sequence number.
    subAccounts.setSql(QStringLiteral("SELECT CUSIP, FundCode, ProductType, Allocation, FixedAcct, FixedRate, "
                                      "UnitValue, UnitBalance, MaturityDate, CurrentValue, AsOf FROM %1 "
                                      "WHERE Number = :Number ORDER BY FundCode, CUSIP")
                           .arg(t.subAccounts));
    // The range text can be fixed before the loop because `q` does not change during the read. It
    // limits the transactions only; the sub-accounts and their balances are read without it.
    db::Query tx(clientData);
    tx.setSql(QStringLiteral("SELECT CUSIP, FundCode, TxDate, TxType, Description, UnitPrice, Units, Amount FROM %1 "
                             "WHERE Number = :Number%2 ORDER BY TxDate, UniqueID")
                  .arg(t.transactions, rangeCondition(q, QStringLiteral("TxDate"))));
    for (rows.first(); !rows.eof(); rows.next()) {
        VariableLine v;
        if (!selectedPerson(rows, q, v))
            continue;
        v.Number = text(rows, QStringLiteral("Number"));
        v.Company = text(rows, QStringLiteral("Company"));
        v.ProductType = text(rows, QStringLiteral("ProductType"));
        v.Mode = text(rows, QStringLiteral("Mode"));
        v.Owner = text(rows, QStringLiteral("Owner"));
        v.ModalAmount = rows.field(QStringLiteral("ModalAmount")).asCurrency();
        if (annuity) {
            v.OpenDate = rows.field(QStringLiteral("AcctOpen")).asDate();
            // Unlike stocks and fixed annuities, the type name is stored without the "Q-" prefix,
            // and the qualified flag is kept beside it in Qualified.
            v.IraText = q.IraTypeText ? q.IraTypeText(text(rows, QStringLiteral("IRAType"))) : QString();
            v.Qualified = rows.field(QStringLiteral("IRAQStatus")).asBoolean();
            v.Bene = text(rows, QStringLiteral("Bene"));
        } else {
            // IssueAge, CurrentSV and CurrentDB are filled only in this branch and keep their
            // defaults on an annuity, just as IraText and Qualified do on a life contract.
            v.OpenDate = rows.field(QStringLiteral("IssueDate")).asDate();
            v.IssueAge = rows.field(QStringLiteral("IssueAge")).asInteger();
            v.CurrentSV = rows.field(QStringLiteral("CurrentSV")).asCurrency();
            v.CurrentDB = rows.field(QStringLiteral("CurrentDB")).asCurrency();
            v.Bene = text(rows, QStringLiteral("Bene1"));
        }

        // The sub-accounts have to be read before the transactions, because each transaction is
        // looked up in the finished v.SubAccounts list.
        subAccounts.setParam(QStringLiteral("Number"), v.Number);
        subAccounts.open();
        for (subAccounts.first(); !subAccounts.eof(); subAccounts.next()) {
            SubAccountLine sa;
            sa.Cusip = subAccounts.field(0).asString();
            sa.FundCode = subAccounts.field(1).asString();
            sa.ProductType = subAccounts.field(2).asString();
            sa.Allocation = subAccounts.field(3).asFloat();
            sa.FixedAcct = subAccounts.field(4).asBoolean();
            sa.FixedRate = subAccounts.field(5).asFloat();
            sa.UnitValue = subAccounts.field(6).asFloat();
            sa.UnitBalance = subAccounts.field(7).asFloat();
            sa.MaturityDate = subAccounts.field(8).asDate();
            sa.CurrentValue = subAccounts.field(9).asCurrency();
            sa.AsOf = subAccounts.field(10).asDate();
            // The balance is summed from the sub-account rows, and its CurrentValue is what
            // VariableSectionTotals adds up. A contract without sub-accounts therefore adds
            // nothing to the section.
            v.Balance.add(sa.CurrentValue, sa.UnitBalance, sa.AsOf);
            v.SubAccounts << sa;
        }
        subAccounts.close();

        // The account's transactions are read once and dealt out to the sub-accounts they name.
        tx.setParam(QStringLiteral("Number"), v.Number);
        // Sets the bounds that the range text in `tx` asks for; when it has none, this does
        // nothing.
        bindRange(tx, q);
        tx.open();
        for (tx.first(); !tx.eof(); tx.next()) {
            VariableTx row;
            row.TxDate = tx.field(2).asDate();
            row.TxType = tx.field(3).asString();
            row.Description = tx.field(4).asString();
            row.UnitPrice = tx.field(5).asFloat();
            row.Units = tx.field(6).asFloat();
            row.Amount = tx.field(7).asCurrency();
            // Counted before the search for a sub-account, so a transaction that names none of the
            // listed ones still enters the contract's totals although it appears under no
            // sub-account.
            v.Transactions.add(row.Units, row.Amount);
            const QString cusip = tx.field(0).asString(), fund = tx.field(1).asString();
            // CUSIP and fund code must both match: with sub-accounts C1/F1 and C1/F2, a
            // transaction for C1/F2 goes to the second only. The loop takes references because it
            // appends to the stored sub-accounts, and a copy would lose the row. It does not stop
            // at a match, so two sub-accounts with the same pair would each receive it.
            for (SubAccountLine &sa : v.SubAccounts)
                if (sa.Cusip == cusip && sa.FundCode == fund)
                    sa.Transactions << row;
        }
        tx.close();
        out << v;
    }
    return out;
}

// ---- Other assets and liabilities ------------------------------------------------------------------

void OtherAssetSectionTotals::add(const OtherAssetLine &a)
{
    Loans += a.AmountOwed;
    Value += a.CurrentValue;
}

// One query with no detail rows, so as with policies the date range plays no part.
QList<OtherAssetLine> ReadOtherAssets(db::Database &clientData, const SummaryQuery &q)
{
    db::Query rows(clientData);
    // Asset type takes the place of company and product type in the default order. The empty last
    // argument of sectionOrder makes the company sort fall back to the date acquired, newest
    // first.
    openSection(rows, QStringLiteral("OASSETS"),
                {QStringLiteral("ClientID"), QStringLiteral("DependentID"), QStringLiteral("Number"),
                 QStringLiteral("AssetType"), QStringLiteral("DateAcquired"), QStringLiteral("Bene1"),
                 QStringLiteral("AmountOwed"), QStringLiteral("InterestRate"), QStringLiteral("ModalAmount"),
                 QStringLiteral("CurrentValue"), QStringLiteral("AsOf"), QStringLiteral("MaturityDate"),
                 QStringLiteral("BankName"), QStringLiteral("TermLength"), QStringLiteral("Mode"),
                 QStringLiteral("AnnualAmount")},
                sectionOrder(q.Sort, QStringLiteral("DateAcquired"), QStringLiteral("A.AssetType"), QString()),
                q.ClientID);
    QList<OtherAssetLine> out;
    for (rows.first(); !rows.eof(); rows.next()) {
        OtherAssetLine a;
        if (!selectedPerson(rows, q, a))
            continue;
        a.AssetType = text(rows, QStringLiteral("AssetType"));
        a.Number = text(rows, QStringLiteral("Number"));
        a.Bene1 = text(rows, QStringLiteral("Bene1"));
        a.BankName = text(rows, QStringLiteral("BankName"));
        a.Mode = text(rows, QStringLiteral("Mode"));
        a.DateAcquired = rows.field(QStringLiteral("DateAcquired")).asDate();
        a.MaturityDate = rows.field(QStringLiteral("MaturityDate")).asDate();
        a.AsOf = rows.field(QStringLiteral("AsOf")).asDate();
        a.AmountOwed = rows.field(QStringLiteral("AmountOwed")).asCurrency();
        a.ModalAmount = rows.field(QStringLiteral("ModalAmount")).asCurrency();
        a.AnnualAmount = rows.field(QStringLiteral("AnnualAmount")).asCurrency();
        a.CurrentValue = rows.field(QStringLiteral("CurrentValue")).asCurrency();
        a.InterestRate = rows.field(QStringLiteral("InterestRate")).asFloat();
        a.TermLength = rows.field(QStringLiteral("TermLength")).asInteger();
        out << a;
    }
    return out;
}

} // namespace reports
