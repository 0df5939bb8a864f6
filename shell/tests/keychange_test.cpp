// The key change of the four data databases: all or none, whatever stops it.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "shell/keychange.h"
#include "testsupport/support/tempdir.h"

namespace {

// The empty string stands for a plain file throughout these tests, so the two keys here need only
// be non-empty and different from each other.
const QString kFirst = QStringLiteral("first key 123");
const QString kSecond = QStringLiteral("second key 456");
// Must stay below the two keys: namespace constants in one file are initialized in order of
// definition, and the list copies both. The checks try each entry on a file, so a new key used by
// a test belongs here too.
const QStringList kAllKeys = {QString(), kFirst, kSecond};
// Enough rows to spread a file over several pages. The longest body, "note 1499 of file 3 "
// repeated four times, is 80 characters and fits the VARCHAR(200).
constexpr int kRows = 1500;

// Each test starts from four freshly made plain databases in its own temporary directory, changes
// their key through callbacks that record what they were told, and then checks the files on disk
// by opening them again.
class KeyChangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *names[] = {"clients.abs", "shared.abs", "massmail.abs", "vyk.abs"};
        // Two page sizes alternate, so one change has to handle both, and a size taken from the
        // wrong entry would not go unnoticed among equal ones.
        const int sizes[] = {8192, 16384, 8192, 16384};
        for (int i = 0; i < 4; ++i) {
            KeyChangeFile f;
            f.fileName = dir.file(names[i]);
            f.pageSize = sizes[i];
            files << f;
            db::Database d;
            d.create(f.fileName, f.pageSize);
            d.execute("CREATE TABLE NOTES (Id INTEGER, Body VARCHAR(200))");
            // Declared after `d`, so it is destroyed before the database it refers to. Both go at
            // the end of each pass.
            db::Transaction tx(d);
            for (int r = 0; r < kRows; ++r)
                d.execute("INSERT INTO NOTES (Id, Body) VALUES (:Id, :Body)",
                          {{"Id", r}, {"Body", QStringLiteral("note %1 of file %2 ").arg(r).arg(i).repeated(4)}});
            tx.commit();
        }
    }

    // The rows of file `i` under `key`; -1 when the file does not open under it.
    qint64 rowsUnder(int i, const QString &key) const
    {
        try {
            db::Database d;
            // The page size is given only together with a key; a plain file is opened with 0.
            d.open(files[i].fileName, key, key.isEmpty() ? 0 : files[i].pageSize);
            return d.scalar("SELECT count(*) FROM NOTES").toLongLong();
        } catch (const db::Error &) {
            // No count can be -1, so a file that does not open stays distinct from one that opens
            // with an empty table, which gives 0. An error from the count itself ends here too.
            return -1;
        }
    }

    // Every file opens under `key` with all its rows, under no other key, and nothing of the
    // change is left beside it.
    void expectAllUnder(const QString &key) const
    {
        for (int i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].fileName.toStdString());
            // After a change to the second key, the expected results for plain, first and second
            // key are -1, -1 and 1500.
            for (const QString &k : kAllKeys)
                EXPECT_EQ(rowsUnder(i, k), k == key ? kRows : -1) << "under key \"" << k.toStdString() << "\"";
            for (const char *suffix : {KeyChangeCopySuffix, KeyChangeNewSuffix, KeyChangeOldSuffix})
                EXPECT_FALSE(QFileInfo::exists(files[i].fileName + suffix)) << suffix;
        }
    }

    // Tests take this set and replace single members. The lambdas hold `this`, so the set must not
    // outlive the fixture.
    KeyChangeCallbacks callbacks()
    {
        KeyChangeCallbacks c;
        c.beginFile = [this](int i) { begun << i; };
        // True lets the change go on; false cancels it.
        c.progress = [](int) { return true; };
        c.storeKey = [this](const QString &key) { storedKey = key; };
        return c;
    }

    testsupport::TempDir dir;
    QList<KeyChangeFile> files;
    QList<int> begun;
    // Equal to none of the keys, not even the empty one, so storing the plain key also shows as a
    // change.
    QString storedKey = QStringLiteral("untouched");
};

TEST_F(KeyChangeTest, PlainThenKeyThenNewKeyThenPlainEachReadableOnlyUnderItsKey)
{
    // Each step starts from the files the previous one left, so the order matters: the old key of
    // a step is the new key of the step before.
    const QString steps[][2] = {{QString(), kFirst}, {kFirst, kSecond}, {kSecond, QString()}};
    for (const auto &step : steps) {
        SCOPED_TRACE(("from \"" + step[0] + "\" to \"" + step[1] + "\"").toStdString());
        // The callback only appends; without this the second step would see eight indexes instead
        // of four.
        begun.clear();
        const KeyChangeResult r = ChangeDatabasesKey(files, step[0], step[1], callbacks());
        EXPECT_TRUE(r.changed) << r.errors.join("; ").toStdString();
        EXPECT_TRUE(r.failedFiles.isEmpty());
        EXPECT_EQ(begun, QList<int>({0, 1, 2, 3}));
        EXPECT_EQ(storedKey, step[1]);
        expectAllUnder(step[1]);
    }
}

TEST_F(KeyChangeTest, CancelInTheMiddleOfTheThirdFileLeavesAllFourUnderTheOldKey)
{
    ASSERT_TRUE(ChangeDatabasesKey(files, QString(), kFirst, callbacks()).changed);
    // The preparing change has just stored the first key here, which would hide whether the
    // cancelled one stores anything.
    storedKey = QStringLiteral("untouched");

    KeyChangeCallbacks c = callbacks();
    int current = -1;
    QList<int> seenInThird;
    c.beginFile = [&](int i) { current = i; };
    // Reports of 10, 20 and 35 for the third file would return true, true and false, so the cancel
    // falls at 35. Files 0 and 1 have been passed by then and file 3 has not begun, hence the
    // failed list 2, 3.
    c.progress = [&](int percent) {
        if (current != 2)
            return true;
        seenInThird << percent;
        return percent < 30;
    };
    const KeyChangeResult r = ChangeDatabasesKey(files, kFirst, kSecond, c);
    EXPECT_FALSE(r.changed);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.failedFiles, QList<int>({2, 3}));
    // Must stop the test when empty, since last() on an empty list is invalid.
    ASSERT_FALSE(seenInThird.isEmpty());
    EXPECT_GE(seenInThird.last(), 30) << "the cancel came before the copy of the third file began";
    EXPECT_EQ(storedKey, QStringLiteral("untouched")) << "the key was stored before every copy was complete";
    expectAllUnder(kFirst);
}

// A configuration may name one file for two databases (here the fourth is the second again, by
// another path to it).
TEST_F(KeyChangeTest, FileNamedTwiceIsChangedOnceAndSharesItsOutcome)
{
    QList<KeyChangeFile> twice = files;
    twice[3].fileName = dir.file("./") + QFileInfo(files[1].fileName).fileName();
    twice[3].pageSize = files[1].pageSize;
    files.removeLast();

    const KeyChangeResult r = ChangeDatabasesKey(twice, QString(), kFirst, callbacks());
    EXPECT_TRUE(r.changed) << r.errors.join("; ").toStdString();
    EXPECT_EQ(begun, QList<int>({0, 1, 2}));
    EXPECT_EQ(storedKey, kFirst);
    expectAllUnder(kFirst);

    // A cancel in the second file names the second and its twin as failed, and changes nothing.
    KeyChangeCallbacks c = callbacks();
    int current = -1;
    c.beginFile = [&](int i) { current = i; };
    // Cancels at the first report from file 1. File 2 is listed as failed as well, because the
    // change stops before reaching it.
    c.progress = [&](int) { return current != 1; };
    const KeyChangeResult cancelled = ChangeDatabasesKey(twice, kFirst, kSecond, c);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.failedFiles, QList<int>({1, 2, 3}));
    expectAllUnder(kFirst);
}

TEST_F(KeyChangeTest, KeyThatCannotBeStoredLeavesTheFilesUnderTheOldKey)
{
    KeyChangeCallbacks c = callbacks();
    c.storeKey = [](const QString &) { throw db::Error(QStringLiteral("attempt to write a readonly database")); };
    const KeyChangeResult r = ChangeDatabasesKey(files, QString(), kFirst, c);
    EXPECT_FALSE(r.changed);
    EXPECT_FALSE(r.cancelled);
    // The failure belongs to no single file, so it is reported only through the error texts.
    EXPECT_TRUE(r.failedFiles.isEmpty());
    EXPECT_TRUE(r.errors.join(" ").contains("readonly"));
    expectAllUnder(QString());
}

TEST_F(KeyChangeTest, FileThatCannotBeReplacedUndoesTheFilesAlreadyReplacedAndTheStoredKey)
{
    // Something in the way of the third file's move (on a file server: another workstation that
    // holds the file open).
    QDir().mkpath(files[2].fileName + KeyChangeOldSuffix + QStringLiteral("/busy"));
    QStringList stored;
    KeyChangeCallbacks c = callbacks();
    c.storeKey = [&](const QString &key) { stored << key; };
    const KeyChangeResult r = ChangeDatabasesKey(files, QString(), kFirst, c);
    EXPECT_FALSE(r.changed);
    // The new key is stored before the files are all moved, so the undo has to store the old one,
    // here the empty string, a second time.
    EXPECT_EQ(stored, QStringList({kFirst, QString()}));
    // The obstacle has to go first: the check below expects nothing under that suffix, and
    // exists() is true for a directory as well.
    QDir(files[2].fileName + KeyChangeOldSuffix).removeRecursively();
    expectAllUnder(QString());
}

TEST_F(KeyChangeTest, WrongOldKeyChangesNothing)
{
    const KeyChangeResult r = ChangeDatabasesKey(files, kFirst, kSecond, callbacks());
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.failedFiles, QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(storedKey, QStringLiteral("untouched"));
    expectAllUnder(QString());
}

// A crash in the middle of a change leaves the files in one of these states; the next start must
// make every file open under the key the System database holds.
TEST_F(KeyChangeTest, InterruptedChangeIsSettledUnderTheStoredKey)
{
    const QString file = files[0].fileName;
    const int size = files[0].pageSize;
    const QString newer = file + KeyChangeNewSuffix;
    const QString older = file + KeyChangeOldSuffix;
    const QString copy = file + KeyChangeCopySuffix;
    // Writes the copy under the first key beside the file, which itself stays in place and plain.
    auto makeNewer = [&] { db::Database::exportFileWithKey(file, QString(), kFirst, newer, size); };

    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        // Both the key handed to the recovery and the only one the file may open under afterwards.
        QString storedKey;
    };
    // Some cases leave the same files and differ only in the stored key: with a complete copy
    // beside the plain file, an empty stored key must give the plain file back, and the first key
    // must bring the copy into place.
    const Case cases[] = {
        {"a copy still being written", [&] { QFile(copy).open(QIODevice::WriteOnly); }, QString()},
        {"copies complete, key not yet stored", makeNewer, QString()},
        {"key stored, file not yet moved aside", makeNewer, kFirst},
        {"key stored, file moved aside, copy not yet in place",
         [&] {
             makeNewer();
             db::Database::replaceFile(file, older);
         },
         kFirst},
        {"key stored, copy in place, old file not yet removed",
         [&] {
             makeNewer();
             db::Database::replaceFile(file, older);
             db::Database::replaceFile(newer, file);
         },
         kFirst},
        {"undo: old key stored again, old file not yet back",
         [&] {
             // The same files on disk as in the case before; only the stored key tells the
             // recovery to go back to the old file instead of keeping the new one.
             makeNewer();
             db::Database::replaceFile(file, older);
             db::Database::replaceFile(newer, file);
         },
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the plain file alone.
        FinishInterruptedKeyChange(file, QString(), size);
        // A case that ended under the first key leaves the plain open at -1, so the file is turned
        // back to plain before the next arrangement.
        if (rowsUnder(0, QString()) != kRows) {
            ASSERT_NO_THROW(db::Database::changeFileKey(file, kFirst, QString(), size));
        }
        ASSERT_EQ(rowsUnder(0, QString()), kRows);

        c.arrange();
        FinishInterruptedKeyChange(file, c.storedKey, size);
        for (const QString &k : kAllKeys)
            EXPECT_EQ(rowsUnder(0, k), k == c.storedKey ? kRows : -1) << "under key \"" << k.toStdString() << "\"";
        for (const QString &left : {copy, newer, older})
            EXPECT_FALSE(QFileInfo::exists(left)) << left.toStdString();
    }
}

} // namespace
