#pragma once

// The notes of one person (a client, or a dependent or employee), as the client screen's Notes tab
// and the dependent editor's show them: the descriptions on the left, where a description can be
// typed, the note in the notes editor on the right, with the lock that freezes a note for good,
// the print with a name and description header, the merge print, and the note made from a Quick
// Write document ("Quick Merge").
//
// It works on its owner's CNOTE table (a detail of the person row) and on the person row, which
// gives new notes their key, printed headers their name and merge fields their text:
//
//   NotesTab = new TPersonNotes(ctx, DBcnote, DBclient, TPersonNotes::clientScreen(), Notebook);
//
// A locked note is refused by the file itself (the CNOTE rule); the window says so first, in the
// words users know ("Record Locked", "You cannot delete a locked note record").

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include "clients/noteseditorframe.h"

class AppContext;
class QLabel;
class QPushButton;
class QTableView;

namespace db {
class DataSet;
class DataSetModel;
class Table;
}

// A Quick Write document chosen for a note: its name, its stored rich text, and whether its merge
// fields are to be filled with the person's values.
struct QuickWriteDocument
{
    QString DocumentName;
    QString Text;
    bool AutoMerge = true;
};

class TPersonNotes : public QWidget
{
    Q_OBJECT

public:
    struct Settings
    {
        QString section;       // word-processing defaults ("ClientNotes")
        QString printQuestion; // asked before a print with the header
        NotesEditorFrame::MergePrint mergePrint = NotesEditorFrame::MergePrint::Print;
        // The client screen keeps four buttons over the list; the dependent editor has Add and
        // Delete there and saves and cancels from the editor's tool bar.
        bool saveButtonsInList = true;
        // The client screen's editor menu: "&Date And Time..." through the picker, a disabled
        // "Book&mark" and the "&View" layout menu.
        bool layoutMenu = false;
    };
    static Settings clientScreen();
    static Settings dependentEditor();

    TPersonNotes(AppContext &ctx, db::Table &notes, db::DataSet &person, const Settings &settings,
                 QWidget *parent = nullptr);
    ~TPersonNotes() override;

    // Binds the list and the editor; the notes table must be open.
    void bindNotes();

    db::Table &DBcnote;
    db::DataSet &Person;
    db::DataSetModel *Model = nullptr;
    QTableView *NoteList = nullptr;      // the descriptions
    NotesEditorFrame *Notes = nullptr;
    QPushButton *AddBtn = nullptr, *DeleteBtn = nullptr;
    QPushButton *SaveBtn = nullptr, *CancelBtn = nullptr; // "Save Changes", "Cancel Changes" (client screen)
    QAction *NoteLockSBtn = nullptr;     // "Note Lock"
    QAction *SendAsEmailSBtn = nullptr;  // "Send Note As E-Mail" (only while e-mail can be sent)
    QAction *QuickMergeSBtn = nullptr;   // "Quick Merge" (only while documents can be chosen)
    QLabel *LockPanel = nullptr;         // "Locked" / "Unlocked"

    // Set only while a printed header is on the page (the print works on a copy of the note).
    bool PrintingNote = false;

    // The Quick Write document picker; unset: no "Quick Merge".
    std::function<std::optional<QuickWriteDocument>()> SelectDocument;
    // Sends the note's rich text by e-mail to the person; unset: no "Send Note As E-Mail".
    std::function<void(const QString &noteText)> SendAsEmail;

    void AddClick();
    void DeleteClick();
    // False when the database refused the note (it stays in edit).
    bool SaveClick();
    void CancelClick();
    void NoteLockClick();
    void PrintClick();
    void QuickMergeClick();
    void SendAsEmailClick();

    bool isEditing() const;
    bool CurrentNoteLocked();
    // When a note is being edited, asks "Save Changes?": Yes saves it (false when that failed),
    // No drops the changes.
    bool OfferToSave();
    // The status bar's clock and lock state; the owner's lent timer calls it.
    void tick();
    // Enabling of the buttons by the state of the notes and of the person row.
    void updateEnabling();

private:
    void commitDescription();
    bool personSaved();
    void showLockState();
    void showError(const QString &text);

    AppContext &m_ctx;
    Settings m_settings;
};
