#pragma once

// The correspondence windows the client screen's commands open: "&Quick Write...", "&Labels...",
// "&Envelopes...", "Import &Utility...", "&Import ..." and "E&xport..." and the notes' "Quick Merge".
// The program hands these to the screen's hooks (app/wiring).

#include <optional>

#include "clients/personnotes.h"

class AppContext;
class QWidget;
class TfmClient;

// The labels (mode 0) or envelopes (mode 1) of the screen's current client's household, modal.
void ShowMemberList(AppContext &ctx, TfmClient &screen, int mode);
// Letters to the screen's current client's household, modal.
void ShowQuickWrite(AppContext &ctx, TfmClient &screen);
// The linear client table as a CSV file, with or without a line of field names.
void ExportClientTable(AppContext &ctx, TfmClient &screen);
// New clients from a CSV file with its schema and mapping files, modal.
void ImportNewClients(AppContext &ctx, TfmClient &screen);
// The editors of the import's schema and mapping files, for client fields, modal.
void ShowClientImportUtility(AppContext &ctx, TfmClient &screen);
// The Quick Write document picker of "Quick Merge", modal; nullopt when nothing was chosen.
std::optional<QuickWriteDocument> SelectQuickWriteDocument(AppContext &ctx, QWidget *parent);
