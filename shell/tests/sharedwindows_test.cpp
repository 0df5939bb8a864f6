// The main window's items of the shared windows, given as the user gives them.

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/os/clock.h"
#include "shell/applock.h"
#include "shell/eventreminder.h"
#include "shell/core/fmlookupeditfrombtn.h"
#include "shell/fmmain.h"
#include "shell/fmtablecreate.h"
#include "shell/sharedwindows.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

using namespace shelltest;

namespace {

// Drives the main window's menu items that open windows shared with other parts: the lookup
// editors, table creation, the event reminder, the lock and the hint settings. SetUp starts the
// window, wires the items with WireSharedWindows and enables the menus, after which a test
// triggers an action and checks what follows. Modal dialogs block the trigger, so each test sets
// up its answer to the dialog beforehand. Results are read from the window, the client database,
// the registry or the user's INI file.
class SharedWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.method(0);
        m.userIni("[Databases]\r\n");
        main = m.start();
        WireSharedWindows(*main);
        main->EnableMenus(true);
        // The database starts without tables. Tests that need them call CreateClientDataTables
        // themselves, and the table creation test relies on finding none.
        main->dbPELK.create(m.dir.file("data.abs"), 8192);
    }

    Machine m;
    testsupport::ScriptedMessages msgs;
    // Declared last, so the window is destroyed first, while the members it was started with still
    // exist.
    std::unique_ptr<TfmMain> main;
};

} // namespace

TEST_F(SharedWindows, EveryLookupListItemOpensTheEditorOnItsList)
{
    CreateClientDataTables(main->dbPELK);
    struct Item
    {
        QAction *item;
        const char *caption;
    } items[] = {
        {main->EditCompanyNames1, "Company Names"},        {main->ProductTypes1, "Product Types"},
        {main->CommissionAgentNames1, "Agent Names"},      {main->InvestmentClassNames1, "Investment Class Descriptions"},
        {main->Tags1, "Tags"},                             {main->ActivityDescriptions1, "Activity Descriptions"},
        {main->AnnuityIndexAllocations1, "Allocation Descriptions"},
    };
    QStringList captions;
    ModalAnswer<TfmLookupEditFromBtn> answer([&](TfmLookupEditFromBtn &dlg) {
        captions << dlg.windowTitle();
        EXPECT_FALSE(dlg.SelectBtn->isVisible());
        EXPECT_TRUE(dlg.EditBtn->isVisible());
        dlg.CloseBtn->click();
    });
    for (const Item &i : items) {
        SCOPED_TRACE(i.caption);
        EXPECT_TRUE(i.item->isEnabled());
        i.item->trigger();
        // value() gives an empty text when no dialog has appeared, so a missing one fails the
        // comparison instead of reading outside the list.
        EXPECT_EQ(captions.value(captions.size() - 1), i.caption);
    }
    EXPECT_EQ(answer.shown, 7);
}

TEST_F(SharedWindows, LookupEditorKeepsItsPlacement)
{
    CreateClientDataTables(main->dbPELK);
    QList<QSize> sizes;
    ModalAnswer<TfmLookupEditFromBtn> answer([&](TfmLookupEditFromBtn &dlg) {
        // The size is noted before it is changed, so the second entry shows what the first opening
        // left behind.
        sizes << dlg.size();
        dlg.resize(520, 430);
        // click() also works on a hidden button, so the dialog is closed here by another way than
        // CloseBtn and must keep its placement all the same.
        dlg.SelectBtn->click();
    });
    main->Tags1->trigger();
    main->Tags1->trigger();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes[1], QSize(520, 430));
    EXPECT_EQ(m.registry->readInteger("Software\\Pelkw7\\LookupFilesWindow", "Width"), 520);
}

TEST_F(SharedWindows, CreateTablesIsGuardedAndCreatesTheTables)
{
    auto *child = new QWidget;
    main->MdiArea->addSubWindow(child)->show();
    main->CreateTables1->trigger();
    EXPECT_EQ(msgs.lastText(), "Close all open windows first then retry");
    EXPECT_TRUE(main->dbPELK.tableNames().isEmpty());

    // addSubWindow() wraps the widget in a subwindow, which becomes its parent. Deleting that
    // parent removes both, and no window is left open to block the second try.
    delete child->parentWidget();
    ModalAnswer<TfmTableCreate> answer([](TfmTableCreate &dlg) {
        dlg.OKBtn->click();
        dlg.CloseBtn->click();
    });
    main->CreateTables1->trigger();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(main->dbPELK.tableNames().size(), 53);
}

TEST_F(SharedWindows, ReminderFollowsTheMainWindowsTimerAndItsItems)
{
    CreateClientDataTables(main->dbPELK);
    main->dbPELK.execute(R"(INSERT INTO LCLIENT (ClientID, DependentID, SearchName) VALUES (1, 0, 'Smith, John'))");
    main->dbPELK.execute(R"(INSERT INTO ACTIVITY (ClientID, DependentID, AType, Description, Remind, RemindDate,
                            RemindTime, Status) VALUES (1, 0, 0, 'Call back', 1, '2024-03-10', '23:45:00', 0))");
    // The event is due at 23:45, fifteen minutes after this fixed time, so it must be reported
    // ahead of its hour.
    os::FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(23, 30)));
    // The status bar can count as visible only while the main window itself is shown.
    main->show();
    TEventReminder *reminder = EventReminderOf(*main);
    ASSERT_NE(reminder, nullptr);

    // Five milliseconds in place of the normal interval, so the timer's own tick brings up the
    // reminder without a long wait.
    main->EventReminderTimer->setInterval(5);
    main->EventReminderTimer->start();
    EXPECT_TRUE(waitUntil([&] { return main->statusBar()->isVisible(); }));
    EXPECT_EQ(reminder->Panel(4)->text(), "Call back");
    EXPECT_EQ(main->statusBar()->toolTip(), "1 Events Pending");

    main->EventReminderEnabled1->trigger();
    EXPECT_FALSE(main->EventReminderEnabled1->isChecked());
    EXPECT_FALSE(main->EventReminderTimer->isActive());
    EXPECT_FALSE(main->statusBar()->isVisible());
    // The sound setting can be changed while the reminder is off, and it reaches the reminder
    // object at once.
    main->EnableAudibleNotification1->trigger();
    EXPECT_TRUE(main->EnableAudibleNotification1->isChecked());
    EXPECT_TRUE(reminder->audibleNotification());

    main->EventReminderEnabled1->trigger();
    EXPECT_TRUE(main->EventReminderTimer->isActive());
}

TEST_F(SharedWindows, LockAndHintItemsAreWired)
{
    main->show();
    main->Lock1->trigger();
    EXPECT_TRUE(main->Locked);
    EXPECT_TRUE(main->isMinimized());
    ASSERT_NE(AppLockOf(*main), nullptr);

    // Each item asks for its number in a modal input, so the answer is queued before the trigger.
    msgs.answerNextInput(QString("500"));
    main->SetPopupHintDelay1->trigger();
    EXPECT_EQ(main->UserIni->readInteger("Defaults", "HintPause", 0), 500);
    msgs.answerNextInput(QString("3000"));
    main->SetPopupHintHidePause1->trigger();
    EXPECT_EQ(main->UserIni->readInteger("Defaults", "HintHidePause", 0), 3000);
    msgs.answerNextInput(QString("60"));
    main->ChangeRefreshInterval1->trigger();
    // The interval is typed in seconds and stored in milliseconds, 60 becoming 60000, whereas the
    // two hint times above are stored as typed.
    EXPECT_EQ(main->UserIni->readInteger("Defaults", "ReminderInterval", 0), 60000);
}
