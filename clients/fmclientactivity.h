#pragma once

// "Client Activity List": every activity of one person, where the user adds, changes, annotates,
// re-states, deletes and prints them. The client screen opens it modally:
//
//   TfmClientActivity list(ctx, this);
//   list.ClientID = id;  list.DependentID = dep;
//   list.exec();
//
// It opens on the next activity due (the first at or after now), earlier ones above it. When it
// changed activities while the activity calendar is open, closing it refreshes the calendar.

#include <QDialog>
#include <QString>

#include "platform/db/table.h"
#include "platform/report/printjob.h"

class ActivityGridModel;
class AppContext;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

class TfmClientActivity : public QDialog
{
    Q_OBJECT
public:
    explicit TfmClientActivity(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmClientActivity() override;

    // ---- inputs ---------------------------------------------------------------------------
    int ClientID = 0;
    int DependentID = 0;

    // ---- data and controls ----------------------------------------------------------------
    db::Table DBactivity;           // ACTIVITY by ByClientID, limited to the person
    ActivityGridModel *Model = nullptr;
    QTableView *Grid = nullptr;
    QLabel *NamePanel = nullptr;    // name + " - " + telephone
    QPushButton *NewBtn = nullptr, *EditBtn = nullptr, *NotesBtn = nullptr, *StatusBtn = nullptr,
                *PrintBtn = nullptr, *HelpBtn = nullptr, *CloseBtn = nullptr;
    QMenu *NewMenu = nullptr;       // "&Call", "&Meeting", "&To-Do", "&Support": tags 0 to 3
    QAction *NewSupport = nullptr;  // visible only in support mode
    QMenu *StatusMenu = nullptr;    // "&Incomplete", "&Completed", "&Ignore", "&Delete": tags 0 to 3

    // Set once a change here must reach the open calendar when the list closes.
    bool CalendarRefreshNeeded = false;

    // Where "&Print" sends the list (the user chooses unless a caller changes these).
    report::PrintOptions PrintSettings;
    const report::Document *printedDocument() const;

    // ---- commands ---------------------------------------------------------------------------
    void NewClick(int type);
    void EditClick();
    void NotesClick();
    void StatusClick(int tag);
    void PrintClick();
    void CloseClick();
    // The name and telephone shown above the grid.
    QString NameText() const { return m_nameText; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void fillNamePanel();
    void updateButtons();
    void noteChange();
    bool supportMode() const;

    AppContext &m_ctx;
    QString m_nameText;
    std::unique_ptr<report::PrintJob> m_lastPrint;
    bool m_shown = false;
};
