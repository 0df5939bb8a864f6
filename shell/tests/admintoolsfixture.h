#pragma once

// What the tests of the administration tools share: a workstation in a fresh folder with its
// main window (the program folder, STARTUP.INI and PELKW.INI inside the folder), and the
// client-data database with every table of the catalogue.

#include <memory>

#include <QFile>

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/os/paths.h"
#include "shell/fmmain.h"
#include "shell/fmtablecreate.h"
#include "testsupport/shell/shelltestsupport.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace admintest {

class AdminToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        machine.method(0);
        machine.userIni("[Databases]\r\nData=" + dir.file("pelk.abs").toUtf8() + "\r\n[Directories]\r\nDocument=" +
                        dir.file("docs").toUtf8() + "\r\n");
        QDir().mkpath(dir.file("docs"));
        os::setProgramFolder(machine.program());
        mainWindow = machine.start();
        ctx.setRegistry(machine.registry.get());
        ctx.UserIni = std::make_unique<config::IniFile>(mainWindow->UserIniPath);
        ASSERT_NE(fmMain, nullptr);

        // Making the 53 tables takes a while, so every test starts from a copy of one file.
        ASSERT_TRUE(QFile::copy(clientDataTemplate(), dir.file("pelk.abs")));
        QFile::setPermissions(dir.file("pelk.abs"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dbPELK.open(dir.file("pelk.abs"));
    }

    void TearDown() override
    {
        mainWindow.reset();
        os::setProgramFolder({});
    }

    // A client-data file with every table of the catalogue and no rows, made once per run.
    static QString clientDataTemplate()
    {
        static testsupport::TempDir folder;
        static const QString file = [] {
            const QString path = folder.file("template.abs");
            db::Database d;
            d.create(path, 8192);
            CreateClientDataTables(d);
            return path;
        }();
        return file;
    }

    shelltest::Machine machine;
    const testsupport::TempDir &dir = machine.dir;
    testsupport::ScriptedMessages msgs;
    std::unique_ptr<TfmMain> mainWindow;
    // The windows under test work on a context of their own, beside the main window, whose
    // client-data connection is the copied file.
    AppContext ctx{machine.program()};
    DatabaseConnection &dbPELK = ctx.dbPELK;
};

} // namespace admintest
