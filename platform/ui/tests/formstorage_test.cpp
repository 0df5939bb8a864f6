/*
 * A FormStorage attached to a window saves the window's size, position and state when it closes
 * and puts them back when a later window activates storage under the same section name. The tests
 * run this round trip through an INI file and through the registry class. The store has to be
 * chosen, with useIniFile or useRegistry, before activate, which reads the saved values.
 */
#include <QMainWindow>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "platform/config/registry.h"
#include "platform/ui/formstorage.h"
#include "testsupport/support/tempdir.h"

TEST(FormStorage, PlacementComesBackFromTheConfigurationFile)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    {
        QMainWindow w;
        auto *storage = new ui::FormStorage(&w, "MainWindow");
        storage->useIniFile(&ini);
        storage->activate();
        // Set after activate, so this is the placement that closing has to save.
        w.setGeometry(40, 50, 640, 480);
        w.show();
        ASSERT_TRUE(storage->writeInteger("ToolPanelHeight", 77));
        w.close();
    }
    EXPECT_EQ(ini.readInteger("MainWindow", "Width", 0), 640);
    EXPECT_EQ(ini.readInteger("MainWindow", "Height", 0), 480);
    // The default of -1 tells a stored 0, the normal state, from a missing key.
    EXPECT_EQ(ini.readInteger("MainWindow", "State", -1), 0);

    QMainWindow again;
    auto *storage = new ui::FormStorage(&again, "MainWindow");
    storage->useIniFile(&ini);
    storage->activate();
    // The size is back before the window is shown.
    EXPECT_EQ(again.size(), QSize(640, 480));
    EXPECT_EQ(storage->readInteger("ToolPanelHeight", 0), 77);
}

TEST(FormStorage, RegistryKeepsEachSectionUnderTheProgramsKey)
{
    testsupport::TempDir dir;
    config::Registry reg(dir.file("reg.ini"));
    {
        QWidget w;
        auto *storage = new ui::FormStorage(&w, "TimeRangeSelectionWindow");
        storage->useRegistry(&reg);
        storage->activate();
        w.resize(300, 200);
        w.show();
        w.close();
    }
    // The section name becomes a subkey of the program's key, so each window keeps its own values.
    EXPECT_EQ(reg.readInteger("Software\\Pelkw7\\TimeRangeSelectionWindow", "Width"), 300);
    QWidget again;
    auto *storage = new ui::FormStorage(&again, "TimeRangeSelectionWindow");
    storage->useRegistry(&reg);
    storage->activate();
    EXPECT_EQ(again.size(), QSize(300, 200));
}

TEST(FormStorage, MaximisedWindowKeepsItsNormalPlace)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    ini.writeInteger("W", "Left", 10);
    ini.writeInteger("W", "Top", 20);
    ini.writeInteger("W", "Width", 500);
    ini.writeInteger("W", "Height", 400);
    // State 2 is the maximised state, as the check after activate shows.
    ini.writeInteger("W", "State", 2);
    QMainWindow w;
    auto *storage = new ui::FormStorage(&w, "W");
    storage->useIniFile(&ini);
    storage->activate();
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    w.show();
    w.close();
    EXPECT_EQ(ini.readInteger("W", "State", 0), 2);
    // Still 500 and not the width of the maximised window, so a later return to normal size has a
    // sensible place to go.
    EXPECT_EQ(ini.readInteger("W", "Width", 0), 500);
}

TEST(FormStorage, NothingStoredLeavesTheWindowAsItIs)
{
    testsupport::TempDir dir;
    config::IniFile ini(dir.file("PELKW.INI"));
    QWidget w;
    w.resize(123, 45);
    // On the stack and declared after the window, so it is destroyed before it.
    ui::FormStorage storage(&w, "Nothing");
    storage.useIniFile(&ini);
    storage.restorePlacement();
    EXPECT_EQ(w.size(), QSize(123, 45));
    // Reading placement must not create the file; it appears only when something is written.
    EXPECT_FALSE(QFile::exists(dir.file("PELKW.INI")));
}
