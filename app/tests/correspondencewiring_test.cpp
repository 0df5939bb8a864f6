// The correspondence items of the main window open their windows on the main window's
// connections.

#include <functional>

#include <QMdiArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/wiring/clientswiring.h"
#include "correspondence/fmimageedit2.h"
#include "correspondence/fmimageview.h"
#include "correspondence/fmleadedit.h"
#include "correspondence/imagecontainer.h"
#include "platform/db/table.h"
#include "shell/schema/catalogue.h"
#include "testsupport/support/modal.h"
#include "shell/fmmain.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

// A main window of the machine, started without its databases; `prepare` runs before the wiring.
std::unique_ptr<TfmMain> startWired(shelltest::Machine &m, const std::function<void(TfmMain &)> &prepare = {})
{
    // No password question, login or database list is wanted here, so the settings file carries
    // only an empty section.
    m.method(0);
    m.userIni("[Databases]\r\n");
    std::unique_ptr<TfmMain> main = m.start();
    // Stopped before an event loop gets to run: the waits and modal dialogs below process events,
    // and the start-up step would otherwise fire in the middle of a test.
    main->SystemInitializationTimer->stop();
    if (prepare)
        prepare(*main);
    // EnableMenus comes last, so it runs with the commands set and with whatever `prepare` created
    // already in place.
    WireCorrespondence(*main);
    main->EnableMenus(true);
    return main;
}

TEST(LeadEditWiring, MassMailingItemOpensOneEditorAndIsDisabledWhileItIsOpen)
{
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<TfmMain> main = startWired(m);
    ASSERT_TRUE(main->MassMailingEdit1->isEnabled());
    main->runCommand(main->MassMailingEdit1);
    ASSERT_NE(fmLeadEdit, nullptr);
    TfmLeadEdit *first = fmLeadEdit;
    EXPECT_FALSE(main->MassMailingEdit1->isEnabled());
    EXPECT_FALSE(main->MassMailSBtn->isEnabled());
    // The second run goes through runCommand, not through the disabled action, which Qt would not
    // trigger. The pointer and the sub-window count must both stay as they were.
    main->runCommand(main->MassMailingEdit1);
    EXPECT_EQ(fmLeadEdit, first);
    EXPECT_EQ(main->MdiArea->subWindowList().size(), 1);
    fmLeadEdit->ExitSBtn->click();
    // The window goes away through the event loop, not inside the click, so the item is checked
    // only once the global pointer has been cleared.
    ASSERT_TRUE(shelltest::waitUntil([] { return fmLeadEdit == nullptr; }));
    EXPECT_TRUE(main->MassMailingEdit1->isEnabled());
}

TEST(ImagingWiring, ImagingItemOpensOneBrowserAndContainersOpenInTheDocumentEditor)
{
    shelltest::Machine m;
    testsupport::ScriptedMessages messages;
    // The client file gets just the two tables named here, with their definitions taken from the
    // catalogue. It is made in `prepare` so that it exists before the menus are enabled.
    std::unique_ptr<TfmMain> main = startWired(m, [&m](TfmMain &w) {
        w.dbPELK.create(m.dir.file("clients.abs"), 4096);
        for (const char *table : {"LCLIENT", "CIMAGE"})
            w.dbPELK.createTable(*schema::findTable(schema::DatabaseId::ClientData, QString::fromLatin1(table)));
    });

    ASSERT_TRUE(main->Imaging1->isEnabled());
    EXPECT_EQ(main->Imaging1->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    main->runCommand(main->Imaging1);
    // findChildren searches the whole tree below the main window, so the browser is found even
    // when an MDI sub-window has become its parent.
    auto browsers = main->findChildren<TfmImageView *>();
    ASSERT_EQ(browsers.size(), 1);
    EXPECT_FALSE(main->Imaging1->isEnabled());
    EXPECT_FALSE(main->ImagingSBtn->isEnabled());
    browsers.front()->CloseBtn->click();
    ASSERT_TRUE(shelltest::waitUntil([&main] { return main->findChildren<TfmImageView *>().isEmpty(); }));
    EXPECT_TRUE(main->Imaging1->isEnabled());

    db::Table containers(main->dbPELK, QStringLiteral("CIMAGE"));
    containers.open();
    containers.insert();
    containers.field(QStringLiteral("ClientID")).setInteger(1);
    containers.field(QStringLiteral("ImageDesc")).setString(QStringLiteral("Will"));
    containers.field(QStringLiteral("ImageType")).setInteger(1);
    containers.post();
    QString caption;
    // This has to be set before OpenImageContainer, because a modal dialog holds that call until
    // it is closed. The title is copied out while the editor still exists, and reject() lets the
    // call return.
    testsupport::whenModal<TfmImageEdit2>([&caption](TfmImageEdit2 *editor) {
        caption = editor->windowTitle();
        editor->reject();
    });
    OpenImageContainer(containers, QStringLiteral("ImageStore"), main.get());
    // The caption starts empty, so this also fails when no editor came up at all.
    EXPECT_EQ(caption, "View/Edit Image");
}

} // namespace
