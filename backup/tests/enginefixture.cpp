/*
 * Gives a test its own temporary folder and maps drive letters onto it, so a stored path such as
 * C:\src\a.txt leads to a real file there. SetUp installs the mapping before the test body and
 * TearDown resets it, since it is set through a free function and would outlast the fixture. A
 * writing and a reading engine find the same archive when both are configured with the same base
 * name.
 */
#include "enginefixture.h"

#include "platform/os/paths.h"

namespace backuptest {

void EngineFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    os::setDriveLetterRoot(m_dir.path());
}

void EngineFixture::TearDown()
{
    os::setDriveLetterRoot(QString());
}

QString EngineFixture::makeFile(const QString &relative, const QByteArray &bytes, const QDateTime &written)
{
    const QString p = m_dir.write(relative, bytes);
    // ReadWrite keeps the bytes just written, and setFileTime needs an open file.
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    return p;
}

void EngineFixture::configure(backup::TUBackPro &engine, const QString &base)
{
    engine.BackupDestination = m_dir.file(QStringLiteral("out"));
    engine.ArchiveBaseName = base;
    engine.ArchiveFlagFile = m_dir.file(QStringLiteral("flags.txt"));
    engine.RetryPauseMs = 0;
}

QStringList EngineFixture::logLines(const QString &relative) const
{
    // Text "a\nb\n" splits into "a", "b" and an empty string; only that last one is dropped, so
    // blank lines inside a log still count.
    QStringList lines = QString::fromUtf8(m_dir.read(relative)).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray randomBytes(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray bytes(count, '\0');
    for (char &c : bytes)
        c = char(rng());
    return bytes;
}

std::vector<TreeFile> sampleTree(unsigned seed, int largeSize)
{
    QByteArray text;
    for (int i = 0; text.size() < 100000; ++i)
        text += "Client " + QByteArray::number(i) + " holds policy " + QByteArray::number(i * 7919 % 10007) + "\r\n";
    return {
        {"src/empty.dat", {}},
        {"src/one.txt", "x"},
        {"src/block.bin", randomBytes(32768, seed)},
        {"src/blockplus.bin", randomBytes(32769, seed + 1)},
        {"src/notes.txt", text},
        {"src/.hidden.ini", "[Hidden]\r\nKey=1\r\n"},
        {"src/sub/deeper/data.db", text.repeated(3)},
        {"src/sub/large.bin", randomBytes(largeSize, seed + 2)},
        {"src/sub/mixed.bin", randomBytes(50000, seed + 3) + text},
    };
}

} // namespace backuptest
