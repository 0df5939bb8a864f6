/*
 * Keeps the registration file as a map of keys in memory and turns it to and from text. A change
 * runs through editRegistry, which takes a lock, loads the file, lets a callback edit the map and
 * saves it; readRegistry only loads. applyRegistration is such an edit, driven by a script of keys
 * and values. The map is indexed by lower-case key name while each entry keeps its spelling as
 * written, and a key is present only together with the keys above it.
 */
#include "platform/com/registry.h"

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QTextStream>

#include "platform/com/types.h"

namespace com {

namespace {

constexpr char kEnvironment[] = "PELK_COM_REGISTRY";

// Escapes backslashes and quotes with a backslash and writes a newline as \n, so that a value
// stays on one line: a"b becomes "a\"b". unquoted undoes this.
QString quoted(const QString &text)
{
    QString out = "\"";
    for (QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out + u'"';
}

// Reads a quoted text starting at `pos`; advances `pos` past it.
std::optional<QString> unquoted(const QString &line, qsizetype &pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        // Only an unescaped quote ends the text, and `pos` is left just past it, where load looks
        // for the equals sign.
        if (c == u'"') {
            ++pos;
            return out;
        }
        // A backslash takes the next character as it stands, except that n gives a newline. One
        // that ends the line has nothing to escape and is kept.
        if (c == u'\\' && pos + 1 < line.size()) {
            ++pos;
            out += line[pos] == u'n' ? QChar(u'\n') : line[pos];
        } else {
            out += c;
        }
    }
    // The closing quote never came; the caller skips the line.
    return std::nullopt;
}

// CLSID\{A}\Flag gives CLSID\{A}; a name without a backslash gives an empty text, which ends the
// loop in createKey.
QString parentOf(const QString &key)
{
    const qsizetype cut = key.lastIndexOf(u'\\');
    return cut < 0 ? QString() : key.left(cut);
}

} // namespace

QString registryFilePath()
{
    // Read anew on each call, so a changed variable takes effect at once. An empty one counts as
    // not set.
    if (const char *path = std::getenv(kEnvironment); path && *path)
        return QFile::decodeName(path);
    QString base;
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        base = QFile::decodeName(config);
    else
        base = QDir::homePath() + "/.config";
    return base + "/pelkw7/classes.reg";
}

void setRegistryFilePath(const QString &path)
{
    if (path.isEmpty())
        unsetenv(kEnvironment);
    else
        setenv(kEnvironment, QFile::encodeName(path).constData(), 1);
}

bool RegistryFile::load(const QString &path)
{
    // Cleared before anything can fail, so a failed load leaves an empty registry, not the earlier
    // content.
    m_keys.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString current;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2);
            // Created here because a key may have no values below it and must still be kept.
            createKey(current);
            continue;
        }
        // Values that stand before the first key line belong to no key and are dropped.
        if (current.isEmpty())
            continue;
        qsizetype pos = 0;
        QString name;
        // The default value has an empty name; a named one must start with a quote. Lines that fit
        // neither form are skipped without failing the load.
        if (line.startsWith(u'@')) {
            pos = 1;
        } else {
            const std::optional<QString> n = unquoted(line, pos);
            if (!n)
                continue;
            name = *n;
        }
        if (pos >= line.size() || line[pos] != u'=')
            continue;
        ++pos;
        if (const std::optional<QString> v = unquoted(line, pos))
            setValue(current, name, *v);
    }
    return true;
}

bool RegistryFile::save(const QString &path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written to a temporary file that takes the place of the old one on commit, which also
    // reports an earlier failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString text = QStringLiteral("; Component classes registered for this user. Written by the components.\n");
    for (const Key &key : m_keys) {
        text += u'\n' + QStringLiteral("[%1]\n").arg(key.name);
        for (const auto &[name, value] : key.values)
            text += (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + u'=' + quoted(value) + u'\n';
    }
    file.write(text.toUtf8());
    return file.commit();
}

bool RegistryFile::hasKey(const QString &key) const
{
    return m_keys.contains(key.toLower());
}

void RegistryFile::createKey(const QString &key)
{
    // Walks upwards and stops at the first key that exists, since the keys above that one exist
    // too. deleteTree keeps this true by removing whole trees. An existing key keeps its first
    // spelling.
    for (QString k = key; !k.isEmpty(); k = parentOf(k)) {
        if (m_keys.contains(k.toLower()))
            break;
        m_keys.insert(k.toLower(), Key{k, {}});
    }
}

void RegistryFile::deleteTree(const QString &key)
{
    const QString lower = key.toLower();
    // The trailing backslash limits the match to real descendants: deleting CLSID\{A} must not
    // take CLSID\{A}2 along.
    const QString below = lower + u'\\';
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it.key() == lower || it.key().startsWith(below))
            it = m_keys.erase(it);
        else
            ++it;
    }
}

std::optional<QString> RegistryFile::value(const QString &key, const QString &name) const
{
    const auto it = m_keys.constFind(key.toLower());
    if (it == m_keys.constEnd())
        return std::nullopt;
    for (const auto &[n, v] : it->values)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

void RegistryFile::setValue(const QString &key, const QString &name, const QString &value)
{
    // Makes sure that the entry and its parents exist; the index operator alone would add an entry
    // with no name and no parents.
    createKey(key);
    Key &k = m_keys[key.toLower()];
    for (auto &[n, v] : k.values) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    k.values.emplace_back(name, value);
}

QStringList RegistryFile::subkeys(const QString &key) const
{
    QStringList out;
    const QString below = key.toLower() + u'\\';
    // For CLSID, CLSID\{A} matches but CLSID\{A}\Flag does not, as its remainder holds another
    // backslash. Names come out in the order of their lower-case form, spelled as written.
    for (auto it = m_keys.constBegin(); it != m_keys.constEnd(); ++it)
        if (it.key().startsWith(below) && !it.key().mid(below.size()).contains(u'\\'))
            out << it->name.mid(below.size());
    return out;
}

bool editRegistry(const std::function<bool(RegistryFile &)> &change)
{
    const QString path = registryFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The lock is a file of its own because saving replaces the registration file itself. It is
    // held until return, so load, change and save form one step. Waits up to ten seconds.
    QLockFile lock(path + ".lock");
    if (!lock.tryLock(10000))
        return false;
    RegistryFile registry;
    // When `change` refuses, nothing is saved and the file stays as it was.
    if (!registry.load(path) || !change(registry))
        return false;
    return registry.save(path);
}

bool readRegistry(RegistryFile *registry)
{
    return registry->load(registryFilePath());
}

std::int32_t applyRegistration(const RegistrationScript &script, const QMap<QString, QString> &placeholders,
                               bool registering)
{
    // Placeholders are replaced one after the other in the map's key order, so text put in by one
    // is searched for those that follow.
    auto expand = [&](const char *text) {
        QString out = QString::fromUtf8(text);
        for (auto it = placeholders.constBegin(); it != placeholders.constEnd(); ++it)
            out.replace(it.key(), it.value());
        return out;
    };
    const bool ok = editRegistry([&](RegistryFile &registry) {
        // The owned keys go first in both directions, so registering again leaves no stale values
        // from an earlier registration.
        for (const char *owned : script.ownedKeys)
            registry.deleteTree(expand(owned));
        if (registering) {
            for (const RegistryEntry &e : script.entries) {
                if (e.value)
                    registry.setValue(expand(e.key), expand(e.name ? e.name : ""), expand(e.value));
                else
                    registry.createKey(expand(e.key));
            }
        }
        return true;
    });
    return ok ? S_OK : SELFREG_E_CLASS;
}

} // namespace com
