#pragma once

// Wires the main window's items of the printed reports: "&Report Setup", the commission
// reports, the commission audit, the agent appointments, the book of business and the
// "&Query Tool"; and the client screen's client summary
// and group reports. One of the
// program's command wirings (shell/program.h).

class TfmMain;

void WireReports(TfmMain &main);
