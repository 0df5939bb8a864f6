/*
 * Reads one person's products from the database and turns each record into a ProductRow with its
 * texts already formatted. BuildProductList runs the listers one after another on the same vector,
 * to which each appends its kind. Where a kind has detail records (deposits, transactions,
 * sub-accounts), these are first summed into a hash, and the product records then pick up their
 * totals by key, so no query is run per product. The last functions serve the person instead: the
 * others under the same client, and the identity texts.
 */
#include "products/core/productlistbuilder.h"

#include <QHash>
#include <QStringList>

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "products/core/productformat.h"

namespace products {

namespace {

// A query over one table with its columns named by the generated constants; fields are found once
// and read by position.
class Reader
{
public:
    // Runs the query and stands on the first record, so a loop tests atEnd() before its first read
    // and an empty result makes no pass. m_index runs parallel to the columns. Table and clause
    // texts go into the SQL as they are; values belong in params.
    Reader(db::Database &db, const QStringList &columns, const QString &from, const QString &rest,
           const QVariantMap &params)
        : m_query(db)
    {
        m_query.setSql(QStringLiteral("SELECT %1 FROM %2 %3").arg(columns.join(QLatin1Char(',')), from, rest));
        m_query.setParams(params);
        m_query.open();
        for (const QString &c : columns)
            m_index.push_back(m_query.fieldIndex(c));
        m_columns = columns;
        m_query.first();
    }
    bool atEnd() const { return m_query.eof(); }
    void next() { m_query.next(); }
    // The columns are few and named by the same constants the reader was made with: a short scan
    // by identity first, by name only when the caller passed another string.
    db::Field operator[](const QString &column)
    {
        // Copies of a QString share one buffer until one is written to, so equal pointers mean the
        // same column without comparing characters. The column must be one the reader was made
        // with: indexOf gives -1 for another, which is no usable position.
        for (qsizetype i = 0; i < m_columns.size(); ++i)
            if (m_columns.at(i).constData() == column.constData())
                return m_query.field(m_index[size_t(i)]);
        return m_query.field(m_index[size_t(m_columns.indexOf(column))]);
    }
    QString text(const QString &column) { return (*this)[column].asString(); }

private:
    db::Query m_query;
    QStringList m_columns;
    std::vector<int> m_index;
};

// The keys must match the placeholders :ClientID and :DependentID in the clauses; every query here
// is bound with these two.
QVariantMap personParams(int clientId, int dependentId)
{
    return {{QStringLiteral("ClientID"), clientId}, {QStringLiteral("DependentID"), dependentId}};
}

const QString OfPerson = QStringLiteral("WHERE ClientID = :ClientID AND DependentID = :DependentID");
// Must stay below OfPerson, from which it is built: these strings are initialised in the order
// they are written.
const QString OfPersonInKeyOrder = OfPerson + QStringLiteral(" ORDER BY SequenceNo");

QString fmt(const char *picture, double value)
{
    return FormatNumber(QString::fromLatin1(picture), value);
}
// The argument's type picks the overload, so an amount must arrive as Currency to be written from
// its exact decimal value.
QString fmt(const char *picture, db::Currency value)
{
    return FormatNumber(QString::fromLatin1(picture), value);
}

// Fills what all kinds share. ID and Dep come from the arguments, because the queries filter on
// them without selecting them; Seq is read from the record, so seqColumn must be among the
// reader's columns. Other fields keep their defaults until the lister sets them.
ProductRow startRow(Reader &r, int clientId, int dependentId, ProductKind kind, const QString &seqColumn)
{
    ProductRow row;
    row.ID = clientId;
    row.Dep = dependentId;
    row.Seq = r[seqColumn].asInteger();
    row.Typ = int(kind);
    row.LMLabel = KindLabel(kind);
    return row;
}

// The row's columns that every kind but stocks marks as not applying.
void markNotApplying(ProductRow &row)
{
    // Used for policies, other assets and appointments; stocks, variable contracts and annuities
    // set these three texts themselves.
    row.TotalUnits = QStringLiteral("*");
    row.SFBalance = QStringLiteral("*");
    row.ICBalance = QStringLiteral("*");
}

// Totals of the transactions and sub-accounts of the variable contracts of one person, by account
// number. `contractTable` is VANN or VLIFE.
struct VariableTotals
{
    QHash<QString, TxTotals> tx;
    QHash<QString, SubAccountTotals> subAccounts;
};

// Collects by account number, not by SequenceNo: the sub-select finds the person's numbers in
// contractTable, and both detail tables are filtered on them. Two contracts of the person with the
// same number therefore each show the full totals. Table names are put into the SQL text because a
// bound parameter can stand only for a value.
VariableTotals variableTotals(db::Database &db, const QString &contractTable, const QString &txTable,
                              const QString &subAccountTable, const QVariantMap &params)
{
    VariableTotals totals;
    // The account numbers of the person's contracts; the detail rows belong to the number.
    const QString ofContracts = QStringLiteral("WHERE Number IN (SELECT Number FROM %1 %2)").arg(contractTable, OfPerson);
    // Both transaction tables and both sub-account tables name these columns alike.
    const QString number = VANNTX::Number, units = VANNTX::Units, amount = VANNTX::Amount;
    for (Reader r(db, {number, units, amount}, txTable, ofContracts, params); !r.atEnd(); r.next())
        totals.tx[r.text(number)].add(r[units].asFloat(), r[amount].asCurrency());
    const QString value = VANNSA::CurrentValue, balance = VANNSA::UnitBalance, asOf = VANNSA::AsOf;
    // Key order, so that the first sub-account of each number gives the contract's date.
    for (Reader r(db, {number, value, balance, asOf}, subAccountTable,
                  ofContracts + QStringLiteral(" ORDER BY Number, CUSIP, FundCode"), params);
         !r.atEnd(); r.next())
        totals.subAccounts[r.text(number)].add(r[value].asCurrency(), r[balance].asFloat(), r[asOf].asDate());
    return totals;
}

// Lists either variable kind. The totals of all the person's contracts are complete before the
// first contract is read, since each row takes its units, amounts and date from them.
void listVariable(db::Database &db, int clientId, int dependentId, std::vector<ProductRow> &rows, ProductKind kind)
{
    const bool annuity = kind == ProductKind::VariableAnnuity;
    const QString table = annuity ? QStringLiteral("VANN") : QStringLiteral("VLIFE");
    const QVariantMap params = personParams(clientId, dependentId);
    const VariableTotals totals = annuity
        ? variableTotals(db, table, QStringLiteral("VANNTX"), QStringLiteral("VANNSA"), params)
        : variableTotals(db, table, QStringLiteral("VLIFETX"), QStringLiteral("VLIFESA"), params);

    // VANN and VLIFE name these columns alike; the opening date and the IRA type differ.
    const QString opened = annuity ? VANN::AcctOpen : VLIFE::IssueDate;
    QStringList columns = {VANN::SequenceNo, VANN::Number, VANN::Company, VANN::ProductType, VANN::Status, opened};
    // The same condition guards the read of IRAType below, because the reader has no position for
    // a column it was not given.
    if (annuity)
        columns << VANN::IRAType;
    for (Reader r(db, columns, table, OfPersonInKeyOrder, params); !r.atEnd(); r.next()) {
        ProductRow row = startRow(r, clientId, dependentId, kind, VANN::SequenceNo);
        row.Number = r.text(VANN::Number);
        row.SDate = ListDateText(r[opened].asDate());
        row.Company = r.text(VANN::Company);
        row.ProductType = r.text(VANN::ProductType);
        row.Status = StatusText(r.text(VANN::Status));
        if (annuity)
            row.IRAType = ProductIraText(r.text(VANN::IRAType));
        // value() gives default totals for a contract without detail records, so such a contract
        // is still listed.
        const TxTotals tx = totals.tx.value(row.Number);
        const SubAccountTotals sa = totals.subAccounts.value(row.Number);
        row.TotalUnits = fmt(UnitsFormat, tx.Units);
        row.TotalShares = tx.Units;
        row.SFBalance = QStringLiteral("*");
        row.ICBalance = fmt(MoneyFormat, tx.Amount);
        // Value and date come from the sub-accounts, units and invested amount from the
        // transactions; UnitPrice stays empty for these kinds.
        row.CurrentValue = sa.CurrentValue;
        row.AsOf = ShortDateText(sa.FirstAsOf);
        rows.push_back(std::move(row));
    }
}

} // namespace

// Sums the person's deposits in one pass, then reads the stocks and looks up each one's totals.
// The SequenceNo of a deposit is that of the stock it belongs to, which is why it can serve as the
// key.
void ListStocks(db::Database &db, int clientId, int dependentId, std::vector<ProductRow> &rows)
{
    const QVariantMap params = personParams(clientId, dependentId);
    QHash<int, StockTotals> totals;
    for (Reader r(db, {SDEPOSIT::SequenceNo, SDEPOSIT::Shares, SDEPOSIT::InitialContribution, SDEPOSIT::Declared,
                       SDEPOSIT::RID, SDEPOSIT::RICG},
                  QStringLiteral("SDEPOSIT"), OfPerson, params);
         !r.atEnd(); r.next()) {
        StockDeposit d;
        d.Shares = r[SDEPOSIT::Shares].asFloat();
        d.InitialContribution = r[SDEPOSIT::InitialContribution].asCurrency();
        d.Declared = r[SDEPOSIT::Declared].asBoolean();
        d.RID = r[SDEPOSIT::RID].asBoolean();
        d.RICG = r[SDEPOSIT::RICG].asBoolean();
        totals[r[SDEPOSIT::SequenceNo].asInteger()].add(d);
    }
    for (Reader r(db, {STOCK::SequenceNo, STOCK::Number, STOCK::TxDate, STOCK::Company, STOCK::ProductType,
                       STOCK::Status, STOCK::IRAType, STOCK::CUSIP, STOCK::FundCode, STOCK::QSymbol,
                       STOCK::CurrentPrice, STOCK::CurrentValue, STOCK::AsOf},
                  QStringLiteral("STOCK"), OfPersonInKeyOrder, params);
         !r.atEnd(); r.next()) {
        ProductRow row = startRow(r, clientId, dependentId, ProductKind::Stock, STOCK::SequenceNo);
        const StockTotals t = totals.value(row.Seq);
        const double price = r[STOCK::CurrentPrice].asFloat();
        row.Number = r.text(STOCK::Number);
        row.SDate = ListDateText(r[STOCK::TxDate].asDate());
        row.Company = r.text(STOCK::Company);
        row.ProductType = r.text(STOCK::ProductType);
        row.Status = StatusText(r.text(STOCK::Status));
        row.IRAType = ProductIraText(r.text(STOCK::IRAType));
        row.Cusip = r.text(STOCK::CUSIP);
        row.FundCode = r.text(STOCK::FundCode);
        row.QSymbol = r.text(STOCK::QSymbol);
        // SharesFormat writes two to four decimals: 100 shares read "100.00" and 12.34567 read
        // "12.3457". TotalShares keeps the unrounded number.
        row.TotalUnits = fmt(SharesFormat, t.TotalShares);
        row.TotalShares = t.TotalShares;
        // The balance is worked out from the price and the summed shares, while CurrentValue below
        // is the amount stored in the record, so the two can differ. The text is made from
        // SFBalanceFloat: 2100 is shown as "$2,100.00".
        row.SFBalanceFloat = StockBalance(price, t.TotalShares);
        row.SFBalance = fmt(MoneyFormat, row.SFBalanceFloat);
        row.ICBalance = fmt(MoneyFormat, t.TotalContributions);
        row.UnitPrice = fmt(PriceFormat, price);
        row.CurrentValue = r[STOCK::CurrentValue].asCurrency();
        row.AsOf = ShortDateText(r[STOCK::AsOf].asDate());
        rows.push_back(std::move(row));
    }
}

void ListVanns(db::Database &db, int clientId, int dependentId, std::vector<ProductRow> &rows)
{
    listVariable(db, clientId, dependentId, rows, ProductKind::VariableAnnuity);
}

void ListVlifes(db::Database &db, int clientId, int dependentId, std::vector<ProductRow> &rows)
{
    listVariable(db, clientId, dependentId, rows, ProductKind::VariableLife);
}

// Deposits are summed per SequenceNo first, as for stocks. The rate stands in for both the units
// and the unit price: 4.25 gives "4.25%" in the two fields, with no factor of 100 applied.
void ListAnnuities(db::Database &db, int clientId, int dependentId, std::vector<ProductRow> &rows)
{
    const QVariantMap params = personParams(clientId, dependentId);
    QHash<int, AnnuityTotals> totals;
    for (Reader r(db, {ADEPOSIT::SequenceNo, ADEPOSIT::Amount}, QStringLiteral("ADEPOSIT"), OfPerson, params);
         !r.atEnd(); r.next())
        totals[r[ADEPOSIT::SequenceNo].asInteger()].add(r[ADEPOSIT::Amount].asCurrency());
    for (Reader r(db, {ANNUITY::SequenceNo, ANNUITY::SubType, ANNUITY::Number, ANNUITY::TxDate, ANNUITY::Company,
                       ANNUITY::ProductType, ANNUITY::Status, ANNUITY::IRAType, ANNUITY::CurrentRate,
                       ANNUITY::CurrentValue, ANNUITY::AsOf},
                  QStringLiteral("ANNUITY"), OfPersonInKeyOrder, params);
         !r.atEnd(); r.next()) {
        ProductRow row = startRow(r, clientId, dependentId, ProductKind::Annuity, ANNUITY::SequenceNo);
        const double rate = r[ANNUITY::CurrentRate].asFloat();
        // Replaces the label that startRow took from the kind; for annuities the SubType decides
        // it.
        row.LMLabel = AnnuityLabel(r.text(ANNUITY::SubType));
        row.Number = r.text(ANNUITY::Number);
        row.SDate = ListDateText(r[ANNUITY::TxDate].asDate());
        row.Company = r.text(ANNUITY::Company);
        row.ProductType = r.text(ANNUITY::ProductType);
        row.Status = StatusText(r.text(ANNUITY::Status));
        row.IRAType = ProductIraText(r.text(ANNUITY::IRAType));
        row.TotalUnits = fmt(RateFormat, rate);
        row.SFBalance = QStringLiteral("*");
        row.ICBalance = fmt(MoneyFormat, totals.value(row.Seq).Balance);
        row.UnitPrice = fmt(RateFormat, rate);
        row.CurrentValue = r[ANNUITY::CurrentValue].asCurrency();
        row.AsOf = ShortDateText(r[ANNUITY::AsOf].asDate());
        rows.push_back(std::move(row));
    }
}

// Value and date stand in the policy's own record, so one query is enough. UnitPrice, IRAType and
// the numeric share and balance fields keep their defaults.
void ListPolicies(db::Database &db, int clientId, int dependentId, std::vector<ProductRow> &rows)
{
    for (Reader r(db, {POLICY::SequenceNo, POLICY::Number, POLICY::IssueDate, POLICY::Company, POLICY::ProductType,
                       POLICY::Status, POLICY::CurrentValue, POLICY::AsOf},
                  QStringLiteral("POLICY"), OfPersonInKeyOrder, personParams(clientId, dependentId));
         !r.atEnd(); r.next()) {
        ProductRow row = startRow(r, clientId, dependentId, ProductKind::Policy, POLICY::SequenceNo);
        row.Number = r.text(POLICY::Number);
        row.SDate = ListDateText(r[POLICY::IssueDate].asDate());
        row.Company = r.text(POLICY::Company);
        row.ProductType = r.text(POLICY::ProductType);
        row.Status = StatusText(r.text(POLICY::Status));
        markNotApplying(row);
        row.CurrentValue = r[POLICY::CurrentValue].asCurrency();
        row.AsOf = ShortDateText(r[POLICY::AsOf].asDate());
        rows.push_back(std::move(row));
    }
}

// Ownership fills the Company field and AssetType the ProductType field, so the grid's columns and
// the ByCompany order work on those texts for assets.
void ListAssets(db::Database &db, int clientId, int dependentId, std::vector<ProductRow> &rows)
{
    for (Reader r(db, {OASSETS::SequenceNo, OASSETS::Number, OASSETS::DateAcquired, OASSETS::Ownership,
                       OASSETS::AssetType, OASSETS::Status, OASSETS::CurrentValue, OASSETS::AsOf},
                  QStringLiteral("OASSETS"), OfPersonInKeyOrder, personParams(clientId, dependentId));
         !r.atEnd(); r.next()) {
        ProductRow row = startRow(r, clientId, dependentId, ProductKind::OtherAssets, OASSETS::SequenceNo);
        row.Number = r.text(OASSETS::Number);
        row.SDate = ListDateText(r[OASSETS::DateAcquired].asDate());
        row.Company = r.text(OASSETS::Ownership);
        row.ProductType = r.text(OASSETS::AssetType);
        row.Status = StatusText(r.text(OASSETS::Status));
        markNotApplying(row);
        row.CurrentValue = r[OASSETS::CurrentValue].asCurrency();
        row.AsOf = ShortDateText(r[OASSETS::AsOf].asDate());
        rows.push_back(std::move(row));
    }
}

// Number is not one column here: AgentAppNumber makes it from the number and the license state.
// CurrentValue keeps its default, and the grid still writes it as money, since cellText does not
// look at the kind.
void ListAgentApps(db::Database &db, int clientId, int dependentId, std::vector<ProductRow> &rows)
{
    for (Reader r(db, {AGENTAPP::SequenceNo, AGENTAPP::Number, AGENTAPP::LicenseState, AGENTAPP::LicenseDate,
                       AGENTAPP::Company, AGENTAPP::ProductType, AGENTAPP::Status},
                  QStringLiteral("AGENTAPP"), OfPersonInKeyOrder, personParams(clientId, dependentId));
         !r.atEnd(); r.next()) {
        ProductRow row = startRow(r, clientId, dependentId, ProductKind::AgentAppointment, AGENTAPP::SequenceNo);
        row.Number = AgentAppNumber(r.text(AGENTAPP::Number), r.text(AGENTAPP::LicenseState));
        row.SDate = ListDateText(r[AGENTAPP::LicenseDate].asDate());
        row.Company = r.text(AGENTAPP::Company);
        row.ProductType = r.text(AGENTAPP::ProductType);
        row.Status = StatusText(r.text(AGENTAPP::Status));
        markNotApplying(row);
        // An appointment has no value and no date of one.
        row.AsOf = QStringLiteral("*");
        rows.push_back(std::move(row));
    }
}

// The order of the calls is the list's input order: stocks first, appointments last, each kind by
// SequenceNo. ProductList falls back on it for rows that are equal in a chosen order, so moving a
// call can change sorted views too.
std::vector<ProductRow> BuildProductList(db::Database &db, int clientId, int dependentId)
{
    std::vector<ProductRow> rows;
    ListStocks(db, clientId, dependentId, rows);
    ListVanns(db, clientId, dependentId, rows);
    ListVlifes(db, clientId, dependentId, rows);
    ListAnnuities(db, clientId, dependentId, rows);
    ListPolicies(db, clientId, dependentId, rows);
    ListAssets(db, clientId, dependentId, rows);
    ListAgentApps(db, clientId, dependentId, rows);
    return rows;
}

// Lists the others under the same ClientID, leaving out the dependentId asked for. DependentID 0
// is written "[name] - phone", the others "name - phone", and the dash stays even when the phone
// is empty. When dependentId is itself 0, no bracketed entry comes out.
std::vector<RelatedPerson> RelatedPersons(db::Database &db, int clientId, int dependentId)
{
    std::vector<RelatedPerson> out;
    for (Reader r(db, {LCLIENT::ClientID, LCLIENT::DependentID, LCLIENT::SearchName, LCLIENT::PreferredPhone},
                  QStringLiteral("LCLIENT"),
                  QStringLiteral("WHERE ClientID = :ClientID AND DependentID <> :DependentID "
                                 "ORDER BY DependentID, SearchName"),
                  personParams(clientId, dependentId));
         !r.atEnd(); r.next()) {
        RelatedPerson p;
        p.ClientID = r[LCLIENT::ClientID].asInteger();
        p.DependentID = r[LCLIENT::DependentID].asInteger();
        const QString name = r.text(LCLIENT::SearchName);
        const QString phone = r.text(LCLIENT::PreferredPhone);
        p.text = p.DependentID == 0 ? QLatin1Char('[') + name + QStringLiteral("] - ") + phone
                                    : name + QStringLiteral(" - ") + phone;
        out.push_back(std::move(p));
    }
    return out;
}

// Client 12, dependent 0 and sequence 3 give "12-0-3". The arg() calls can be chained because a
// number brings in no new % marker.
QString PersonStatusId(int clientId, int dependentId, int seq)
{
    return QStringLiteral("%1-%2-%3").arg(clientId).arg(dependentId).arg(seq);
}

// The second test catches a field left blank, where only the dashes of the 3-2-4 pattern stand.
// The match is exact, so a partly filled number is returned as it is; taxId is returned even when
// it is empty.
QString PersonStatusSsn(const QString &ssn, const QString &taxId)
{
    return ssn.isEmpty() || ssn == QLatin1String("   -  -    ") ? taxId : ssn;
}

} // namespace products
