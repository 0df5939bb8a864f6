/*
 * Tests the code that turns names into sound codes and the code that hands out client and
 * dependent numbers. The counter tests set the CLIENTID row, draw a number and read the row back.
 * The tests with several processes close their own connection, start CLIENTS_TEST_PEER on the same
 * file and meanwhile draw numbers here through the same helper functions. The numbers of all
 * workers are then merged and sorted, so that one comparison with 1, 2, 3 and so on shows both
 * duplicates and gaps.
 */
#include <algorithm>

#include <QProcess>

#include <gtest/gtest.h>

#include "clients/personkeys.h"
#include "clients/tests/clientdata.h"
#include "clients/tests/numbertaker.h"
#include "platform/db/errors.h"

using clienttest::ClientData;

TEST(SoundexCode, GivesTheCodesOfTheWorkedValuesAndEdgeCases)
{
    struct Case
    {
        const char *name;
        QString text;
        QString code;
    };
    // The first character is kept and up to three digits follow, filled up with zeros: Ashcraft
    // gives A, then 2 for s, nothing for the c that codes the same across the h, 6 for r and 1 for
    // f. In Tymczak c, z and k are all 2 and count once even across the a, hence T520. Empty text
    // has no first character, so its code is three characters long, not four.
    const Case cases[] = {
        {"Smith", "Smith", "S530"},
        {"Smyth sounds like Smith", "Smyth", "S530"},
        {"Robert", "Robert", "R163"},
        {"Rupert", "Rupert", "R163"},
        {"second letter coding like the first keeps its digit", "Lloyd", "L430"},
        {"equal digits across vowels collapse", "Tymczak", "T520"},
        {"H between equal digits", "Ashcraft", "A261"},
        {"apostrophe is skipped", "O'Brien", "O165"},
        {"empty text", "", "000"},
        {"single letter", "a", "A000"},
        {"Pfister", "Pfister", "P123"},
        {"Jackson", "Jackson", "J250"},
        {"McDonald", "McDonald", "M235"},
        {"MacDonald", "MacDonald", "M235"},
        {"lower case", "smith", "S530"},
        {"upper case", "SMITH", "S530"},
        {"blanks only", "   ", " 000"},
        {"leading digit is kept as the first character", "3M Company", "3525"},
        {"accented letters code to nothing", "Müller", "M460"},
        {"accented first letter is kept in upper case", "émile", "\u00c9540"},
        {"blank between name parts is no letter", "Van Dyke", "V532"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SoundexCode(c.text), c.code);
    }
}

TEST(GetNextClientID, TakesTheNextNumberAndLeavesItInTheCounter)
{
    ClientData data;
    data.db().execute("UPDATE CLIENTID SET LastClientID = 41");
    EXPECT_EQ(GetNextClientID(data.db()), 42);
    EXPECT_EQ(data.count("SELECT LastClientID FROM CLIENTID"), 42);
    EXPECT_EQ(GetNextClientID(data.db()), 43);
}

TEST(GetNextClientID, ChangesOnlyTheFirstRowOfACounterWithExtraRows)
{
    ClientData data;
    data.db().execute("UPDATE CLIENTID SET LastClientID = 7");
    // The added row gets the highest rowid, which is how the last query finds it again. Its 500
    // would show up as 501 if the update touched all rows.
    data.db().execute("INSERT INTO CLIENTID (LastClientID, Last2, Last3, Last4, Last5) VALUES (500, 0, 0, 0, 0)");
    EXPECT_EQ(GetNextClientID(data.db()), 8);
    EXPECT_EQ(data.count("SELECT LastClientID FROM CLIENTID WHERE rowid = (SELECT max(rowid) FROM CLIENTID)"), 500);
}

TEST(GetNextClientID, GivesTheErrorWhenTheCounterCannotBeChanged)
{
    struct Case
    {
        const char *name;
        QString setup;
    };
    const Case cases[] = {
        {"missing counter table", "DROP TABLE CLIENTID"},
        {"counter without its row", "DELETE FROM CLIENTID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages the counter for good, so each gets its own file.
        ClientData data;
        data.db().execute(c.setup);
        EXPECT_THROW(GetNextClientID(data.db()), db::Error);
    }
}

TEST(GetNextClientID, ReadOnlyFileGivesTheErrorAndTakesNoNumber)
{
    ClientData data;
    const QString file = data.fileName();
    data.db().close();
    db::Database readOnly;
    readOnly.open(file, {}, 0, db::Database::Access::ReadOnly);
    EXPECT_THROW(GetNextClientID(readOnly), db::Error);
    // A new file's counter stands at 0, so 0 here means that the failed call left no trace.
    EXPECT_EQ(readOnly.scalar("SELECT LastClientID FROM CLIENTID").toLongLong(), 0);
}

// Users on other machines take numbers at the same moment: every number goes out exactly once and
// none is skipped.
TEST(GetNextClientID, TwoProcessesDrawingAtOnceNeverGetTheSameNumber)
{
    constexpr int PerWorker = 300;
    ClientData data;
    const QString file = data.fileName();
    // The file is closed here so that each worker, this process included, opens a connection of
    // its own.
    data.db().close();

    QList<QProcess *> peers;
    for (int i = 0; i < 2; ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral(CLIENTS_TEST_PEER), {file, QString::number(PerWorker)});
        ASSERT_TRUE(p->waitForStarted(10000));
        peers << p;
    }
    // This process is the third worker and draws while the two peers are running.
    QList<int> all = clienttest::takeClientNumbers(file, PerWorker);
    for (QProcess *p : peers) {
        EXPECT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // The output ends with a line break, so the split leaves an empty last piece; toInt would
        // turn it into a false number 0.
        for (const QByteArray &line : p->readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                all << line.toInt();
        delete p;
    }
    std::sort(all.begin(), all.end());
    QList<int> expected;
    // Two peers and this process take 300 each from a counter at 0, which makes 1 to 900.
    for (int n = 1; n <= 3 * PerWorker; ++n)
        expected << n;
    EXPECT_EQ(all, expected) << "each number once, none skipped";
    db::Database d;
    d.open(file);
    EXPECT_EQ(d.scalar("SELECT LastClientID FROM CLIENTID").toLongLong(), 3 * PerWorker);
}

TEST(NextDependentID, OnePastEveryDependentInDependOrItsMirror)
{
    struct Case
    {
        const char *name;
        QList<int> depend;
        QList<int> mirrorOnly;
        int expected;
    };
    // The result is one past the highest number, and gaps are not filled: 1 and 3 give 4, not 2.
    const Case cases[] = {
        {"first dependent", {}, {}, 1},
        {"after 1 and 3", {1, 3}, {}, 4},
        {"a number only the mirror still holds", {1}, {5}, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientData data;
        data.addPerson({7, 0}, "Parent");
        // Client 8 has a dependent 9, so a search that forgot to filter by client would answer 10.
        data.addPerson({8, 0}, "Other");
        data.addPerson({8, 9}, "Other");
        for (int d : c.depend)
            data.addPerson({7, d}, "Child");
        for (int d : c.mirrorOnly)
            data.addRow("LCLIENT", {{"ClientID", 7}, {"DependentID", d}, {"LastName", "Stale"}});
        EXPECT_EQ(NextDependentID(data.db(), 7), c.expected);
    }
}

// Two users add a dependent to one client at the same moment: both succeed, every number once.
TEST(PostNewDependent, TwoProcessesAddingDependentsAtOnceBothSucceedWithDistinctNumbers)
{
    constexpr int PerWorker = 40;
    ClientData data;
    data.addPerson({7, 0}, "Parent");
    const QString file = data.fileName();
    data.db().close();

    auto *peer = new QProcess;
    // Five arguments with the program name select the peer's dependents mode.
    peer->start(QStringLiteral(CLIENTS_TEST_PEER), {file, "dependents", "7", QString::number(PerWorker)});
    ASSERT_TRUE(peer->waitForStarted(10000));
    QList<int> all = clienttest::addDependents(file, 7, PerWorker);
    EXPECT_TRUE(peer->waitForFinished(240000));
    EXPECT_EQ(peer->exitCode(), 0) << peer->readAllStandardError().toStdString();
    for (const QByteArray &line : peer->readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            all << line.toInt();
    delete peer;
    std::sort(all.begin(), all.end());
    QList<int> expected;
    // Client 7 starts without dependents, so two workers with 40 each must end with 1 to 80.
    for (int n = 1; n <= 2 * PerWorker; ++n)
        expected << n;
    EXPECT_EQ(all, expected);
    db::Database d;
    d.open(file);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM DEPEND WHERE ClientID = 7").toInt(), 2 * PerWorker);
}
