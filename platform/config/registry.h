#pragma once

// The registry of the current user, kept in a settings file through QSettings. Key paths are
// written as in the Windows registry ("Software\Pelkw7\Initialize") and, as there, compared
// without regard to letter case; a key exists once it is created, even with no values in it.
//
// The store is a file so that tests give each run its own (the default lies in the user's
// configuration folder). A store that cannot be written makes every create and write fail, which
// is how the program's registry error paths are reached. A store that cannot be parsed is kept
// beside under a new name ("registry.ini.damaged") the first time something is written, and the
// write starts a new one. A new store is made readable by the user alone.

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

class QSettings;

namespace config {

class Registry
{
public:
    // The registry kept in `storeFile`.
    explicit Registry(const QString &storeFile);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // The store of the user's registry: "<program name>/registry.ini" in the user's configuration
    // folder (platform/os/programname.h).
    static QString defaultStoreFile();

    const QString &storeFile() const { return m_file; }

    // False when the store is there but cannot be read.
    bool isReadable() const;

    bool keyExists(const QString &key) const;
    // Creates the key and every missing key above it; true when it exists afterwards.
    bool createKey(const QString &key);
    // Removes the key with its values and sub-keys; true when it is gone afterwards.
    bool deleteKey(const QString &key);
    QStringList subKeys(const QString &key) const;
    QStringList valueNames(const QString &key) const;

    bool valueExists(const QString &key, const QString &name) const;
    // nullopt when the value is missing or not an integer.
    std::optional<int> readInteger(const QString &key, const QString &name) const;
    // nullopt when the value is missing.
    std::optional<QString> readString(const QString &key, const QString &name) const;
    // Writes create the key when it is missing; true when the value is stored.
    bool writeInteger(const QString &key, const QString &name, int value);
    bool writeString(const QString &key, const QString &name, const QString &value);
    bool deleteValue(const QString &key, const QString &name);

private:
    // The stored spelling of `key` (existing groups matched without regard to case).
    QString groupOf(const QString &key) const;
    QString valueKeyOf(const QString &group, const QString &name) const;
    bool canWrite();
    // Renames a damaged store to "<name>.damaged" (or "<name>.damaged2", ...); true when done.
    bool keepDamagedStore();
    bool commit();

    QString m_file;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace config
