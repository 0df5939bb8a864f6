#pragma once

// Wires the main window's items of the printed reports: "&Report Setup" and the commission
// reports. One of the program's command wirings (shell/program.h).

class TfmMain;

void WireReports(TfmMain &main);
