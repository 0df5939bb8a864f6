#pragma once

// "Activity Notes": the notes of one activity (ACTIVITY.Notes), edited in the shared notes
// editor. The opener points DSactivitynotes at its ACTIVITY table (or a query, for a read-only
// view) positioned on the activity, sets Tag to 1, optionally the caption and read-only mode, and
// shows the window modally. Results: OK after "Save Changes" or "Clear all text and
// attributes"; Yes, No or Cancel as the closing prompt was answered; Cancel after "Cancel
// Changes".

#include <functional>

#include <QDialog>
#include <QPointer>

class AppContext;
class NotesEditorFrame;
class QTimer;

namespace db {
class DataSet;
}
namespace ui {
class FormStorage;
}

// Other notes windows of one row's memo column are the same window with a style of their own
// (their section, placement and captions, and whether "Save Changes" closes the window).

// Results of a modal window, numbered as the openers compare them.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TfmActivityNotes : public QDialog
{
    Q_OBJECT

public:
    explicit TfmActivityNotes(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmActivityNotes() override;

    // The data source: the opener's dataset positioned on the activity.
    db::DataSet *DSactivitynotes = nullptr;
    int Tag = 0;
    // Set before showing (the reminder's view).
    void setReadOnly(bool readOnly);

    NotesEditorFrame *Notes;
    // The status-bar ticker borrowed from the main window: it runs while this window is active.
    QTimer *ActNotesSBTimer;
    ui::FormStorage *Placement = nullptr;

    // The commands of the window's own.
    void saveChanges();
    void cancelChanges();
    void clearAll();

protected:
    // How a member of the notes window family differs from the activity notes.
    struct Style
    {
        QString objectName;
        QString title;
        QString section;     // word-processing defaults
        QString placement;   // form storage section
        // "Save Changes" and "Cancel Changes" close the window (OK, Cancel); otherwise they post
        // or cancel and the window stays, and the closing prompt asks Yes or No only: Yes posts
        // and gives OK, No cancels and gives Cancel. A window that stays open after a save gives
        // OK when it closes, so that its opener shows what was saved.
        bool saveCloses = true;
        QString clearQuestion;
    };
    TfmActivityNotes(AppContext &ctx, const Style &style, QWidget *parent);

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int result) override;

private:
    void updateEnabling();
    // Runs a step on the row; a failure is shown and gives false.
    bool rowWork(const std::function<void()> &work);
    void closeWith(int result);
    Style m_style;
    bool m_readOnly = false;
    bool m_saved = false; // posted while open (a window that stays open after a save)
    bool m_shown = false;
    bool m_closing = false;
};
