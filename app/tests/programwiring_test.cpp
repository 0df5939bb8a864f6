// The whole program's menu as it runs: every item either opens what it stands for or says why it
// cannot, and the fund-data manager and its setup are reached from their items.

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/wiring/programwiring.h"
#include "backup/fmflashdrivesetup.h"
#include "backup/fmzipbackup.h"
#include "backup/frmwizfirst.h"
#include "funddata/accesspassword.h"
#include "funddata/fmfundidedit.h"
#include "funddata/fmsetup.h"
#include "funddata/fmvykmain.h"
#include "funddata/passworddlg.h"
#include "platform/config/inifile.h"
#include "shell/fmagentsetup.h"
#include "shell/fmmain.h"
#include "shell/schema/systemdatabase.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// Runs the whole of ProgramWiring on a fresh main window for each test. No fund-data file is made
// here: a test that needs one creates it on dbVYK before it triggers the item.
class ProgramMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.method(0);
        // The host name is there to be found again in the setup dialog, which shows that the
        // dialog reads the main window's own settings.
        m.userIni("[Databases]\r\n\r\n[VYK]\r\nHostName=files.example.net\r\n");
        main = m.start();
        // The commands go in before EnableMenus, since an item's enabled state is expected to
        // follow from whether it has a command.
        for (const CommandWiring &wire : ProgramWiring())
            wire(*main);
        main->EnableMenus(true);
    }

    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    // Declared last and therefore destroyed first, while the machine and the scripted messages it
    // ran with still exist.
    std::unique_ptr<TfmMain> main;
};

} // namespace

TEST_F(ProgramMenu, EveryItemIsWiredOrSaysWhyItIsNot)
{
    int wired = 0;
    for (const QAction *item : main->commandItems()) {
        SCOPED_TRACE(item->text().toStdString());
        // Exactly one of the two must hold. An item with both a command and a reason fails the
        // check below, and so does an item with neither, which would be dead without explanation.
        const bool hasReason = !main->unavailableReason(item).isEmpty();
        // A subsystem that wires an item takes its reason out of the menu table.
        EXPECT_NE(main->hasCommand(item), hasReason);
        // (A hidden item counts as disabled.)
        if (item->isVisible())
            EXPECT_EQ(item->isEnabled(), main->hasCommand(item));
        if (main->hasCommand(item))
            ++wired;
    }
    // Without this bound the test would also pass if no item were wired and each one merely gave a
    // reason; at least 41 must have a command.
    EXPECT_GT(wired, 40);
}

TEST_F(ProgramMenu, VykTidepostItemOpensTheManagerPastTheAccessPasswordAndItsSetupButtonTheSetup)
{
    main->dbVYK.create(m.dir.file("vyk.abs"), 4096);
    schema::CreateFundDataTables(main->dbVYK);
    // With a password stored, the item asks for it in the password dialog. With none stored it
    // asks for a new one through an input box, as the cancelled case further down shows.
    ASSERT_TRUE(funddata::VykAccessPassword(*main->UserIni).set("Secret"));
    ASSERT_TRUE(main->VykDownload1->isEnabled());

    // Set before the trigger, because the dialog runs inside trigger() and nothing after that call
    // is reached until it closes.
    testsupport::whenModal<funddata::TPasswordDlg>([&](funddata::TPasswordDlg *password) {
        password->Password->setText("Secret");
        password->OKBtn->click();
    });
    main->VykDownload1->trigger();
    ASSERT_TRUE(funddata::fmVykMain);
    EXPECT_EQ(funddata::fmVykMain->windowTitle(), "Quorvin Software - Vyk Download Manager");
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    EXPECT_FALSE(main->VykDownload1->isEnabled());

    // The flag is kept apart from the host name, so a dialog that never opened is told from one
    // that showed the wrong host.
    bool setupShown = false;
    QString shownHost;
    testsupport::whenModal<funddata::TfmSetup>([&](funddata::TfmSetup *setup) {
        setupShown = true;
        shownHost = setup->HostName->text();
        EXPECT_EQ(setup->windowTitle(), "Vyk Tide Post Setup");
        setup->CancelBtn->click();
    });
    funddata::fmVykMain->SetupBtn->click();
    EXPECT_TRUE(setupShown);
    EXPECT_EQ(shownHost, "files.example.net");

    // The answer is queued before the click, since the question is asked while the click is still
    // being handled.
    messages.answerNext(ui::MsgButton::Yes); // "Exit Vyk Tide Post Manager?"
    funddata::fmVykMain->CloseBtn->click();
    // Closing is finished by the event loop. The pointer and the menu item are waited for
    // separately, so the test does not depend on which of them changes first.
    EXPECT_TRUE(shelltest::waitUntil([&] { return funddata::fmVykMain == nullptr; }));
    EXPECT_TRUE(shelltest::waitUntil([&] { return main->VykDownload1->isEnabled(); }));
}

TEST_F(ProgramMenu, FundIdItemOpensTheFundIdTableOnceAndAgainAfterItCloses)
{
    main->dbVYK.create(m.dir.file("vyk.abs"), 4096);
    schema::CreateFundDataTables(main->dbVYK);
    // The fund-data tables are made first, so the window has its table to open.
    main->FundIDs1->trigger();
    ASSERT_TRUE(funddata::fmFundIDEdit);
    EXPECT_EQ(funddata::fmFundIDEdit->windowTitle(), "System ID/Management Code Table");
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    EXPECT_FALSE(main->FundIDs1->isEnabled());

    funddata::fmFundIDEdit->CloseBtn->click();
    EXPECT_TRUE(shelltest::waitUntil([&] { return funddata::fmFundIDEdit == nullptr; }));
    // The item must come back to life after the close, or the table could be opened only once in a
    // run.
    EXPECT_TRUE(shelltest::waitUntil([&] { return main->FundIDs1->isEnabled(); }));
}

TEST_F(ProgramMenu, VykTidepostItemOpensNothingWhenTheAccessCheckIsCancelled)
{
    // An empty optional stands for the cancelled input box. The count of one below proves that the
    // question was really asked, so the absent window is the result of the cancel and not of an
    // item that does nothing.
    messages.answerNextInput(std::nullopt); // "Set Password": no password yet, the user cancels
    main->VykDownload1->trigger();
    EXPECT_EQ(messages.inputsShown().size(), 1u);
    EXPECT_EQ(funddata::fmVykMain, nullptr);
    EXPECT_TRUE(main->MdiArea->subWindowList().isEmpty());
    // No window was made, so nothing holds the item disabled and the user can try again.
    EXPECT_TRUE(main->VykDownload1->isEnabled());
}

TEST_F(ProgramMenu, BackupToolsOpenFromTheirItemsAndTheAgentSetupButtons)
{
    // One counter serves all three dialogs. Each handler is set just before the call that opens
    // its dialog, and a dialog that fails to appear leaves the total below 3.
    int shown = 0;
    testsupport::whenModal<backup::TfmZipBackup>([&shown](backup::TfmZipBackup *d) {
        ++shown;
        d->CloseBtn->click();
    });
    main->ZIPBackupTool1->trigger();
    testsupport::whenModal<backup::TfrmWizFirst>([&shown](backup::TfrmWizFirst *d) {
        ++shown;
        d->cmdCancel->click();
    });
    main->FTPToQuorvin1->trigger();
    // The agent setup window reaches the flash-drive dialogs through these two static hooks, which
    // the wiring fills. They are asserted first because the setup hook is called directly below;
    // the restore hook is only checked for being set.
    ASSERT_TRUE(TfmAgentSetup::ShowFlashDriveSetup);
    ASSERT_TRUE(TfmAgentSetup::ShowFlashDriveRestore);
    testsupport::whenModal<backup::TfmFlashDriveSetup>([&shown](backup::TfmFlashDriveSetup *d) {
        ++shown;
        d->btnCancel->click();
    });
    TfmAgentSetup::ShowFlashDriveSetup(main.get());
    EXPECT_EQ(shown, 3);
}
