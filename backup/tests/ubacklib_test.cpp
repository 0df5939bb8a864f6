/*
 * Checks the small routines the backup code builds on: size and date texts, string cutting,
 * wildcard masks, DOS dates, file copies and comparisons, the temp folder and the log. Table tests
 * name the failing row through SCOPED_TRACE. File tests work in a TempDir of their own, and a
 * FaultyFiles object passed as the last argument makes opening or writing fail on demand. Log
 * tests write through TLogFile, let it close, and only then read the result back with logLines().
 */
#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include "backup/matchmask.h"
#include "backup/profilog.h"
#include "backup/ubacklib.h"
#include "faultyfiles.h"
#include "testsupport/support/tempdir.h"

using namespace backup;

TEST(SizeTextTest, ThirtyTwoBitFormsAndTheirBoundaries)
{
    struct Case { qint64 bytes; const char *text; };
    // Plain bytes run up to 2047, k starts at 2048 and M at 2097152, with no larger unit. The
    // number is padded to six places. Just below the M limit, 2097151 / 1024 rounds up to 2048.0.
    const Case cases[] = {
        {0, "     0"},         {1000, "  1000"},       {2047, "  2047"},
        {2048, "   2.0k"},      {2097151, "2048.0k"},   {2097152, "   2.0M"},
        {1500000000, "1430.5M"},
        {30LL * 1024 * 1024 * 1024, "30720.0M"},  // a rate per minute of today's disks
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sizeText32(c.bytes), QLatin1String(c.text));
    }
}

TEST(SizeTextTest, SixtyFourBitFormsAndTheirBoundaries)
{
    struct Case { qint64 bytes; const char *text; };
    // This form changes unit one byte later than the 32-bit one: 2048 is still plain and 2049
    // becomes 2.0 k. It also puts a blank before the unit.
    const Case cases[] = {
        {0, "     0"},
        {2048, "  2048"},
        {2049, "   2.0 k"},
        {3000000, "   2.9 M"},
        {5LL * 1024 * 1024 * 1024, "   5.0 G"},
        {3LL * 1024 * 1024 * 1024 * 1024, "   3.0 T"},
        // Past terabytes the unit stays T rather than running off the end of the units.
        {5000LL * 1024 * 1024 * 1024 * 1024, "5000.0 T"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sizeText64(c.bytes), QLatin1String(c.text));
    }
}

TEST(SizeTextTest, UsesTheSystemDecimalSeparator)
{
    // A default-constructed QLocale is a copy of the current default, kept so that the change
    // below doesn't leak into other tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    // QLocale::system() follows the environment, not setDefault; the text follows the system.
    const QString point = QLocale::system().decimalPoint();
    QLocale::setDefault(saved);
    EXPECT_EQ(sizeText64(2049), QStringLiteral("   2") + point + QStringLiteral("0 k"));
}

TEST(TextRoutinesTest, PaddingTokensAndEnds)
{
    EXPECT_EQ(IntToStrPad(1, 3, u'0'), "001");
    // The width is a minimum: a longer number is not cut.
    EXPECT_EQ(IntToStrPad(1000, 3, u'0'), "1000");
    EXPECT_EQ(LeftStr("abc", 5), "abc");
    EXPECT_EQ(RightStr("abcdef", 2), "ef");
    // An empty path stays empty, since a lone separator would turn it into the root folder.
    // Otherwise the separator follows the style of the path, and one already there is not doubled.
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("C:\\Data"), "C:\\Data\\");
    EXPECT_EQ(AddBackslash("/srv/data"), "/srv/data/");
    EXPECT_EQ(AddBackslash("/srv/data/"), "/srv/data/");

    // SplitToken() cuts the token and its separator off the variable passed in. Without a
    // separator it takes everything and leaves the text empty, so a loop can run until nothing is
    // left.
    QString text = "a;b;c";
    EXPECT_EQ(SplitToken(text, ";"), "a");
    EXPECT_EQ(text, "b;c");
    text = "abc";
    EXPECT_EQ(SplitToken(text, ";"), "abc");
    EXPECT_TRUE(text.isEmpty());
}

TEST(WildcardTest, MatchesAsAUserReadsTheMask)
{
    struct Case { const char *mask, *name; bool match; };
    // The mask has to cover the whole name. For abb.db the star in *b.db first tries to take just
    // "a", fails at the second b, and then takes "ab". In x*y*z against xaaybb nothing is left for
    // the z.
    const Case cases[] = {
        {"*.*", "notes", true},        // every file, also one without an extension
        {"*.*", "notes.txt", true},
        {"*.txt", "notes.txt", true},
        {"*.TXT", "Notes.txt", true},   // letter case is ignored
        {"*b.db", "abb.db", true},      // a star gives way as far as it must
        {"*b.db", "abc.db", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.", "readme", true},         // names without an extension
        {"*.", "readme.txt", false},
        {"data.*", "data", true},
        {"data", "database", false},    // no prefix matches
        {"*.db ", "x.db", true},        // trailing blanks of a mask do not count
        {"x*y*z", "xaaybbz", true},
        {"x*y*z", "xaaybb", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.name);
        EXPECT_EQ(wildcardMatch(QString::fromLatin1(c.mask), QString::fromLatin1(c.name)), c.match);
    }
}

TEST(TimeFormTest, DayCountAndDosDateRoundTrip)
{
    const QDateTime t(QDate(2026, 3, 15), QTime(14, 5, 8), Qt::LocalTime);
    // Days are counted from 30 December 1899, with the time as a fraction: 14:05:08 is 50708
    // seconds, or 50708000 of the 86400000 ms in a day.
    EXPECT_DOUBLE_EQ(toDayCount(t), 46096.0 + 50708000.0 / 86400000.0);
    EXPECT_EQ(fromDayCount(toDayCount(t)), t);
    EXPECT_EQ(fromDayCount(0.0), QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime));

    const qint32 dos = toDosDate(t);
    // The packed fields are years since 1980 (46), month, day, hour, minute and half the seconds
    // (8 / 2 = 4). The cast to unsigned matters for years from 2044 on, when the top bit is set.
    EXPECT_EQ(quint32(dos), (46u << 25) | (3u << 21) | (15u << 16) | (14u << 11) | (5u << 5) | 4u);
    EXPECT_EQ(fromDosDate(dos), t);
    // Odd seconds fall to the even second below.
    EXPECT_EQ(fromDosDate(toDosDate(t.addSecs(1))), t);
    // Before 1980 a DOS date cannot go: the earliest one stands in.
    EXPECT_EQ(fromDosDate(toDosDate(QDateTime(QDate(1970, 1, 2), QTime(0, 0), Qt::LocalTime))),
              QDateTime(QDate(1980, 1, 1), QTime(0, 0), Qt::LocalTime));
}

TEST(TimeFormTest, CFormLeavesOutMidnight)
{
    const QDateTime midnight(QDate(2026, 2, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime later(QDate(2026, 2, 1), QTime(9, 3, 7), Qt::LocalTime);
    EXPECT_EQ(formatDateTimeC(midnight), QLocale::system().toString(midnight.date(), QLocale::ShortFormat));
    EXPECT_TRUE(formatDateTimeC(later).startsWith(formatDateTimeC(midnight) + u' '));
    // The hour is left out of the check, because a locale may write it with or without a leading
    // zero.
    EXPECT_TRUE(formatDateTimeC(later).contains(QStringLiteral("03:07")) || formatDateTimeC(later).contains("3:07"));
}

TEST(FileRoutinesTest, DeleteMatchingFilesTakesHiddenAndReadOnlyButNotFolders)
{
    testsupport::TempDir dir;
    dir.write("a.tmp", "1");
    dir.write(".hidden.tmp", "2");
    dir.write("keep.txt", "3");
    // The folder's own name fits the mask as well, yet neither it nor the file inside may go, so
    // the count stays at 2.
    dir.write("sub.tmp/inner.tmp", "4");
    QFile::setPermissions(dir.file("a.tmp"), QFileDevice::ReadOwner);
    EXPECT_EQ(DeleteMatchingFiles(dir.file("*.tmp")), 2);
    EXPECT_FALSE(QFile::exists(dir.file("a.tmp")));
    EXPECT_FALSE(QFile::exists(dir.file(".hidden.tmp")));
    EXPECT_TRUE(QFile::exists(dir.file("keep.txt")));
    EXPECT_TRUE(QFile::exists(dir.file("sub.tmp/inner.tmp")));
    // An empty mask deletes nothing, rather than standing for the current folder.
    EXPECT_EQ(DeleteMatchingFiles(""), 0);
}

TEST(FileRoutinesTest, SizeDatesAndCopies)
{
    testsupport::TempDir dir;
    dir.write("big.bin", QByteArray(70000, 'x'));
    EXPECT_EQ(FileSizeByFind(dir.file("big.bin")), 70000);
    // A mask works as well as a plain name, and a missing file counts as 0 bytes.
    EXPECT_EQ(FileSizeByFind(dir.file("b*.bin")), 70000);
    EXPECT_EQ(FileSizeByFind(dir.file("none.bin")), 0);

    // The seconds are even because a DOS date stores them in steps of two. An odd value would not
    // come back equal.
    const QDateTime at(QDate(2020, 6, 1), QTime(12, 30, 10), Qt::LocalTime);
    SetFileDateTime(dir.file("big.bin"), toDosDate(at));
    EXPECT_EQ(QFileInfo(dir.file("big.bin")).lastModified(), at);
    EXPECT_EQ(FileDosDate(dir.file("big.bin")), toDosDate(at));
    EXPECT_EQ(FileDosDate(dir.file("none.bin")), 0);
    SetFileDateTime(dir.file("none.bin"), toDosDate(at));  // nothing to do, nothing thrown
    EXPECT_FALSE(QFile::exists(dir.file("none.bin")));

    EXPECT_TRUE(CopyFile(dir.file("big.bin"), dir.file("copy.bin")));
    EXPECT_EQ(dir.read("copy.bin"), QByteArray(70000, 'x'));
    EXPECT_FALSE(CopyFile(dir.file("none.bin"), dir.file("copy2.bin")));

    backuptest::FaultyFiles faulty;
    // The limit lies below the 70000 bytes of the source, so the copy breaks off partway.
    faulty.limitFile("short.bin", 40000);
    EXPECT_FALSE(CopyFile(dir.file("big.bin"), dir.file("short.bin"), faulty)) << "a short write is a failure";

    faulty.failOpen("big.bin", -1);
    EXPECT_EQ(FileDosDate(dir.file("big.bin"), faulty), 0) << "a file that cannot be opened has no date";
}

TEST(FileRoutinesTest, CompareFilesResults)
{
    testsupport::TempDir dir;
    dir.write("a", QByteArray(40000, 'a'));
    dir.write("same", QByteArray(40000, 'a'));
    QByteArray changed(40000, 'a');
    // Only the last byte differs, so the comparison has to read through to the end to notice it.
    changed[39999] = 'b';
    dir.write("changed", changed);
    dir.write("shorter", QByteArray(39999, 'a'));
    EXPECT_EQ(CompareFiles(dir.file("a"), dir.file("same")), CF_Same);
    EXPECT_EQ(CompareFiles(dir.file("a"), dir.file("changed")), CF_Differ);
    EXPECT_EQ(CompareFiles(dir.file("a"), dir.file("shorter")), CF_Differ);
    // The first argument is the copy and the second the original, so the result tells which of the
    // two couldn't be read.
    EXPECT_EQ(CompareFiles(dir.file("missing"), dir.file("a")), CF_CopyUnreadable);
    EXPECT_EQ(CompareFiles(dir.file("a"), dir.file("missing")), CF_FileUnreadable);
}

TEST(FileRoutinesTest, TempFolderFromTmpThenTempAndCreated)
{
    testsupport::TempDir dir;
    // The environment belongs to the whole process, so both values are saved. TEMP is tried with
    // TMP unset, then TMP is set as well and must win.
    const QByteArray savedTmp = qgetenv("TMP"), savedTemp = qgetenv("TEMP");
    qunsetenv("TMP");
    qputenv("TEMP", QFile::encodeName(dir.file("from-temp")));
    EXPECT_EQ(GetTempFolder(), dir.file("from-temp"));
    EXPECT_TRUE(QDir(dir.file("from-temp")).exists());
    qputenv("TMP", QFile::encodeName(dir.file("from-tmp")));
    EXPECT_EQ(GetTempFolder(), dir.file("from-tmp"));
    // A null QByteArray means the variable was not set, which differs from set but empty, so each
    // one is either removed again or given its old value.
    savedTmp.isNull() ? qunsetenv("TMP") : qputenv("TMP", savedTmp);
    savedTemp.isNull() ? qunsetenv("TEMP") : qputenv("TEMP", savedTemp);
}

namespace {
// Reads a log back as lines. The newline after the last line makes split() return one empty entry
// too many, which is dropped: "A\nB\n" gives A and B.
QStringList logLines(const testsupport::TempDir &dir, const QString &name)
{
    QString text = QString::fromUtf8(dir.read(name));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

TEST(LogFileTest, InsertPlacesLinesAfterTheFirstNMinusOne)
{
    struct Case { int n; QStringList expected; };
    // The number counts lines from 1 and names the line that the new text goes in front of: 3
    // keeps A and B ahead. 0 acts like 1, and 9, past the end of four lines, appends.
    const Case cases[] = {
        {0, {"X", "Y", "A", "B", "C", "D"}},
        {1, {"X", "Y", "A", "B", "C", "D"}},
        {3, {"A", "B", "X", "Y", "C", "D"}},
        {9, {"A", "B", "C", "D", "X", "Y"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        testsupport::TempDir dir;
        {
            // The log lives in an inner block, so its destructor has closed the file before the
            // checks read it.
            TLogFile log(dir.file("run.log"));
            log.CreateNew();
            for (const char *line : {"A", "B", "C", "D"})
                log.WriteLine(QString::fromLatin1(line));
            // Later writes go in at this point one behind the other, so X stays ahead of Y, and
            // the old remainder follows them.
            log.InsertAt(c.n);
            log.WriteLine("X");
            log.WriteLine("Y");
        }
        EXPECT_EQ(logLines(dir, "run.log"), c.expected);
        // Only the log is left: its temporary copy is gone.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"run.log"});
    }
}

TEST(LogFileTest, LargeLogKeepsEveryLineAroundTheInsert)
{
    testsupport::TempDir dir;
    QStringList expected{"summary"};
    {
        TLogFile log(dir.file("big.log"));
        log.CreateNew();
        // This makes roughly 870 kB, so the part moved behind the insert is far larger than in the
        // short cases, and a lost or doubled piece would show in the comparison.
        for (int i = 0; i < 20000; ++i) {
            const QString line = QStringLiteral("File /data/file%1 backed up successfully").arg(i);
            log.WriteLine(line);
            expected << line;
        }
        log.InsertAt(0);
        log.WriteLine("summary");
        log.Close();
    }
    EXPECT_EQ(logLines(dir, "big.log"), expected);
}

TEST(LogFileTest, LogInMissingFolderRaisesInOutError)
{
    testsupport::TempDir dir;
    TLogFile log(dir.file("missing/run.log"));
    EXPECT_THROW(log.CreateNew(), EInOutError);
    // A failed CreateNew() leaves the log closed, and writing to a closed log does nothing. A
    // caller can therefore go on without a log after catching the error.
    EXPECT_EQ(log.state(), TLogFile::Closed);
    log.WriteLine("ignored while closed");
}

TEST(LogFileTest, FullDiskWhileWritingRaisesInOutError)
{
    testsupport::TempDir dir;
    backuptest::FaultyFiles faulty;
    // The lines below come to well over 2000 bytes, far more than the 100 the file accepts.
    faulty.limitFile("full.log", 100);
    TLogFile log(dir.file("full.log"), faulty);
    log.CreateNew();
    for (int i = 0; i < 100; ++i)
        log.WriteLine(QStringLiteral("a line of some length %1").arg(i));
    // The error has to surface at Close() at the latest. An exception thrown earlier, from
    // WriteLine(), would fail the test, so callers must expect one from closing too.
    EXPECT_THROW(log.Close(), EInOutError);
}
