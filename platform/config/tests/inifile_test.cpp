/*
 * Runs config::IniFile and the text helpers of config::ini through real files in temporary
 * folders. The read tests give a known text to a reader and compare the answer with a value or
 * with the caller's default. The write tests call a write and then compare the raw bytes on disk,
 * so that line order, comments, line ends and encoding are held fixed along with the values. Where
 * persistence or sharing matters, a second IniFile on the same path reads the result, since it has
 * no cached content from the first. Tests that touch files make a TempDir of their own and pass
 * nothing on to each other.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/os/clock.h"
#include "testsupport/support/filemode.h"
#include "testsupport/support/tempdir.h"

using config::IniFile;

namespace {

// Two tests read this text, so a changed line can alter both. Data stands twice in [Databases]
// with a commented-out copy between, and the first one is the expected answer. Huge is one more
// than the largest 32-bit int, 2147483647.
const QByteArray kSample =
    "; the user's settings\r\n"
    "Orphan=before any section\r\n"
    "[Databases]\r\n"
    "Data=C:\\QUORVIN7\\data.abs\r\n"
    "  MassMail  =  C:\\QUORVIN7\\mm.abs  \r\n"
    "Empty=\r\n"
    "Quoted=\"  spaced  \"\r\n"
    ";Data=commented out\r\n"
    "Data=second copy\r\n"
    "\r\n"
    "[Defaults]\r\n"
    "HintPause=350\r\n"
    "Bad=12abc\r\n"
    "Hex=$1F\r\n"
    "Hex2=0x10\r\n"
    "Neg=-7\r\n"
    "Huge=2147483648\r\n"
    "AllBits=$FFFFFFFF\r\n"
    "Flag=1\r\n"
    "Off=0\r\n"
    "Word=True\r\n"
    "Rate=2.75\r\n"
    "Big=1E20\r\n"
    "\r\n";

// One lookup per row. The name goes to SCOPED_TRACE, so a failing row tells which rule broke.
struct ReadCase
{
    const char *name;
    const char *section;
    const char *key;
    const char *def;
    // Decoded as Latin-1, while the other texts convert to QString as UTF-8; keep the rows in
    // plain ASCII so that both readings agree.
    const char *expected;
};

} // namespace

// The defaults differ from the values expected of present keys, so a lookup that wrongly falls
// back cannot pass.
TEST(IniFileRead, StringsFollowWindowsRules)
{
    testsupport::TempDir dir;
    IniFile ini(dir.write("PELKW.INI", kSample));
    const ReadCase cases[] = {
        {"present", "Databases", "Data", "d", "C:\\QUORVIN7\\data.abs"},
        {"section and key case ignored", "DATABASES", "data", "d", "C:\\QUORVIN7\\data.abs"},
        {"blanks around name and value ignored", "Databases", "MassMail", "d", "C:\\QUORVIN7\\mm.abs"},
        {"present but empty is empty, not the default", "Databases", "Empty", "d", ""},
        {"matching quotes removed, inner blanks kept", "Databases", "Quoted", "d", "  spaced  "},
        {"missing key gives default", "Databases", "Nothing", "dflt", "dflt"},
        {"missing section gives default", "Nowhere", "Data", "dflt", "dflt"},
        {"line before any section belongs to none", "", "Orphan", "dflt", "dflt"},
        {"comment is not a key", "Databases", ";Data", "dflt", "dflt"},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini.readString(c.section, c.key, c.def), QString::fromLatin1(c.expected));
    }
}

// The existence check comes last, after two reads and a section listing, so a file created by one
// of them would be noticed.
TEST(IniFileRead, MissingFileGivesDefaultsAndIsNotCreated)
{
    testsupport::TempDir dir;
    IniFile ini(dir.file("none/STARTUP.INI"));
    EXPECT_EQ(ini.readString("Directories", "User", "C:\\QUORVIN7"), "C:\\QUORVIN7");
    EXPECT_EQ(ini.readInteger("Defaults", "HintPause", 200), 200);
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("none/STARTUP.INI")));
}

// The whole text must be a number: "12abc" gives the default, not 12. "$1F" is 1*16+15 = 31 and
// "0x10" is 16. 2147483648 gives the default instead of wrapping to a negative number.
TEST(IniFileRead, NumbersAndBooleansFallBackToDefaultWhenUnreadable)
{
    testsupport::TempDir dir;
    IniFile ini(dir.write("a.ini", kSample));
    struct
    {
        const char *key;
        int expected;
    } ints[] = {{"HintPause", 350}, {"Bad", -1}, {"Hex", 31}, {"Hex2", 16}, {"Neg", -7},
                {"Huge", -1}, {"AllBits", -1}, {"Word", -1}, {"Missing", -1}};
    for (const auto &c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.readInteger("Defaults", c.key, -1), c.expected);
    }
    // An empty value is returned as it is by readString, but it is no number, so the integer read
    // gives the default.
    EXPECT_EQ(ini.readInteger("Databases", "Empty", 9), 9);

    // Each of these three defaults is the opposite of the expected answer, so falling back would
    // fail. Hex counts as true because 31 is not zero.
    EXPECT_TRUE(ini.readBool("Defaults", "Flag", false));
    EXPECT_FALSE(ini.readBool("Defaults", "Off", true));
    EXPECT_TRUE(ini.readBool("Defaults", "Hex", false));
    // Booleans are integers: "True" is unreadable and gives the default either way.
    EXPECT_FALSE(ini.readBool("Defaults", "Word", false));
    EXPECT_TRUE(ini.readBool("Defaults", "Word", true));

    EXPECT_DOUBLE_EQ(ini.readFloat("Defaults", "Rate", 0), 2.75);
    EXPECT_DOUBLE_EQ(ini.readFloat("Defaults", "Big", 0), 1e20);
    EXPECT_DOUBLE_EQ(ini.readFloat("Defaults", "Bad", 4.5), 4.5);
}

TEST(IniFileRead, DatesAndTimesInWindowsUsForm)
{
    // With the date held at 1 June 2025, the two-digit year 99 is expected as 1999 and 30 as 2030.
    os::FixedClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    // An invalid QDate() marks a text that must be refused: 2023 has no 29 February, there is no
    // month 13, and year-first order is not the US form.
    struct
    {
        const char *text;
        QDate expected;
    } dates[] = {
        {"12/31/2024", QDate(2024, 12, 31)},
        {" 1/5/2001 ", QDate(2001, 1, 5)},
        {"1/5/99", QDate(1999, 1, 5)},
        {"1/5/30", QDate(2030, 1, 5)},
        {"2/29/2023", QDate()},
        {"2024-12-31", QDate()},
        {"13/1/2024", QDate()},
        {"", QDate()},
    };
    for (const auto &c : dates) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(config::ini::parseDate(c.text).value_or(QDate()), c.expected);
    }
    // On the 12-hour clock 12 AM is hour 0, 12 PM stays 12, and 1 PM becomes 13. Without AM or PM
    // the hour is taken on the 24-hour clock, while 13 together with PM is refused.
    struct
    {
        const char *text;
        QTime expected;
    } times[] = {
        {"1:05:09 PM", QTime(13, 5, 9)},
        {"12:00:00 AM", QTime(0, 0)},
        {"12:30 pm", QTime(12, 30)},
        {"23:15", QTime(23, 15)},
        {"13:00 PM", QTime()},
        {"noon", QTime()},
    };
    for (const auto &c : times) {
        SCOPED_TRACE(c.text);
        // QTime() is invalid and not equal to midnight, so a refused text cannot be mistaken for
        // "12:00:00 AM".
        EXPECT_EQ(config::ini::parseTime(c.text).value_or(QTime()), c.expected);
    }
}

TEST(IniFileWrite, TypedValuesReadBackAsWritten)
{
    testsupport::TempDir dir;
    IniFile ini(dir.file("t.ini"));
    // A leap day, and below it a time in hour 0, which has to be written as 12 AM.
    const QDate d(2024, 2, 29);
    const QTime t(0, 5, 7);
    ASSERT_TRUE(ini.writeInteger("S", "I", -42));
    ASSERT_TRUE(ini.writeBool("S", "B", true));
    ASSERT_TRUE(ini.writeFloat("S", "F", 0.1));
    ASSERT_TRUE(ini.writeDate("S", "D", d));
    ASSERT_TRUE(ini.writeTime("S", "T", t));
    ASSERT_TRUE(ini.writeDateTime("S", "DT", QDateTime(d, QTime(15, 4, 5))));
    ASSERT_TRUE(ini.writeDateTime("S", "Midnight", QDateTime(d, QTime(0, 0))));
    // The first write creates the header and the later keys follow in the order written. Hour 15
    // becomes 3 PM, and the date-time at midnight loses its time part.
    EXPECT_EQ(dir.read("t.ini"),
              QByteArray("[S]\r\nI=-42\r\nB=1\r\nF=0.1\r\nD=2/29/2024\r\nT=12:05:07 AM\r\n"
                         "DT=2/29/2024 3:04:05 PM\r\nMidnight=2/29/2024\r\n"));
    // A fresh object has to take the values from disk; the lower-case names also show that lookups
    // ignore case here.
    IniFile again(dir.file("t.ini"));
    EXPECT_EQ(again.readInteger("s", "i", 0), -42);
    EXPECT_TRUE(again.readBool("s", "b", false));
    EXPECT_DOUBLE_EQ(again.readFloat("s", "f", 0), 0.1);
    EXPECT_EQ(again.readDate("s", "d", {}), d);
    EXPECT_EQ(again.readTime("s", "t", {}), t);
    EXPECT_EQ(again.readDateTime("s", "dt", {}), QDateTime(d, QTime(15, 4, 5)));
    EXPECT_EQ(again.readDateTime("s", "midnight", {}), QDateTime(d, QTime(0, 0)));
    // The exponent has a capital E, no plus sign and no padding zeros.
    EXPECT_EQ(config::ini::formatFloat(1e20), "1E20");
    EXPECT_EQ(config::ini::formatFloat(1.5e-5), "1.5E-5");
}

// The expected text is edited in step with each write and compared whole, so a change to an
// unrelated line, comment or blank line fails the test.
TEST(IniFileWrite, ChangesOnlyTheLineItWrites)
{
    testsupport::TempDir dir;
    const QByteArray before =
        "; keep me\r\n[Databases]\r\nData=old\r\n; note\r\nMassMail=m\r\n\r\n[Defaults]\r\nHintPause=1\r\n";
    IniFile ini(dir.write("p.ini", before));

    ASSERT_TRUE(ini.writeString("DATABASES", "data", "new"));
    QByteArray expected = before;
    expected.replace("Data=old", "Data=new");  // the file's spelling of the name stays
    EXPECT_EQ(dir.read("p.ini"), expected);

    // A new key goes after the section's last line, before the blank line that ends it.
    ASSERT_TRUE(ini.writeString("Databases", "VykDB", "v"));
    expected.replace("MassMail=m\r\n", "MassMail=m\r\nVykDB=v\r\n");
    EXPECT_EQ(dir.read("p.ini"), expected);

    // A new section goes at the end.
    ASSERT_TRUE(ini.writeString("VYK", "Work", "w"));
    // No blank line is put before the new header; it follows directly after the last line of the
    // file.
    expected += "[VYK]\r\nWork=w\r\n";
    EXPECT_EQ(dir.read("p.ini"), expected);
}

// With nothing but a blank line in the section, the header itself counts as its last line. The
// test covers both a section in the middle of the file and the last one.
TEST(IniFileWrite, FirstKeyOfEmptySectionGoesRightBelowItsHeader)
{
    testsupport::TempDir dir;
    IniFile ini(dir.write("p.ini", "[Databases]\r\n\r\n[Directories]\r\n\r\n"));
    ASSERT_TRUE(ini.writeString("Directories", "System", "C:\\Q"));
    ASSERT_TRUE(ini.writeString("Databases", "Data", "d"));
    EXPECT_EQ(dir.read("p.ini"), QByteArray("[Databases]\r\nData=d\r\n\r\n[Directories]\r\nSystem=C:\\Q\r\n\r\n"));
}

// "\r\n" is for new files; an added line takes the ending the file already uses.
TEST(IniFileWrite, UnixLineEndsStayUnix)
{
    testsupport::TempDir dir;
    IniFile ini(dir.write("u.ini", "[A]\nx=1\n"));
    ASSERT_TRUE(ini.writeString("A", "y", "2"));
    EXPECT_EQ(dir.read("u.ini"), QByteArray("[A]\nx=1\ny=2\n"));
}

TEST(IniFileWrite, LineBreakInValueCannotStartANewSection)
{
    testsupport::TempDir dir;
    IniFile ini(dir.file("x.ini"));
    // The "\r\n" pair becomes one blank, not two, and the single "\n" becomes another. Written
    // unchanged, the text would have opened a real [Databases] section.
    ASSERT_TRUE(ini.writeString("Mail", "Subject", "hello\r\n[Databases]\nData=/etc/passwd"));
    EXPECT_FALSE(ini.sectionExists("Databases"));
    EXPECT_EQ(ini.readString("Mail", "Subject"), "hello [Databases] Data=/etc/passwd");
}

TEST(IniFileWrite, GoesToDiskAtOnceAndOtherObjectsSeeIt)
{
    testsupport::TempDir dir;
    IniFile a(dir.file("shared.ini"));
    IniFile b(dir.file("shared.ini"));
    EXPECT_EQ(b.readString("S", "K", "none"), "none");  // b has read (and cached) the missing file
    ASSERT_TRUE(a.writeString("S", "K", "one"));
    // Each object has its own cache, so b must notice that the file it found missing now exists.
    EXPECT_EQ(b.readString("S", "K"), "one");
    ASSERT_TRUE(b.writeString("S", "K", "two"));
    ASSERT_TRUE(b.writeString("S", "L", "x"));
    EXPECT_EQ(a.readString("S", "K"), "two");
    // A write through `a` starts from what is on disk now, so b's key survives.
    ASSERT_TRUE(a.writeString("S", "M", "y"));
    EXPECT_EQ(dir.read("shared.ini"), QByteArray("[S]\r\nK=two\r\nL=x\r\nM=y\r\n"));
}

// A regular file stands where a folder would be needed, so the path cannot be created whatever the
// user's rights are.
TEST(IniFileWrite, FailsWhenTheFolderIsMissingAndReportsIt)
{
    testsupport::TempDir dir;
    dir.write("plainfile", "x");
    IniFile ini(dir.file("plainfile/sub/p.ini"));
    EXPECT_FALSE(ini.writeString("S", "K", "v"));
    // The refused value must not linger in memory: the read still gives the default.
    EXPECT_EQ(ini.readString("S", "K", "def"), "def");
    // Here the folder is simply absent; a write reports failure instead of creating it.
    EXPECT_FALSE(IniFile(dir.file("missing/p.ini")).writeString("S", "K", "v"));
}

TEST(IniFileEncoding, Windows1252FileReadAndKeptAsSuch)
{
    testsupport::TempDir dir;
    // "José", the euro sign and a curly quote in Windows-1252.
    const QByteArray bytes = "[Agent]\r\nName=Jos\xE9 \x80 \x93q\x94\r\n";
    IniFile ini(dir.write("w.ini", bytes));
    EXPECT_EQ(ini.readString("Agent", "Name"), QString::fromUtf8("José € “q”"));

    ASSERT_TRUE(ini.writeString("Agent", "City", QString::fromUtf8("Zürich")));
    // A \x escape in C++ swallows every hex digit after it; here the r ends it. A letter from a to
    // f in that place would need a split literal.
    EXPECT_EQ(dir.read("w.ini"), bytes + "City=Z\xFCrich\r\n");
}

TEST(IniFileEncoding, CharacterOutsideWindows1252TurnsFileIntoUtf8WithMark)
{
    testsupport::TempDir dir;
    IniFile ini(dir.write("w.ini", "[Agent]\r\nName=Jos\xE9\r\n"));
    ASSERT_TRUE(ini.writeString("Agent", "Greek", QString::fromUtf8("Ωμέγα")));
    const QByteArray after = dir.read("w.ini");
    // The old lines are converted too: the single byte E9 of the é becomes C3 A9.
    EXPECT_TRUE(after.startsWith("\xEF\xBB\xBF[Agent]\r\nName=Jos\xC3\xA9\r\n")) << after.toStdString();
    IniFile again(dir.file("w.ini"));
    EXPECT_EQ(again.readString("Agent", "Name"), QString::fromUtf8("José"));
    EXPECT_EQ(again.readString("Agent", "Greek"), QString::fromUtf8("Ωμέγα"));
    // The mark must not be taken as part of the first line, or the [Agent] header would not be
    // recognised.
    EXPECT_EQ(again.sections(), QStringList{"Agent"});
}

TEST(IniFileSections, ListsAndErasesKeepingTheRest)
{
    testsupport::TempDir dir;
    IniFile ini(dir.write("l.ini",
                          "[Local Prefixes]\r\n0=555\r\n1=556\r\n; c\r\n\r\n[Other]\r\nA=1\r\n[local prefixes]\r\n2=9\r\n"));
    // The section stands twice in different case; it is listed once, in its first spelling, and
    // keys() leaves out the "2" of the second copy.
    EXPECT_EQ(ini.sections(), (QStringList{"Local Prefixes", "Other"}));
    EXPECT_EQ(ini.keys("LOCAL PREFIXES"), (QStringList{"0", "1"}));
    const auto values = ini.sectionValues("Local Prefixes");
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[1].first, "1");
    EXPECT_EQ(values[1].second, "556");
    EXPECT_TRUE(ini.valueExists("other", "a"));
    EXPECT_FALSE(ini.valueExists("other", "b"));

    ASSERT_TRUE(ini.deleteKey("Local Prefixes", "0"));
    ASSERT_TRUE(ini.deleteKey("Local Prefixes", "missing"));
    EXPECT_EQ(dir.read("l.ini"),
              QByteArray("[Local Prefixes]\r\n1=556\r\n; c\r\n\r\n[Other]\r\nA=1\r\n[local prefixes]\r\n2=9\r\n"));
    // Erasing removes every copy of the section, so nothing of it comes back on the next read.
    ASSERT_TRUE(ini.eraseSection("Local Prefixes"));
    // The comment and blank line inside the erased section go with it.
    EXPECT_EQ(dir.read("l.ini"), QByteArray("[Other]\r\nA=1\r\n"));
    EXPECT_FALSE(ini.sectionExists("Local Prefixes"));
    ASSERT_TRUE(ini.eraseSection("Never There"));
}

// Mode 0600 is read and write for the owner alone. The second write checks that replacing a value
// does not loosen it.
TEST(IniFile, NewFileIsTheUsersAloneAndAnExistingOneKeepsItsMode)
{
    testsupport::UsualUmask umask;
    testsupport::TempDir dir;
    IniFile made(dir.file("PELKW.INI"));
    ASSERT_TRUE(made.writeString("Databases", "Data", "data.abs"));
    EXPECT_EQ(testsupport::modeOf(dir.file("PELKW.INI")), 0600);
    ASSERT_TRUE(made.writeString("Databases", "Data", "other.abs"));
    EXPECT_EQ(testsupport::modeOf(dir.file("PELKW.INI")), 0600);

    dir.write("SHARED.INI", "[Databases]\r\nData=x\r\n");
    // 0664 differs from the 0600 of a new file, so a write that put a newly made file in its place
    // without copying the mode would show.
    testsupport::setMode(dir.file("SHARED.INI"), 0664);
    IniFile shared(dir.file("SHARED.INI"));
    ASSERT_TRUE(shared.writeString("Databases", "Data", "y"));
    EXPECT_EQ(testsupport::modeOf(dir.file("SHARED.INI")), 0664);
}
