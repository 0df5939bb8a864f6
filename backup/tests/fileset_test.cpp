// The wizard's file sets: the file written, read back, and the older forms still read.

#include <QFile>

#include <gtest/gtest.h>

#include "backup/fileset.h"
#include "testsupport/support/tempdir.h"

namespace {

using backup::FileSet;

// Saves a file set, reads it back, and loads hand-written older files, checking both the exact
// text on disk and the values in memory. SaveFileSet takes a path and a set. LoadFileSet fills a
// set the caller already holds and reports a refusal through its error string, so what the set
// held before the call matters. The first test saves over a file that already has sections, the
// second loads one with few keys, and the third loads files that must be refused.
TEST(FileSet, GoldenFileRoundTripKeepsThePasswordProtected)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("weekly.SET"));
    // A section of someone else's stays where it is.
    dir.write(QStringLiteral("weekly.SET"), QByteArray("[Other]\nKeep=yes\n[Include]\nFiles0=old\n"));

    FileSet set;
    set.include = {QStringLiteral("C:\\QUORVIN7\\Data\\*.* /S"), QStringLiteral("C:\\Letters\\a.doc")};
    set.exclude = {QStringLiteral("C:\\QUORVIN7\\Data\\*.tmp")};
    set.location = QStringLiteral("E:\\Backups");
    set.baseName = QStringLiteral("Weekly");
    set.mode = 2;
    set.compression = 2;
    set.backupOpenFiles = false;
    set.skipLocks = true;
    set.backupHiddenFiles = true;
    set.eraseTarget = false;
    set.encryption = true;
    set.verify = true;
    set.createLog = true;
    set.password = QStringLiteral("secret-pass-42");
    set.comment = QStringLiteral("Friday");
    // The save goes over the file written above. Its old [Include] entry "old" must be gone
    // afterwards, replaced as a whole, while [Other] keeps its content and its place at the top.
    ASSERT_TRUE(backup::SaveFileSet(file, set));

    QString text = QString::fromUtf8(dir.read(QStringLiteral("weekly.SET")));
    const qsizetype at = text.indexOf(QStringLiteral("Password="));
    ASSERT_GE(at, 0);
    const qsizetype end = text.indexOf(u'\n', at);
    const QString stored = text.mid(at, end - at);
    EXPECT_FALSE(stored.contains(QStringLiteral("secret-pass-42")));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("Password=@P1:")));
    // The password line is judged only by its prefix and by the absence of the clear text.
    // Swapping it for a fixed marker lets the rest of the file be compared character for
    // character.
    text.replace(at, end - at, QStringLiteral("Password=<protected>"));
    const QString golden = QStringLiteral("[Other]\nKeep=yes\n"
                                          "[ID]\n=1\n"
                                          "[Include]\nFiles0=C:\\QUORVIN7\\Data\\*.* /S\nFiles1=C:\\Letters\\a.doc\n"
                                          "[Exclude]\nFiles0=C:\\QUORVIN7\\Data\\*.tmp\n"
                                          "[Where]\nLocation=E:\\Backups\nBaseName=Weekly\n"
                                          "[How]\nMode=2\nCompression=2\nBackupOpenFiles=0\nSkipLocks=1\nBackupHiddenFiles=1\n"
                                          "EraseTarget=0\nEncryption=1\nVerify=1\nCreateLog=1\nPassword=<protected>\nComment=Friday\n");
    // Carriage returns are dropped first, so either line ending passes. Section order, key order
    // and switches written as 0 or 1 are all part of the comparison.
    EXPECT_EQ(text.remove(u'\r'), golden);

    FileSet back;
    // Loading adds to the include list instead of replacing it: one entry here plus two from the
    // file must give three, the existing one first.
    back.include = {QStringLiteral("already listed")};
    QString error;
    ASSERT_TRUE(backup::LoadFileSet(file, back, &error)) << error.toStdString();
    EXPECT_EQ(back.include, QStringList({QStringLiteral("already listed"), set.include.at(0), set.include.at(1)}));
    EXPECT_EQ(back.exclude, set.exclude);
    EXPECT_EQ(back.location, set.location);
    EXPECT_EQ(back.baseName, set.baseName);
    EXPECT_EQ(back.mode, 2);
    EXPECT_EQ(back.compression, 2);
    EXPECT_FALSE(back.backupOpenFiles);
    EXPECT_TRUE(back.skipLocks);
    EXPECT_TRUE(back.backupHiddenFiles);
    EXPECT_FALSE(back.eraseTarget);
    EXPECT_TRUE(back.encryption);
    EXPECT_TRUE(back.verify);
    EXPECT_TRUE(back.createLog);
    EXPECT_EQ(back.password, set.password);
    EXPECT_EQ(back.comment, QStringLiteral("Friday"));
}

TEST(FileSet, MissingKeysTakeTheirDefaultsAndEraseAndHiddenMeanFalse)
{
    testsupport::TempDir dir;
    // There is no [Where] section at all, so the location and base name checked below can only
    // come from defaults.
    dir.write(QStringLiteral("old.set"),
              QByteArray("[ID]\n=1\n[How]\nPassword=plain-old-pw\nVerify=0x1\nCreateLog=yes\n"));
    FileSet set;
    QString error;
    ASSERT_TRUE(backup::LoadFileSet(dir.file(QStringLiteral("old.set")), set, &error));
    // Absent switches do not share one default: these two read as false, while the absent
    // BackupOpenFiles reads as true.
    EXPECT_FALSE(set.eraseTarget);
    EXPECT_FALSE(set.backupHiddenFiles);
    EXPECT_TRUE(set.backupOpenFiles);
    EXPECT_EQ(set.location, QStringLiteral("A:\\"));
    EXPECT_EQ(set.baseName, QStringLiteral("Backup"));
    EXPECT_EQ(set.compression, 1);
    EXPECT_EQ(set.password, QStringLiteral("plain-old-pw")); // written in clear: still read
    EXPECT_TRUE(set.verify);                                // hexadecimal
    EXPECT_FALSE(set.createLog);                            // unreadable: the default
}

TEST(FileSet, RefusesMissingFilesAndFilesWithoutTheirId)
{
    testsupport::TempDir dir;
    FileSet set;
    set.include = {QStringLiteral("kept")};
    QString error;
    EXPECT_FALSE(backup::LoadFileSet(dir.file(QStringLiteral("none.set")), set, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("\rThis file cannot be found.\rMake sure that the correct path and filename are given")));
    // The section name alone is not enough. A saved set has the line "=1" under [ID], with an
    // empty key, and here the key is x.
    dir.write(QStringLiteral("bad.set"), QByteArray("[ID]\nx=1\n[Include]\nFiles0=C:\\x\n"));
    EXPECT_FALSE(backup::LoadFileSet(dir.file(QStringLiteral("bad.set")), set, &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("\rThis is not a valid file set")));
    // The refused file lists C:\x, so finding only "kept" shows that nothing from it reached the
    // caller's set.
    EXPECT_EQ(set.include, QStringList{QStringLiteral("kept")});
}

} // namespace
