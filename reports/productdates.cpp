/*
 * Assembles the SQL for four product reports and judges the fetched rows afterwards. A table of
 * facts per product kind names the tables, date columns and extra columns, and the select list,
 * joins, conditions and sort order all draw on it. Table aliases tie these pieces together: C is
 * the client; the product is P, or B when the commission table A is joined in, and the pieces ask
 * UsesCommissionTables so that they agree. Age and tags are not part of the statement;
 * PassesProductDatesFilter tests them row by row.
 */
#include "reports/productdates.h"

#include <QSet>

#include "correspondence/listselection.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "reports/reportconventions.h"
#include "reports/worktable.h"
#include "shell/core/utils.h"
#include "shell/schema/catalogue.h"

namespace reports {

namespace {

QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *w : list)
        out << QString::fromLatin1(w);
    return out;
}

QList<DateKind> dateKinds(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<DateKind> out;
    for (const auto &[item, column] : list)
        out.append({QString::fromLatin1(item), QString::fromLatin1(column)});
    return out;
}

// The entries must stand in the numeric order of ProductDatesKind, since ProductKindOf uses the
// enum value as index. In each entry the first word list is what selectList adds to the fixed
// product columns, the second what the user may sort by.
QList<ProductKindInfo> makeKinds()
{
    QList<ProductKindInfo> k;
    // The number after the date kinds is the preset used when the caller's choice is out of range:
    // 1 picks IssueDate here, the other kinds fall back to their first date.
    k.append({QStringLiteral("Policy"), QStringLiteral("POLICY"), QStringLiteral("PCOMM"),
              dateKinds({{"Application", "AppDate"}, {"Issue", "IssueDate"}, {"X Date/Req. Effective", "ReqDate"}}), 1,
              AccountTypeChoice::Disabled, QStringLiteral("Policy Report"),
              words({"Cancelled", "Smoker", "AppDate", "IssueDate", "ReqDate", "PlanName", "FaceAmount", "MonthlyBenefit",
                     "Deductible", "ModalPremium", "Mode", "AnnualPremium", "CurrentValue", "AsOf"}),
              words({"AppDate", "IssueDate", "ReqDate", "PlanName", "Smoker", "ModalPremium", "Mode", "AnnualPremium",
                     "AgentName"}),
              true});
    k.append({QStringLiteral("Annuity"), QStringLiteral("ANNUITY"), QStringLiteral("ACOMM"),
              dateKinds({{"Transaction", "TxDate"}, {"Maturity", "MaturityDate"}, {"X Date", "Xdate"}}), 0,
              AccountTypeChoice::EnabledReset, QStringLiteral("Fixed Annuity Report"),
              words({"TxDate", "MaturityDate", "Xdate", "CurrentRate", "CurrentValue", "AsOf", "IRA", "IRAType"}),
              words({"TxDate", "MaturityDate", "Xdate", "CurrentValue", "AsOf", "IRAType", "AgentName"}), false});
    k.append({QStringLiteral("Stock/Fund"), QStringLiteral("STOCK"), QStringLiteral("SCOMM"),
              dateKinds({{"Transaction", "TxDate"}, {"X Date", "Xdate"}}), 0, AccountTypeChoice::EnabledReset,
              QStringLiteral("Stock/Fund Report"),
              words({"TxDate", "Xdate", "CurrentPrice", "CurrentValue", "AsOf", "IRA", "IRAType", "CUSIP", "FundCode",
                     "QSymbol", "Owner"}),
              words({"TxDate", "Xdate", "CurrentPrice", "CurrentValue", "AsOf", "IRAType", "CUSIP", "FundCode", "QSymbol",
                     "AgentName"}),
              false});
    // The empty name means there is no commission table, which makes UsesCommissionTables false
    // for this kind even when the option is on. Variable Life is the same.
    k.append({QStringLiteral("Variable Annuity"), QStringLiteral("VANN"), QString(),
              dateKinds({{"Account Open", "AcctOpen"}, {"X Date", "Xdate"}}), 0, AccountTypeChoice::Enabled,
              QStringLiteral("Variable Annuity Report"),
              words({"AcctOpen", "Xdate", "IRAType", "Annuitant", "CoAnnuitant", "ModalAmount", "Mode", "AnnualAmount"}),
              words({"AcctOpen", "Xdate", "IRAType", "Annuitant", "CoAnnuitant", "ModalAmount", "Mode", "AnnualAmount",
                     "AgentName"}),
              false});
    k.append({QStringLiteral("Variable Life"), QStringLiteral("VLIFE"), QString(),
              dateKinds({{"Issue Date", "IssueDate"}, {"X Date", "Xdate"}}), 0, AccountTypeChoice::DisabledReset,
              QStringLiteral("Variable Life Report"),
              words({"IssueDate", "IssueAge", "Xdate", "Owner", "CoOwner", "ModalAmount", "Mode", "AnnualAmount",
                     "CurrentDB"}),
              words({"IssueDate", "IssueAge", "Xdate", "Owner", "CoOwner", "ModalAmount", "Mode", "AnnualAmount",
                     "CurrentDB", "AgentName"}),
              false});
    return k;
}

const QStringList &clientSortColumns()
{
    static const QStringList columns =
        words({"Status", "SearchName", "LastName", "FirstName", "Company", "DOB", "SSN", "TaxID", "PreferredPhone",
               "Address1", "Address2", "City", "State", "ZipCode", "PlusFour", "County", "DriversLic", "Occupation",
               "Tag", "Sex", "AgentName", "EnableGroup", "ReportCompany"});
    return columns;
}

// The product table's alias in the statement.
QString productAlias(const ProductDatesOptions &o)
{
    return UsesCommissionTables(o) ? QStringLiteral("B") : QStringLiteral("P");
}

ProductDatesKind statementKind(const ProductDatesOptions &o)
{
    // The insurance plans list is a list of policies; the window refuses it for other kinds.
    return o.report == ProductDatesReport::InsurancePlans ? ProductDatesKind::Policy : o.kind;
}

// These are the kinds whose column lists name IRAType. For the others the account type condition
// is dropped even if a code is set.
bool hasAccountType(ProductDatesKind kind)
{
    return kind == ProductDatesKind::Annuity || kind == ProductDatesKind::StockFund
           || kind == ProductDatesKind::VariableAnnuity;
}

QString column(const QString &alias, const QString &name)
{
    return alias + QLatin1Char('.') + name;
}

// The select list: the product side's columns, then every LCLIENT column, each under the name the
// row is read by (a repeated name numbered, as the work tables do).
QString selectList(const ProductDatesOptions &o)
{
    const ProductKindInfo &info = ProductKindOf(statementKind(o));
    QList<WorkColumn> columns;
    const auto add = [&columns](const QString &alias, const QString &name) {
        columns.append({name, QString(), column(alias, name)});
    };
    // The order of the additions decides the names: the first of two equal names stays plain and
    // later ones are numbered. The product's Company thus keeps its name and the client's becomes
    // Company_1, which the mass-mailing transfer relies on.
    if (UsesCommissionTables(o)) {
        for (const char *name : {"ClientID", "DependentID", "SequenceNo", "Agent", "Split"})
            add(QStringLiteral("A"), QString::fromLatin1(name));
        for (const char *name : {"ClientID", "DependentID", "SequenceNo", "Company", "ProductType", "Number", "Status"})
            add(QStringLiteral("B"), QString::fromLatin1(name));
        for (const QString &name : info.columns)
            add(QStringLiteral("B"), name);
    } else {
        for (const char *name :
             {"ClientID", "DependentID", "SequenceNo", "ProductType", "Company", "Number", "Status", "AgentName"})
            add(QStringLiteral("P"), QString::fromLatin1(name));
        for (const QString &name : info.columns)
            add(QStringLiteral("P"), name);
    }
    // Coming last, the client's columns give way to the product's. DOB and Tag do not occur among
    // the product columns, so the row filter can read them by their plain names.
    columns += CatalogueColumns(QStringLiteral("LCLIENT"), QStringLiteral("C"));
    NumberRepeatedNames(columns);
    QStringList parts;
    for (const WorkColumn &c : columns)
        parts << c.expression + QStringLiteral(" AS ") + c.name;
    return parts.join(QStringLiteral(", "));
}

// Inner joins leave out a product whose client record is missing. With the commission table the
// row unit changes from product to commission record: a policy shared by two agents appears twice,
// each time with that agent's name and Split.
QString fromClause(const ProductDatesOptions &o)
{
    const ProductKindInfo &info = ProductKindOf(statementKind(o));
    if (UsesCommissionTables(o))
        return QStringLiteral("FROM %1 A INNER JOIN %2 B ON A.ClientID = B.ClientID AND A.DependentID = B.DependentID "
                              "AND A.SequenceNo = B.SequenceNo INNER JOIN LCLIENT C ON A.ClientID = C.ClientID AND "
                              "A.DependentID = C.DependentID")
            .arg(info.commissionTable, info.productTable);
    return QStringLiteral("FROM %1 P INNER JOIN LCLIENT C ON P.ClientID = C.ClientID AND P.DependentID = C.DependentID")
        .arg(info.productTable);
}

// A sort entry as the SQL names it: "C.City" and "A.Agent" stand as they are, an unprefixed
// product column gets the product's alias.
QString sortExpression(const QString &entry, const ProductDatesOptions &o)
{
    return entry.contains(QLatin1Char('.')) ? entry : column(productAlias(o), entry);
}

} // namespace

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. A value outside the list falls back to the first entry, Policy.
const ProductKindInfo &ProductKindOf(ProductDatesKind kind)
{
    static const QList<ProductKindInfo> kinds = makeKinds();
    const int at = int(kind);
    return kinds.at(at >= 0 && at < kinds.size() ? at : 0);
}

// The kind is taken as given and not through statementKind: the two differ only for the insurance
// plans list, which the first test already rules out.
bool UsesCommissionTables(const ProductDatesOptions &o)
{
    return o.report == ProductDatesReport::AgentProduction && o.useCommissionTables
           && !ProductKindOf(o.kind).commissionTable.isEmpty();
}

// Names the column as the fetched row carries it; it has to match the group expression in
// BuildSortClause, or the groups would break at the wrong rows.
QString AgentGroupField(const ProductDatesOptions &o)
{
    return UsesCommissionTables(o) ? QStringLiteral("Agent") : QStringLiteral("AgentName");
}

QString DateColumnName(const ProductDatesOptions &o)
{
    const ProductKindInfo &info = ProductKindOf(statementKind(o));
    // Policy with date kind 2 gives ReqDate; with 3 or -1 the preset applies and gives IssueDate.
    const int at = o.dateKind >= 0 && o.dateKind < info.dateKinds.size() ? o.dateKind : info.presetDateKind;
    return info.dateKinds.at(at).column;
}

QStringList ProductDatesSortFieldNames(ProductDatesReport report, ProductDatesKind kind, bool useCommissionTables)
{
    // A throwaway set of options lets the shared helpers decide alias and kind, so the names
    // offered match the statement built later from the same three values.
    ProductDatesOptions o;
    o.report = report;
    o.kind = kind;
    o.useCommissionTables = useCommissionTables;
    const bool prefixed = UsesCommissionTables(o);
    const QString a = prefixed ? QStringLiteral("A.") : QString();
    const QString b = prefixed ? QStringLiteral("B.") : QString();
    QStringList out;
    if (prefixed)
        out << QStringLiteral("A.Agent");
    for (const char *name : {"ClientID", "DependentID", "SequenceNo"})
        out << a + QString::fromLatin1(name);
    for (const char *name : {"ProductType", "Company", "Number"})
        out << b + QString::fromLatin1(name);
    for (const QString &name : ProductKindOf(statementKind(o)).sortColumns)
        out << b + name;
    for (const QString &name : clientSortColumns())
        out << QStringLiteral("C.") + name;
    return out;
}

// Adds each condition together with its bound values, so the text and `params` stay in step; only
// column names are written into the SQL itself.
QString BuildProductWhereClause(const ProductDatesOptions &o, QVariantMap &params)
{
    const QString p = productAlias(o);
    QStringList where;
    // An empty list sets no condition, so choosing no agent, company or type means all of them.
    if (!o.agents.isEmpty())
        where << QStringLiteral("(%1 IN (%2))")
                     .arg(UsesCommissionTables(o) ? QStringLiteral("A.Agent") : column(p, QStringLiteral("AgentName")),
                          BindList(QStringLiteral("Agent"), o.agents, params));
    if (!o.companies.isEmpty())
        where << QStringLiteral("(%1 IN (%2))")
                     .arg(column(p, QStringLiteral("Company")), BindList(QStringLiteral("Company"), o.companies, params));
    if (!o.productTypes.isEmpty())
        where << QStringLiteral("(%1 IN (%2))")
                     .arg(column(p, QStringLiteral("ProductType")),
                          BindList(QStringLiteral("ProductType"), o.productTypes, params));
    const QString date = column(p, DateColumnName(o));
    // A date range takes precedence over a month, and both of its ends are included. With neither
    // a range nor a month from 1 to 12 the date is not tested at all.
    if (o.fromThru) {
        where << QStringLiteral("%1 BETWEEN :FromDate AND :ThruDate").arg(date);
        params.insert(QStringLiteral("FromDate"), o.fromDate);
        params.insert(QStringLiteral("ThruDate"), o.thruDate);
    } else if (o.month >= 1 && o.month <= 12) {
        where << QStringLiteral("CAST(strftime('%m', %1) AS INTEGER) = :Month").arg(date);
        // strftime yields text such as "03", which the cast turns into 3 to compare with this
        // number; the year plays no part, so March of any year matches.
        params.insert(QStringLiteral("Month"), o.month);
    }
    if (!o.statusCode.isEmpty()) {
        where << column(p, QStringLiteral("Status")) + QStringLiteral(" = :Status");
        params.insert(QStringLiteral("Status"), o.statusCode);
    }
    if (!o.iraTypeCode.isEmpty() && hasAccountType(statementKind(o))) {
        where << column(p, QStringLiteral("IRAType")) + QStringLiteral(" = :IRAType");
        params.insert(QStringLiteral("IRAType"), o.iraTypeCode);
    }
    return where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
}

QString BuildSortClause(const ProductDatesOptions &o)
{
    const QString p = productAlias(o);
    const QString date = column(p, DateColumnName(o));
    QStringList order;
    const bool grouped = o.report == ProductDatesReport::AgentProduction;
    const QString group = UsesCommissionTables(o) ? QStringLiteral("A.Agent") : column(p, QStringLiteral("AgentName"));
    if (!o.sortFields.isEmpty()) {
        // Sort fields go into the SQL as text and cannot be bound, so each must equal an entry of
        // this list, made from the same options. One unknown name stops the whole statement with
        // an error.
        const QStringList offered = ProductDatesSortFieldNames(o.report, o.kind, o.useCommissionTables);
        // The agent production report prints one group per agent, whatever else the user sorts by.
        if (grouped)
            order << group;
        for (const QString &field : o.sortFields) {
            if (!offered.contains(field))
                throw db::Error(QStringLiteral("%1 is no sort field of this report").arg(field));
            order << sortExpression(field, o);
        }
    } else {
        // A new report needs a case here, as there is no default order and ORDER BY must have at
        // least one column.
        switch (o.report) {
        case ProductDatesReport::ProductDates:
            order << date + QStringLiteral(" DESC") << column(p, QStringLiteral("ProductType"))
                  << column(p, QStringLiteral("Company"));
            break;
        case ProductDatesReport::AgentProduction:
            order << group << date << column(p, QStringLiteral("Company"));
            break;
        case ProductDatesReport::Company:
            order << column(p, QStringLiteral("Company")) << column(p, QStringLiteral("Number")) << date;
            break;
        // PlanName can be named because statementKind turns this report into a policy statement,
        // whatever kind is set.
        case ProductDatesReport::InsurancePlans:
            order << column(p, QStringLiteral("ProductType")) << column(p, QStringLiteral("PlanName"))
                  << column(p, QStringLiteral("Company")) << date;
            break;
        }
    }
    return QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", "));
}

ProductDatesStatement BuildProductDatesStatement(const ProductDatesOptions &o)
{
    ProductDatesStatement st;
    QStringList parts {QStringLiteral("SELECT ") + selectList(o), fromClause(o)};
    if (const QString where = BuildProductWhereClause(o, st.params); !where.isEmpty())
        parts << where;
    parts << BuildSortClause(o);
    st.sql = parts.join(QLatin1Char(' '));
    return st;
}

bool PassesProductDatesFilter(db::DataSet &row, const ProductDatesFilter &f)
{
    // Both bounds must be set; a single one is ignored.
    if (f.ageFrom && f.ageThru) {
        // A person without a birth date is as old as the zero date, outside every ordinary range.
        QDate dob = row.field(QStringLiteral("DOB")).asDate();
        if (isNoDate(dob))
            dob = QDate(1899, 12, 30);
        // Both bounds belong to the range: with 30 and 40 an age of 40 passes and 41 does not.
        const int years = AgeInYears(dob);
        if (years < *f.ageFrom || years > *f.ageThru)
            return false;
    }
    // Only the first 40 characters of the tag take part in the comparison.
    return PassesTagLists(row.field(QStringLiteral("Tag")).asString().left(40), f.includeTag, f.excludeTag,
                          f.cumulativeTags);
}

} // namespace reports
