/*
 * Opens the correspondence windows on behalf of the client screen. Each function builds its window
 * on the stack, so the window is gone on return, and the fields that tell it what to work on are
 * set before it runs.
 */
#include "correspondence/correspondencewiring.h"

#include "clients/fmclient.h"
#include "correspondence/fmmassmailexport.h"
#include "correspondence/fmmemberlist.h"
#include "correspondence/fmmmimport.h"
#include "correspondence/fmschemamain.h"
#include "correspondence/fmquickwrite.h"
#include "correspondence/fmqwselect.h"
#include "platform/ui/messages.h"
#include "fieldnames/clientdata.h"
#include "platform/db/table.h"

void ShowQuickWrite(AppContext &ctx, TfmClient &screen)
{
    TfmQuickWrite dlg(ctx, &screen);
    dlg.ClientID = screen.DBclient.field(CLIENT::ClientID).asInteger();
    dlg.exec();
}

void ShowMemberList(AppContext &ctx, TfmClient &screen, int mode)
{
    TfmMemberList dlg(ctx, &screen);
    dlg.Mode = mode;
    dlg.ClientID = screen.DBclient.field(CLIENT::ClientID).asInteger();
    if (mode == TfmMemberList::Envelopes)
        dlg.setWindowTitle(QStringLiteral("Print Envelopes"));
    dlg.exec();
}

void ExportClientTable(AppContext &ctx, TfmClient &screen)
{
    // Asked before the export window exists, so the answer is ready when the export starts.
    const bool names = ui::askYesNo(QStringLiteral("Include Field Names In First Record?"), &screen);
    TfmMassMailExport w(ctx, &screen);
    w.WriteFile = true;
    w.IncludeFieldNames = names;
    w.TableName = QStringLiteral("LCLIENT");
    w.Tag = TfmMassMailExport::ClientTableSource;
    // Unlike exec, show returns at once, so the export is driven from here and the window closed
    // after it.
    w.show();
    w.ExportTable();
    w.close();
}

void ImportNewClients(AppContext &ctx, TfmClient &screen)
{
    TfmMMImport dlg(ctx, &screen);
    // Without a chosen file the import dialog is never run.
    if (!dlg.SelectImportFile())
        return;
    dlg.Tag = TfmMMImport::ClientsTarget;
    dlg.exec();
}

void ShowClientImportUtility(AppContext &ctx, TfmClient &screen)
{
    TfmSchemaMain dlg(ctx, &screen);
    dlg.Tag = TfmSchemaMain::ClientFields;
    dlg.exec();
}

std::optional<QuickWriteDocument> SelectQuickWriteDocument(AppContext &ctx, QWidget *parent)
{
    TfmQWSelect dlg(ctx, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The choices are read here because dlg is destroyed on return.
    return QuickWriteDocument{dlg.DocumentName, dlg.WPStore1, dlg.AutoMerge->isChecked()};
}
