#pragma once

// The timers the main window lends to other windows, which use them to scroll a note in their
// status bar or to refresh themselves. Every borrowing window gets a timer object of its own with
// the interval of its kind, so that a window never runs another window's handler, even where two
// kinds of window borrow the same kind of timer (activity notes and underwriting notes).
//
// A window borrows its timer once, when it is created:
//
//   TfmClient::TfmClient(QWidget *parent) : QWidget(parent)
//   {
//       ...
//       ClientNotesSBTimer = BorrowTimer(this, LentTimer::ClientNotesSB, [this] { scrollNotesHint(); });
//   }
//
// The timer runs while the window is the active window (also as a child window of the main
// window) and stops when the window is deactivated, hidden or closed; it goes with the window.
// A borrower that keeps its own interval setting (the calendar) sets it on the returned timer.

#include <functional>

#include <QString>

class QTimer;
class QWidget;

enum class LentTimer {
    ClientNotesSB,        // client screen
    DependNotesSB,        // dependent editor
    ActNotesSB,           // activity notes, underwriting notes
    AgentNotesSB,         // agent notes
    ActCalendarRefresh,   // activity calendar (which sets its own interval)
    ActivityReminder,     // activity reminder window
    PolicyRidersSB,       // policy editor
    PolicyCommentsSB,     // policy editor
    AnnuityCommentsSB,    // annuity editor
    ComagentCommentsSB,   // agent editor
    StockCommentsSB,      // stock and fund editor
    VannCommentsSB,       // variable annuity editor
    VlifeCommentsSB,      // variable life editor
    OAssetsNotesSB,       // other assets editor
    AgentAppointmentSB,   // agent appointment editor
    MMNotesSB,            // mass-mailing window
    WPTimer1,             // word processor
    QWTimer1,             // Quick Write editor
};

// The interval of a kind of timer, in milliseconds.
int LentTimerInterval(LentTimer kind);
// The timer's name as the main window knows it ("ClientNotesSBTimer").
QString LentTimerName(LentTimer kind);

// A new timer of `kind` for `window` (its child), running `handler` while the window is active.
QTimer *BorrowTimer(QWidget *window, LentTimer kind, std::function<void()> handler);
