// Create Tables: every missing table of the catalogue and the client-number counter row, never a
// change to what exists.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/paths.h"
#include "shell/core/fmprogress.h"
#include "shell/fmtablecreate.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

// Gives each test a new, empty client database in its own temporary folder, which the tests then
// fill through CreateClientDataTables or the window.
class CreateTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { dbPELK.create(dir.file("data.abs"), 8192); }

    // Returns one comma-joined string per row, so a single comparison checks both values and row
    // count: {"0,0,0,0,0"} means exactly one row with five zeros.
    QStringList clientIdRows()
    {
        QStringList rows;
        db::Query q(dbPELK, R"(SELECT LastClientID, Last2, Last3, Last4, Last5 FROM "CLIENTID")");
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i).asString();
            rows << values.join(',');
        }
        return rows;
    }

    // Declared before the database, because members are destroyed in reverse order: the database
    // object goes before the folder that holds its file.
    testsupport::TempDir dir;
    db::Database dbPELK{"dbPELK"};
};

// Works on its own copy, so the caller's list keeps its order. Used where only the set of tables
// matters and not the order they were made in.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(CreateTablesTest, EmptyFileGetsEveryCatalogueTableAndOneCounterRow)
{
    QList<int> gauge;
    const QStringList made = CreateClientDataTables(dbPELK, [&](int g) { gauge << g; });

    const QStringList catalogue = schema::tableNames(schema::DatabaseId::ClientData);
    // Pins the catalogue's size. A table added to it needs this number changed, and also the two
    // 53s in the window test.
    EXPECT_EQ(catalogue.size(), 53);
    EXPECT_EQ(sorted(made), sorted(catalogue));
    EXPECT_EQ(sorted(dbPELK.tableNames()), sorted(catalogue));
    EXPECT_EQ(clientIdRows(), QStringList{"0,0,0,0,0"});
    // The whole sequence is compared, so the gauge may not skip or go back. The final 100 is
    // reported twice.
    EXPECT_EQ(gauge, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
    // Created in the tool's order: the counter table first.
    EXPECT_EQ(made.first(), "CLIENTID");
    EXPECT_EQ(made.last(), "ZIPCODE");
}

TEST_F(CreateTablesTest, SecondRunAddsNothingAndKeepsEveryRow)
{
    CreateClientDataTables(dbPELK);
    // Gives the counter a value other than the initial 0, so a second run that reset the row would
    // show.
    dbPELK.execute(R"(UPDATE "CLIENTID" SET LastClientID = 42)");
    dbPELK.execute(R"(INSERT INTO "COMPANY" (Name) VALUES ('ACME'))");

    // The result names only the tables made by this call, so a complete database gives an empty
    // list.
    EXPECT_TRUE(CreateClientDataTables(dbPELK).isEmpty());
    EXPECT_EQ(clientIdRows(), QStringList{"42,0,0,0,0"});
    EXPECT_EQ(dbPELK.scalar(R"(SELECT COUNT(*) FROM "COMPANY")").toInt(), 1);
}

TEST_F(CreateTablesTest, FileMissingSomeTablesGetsJustThose)
{
    CreateClientDataTables(dbPELK);
    // Marks an existing table with a row, so that dropping and remaking it would be noticed.
    dbPELK.execute(R"(INSERT INTO "POLICY" (ClientID, DependentID, SequenceNo, Company) VALUES (1, 0, 1, 'ACME'))");
    dbPELK.execute(R"(DROP TABLE "UNDERW"; DROP TABLE "UWTYPES")");

    EXPECT_EQ(sorted(CreateClientDataTables(dbPELK)), (QStringList{"UNDERW", "UWTYPES"}));
    EXPECT_TRUE(dbPELK.tableExists("UNDERW"));
    EXPECT_TRUE(dbPELK.tableExists("UWTYPES"));
    EXPECT_EQ(dbPELK.scalar(R"(SELECT Company FROM "POLICY")").toString(), "ACME");
}

TEST_F(CreateTablesTest, EmptiedCounterTableGetsItsRowBack)
{
    CreateClientDataTables(dbPELK);
    dbPELK.execute(R"(DELETE FROM "CLIENTID")");
    // The counter row is checked apart from its table: the table exists, so nothing is reported as
    // made, yet the missing row is put back.
    EXPECT_TRUE(CreateClientDataTables(dbPELK).isEmpty());
    EXPECT_EQ(clientIdRows(), QStringList{"0,0,0,0,0"});
}

TEST_F(CreateTablesTest, FailingTableStopsTheRunAndASecondRunResumes)
{
    // A table whose name the engine needs for POLICY's primary index makes POLICY fail.
    dbPELK.execute(R"(CREATE TABLE "POLICY.idxPrimaryKey" (x INTEGER))");
    EXPECT_THROW(CreateClientDataTables(dbPELK), db::Error);
    // There is no rollback. ADESCR comes before POLICY in the order and stays, while ZIPCODE comes
    // after it and was never reached.
    EXPECT_TRUE(dbPELK.tableExists("ADESCR"));
    EXPECT_FALSE(dbPELK.tableExists("POLICY"));
    EXPECT_FALSE(dbPELK.tableExists("ZIPCODE"));

    dbPELK.execute(R"(DROP TABLE "POLICY.idxPrimaryKey")");
    const QStringList made = CreateClientDataTables(dbPELK);
    // The second run skips what the first had finished, so its list starts at the table that
    // failed.
    EXPECT_EQ(made.first(), "POLICY");
    EXPECT_FALSE(made.contains("CLIENT"));
    EXPECT_EQ(clientIdRows(), QStringList{"0,0,0,0,0"});
}

// ---- the window ----------------------------------------------------------------------------

TEST_F(CreateTablesTest, WindowCreatesTheTablesWithTheProgressWindow)
{
    config::IniFile ini(dir.file("PELKW.INI"));
    ini.writeString("Databases", "Data", "/data/clients.abs");
    TfmTableCreate dlg(dbPELK, &ini);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Create Tables");
    EXPECT_EQ(dlg.itemIndex(), TfmTableCreate::ClientData);
    EXPECT_TRUE(dlg.OKBtn->isDefault());
    EXPECT_EQ(dlg.OKBtn->text(), "Cr&eate");

    // The progress window is up while the tables are made, reaches its end, and is gone
    // afterwards; the dialog's status line says what was done.
    bool sawProgress = false;
    // Below any gauge position, so even a 0 would be recorded.
    int furthest = -1;
    QTimer probe;
    // The click below returns only when the work is done, so the progress window has to be watched
    // from a timer that fires whenever the work lets events through.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfmProgress *>(w); p && p->isVisible() && p->statusText() == "Creating Tables") {
                sawProgress = true;
                furthest = std::max(furthest, p->position());
            }
    });
    probe.start(0);
    dlg.OKBtn->click();
    probe.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(furthest, 100);
    // Top-level widgets may outlive their use while hidden, so only a visible progress window
    // counts as a failure.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfmProgress *>(w) && w->isVisible());
    EXPECT_EQ(dlg.createdTables().size(), 53);
    EXPECT_EQ(dlg.StatusBar->currentMessage(), "53 tables created");
    EXPECT_TRUE(dlg.isVisible());
    // Null means that no wait cursor is left on the application's cursor stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    dlg.OKBtn->click();
    EXPECT_EQ(dlg.StatusBar->currentMessage(), "No tables created: the database has every table already");
}

TEST_F(CreateTablesTest, MassMailingChoiceCreatesNothing)
{
    // The window also works without a configuration file, so null is passed for it here.
    TfmTableCreate dlg(dbPELK, nullptr);
    dlg.show();
    dlg.MassMailButton->click();
    dlg.OKBtn->click();
    EXPECT_TRUE(dlg.createdTables().isEmpty());
    EXPECT_TRUE(dbPELK.tableNames().isEmpty());
    EXPECT_EQ(dlg.StatusBar->currentMessage(), "No tables created: each mailing list makes its own table");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CreateTablesTest, FolderBoxFollowsTheChoice)
{
    config::IniFile ini(dir.file("PELKW.INI"));
    ini.writeString("Databases", "Data", "/data/clients.abs");
    TfmTableCreate dlg(dbPELK, &ini);
    dlg.show();
    EXPECT_EQ(dlg.dbPath->text(), "/data/clients.abs");
    EXPECT_TRUE(dlg.dbPath->isReadOnly());
    dlg.MassMailButton->click();
    EXPECT_EQ(dlg.dbPath->text(), "");   // the configuration has no entry
    ini.writeString("Databases", "MassMail", "/data/mail.abs");
    // The entry was added while the other choice was already active. Going to client data and back
    // makes the window look it up again.
    dlg.ClientDataButton->click();
    dlg.MassMailButton->click();
    EXPECT_EQ(dlg.dbPath->text(), "/data/mail.abs");

    // A drive-letter path is shown where the file is here: under the home folder.
    os::setDriveLetterRoot(dir.file("home"));
    ini.writeString("Databases", "Data", "C:\\QUORVIN7\\Data\\Quorvin Data.abs");
    dlg.ClientDataButton->click();
    // The root is a process-wide setting, so it is cleared straight after the click. The box
    // already holds the mapped path by then.
    os::setDriveLetterRoot({});
    EXPECT_EQ(dlg.dbPath->text(), dir.file("home") + "/QUORVIN7/Data/Quorvin Data.abs");
}

TEST_F(CreateTablesTest, FailureShowsTheEngineMessageAndRestoresTheCursor)
{
    testsupport::ScriptedMessages msgs;
    dbPELK.execute(R"(CREATE TABLE "POLICY.idxPrimaryKey" (x INTEGER))");
    TfmTableCreate dlg(dbPELK, nullptr);
    dlg.show();
    dlg.OKBtn->click();
    // The click must not let the engine's exception escape: it becomes exactly one error message.
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
    EXPECT_TRUE(msgs.lastText().contains("POLICY.idxPrimaryKey")) << msgs.lastText().toStdString();
    // The wait cursor has to be taken off on the failure path too, not just after success.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dbPELK.tableExists("CLIENT"));
}
