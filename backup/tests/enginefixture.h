#pragma once

// A temporary folder that stands for drive C: (so paths below it are stored as "C:\..."), a
// private archive flag file, and small helpers to make files and read archives.

#include <functional>
#include <random>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "backup/ubackpro.h"
#include "testsupport/support/tempdir.h"

namespace backuptest {

class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A file below the temporary folder with the given bytes and last-write time.
    QString makeFile(const QString &relative, const QByteArray &bytes,
                     const QDateTime &written = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10), Qt::LocalTime));
    QString path(const QString &relative) const { return m_dir.file(relative); }
    QByteArray read(const QString &relative) const { return m_dir.read(relative); }
    bool exists(const QString &relative) const { return QFileInfo::exists(m_dir.file(relative)); }

    // An engine writing to and reading from "out/<base>", with its flags in the temporary folder.
    void configure(backup::TUBackPro &engine, const QString &base = QStringLiteral("arch.bak"));

    // The lines of a log file (without the final empty one).
    QStringList logLines(const QString &relative) const;

    testsupport::TempDir m_dir;
};

// A fixed tree of files: nested folders, a hidden file, an empty file, a file of a whole number of
// blocks and one just over, compressible text and random bytes.
QByteArray randomBytes(int count, unsigned seed);

struct TreeFile
{
    QString relative;
    QByteArray bytes;
};
std::vector<TreeFile> sampleTree(unsigned seed, int largeSize = 300000);

} // namespace backuptest
