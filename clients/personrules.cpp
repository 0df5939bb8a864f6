#include "clients/personrules.h"

#include <QStringList>

#include "clients/personkeys.h"
#include "platform/db/dataset.h"
#include "platform/os/clock.h"

namespace {

QString text(db::DataSet &ds, const char *field)
{
    return ds.field(QString::fromLatin1(field)).asString();
}

bool flag(db::DataSet &ds, const char *field)
{
    const db::Field f = ds.field(QString::fromLatin1(field));
    return !f.isNull() && f.asBoolean();
}

void setText(db::DataSet &ds, const char *field, const QString &value)
{
    ds.field(QString::fromLatin1(field)).setString(value);
}

// Copies a column as it stands, an empty value staying empty.
void copyField(db::DataSet &from, db::DataSet &to, const char *field)
{
    const QString name = QString::fromLatin1(field);
    to.field(name).setValue(from.field(name).value());
}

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
    const QString last = text(person, "LastName");
    const QString company = text(person, "Company");
    setText(person, "NameMetaCode", SoundexCode(last));
    setText(person, "CompanyMetaCode", SoundexCode(company));
    if (person.state() == db::DataSet::State::Insert)
        person.field(QStringLiteral("LastChanged")).setDateTime(os::now());
    setText(person, "SearchName",
            PersonSearchName(last, text(person, "FirstName"), text(person, "MI"), company,
                             groupRule && flag(person, "EnableGroup")));
}

} // namespace

QString LastFirstMI(const QString &lastName, const QString &firstName, const QString &mi)
{
    return lastName + QLatin1Char(' ') + firstName + QLatin1Char(' ') + mi;
}

QString PersonSearchName(const QString &lastName, const QString &firstName, const QString &mi,
                         const QString &company, bool group)
{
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
    return PersonNameText(text(person, "LastName"), text(person, "FirstName"), text(person, "MI"),
                          text(person, "Company"), flag(person, "ReportCompany"));
}

void ApplyPreferredPhone(db::DataSet &person)
{
    QString name = text(person, "PreferredPhoneName");
    if (name.isEmpty()) {
        name = QString::fromLatin1(DefaultPreferredPhoneName);
        setText(person, "PreferredPhoneName", name);
    }
    if (isTelephoneColumn(name))
        setText(person, "PreferredPhone", person.field(name).asString());
}

void SetNewClientDefaults(db::DataSet &client)
{
    // A client row is always dependent 0; rows that never pass the Save button (the client
    // import) would otherwise be stored, and mirrored, without a whole person key.
    client.field(QStringLiteral("DependentID")).setInteger(0);
    setText(client, "PreferredPhoneName", QString::fromLatin1(DefaultPreferredPhoneName));
    client.field(QStringLiteral("ReportCompany")).setBoolean(false);
    client.field(QStringLiteral("EnableGroup")).setBoolean(false);
    client.field(QStringLiteral("PrintAltAddress")).setBoolean(false);
    setText(client, "Sex", QStringLiteral("M"));
    setText(client, "Status", QStringLiteral("A"));
}

void SetNewDependentDefaults(db::DataSet &client, db::DataSet &depend, const std::function<bool()> &copyAddress)
{
    bool withAddress = true;
    if (flag(client, "EnableGroup")) {
        setText(depend, "PreferredPhone", text(client, "Office"));
        setText(depend, "Office", text(client, "Office"));
        setText(depend, "PreferredPhoneName", QStringLiteral("Office"));
        copyField(client, depend, "Fax");
        copyField(client, depend, "Company");
        withAddress = copyAddress && copyAddress();
    } else {
        setText(depend, "PreferredPhone", text(client, "Home"));
        setText(depend, "Home", text(client, "Home"));
        setText(depend, "PreferredPhoneName", QStringLiteral("Home"));
        copyField(client, depend, "Fax");
        copyField(client, depend, "LastName");
    }
    if (withAddress)
        for (const char *field : {"Address1", "Address2", "City", "State", "ZipCode", "PlusFour"})
            copyField(client, depend, field);
    depend.field(QStringLiteral("ReportCompany")).setBoolean(false);
    setText(depend, "Sex", QStringLiteral("M"));
    setText(depend, "Status", QStringLiteral("A"));
    setText(depend, "Profile", QStringLiteral("None"));
    depend.field(QStringLiteral("EnableGroup")).setBoolean(false);
}

void ApplyClientPostRules(db::DataSet &client)
{
    applyNameRules(client, true);
}

void ApplyDependentPostRules(db::DataSet &depend)
{
    ApplyPreferredPhone(depend);
    applyNameRules(depend, false);
}
