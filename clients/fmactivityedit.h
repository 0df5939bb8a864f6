#pragma once

// "New Activity" / "Edit Activity": the one dialog through which activities are made and changed.
// The opener points DSactivitye at its ACTIVITY table (for a change positioned on the row), sets
// the inputs and shows the dialog modally:
//
//   TfmActivityEdit dlg(ctx, this);
//   dlg.setWindowTitle("New Activity");
//   dlg.Tag = 0;                                   // 1: change the current row
//   dlg.ContactClientID = id;  dlg.ContactDependentID = dep;  dlg.ContactGroupID = 0;
//   dlg.DateEdit->setDate(day);
//   dlg.setDefaultType(tag);                       // 0 call, 1 meeting, 2 to-do, 3 support
//   if (supportShown) dlg.addSupportType();
//   dlg.DSactivitye = &DBactivity;
//   if (dlg.exec() == QDialog::Accepted) ...       // the row is posted
//
// Beside the entry fields it shows the day's other activities. Save refuses a time that overlaps
// another activity of the same user on the same day and keeps the dialog open; a save the
// database refuses is shown and keeps the dialog open with everything typed, and nothing is left
// unposted in the opener's table.

#include <QDate>
#include <QDialog>
#include <QTime>

class AppContext;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace db {
class DataSet;
}

class TfmActivityEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfmActivityEdit(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmActivityEdit() override;

    // ---- inputs ---------------------------------------------------------------------------
    int Tag = 0;                     // 0 new activity, 1 change the current row
    int ContactClientID = 0;
    int ContactDependentID = 0;
    int ContactGroupID = 0;
    db::DataSet *DSactivitye = nullptr;
    // The type preselected for a new activity (the Tag of TypeList).
    void setDefaultType(int type) { m_defaultType = type; }
    int defaultType() const { return m_defaultType; }
    // Adds the fourth type, "Support".
    void addSupportType();

    // ---- controls -------------------------------------------------------------------------
    QLabel *LabelContactName = nullptr;
    QPushButton *ContactBtn = nullptr;       // "C&ontact"
    QDateEdit *DateEdit = nullptr;           // "&Date"
    QPushButton *TimeEdit = nullptr;         // "T&ime": shows the start time
    QLabel *LabelEndTime = nullptr;
    QCheckBox *TimelessCheck = nullptr;      // "&Timeless"
    QComboBox *TypeList = nullptr;           // "T&ype"
    QComboBox *DescriptionList = nullptr;    // "Descriptio&n", editable
    QToolButton *DescriptionBtn = nullptr;   // maintains the description list
    QComboBox *PriorityList = nullptr;       // "&Priority"
    QLineEdit *DurationEdit = nullptr;       // "D&uration", minutes
    QComboBox *LeadTimeList = nullptr;       // "&Lead Time"
    QCheckBox *RemindCheck = nullptr;        // "&Remind"
    QLabel *UserLabel = nullptr;
    QComboBox *UserList = nullptr;           // "Us&er", shown only while a user is logged in
    QPushButton *SaveBtn = nullptr;          // "&Save"
    QPushButton *CancelBtn = nullptr;        // "&Cancel"
    QTableWidget *ScheduleGrid = nullptr;    // the day's activities

    // ---- state and commands -----------------------------------------------------------------
    // The start time; invalid for a timeless activity.
    QTime startTime() const { return m_start; }
    void setStartTime(const QTime &time);
    int duration() const;
    // The user whose calendar the activity goes to: the one chosen, else the logged-in user;
    // empty when nobody is logged in.
    QString activityUser() const;

    void SaveBtnClick();
    void TimeEditClick();
    void ContactBtnClick();
    void DescriptionBtnClick();
    void TimelessClick();
    void DurationEditExit();
    // Rebuilds the day's schedule for the date and user shown.
    void FillSchedule();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillDescriptions();
    void fillUsers();
    void showContactName();
    void loadNew();
    void loadRow();
    void showEndTime();
    void showLeadTimeHint(const QString &timePattern);
    void sizeScheduleColumns();
    bool conflictFree();
    bool writeRow();
    QString scheduleUser() const;

    AppContext &m_ctx;
    int m_defaultType = 0;
    QTime m_start;
    bool m_shown = false;
    // The stored values of an edited row, to tell whether its time changed.
    QDate m_storedDate;
    QTime m_storedTime;
    int m_storedDuration = 0;
    qint64 m_storedId = -1;
};
