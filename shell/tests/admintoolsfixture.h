#pragma once

// What the tests of the administration tools share: a fresh folder, a main window with its
// configuration files (the program folder, STARTUP.INI and PELKW.INI inside the folder), and the
// client-data database with every table of the catalogue.

#include <memory>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/os/paths.h"
#include "shell/fmmain.h"
#include "shell/fmtablecreate.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace admintest {

class AdminToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(dir.file("program"));
        QDir().mkpath(dir.file("home"));
        os::setDriveLetterRoot(dir.file("home"));
        os::setProgramFolder(dir.file("program"));
        registry = std::make_unique<config::Registry>(dir.file("registry.ini"));
        registry->writeInteger(InitializeKey, DeploymentMethodValue, 0);
        dir.write("home/QUORVIN7/PELKW.INI", "[Databases]\r\nData=" + dir.file("pelk.abs").toUtf8() +
                                                 "\r\n[Directories]\r\nDocument=" + dir.file("docs").toUtf8() + "\r\n");
        QDir().mkpath(dir.file("docs"));
        StartupEnvironment env;
        env.programFolder = dir.file("program");
        env.registry = registry.get();
        env.isUsbDrive = [](const QString &) { return false; };
        env.logonUserName = [] { return QString("agent"); };
        mainWindow = std::make_unique<TfmMain>(env);
        ASSERT_NE(fmMain, nullptr);

        // Making the 53 tables takes a while, so every test starts from a copy of one file.
        ASSERT_TRUE(QFile::copy(clientDataTemplate(), dir.file("pelk.abs")));
        QFile::setPermissions(dir.file("pelk.abs"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        dbPELK.open(dir.file("pelk.abs"));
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

    void TearDown() override
    {
        mainWindow.reset();
        os::setProgramFolder({});
        os::setDriveLetterRoot({});
    }

    testsupport::TempDir dir;
    testsupport::ScriptedMessages msgs;
    std::unique_ptr<config::Registry> registry;
    std::unique_ptr<TfmMain> mainWindow;
    db::Database dbPELK{"dbPELK"};
};

} // namespace admintest
