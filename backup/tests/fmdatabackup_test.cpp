// The backup wizard as a user walks it: page checks, lists, file sets, the restore tree and a
// whole backup, restore and verify started from its last pages.

#include <QCheckBox>
#include <QButtonGroup>
#include <QDir>
#include <QDirIterator>
#include <QStatusBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "backup/fmdatabackup.h"
#include "backup/statusform.h"
#include "backup/tests/enginefixture.h"
#include "platform/config/inifile.h"
#include "platform/ui/formstorage.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

using backup::TfmDataBackup;
using ui::MsgButton;

// Presses "Close" on the status window once its job has finished.
void closeStatusWhenDone()
{
    // Call this before the click that starts a job. That click does not come back until the status
    // window is closed, so nothing placed after it could press the button.
    testsupport::whenModal<backup::TStatusForm>([](backup::TStatusForm *s) {
        auto *poll = new QTimer(s);
        // The window is both the timer's parent and the context of the connection, so polling ends
        // when the window is destroyed.
        QObject::connect(poll, &QTimer::timeout, s, [s] {
            // The check has to come first, because a click before RunFinished is set would press
            // the button while the job is still working.
            if (s->RunFinished)
                s->AbortButton->click();
        });
        poll->start(10);
    });
}

// Gives each test a small program folder with databases and documents, and a wizard built on it.
// Tests drive the wizard through its real controls, read its messages from msgs, and see from
// connections when the databases were closed and opened again.
class WizardTest : public backuptest::EngineFixture
{
public:
    void SetUp() override
    {
        // makeFile and path are inherited, so the base set-up has to run before they are used.
        EngineFixture::SetUp();
        sources.dataFile = makeFile(QStringLiteral("prog/Data/client.db"), QByteArray("client"));
        sources.massMailFile = makeFile(QStringLiteral("prog/Data/mail.db"), QByteArray("mail"));
        makeFile(QStringLiteral("prog/Docs/letter.txt"), QByteArray("letter"));
        makeFile(QStringLiteral("prog/Docs/old/deep.txt"), QByteArray("deep"));
        sources.documentFolder = path(QStringLiteral("prog/Docs"));
        sources.programFolder = path(QStringLiteral("prog"));
        sources.userFolder = path(QStringLiteral("prog/User"));
        sources.dataFolder = path(QStringLiteral("userdata"));
        // Records each request in order instead of touching a database. A job that closes and
        // reopens the connections leaves {false, true}.
        sources.setConnected = [this](bool on) { connections << on; };
        wizard = new TfmDataBackup(sources);
    }
    void TearDown() override
    {
        // The wizard goes before the base fixture is torn down, the reverse of the order in SetUp.
        delete wizard;
        EngineFixture::TearDown();
    }
    // Jumps by index instead of pressing Next, so a test can stand on sheet 0, page 3 without
    // filling in the pages before it. Sheet 0 is backup, 1 is restore, and any other value picks
    // verify.
    void goTo(int sheet, int page)
    {
        wizard->MainPage->setCurrentIndex(sheet);
        QStackedWidget *book = sheet == 0 ? wizard->BackupBook : sheet == 1 ? wizard->RestoreBook : wizard->VerifyBook;
        book->setCurrentIndex(page);
    }
    // Ticked standard items count as files to back up, so a test that wants only its own entries,
    // or none, has to clear them first.
    void untickStandardItems()
    {
        for (int i = 0; i < wizard->SrcList->count(); ++i)
            wizard->SrcList->item(i)->setCheckState(Qt::Unchecked);
    }
    // Backs the data folder up as "My Backup" into out/ through the wizard's pages.
    void backUpThroughTheWizard()
    {
        goTo(0, 0);
        untickStandardItems();
        wizard->addListEntry(wizard->BackupIncludeTree, path(QStringLiteral("prog/Data")) + QStringLiteral("/*.* /S"));
        // Two presses pass the file page and the exclude page, neither of which needs more input,
        // and arrive at the location page.
        wizard->NextBtn->click();
        wizard->NextBtn->click();
        wizard->BackupLocationEdit->setText(path(QStringLiteral("out")));
        wizard->NextBtn->click();
        ASSERT_EQ(wizard->NextBtn->text(), QStringLiteral("&Start Backup"));
        // Has to be set up before the next press, which runs the whole backup and returns only
        // once the status window is gone.
        closeStatusWhenDone();
        wizard->NextBtn->click();
    }

    // Kept as a member so that tests can build further wizards on the same folders.
    backup::BackupSources sources;
    QList<bool> connections;
    // Owned by the fixture. A test may delete it and put another in its place, and TearDown
    // deletes whichever is current.
    TfmDataBackup *wizard = nullptr;
    testsupport::ScriptedMessages msgs;
};

// Each row puts a fresh wizard on one page, arranges one situation, and gives the message expected
// and whether the page may be left.
TEST_F(WizardTest, PageChecksStopOnTheFirstProblem)
{
    struct Case
    {
        const char *what;
        int sheet, page;
        // Takes the fixture and not a wizard, because the table is built once while the wizard is
        // replaced for every row.
        std::function<void(WizardTest &)> setUp;
        const char *message;   // empty: no message
        bool passes;
    };
    const QString existing = path(QStringLiteral("prog"));
    const QList<Case> cases = {
        {"nothing to back up", 0, 0, [](WizardTest &t) { t.untickStandardItems(); }, "File selection required", false},
        {"one extra file is enough", 0, 0, [](WizardTest &t) {
             t.untickStandardItems();
             t.wizard->addListEntry(t.wizard->BackupIncludeTree, t.sources.dataFile);
         }, "", true},
        {"exclude page has no checks", 0, 1, [](WizardTest &) {}, "", true},
        {"no location", 0, 2, [](WizardTest &t) { t.wizard->BackupLocationEdit->setText(QStringLiteral("   ")); }, "Backup location required", false},
        {"no base name", 0, 2, [existing](WizardTest &t) {
             // A valid location comes first, so that the check gets past it and reports the base
             // name.
             t.wizard->BackupLocationEdit->setText(existing);
             t.wizard->BackupBaseNameEdit->setText(QStringLiteral("  "));
         }, "Base Name required", false},
        {"colon in base name", 0, 2, [existing](WizardTest &t) {
             t.wizard->BackupLocationEdit->setText(existing);
             t.wizard->BackupBaseNameEdit->setText(QStringLiteral("a:b"));
         }, "Base Name contains invalid charecters", false},
        {"new folder under an existing one", 0, 2, [existing](WizardTest &t) {
             // Only the last folder is missing and its parent exists, so the page passes without a
             // question. The next test covers a path where more is missing.
             t.wizard->BackupLocationEdit->setText(existing + QStringLiteral("/new"));
         }, "", true},
        {"encryption without password", 0, 3, [](WizardTest &t) {
             t.wizard->BackupUseEncryptionCheck->setChecked(true);
             // A password of nothing but spaces counts as no password.
             t.wizard->BackupPasswordEdit->setText(QStringLiteral("   "));
         }, "Password required when using encryption", false},
        {"dated mode with a bad date", 0, 3, [](WizardTest &t) {
             t.wizard->BackupModeGroup->button(3)->setChecked(true);
             t.wizard->BackupSpecialDateEdit->setText(QStringLiteral("31/31/31x"));
         }, "Invalid date", false},
        {"no restore set", 1, 0, [](WizardTest &) {}, "Backup set required", false},
        {"restore set with a bad name", 1, 0, [existing](WizardTest &t) { t.wizard->RestoreSetEdit->setText(existing + QStringLiteral("/a?b.001")); },
         "Invalid File Name", false},
        {"restore set in a missing folder", 1, 0, [existing](WizardTest &t) {
             // The file name is acceptable here; it is the folder "none" that does not exist.
             t.wizard->RestoreSetEdit->setText(existing + QStringLiteral("/none/x.001"));
         }, "Invalid Source Directory", false},
        {"nothing ticked to restore", 1, 1, [](WizardTest &) {}, "File selection required", false},
        {"no restore location", 1, 2, [](WizardTest &) {}, "Restore to location required.", false},
        {"restore to original needs no location", 1, 2, [](WizardTest &t) { t.wizard->RestoreToOriginalCheck->setChecked(true); }, "", true},
        {"no verify set", 2, 0, [](WizardTest &) {}, "Backup set required", false},
        {"verify set must be the first part", 2, 0, [existing](WizardTest &t) { t.wizard->VerifySetEdit->setText(existing + QStringLiteral("/x.002")); },
         "Backup set requires a .001 extension", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new wizard for each row keeps ticks and texts of one case from deciding the next.
        delete wizard;
        wizard = new TfmDataBackup(sources);
        goTo(c.sheet, c.page);
        c.setUp(*this);
        // Cleared after the set-up, so an empty last text really means that the check itself
        // showed nothing.
        msgs.clear();
        const TfmDataBackup::Page before = wizard->currentPage();
        EXPECT_EQ(wizard->ValidateWizardStep(), c.passes);
        EXPECT_EQ(msgs.lastText(), QString::fromLatin1(c.message));
        // Next must run the same check and stay on the page. It is pressed only for failing rows:
        // on the passing row of the last restore page the press would start a restore.
        if (!c.passes) {
            wizard->NextBtn->click();
            EXPECT_EQ(wizard->currentPage(), before);
        }
    }
}

// Covers both answers to the offer to create a location. Refusing fails the page, and accepting
// makes the whole path and lets the page pass.
TEST_F(WizardTest, MissingFolderTwoLevelsDeepIsOfferedAndMade)
{
    goTo(0, 2);
    const QString deep = path(QStringLiteral("out/one/two"));
    wizard->BackupLocationEdit->setText(deep);
    // Answers are queued before the call that asks, because the question is put and answered
    // inside ValidateWizardStep.
    msgs.answerNext(MsgButton::No);
    EXPECT_FALSE(wizard->ValidateWizardStep());
    EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("Directory does not exist.")));
    msgs.answerNext(MsgButton::Yes);
    EXPECT_TRUE(wizard->ValidateWizardStep());
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // Erasing the target is offered only for removable disks.
    EXPECT_FALSE(wizard->BackupEraseTargetCheck->isEnabled());
}

// The second entry differs from the first only in case and is refused with a message. The third is
// a bare " /S" with no path in front of it and adds nothing either, so one entry remains.
TEST_F(WizardTest, DuplicateEntriesAreRefusedWithoutRegardToCase)
{
    wizard->addListEntry(wizard->BackupIncludeTree, QStringLiteral("C:\\Data\\*.* /S"));
    wizard->addListEntry(wizard->BackupIncludeTree, QStringLiteral("c:\\data\\*.* /s"));
    wizard->addListEntry(wizard->BackupIncludeTree, QStringLiteral(" /S"));
    EXPECT_EQ(wizard->BackupIncludeTree->count(), 1);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Duplicate file selection is not allowed."));
}

TEST_F(WizardTest, StandardItemsNameTheirPlacesAndAddTheirEntries)
{
    EXPECT_TRUE(wizard->SrcList->item(1)->text().startsWith(QStringLiteral("Mass Mailing - ")));
    for (int i = 0; i < 3; ++i)
        wizard->SrcList->item(i)->setCheckState(Qt::Unchecked);
    // job() gathers the current choices without running anything. With the first three items
    // cleared, the list holds exactly what the remaining standard items add, in this order.
    EXPECT_EQ(wizard->job().includes,
              QStringList({path(QStringLiteral("prog/STARTUP.INI")), path(QStringLiteral("prog/User/*.INI")),
                           path(QStringLiteral("prog/Quorvin System.abs")), path(QStringLiteral("prog/USERDCT.TXT"))}));
}

TEST_F(WizardTest, FileSetSavedFromTheSheetOpensAgainWithItsChoices)
{
    wizard->addListEntry(wizard->BackupIncludeTree, QStringLiteral("C:\\Data\\*.* /S"));
    wizard->BackupSkipLocksCheck->setChecked(true);
    wizard->BackupUseEncryptionCheck->setChecked(true);
    wizard->BackupPasswordEdit->setText(QStringLiteral("a-good-password"));
    const QString file = path(QStringLiteral("weekly.SET"));
    wizard->FileSaveClick(file);
    // The file must not hold the password as typed, yet the second wizard below has to get it back
    // from that same file.
    EXPECT_FALSE(QString::fromUtf8(read(QStringLiteral("weekly.SET"))).contains(QStringLiteral("a-good-password")));

    TfmDataBackup other(sources);
    // This entry is there before the file is opened. A count of 2 afterwards shows that opening a
    // set adds to the list and does not clear it.
    other.addListEntry(other.BackupIncludeTree, QStringLiteral("C:\\Mine"));
    other.FileOpenClick(file);
    EXPECT_EQ(other.BackupIncludeTree->count(), 2);
    EXPECT_TRUE(other.BackupSkipLocksCheck->isChecked());
    // The password edit follows the encryption tick, so loading the tick must open the edit as a
    // user's click would.
    EXPECT_TRUE(other.BackupPasswordEdit->isEnabled());
    EXPECT_EQ(other.BackupPasswordEdit->text(), QStringLiteral("a-good-password"));
}

TEST_F(WizardTest, ChoicesComeBackInTheNextWizardButNoPassword)
{
    config::IniFile ini(path(QStringLiteral("PELKW.INI")));
    // This setting outlives the wizards: while it is in place, windows keep their stored values in
    // the test's own file. The function refers to the local ini and must not be left behind after
    // the test.
    ui::setPlacementHome([&ini](ui::FormStorage &storage) { storage.useIniFile(&ini); });
    // Clears the setting on every way out of the test. Declared after ini, it is destroyed first,
    // so the setting never refers to a dead object. The wizard "again" is declared later still and
    // goes while the setting is in place.
    struct Reset
    {
        ~Reset() { ui::setPlacementHome({}); }
    } reset;
    {
        // Made with new because close() frees it; a local variable would be destroyed twice.
        auto *first = new TfmDataBackup(sources);
        first->SrcList->item(2)->setCheckState(Qt::Unchecked);
        first->BackupLocationEdit->setText(QStringLiteral("/media/stick/backups"));
        first->BackupBaseNameEdit->setText(QStringLiteral("Friday"));
        first->segsize->setText(QStringLiteral("1400"));
        first->BackupModeGroup->button(2)->click();
        first->BackupCompressionGroup->button(2)->click();
        first->BackupUseEncryptionCheck->setChecked(true);
        first->BackupPasswordEdit->setText(QStringLiteral("secret-words"));
        first->BackupVerifyCheck->setChecked(false);
        first->RestoreToOriginalCheck->setChecked(true);
        first->RestoreModeGroup->button(1)->click();
        first->RestoreSetEdit->setText(QStringLiteral("/media/stick/backups/Friday.001"));
        first->close();   // frees itself
    }
    EXPECT_FALSE(QString::fromUtf8(read(QStringLiteral("PELKW.INI"))).contains(QStringLiteral("secret-words")));
    // Values are stored under the window's section with a key made of control and property, here
    // BackupBaseNameEdit.Text.
    EXPECT_EQ(ini.readString(QStringLiteral("DataBackupWindow"), QStringLiteral("BackupBaseNameEdit.Text")), QStringLiteral("Friday"));

    TfmDataBackup again(sources);
    EXPECT_EQ(again.SrcList->item(2)->checkState(), Qt::Unchecked);
    // Item 3 was never touched. Its tick beside the cleared item 2 shows that each item is
    // remembered separately.
    EXPECT_EQ(again.SrcList->item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(again.BackupLocationEdit->text(), QStringLiteral("/media/stick/backups"));
    EXPECT_EQ(again.BackupBaseNameEdit->text(), QStringLiteral("Friday"));
    EXPECT_EQ(again.segsize->text(), QStringLiteral("1400"));
    EXPECT_EQ(again.BackupModeGroup->checkedId(), 2);
    EXPECT_EQ(again.BackupCompressionGroup->checkedId(), 2);
    // Encryption is kept on, with its password edit open for a password typed anew.
    EXPECT_TRUE(again.BackupUseEncryptionCheck->isChecked());
    EXPECT_TRUE(again.BackupPasswordEdit->isEnabled());
    EXPECT_TRUE(again.BackupPasswordEdit->text().isEmpty());
    EXPECT_FALSE(again.BackupVerifyCheck->isChecked());
    EXPECT_TRUE(again.RestoreToOriginalCheck->isChecked());
    // Not a stored choice of its own in this test: the edit is closed because restoring to the
    // original place was ticked.
    EXPECT_FALSE(again.RestoreLocationEdit->isEnabled());
    EXPECT_EQ(again.RestoreModeGroup->checkedId(), 1);
    EXPECT_EQ(again.RestoreSetEdit->text(), QStringLiteral("/media/stick/backups/Friday.001"));
}

TEST_F(WizardTest, BackupRestoreAndVerifyFromTheWizardWithTheRestoreTree)
{
    // Two folders share the name B, one inside A and one next to it. A tree that looked folders up
    // by name alone would merge them.
    makeFile(QStringLiteral("prog/Data/A/B/x.txt"), QByteArray("under A"));
    makeFile(QStringLiteral("prog/Data/B/y.txt"), QByteArray("beside A"));
    backUpThroughTheWizard();
    // The databases are closed once for the job and opened once after it, with no other request
    // since SetUp.
    EXPECT_EQ(connections, QList<bool>({false, true}));
    ASSERT_TRUE(exists(QStringLiteral("out/My Backup.001"))) << msgs.texts().join(u'|').toStdString();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Backup has completed."));

    // Restore: the set's catalog becomes a tree of drive, folders and files.
    goTo(1, 0);
    wizard->RestoreSetEdit->setText(path(QStringLiteral("out/My Backup.001")));
    wizard->NextBtn->click();
    // Leaving the first restore page depends on the set having been read, so the last message is
    // printed if that did not happen.
    ASSERT_EQ(wizard->currentPage(), TfmDataBackup::RestoreWhat) << msgs.lastText().toStdString();
    EXPECT_EQ(wizard->RestoreCommentEdit->text(), QStringLiteral("Backup"));
    const auto bs = wizard->RestoreTree->findItems(QStringLiteral("B"), Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(bs.size(), 2); // one under A, one beside it
    const auto x = wizard->RestoreTree->findItems(QStringLiteral("x.txt"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(x.size(), 1);
    // x.txt lies in B, which lies in A, so two steps up give A.
    QTreeWidgetItem *a = x.first()->parent()->parent();
    EXPECT_EQ(a->text(0), QStringLiteral("A"));
    wizard->toggleRestoreNode(a);          // ticks everything below A and every ancestor
    // The selection lists files only. A, B and the drive are ticked as well, but a single path is
    // recorded.
    EXPECT_EQ(wizard->RestoreSelection, QStringList{wizard->RestoreNodePath(x.first())});
    EXPECT_EQ(x.first()->checkState(0), Qt::Checked);
    EXPECT_EQ(wizard->RestoreTree->topLevelItem(0)->checkState(0), Qt::Checked);
    wizard->toggleRestoreNode(x.first());  // unticking a file leaves its folder ticked
    // The selection is empty although the folder still shows a tick, so the ticks on folders do
    // not say what will be restored.
    EXPECT_TRUE(wizard->RestoreSelection.isEmpty());
    EXPECT_EQ(x.first()->parent()->checkState(0), Qt::Checked);
    // Ticked again because an empty selection would stop the next press with "File selection
    // required".
    wizard->toggleRestoreNode(x.first());
    wizard->NextBtn->click();
    wizard->RestoreLocationEdit->setText(path(QStringLiteral("back")));
    QDir().mkpath(path(QStringLiteral("back")));
    closeStatusWhenDone();
    wizard->NextBtn->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Restore has completed."));
    QStringList restored;
    // Searches all subfolders, since the restore may rebuild folders below the target. Only the
    // chosen file may turn up, not y.txt or the databases that are also in the set.
    for (QDirIterator it(path(QStringLiteral("back")), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        restored << QFileInfo(it.next()).fileName();
    EXPECT_EQ(restored, QStringList{QStringLiteral("x.txt")});

    goTo(2, 0);
    wizard->VerifySetEdit->setText(path(QStringLiteral("out/My Backup.001")));
    wizard->NextBtn->click();
    ASSERT_EQ(wizard->currentPage(), TfmDataBackup::VerifyHow) << msgs.lastText().toStdString();
    closeStatusWhenDone();
    wizard->NextBtn->click();
    EXPECT_EQ(msgs.lastText(), QStringLiteral("Verify has completed."));
}

} // namespace

namespace {

// Pictures of the windows for a person to look at (written only when PELK_SHOTS names a folder).
TEST_F(WizardTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("PELK_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "PELK_SHOTS not set";
    wizard->show();
    for (int sheet = 0; sheet < 3; ++sheet) {
        // The backup sheet is shown on its last page, the other two sheets on their first.
        goTo(sheet, sheet == 0 ? 3 : 0);
        // Lets the pending layout and paint events run, so that the picture shows the page just
        // chosen.
        QCoreApplication::processEvents();
        wizard->grab().save(QStringLiteral("%1/wizard%2.png").arg(folder).arg(sheet));
    }
    backup::BackupJob job;
    job.programFolder = sources.programFolder;
    backup::TStatusForm status(job);
    status.show();
    // Fixed texts fill the labels, so the picture does not depend on the progress of a real job.
    status.TimeRemainingLabel->setText(QStringLiteral("01:00:00"));
    status.SpeedLabel->setText(QStringLiteral("0/min"));
    status.CurrentDirectoryLabel->setText(QStringLiteral("/home/agent/QUORVIN7/Data"));
    status.CurrentFileLabel->setText(QStringLiteral("client.db"));
    QCoreApplication::processEvents();
    status.grab().save(folder + QStringLiteral("/status.png"));
}

} // namespace
