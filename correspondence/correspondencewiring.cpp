#include "correspondence/correspondencewiring.h"

#include "clients/fmclient.h"
#include "correspondence/fmmemberlist.h"
#include "fieldnames/clientdata.h"

void WireCorrespondence(TfmMain &)
{
    TfmClient::OpenMemberList = &ShowMemberList;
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
