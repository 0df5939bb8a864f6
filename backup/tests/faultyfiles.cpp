/*
 * Applies a test's fault rules to file operations, picking files by the end of their path, and
 * passes whatever no rule stops to the real file layer. Refused opens and renames fail at once.
 * Read faults and size limits act later, inside a handle wrapped around the real one, which counts
 * the bytes read and written. The wrapper points back into this object, so the object must outlive
 * the handles it gave out.
 */
#include "faultyfiles.h"

#include <cerrno>

namespace backuptest {

namespace {

class FaultyHandle final : public backup::FileHandle
{
public:
    FaultyHandle(std::unique_ptr<backup::FileHandle> inner, std::vector<FaultyFiles::ReadFault *> reads,
                 qint64 capacity, QString path, const FaultyFiles &owner)
        : m_inner(std::move(inner)), m_reads(std::move(reads)), m_capacity(capacity), m_path(std::move(path)),
          m_owner(owner)
    {
    }

    qint64 read(void *data, qint64 count) override
    {
        for (FaultyFiles::ReadFault *f : m_reads) {
            // A read that ends exactly at the offset passes untouched. With a fault at 100, a
            // 64-byte read at 64 is cut to 36 bytes, and the next one, at 100, fails. The failure
            // leaves the position alone, so a retry meets the same fault until its count reaches
            // 0.
            if (f->times != 0 && m_pos + count > f->offset) {
                if (m_pos >= f->offset) {
                    if (f->times > 0)
                        --f->times;
                    errno = f->error;
                    return -1;
                }
                count = f->offset - m_pos;  // deliver up to the fault first
            }
        }
        const qint64 n = m_inner->read(data, count);
        if (n > 0)
            m_pos += n;
        return n;
    }
    qint64 write(const void *data, qint64 count) override
    {
        if (m_owner.beforeWrite)
            m_owner.beforeWrite(m_path, m_written);
        // A negative capacity means no limit. With a limit of 100 and 90 bytes written, a write of
        // 30 stores 10 and the next one fails.
        if (m_capacity >= 0) {
            if (m_written >= m_capacity) {
                errno = ENOSPC;
                return -1;
            }
            count = qMin(count, m_capacity - m_written);
        }
        const qint64 n = m_inner->write(data, count);
        if (n > 0)
            m_written += n;
        return n;
    }
    bool seek(qint64 position) override
    {
        if (!m_inner->seek(position))
            return false;
        // Only the read position moves: the written total keeps growing after a seek, so
        // overwriting earlier bytes also uses up capacity.
        m_pos = position;
        return true;
    }
    bool sync() override { return m_inner->sync(); }
    bool close() override { return m_inner->close(); }

private:
    std::unique_ptr<backup::FileHandle> m_inner;
    // Pointers into the owner's rules, so that all handles on a file share one countdown and
    // reopening it does not renew the faults.
    std::vector<FaultyFiles::ReadFault *> m_reads;
    qint64 m_capacity;
    QString m_path;
    const FaultyFiles &m_owner;
    qint64 m_pos = 0;
    qint64 m_written = 0;
};

} // namespace

void FaultyFiles::failOpen(const QString &suffix, int times, int error)
{
    m_openFaults.push_back({suffix, times, error});
}

void FaultyFiles::failReadAt(const QString &suffix, qint64 offset, int times, int error)
{
    // Adding a rule may move the stored ones, which open handles point to, so read faults must be
    // set before the files are opened.
    m_readFaults.push_back({suffix, offset, times, error});
}

void FaultyFiles::limitFile(const QString &suffix, qint64 capacity)
{
    m_limits.emplace_back(suffix, capacity);
}

void FaultyFiles::failRename(const QString &toSuffix, int error)
{
    m_renameFaults.emplace_back(toSuffix, error);
}

int FaultyFiles::openCount(const QString &suffix) const
{
    int n = 0;
    for (const auto &[path, count] : m_opens) {
        if (path.endsWith(suffix))
            n += count;
    }
    return n;
}

std::unique_ptr<backup::FileHandle> FaultyFiles::wrap(const QString &path, std::unique_ptr<backup::FileHandle> file)
{
    if (!file)
        return file;
    std::vector<ReadFault *> reads;
    for (ReadFault &f : m_readFaults) {
        if (path.endsWith(f.suffix))
            reads.push_back(&f);
    }
    qint64 capacity = -1;
    for (const auto &[suffix, cap] : m_limits) {
        // The last matching limit wins.
        if (path.endsWith(suffix))
            capacity = cap;
    }
    return std::make_unique<FaultyHandle>(std::move(file), std::move(reads), capacity, path, *this);
}

std::unique_ptr<backup::FileHandle> FaultyFiles::open(const QString &path, Mode mode, int *error)
{
    if (mode == Mode::Read && beforeOpen)
        beforeOpen(path);
    // Counted before the rules are checked, so refused opens are included.
    ++m_opens[path];
    for (OpenFault &f : m_openFaults) {
        if (f.times != 0 && path.endsWith(f.suffix)) {
            if (f.times > 0)
                --f.times;
            if (error)
                *error = f.error;
            errno = f.error;
            return nullptr;
        }
    }
    return wrap(path, real().open(path, mode, error));
}

std::unique_ptr<backup::FileHandle> FaultyFiles::createTemp(const QString &folder, const QString &stem, QString *path,
                                                            int *error)
{
    QString made;
    // The path is known only once the file exists, so the rules are matched against it afterwards;
    // open faults and the open count do not apply here.
    auto file = real().createTemp(folder, stem, &made, error);
    if (path)
        *path = made;
    return wrap(made, std::move(file));
}

bool FaultyFiles::rename(const QString &from, const QString &to, int *error)
{
    for (const auto &[suffix, err] : m_renameFaults) {
        if (to.endsWith(suffix)) {
            if (error)
                *error = err;
            return false;
        }
    }
    return real().rename(from, to, error);
}

} // namespace backuptest
