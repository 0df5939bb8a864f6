#pragma once

// "Activity Calendar": the agent's calendar. A month calendar with the filters on the left, the
// activities of the chosen view on the right, and commands to add, change, annotate, re-state,
// delete, move, search and print them. It exists at most once (fmCalendar) as a child window of
// the main window, and refreshes itself on a timer while it is open; other windows that change
// activities refresh it through RefreshActivityCalendar() (activitygrid.h).

#include <functional>

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "clients/activityrules.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/report/printjob.h"

class ActivityGridModel;
class AppContext;
class QAction;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;

namespace ui {
class FormStorage;
}

// "Input Date Value": asks for one date.
class TfmDateGet : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDateGet(QWidget *parent = nullptr);
    QDateEdit *DateEdit = nullptr; // "New Date:"
};

class TfmCalendar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultRefreshInterval = 300000;
    static constexpr int MinimumRefreshSeconds = 10;

    explicit TfmCalendar(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmCalendar() override;

    // Opens the client screen on a person (the wiring sets it; a double-click on a row uses it).
    std::function<void(int clientId, int dependentId)> GoToClient;

    // ---- state ----------------------------------------------------------------------------
    QDate CurrentDate;
    int CurrentRangeIndex = crAll;
    CalendarFilter filter() const;

    // ---- data and controls ----------------------------------------------------------------
    db::Query qActivity;   // the list
    db::Table DBactivity;  // ACTIVITY by idxPrimaryKey, for changing a row found by UniqueID
    ActivityGridModel *Model = nullptr;
    QTableView *Grid = nullptr;
    QLabel *DescriptionLabel = nullptr;
    QLabel *DateLabel = nullptr;
    QCalendarWidget *Calendar = nullptr;
    QPushButton *PriorYearBtn = nullptr, *NextYearBtn = nullptr, *PriorMonthBtn = nullptr, *NextMonthBtn = nullptr,
                *TodayBtn = nullptr;
    QCheckBox *TypeBoxes[4] = {};      // "&Calls", "&Meetings", "To-&Dos", "&Support"
    QCheckBox *PriorityBoxes[4] = {};  // "&Low", "Med&ium", "&High", "&Urgent"
    QLabel *UserLabel = nullptr;
    QComboBox *UserList = nullptr;     // shown only when logins are required
    QPushButton *NewBtn = nullptr, *EditBtn = nullptr, *NotesBtn = nullptr, *StatusBtn = nullptr, *ViewBtn = nullptr,
                *SearchBtn = nullptr, *PrintBtn = nullptr, *CloseBtn = nullptr;
    QAction *NewSupport = nullptr;
    QAction *RangeItems[CalendarRangeCount] = {};
    QAction *IncompleteOnly1 = nullptr;
    QMenu *GridMenu = nullptr;
    QAction *Dial1 = nullptr;
    QTimer *ActCalendarRefreshTimer = nullptr;

    // Where "&Print" sends the report (printer, preview or file as the user chooses).
    report::PrintOptions PrintSettings;
    const report::Document *printedDocument() const;

    // ---- commands -------------------------------------------------------------------------
    void RefreshActivities();
    void setCurrentDate(const QDate &date);
    void setRange(int index);
    void NewClick(int type);
    void EditClick();
    void NotesClick();
    void StatusClick(int tag);
    void MoveToNewDayClick();
    void SearchClick();
    void PrintClick();
    void ChangeRefreshIntervalClick();
    // "&Dial": the quick dialler on the row's telephone.
    void DialClick();
    void GridDoubleClick();
    // The UniqueID of the list's current row; -1 when the list is empty.
    qint64 currentUniqueId();
    bool locateUniqueId(qint64 id);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLeftPanel(QWidget *panel);
    void buildButtons(QWidget *owner, class QBoxLayout *layout);
    void fillUsers();
    void moveToCurrentDate();
    void updateButtons();
    void updateCaption();
    void saveChoices();
    bool findRow(qint64 id);
    void runWithTimerPaused(const std::function<void()> &work);

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    std::unique_ptr<report::PrintJob> m_lastPrint;
    bool m_shown = false;
};

// The calendar while it is open; nullptr otherwise.
extern TfmCalendar *fmCalendar;
