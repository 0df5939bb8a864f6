/*
 * Opens a database file by trying a list of keys, and supplies that list and the configured data
 * file from the application context. Only a wrong key leads to the next attempt; another error
 * leaves at once.
 */
#include "shell/core/databasefiles.h"

#include <optional>

#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/os/paths.h"
#include "shell/core/appcontext.h"

void OpenDatabaseFile(db::Database &db, const QString &fileName, const QStringList &keys)
{
    QStringList tried;
    std::optional<db::WrongKeyError> last;
    for (const QString &key : keys.isEmpty() ? QStringList{QString()} : keys) {
        if (tried.contains(key))
            continue;
        tried << key;
        try {
            db.open(fileName, key);
            return;
        } catch (const db::WrongKeyError &e) {
            last = e;
        }
    }
    // Reached only after at least one wrong key, since an empty list still makes one attempt, so
    // the optional holds a value.
    throw *last;
}

QStringList KnownDatabaseKeys(const AppContext &ctx)
{
    QStringList keys{ctx.EncryptionKey, ctx.SystemDbPassword};
    keys.removeAll(QString());
    keys.prepend(QString());
    return keys;
}

QString ConfiguredDataFile(const AppContext &ctx)
{
    if (!ctx.UserIni)
        return {};
    return os::toLocalPath(ctx.UserIni->readString(QStringLiteral("Databases"), QStringLiteral("Data")),
                           ctx.ProgramFolder());
}
