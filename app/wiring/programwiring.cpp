/*
 * Ties the commands for fund data, backup and the report center to the windows they open, and
 * lists these wirings with those of the other subsystems. The wirings here register lambdas that
 * hold a reference to the main window; the windows are built later, when a command fires. The
 * backup wiring also takes paths, databases and a connect/disconnect callback from the main
 * window, and fills two static hooks of the agent setup window, which it empties when the main
 * window is destroyed.
 */
#include "app/wiring/programwiring.h"

#include <QStandardPaths>

#include "app/wiring/clientswiring.h"
#include "app/wiring/reportswiring.h"
#include "backup/fmdatabackup.h"
#include "backup/fmflashdriverestore.h"
#include "backup/fmflashdrivesetup.h"
#include "backup/fmzipbackup.h"
#include "backup/frmwizfirst.h"
#include "platform/os/paths.h"
#include "reportcenter/frmmain.h"
#include "funddata/fmfundidedit.h"
#include "funddata/fmvykmain.h"
#include "app/wiring/productswiring.h"
#include "shell/admintools.h"
#include "shell/fmagentsetup.h"
#include "shell/fmmain.h"
#include "shell/settingswindows.h"
#include "shell/sharedwindows.h"

void WireFundData(TfmMain &main)
{
    main.setToolWindowCommand(main.VykDownload1, [&main](int) -> QWidget * { return funddata::TfmVykMain::Open(main, &main); });
    main.setToolWindowCommand(main.FundIDs1, [&main](int) -> QWidget * {
        // The download manager may have opened it already.
        if (funddata::fmFundIDEdit) {
            funddata::fmFundIDEdit->activateWindow();
            // There is no new window to hand over, as the open one was just activated.
            return nullptr;
        }
        return new funddata::TfmFundIDEdit(main, &main);
    });
}

void WireBackup(TfmMain &main)
{
    main.setToolWindowCommand(main.BackupData1, [&main](int) -> QWidget * {
        // Gathered when the command fires, so the backup works with the settings and database
        // files in force at that moment.
        backup::BackupSources sources;
        // A null ini gives an empty path instead of a crash.
        auto configured = [&main](const config::IniFile *ini, const char *section, const char *key) {
            return ini ? os::toLocalPath(ini->readString(QString::fromLatin1(section), QString::fromLatin1(key)).trimmed()) : QString();
        };
        sources.dataFile = configured(main.UserIni.get(), "Databases", "Data");
        sources.massMailFile = configured(main.UserIni.get(), "Databases", "MassMail");
        sources.documentFolder = configured(main.UserIni.get(), "Directories", "Document");
        sources.userFolder = configured(main.StartupIni.get(), "Directories", "User");
        sources.programFolder = main.ProgramFolder();
        sources.dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pelkw7");
        // A connection without a file name has nothing to back up and is left out; the others go
        // in with their password.
        for (DatabaseConnection *db : {&main.dbSYS, &main.dbPELK, &main.dbMM})
            if (!db->databaseFileName().isEmpty())
                sources.databases.append({db->databaseFileName(), db->password()});
        // Disconnecting closes all three connections; reconnecting skips those with no file name,
        // so a database that is not set up is not opened.
        sources.setConnected = [&main](bool connected) {
            for (DatabaseConnection *db : {&main.dbSYS, &main.dbPELK, &main.dbMM})
                if (connected && !db->databaseFileName().isEmpty())
                    db->setConnected(true);
                else if (!connected)
                    db->setConnected(false);
        };
        return new backup::TfmDataBackup(sources, &main);
    });
    main.setCommand(main.ZIPBackupTool1, [&main](int) {
        backup::TfmZipBackup dialog({main.UserIni.get(), main.StartupIni.get(), main.ProgramFolder()}, &main);
        dialog.exec();
    });
    main.setCommand(main.FTPToQuorvin1, [&main](int) {
        backup::TfrmWizFirst wizard(main.ProgramFolder(), &main);
        wizard.exec();
    });

    // The Agent Setup window's two flash-drive buttons.
    auto portable = [&main] {
        backup::PortableCopyContext context;
        context.userIni = main.UserIni.get();
        context.programFolder = main.ProgramFolder();
        // Covers dbShared and dbVYK as well, where the data backup above handles three
        // connections.
        context.setConnected = [&main](bool connected) {
            for (DatabaseConnection *db : {&main.dbSYS, &main.dbPELK, &main.dbShared, &main.dbMM, &main.dbVYK})
                if (!connected)
                    db->setConnected(false);
                else if (!db->databaseFileName().isEmpty())
                    db->setConnected(true);
        };
        return context;
    };
    // The hook keeps its own copy of the lambda and calls it on each press, so the window gets a
    // fresh context; the ini object in it still belongs to the main window.
    TfmAgentSetup::ShowFlashDriveSetup = [portable](QWidget *owner) {
        backup::TfmFlashDriveSetup window(portable(), owner);
        window.exec();
    };
    TfmAgentSetup::ShowFlashDriveRestore = [portable](QWidget *owner) {
        backup::TfmFlashDriveRestore window(portable(), owner);
        window.exec();
    };
    // The hooks are static and can outlive the main window, whose reference they carry; emptying
    // them keeps a later call from reaching a destroyed object.
    QObject::connect(&main, &QObject::destroyed, [] {
        TfmAgentSetup::ShowFlashDriveSetup = {};
        TfmAgentSetup::ShowFlashDriveRestore = {};
    });
}

void WireReportCenter(TfmMain &main)
{
    main.setToolWindowCommand(main.ReportCenter1, [&main](int) -> QWidget * { return new reportcenter::TfrmMain(main, &main); });
}

// Returns the functions themselves: nothing is wired until the caller runs them on a main window.
QList<CommandWiring> ProgramWiring()
{
    // One entry per line, so that subsystems adding theirs do not collide.
    return {
        WireSharedWindows,
        WireAdminTools,
        WireClientScreen,
        WireProducts,
        WireActivityReminder,
        WireActivityCalendar,
        WireCorrespondence,
        WireAgentNotes,
        WireDialerSetup,
        WireQuickDial,
        WireReports,
        WireSettingsWindows,
        WireFundData,
        WireBackup,
        WireReportCenter,
    };
}
