#include "platform/config/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/os/privatefiles.h"
#include "platform/os/programname.h"

namespace config {

namespace {

// A key that exists without values is kept as this marker value; it is never listed.
const QString kKeyMarker = QStringLiteral("(key)");

QStringList partsOf(const QString &key)
{
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return k.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString matchName(const QStringList &names, const QString &name)
{
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return name;
}

} // namespace

Registry::Registry(const QString &storeFile)
    : m_file(storeFile), m_settings(std::make_unique<QSettings>(storeFile, QSettings::IniFormat))
{
}

Registry::~Registry() = default;

QString Registry::defaultStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + os::programName() + QStringLiteral("/registry.ini");
}

QString Registry::groupOf(const QString &key) const
{
    QString group;
    for (const QString &part : partsOf(key)) {
        m_settings->beginGroup(group);
        const QStringList children = m_settings->childGroups();
        m_settings->endGroup();
        const QString name = matchName(children, part);
        group = group.isEmpty() ? name : group + QLatin1Char('/') + name;
    }
    return group;
}

QString Registry::valueKeyOf(const QString &group, const QString &name) const
{
    m_settings->beginGroup(group);
    const QString stored = matchName(m_settings->childKeys(), name);
    m_settings->endGroup();
    return group.isEmpty() ? stored : group + QLatin1Char('/') + stored;
}

bool Registry::canWrite()
{
    // QSettings keeps changes it failed to store and reports them on later reads; so a store that
    // cannot be written is found out before anything is changed.
    const QFileInfo file(m_file);
    if (file.exists()) {
        if (!file.isFile() || !file.isWritable())
            return false;
        m_settings->sync();
        if (m_settings->status() != QSettings::FormatError)
            return true;
        // Writing would replace the damaged store by what could be read of it: it is kept beside
        // under a name of its own, and the write starts a new store.
        if (!keepDamagedStore())
            return false;
    }
    // Made empty by us first, so that it is the user's alone (QSettings keeps an existing mode).
    return os::makePrivateFolder(file.absolutePath()) && QFileInfo(file.absolutePath()).isWritable()
           && (QFileInfo::exists(m_file) || os::createPrivateFile(m_file));
}

bool Registry::keepDamagedStore()
{
    QString kept = m_file + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = m_file + QStringLiteral(".damaged%1").arg(n);
    if (!QFile::rename(m_file, kept))
        return false;
    m_settings = std::make_unique<QSettings>(m_file, QSettings::IniFormat);
    return true;
}

bool Registry::commit()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    // Forget what could not be stored, so that reads do not report it.
    m_settings = std::make_unique<QSettings>(m_file, QSettings::IniFormat);
    return false;
}

bool Registry::isReadable() const
{
    const QFileInfo file(m_file);
    if (!file.exists())
        return true;
    m_settings->sync();
    return file.isFile() && file.isReadable() && m_settings->status() != QSettings::AccessError
           && m_settings->status() != QSettings::FormatError;
}

bool Registry::keyExists(const QString &key) const
{
    const QString group = groupOf(key);
    if (group.isEmpty())
        return true;
    m_settings->sync();
    m_settings->beginGroup(group);
    const bool exists = !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
    m_settings->endGroup();
    return exists;
}

bool Registry::createKey(const QString &key)
{
    if (keyExists(key))
        return true;
    if (!canWrite())
        return false;
    const QString group = groupOf(key);
    m_settings->setValue(group + QLatin1Char('/') + kKeyMarker, 1);
    return commit();
}

bool Registry::deleteKey(const QString &key)
{
    const QString group = groupOf(key);
    if (group.isEmpty() || !keyExists(key))
        return true;
    if (!canWrite())
        return false;
    m_settings->remove(group);
    // The key above stays, as it would in the registry, even when this was all it held.
    const qsizetype slash = group.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        m_settings->setValue(group.left(slash) + QLatin1Char('/') + kKeyMarker, 1);
    return commit();
}

QStringList Registry::subKeys(const QString &key) const
{
    m_settings->beginGroup(groupOf(key));
    const QStringList out = m_settings->childGroups();
    m_settings->endGroup();
    return out;
}

QStringList Registry::valueNames(const QString &key) const
{
    m_settings->beginGroup(groupOf(key));
    QStringList out = m_settings->childKeys();
    m_settings->endGroup();
    out.removeAll(kKeyMarker);
    return out;
}

bool Registry::valueExists(const QString &key, const QString &name) const
{
    return m_settings->contains(valueKeyOf(groupOf(key), name));
}

std::optional<int> Registry::readInteger(const QString &key, const QString &name) const
{
    const QVariant v = m_settings->value(valueKeyOf(groupOf(key), name));
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const int i = v.toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return i;
}

std::optional<QString> Registry::readString(const QString &key, const QString &name) const
{
    const QVariant v = m_settings->value(valueKeyOf(groupOf(key), name));
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool Registry::writeInteger(const QString &key, const QString &name, int value)
{
    if (!canWrite())
        return false;
    m_settings->setValue(valueKeyOf(groupOf(key), name), value);
    return commit();
}

bool Registry::writeString(const QString &key, const QString &name, const QString &value)
{
    if (!canWrite())
        return false;
    m_settings->setValue(valueKeyOf(groupOf(key), name), value);
    return commit();
}

bool Registry::deleteValue(const QString &key, const QString &name)
{
    const QString group = groupOf(key);
    const QString k = valueKeyOf(group, name);
    if (!m_settings->contains(k))
        return true;
    if (!canWrite())
        return false;
    m_settings->remove(k);
    // A key whose last value goes keeps existing.
    if (!group.isEmpty())
        m_settings->setValue(group + QLatin1Char('/') + kKeyMarker, 1);
    return commit();
}

} // namespace config
