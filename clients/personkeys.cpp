#include "clients/personkeys.h"

#include <algorithm>

#include <QThread>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "fieldnames/clientdata.h"

namespace {

// A lock of another user's save lasts a moment; the engine already waits up to its busy time-out
// on each attempt, so a few attempts with a short pause cover a busy network share without
// hanging on a counter that cannot be changed at all.
constexpr int ClientIdAttempts = 5;
constexpr int ClientIdPauseMs = 50;

QChar soundexDigit(QChar c)
{
    switch (c.unicode()) {
    case 'B': case 'F': case 'P': case 'V':
        return QLatin1Char('1');
    case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z':
        return QLatin1Char('2');
    case 'D': case 'T':
        return QLatin1Char('3');
    case 'L':
        return QLatin1Char('4');
    case 'M': case 'N':
        return QLatin1Char('5');
    case 'R':
        return QLatin1Char('6');
    default:
        return QChar(); // vowels, H, W, Y, and anything that is not a letter A to Z
    }
}

} // namespace

int GetNextClientID(db::Database &db)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return int(db.incrementCounter(QStringLiteral("CLIENTID"), QStringLiteral("LastClientID")));
        } catch (const db::Error &) {
            if (attempt >= ClientIdAttempts)
                throw;
            QThread::msleep(ClientIdPauseMs);
        }
    }
}

QString SoundexCode(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper.isEmpty())
        return QStringLiteral("000");
    // The coded string: the first character as it stands, then one digit per coded letter.
    QString coded(upper.at(0));
    for (int i = 1; i < upper.size(); ++i) {
        const QChar d = soundexDigit(upper.at(i));
        if (!d.isNull())
            coded += d;
    }
    // Repeats collapse against the character just before in the coded string, the first one
    // included (so "Lloyd" keeps the 4 of its second L: L43).
    QString result(coded.at(0));
    for (int i = 1; i < coded.size(); ++i)
        if (coded.at(i) != coded.at(i - 1))
            result += coded.at(i);
    return (result + QStringLiteral("000")).left(4);
}

int NextDependentID(db::Database &db, int clientId)
{
    const QVariantMap client{{QStringLiteral("c"), clientId}};
    const qint64 highest = std::max(
        db.scalar(QStringLiteral("SELECT max(DependentID) FROM DEPEND WHERE ClientID = :c AND DependentID > 0"), client)
            .toLongLong(),
        db.scalar(QStringLiteral("SELECT max(DependentID) FROM LCLIENT WHERE ClientID = :c AND DependentID > 0"), client)
            .toLongLong());
    return int(highest + 1);
}

int PostNewDependent(db::DataSet &depend)
{
    db::Database &db = depend.database();
    // The write lock is held from the reading of the highest number to the insert: a second user
    // adding a dependent waits here, then reads the number this one stored.
    db::Transaction tx(db);
    const int id = NextDependentID(db, depend.field(DEPEND::ClientID).asInteger());
    depend.field(DEPEND::DependentID).setInteger(id);
    depend.post();
    tx.commit();
    return id;
}
