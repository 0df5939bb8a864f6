/*
 * Turns a merge field, given by number and name, into text for the current record of a dataset.
 * MergeFieldTextOf makes the choice: number 1 goes to the address block, a number past 36 formats
 * the present time, and the rest read the column of that name. Column reads go through
 * displayText, boolOf and intOf, which turn a missing or null column into an empty text, false or
 * 0. The code reads whatever row the dataset stands on, so the caller must position it first.
 */
#include "clients/mergefields.h"

#include <exception>

#include <QLocale>

#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "shell/core/utils.h"

namespace {

constexpr int AddressLineWidth = 80;

// The text of a column as a window shows it; empty when the row has no such column.
QString displayText(db::DataSet &row, const QString &column)
{
    try {
        // An empty dataset is turned away only when it is not being edited: a first record still
        // being typed in has values to show.
        if (!row.isActive() || (row.isEmpty() && !row.isEditing()))
            return {};
        db::Field f = row.findField(column);
        if (!f.isValid() || f.isNull())
            return {};
        const QLocale locale;
        switch (f.type()) {
        case db::FieldType::Date:
            return os::shortDateText(f.asDate(), locale);
        case db::FieldType::Time:
            // A time alone has no date, so a fixed one is joined to it to make the QDateTime the
            // formatter takes.
            return os::formatDateTime(QStringLiteral("tt"), QDateTime(QDate(2000, 1, 1), f.asTime()), locale);
        case db::FieldType::DateTime:
            return os::formatDateTime(QStringLiteral("c"), f.asDateTime(), locale);
        case db::FieldType::Boolean:
            return f.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::AutoInc:
            return QString::number(f.asLargeInt());
        case db::FieldType::Float:
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads as 0.3, not
            // 0.30000000000000004.
            return QString::number(f.asFloat(), 'g', 15);
        case db::FieldType::Currency:
            return f.asCurrency().format(2, false);
        case db::FieldType::Blob:
            return {};
        default:
            return f.asString();
        }
    } catch (const std::exception &) {
        return {};
    }
}

// A missing, null or unreadable column counts as false, so a row without a flag column behaves as
// if the flag were off.
bool boolOf(db::DataSet &row, const QString &column)
{
    try {
        db::Field f = row.findField(column);
        return f.isValid() && !f.isNull() && f.asBoolean();
    } catch (const std::exception &) {
        return false;
    }
}

// Falls back to 0, which addressBlock relies on: a row with no DependentID column passes its "less
// than 1" test.
int intOf(db::DataSet &row, const QString &column)
{
    try {
        db::Field f = row.findField(column);
        return f.isValid() && !f.isNull() ? f.asInteger() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// The two points where the blocks of a person row and a list row differ.
struct AddressRules
{
    bool companyNeedsReportFlag;
    bool alternateAddressAllowed;
};

// Adds lines from top to bottom: name, company, two address lines, city line. An empty part adds
// no line, except that the city line is added without a test.
QString addressBlock(db::DataSet &row, const AddressRules &rules)
{
    if (!row.isActive() || (row.isEmpty() && !row.isEditing()))
        return {};
    QStringList lines;
    const QString first = displayText(row, QStringLiteral("FirstName"));
    const QString mi = displayText(row, QStringLiteral("MI"));
    const QString last = displayText(row, QStringLiteral("LastName"));
    // The arg() with several texts fills the places in one pass, so a "%1" inside a name stays as
    // typed.
    QString name = mi.isEmpty() ? QStringLiteral("%1 %2").arg(first, last) : QStringLiteral("%1 %2 %3").arg(first, mi, last);
    // Cut first, then trimmed: blanks inside the first 80 characters go with the trimming.
    name = TrimStr(name.left(AddressLineWidth));
    if (!name.isEmpty()) {
        const QString title = displayText(row, QStringLiteral("Title"));
        // The title goes in front after the first cut, so the line is cut again: "Dr" and a blank
        // before an 80-character name make 83, and the name loses its last 3.
        if (!title.isEmpty())
            name = (title + u' ' + name).left(AddressLineWidth);
        lines << name;
    }
    const QString company = displayText(row, QStringLiteral("Company"));
    if (!company.isEmpty() && (!rules.companyNeedsReportFlag || boolOf(row, QStringLiteral("ReportCompany"))))
        lines << company;
    // A row with DependentID 1 or more keeps the regular address even when PrintAltAddress is set.
    const bool alternate = rules.alternateAddressAllowed && intOf(row, QStringLiteral("DependentID")) < 1
                           && boolOf(row, QStringLiteral("PrintAltAddress"));
    // One choice serves all address parts, so regular and alternate columns are not mixed, and an
    // empty alternate column is not filled from the regular one.
    auto col = [&](const char *regular, const char *alt) { return displayText(row, alternate ? QString::fromLatin1(alt) : QString::fromLatin1(regular)); };
    const QString address1 = col("Address1", "Aaddress1");
    const QString address2 = col("Address2", "Aaddress2");
    if (!address1.isEmpty())
        lines << address1;
    if (!address2.isEmpty())
        lines << address2;
    const QString city = col("City", "Acity");
    const QString state = col("State", "Astate");
    const QString zip = col("ZipCode", "AzipCode");
    const QString plusFour = col("PlusFour", "AplusFour");
    // With PlusFour the line ends like "62704-1234"; without it the hyphen goes too.
    const QString lastLine = plusFour.isEmpty() ? QStringLiteral("%1, %2  %3").arg(city, state, zip)
                                                : QStringLiteral("%1, %2  %3-%4").arg(city, state, zip, plusFour);
    lines << lastLine.left(AddressLineWidth);
    return lines.join(u'\r');
}

} // namespace

// The order is a contract: a new name in the middle would shift the numbers after it and break the
// limit of 36 in MergeFieldTextOf.
const QStringList &MergeFieldNames()
{
    static const QStringList names = {
        "AutoAddress", "FirstName", "LastName", "MI", "Greeting", "Title", "Company", "Address1", "Address2", "City",
        "State", "ZipCode", "PlusFour", "Aaddress1", "Aaddress2", "Acity", "Astate", "AzipCode", "AplusFour",
        "PreferredPhone", "Home", "Office", "OfficeExt", "Fax", "Cellular", "Pager", "DOB", "SSN", "Anniversary",
        "Occupation", "Sex", "Height", "Weight", "Tag", "AgentName", "CustomerNo",
        // 37 to 69: date/time patterns.
        "m/d/yyyy", "mm/dd/yyyy", "mmm d, yyyy", "mmmm d, yyyy", "h:nam/pm", "h:na/p\t", "h:nnam/pm", "h:nna/p",
        "hh:nnam/pm", "hh:nna/p", "h:nnampm", "hh:nnampm", "c", "h", "hh", "n", "nn", "s", "ss", "t", "tt", "d", "dd",
        "ddd", "dddd", "ddddd", "dddddd", "m", "mm", "mmm", "mmmm", "yy", "yyyy",
    };
    return names;
}

QString PersonAddressBlock(db::DataSet &row)
{
    return addressBlock(row, AddressRules{true, true});
}

QString ListRowAddressBlock(db::DataSet &row)
{
    return addressBlock(row, AddressRules{false, false});
}

// The number is tested before the source, so date patterns work for msNoPerson too, while its
// other fields come out empty.
QString MergeFieldTextOf(db::DataSet &row, int MergeSource, int FieldNumber, const QString &FieldName)
{
    if (FieldNumber == 1) {
        switch (MergeSource) {
        case msPersonRow: return PersonAddressBlock(row);
        case msListRow: return ListRowAddressBlock(row);
        default: return {};
        }
    }
    // Compared as an unsigned 16-bit number: any number past the data fields is a pattern.
    if (quint16(FieldNumber) > 36)
        return os::formatDateTime(FieldName, os::now());
    switch (MergeSource) {
    case msPersonRow:
        return displayText(row, FieldName);
    case msListRow:
        // A list row keeps its telephone numbers under "Phone" + the name.
        if (FieldName == QLatin1String("Home") || FieldName == QLatin1String("Office") || FieldName == QLatin1String("Fax"))
            return displayText(row, QStringLiteral("Phone") + FieldName);
        return displayText(row, FieldName);
    default:
        return {};
    }
}

QString GetMergeFieldText(db::Table &table, QObject *, int MergeSource, int FieldNumber, const QString &FieldName)
{
    return MergeFieldTextOf(table, MergeSource, FieldNumber, FieldName);
}

QString GetMergeFieldTextFromQuery(db::Query &query, QObject *, int MergeSource, int FieldNumber, const QString &FieldName)
{
    return MergeFieldTextOf(query, MergeSource, FieldNumber, FieldName);
}

QString BuildMergeAddressBlock(db::Table &table)
{
    return PersonAddressBlock(table);
}

QString BuildMergeAddressBlockFromQuery(db::Query &query)
{
    return ListRowAddressBlock(query);
}

// The handler holds a reference to the row and reads it when called, so it follows the dataset
// from record to record. The dataset must outlive the handler.
wp::MergeTextHandler MergeTextHandlerFor(db::DataSet &row, int MergeSource)
{
    return [&row, MergeSource](const wp::MergeField &field) {
        return MergeFieldTextOf(row, MergeSource, field.number, field.name);
    };
}
