// The ZIP backup tool as a user runs it: the day's archive of the data folders and configuration
// files, read back through libzip; a second run the same day; spanned parts; the refusals.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>

#include <gtest/gtest.h>
#include <zip.h>

#include "backup/fmzipbackup.h"
#include "backup/zipbackup.h"
#include "platform/config/inifile.h"
#include "platform/os/clock.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

using backup::TfmZipBackup;

// The archive as libzip reads it: entry name -> content (decrypted with `password`).
QMap<QString, QByteArray> readZip(const QString &file, const QByteArray &password = {}, QString *comment = nullptr)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!z) {
        ADD_FAILURE() << "cannot open " << file.toStdString() << " error " << error;
        return entries;
    }
    // An empty password sets no default, so an encrypted entry fails to open below.
    if (!password.isEmpty())
        zip_set_default_password(z, password.constData());
    if (comment) {
        int length = 0;
        const char *c = zip_get_archive_comment(z, &length, 0);
        *comment = c ? QString::fromUtf8(c, length) : QString();
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // An entry that cannot be opened, such as an encrypted one without its key, stays in the
        // map under a marker. A test can so tell it from a missing entry, which `value()` gives as
        // an empty array.
        if (!f) {
            entries.insert(QString::fromUtf8(st.name), QByteArray("<unreadable>"));
            continue;
        }
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        entries.insert(QString::fromUtf8(st.name), data);
    }
    // Releases the handle without writing anything back, so reading leaves the archive as it was.
    zip_discard(z);
    return entries;
}

// Cuts each entry name to what follows its last slash: "tmp/x/inst/Data/data.dat" gives
// "data.dat". A name found in two folders appears twice, so counts stay true.
QStringList bareNames(const QMap<QString, QByteArray> &entries)
{
    QStringList names;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        names << it.key().section(u'/', -1);
    names.sort();
    return names;
}

// Builds a small installation anew for each test: six data folders, a program folder, a user
// folder and an empty backup folder, with two INI files that point at them.
class ZipToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each file takes its name and content from its folder, as inst/MassMail/massmail.dat
        // holding "rows of MassMail", so a mix-up of folders shows in the content.
        for (const char *folder : {"Data", "Contact", "Imaging", "MassMail", "Document", "Shared"})
            dir.write(QStringLiteral("inst/%1/%2.dat").arg(QLatin1String(folder), QString::fromLatin1(folder).toLower()),
                      QByteArray("rows of ") + folder);
        dir.write(QStringLiteral("inst/Data/old/deep.dat"), "deep");
        dir.write(QStringLiteral("prog/STARTUP.INI"), "[Directories]\r\n");
        dir.write(QStringLiteral("prog/BROKERS.DAT"), "brokers");
        dir.write(QStringLiteral("prog/USERDCT.TXT"), "words");
        dir.write(QStringLiteral("prog/notes.txt"), "not configuration");
        dir.write(QStringLiteral("user/PELKW.INI"), "");
        QDir().mkpath(dir.file(QStringLiteral("backups")));
        userIni = std::make_unique<config::IniFile>(dir.file(QStringLiteral("user/PELKW.INI")));
        for (const char *folder : {"Data", "Contact", "Imaging", "MassMail", "Document", "Shared"})
            userIni->writeString(QStringLiteral("Directories"), QString::fromLatin1(folder), dir.file(QStringLiteral("inst/") + QLatin1String(folder)));
        userIni->writeString(QStringLiteral("Directories"), QStringLiteral("DataBackup"), dir.file(QStringLiteral("backups")));
        startupIni = std::make_unique<config::IniFile>(dir.file(QStringLiteral("prog/STARTUP.INI")));
        startupIni->writeString(QStringLiteral("Directories"), QStringLiteral("User"), dir.file(QStringLiteral("user")));
    }

    std::unique_ptr<TfmZipBackup> tool()
    {
        // The tool gets plain pointers to the fixture's INI files, so it must not outlive the
        // fixture. In the tests it is a local of the test body and goes first.
        return std::make_unique<TfmZipBackup>(backup::ZipToolSources{userIni.get(), startupIni.get(), dir.file(QStringLiteral("prog"))});
    }
    QString todays() const { return dir.file(QStringLiteral("backups/QVBKP-2026-03-15.ZIP")); }

    // Declared first, so destroyed last: the folder is still there while the INI files are torn
    // down.
    testsupport::TempDir dir;
    testsupport::ScriptedMessages msgs;
    os::FixedClock clock{QDateTime(QDate(2026, 3, 15), QTime(14, 5, 9))};
    std::unique_ptr<config::IniFile> userIni, startupIni;
};

TEST_F(ZipToolTest, DaysArchiveHoldsTheDataFoldersAndConfigurationFiles)
{
    auto w = tool();
    EXPECT_EQ(QDir::fromNativeSeparators(w->FilenameEdit1->text()), todays());
    EXPECT_FALSE(w->StartRestoreBtn->isEnabled());
    w->CBLogFile->setChecked(true);
    w->StartBackupBtn->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("ZIP Backup Completed"));
    QString comment;
    const auto entries = readZip(todays(), {}, &comment);
    // Subfolders stay out without "Recurse Subdirectories"; the program folder gives only its
    // configuration files.
    EXPECT_EQ(bareNames(entries), QStringList({"BROKERS.DAT", "PELKW.INI", "STARTUP.INI", "USERDCT.TXT", "contact.dat", "data.dat",
                                               "document.dat", "imaging.dat", "massmail.dat", "shared.dat"}));
    EXPECT_EQ(comment, QStringLiteral("Quorvin ZIP Backup"));
    // Entries carry the full path without its leading slash: /tmp/x/inst/Data/data.dat is stored
    // as tmp/x/inst/Data/data.dat, hence `mid(1)`.
    const QString dataEntry = QDir::cleanPath(dir.file(QStringLiteral("inst/Data/data.dat"))).mid(1);
    EXPECT_EQ(entries.value(dataEntry), QByteArray("rows of Data"));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("backups/QVBKP-2026-03-15.LOG"))));
}

TEST_F(ZipToolTest, PasswordProtectedArchiveNeedsItsKeyAndRecursesWhenAsked)
{
    auto w = tool();
    w->CBEncryptData->setChecked(true);
    w->EDEncryptKey->setText(QStringLiteral("long key 2026"));
    w->CBRecurseSubdirectories->setChecked(true);
    w->CBStripPath->setChecked(true);
    // Only the first source stays ticked, the Data folder as the expected entries show.
    for (int i = 1; i < w->SrcList->count(); ++i)
        w->SrcList->item(i)->setCheckState(Qt::Unchecked);
    w->StartBackupBtn->click();
    // Without the key the entry's name can still be read, but not its content.
    EXPECT_EQ(readZip(todays()).value(QStringLiteral("data.dat")), QByteArray("<unreadable>"));
    const auto entries = readZip(todays(), "long key 2026");
    EXPECT_EQ(entries.keys(), QStringList({"data.dat", "deep.dat"}));
    EXPECT_EQ(entries.value(QStringLiteral("deep.dat")), QByteArray("deep"));
}

TEST_F(ZipToolTest, SecondRunOnTheSameDayAddsToTheArchiveAsTheOptionsSay)
{
    auto w = tool();
    for (int i = 1; i < w->SrcList->count(); ++i)
        w->SrcList->item(i)->setCheckState(Qt::Unchecked);
    w->CBStripPath->setChecked(true);
    w->StartBackupBtn->click();
    dir.write(QStringLiteral("inst/Data/data.dat"), "changed rows");
    dir.write(QStringLiteral("inst/Data/new.dat"), "new rows");
    QFile changed(dir.file(QStringLiteral("inst/Data/data.dat")));
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    // The file was written by the real clock, not the fixed one. A minute ahead makes it clearly
    // newer than the archived copy, even with ZIP times kept in steps of two seconds.
    ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    changed.close();

    w->StartBackupBtn->click();
    auto entries = readZip(todays());
    EXPECT_EQ(entries.value(QStringLiteral("data.dat")), QByteArray("rows of Data")) << "kept: neither replace nor freshen";
    EXPECT_EQ(entries.value(QStringLiteral("new.dat")), QByteArray("new rows"));

    w->CBFreshenFiles->setChecked(true);
    w->StartBackupBtn->click();
    EXPECT_EQ(readZip(todays()).value(QStringLiteral("data.dat")), QByteArray("changed rows"));
}

TEST_F(ZipToolTest, SpannedPartsJoinBackIntoTheArchive)
{
    QByteArray noise;
    QRandomGenerator random(2026);
    // Random bytes hardly compress, so the archive needs about 40,000 bytes or more. Cut at
    // 16,000, that gives two full parts and a third with the rest. The fixed seed repeats the same
    // bytes in every run.
    for (int i = 0; i < 40000; ++i)
        noise += char(random.bounded(256));
    dir.write(QStringLiteral("inst/Data/big.dat"), noise);
    auto w = tool();
    w->FilenameEdit1->setText(dir.file(QStringLiteral("backups/weekly.zip")));
    w->AllowSpanning->setChecked(true);
    EXPECT_TRUE(w->SpanThreshold->isEnabled());
    w->SpanThreshold->setValue(16000);
    w->StartBackupBtn->click();
    ASSERT_EQ(msgs.lastText(), QStringLiteral("ZIP Backup Completed"));
    // Named after the archive whatever the case of its extension, in the archive's folder.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("backups/weekly2.ZIP"))));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("backups/weekly3.ZIP"))));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("backups/weekly.zip"))).size(), 16000);
    QByteArray whole;
    for (const QString &part : {"weekly.zip", "weekly2.ZIP", "weekly3.ZIP"})
        whole += dir.read(QStringLiteral("backups/") + part);
    // The parts carry no headers of their own: laid end to end in order they are the archive
    // again, which libzip opens as one file.
    dir.write(QStringLiteral("joined.zip"), whole);
    const auto entries = readZip(dir.file(QStringLiteral("joined.zip")));
    // Makes sure the loop below has an entry to compare; without this a missing big.dat would pass
    // unnoticed.
    EXPECT_EQ(bareNames(entries).count(QStringLiteral("big.dat")), 1);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it.key().endsWith(QLatin1String("big.dat")))
            EXPECT_EQ(it.value(), noise);
    // The part number goes straight after the base name, before the extension, so part 2 of a name
    // ending in 15 ends in 152.
    EXPECT_EQ(backup::SpanPartName(QStringLiteral("/b/QVBKP-2026-03-15.ZIP"), 2), QStringLiteral("/b/QVBKP-2026-03-152.ZIP"));
}

TEST_F(ZipToolTest, RefusalsAndTheEmptyKey)
{
    auto w = tool();
    for (const char *name : {"C:\\", "c:", "C:"}) {
        SCOPED_TRACE(name);
        w->FilenameEdit1->setText(QString::fromLatin1(name));
        w->StartBackupBtn->click();
        EXPECT_EQ(msgs.lastText(), QStringLiteral("ERROR! Cannot Write Top Level Folder C:\\"));
        // A refusal must leave the button usable, since a click on a disabled button does nothing
        // and the next pass could not start.
        EXPECT_TRUE(w->StartBackupBtn->isEnabled());
    }
    w->FilenameEdit1->setText(todays());
    w->CBEncryptData->setChecked(true);
    w->StartBackupBtn->click();
    // The last message reports the run itself, so the warning is the one before it. With fewer
    // than two messages `value()` gives an empty string and the check fails instead of reading out
    // of range.
    EXPECT_EQ(msgs.texts().value(msgs.count() - 2), QStringLiteral("ERROR:  No Encryption Key! Encryption Disabled"));
    EXPECT_FALSE(w->CBEncryptData->isChecked());
    // Six data files and four configuration files, the same ten as in the first test.
    EXPECT_EQ(readZip(todays()).size(), 10) << "written without a password";
}

TEST_F(ZipToolTest, UnreadableFileIsLeftOutAndTheRestIsWritten)
{
    // A link to a file that is gone: listed in the folder, but it cannot be opened.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("gone.dat")), dir.file(QStringLiteral("inst/Data/locked.dat"))));
    auto w = tool();
    w->StartBackupBtn->click();
    // Only the start is compared, because the count of unread files follows in the same message.
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("ZIP Backup Completed")));
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("1 file(s) could not be read")));
    EXPECT_FALSE(bareNames(readZip(todays())).contains(QStringLiteral("locked.dat")));
    EXPECT_TRUE(bareNames(readZip(todays())).contains(QStringLiteral("data.dat")));
}

TEST(ZipBackupMasks, UserConfigurationFilesAddTheTenMasksInOrder)
{
    backup::ZipBackupFolders f;
    f.programFolder = QStringLiteral("/p");
    f.userFolder = QStringLiteral("/u");
    f.document = QStringLiteral("/d");
    // Flag 4 gives the document mask and flag 6 the ten configuration masks after it; the other
    // five are off and add nothing.
    QList<bool> ticks(7, false);
    ticks[4] = ticks[6] = true;
    EXPECT_EQ(backup::ZipBackupStandardMasks(f, ticks),
              QStringList({"/d/*.*", "/p/STARTUP.INI", "/u/*.INI", "/p/BROKERS.*", "/p/ENVELOPE.*", "/p/LABELS.*", "/p/REPORT.*",
                           "/p/REPORT1.*", "/p/USERDCT.TXT", "/p/SYSTEM.*", "/p/SYSTEM3.*"}));
}

} // namespace
