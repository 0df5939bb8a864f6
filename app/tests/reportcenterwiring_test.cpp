// The main window's "&Report Center" item and tool button open the Report Center once, inside the
// main window, and both open it again after it has closed.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/wiring/programwiring.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/reportcenterglobals.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

TEST(ReportCenterWiring, ItemAndToolButtonOpenOneReportCenterAndAgainAfterItCloses)
{
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    m.method(0);
    m.userIni("[Databases]\r\n");
    std::unique_ptr<TfmMain> main = m.start();
    // Later waits process events, so the start-up step is kept from firing during the test.
    main->SystemInitializationTimer->stop();
    WireReportCenter(*main);
    main->EnableMenus(true);

    ASSERT_TRUE(main->ReportCenter1->isEnabled());
    EXPECT_TRUE(main->unavailableReason(main->ReportCenter1).isEmpty());
    main->ReportCenter1->trigger();
    ASSERT_NE(reportcenter::frmMain, nullptr);
    // A QPointer turns null when its object is destroyed, which lets the wait below see the real
    // end of the window; a plain pointer would just dangle.
    QPointer<reportcenter::TfrmMain> first = reportcenter::frmMain;
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    EXPECT_FALSE(main->ReportCenter1->isEnabled());
    EXPECT_FALSE(main->ReportCenterSBtn->isEnabled());
    // Calls the handler itself, past the disabled item and button. The count of one therefore
    // shows that the handler opens no second window.
    main->ReportCenter1Click();
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);

    // This is the Report Center's own Exit item, not the main window's.
    first->Exit1->trigger();
    ASSERT_TRUE(shelltest::waitUntil([&] { return first.isNull(); }));
    EXPECT_EQ(reportcenter::frmMain, nullptr);
    EXPECT_TRUE(main->ReportCenter1->isEnabled());
    EXPECT_TRUE(main->ReportCenterSBtn->isEnabled());

    // The reopening goes through the button, while the check at the end looks at the item: both
    // must follow the same open window.
    main->ReportCenterSBtn->click();
    ASSERT_NE(reportcenter::frmMain, nullptr);
    EXPECT_NE(reportcenter::frmMain, first.data());
    EXPECT_FALSE(main->ReportCenter1->isEnabled());
}
