#pragma once

// The global tag update: renames or removes one tag in the Tag value of every client and
// dependent, or lists the clients that carry given tags.
//
// A Tag value holds one or more tags separated by commas. It is split at the commas (empty parts
// dropped, nothing trimmed), and tags compare without regard to letter case.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "clients/personkeys.h"

namespace db {
class Database;
}

// `tags` with every tag equal to `from` replaced by `to` (removed when `to` is empty), joined with
// commas and cut to the 40 characters of the column.
QString ReplaceTag(const QString &tags, const QString &from, const QString &to);
// Whether `tag` is one of the tags of `tags`.
bool HasTag(const QString &tags, const QString &tag);

struct TagUpdateFailure
{
    QString table; // CLIENT or DEPEND
    PersonKey person;
    QString message; // the engine's
};

struct TagUpdateResult
{
    int changed = 0;
    QList<TagUpdateFailure> failures;
    bool cancelled = false;
};

// Called after every row walked with the rows walked so far and the rows of both tables; false
// stops the walk (the rows already saved stay saved).
using TagUpdateProgress = std::function<bool(qint64 done, qint64 total)>;

// Walks every CLIENT row and then every DEPEND row; each row whose tags include `from` gets
// ReplaceTag(from, to) (`to` empty: the tag is removed), is saved and mirrored into LCLIENT. Rows
// are saved one by one without a transaction: a row that cannot be saved (locked or changed by
// another user) is recorded with the engine's message and the walk goes on.
TagUpdateResult GlobalTagUpdate(db::Database &db, const QString &from, const QString &to,
                                const TagUpdateProgress &progress = {});

struct TaggedClient
{
    QString Tag;
    QString PreferredPhone;
    QString Name; // first name, middle initial and last name, separated by blanks
    QString Company;
    int ClientID = 0;
};

// The clients (not dependents) whose tags include every tag of the comma list `tags`, ordered by
// Tag and then PreferredPhone.
QList<TaggedClient> ListTaggedClients(db::Database &db, const QString &tags);
