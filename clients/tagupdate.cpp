/*
 * Replaces or removes one tag in the comma-separated Tag column of clients and dependents, and
 * lists the clients whose tags match. GlobalTagUpdate walks CLIENT and then DEPEND with one shared
 * running count, rewrites the matching rows through ReplaceTag and brings LCLIENT in step after
 * each post. It opens no transaction of its own: a row that fails is recorded and the walk goes
 * on.
 */
#include "clients/tagupdate.h"

#include "clients/linearclient.h"
#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "shell/core/utils.h"

namespace {

constexpr int TagWidth = 40;

// Drops empty pieces, so "A,,B" gives A and B and an empty text gives no tags. Pieces are not
// trimmed.
QStringList splitTags(const QString &tags)
{
    return tags.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Progress across both tables. The total is counted before the walk begins.
struct Walk
{
    const TagUpdateProgress &progress;
    qint64 done = 0;
    qint64 total = 0;
};

// False when the walk was cancelled.
bool updateTable(db::Database &db, const QString &table, const QString &from, const QString &to, Walk &walk,
                 TagUpdateResult &result)
{
    db::Table t(db, table);
    // Walks in key order, which a change of Tag does not disturb.
    t.setIndexName(QStringLiteral("idxPrimaryKey"));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        const QString tags = t.field(CLIENT::Tag).asString();
        if (!tags.isEmpty() && HasTag(tags, from)) {
            const PersonKey person{t.field(CLIENT::ClientID).asInteger(),
                                   t.field(CLIENT::DependentID).asInteger()};
            try {
                t.edit();
                // Another user may have changed the tags since the row was read.
                t.field(CLIENT::Tag).setString(ReplaceTag(t.field(CLIENT::Tag).asString(), from, to));
                t.post();
                ++result.changed;
                UpdateLinearClient(t, lcUpdate);
            } catch (const db::Error &e) {
                // The error may come before editing began or from the mirror update after the
                // post; then there is nothing to cancel.
                if (t.isEditing())
                    t.cancel();
                result.failures.append({table, person, e.message()});
            }
        }
        ++walk.done;
        // Asked after each row, changed or not; without a callback the walk cannot be cancelled.
        if (walk.progress && !walk.progress(walk.done, walk.total)) {
            result.cancelled = true;
            return false;
        }
    }
    return true;
}

} // namespace

// Keeps the order of the tags and ignores letter case: "A,b,C" with B to X gives "A,X,C", and with
// an empty `to` gives "A,C".
QString ReplaceTag(const QString &tags, const QString &from, const QString &to)
{
    QStringList out;
    for (const QString &tag : splitTags(tags)) {
        if (tag.compare(from, Qt::CaseInsensitive) != 0)
            out << tag;
        else if (!to.isEmpty())
            out << to;
    }
    return out.join(QLatin1Char(',')).left(TagWidth);
}

bool HasTag(const QString &tags, const QString &tag)
{
    for (const QString &t : splitTags(tags))
        if (t.compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TagUpdateResult GlobalTagUpdate(db::Database &db, const QString &from, const QString &to,
                                const TagUpdateProgress &progress)
{
    TagUpdateResult result;
    Walk walk{progress};
    walk.total = db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM CLIENT) + (SELECT count(*) FROM DEPEND)")).toLongLong();
    // A cancel during CLIENT also skips DEPEND.
    for (const QString &table : {QStringLiteral("CLIENT"), QStringLiteral("DEPEND")})
        if (!updateTable(db, table, from, to, walk, result))
            break;
    return result;
}

QList<TaggedClient> ListTaggedClients(db::Database &db, const QString &tags)
{
    db::Query q(db, QStringLiteral("SELECT Tag, PreferredPhone, FirstName, MI, LastName, Company, ClientID FROM CLIENT "
                                   "WHERE Tag IS NOT NULL AND Tag <> '' ORDER BY Tag, PreferredPhone"));
    q.open();
    QList<TaggedClient> out;
    for (q.first(); !q.eof(); q.next()) {
        const QString rowTags = q.field(CLIENT::Tag).asString();
        // The tag match is made here, row by row; the query only leaves out clients without tags.
        if (!AllInCommaList(tags, rowTags))
            continue;
        QStringList name;
        for (const QString &part : {CLIENT::FirstName, CLIENT::MI, CLIENT::LastName}) {
            const QString text = q.field(part).asString();
            // Empty parts are skipped, so a missing middle initial leaves no double space.
            if (!text.isEmpty())
                name << text;
        }
        out.append({rowTags, q.field(CLIENT::PreferredPhone).asString(), name.join(QLatin1Char(' ')),
                    q.field(CLIENT::Company).asString(), q.field(CLIENT::ClientID).asInteger()});
    }
    return out;
}
