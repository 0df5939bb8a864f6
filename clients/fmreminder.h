#pragma once

// "Activity Reminder": the incomplete activities whose reminder falls due within a chosen number
// of minutes before or after now, of the logged-in user (of everyone without a login). It reads
// them again every ten seconds while it is open (unless " &Disable" is ticked), and announces the
// first of them in the main window's status bar; closing it hides that bar.
//
//   auto *w = new TfmReminder(ctx, {main.statusBar(), main.StatusPanel(0)}, &main);
//   main.ShowToolWindow(w, main.ActivityReminder1);

#include <memory>

#include <QPointer>
#include <QWidget>

class AppContext;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableWidget;
class QTimer;

namespace db {
class Query;
}
namespace ui {
class FormStorage;
}

// Where the reminder announces itself: the main window's status bar and its first panel.
struct ReminderAnnouncement
{
    QStatusBar *statusBar = nullptr;
    QLabel *panel = nullptr;
};

class TfmReminder : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultMinutes = 60;

    TfmReminder(AppContext &ctx, ReminderAnnouncement announcement, QWidget *parent = nullptr);
    ~TfmReminder() override;

    QPushButton *ViewNotesBtn = nullptr;    // "View Notes"
    QPushButton *RefreshBtn = nullptr;      // "Refresh"
    QCheckBox *DisableCheck = nullptr;      // " &Disable"
    QSpinBox *SpinEdit1 = nullptr;          // "+/- Minutes"
    QPushButton *CloseBtn = nullptr;        // "Close"
    QTableWidget *Grid = nullptr;
    QLabel *DescriptionLabel = nullptr;     // the current row's description
    QTimer *ActivityReminderTimer = nullptr;

    db::Query *QueryReminder() const { return m_query.get(); }

    // Reads the due reminders again and updates the list and the announcement.
    void RefreshReminders();
    void DisableClick();
    void ViewNotesClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void fillGrid();
    void announce();
    void withdrawAnnouncement();
    void showDescription();

    AppContext &m_ctx;
    ReminderAnnouncement m_announce;
    std::unique_ptr<db::Query> m_query;
    ui::FormStorage *m_storage = nullptr;
    int m_panelMinWidth = -1;
    int m_panelMaxWidth = -1;
    bool m_refreshing = false;
};
