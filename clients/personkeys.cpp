#include "clients/personkeys.h"

#include <QThread>

#include "platform/db/database.h"
#include "platform/db/errors.h"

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
