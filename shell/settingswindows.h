#pragma once

// Wires the main window's items of the settings dialogs and the agent setup: "E-&Mail Settings",
// "&Fax Setup", "&Startup Settings", "Print &Defaults", "&Label Styles", "&Envelope Styles",
// "&About" and the Agent menu's "&Setup". One of the program's command wirings (program.h).

class TfmMain;

void WireSettingsWindows(TfmMain &main);
