#pragma once

// The registration file: our stand-in for the class entries of the system registry. Component
// libraries write their class identity, program identities and their own path into it when they
// register; hosts read it to find the library of a class.
//
// It is a text file of keys ("[CLSID\{...}\InprocServer32]") and their named string values
// ("ThreadingModel"="Apartment"; @ is the default value). Key names compare without regard to
// case, as registry keys do. Per user, it lives at $XDG_CONFIG_HOME/pelkw7/classes.reg
// ($HOME/.config when XDG_CONFIG_HOME is not set); the environment variable PELK_COM_REGISTRY
// names another file (tests, or a machine-wide installation). The variable is read by every copy
// of this code in the process, so that a component library and its host always agree.

#include <functional>
#include <optional>
#include <vector>

#include <QMap>
#include <QString>
#include <QStringList>

namespace com {

// The file in use (see above).
QString registryFilePath();
// Points this process, and every library it loads, at another registration file.
void setRegistryFilePath(const QString &path);

class RegistryFile
{
public:
    // Reads `path`; a missing file is an empty registry. False when the file cannot be read.
    bool load(const QString &path);
    // Writes the whole file at once (a reader never sees half of it).
    bool save(const QString &path) const;

    bool hasKey(const QString &key) const;
    // Creates the key and the keys above it.
    void createKey(const QString &key);
    // Removes the key with everything below it.
    void deleteTree(const QString &key);
    // `name` empty: the key's default value.
    std::optional<QString> value(const QString &key, const QString &name = {}) const;
    void setValue(const QString &key, const QString &name, const QString &value);
    // Names of the keys directly below `key`.
    QStringList subkeys(const QString &key) const;

private:
    struct Key
    {
        QString name;                                 // as written
        std::vector<std::pair<QString, QString>> values; // in the order set
    };
    QMap<QString, Key> m_keys; // by lower-case name
};

// Loads the registration file, lets `change` edit it and saves it, under a lock that keeps two
// processes from editing at once. False when the file could not be read, locked or written, or
// `change` returned false.
bool editRegistry(const std::function<bool(RegistryFile &)> &change);
// Reads the registration file as it stands.
bool readRegistry(RegistryFile *registry);

// One line of a class's registration: a key, and a named value in it (a key alone when `value`
// is null). Placeholders such as "%MODULE%" (the full path of the library) are replaced in keys,
// names and values.
struct RegistryEntry
{
    const char *key;
    const char *name;
    const char *value;
};

struct RegistrationScript
{
    // Keys that registration replaces whole and unregistration removes.
    std::vector<const char *> ownedKeys;
    std::vector<RegistryEntry> entries;
};

// Registration replaces the owned keys by the entries; unregistration removes the owned keys.
// `placeholders` maps each placeholder ("%MODULE%") to its text. Both answer S_OK or
// SELFREG_E_CLASS.
std::int32_t applyRegistration(const RegistrationScript &script, const QMap<QString, QString> &placeholders,
                               bool registering);

} // namespace com
