#include "app/wiring/programwiring.h"

#include "clients/fmclient.h"
#include "funddata/fmsetup.h"
#include "reports/reportswiring.h"
#include "shell/admintools.h"
#include "shell/fmmain.h"
#include "shell/settingswindows.h"
#include "shell/sharedwindows.h"

void WireFundData(TfmMain &main)
{
    main.setCommand(main.VykDownload1, [&main](int) {
        if (main.UserIni)
            funddata::ShowVykSetup(*main.UserIni, &main);
    });
}

QList<CommandWiring> ProgramWiring()
{
    // One entry per line, so that subsystems adding theirs do not collide.
    return {
        WireSharedWindows,
        WireAdminTools,
        WireClientScreen,
        WireReports,
        WireSettingsWindows,
        WireFundData,
    };
}
