// The zip-code update from "zipcodeupdate.csv": adds, changes and removes as the file says.

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "shell/tests/admintoolsfixture.h"
#include "shell/zipcodeupdate.h"

namespace {

// Runs the zip-code update on small files written for each test and compares the whole ZIPCODE
// table and the returned counts with what the lines ask for. The code at the end of a line matters
// only when it is B, which removes the zip code; otherwise the line adds the zip code or corrects
// it. Progress and cancelling go through the two callbacks of ZipUpdateProgress, both of which may
// be left empty.
class ZipUpdateTest : public admintest::AdminToolsTest
{
protected:
    void addZip(const QString &zip, const QString &city, const QString &state, const QString &county = {})
    {
        dbPELK.execute("INSERT INTO ZIPCODE (ZipCode, City, State, County) VALUES (:z, :c, :s, :n)",
                       {{"z", zip}, {"c", city}, {"s", state}, {"n", county}});
    }

    // Every row as "zip|city|state|county", in zip order.
    QStringList zips()
    {
        QStringList out;
        // Sorted by zip code, so the expected lists do not depend on the order in which the rows
        // were added.
        db::Query q(dbPELK, "SELECT ZipCode, City, State, County FROM ZIPCODE ORDER BY ZipCode");
        q.open();
        for (; !q.eof(); q.next())
            out << QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()}
                       .join('|');
        return out;
    }

    ZipUpdateResult update(const QByteArray &content, const ZipUpdateProgress &progress = {})
    {
        // The same file name each time, so a second update in one test replaces the first file.
        const QString file = dir.write("program/zipcodeupdate.csv", content);
        return UpdateZipCodesFromFile(dbPELK, file, progress);
    }
};

TEST_F(ZipUpdateTest, FileAddsChangesAndDeletesAsItSays)
{
    addZip("12345", "Gone Town", "NY");
    addZip("10001", "New York", "NY", "New York");
    addZip("60601", "Chicgo", "IL", "Cook");
    addZip("73301", "Austin", "TX", "Travis");
    const ZipUpdateResult r = update("12345,Gone Town,NY,B\r\n"       // removed
                                     "99999,Nowhere,AK,B\r\n"         // removal of a zip that is not there
                                     "60601,Chicago,il,C\r\n"         // city corrected, state upper case
                                     "10001,New York,NY,\r\n"         // unchanged
                                     "02134,\"Boston, Allston\",MA,A\r\n" // added, with a quoted comma
                                     "73301,Austin,TX\r\n");          // no code: unchanged
    // 60601 gets its new city and state but keeps the county Cook, which the file does not carry.
    EXPECT_EQ(zips(), (QStringList{"02134|Boston, Allston|MA|", "10001|New York|NY|New York", "60601|Chicago|IL|Cook",
                                   "73301|Austin|TX|Travis"}));
    EXPECT_EQ(r.lines, 6);
    // A line counts as done even if it changed nothing. Of the six, one adds, one changes and one
    // removes; the other three find nothing to do.
    EXPECT_EQ(r.done, 6);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join('\n').toStdString();
    EXPECT_FALSE(r.cancelled);
}

TEST_F(ZipUpdateTest, LongCityIsCutAndTheFileIsWindows1252UnlessMarkedUtf8)
{
    update("11111,Thirty Characters Long City Nm,PR,\r\n"
           "22222,Ca\xF1on City,CO,\n"          // Windows-1252 n with tilde, Unix line end
           "\n"
           "   \r\n");
    // The first city has 30 characters and is cut to 25. The lines with nothing or only blanks
    // leave no row and do no harm.
    EXPECT_EQ(zips(), (QStringList{QString::fromUtf8("11111|Thirty Characters Long Ci|PR|"),
                                   QString::fromUtf8("22222|Cañon City|CO|")}));

    // The three bytes at the start mark the file as UTF-8. They stand in a literal of their own
    // because a hex escape would go on to take the digits of the zip code.
    update("\xEF\xBB\xBF" "33333,Espa\xC3\xB1ola,NM,\r\n");
    EXPECT_EQ(zips().last(), QString::fromUtf8("33333|Española|NM|"));
}

TEST_F(ZipUpdateTest, LinesThatAreNoZipCodeAreListedAndTheRestApplied)
{
    const ZipUpdateResult r = update("1234,Short,CT,\r\n"
                                     "44444,Good,OH,\r\n"
                                     "ABCDE,Letters,OH,\r\n"
                                     "\r\n"
                                     ",Empty,OH,B\r\n");
    EXPECT_EQ(zips(), QStringList{"44444|Good|OH|"});
    EXPECT_EQ(r.problems, (QStringList{"Line 1: \"1234\" is not a five-digit zip code",
                                       "Line 3: \"ABCDE\" is not a five-digit zip code",
                                       "Line 5: \"\" is not a five-digit zip code"}));
    EXPECT_EQ(r.lines, 4);
    EXPECT_EQ(r.done, 4);
}

TEST_F(ZipUpdateTest, GaugeFollowsTheLinesAndCancelKeepsTheLinesDone)
{
    QList<int> gauge;
    ZipUpdateProgress progress;
    progress.lineDone = [&](int done, int total) { gauge << done * 100 / total; };
    update("10001,A,NY,\r\n10002,B,NY,\r\n10003,C,NY,\r\n10004,D,NY,\r\n", progress);
    // Called once for each line, after it is done: 1 of 4 is 25 percent.
    EXPECT_EQ(gauge, (QList<int>{25, 50, 75, 100}));

    // Cancel asked while the first lines are written: those stay, nothing after them is read.
    QByteArray many;
    for (int i = 0; i < 3000; ++i)
        many += QByteArray::number(20000 + i) + ",Town,TX,\r\n";
    int asked = 0;
    progress.lineDone = {};
    // Says yes twice and stops the update the third time it is asked. The file has to be long
    // enough for that to come before its end.
    progress.keepGoing = [&] { return ++asked < 3; };
    const ZipUpdateResult r = update(many, progress);
    EXPECT_TRUE(r.cancelled);
    EXPECT_GT(r.done, 0);
    EXPECT_LT(r.done, 3000);
    // The codes from the first update start with 1 and are left out here. All codes have five
    // digits, so comparing them as text is the same as comparing numbers.
    EXPECT_EQ(dbPELK.scalar("SELECT count(*) FROM ZIPCODE WHERE ZipCode >= '20000'").toInt(), r.added);
    // Each code in this file is new, so each line done is a row added.
    EXPECT_EQ(r.added, r.done);
}

TEST_F(ZipUpdateTest, OtherUsersAreNeverKeptWaitingForTheWholeFile)
{
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += QByteArray::number(30000 + i) + ",Town,TX,\r\n";
    // Between its short transactions another user gets to write.
    db::Database other;
    // A second connection to the same file plays the other user.
    other.open(dir.file("pelk.abs"));
    other.setBusyTimeout(2000);
    int writes = 0;
    ZipUpdateProgress progress;
    progress.keepGoing = [&] {
        // This runs in the middle of the update, on the same thread. If the update still held its
        // write lock, the insert would wait out its two seconds and fail, since the update cannot
        // go on meanwhile.
        other.execute("INSERT INTO TAGS (Name) VALUES (:n)", {{"n", QString("Tag %1").arg(writes++)}});
        return true;
    };
    const ZipUpdateResult r = update(many, progress);
    EXPECT_EQ(r.added, 5000);
    // Ten writes over 5000 lines means a pause at least every 500 lines on average.
    EXPECT_GE(writes, 10); // at least one pause per few hundred lines
}

TEST_F(ZipUpdateTest, UpdateFileIsFoundWhateverTheCaseOfItsName)
{
    // Without such a file the result is an empty name, not an error.
    EXPECT_EQ(FindZipCodeUpdateFile(dir.file("program")), QString());
    dir.write("program/ZIPCODEUPDATE.CSV", "10001,A,NY,\r\n");
    // The name comes back as it is written on the disk, in capitals here.
    EXPECT_EQ(FindZipCodeUpdateFile(dir.file("program")), dir.file("program/ZIPCODEUPDATE.CSV"));
}

} // namespace
