// The client screen's activity commands: the "Activit&y" menu and the "View Activity" tool
// button with its drop-down; and the dialler on the person's preferred telephone.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

#include "clients/activitygrid.h"
#include "clients/dialerform.h"
#include "clients/dialing.h"
#include "clients/fmactivityedit.h"
#include "clients/fmclient.h"
#include "clients/fmclientactivity.h"
#include "fieldnames/clientdata.h"
#include "platform/db/errors.h"
#include "platform/os/clock.h"
#include "platform/ui/messages.h"

namespace {
// The index of a caption is the type number passed to NewActivityClick, so the order must not
// change on its own.
constexpr const char *ActivityTypes[] = {"&Call", "&Meeting", "&To-Do", "&Support"};
constexpr int SupportTag = 3;
} // namespace

// Needs MenuBar and ViewActivitySBtn to exist already. The actions are appended in tag order,
// which lets NewActivityItems be indexed by type afterwards.
void TfmClient::buildActivityCommands()
{
    ActivityMenu = MenuBar->addMenu(QStringLiteral("Activit&y"));
    for (int tag = 0; tag < 4; ++tag) {
        QAction *a = ActivityMenu->addAction(QString::fromLatin1(ActivityTypes[tag]));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { NewActivityClick(tag); });
        NewActivityItems << a;
    }
    // The support type is offered only where the support marker file says so.
    NewActivityItems[SupportTag]->setVisible(supportMode());
    ActivityMenu->addSeparator();
    ActivityHistory1 = ActivityMenu->addAction(QStringLiteral("&History"));
    connect(ActivityHistory1, &QAction::triggered, this, &TfmClient::ActivityHistoryClick);

    // The tool button's menu repeats the history command and the first three types with fixed
    // numbers; it has no support entry to show or hide.
    auto *drop = new QMenu(this);
    connect(drop->addAction(QStringLiteral("&View History")), &QAction::triggered, this, &TfmClient::ActivityHistoryClick);
    connect(drop->addAction(QStringLiteral("New &Call")), &QAction::triggered, this, [this] { NewActivityClick(0); });
    connect(drop->addAction(QStringLiteral("New &Meeting")), &QAction::triggered, this, [this] { NewActivityClick(1); });
    connect(drop->addAction(QStringLiteral("New &To-Do")), &QAction::triggered, this, [this] { NewActivityClick(2); });
    ViewActivitySBtn->setMenu(drop);
    // Pressing the button opens the menu at once, so the button needs no click handler of its own.
    ViewActivitySBtn->setPopupMode(QToolButton::InstantPopup);
}

// Gives three kinds of answer: 0 for the client, away from the dependents page; the ID of the
// chosen dependent on that page; and -1 there when no dependent can be read. Callers must treat -1
// apart from 0.
int TfmClient::activityDependentID() const
{
    if (Notebook->currentIndex() != pgDependents)
        return 0;
    try {
        // The cast lets this const method use the table's accessors; it only reads through them.
        auto &depend = const_cast<db::Table &>(DBdepend);
        if (depend.isActive() && !depend.isEmpty())
            return depend.field(DEPEND::DependentID).asInteger();
    } catch (const db::Error &) {
    }
    return -1;
}

void TfmClient::NewActivityClick(int type)
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    // A cursor of its own, separate from the screen's tables. It is declared before the dialog
    // that points to it and is therefore destroyed after it.
    db::Table activity(m_ctx.dbPELK, QStringLiteral("ACTIVITY"));
    try {
        activity.setIndexName(QStringLiteral("ByDateTime"));
        activity.open();
    } catch (const db::Error &e) {
        showError(e.message());
        return;
    }
    TfmActivityEdit dlg(m_ctx, this);
    dlg.setWindowTitle(QStringLiteral("New Activity"));
    if (NewActivityItems[SupportTag]->isVisible())
        dlg.addSupportType();
    dlg.setDefaultType(type);
    dlg.Tag = 0;
    dlg.ContactClientID = DBclient.field(CLIENT::ClientID).asInteger();
    // On the dependents page without a dependent, -1 becomes 0 and the activity is entered for the
    // client. ActivityHistoryClick refuses in the same situation.
    dlg.ContactDependentID = std::max(activityDependentID(), 0);
    dlg.ContactGroupID = 0;
    dlg.DateEdit->setDate(os::today());
    dlg.DSactivitye = &activity;
    if (dlg.exec() == QDialog::Accepted) {
        // There is no list to close here, so the calendar is refreshed straight away. The history
        // page is reread only while it is the one showing.
        RefreshActivityCalendar();
        if (Notebook->currentIndex() == pgActivity)
            RefreshActivityHistory();
    }
}

void TfmClient::ActivityHistoryClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    const int dependent = activityDependentID();
    // Only -1 is turned away; 0 is valid and opens the client's own list.
    if (dependent < 0) {
        ui::showInformation(QStringLiteral("No Dependent Selected"), this);
        return;
    }
    TfmClientActivity list(m_ctx, this);
    // Both IDs must be in place before exec, because the list reads them once, when it is first
    // shown.
    list.ClientID = DBclient.field(CLIENT::ClientID).asInteger();
    list.DependentID = dependent;
    list.exec();
}

void TfmClient::DialPreferredPhoneClick()
{
    if (!clientOpen() || DBclient.isEditing() || DBclient.isEmpty())
        return;
    TDialerForm dialer(m_ctx, this);
    QString phone;
    // The number follows the page: the dependent's on the dependents page, otherwise the client's.
    // Testing for above 0 keeps the -1 answer from reading a row that is not there.
    if (Notebook->currentIndex() == pgDependents) {
        // The chosen dependent's; without dependents the number box starts empty.
        if (activityDependentID() > 0)
            phone = DBdepend.field(DEPEND::PreferredPhone).asString();
    } else {
        phone = DBclient.field(CLIENT::PreferredPhone).asString();
    }
    // Without a stored number the box is left untouched, and the dialler still opens for typing
    // one. The user's settings take part in turning the stored number into the string to dial.
    if (!phone.isEmpty())
        dialer.EditNumber->setText(BuildDialString(phone, m_ctx.UserIni.get()));
    dialer.exec();
}
