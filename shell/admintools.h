#pragma once

// Wires the main window's items of the database administration tools: "&Data Dictionary",
// "&Table Viewer", "Transaction T&ypes", "&Export Data", "Pack and Reinde&x", "&Update Linear
// Client Table" and "&Zip Codes" with its tool button. One of the program's command wirings
// (program.h).

class TfmMain;

void WireAdminTools(TfmMain &main);
