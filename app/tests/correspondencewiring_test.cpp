// The correspondence items of the main window open their windows on the main window's
// connections.

#include <QMdiArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/wiring/clientswiring.h"
#include "correspondence/fmleadedit.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

TEST(LeadEditWiring, MassMailingItemOpensOneEditorAndIsDisabledWhileItIsOpen)
{
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    m.method(0);
    m.userIni("[Databases]\r\n");
    std::unique_ptr<TfmMain> main = m.start();
    main->SystemInitializationTimer->stop();
    WireCorrespondence(*main);
    main->EnableMenus(true);
    ASSERT_TRUE(main->MassMailingEdit1->isEnabled());
    main->runCommand(main->MassMailingEdit1);
    ASSERT_NE(fmLeadEdit, nullptr);
    TfmLeadEdit *first = fmLeadEdit;
    EXPECT_FALSE(main->MassMailingEdit1->isEnabled());
    EXPECT_FALSE(main->MassMailSBtn->isEnabled());
    main->runCommand(main->MassMailingEdit1);
    EXPECT_EQ(fmLeadEdit, first);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    fmLeadEdit->ExitSBtn->click();
    ASSERT_TRUE(shelltest::waitUntil([] { return fmLeadEdit == nullptr; }));
    EXPECT_TRUE(main->MassMailingEdit1->isEnabled());
}

} // namespace
