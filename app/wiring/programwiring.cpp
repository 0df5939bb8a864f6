#include "app/wiring/programwiring.h"

#include <QStandardPaths>

#include "backup/fmdatabackup.h"
#include "clients/fmagentnotes.h"
#include "clients/fmcalendar.h"
#include "clients/fmclient.h"
#include "clients/fmreminder.h"
#include "correspondence/correspondencewiring.h"
#include "platform/os/paths.h"
#include "funddata/fmvykmain.h"
#include "products/productswiring.h"
#include "reports/reportswiring.h"
#include "shell/admintools.h"
#include "shell/fmmain.h"
#include "shell/settingswindows.h"
#include "shell/sharedwindows.h"

void WireFundData(TfmMain &main)
{
    main.setToolWindowCommand(main.VykDownload1, [&main](int) -> QWidget * { return funddata::TfmVykMain::Open(main, &main); });
}

void WireBackup(TfmMain &main)
{
    main.setToolWindowCommand(main.BackupData1, [&main](int) -> QWidget * {
        backup::BackupSources sources;
        auto configured = [&main](const config::IniFile *ini, const char *section, const char *key) {
            return ini ? os::toLocalPath(ini->readString(QString::fromLatin1(section), QString::fromLatin1(key)).trimmed()) : QString();
        };
        sources.dataFile = configured(main.UserIni.get(), "Databases", "Data");
        sources.massMailFile = configured(main.UserIni.get(), "Databases", "MassMail");
        sources.documentFolder = configured(main.UserIni.get(), "Directories", "Document");
        sources.userFolder = configured(main.StartupIni.get(), "Directories", "User");
        sources.programFolder = main.ProgramFolder();
        sources.dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pelkw7");
        for (DatabaseConnection *db : {&main.dbSYS, &main.dbPELK, &main.dbMM})
            if (!db->databaseFileName().isEmpty())
                sources.databases.append({db->databaseFileName(), db->password()});
        sources.setConnected = [&main](bool connected) {
            for (DatabaseConnection *db : {&main.dbSYS, &main.dbPELK, &main.dbMM})
                if (connected && !db->databaseFileName().isEmpty())
                    db->setConnected(true);
                else if (!connected)
                    db->setConnected(false);
        };
        return new backup::TfmDataBackup(sources, &main);
    });
}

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
        WireReports,
        WireSettingsWindows,
        WireFundData,
        WireBackup,
    };
}
