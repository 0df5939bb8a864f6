/*
 * Filters mass-mailing records by tags and copies single records into the client tables. The tag
 * filter exists in two forms with the same any-of rule: PassesListTagFilter tests one tag text in
 * memory, and ListTagFilterExpression writes a condition with its parameters. ListClientCopy keeps
 * CLIENT and CNOTE open between calls, and each copy adds a client and a note under one new number
 * within one transaction.
 */
#include "correspondence/massmailrecords.h"

#include "clients/linearclient.h"
#include "clients/personkeys.h"
#include "clients/personrules.h"
#include "fieldnames/clientdata.h"
#include "fieldnames/massmail.h"
#include "platform/db/transaction.h"
#include "platform/os/clock.h"
#include "platform/os/datetimeformat.h"
#include "shell/core/utils.h"

namespace {

// `text` as a LIKE pattern that matches it literally.
QString likeLiteral(const QString &text)
{
    QString p;
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            p += QLatin1Char('\\');
        p += c;
    }
    return p;
}

// "Tag is one of these items" as a filter condition: an item is the whole tag text, or stands
// first, last or between two commas in it.
QString anyTagCondition(const QStringList &items, const QString &prefix, QVariantMap &params)
{
    QStringList parts;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString t = likeLiteral(items.at(i));
        // The commas mark where an item starts and ends. For the item VIP the patterns are "VIP",
        // "VIP,%", "%,VIP" and "%,VIP,%", so a tag text "VIP2" matches none of them.
        const QString patterns[] = {t, t + QStringLiteral(",%"), QStringLiteral("%,") + t,
                                    QStringLiteral("%,") + t + QStringLiteral(",%")};
        for (int k = 0; k < 4; ++k) {
            // Prefix, item and pattern make the name unique: in0_0 to in0_3 for the first include
            // item, in1_0 for the next. "in" and "out" keep the two lists apart in the shared map.
            const QString name = QStringLiteral("%1%2_%3").arg(prefix).arg(i).arg(k);
            params.insert(name, patterns[k]);
            parts << QStringLiteral("Tag LIKE :%1").arg(name);
        }
    }
    // The brackets hold the OR chain together under the NOT and AND that ListTagFilterExpression
    // puts around it. `items` must not be empty, or only "()" would remain.
    return QStringLiteral("(%1)").arg(parts.join(QStringLiteral(" OR ")));
}

// The tags of a filter text; a text of blanks names none.
QStringList filterTags(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringList() : CommaTextToList(text);
}

QString text(db::DataSet &row, const QString &field)
{
    return row.field(field).asString();
}

void cancelIfEditing(db::DataSet &ds)
{
    // A data set whose post has gone through is no longer editing, so only an unfinished record is
    // dropped.
    if (ds.isActive() && ds.isEditing())
        ds.cancel();
}

} // namespace

// One shared tag is enough on either side, and exclusion wins: tags "A,B" pass include "A,C", but
// exclude "B,C" then turns them away.
bool PassesListTagFilter(const QString &tags, const QString &include, const QString &exclude)
{
    if (!filterTags(include).isEmpty() && !AnyInCommaList(include, tags))
        return false;
    return filterTags(exclude).isEmpty() || !AnyInCommaList(exclude, tags);
}

// Adds to `params` without clearing it, so the caller can hold other values there. When neither
// text names a tag the result is empty, which means no condition at all.
QString ListTagFilterExpression(const QString &include, const QString &exclude, QVariantMap &params)
{
    const QStringList in = filterTags(include);
    const QStringList out = filterTags(exclude);
    QStringList conditions;
    if (!in.isEmpty())
        conditions << anyTagCondition(in, QStringLiteral("in"), params);
    // A record without tags has none of the excluded ones (LIKE on a null is no answer at all).
    if (!out.isEmpty())
        conditions << QStringLiteral("(Tag IS NULL OR NOT %1)").arg(anyTagCondition(out, QStringLiteral("out"), params));
    return conditions.join(QStringLiteral(" AND "));
}

// Opening both tables here lets one object copy many records in turn.
ListClientCopy::ListClientCopy(db::Database &dbPELK)
    : m_db(dbPELK), m_client(dbPELK, QStringLiteral("CLIENT")), m_note(dbPELK, QStringLiteral("CNOTE"))
{
    // The sound-alike codes, the search name and the first-contact stamp, as for every client.
    m_client.beforePost = [](db::DataSet &ds) { ApplyClientPostRules(ds); };
    m_client.open();
    m_note.open();
    m_client.disableControls();
    m_note.disableControls();
}

ListClientCopy::~ListClientCopy() = default;

// Copies the record that `list` stands on and returns the new client's number. A failure is passed
// on to the caller before the commit is reached.
int ListClientCopy::copy(db::DataSet &list)
{
    db::Transaction tx(m_db);
    try {
        m_client.insert();
        const std::pair<const QString &, const QString &> same[] = {
            {CLIENT::LastName, MassMailList::LastName}, {CLIENT::FirstName, MassMailList::FirstName},
            {CLIENT::MI, MassMailList::MI},             {CLIENT::Title, MassMailList::Title},
            {CLIENT::Greeting, MassMailList::Greeting}, {CLIENT::Company, MassMailList::Company},
            {CLIENT::Address1, MassMailList::Address1}, {CLIENT::Address2, MassMailList::Address2},
            {CLIENT::City, MassMailList::City},         {CLIENT::State, MassMailList::State},
            {CLIENT::ZipCode, MassMailList::ZipCode},   {CLIENT::PlusFour, MassMailList::PlusFour},
            {CLIENT::SSN, MassMailList::SSN},           {CLIENT::Email, MassMailList::Email},
            {CLIENT::Tag, MassMailList::Tag},           {CLIENT::Home, MassMailList::PhoneHome},
            {CLIENT::Office, MassMailList::PhoneOffice}, {CLIENT::Fax, MassMailList::PhoneFax},
        };
        // Each pair is target first, source second; all of them travel as text, while the birth
        // date below is copied as a date.
        for (const auto &[to, from] : same)
            m_client.field(to).setString(text(list, from));
        m_client.field(CLIENT::DOB).setDate(list.field(MassMailList::DOB).asDate());
        m_client.field(CLIENT::PreferredPhone).setString(text(list, MassMailList::PhoneHome));
        m_client.field(CLIENT::PreferredPhoneName).setString(QStringLiteral("Home"));
        m_client.field(CLIENT::EnableGroup).setBoolean(false);
        m_client.field(CLIENT::ReportCompany).setBoolean(false);
        m_client.field(CLIENT::PrintAltAddress).setBoolean(false);
        m_client.field(CLIENT::Status).setString(QStringLiteral("A"));
        // Taken once and written to both rows, which is what ties the note to its client.
        const int id = GetNextClientID(m_db);
        m_client.field(CLIENT::ClientID).setInteger(id);
        m_client.field(CLIENT::DependentID).setInteger(0);
        m_client.post();
        // Needs m_client still on the posted record, with the values that ApplyClientPostRules
        // set. It comes before the commit, so an exception here keeps the new client from being
        // committed.
        MirrorLinearClient(m_client, lcInsert);

        // The note is added even when the list record has no comments; its text is then empty.
        m_note.insert();
        m_note.field(CNOTE::ClientID).setInteger(id);
        m_note.field(CNOTE::DependentID).setInteger(0);
        m_note.field(CNOTE::NoteDesc).setString(os::formatDateTime(QStringLiteral("c"), os::now()));
        m_note.field(CNOTE::NoteText).setString(text(list, MassMailList::Comments));
        m_note.post();
        tx.commit();
        return id;
    } catch (...) {
        // Both data sets outlive this call, so a half-filled insert must not stay open for the
        // next copy. `tx` is declared outside the try block and therefore ends only after these
        // cancels.
        cancelIfEditing(m_client);
        cancelIfEditing(m_note);
        throw;
    }
}
