#include <memory>

#include <QWidget>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/ui/formstorage.h"
#include "shell/core/appcontext.h"
#include "testsupport/support/tempdir.h"

namespace {

// The placement a window of `section` keeps after closing at `width`, read from where it went.
int keptWidth(config::Registry &registry, const QString &section)
{
    return registry.readInteger("Software\\Pelkw7\\" + section, "Width").value_or(0);
}

void placeWindow(const QString &section, int width)
{
    QWidget window;
    window.resize(width, 200);
    ui::FormStorage *storage = ui::attachPlacement(&window, section);
    ASSERT_NE(storage, nullptr) << "no placement home while a context lives";
    storage->savePlacement();
}

TEST(AppContextPlacement, WindowsKeepTheirPlacementWhereTheContextMadeLastSays)
{
    testsupport::TempDir dir;
    config::Registry first(dir.file("first.ini"));
    config::Registry second(dir.file("second.ini"));
    {
        QWidget window;
        EXPECT_EQ(ui::attachPlacement(&window, "Nowhere"), nullptr) << "without a context no placement is kept";
    }
    auto outer = std::make_unique<AppContext>(dir.path());
    outer->setRegistry(&first);
    placeWindow("OuterWindow", 310);
    EXPECT_EQ(keptWidth(first, "OuterWindow"), 310);
    {
        AppContext inner(dir.path());
        inner.setRegistry(&second);
        placeWindow("InnerWindow", 320);
        EXPECT_EQ(keptWidth(second, "InnerWindow"), 320);
        EXPECT_EQ(keptWidth(first, "InnerWindow"), 0);
    }
    // The inner context gone, the outer one is the home again.
    placeWindow("AfterInner", 330);
    EXPECT_EQ(keptWidth(first, "AfterInner"), 330);

    // From a USB drive the placement goes into the user configuration file, never the registry.
    outer->FlashDriveMode = true;
    outer->UserIni = std::make_unique<config::IniFile>(dir.file("PELKW.INI"));
    placeWindow("PortableWindow", 340);
    EXPECT_EQ(outer->UserIni->readInteger("PortableWindow", "Width", 0), 340);
    EXPECT_EQ(keptWidth(first, "PortableWindow"), 0);

    outer.reset();
    QWidget window;
    EXPECT_EQ(ui::attachPlacement(&window, "Nowhere"), nullptr) << "the last context gone, so is the home";
}

} // namespace
