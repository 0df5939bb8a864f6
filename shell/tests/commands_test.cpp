// The main window's menu bar, tool panel and the rules by which commands open their windows.

#include <stdexcept>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QFontMetrics>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/ui/calculator.h"
#include "shell/fmmain.h"
#include "shell/fmuseriniselect.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

using namespace shelltest;

namespace {

// A main window whose menus are enabled, without databases: enough for the command rules.
class Commands : public ::testing::Test
{
protected:
    // The machine gets its ini, with an empty [Databases] section, before start() creates the
    // window. The menus are enabled here by hand, so a test that needs the state at creation must
    // start a second window of its own.
    void SetUp() override
    {
        m.method(0);
        m.userIni("[Databases]\r\n");
        main = m.start();
        main->resize(1000, 700);
        main->EnableMenus(true);
    }

    // Registers a tool window for `item` that counts how often it was made.
    void wireWindow(QAction *item, const QString &title)
    {
        // The count goes up before the widget exists, so it records attempts to make a window. It
        // is kept by title, so two items wired in one test need different titles to be counted
        // apart. The lambda refers to the fixture, which therefore has to outlive the command.
        main->setToolWindowCommand(item, [this, title](int) {
            ++made[title];
            auto *w = new QWidget;
            w->setWindowTitle(title);
            return w;
        });
    }

    Machine m;
    testsupport::ScriptedMessages msgs;
    // Declared after the machine and the scripted messages, and therefore destroyed before them.
    std::unique_ptr<TfmMain> main;
    QHash<QString, int> made;
};

QStringList menuTexts(const QMenuBar *bar)
{
    QStringList texts;
    for (const QAction *a : bar->actions())
        texts << a->text();
    return texts;
}

} // namespace

TEST_F(Commands, MenuBarHoldsTheSevenMenusDisabledAtCreation)
{
    // The fixture's own window already has its menus enabled, so a fresh one is started.
    auto fresh = m.start();
    EXPECT_EQ(menuTexts(fresh->menuBar()),
              (QStringList{"&File", "&Agent", "&Reports", "&Utilities", "Setup", "&Window", "&Help"}));
    for (const QAction *a : fresh->menuBar()->actions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (const QAction *a : fresh->commandItems())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // The window is not shown here, so isVisible() would be false whatever the panel's state;
    // isVisibleTo() tells whether the panel would appear along with its window.
    EXPECT_FALSE(fresh->ToolPanel->isVisibleTo(fresh.get()));
}

TEST_F(Commands, NoTwoItemsShareAShortcut)
{
    QHash<QKeySequence, QString> owner;
    for (const QAction *a : main->commandItems()) {
        // Items without a shortcut would otherwise all meet on the same empty key sequence.
        if (a->shortcut().isEmpty())
            continue;
        EXPECT_FALSE(owner.contains(a->shortcut()))
            << a->text().toStdString() << " and " << owner.value(a->shortcut()).toStdString();
        // Entered only after the check, so that a clash can name both the earlier item and the
        // present one.
        owner.insert(a->shortcut(), a->text());
    }
    // Shows that the loop really collected shortcuts; with an empty table it would pass without
    // having compared anything.
    EXPECT_EQ(owner.value(QKeySequence("Ctrl+E")), "&Clients");
}

TEST_F(Commands, EachMenusAltLettersLeadToOneEntry)
{
    // Pairs the menus' fixed captions put on one letter; Qt cycles between the two. No entry may
    // add another.
    const QSet<QString> knownPairs = {"Setup:S", "Setup:E", "&Utilities:C", "&Utilities:U"};
    // The bar comes first as a group of its own, because a letter need only be unique among
    // entries shown together.
    QList<const QWidget *> menus{main->menuBar()};
    // findChildren searches the whole tree below the bar, so submenus found there are checked as
    // separate groups too.
    for (QMenu *menu : main->menuBar()->findChildren<QMenu *>())
        menus << menu;
    int checked = 0;
    for (const QWidget *menu : menus) {
        // A menu's title keeps its ampersand in the name, which is why the known pairs say
        // "&Utilities:C" but "Setup:S".
        const QString name = qobject_cast<const QMenu *>(menu) ? static_cast<const QMenu *>(menu)->title()
                                                               : QStringLiteral("menu bar");
        QHash<QChar, QString> owner;
        for (const QAction *a : menu->actions()) {
            // Hidden items are passed over, as they cannot take a key press from a visible entry.
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString text = a->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // No ampersand gives -1, and one at the very end has no letter after it; both mean
            // there is nothing to compare. "Setup" on the bar is such a case.
            if (amp < 0 || amp + 1 >= text.size())
                continue;
            // Alt letters ignore case, so "&e" and "&E" must land on the same key.
            const QChar letter = text.at(amp + 1).toUpper();
            ++checked;
            if (owner.contains(letter) && !knownPairs.contains(name + ':' + letter))
                ADD_FAILURE() << name.toStdString() << ": " << owner.value(letter).toStdString() << " and "
                              << text.toStdString();
            owner.insert(letter, text);
        }
    }
    // Guards against a pass in which the menus were empty or not found and hardly any letter was
    // compared.
    EXPECT_GT(checked, 70);
}

TEST_F(Commands, ItemThatNoWindowAnswersSaysWhyAndStaysDisabled)
{
    // The menus are enabled; nothing of the subsystems is wired in this test.
    // The hidden "Database Validator" stands for any item no window answers.
    ASSERT_FALSE(main->unavailableReason(main->DatabaseValidator1).isEmpty());
    EXPECT_FALSE(main->DatabaseValidator1->isEnabled());
    EXPECT_EQ(main->DatabaseValidator1->toolTip(), main->unavailableReason(main->DatabaseValidator1));
    EXPECT_EQ(main->DatabaseValidator1->statusTip(), main->unavailableReason(main->DatabaseValidator1));
    // buttonOf() is tested for null first, because an item need not have a tool button.
    for (QAction *item : main->commandItems())
        if (QToolButton *button = main->buttonOf(item); button && !main->unavailableReason(item).isEmpty())
            EXPECT_FALSE(button->isEnabled()) << item->text().toStdString();
    EXPECT_TRUE(main->File1->toolTipsVisible()) << "the status bar is hidden: the hint shows beside the item";
    // An item a subsystem wires carries no reason.
    EXPECT_TRUE(main->unavailableReason(main->ClientsEdit).isEmpty());
    // Tool buttons run their item's command with the item's Tag.
    EXPECT_EQ(main->buttonOf(main->ClientList1), main->ClientListSBtn);
    EXPECT_EQ(main->ToolPanel->buttons.size(), TToolPanel::ButtonCount);
}

TEST_F(Commands, DataDictionaryIsVisibleOnlyWhenTheSystemFolderHoldsTheMarkerFile)
{
    // The file is empty: its presence alone decides, not its content.
    m.dir.write("program/ruvur.ini", "");
    auto marked = m.start();
    marked->show();
    EXPECT_TRUE(marked->DataDictionary1->isVisible());
    QFile::remove(m.program() + "/ruvur.ini");
    // Another window is started after the file is gone, so the test does not expect the first one
    // to notice the removal.
    auto plain = m.start();
    plain->show();
    EXPECT_FALSE(plain->DataDictionary1->isVisible());
}

TEST_F(Commands, ToolPanelButtonsAreLaidOutByTheWidthRule)
{
    struct Case
    {
        int width;
        int buttonWidth;
    };
    // The button width is the panel width divided by 20 and rounded down: 419 / 20 gives 20 with
    // 19 pixels left over, and 39 / 20 gives 1.
    for (const Case c : {Case{400, 20}, Case{1000, 50}, Case{419, 20}, Case{39, 1}}) {
        SCOPED_TRACE(c.width);
        main->ToolPanel->resize(c.width, main->ToolPanel->height());
        // Qt holds back the resize event of a widget that is not yet shown, so the layout is asked
        // for directly.
        main->ToolPanel->layoutButtons();
        const QList<QToolButton *> &b = main->ToolPanel->buttons;
        // Stops the test here if the count is wrong, since the loop below indexes 20 buttons.
        ASSERT_EQ(b.size(), 20);
        for (int i = 0; i < 20; ++i) {
            // The first button starts at 0 and the others one pixel later than a plain multiple.
            // At width 20 the first covers 0 to 19 and the second starts at 21; at width 1 the
            // last one stands at 19 * 1 + 1 = 20.
            EXPECT_EQ(b[i]->x(), i == 0 ? 0 : i * c.buttonWidth + 1) << i;
            EXPECT_EQ(b[i]->width(), c.buttonWidth);
            EXPECT_EQ(b[i]->height(), main->ToolPanel->height());
        }
    }
    // The lefts of the example: 0, 21, 41, ..., 381.
    main->ToolPanel->resize(400, main->ToolPanel->height());
    main->ToolPanel->layoutButtons();
    EXPECT_EQ(main->ToolPanel->buttons[1]->x(), 21);
    EXPECT_EQ(main->ToolPanel->buttons[2]->x(), 41);
    EXPECT_EQ(main->ToolPanel->buttons[19]->x(), 381);
}

// Each button shows an icon over its caption. At the size the main window first opens with, every
// caption fits its button whole, on a small screen as on a large one; where even the smallest
// caption font would not fit, the icons stand alone.
TEST_F(Commands, ToolPanelCaptionsFitUnderTheirIconsAtTheFirstWindowSize)
{
    TToolPanel &panel = *main->ToolPanel;
    // as_const keeps the range loop from detaching the panel's shared list, which would copy it.
    for (QToolButton *b : std::as_const(panel.buttons)) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->icon().pixmap(QSize(TToolPanel::IconSize, TToolPanel::IconSize)).isNull());
    }
    EXPECT_GE(panel.height(), panel.preferredHeight());

    for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024), QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(screen.width());
        // The first window size depends on the screen and on the width the panel would like; the
        // two checks below keep it from growing past the screen.
        const QSize first = DefaultMainWindowSize(screen, panel.preferredWidth());
        EXPECT_LE(first.width(), screen.width());
        EXPECT_LE(first.height(), screen.height());
        panel.resize(first.width(), panel.height());
        panel.layoutButtons();
        for (QToolButton *b : std::as_const(panel.buttons)) {
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            EXPECT_GE(b->font().pointSizeF(), TToolPanel::MinCaptionPoints);
            // The caption, measured in the font the layout chose, must leave at least four pixels
            // of the button's width free.
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()) + 4, b->width());
            // Icon and one line of text stand one above the other, so their heights together must
            // fit into the button.
            EXPECT_LE(b->iconSize().height() + QFontMetrics(b->font()).height(), b->height());
        }
    }

    // At 400 pixels each button is only 20 wide, too narrow for the captions. The panel had
    // captions a moment ago, so this also shows that a later layout can take them away again.
    panel.resize(400, panel.height());
    panel.layoutButtons();
    for (QToolButton *b : std::as_const(panel.buttons))
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << b->text().toStdString();
}

TEST_F(Commands, ToolButtonsHaveTheirHintsAndRunTheirItemsCommands)
{
    TfmMain &w = *main;
    // The table follows the panel from left to right: row i describes buttons[i], so moving a
    // button means moving its row.
    const std::pair<const char *, QAction *> buttons[] = {
        {"Client Information", w.ClientsEdit},       {"Product Control Center", w.Products1},
        {"Activity Calendar", w.ContactManager2},    {"Product Tracking", w.ProductTracking1},
        {"Mass Mailing", w.MassMailingEdit1},        {"Imaging", w.Imaging1},
        {"Agent Notes", w.AgentNotes1},              {"Report Center", w.ReportCenter1},
        {"Check/Disbursements", w.CheckReceipts1},   {"Word Processing", w.WordProcessing1},
        {"Quick Dial", w.QuickDial1},                {"Client List Report", w.ClientList1},
        {"Label Styles", w.LabelStyles1},            {"Envelope Styles", w.EnvelopeStyles1},
        {"Printer Setup", w.PrinterSetup1},          {"Zip Code Editor", w.ZipCodeEditor1},
        {"Calculator", w.Calculator1},               {"Data Backup/Restore", w.BackupData1},
        {"Help Contents", w.HelpContents1},          {"Exit Program", w.Exit1},
    };
    ASSERT_EQ(w.ToolPanel->buttons.size(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(buttons[i].first);
        QToolButton *b = w.ToolPanel->buttons[i];
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(buttons[i].first));
        EXPECT_EQ(w.buttonOf(buttons[i].second), b);
        // Starts at a value the check below does not accept, so a click that runs nothing cannot
        // pass as Tag 0.
        int ran = -1;
        // Giving the item a command is also what enables its button, without another call to
        // EnableMenus.
        w.setCommand(buttons[i].second, [&ran](int tag) { ran = tag; });
        EXPECT_TRUE(b->isEnabled());
        b->click();
        EXPECT_EQ(ran, 0);
    }
}

TEST_F(Commands, ItemsThatShareAHandlerRunItWithTheirOwnTag)
{
    TfmMain &w = *main;
    // The lead is the one item the command is set on. The members are triggered in their listed
    // order, and tags holds what the shared command must then have received.
    struct Group
    {
        QAction *lead;
        QList<QAction *> members;
        QList<int> tags;
    };
    const Group groups[] = {
        {w.ClientList1, {w.ClientList1, w.Birthdates1}, {0, 2}},
        {w.ProductDates1,
         {w.ProductDates1, w.AgentProduction1, w.CompanyReport1, w.InsurancePlans1, w.FixedAnnuity1, w.StocksFunds1,
          w.VariableAnnuity1, w.VariableLife1},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {w.EditCompanyNames1,
         {w.EditCompanyNames1, w.ProductTypes1, w.CommissionAgentNames1, w.InvestmentClassNames1, w.Tags1,
          w.ActivityDescriptions1, w.AnnuityIndexAllocations1},
         {1, 2, 3, 4, 9, 10, 11}},
        {w.InterestRates1, {w.InterestRates1, w.PriceShare1, w.Dividends1}, {1, 2, 3}},
    };
    for (const Group &g : groups) {
        SCOPED_TRACE(g.lead->text().toStdString());
        // Nothing is wired yet, so a member found enabled further down owes it to the lead's
        // command alone.
        for (QAction *member : g.members)
            EXPECT_FALSE(member->isEnabled());
        QList<int> tags;
        // One call serves the whole group. For the first group, triggering ClientList1 and then
        // Birthdates1 must leave {0, 2} in the list.
        w.setCommand(g.lead, [&tags](int t) { tags << t; });
        for (QAction *member : g.members) {
            EXPECT_TRUE(member->isEnabled());
            member->trigger();
        }
        EXPECT_EQ(tags, g.tags);
    }
    // The handlers others call pass the Tag they are given.
    QList<int> tags;
    w.setCommand(w.ProductDates1, [&tags](int t) { tags << t; });
    // The argument wins over the item's own Tag, which is 0 for ProductDates1.
    w.ProductDates1Click(6);
    EXPECT_EQ(tags, QList<int>{6});
    // The client list's button is Tag 0.
    w.setCommand(w.ClientList1, [&tags](int t) { tags << t; });
    w.ClientListSBtn->click();
    // The list was not cleared in between, so the 6 from the call above is still in front.
    EXPECT_EQ(tags, (QList<int>{6, 0}));
}

TEST_F(Commands, ItemWithoutAWindowStaysDisabledUntilOneIsWired)
{
    EXPECT_FALSE(main->ClientsEdit->isEnabled());
    EXPECT_FALSE(main->ClientSBtn->isEnabled());
    main->ClientsEditClick(); // nothing to open: nothing happens
    EXPECT_TRUE(main->MdiArea->subWindowList().isEmpty());
    wireWindow(main->ClientsEdit, "Client");
    EXPECT_TRUE(main->ClientsEdit->isEnabled());
    EXPECT_TRUE(main->ClientSBtn->isEnabled());
    // Wired before the menus are enabled: enabled with them.
    auto fresh = m.start();
    // The command is remembered while the menus are off, but it does not enable the item by
    // itself.
    fresh->setCommand(fresh->AgentsEdit1, [](int) {});
    EXPECT_FALSE(fresh->AgentsEdit1->isEnabled());
    fresh->EnableMenus(true);
    EXPECT_TRUE(fresh->AgentsEdit1->isEnabled());
    // Turning the menus off disables wired items as well and takes the tool panel away with them.
    fresh->EnableMenus(false);
    EXPECT_FALSE(fresh->AgentsEdit1->isEnabled());
    EXPECT_FALSE(fresh->ToolPanel->isVisibleTo(fresh.get()));
}

TEST_F(Commands, ToolWindowDisablesItsCommandWhileOpenAndEnablesItWhenItCloses)
{
    wireWindow(main->ClientsEdit, "Client");
    wireWindow(main->BookofBusiness1, "Book");
    main->show();
    struct Case
    {
        const char *name;
        std::function<void(QMdiSubWindow *)> close;
    };
    const Case closings[] = {
        {"its own close", [](QMdiSubWindow *sub) { sub->widget()->close(); }},
        {"the frame's close box", [](QMdiSubWindow *sub) { sub->close(); }},
    };
    for (const Case &c : closings) {
        SCOPED_TRACE(c.name);
        // The counts last across the loop, so the second way of closing has to start again from
        // zero.
        made.clear();
        main->ClientSBtn->click();
        ASSERT_EQ(main->MdiArea->subWindowList().size(), 1);
        EXPECT_FALSE(main->ClientsEdit->isEnabled());
        EXPECT_FALSE(main->ClientSBtn->isEnabled());
        // A second command, by menu, by button or by another window's call, opens nothing.
        main->ClientsEdit->trigger();
        // Qt ignores trigger() on a disabled action, but a direct call to the handler goes past
        // the action. The handler itself must therefore refuse while the window is open.
        main->ClientsEditClick();
        EXPECT_EQ(made["Client"], 1);
        EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
        // Another window is not affected.
        main->BookofBusiness1Click();
        EXPECT_FALSE(main->BookofBusiness1->isEnabled());
        // Only the item is disabled; its menu must stay usable for the other reports.
        EXPECT_TRUE(main->Reports1->menuAction()->isEnabled());

        // subWindowList() returns a list by value, so closing windows does not change the one
        // being walked.
        for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
            c.close(sub);
        QApplication::processEvents();
        // A closed window may be deleted later from the event loop, so the test waits for the list
        // to empty before it looks at the items.
        EXPECT_TRUE(waitUntil([this] { return main->MdiArea->subWindowList().isEmpty(); }));
        EXPECT_TRUE(main->ClientsEdit->isEnabled());
        EXPECT_TRUE(main->ClientSBtn->isEnabled());
        EXPECT_TRUE(main->BookofBusiness1->isEnabled());
    }
    // Menus enabled again while a window is open leave its item disabled.
    main->ClientsEditClick();
    // EnableMenus has to take open windows into account, or the same tool window could be opened
    // twice after a second call.
    main->EnableMenus(true);
    EXPECT_FALSE(main->ClientsEdit->isEnabled());
}

TEST_F(Commands, ToolWindowCommandIsDisabledBeforeItsWindowExists)
{
    // While the window is being made (a report reading its rows), the item and its button are
    // already disabled, and a second request meanwhile makes no second window.
    int made = 0;
    bool itemEnabledDuringCreate = true;
    bool buttonEnabledDuringCreate = true;
    main->setToolWindowCommand(main->BookofBusiness1, [&](int) -> QWidget * {
        ++made;
        itemEnabledDuringCreate = main->BookofBusiness1->isEnabled();
        // Asks for the same window from inside its own creation. If the command were blocked only
        // after the factory returned, this call would enter the factory again and never come to an
        // end.
        main->BookofBusiness1Click();
        return new QWidget;
    });
    main->setToolWindowCommand(main->ReportCenter1, [&](int) -> QWidget * {
        buttonEnabledDuringCreate = main->ReportCenterSBtn->isEnabled();
        return new QWidget;
    });
    main->BookofBusiness1Click();
    EXPECT_FALSE(itemEnabledDuringCreate);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    main->ReportCenterSBtn->click();
    EXPECT_FALSE(buttonEnabledDuringCreate);

    // A window that is not made after all (refused, or failed) gives its command back.
    main->setToolWindowCommand(main->AgentAppointment1, [](int) -> QWidget * { return nullptr; });
    main->AgentAppointment1Click();
    EXPECT_TRUE(main->AgentAppointment1->isEnabled());
    main->setToolWindowCommand(main->AgentAppointment1,
                               [](int) -> QWidget * { throw std::runtime_error("cannot read the rows"); });
    // The exception must reach the caller, and the item must still be enabled on the way out.
    EXPECT_THROW(main->AgentAppointment1Click(), std::runtime_error);
    EXPECT_TRUE(main->AgentAppointment1->isEnabled());
}

TEST_F(Commands, WindowOpenedElsewhereUnderTheRuleDisablesTheMainWindowsItem)
{
    wireWindow(main->Products1, "Products");
    auto *w = new QWidget;
    // The widget does not come from the wired factory; passing the item along is what ties the two
    // together.
    main->ShowToolWindow(w, main->Products1);
    EXPECT_FALSE(main->Products1->isEnabled());
    EXPECT_FALSE(main->ProductSBtn->isEnabled());
    // Deleting the subwindow takes effect at once, so no events need processing. It also shows
    // that the item comes back when the window is destroyed without being closed first.
    delete main->MdiArea->subWindowList().first();
    EXPECT_TRUE(main->Products1->isEnabled());
    EXPECT_TRUE(main->ProductSBtn->isEnabled());
}

TEST_F(Commands, GuardRefusesTheWholeDatabaseCommandsWhileAChildWindowIsOpen)
{
    TfmMain &w = *main;
    // The eight commands that may run only with no child window open. A command added to the guard
    // belongs in this list too.
    QList<QAction *> guarded = {w.BackupData1,   w.AgentSetup2,   w.CreateTables1,  w.RebuildIndexes1,
                                w.ExportData1,   w.FTPToQuorvin1, w.ZIPBackupTool1, w.ChangeDatabase1};
    QStringList ran;
    for (QAction *item : guarded)
        w.setCommand(item, [&ran, item](int) { ran << item->text(); });
    // A command outside the guard, used to show that an open window does not stop everything.
    w.setCommand(w.AgentsEdit1, [&ran](int) { ran << "agents"; });
    wireWindow(w.ClientsEdit, "Client");

    EXPECT_FALSE(w.ChildWindowsOpen());
    EXPECT_EQ(msgs.count(), 0);
    // Opens the child window that makes the guard refuse from here on.
    w.ClientsEditClick();
    for (QAction *item : guarded)
        w.runCommand(item);
    w.AgentsEdit1Click();
    EXPECT_EQ(ran, QStringList{"agents"});
    // One warning for each refused command, so eight equal texts; the unguarded command adds none.
    EXPECT_EQ(msgs.texts(), QStringList(guarded.size(), "Close all open windows first then retry"));
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
    EXPECT_TRUE(w.ChildWindowsOpen());

    // With the only child window gone, the same eight commands must run without any message.
    delete w.MdiArea->subWindowList().first();
    msgs.clear();
    ran.clear();
    for (QAction *item : guarded)
        w.runCommand(item);
    EXPECT_EQ(ran.size(), guarded.size());
    EXPECT_EQ(msgs.count(), 0);
}

TEST_F(Commands, ChangeOfConfigurationIsGuardedBeforeItsDialogShows)
{
    wireWindow(main->ClientsEdit, "Client");
    main->ClientsEditClick();
    // Stands ready to press Cancel should the dialog appear after all; shown then tells that the
    // guard came too late.
    ModalAnswer<TfmUserIniSelect> select([](TfmUserIniSelect &dlg) { dlg.CancelBtn->click(); });
    main->ChangeDatabase1->trigger();
    EXPECT_EQ(select.shown, 0);
    EXPECT_EQ(msgs.lastText(), "Close all open windows first then retry");
}

TEST_F(Commands, WindowMenuListsTheOpenChildWindows)
{
    wireWindow(main->ClientsEdit, "Client Information");
    wireWindow(main->ReportCenter1, "Report Center");
    main->show();
    main->ClientsEditClick();
    main->ReportCenter1Click();
    // The list is brought up to date when the menu is about to show, so the signal is sent by hand
    // instead of opening the menu.
    emit main->Window1->aboutToShow();
    QStringList texts;
    for (const QAction *a : main->Window1->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&Arrange Icons", "&1 Client Information", "&2 Report Center"}));
    // Choosing one makes it the active window.
    main->Window1->actions().at(2)->trigger();
    EXPECT_EQ(main->MdiArea->activeSubWindow()->widget()->windowTitle(), "Client Information");

    delete main->MdiArea->subWindowList().first();
    emit main->Window1->aboutToShow();
    texts.clear();
    for (const QAction *a : main->Window1->actions())
        if (!a->isSeparator())
            texts << a->text();
    // The numbers follow the windows still open: "Report Center" moves up from 2 to 1.
    EXPECT_EQ(texts, (QStringList{"&Arrange Icons", "&1 Report Center"}));
}

TEST_F(Commands, ArrangeIconsLinesMinimisedWindowsUpAlongTheBottom)
{
    wireWindow(main->ClientsEdit, "A");
    wireWindow(main->ReportCenter1, "B");
    wireWindow(main->AgentNotes1, "C");
    main->show();
    main->ClientsEditClick();
    main->ReportCenter1Click();
    main->AgentNotes1Click();
    // Creation order makes the indexes fixed: 0 is A, 1 is B and 2 is C, whichever window is
    // active.
    const QList<QMdiSubWindow *> subs = main->MdiArea->subWindowList(QMdiArea::CreationOrder);
    subs[0]->showMinimized();
    subs[2]->showMinimized();
    // Both are first moved away from the bottom row, so their final places can only come from the
    // command.
    subs[0]->move(300, 10);
    subs[2]->move(10, 50);
    main->ArrangeIcons1->trigger();
    const int bottom = main->MdiArea->viewport()->height();
    // QRect::bottom() is the last row inside the rectangle, hence the one added to compare it with
    // the height.
    EXPECT_EQ(subs[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(subs[0]->x(), 0);
    EXPECT_EQ(subs[2]->geometry().bottom() + 1, bottom);
    // C stands directly beside A. B is not minimised and takes up no place in the row.
    EXPECT_EQ(subs[2]->x(), subs[0]->width());
}

TEST_F(Commands, FailureInsideTheLinearTableRebuildIsDropped)
{
    main->setCommand(main->CreateLinearClienTAbsTable1, [](int) { throw std::runtime_error("disk full"); });
    // This one handler keeps the exception to itself and shows nothing, so callers learn nothing
    // of the failure from it.
    EXPECT_NO_THROW(main->CreateLinearClienTAbsTable1Click());
    EXPECT_EQ(msgs.count(), 0);
    // Elsewhere a failure goes on to the application's report.
    main->setCommand(main->AgentsEdit1, [](int) { throw std::runtime_error("broken"); });
    EXPECT_THROW(main->AgentsEdit1Click(), std::runtime_error);
}

TEST_F(Commands, HelpItemsSayWhatThisSystemCannotShowAndOpenTheWebPages)
{
    main->HelpSBtn->click();
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Information);
    EXPECT_TRUE(msgs.lastText().contains("PELKW1.HLP")) << msgs.lastText().toStdString();
    // Adds no message of its own, so the count stays at the one from the help button.
    main->HowToUseHelp1->trigger();
    EXPECT_EQ(msgs.count(), 1);
    main->QuorvinHomePage1->trigger();
    main->ReportCenterOnlineHelp1->trigger();
    // The addresses are recorded by the test machine in the order asked for.
    EXPECT_EQ(m.openedUrls, (QList<QUrl>{TfmMain::HomePageUrl(), TfmMain::ReportCenterHelpUrl()}));
}

TEST_F(Commands, CalculatorOpensAsADialogAndIsFreedAfterwards)
{
    bool shown = false;
    // The answer runs while the click below is still inside the dialog, so the calculator is
    // worked by its buttons: 7 * 6 = 42. accept() then ends the dialog and lets the click return.
    ModalAnswer<ui::CalculatorDialog> answer([&shown](ui::CalculatorDialog &dlg) {
        shown = true;
        dlg.button('7')->click();
        dlg.button('*')->click();
        dlg.button('6')->click();
        dlg.button('=')->click();
        EXPECT_EQ(dlg.displayLabel()->text(), "42");
        dlg.accept();
    });
    main->CalculatorSBtn->click();
    EXPECT_TRUE(shown);
    // A dialog left behind as a child of the main window would pile up with each use.
    EXPECT_TRUE(main->findChildren<ui::CalculatorDialog *>().isEmpty());
}
