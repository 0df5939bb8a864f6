/*
 * Decides which persons appear in a client list and supplies the texts shown for each.
 * BuildClientListStatement turns the options into one SELECT with its parameters; the caller runs
 * it and puts each row through PassesClientListFilter, which handles what the SQL leaves out.
 * HasActiveProduct can serve as the product test passed to that filter. The text functions read
 * the current row of the data set without moving it, so the caller must position it first.
 */
#include "reports/clientlist.h"

#include <QCoreApplication>

#include "correspondence/listselection.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "reports/reportconventions.h"
#include "reports/worktable.h"
#include "shell/core/utils.h"
#include "shell/schema/catalogue.h"

namespace reports {

namespace {

const QString kTable = QStringLiteral("LCLIENT");

// strftime yields two-digit text such as '03'; the cast makes it the number 3, which can be
// compared with the bound month and sorts as a number. A NULL date gives NULL and therefore fails
// each comparison.
QString monthOf(const QString &column)
{
    return QStringLiteral("CAST(strftime('%m', %1) AS INTEGER)").arg(column);
}

QString dayOf(const QString &column)
{
    return QStringLiteral("CAST(strftime('%d', %1) AS INTEGER)").arg(column);
}

// Must name the same styles for which ClientListDateField returns a column, since the row filter
// uses both together.
bool isDated(ClientListStyle style)
{
    return style == ClientListStyle::Birthdate || style == ClientListStyle::Anniversary;
}

// Each product kind with the date that shows it was really placed.
struct ProductKind
{
    const char *table;
    const char *dateColumn;
};
// These names are placed in the SQL as text, because table and column names cannot be bound as
// parameters; they must come from constants like these.
constexpr ProductKind kProductKinds[] = {
    {"POLICY", "IssueDate"}, {"ANNUITY", "TxDate"}, {"STOCK", "TxDate"}, {"VANN", "AcctOpen"}, {"VLIFE", "IssueDate"},
};

} // namespace

QString ClientListDateField(ClientListStyle style)
{
    switch (style) {
    case ClientListStyle::Birthdate:
        return QStringLiteral("DOB");
    case ClientListStyle::Anniversary:
        return QStringLiteral("Anniversary");
    default:
        return {};
    }
}

QStringList ClientListSortFieldNames()
{
    QStringList names;
    // If the table definition is not found the list is empty, and BuildClientListStatement then
    // rejects any sort field.
    if (const db::TableDef *def = schema::findTable(schema::DatabaseId::ClientData, kTable))
        for (const db::ColumnDef &c : def->columns)
            names << c.name;
    return names;
}

ClientListStatement BuildClientListStatement(const ClientListOptions &o)
{
    // Conditions and sort columns are collected in lists and joined at the end. The status
    // condition is always present, so the WHERE clause is never empty.
    ClientListStatement st;
    QStringList where;
    where << QStringLiteral("Status = :Status");
    st.params.insert(QStringLiteral("Status"), o.inactive ? QStringLiteral("I") : QStringLiteral("A"));
    if (o.excludeDependents)
        where << QStringLiteral("DependentID = 0");
    // A company of blanks is no company: the list would print an empty name for it.
    if (o.companiesOnly)
        where << QStringLiteral("Company IS NOT NULL AND TRIM(Company) <> ''");
    if (o.groupOnly)
        where << QStringLiteral("EnableGroup = 1");
    const QString dateField = ClientListDateField(o.style);
    if (!dateField.isEmpty()) {
        // Month 3 asks for exactly March. Anything outside 1 to 12, such as 0, asks for a month
        // above 0, which takes the whole year but still drops persons without a date.
        if (o.month >= 1 && o.month <= 12) {
            where << monthOf(dateField) + QStringLiteral(" = :Month");
            st.params.insert(QStringLiteral("Month"), o.month);
        } else {
            where << monthOf(dateField) + QStringLiteral(" > 0");
        }
    }
    if (!o.agents.isEmpty())
        where << QStringLiteral("AgentName IN (%1)").arg(BindList(QStringLiteral("Agent"), o.agents, st.params));

    QStringList order;
    const QStringList known = ClientListSortFieldNames();
    // Each name must match a column exactly, including case. What enters the SQL is the schema's
    // own spelling, quoted; the caller's text goes no further than the error message.
    for (const QString &field : o.sortFields) {
        const qsizetype at = known.indexOf(field, 0);
        if (at < 0)
            throw db::Error(QStringLiteral("%1 is no column of %2").arg(field, kTable));
        order << db::quoteIdentifier(known.at(at));
    }
    // Month and day without the year give calendar order: 5 March 1980 comes before 20 March 1950.
    // Sort fields chosen by the user replace this order entirely.
    if (order.isEmpty() && o.style == ClientListStyle::Birthdate)
        order = {QStringLiteral("BM"), QStringLiteral("BD"), QStringLiteral("SearchName")};
    if (order.isEmpty() && o.style == ClientListStyle::Anniversary)
        order = {QStringLiteral("AM"), QStringLiteral("AD"), QStringLiteral("SearchName")};

    // The four aliases are selected for every style, so the default orders can refer to them. The
    // places are filled in a single arg call, so inserted text is not searched for place markers
    // again.
    st.sql = QStringLiteral("SELECT *, %1 AS BM, %2 AS BD, %3 AS AM, %4 AS AD FROM LCLIENT WHERE %5")
                 .arg(monthOf(QStringLiteral("DOB")), dayOf(QStringLiteral("DOB")),
                      monthOf(QStringLiteral("Anniversary")), dayOf(QStringLiteral("Anniversary")),
                      where.join(QStringLiteral(" AND ")));
    // A plain list without sort fields gets no ORDER BY, and its row order is then up to the
    // database.
    if (!order.isEmpty())
        st.sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return st;
}

bool HasActiveProduct(db::Database &clientData, int clientId, int dependentId)
{
    // Stops at the first product that qualifies; a person with none costs one query for each of
    // the five tables.
    for (const ProductKind &kind : kProductKinds) {
        db::Query q(clientData, QStringLiteral("SELECT Status, %1 FROM %2 WHERE ClientID = :C AND DependentID = :D")
                                    .arg(QString::fromLatin1(kind.dateColumn), QString::fromLatin1(kind.table)));
        q.setParams({{QStringLiteral("C"), clientId}, {QStringLiteral("D"), dependentId}});
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            // Fields 0 and 1 follow the order of the SELECT above. Testing the date here lets
            // isNoDate decide what counts as missing.
            if (q.field(0).asString() == QLatin1String("A") && !isNoDate(q.field(1).asDate()))
                return true;
        }
        // A household with many products must not freeze the window.
        QCoreApplication::processEvents();
    }
    return false;
}

bool PassesClientListFilter(db::DataSet &row, const ClientListOptions &o, const ActiveProductTest &hasActiveProduct)
{
    // Runs only when asked for, so the caller may pass an empty function if insuredOnly is off.
    if (o.insuredOnly
        && !hasActiveProduct(row.field(QStringLiteral("ClientID")).asInteger(),
                             row.field(QStringLiteral("DependentID")).asInteger()))
        return false;
    const QString dateField = ClientListDateField(o.style);
    const QDate date = dateField.isEmpty() ? QDate() : row.field(dateField).asDate();
    // Both ends are inclusive: 30 to 40 keeps 30 and 40. For the anniversary style the years are
    // counted from the wedding date. A missing date needs no check here, as the last line rejects
    // such a row anyway.
    if (isDated(o.style) && o.ageFrom && o.ageThru) {
        const int years = AgeInYears(date);
        if (years < *o.ageFrom || years > *o.ageThru)
            return false;
    }
    if (!PassesTagLists(row.field(QStringLiteral("Tag")).asString(), o.includeTag, o.excludeTag, o.cumulativeTags))
        return false;
    return !isDated(o.style) || !isNoDate(date);
}

namespace {

QString text(db::DataSet &row, const char *field)
{
    return row.field(QString::fromLatin1(field)).asString();
}

// Street lines and city line both ask this function, so a label cannot combine the street of one
// address with the city of the other.
bool usesAlternateAddress(db::DataSet &row)
{
    return row.field(QStringLiteral("DependentID")).asInteger() == 0
           && row.field(QStringLiteral("PrintAltAddress")).asBoolean();
}

} // namespace

QString ClientListName(db::DataSet &row, bool useTitles)
{
    QStringList parts;
    for (const char *field : {"FirstName", "MI", "LastName"})
        if (const QString part = text(row, field); !part.isEmpty())
            parts << part;
    // The cut applies to the name alone. A title is put in front afterwards, so "Dr." before a
    // 60-character name gives 64 characters.
    const QString name = parts.join(QLatin1Char(' ')).left(60);
    const QString title = text(row, "Title");
    return useTitles && !title.isEmpty() ? title + QLatin1Char(' ') + name : name;
}

QStringList ClientListAddressLines(db::DataSet &row)
{
    const bool alternate = usesAlternateAddress(row);
    QStringList lines;
    // Empty lines are dropped and later ones move up: with a blank Address1 the first entry is
    // Address2, so callers must not equate position with field.
    for (const char *field : {alternate ? "Aaddress1" : "Address1", alternate ? "Aaddress2" : "Address2"})
        if (const QString line = text(row, field); !line.isEmpty())
            lines << line;
    return lines;
}

QString ClientListCityLine(db::DataSet &row)
{
    const bool alternate = usesAlternateAddress(row);
    // The separating spaces stay even when parts are blank, so the result is never an empty string
    // and cannot be used to detect a missing address.
    QString line = QStringLiteral("%1  %2  %3")
                       .arg(text(row, alternate ? "Acity" : "City"), text(row, alternate ? "Astate" : "State"),
                            text(row, alternate ? "AzipCode" : "ZipCode"));
    if (const QString four = text(row, alternate ? "AplusFour" : "PlusFour"); !four.isEmpty())
        line += QLatin1Char('-') + four;
    return line;
}

QString ClientListPreferredPhone(db::DataSet &row)
{
    const QString number = text(row, "PreferredPhone");
    if (number.isEmpty())
        return {};
    return text(row, "PreferredPhoneName").left(1) + QLatin1Char(' ') + number;
}

QStringList ClientListLabelLines(db::DataSet &row, const ClientListOptions &o)
{
    // A label has two to five lines: one or two for name and company, none to two for the street,
    // and one for the city.
    QStringList lines;
    const QString company = text(row, "Company");
    if (o.companiesOnly) {
        lines << company;
    } else {
        lines << ClientListName(row, o.useTitles);
        if (row.field(QStringLiteral("ReportCompany")).asBoolean() && !company.isEmpty())
            lines << company;
    }
    lines << ClientListAddressLines(row) << ClientListCityLine(row);
    return lines;
}

} // namespace reports
