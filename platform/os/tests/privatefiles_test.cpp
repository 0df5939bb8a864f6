// Files and folders the program makes are the user's alone; those that exist keep their mode.

#include <gtest/gtest.h>

#include <QFile>

#include "platform/os/privatefiles.h"
#include "testsupport/support/filemode.h"
#include "testsupport/support/tempdir.h"

using testsupport::modeOf;

TEST(PrivateFiles, NewFoldersAndFilesAreTheUsersAloneExistingOnesKeepTheirMode)
{
    // The test needs a mask that lets group and other bits through: under 077 an ordinary mkdir
    // would give 0700 too, and the mode checks would prove nothing.
    testsupport::UsualUmask umask;
    testsupport::TempDir dir;
    // Differs from 0700, so a change to the existing folder would show.
    testsupport::setMode(dir.path(), 0755);
    ASSERT_TRUE(os::makePrivateFolder(dir.file("a/b/c")));
    EXPECT_EQ(modeOf(dir.file("a")), 0700);
    EXPECT_EQ(modeOf(dir.file("a/b/c")), 0700);
    EXPECT_EQ(modeOf(dir.path()), 0755) << "an existing folder keeps its mode";
    // An existing folder counts as success, so callers can ask for it each time.
    EXPECT_TRUE(os::makePrivateFolder(dir.file("a/b")));

    ASSERT_TRUE(os::createPrivateFile(dir.file("a/new.txt")));
    EXPECT_EQ(modeOf(dir.file("a/new.txt")), 0600);
    dir.write("shared.txt", "x");
    testsupport::setMode(dir.file("shared.txt"), 0644);
    // For a file, unlike a folder, existing already is a failure; its mode and content must both
    // survive the attempt.
    EXPECT_FALSE(os::createPrivateFile(dir.file("shared.txt")));
    EXPECT_EQ(modeOf(dir.file("shared.txt")), 0644);
    EXPECT_EQ(dir.read("shared.txt"), "x");
}

TEST(PrivateFiles, AfterProgramStartAnyWayOfMakingAFileGivesTheUserAlone)
{
    testsupport::UsualUmask umask; // put back afterwards
    testsupport::TempDir dir;
    // The mask belongs to the process, so it would carry over to later tests if it were not put
    // back.
    os::keepNewFilesPrivate();
    QFile f(dir.file("made-by-qt.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Qt asks for 0666 for a file and 0777 for a folder; the mask 077 leaves 0600 and 0700.
    EXPECT_EQ(modeOf(dir.file("made-by-qt.txt")), 0600);
    ASSERT_TRUE(QDir().mkpath(dir.file("x/y")));
    EXPECT_EQ(modeOf(dir.file("x/y")), 0700);
}

TEST(PrivateFiles, NamesInMessagesAreCutToAReadableLength)
{
    EXPECT_EQ(os::nameForMessage("/home/pat/PELKW.INI"), "/home/pat/PELKW.INI");
    const QString huge = "/data/" + QString(2 * 1024 * 1024, u'x') + "/client.abs";
    // With the default limit of 260, 257 characters remain beside the dots: 129 from the start and
    // 128 from the end.
    const QString cut = os::nameForMessage(huge);
    EXPECT_LE(cut.size(), 260);
    EXPECT_TRUE(cut.startsWith("/data/xxx"));
    EXPECT_TRUE(cut.endsWith("xxx/client.abs"));
    EXPECT_TRUE(cut.contains("..."));
    EXPECT_EQ(os::nameForMessage("abcdefghij", 9), "abc...hij");
    // A character outside the basic plane is never split.
    const QString emoji = QString(10, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QString(10, u'b');
    // The emoji takes two UTF-16 units, so the text has 22 and every max from 8 to 21 forces a
    // cut.
    for (int max = 8; max < emoji.size(); ++max) {
        const QString c = os::nameForMessage(emoji, max);
        EXPECT_LE(c.size(), max);
        EXPECT_EQ(c.toUtf8().size(), QString::fromUtf8(c.toUtf8()).toUtf8().size());
        // A high surrogate at the end, or without a low one right after it, is half a character.
        for (qsizetype i = 0; i < c.size(); ++i)
            EXPECT_FALSE(c.at(i).isHighSurrogate() && (i + 1 == c.size() || !c.at(i + 1).isLowSurrogate())) << max;
    }
}
