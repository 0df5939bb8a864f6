#include "backup/archiveflags.h"

#include <vector>

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/os/programname.h"

namespace backup {

namespace {
// Records hold the change time since the second form; a file of the first form is read as holding
// no record, so every flag is set once and the next incremental backup takes everything.
constexpr char Signature[] = "pelkw7 archive flags 2";
} // namespace

ArchiveFlags::ArchiveFlags(FileLayer &files) : m_files(&files) {}

QString ArchiveFlags::defaultStateFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + os::programName()
           + QStringLiteral("/backup-archive-flags.txt");
}

void ArchiveFlags::load(const QString &stateFile)
{
    m_stateFile = stateFile;
    m_records.clear();
    m_changed = false;
    auto file = m_files->open(stateFile, FileLayer::Mode::Read, nullptr);
    if (!file)
        return;
    QByteArray all;
    std::vector<char> buffer(65536);
    for (;;) {
        const qint64 n = file->read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return;
        if (n == 0)
            break;
        all.append(buffer.data(), n);
    }
    const QList<QByteArray> lines = all.split('\n');
    if (lines.isEmpty() || lines.first() != Signature)
        return;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        if (f.size() != 6)
            continue;
        Record r;
        bool ok[5];
        r.mtimeNs = f[0].toLongLong(&ok[0]);
        r.ctimeNs = f[1].toLongLong(&ok[1]);
        r.size = f[2].toLongLong(&ok[2]);
        r.device = f[3].toULongLong(&ok[3]);
        r.inode = f[4].toULongLong(&ok[4]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && ok[4])
            m_records[QString::fromUtf8(f[5])] = r;
    }
}

bool ArchiveFlags::save()
{
    if (!m_changed)
        return true;
    const QString folder = QFileInfo(m_stateFile).absolutePath();
    if (!m_files->makePath(folder, nullptr))
        return false;
    QString temp;
    auto file = m_files->createTemp(folder, QStringLiteral(".archive-flags"), &temp, nullptr);
    if (!file)
        return false;
    QByteArray out = QByteArray(Signature) + '\n';
    for (const auto &[path, r] : m_records) {
        // Paths with line breaks cannot be kept in this file; such a file simply stays "changed".
        if (path.contains(u'\n') || path.contains(u'\t'))
            continue;
        out += QByteArray::number(r.mtimeNs) + '\t' + QByteArray::number(r.ctimeNs) + '\t' + QByteArray::number(r.size) + '\t'
               + QByteArray::number(r.device) + '\t' + QByteArray::number(r.inode) + '\t' + path.toUtf8() + '\n';
    }
    const bool written = writeFully(*file, out.constData(), out.size()) == out.size() && file->sync() && file->close();
    if (!written || !m_files->rename(temp, m_stateFile, nullptr)) {
        m_files->remove(temp, nullptr);
        return false;
    }
    m_changed = false;
    return true;
}

bool ArchiveFlags::isSet(const QString &path, const FileStat &now) const
{
    const auto it = m_records.find(path);
    if (it == m_records.end())
        return true;
    const Record &r = it->second;
    // The change time catches a rewrite that keeps the size and puts the old write time back.
    return r.mtimeNs != now.mtimeNs || r.ctimeNs != now.ctimeNs || r.size != now.size || r.device != now.device
           || r.inode != now.inode;
}

void ArchiveFlags::clear(const QString &path, const FileStat &asBackedUp)
{
    m_records[path] = Record{asBackedUp.mtimeNs, asBackedUp.ctimeNs, asBackedUp.size, asBackedUp.device, asBackedUp.inode};
    m_changed = true;
}

void ArchiveFlags::set(const QString &path)
{
    if (m_records.erase(path) > 0)
        m_changed = true;
}

} // namespace backup
