/*
 * Chooses the records of a mass-mailing list in two passes and builds the texts that prints take
 * from a record. BuildListStatement writes the SELECT with what the database can decide;
 * SelectedRecords then walks the opened result and puts each row to PassesListRecordFilter. Both
 * need the same ListSelection, because a tag range is only partly in the statement and an age
 * range not at all. Age bounds should go through ListAgeBoundsProblem before the second pass,
 * which replaces unreadable ones without a word.
 */
#include "correspondence/listselection.h"

#include <optional>

#include "fieldnames/massmail.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "shell/core/utils.h"

namespace {

// The columns read in customer mode, donation columns among them.
const QStringList &customerColumns()
{
    static const QStringList columns = {
        "ClientID", "LastName",    "FirstName", "MI",    "Company",   "Address1",       "Address2",
        "City",     "State",       "ZipCode",   "PlusFour", "PhoneHome", "PhoneOffice",  "PhoneFax",
        "Email",    "DOB",         "SSN",       "Tag",   "Greeting",  "Title",          "LastPaidAmount",
        "Year2005pd", "Year2006pd", "Year2007pd", "Year2008pd", "Comments", "AppIssDate"};
    return columns;
}

// The column a text range compares.
QString rangeColumn(ListRange range)
{
    // Only the four text ranges have a column here; BuildListStatement calls this for no others.
    switch (range) {
    case ListRange::LastName:
        return MassMailList::LastName;
    case ListRange::City:
        return MassMailList::City;
    case ListRange::State:
        return MassMailList::State;
    case ListRange::ZipCode:
        return MassMailList::ZipCode;
    default:
        return {};
    }
}

// A whole number as typed (blanks around it allowed); nullopt when it is none.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // The whole text must be a number that fits an int: " 12 " gives 12, while an empty text,
    // "12.5" and "3000000000" give nullopt.
    const int value = TrimStr(text).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The tags of a filter text; a text of blanks names none.
bool noTags(const QString &text)
{
    return text.trimmed().isEmpty() || CommaTextToList(text).isEmpty();
}

QString text(db::DataSet &row, const QString &field)
{
    const int i = row.fieldIndex(field);
    return i < 0 ? QString() : row.field(i).asString();
}

QString withPlusFour(const QString &zip, const QString &plusFour)
{
    // "10001" and "0042" give "10001-0042"; without a second part no hyphen is left hanging.
    return plusFour.isEmpty() ? zip : zip + QLatin1Char('-') + plusFour;
}

} // namespace

const QStringList &ListRangeNames()
{
    // The order must stay that of ListRange, whose values run from None = 0 to Age = 7, so that a
    // position in this list is also the range's value.
    static const QStringList names = {"No Range", "Record ID", "Last Name", "City", "State", "Zip Code", "Tag", "Age"};
    return names;
}

ListStatement BuildListStatement(db::Database &dbMM, const ListSelection &s)
{
    ListStatement st;
    // A table name cannot be bound as a parameter, so it is checked against the database and
    // quoted before it enters the text.
    const QString table = db::quoteIdentifier(dbMM.checkedTableName(s.listName));
    QString columns = QStringLiteral("*");
    if (s.customerMode) {
        QStringList quoted;
        for (const QString &c : customerColumns())
            quoted << db::quoteIdentifier(dbMM.checkedColumnName(s.listName, c));
        columns = quoted.join(QStringLiteral(", "));
    }
    st.sql = QStringLiteral("SELECT %1 FROM %2").arg(columns, table);

    QString where;
    switch (s.range) {
    case ListRange::RecordID: {
        const std::optional<int> from = wholeNumber(s.from);
        const std::optional<int> thru = wholeNumber(s.thru);
        if (!from || !thru) {
            // `where` stays empty, so the statement returns the whole list; the caller learns of
            // it only through this flag.
            st.rangeDropped = true;
            break;
        }
        where = QStringLiteral("ClientID BETWEEN :RangeFrom AND :RangeThru");
        st.params.insert(QStringLiteral("RangeFrom"), *from);
        st.params.insert(QStringLiteral("RangeThru"), *thru);
        break;
    }
    // Both ends are included, and a longer text sorts after its own beginning: from "A" to "M"
    // keeps "Adams" and "m" but not "Miller".
    case ListRange::LastName:
    case ListRange::City:
    case ListRange::State:
    case ListRange::ZipCode:
        // A column without a value is compared as empty text; letters compare without regard to
        // case, as the list's own orders do.
        where = QStringLiteral("COALESCE(%1, '') COLLATE NOCASE BETWEEN :RangeFrom AND :RangeThru")
                    .arg(db::quoteIdentifier(rangeColumn(s.range)));
        st.params.insert(QStringLiteral("RangeFrom"), TrimStr(s.from));
        st.params.insert(QStringLiteral("RangeThru"), TrimStr(s.thru));
        break;
    // Only drops rows without tags. The typed include and exclude lists are compared later, row by
    // row, in PassesTagLists.
    case ListRange::Tag:
        where = QStringLiteral("Tag IS NOT NULL AND Tag <> ''");
        // The donation condition depends on customer mode because Year2006pd is among the columns
        // read there. A null amount fails "> 0" and is named in the other condition, so it counts
        // as no donation.
        if (s.customerMode && s.donors == DonorChoice::PriorDonators)
            where += QStringLiteral(" AND Year2006pd > 0");
        else if (s.customerMode && s.donors == DonorChoice::ZeroDonators)
            where += QStringLiteral(" AND (Year2006pd = 0 OR Year2006pd IS NULL)");
        break;
    // Neither adds a condition; for Age, PassesListRecordFilter works out each row's age.
    case ListRange::None:
    case ListRange::Age:
        break;
    }
    if (!where.isEmpty())
        st.sql += QStringLiteral(" WHERE ") + where;

    // Text sorts without regard to letter case, as the list's own orders do.
    QStringList order;
    for (const QString &field : s.sortFields)
        order << db::quoteIdentifier(dbMM.checkedColumnName(s.listName, field)) + QStringLiteral(" COLLATE NOCASE");
    // Without sort fields there is no ORDER BY, and SQL then promises no particular order.
    if (!order.isEmpty())
        st.sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return st;
}

QString ListAgeBoundsProblem(const ListSelection &s)
{
    if (s.range != ListRange::Age)
        return {};
    // The lower bound is tried first, so when both are unreadable the message names that one.
    for (const QString &bound : {s.from, s.thru})
        if (!wholeNumber(bound))
            return QStringLiteral("'%1' is not a valid integer value").arg(TrimStr(bound));
    return {};
}

bool PassesTagLists(const QString &tags, const QString &include, const QString &exclude, bool cumulative)
{
    // The tag column holds 40 characters; what is typed beyond them can never match.
    const QString held = tags.left(40);
    // `cumulative` switches both lists at once. For tags "A,B", include "A,C" passes only when
    // cumulative, since C is missing; exclude "B,C" rejects only when cumulative, since one match
    // is then enough.
    const auto among = [&](const QString &wanted) {
        return cumulative ? AnyInCommaList(wanted, held) : AllInCommaList(wanted, held);
    };
    if (!noTags(include.left(40)) && !among(include.left(40)))
        return false;
    return noTags(exclude.left(40)) || !among(exclude.left(40));
}

bool PassesListRecordFilter(db::DataSet &row, const ListSelection &s)
{
    if (s.range == ListRange::Tag) {
        return PassesTagLists(text(row, MassMailList::Tag), s.from, s.thru, s.cumulativeTags);
    }
    if (s.range == ListRange::Age) {
        // A record without a birth date is aged from the empty date.
        QDate dob = row.field(MassMailList::DOB).asDate();
        // Counted from this date the age is well above 100, so a record without a birth date stays
        // out of a range such as 20 to 65.
        if (!dob.isValid())
            dob = QDate(1899, 12, 30);
        const int age = AgeInYears(dob);
        // Both bounds are included. An unreadable lower bound counts as 0 and an unreadable upper
        // one as -1, which no age of 0 or more can meet.
        return age >= wholeNumber(s.from).value_or(0) && age <= wholeNumber(s.thru).value_or(-1);
    }
    return true;
}

// Leaves `rows` behind its last record, so a caller has to move to a record before reading one.
// The numbers belong to this opened result in its present order.
QList<qint64> SelectedRecords(db::DataSet &rows, const ListSelection &s)
{
    QList<qint64> out;
    rows.disableControls();
    for (rows.first(); !rows.eof(); rows.next())
        if (PassesListRecordFilter(rows, s))
            out << rows.recNo();
    rows.enableControls();
    return out;
}

QString ListRecordName(db::DataSet &row)
{
    const QString first = text(row, MassMailList::FirstName);
    const QString mi = text(row, MassMailList::MI);
    const QString last = text(row, MassMailList::LastName);
    // The blanks stay when a part is empty: no first name gives " Smith", and a record without any
    // name gives a single blank, not an empty text.
    return mi.isEmpty() ? first + QLatin1Char(' ') + last : first + QLatin1Char(' ') + mi + QLatin1Char(' ') + last;
}

QString ListReportCityLine(db::DataSet &row)
{
    // The comma and blanks are fixed, so they are printed even when city, state or zip is empty.
    return QStringLiteral("%1, %2 %3").arg(text(row, MassMailList::City), text(row, MassMailList::State),
                                           withPlusFour(text(row, MassMailList::ZipCode), text(row, MassMailList::PlusFour)));
}

QStringList ListAddressLines(db::DataSet &row)
{
    QString name = ListRecordName(row);
    const QString title = text(row, MassMailList::Title);
    if (!title.isEmpty())
        name = title + QLatin1Char(' ') + name;
    // The cut comes after the title is added, so a long title takes room from the name.
    QStringList lines = {name.left(60)};
    // Empty fields are skipped, not left as gaps, so the result has between two and five lines.
    for (const QString &field : {MassMailList::Company, MassMailList::Address1, MassMailList::Address2}) {
        const QString value = text(row, field);
        if (!value.isEmpty())
            lines << value;
    }
    lines << QStringLiteral("%1, %2  %3").arg(text(row, MassMailList::City), text(row, MassMailList::State),
                                               withPlusFour(text(row, MassMailList::ZipCode), text(row, MassMailList::PlusFour)));
    return lines;
}
