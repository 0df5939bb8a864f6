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
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void done(int result) override;

private:
    void updateEnabling();
    // Runs a step on the row; a failure is shown and gives false.
    bool rowWork(const std::function<void()> &work);
    void closeWith(int result);
    bool m_readOnly = false;
    bool m_shown = false;
    bool m_closing = false;
};
