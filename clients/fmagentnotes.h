#pragma once

// "Agent Notes": the agent's own notebook, tied to no client: named rich-text notes (ANOTE), the
// names in a list on the left where they are typed in place, the note in the notes editor on the
// right. A modeless child window of the main window that exists at most once.

#include <QWidget>

#include "platform/db/table.h"

class AppContext;
class NotesEditorFrame;
class QAction;
class QTableView;
class QTimer;

namespace db {
class DataSetModel;
}
namespace ui {
class FormStorage;
}

class TfmAgentNotes : public QWidget
{
    Q_OBJECT
public:
    explicit TfmAgentNotes(AppContext &ctx, QWidget *parent = nullptr);
    ~TfmAgentNotes() override;

    db::Table DBanote;                 // ANOTE by idxPrimaryKey: the list in description order
    db::DataSetModel *Model = nullptr;
    QTableView *db_note_desc = nullptr;
    NotesEditorFrame *Notes = nullptr;
    QAction *NewSBtn = nullptr;        // "Add Note"
    QAction *DeleteSBtn = nullptr;     // "Delete Note"
    QAction *FileExitSBtn = nullptr;   // "Exit Agent Notes"
    QTimer *AgentNotesSBTimer = nullptr;

    void NewClick();
    void DeleteClick();
    // "Save Changes": false when the database refused the note (it stays in edit).
    bool SaveClick();
    void CancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateEnabling();

    AppContext &m_ctx;
    ui::FormStorage *m_storage = nullptr;
    bool m_shown = false;
};
