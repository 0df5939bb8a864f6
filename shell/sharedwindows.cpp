/*
 * Connects commands of the main window to short-lived dialogs and to two lasting services, a
 * reminder and a lock, created here with the window as parent. The lookup functions find those two
 * again by type among the window's direct children. The services read the login name and the
 * configuration file through callbacks, so they see the values of the moment rather than those at
 * wiring time.
 */
#include "shell/sharedwindows.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>

#include "shell/applock.h"
#include "shell/eventreminder.h"
#include "shell/fmlogindlg.h"
#include "shell/core/fmlookupeditfrombtn.h"
#include "shell/fmmain.h"
#include "shell/fmtablecreate.h"
#include "shell/hintsettings.h"

TEventReminder *EventReminderOf(const TfmMain &main)
{
    return main.findChild<TEventReminder *>(QString(), Qt::FindDirectChildrenOnly);
}

TAppLock *AppLockOf(const TfmMain &main)
{
    return main.findChild<TAppLock *>(QString(), Qt::FindDirectChildrenOnly);
}

void WireSharedWindows(TfmMain &main)
{
    TfmMain *m = &main;

    main.setCommand(main.EditCompanyNames1, [m](int tag) {
        TfmLookupEditFromBtn dlg(*m, m);
        // The dialog is prepared before exec(): it takes the tag that came with the command, and
        // Edit stands in for Select.
        dlg.setTag(tag);
        dlg.SelectBtn->hide();
        dlg.EditBtn->show();
        dlg.exec();
    });
    main.setCommand(main.CreateTables1, [m](int) {
        TfmTableCreate dlg(m->dbPELK, m->UserIni.get(), m);
        dlg.exec();
    });
    main.setCommand(main.SetPopupHintDelay1, [m](int) { SetPopupHintDelay(m->UserIni.get(), m); });
    main.setCommand(main.SetPopupHintHidePause1, [m](int) { SetPopupHintHidePause(m->UserIni.get(), m); });

    EventReminderContext rc;
    rc.statusBar = main.statusBar();
    // The first null panel ends the collection: with three panels, 0, 1 and 2 are appended and
    // index 3 stops the loop.
    for (int i = 0; main.StatusPanel(i); ++i)
        rc.panels << main.StatusPanel(i);
    rc.timer = main.EventReminderTimer;
    rc.dbPELK = &main.dbPELK;
    rc.loginUser = [m] { return m->LoginUser; };
    rc.userIni = [m] { return m->UserIni.get(); };
    rc.enabledItem = main.EventReminderEnabled1;
    rc.audibleItem = main.EnableAudibleNotification1;
    // The main window keeps the two check marks with its placement.
    auto *reminder = new TEventReminder(rc, &main);
    main.setCommand(main.ChangeRefreshInterval1, [reminder](int) { reminder->ChangeRefreshInterval1Click(); });
    main.setCommand(main.EventReminderEnabled1, [reminder](int) { reminder->EnableEventReminder1Click(); });
    // The check mark is the setting: the item turns it over itself.
    main.setCommand(main.EnableAudibleNotification1, [](int) {});

    AppLockContext lc;
    lc.mainWindow = &main;
    // The flag is shared by address, so the lock and the window work on one state.
    lc.locked = &main.Locked;
    // Someone is logged in exactly when the start-up asked for a login.
    lc.loginTookPlace = [m] { return !m->LoginUser.isEmpty(); };
    lc.login = [m] {
        TfmLoginDlg login(*m, m);
        login.Tag = 0;
        // Only Accepted counts as a login; a cancelled or closed dialog gives false.
        return login.exec() == QDialog::Accepted;
    };
    auto *lock = new TAppLock(lc, &main);
    main.setCommand(main.Lock1, [lock](int) { lock->Lock1Click(); });
}
