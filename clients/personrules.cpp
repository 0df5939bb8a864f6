/*
 * Fills and derives columns of client and dependent rows: starting values when a row is made,
 * codes, stamp and search name before it is stored, and the names and ages shown to users. Small
 * accessors read and write fields by name, and both post functions go through applyNameRules so
 * that the two person tables derive these columns alike. Results are written straight into the
 * dataset's current row and posting is left to the caller, so the row must already be in insert or
 * edit.
 */
#include "clients/personrules.h"

#include <QStringList>

#include "clients/personkeys.h"
#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/os/clock.h"
#include "shell/core/utils.h"

namespace {

QString text(db::DataSet &ds, const QString &field)
{
    return ds.field(field).asString();
}

bool flag(db::DataSet &ds, const QString &field)
{
    // A null flag counts as false, so a row whose column was never set behaves like one with it
    // switched off.
    const db::Field f = ds.field(field);
    return !f.isNull() && f.asBoolean();
}

void setText(db::DataSet &ds, const QString &field, const QString &value)
{
    ds.field(field).setString(value);
}

// Copies a column as it stands, an empty value staying empty.
void copyField(db::DataSet &from, db::DataSet &to, const QString &field)
{
    to.field(field).setValue(from.field(field).value());
}

// The match is exact, including case: "Home" passes, "home" does not. ApplyPreferredPhone relies
// on this check before it uses a stored value as a field name.
bool isTelephoneColumn(const QString &name)
{
    for (const char *column : TelephoneColumns)
        if (name == QLatin1String(column))
            return true;
    return false;
}

// The codes, the stamp and the search name that both person tables get on every post.
void applyNameRules(db::DataSet &person, bool groupRule)
{
    const QString last = text(person, CLIENT::LastName);
    const QString company = text(person, CLIENT::Company);
    setText(person, CLIENT::NameMetaCode, SoundexCode(last));
    setText(person, CLIENT::CompanyMetaCode, SoundexCode(company));
    // This must run before the post, while the state is still Insert; a later edit leaves the
    // stamp alone.
    if (person.state() == db::DataSet::State::Insert)
        person.field(CLIENT::LastChanged).setDateTime(os::now());
    // The name is rebuilt from the current columns on each call, so text put into SearchName by
    // other means is overwritten.
    setText(person, CLIENT::SearchName,
            PersonSearchName(last, text(person, CLIENT::FirstName), text(person, CLIENT::MI), company,
                             groupRule && flag(person, CLIENT::EnableGroup)));
}

} // namespace

QString LastFirstMI(const QString &lastName, const QString &firstName, const QString &mi)
{
    return lastName + QLatin1Char(' ') + firstName + QLatin1Char(' ') + mi;
}

QString PersonSearchName(const QString &lastName, const QString &firstName, const QString &mi,
                         const QString &company, bool group)
{
    // With last name Smith, first name Ann, no initial and company Mill, a group gives "Mill" and
    // anyone else "Smith Ann ", the last blank standing for the empty initial.
    if (group)
        return company.isEmpty() ? LastFirstMI(lastName, firstName, mi) : company;
    return lastName.isEmpty() ? company : LastFirstMI(lastName, firstName, mi);
}

QString PersonNameText(const QString &lastName, const QString &firstName, const QString &mi,
                       const QString &company, bool reportCompany)
{
    if (reportCompany)
        return company;
    QStringList parts;
    for (const QString &part : {firstName, mi, lastName})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QLatin1Char(' '));
}

QString PersonNameText(db::DataSet &person)
{
    return PersonNameText(text(person, CLIENT::LastName), text(person, CLIENT::FirstName), text(person, CLIENT::MI),
                          text(person, CLIENT::Company), flag(person, CLIENT::ReportCompany));
}

void ApplyPreferredPhone(db::DataSet &person)
{
    QString name = text(person, CLIENT::PreferredPhoneName);
    // The default is written back to the row, not just used here, so that the name and the number
    // stay a pair.
    if (name.isEmpty()) {
        name = QString::fromLatin1(DefaultPreferredPhoneName);
        setText(person, CLIENT::PreferredPhoneName, name);
    }
    if (isTelephoneColumn(name))
        setText(person, CLIENT::PreferredPhone, person.field(name).asString());
}

void SetNewClientDefaults(db::DataSet &client)
{
    // A client row is always dependent 0; rows that never pass the Save button (the client
    // import) would otherwise be stored, and mirrored, without a whole person key.
    client.field(CLIENT::DependentID).setInteger(0);
    setText(client, CLIENT::PreferredPhoneName, QString::fromLatin1(DefaultPreferredPhoneName));
    client.field(CLIENT::ReportCompany).setBoolean(false);
    client.field(CLIENT::EnableGroup).setBoolean(false);
    client.field(CLIENT::PrintAltAddress).setBoolean(false);
    setText(client, CLIENT::Sex, QStringLiteral("M"));
    setText(client, CLIENT::Status, QStringLiteral("A"));
}

void SetNewDependentDefaults(db::DataSet &client, db::DataSet &depend, const std::function<bool()> &copyAddress)
{
    bool withAddress = true;
    if (flag(client, CLIENT::EnableGroup)) {
        // The number goes into both Office and PreferredPhone, with the column's name beside them,
        // so a later ApplyPreferredPhone arrives at the same value.
        setText(depend, CLIENT::PreferredPhone, text(client, CLIENT::Office));
        setText(depend, CLIENT::Office, text(client, CLIENT::Office));
        setText(depend, CLIENT::PreferredPhoneName, CLIENT::Office);
        copyField(client, depend, CLIENT::Fax);
        copyField(client, depend, CLIENT::Company);
        // An unset callback counts as a no, and the address columns then stay untouched.
        withAddress = copyAddress && copyAddress();
    } else {
        setText(depend, CLIENT::PreferredPhone, text(client, CLIENT::Home));
        setText(depend, CLIENT::Home, text(client, CLIENT::Home));
        setText(depend, CLIENT::PreferredPhoneName, CLIENT::Home);
        copyField(client, depend, CLIENT::Fax);
        copyField(client, depend, CLIENT::LastName);
    }
    if (withAddress)
        for (const QString &field : {CLIENT::Address1, CLIENT::Address2, CLIENT::City, CLIENT::State, CLIENT::ZipCode, CLIENT::PlusFour})
            copyField(client, depend, field);
    depend.field(CLIENT::ReportCompany).setBoolean(false);
    setText(depend, CLIENT::Sex, QStringLiteral("M"));
    setText(depend, CLIENT::Status, QStringLiteral("A"));
    setText(depend, DEPEND::Profile, QStringLiteral("None"));
    depend.field(CLIENT::EnableGroup).setBoolean(false);
}

void ApplyClientPostRules(db::DataSet &client)
{
    applyNameRules(client, true);
}

void ApplyDependentPostRules(db::DataSet &depend)
{
    // Running this at each post carries a changed number over to PreferredPhone.
    // ApplyClientPostRules has no such step, so for a client row the caller makes this call
    // itself.
    ApplyPreferredPhone(depend);
    applyNameRules(depend, false);
}

QString AgeText(double years)
{
    // Two fixed decimals guarantee a point, which stops the loop from eating zeros of the whole
    // part: 30.00 becomes "30." and then "30", while 30.50 becomes "30.5".
    QString text = QString::number(RoundDecimals(2, years), 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

double AgeOf(const QDate &dob)
{
    return dob.isValid() ? YearsBetween(dob, os::today()) : 0;
}
