#pragma once

// The wiring of every subsystem's windows to the main window's menu items and tool buttons, as
// the program runs it. One entry per subsystem; a subsystem that opens windows from the menu adds
// its entry here (see TfmMain::setCommand and setToolWindowCommand in shell/fmmain.h).

#include <QList>

#include "shell/program.h"

QList<CommandWiring> ProgramWiring();

// The fund-data subsystem: "&Vyk Tidepost Manager" opens the download manager behind the access
// check.
void WireFundData(TfmMain &main);

// The Report Center: "&Report Center" and its tool button open it, once.
void WireReportCenter(TfmMain &main);
