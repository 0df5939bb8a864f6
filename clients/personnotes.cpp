/*
 * Shows one person's notes as a list of descriptions beside a rich-text editor, both working on
 * the same notes table. The constructor builds the controls and hooks into the table; bindNotes()
 * then ties the list and the editor to its columns. Clicks start, post or cancel an edit, and the
 * table's signals lead back to updateEnabling() and showLockState(), which set the buttons and the
 * lock panel. Whether a note is locked is read from its own text, so the hook that runs before an
 * edit can refuse it whichever control began it. The table and the person row are held by
 * reference and must outlive the widget.
 */
#include "clients/personnotes.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "clients/mergefields.h"
#include "clients/noterules.h"
#include "clients/wpdefaults.h"
#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "platform/wp/memobinding.h"
#include "platform/wp/storage.h"
#include "shell/core/appcontext.h"

namespace {

const char *const LockedText = "Record Locked";

// Reads the key by the CLIENT column names whatever table the person comes from, so a dependent's
// row must carry columns of the same names.
PersonKey personKeyOf(db::DataSet &person)
{
    return {person.field(CLIENT::ClientID).asInteger(), person.field(CLIENT::DependentID).asInteger()};
}

} // namespace

// The values are positional and must follow the order of the fields in Settings.
TPersonNotes::Settings TPersonNotes::clientScreen()
{
    return {QStringLiteral("ClientNotes"), QStringLiteral("Print Name and Description?"),
            NotesEditorFrame::MergePrint::Print, true, true};
}

// The last value given to the client screen is left out here and so keeps its default.
TPersonNotes::Settings TPersonNotes::dependentEditor()
{
    return {QStringLiteral("DependentNotes"), QStringLiteral("Print Description?"),
            NotesEditorFrame::MergePrint::NotAvailable, false};
}

TPersonNotes::TPersonNotes(AppContext &ctx, db::Table &notes, db::DataSet &person, const Settings &settings,
                           QWidget *parent)
    : QWidget(parent), DBcnote(notes), Person(person), m_ctx(ctx), m_settings(settings)
{
    setObjectName(QStringLiteral("PersonNotes"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("NotesSplitter"));
    layout->addWidget(splitter);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    NoteList = new QTableView(left);
    NoteList->setObjectName(QStringLiteral("NoteList"));
    auto *heading = new QLabel(QStringLiteral("&Description"), left);
    heading->setBuddy(NoteList);
    leftLayout->addWidget(heading);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    auto button = [&](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, left);
        b->setToolTip(hint);
        // Inside a dialog a push button is otherwise auto-default, and Enter pressed in the list
        // could set off Add or Delete.
        b->setAutoDefault(false);
        // The row's buttons share its width equally.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(b, 1);
        return b;
    };
    // SaveBtn and CancelBtn are created in this branch alone, so code that uses them has to test
    // for them first, as updateEnabling() does.
    if (settings.saveButtonsInList) {
        AddBtn = button(QStringLiteral("Add"), QStringLiteral("Add Note"));
        DeleteBtn = button(QStringLiteral("Delete"), QStringLiteral("Delete Note"));
        SaveBtn = button(QStringLiteral("Save"), QStringLiteral("Save Changes"));
        CancelBtn = button(QStringLiteral("Cancel"), QStringLiteral("Cancel Changes"));
        connect(SaveBtn, &QPushButton::clicked, this, &TPersonNotes::SaveClick);
        connect(CancelBtn, &QPushButton::clicked, this, &TPersonNotes::CancelClick);
    } else {
        AddBtn = button(QStringLiteral("&Add"), QStringLiteral("Add Note"));
        DeleteBtn = button(QStringLiteral("&Delete"), QStringLiteral("Delete Note"));
    }
    connect(AddBtn, &QPushButton::clicked, this, &TPersonNotes::AddClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TPersonNotes::DeleteClick);
    leftLayout->addLayout(buttons);
    leftLayout->addWidget(NoteList, 1);

    Notes = new NotesEditorFrame(splitter);
    Notes->Section = settings.section;
    Notes->UserIni = ctx.UserIni.get();
    Notes->ProgramFolder = ctx.ProgramFolder();
    Notes->MergePrintMode = settings.mergePrint;
    // Without a user configuration DocumentFolder stays empty.
    if (ctx.UserIni)
        Notes->DocumentFolder = ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document"));
    Notes->ClearWPToolButton->setVisible(false);
    Notes->CloseButton->setVisible(false);
    if (settings.layoutMenu) {
        Notes->useDateTimePicker();
        Notes->showDisabledBookmark();
        Notes->addLayoutMenu();
    }
    // The client screen saves and cancels from the buttons over the list.
    Notes->SaveWPToolButton->setVisible(!settings.saveButtonsInList);
    Notes->CancelWPToolButton->setVisible(!settings.saveButtonsInList);
    // SaveClick() leaves the focus in the list, so a save from the editor's tool bar takes it back
    // to the text. After a refused save the focus stays where SaveClick() put it, for instance in
    // the list when the description is missing.
    connect(Notes, &NotesEditorFrame::saveRequested, this, [this] {
        if (SaveClick())
            Notes->WPRichText->setFocus();
    });
    connect(Notes, &NotesEditorFrame::cancelRequested, this, [this] {
        CancelClick();
        Notes->WPRichText->setFocus();
    });
    // Takes the place of the plain printNote(), so that the tool bar's Print first asks about the
    // heading.
    Notes->PrintCommand = [this] { PrintClick(); };
    Notes->setMergeRow(&Person, msPersonRow);

    NoteLockSBtn = new QAction(QStringLiteral("Note Lock"), this);
    NoteLockSBtn->setToolTip(QStringLiteral("Note Lock"));
    SendAsEmailSBtn = new QAction(QStringLiteral("Send Note As E-Mail"), this);
    SendAsEmailSBtn->setToolTip(QStringLiteral("Send Note As E-Mail"));
    QuickMergeSBtn = new QAction(QStringLiteral("Quick Merge"), this);
    QuickMergeSBtn->setToolTip(QStringLiteral("Quick Merge"));
    Notes->ToolBar->addSeparator();
    Notes->ToolBar->addAction(NoteLockSBtn);
    Notes->ToolBar->addAction(SendAsEmailSBtn);
    Notes->ToolBar->addAction(QuickMergeSBtn);
    connect(NoteLockSBtn, &QAction::triggered, this, &TPersonNotes::NoteLockClick);
    connect(SendAsEmailSBtn, &QAction::triggered, this, &TPersonNotes::SendAsEmailClick);
    connect(QuickMergeSBtn, &QAction::triggered, this, &TPersonNotes::QuickMergeClick);

    LockPanel = new QLabel(Notes->StatusBar);
    LockPanel->setObjectName(QStringLiteral("LockPanel"));
    // Sized for the longer of the two words, so the panel keeps its width when the text changes
    // between "Locked" and "Unlocked".
    LockPanel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Unlocked  ")));
    Notes->StatusBar->addWidget(LockPanel);

    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 680});

    Model = new db::DataSetModel(&DBcnote, this);
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { showError(m); });
    NoteList->verticalHeader()->hide();
    NoteList->horizontalHeader()->hide(); // the heading names the column
    NoteList->horizontalHeader()->setStretchLastSection(true);
    NoteList->setSelectionMode(QAbstractItemView::SingleSelection);

    // A locked note refuses every edit the window could start (typing, a description, a lock).
    DBcnote.beforeEdit = [this](db::DataSet &ds) {
        // The exception is what stops the edit from starting. PrintingNote lifts the refusal while
        // PrintClick() prints a note with its heading, so a locked note can still be printed.
        if (!PrintingNote && IsNoteLocked(ds.field(CNOTE::NoteText).asString()))
            throw db::FrozenRowError(QString::fromLatin1(LockedText));
    };
    // Gives each new note its owner's key at the moment of insert. AddClick() and
    // QuickMergeClick() rely on this and set just the description and the text.
    DBcnote.onNewRecord = [this](db::DataSet &ds) {
        const PersonKey key = personKeyOf(Person);
        ds.field(CNOTE::ClientID).setInteger(key.ClientID);
        ds.field(CNOTE::DependentID).setInteger(key.DependentID);
    };
    connect(&DBcnote, &db::DataSet::stateChanged, this, &TPersonNotes::updateEnabling);
    // Moving to another row need not change the table's state, so the lock panel and the buttons
    // are refreshed here as well.
    connect(&DBcnote, &db::DataSet::scrolled, this, [this] {
        showLockState();
        updateEnabling();
    });
    updateEnabling();
}

// Both hooks capture this widget while the table lives on, so they are emptied here; left in
// place, the next edit or insert would call into a destroyed object. The signal connections need
// no such step, since Qt drops them with their receiver.
TPersonNotes::~TPersonNotes()
{
    DBcnote.beforeEdit = {};
    DBcnote.onNewRecord = {};
}

// The columns are set before the view is attached, and the lock panel and buttons are refreshed
// last, when there is a bound note to describe.
void TPersonNotes::bindNotes()
{
    Model->setColumns({{CNOTE::NoteDesc, QStringLiteral("Description")}});
    Model->attachView(NoteList);
    Notes->bind(&DBcnote, CNOTE::NoteText);
    showLockState();
    updateEnabling();
}

void TPersonNotes::showError(const QString &text)
{
    ui::showError(text, this);
}

// A person being inserted gives false, one being edited gives true without a look at isEmpty(),
// and one merely shown gives true if there is a row. A database error counts as not saved, so no
// note is started under a doubtful key.
bool TPersonNotes::personSaved()
{
    try {
        return Person.isActive() && Person.state() != db::DataSet::State::Insert
               && (Person.isEditing() || !Person.isEmpty());
    } catch (const db::Error &) {
        return false;
    }
}

bool TPersonNotes::isEditing() const
{
    return DBcnote.isActive() && DBcnote.isEditing();
}

// No current note counts as not locked. During an edit the row is there by definition, so
// isEmpty() is not asked and the field's present text decides.
bool TPersonNotes::CurrentNoteLocked()
{
    if (!DBcnote.isActive() || (!DBcnote.isEditing() && DBcnote.isEmpty()))
        return false;
    return IsNoteLocked(DBcnote.field(CNOTE::NoteText).asString());
}

// Editing and the other commands exclude each other: while a note is in edit, Save and Cancel are
// enabled and Add, Delete, Note Lock, Quick Merge and e-mail are not. With a saved person who has
// no notes, just Add and Quick Merge are enabled.
void TPersonNotes::updateEnabling()
{
    const bool active = DBcnote.isActive() && Person.isActive();
    const bool editing = isEditing();
    bool hasNote = false;
    // A person not yet saved has no key for its notes; one being edited has.
    const bool personRow = active && !editing && personSaved();
    if (active && !editing) {
        // An error here leaves hasNote false, so the commands that need a note stay disabled and
        // nothing is thrown out of a signal handler.
        try {
            hasNote = !DBcnote.isEmpty();
        } catch (const db::Error &) {
        }
    }
    AddBtn->setEnabled(personRow);
    DeleteBtn->setEnabled(hasNote);
    NoteLockSBtn->setEnabled(hasNote);
    // The window may set SelectDocument and SendAsEmail after construction; their buttons appear
    // at the next call of this method.
    QuickMergeSBtn->setVisible(bool(SelectDocument));
    QuickMergeSBtn->setEnabled(personRow);
    SendAsEmailSBtn->setVisible(bool(SendAsEmail));
    SendAsEmailSBtn->setEnabled(hasNote);
    for (QAction *a : {Notes->SaveWPToolButton, Notes->CancelWPToolButton})
        a->setEnabled(editing);
    if (SaveBtn) {
        SaveBtn->setEnabled(editing);
        CancelBtn->setEnabled(editing);
    }
    // While the note is shown the list's hint is its description.
    NoteList->setToolTip(hasNote || editing ? DBcnote.field(CNOTE::NoteDesc).asString() : QString());
}

// The panel has three states: empty without a note, otherwise "Locked" or "Unlocked". A database
// error is shown as no note.
void TPersonNotes::showLockState()
{
    bool hasNote = false;
    try {
        hasNote = DBcnote.isActive() && (DBcnote.isEditing() || !DBcnote.isEmpty());
    } catch (const db::Error &) {
    }
    LockPanel->setText(hasNote ? (CurrentNoteLocked() ? QStringLiteral("Locked") : QStringLiteral("Unlocked"))
                               : QString());
}

void TPersonNotes::tick()
{
    Notes->tick();
    showLockState();
}

void TPersonNotes::AddClick()
{
    // The conditions of the enabled button are tested again, because the method can also be called
    // directly.
    if (!DBcnote.isActive() || isEditing() || !personSaved())
        return;
    try {
        // The description is worked out before the insert, so a failure in it leaves the table
        // without a half-started note.
        const QString description = UniqueNoteDescription(DBcnote.database(), personKeyOf(Person),
                                                          QString::fromLatin1(AddedNotePattern), os::now());
        DBcnote.insert();
        DBcnote.field(CNOTE::NoteDesc).setString(description);
    } catch (const std::exception &e) {
        showError(FailureText(e));
        return;
    }
    // A new note starts unlocked, in the defaults of its kind of notes.
    ApplyWPDefaults(Notes->WPRichText, Notes->UserIni, m_settings.section);
    // This comes after the insert because the editor is bound to the current row; done earlier,
    // the defaults would go to the note shown before.
    showLockState();
    Notes->WPRichText->setFocus();
}

void TPersonNotes::commitDescription()
{
    // A description still being typed in the list counts.
    QWidget *focus = QApplication::focusWidget();
    // The cell editor is a child of the list's viewport, which is how typing in progress is
    // recognised. commitData is a protected slot, hence the call by name, and the direct
    // connection finishes it before SaveClick() reads the field.
    if (focus && NoteList->viewport()->isAncestorOf(focus))
        QMetaObject::invokeMethod(NoteList, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, focus));
}

// Returns true when nothing is left in edit, also when there was nothing to save, and false when
// the note stays in edit. Callers use false to stop what they were about to do. Pending input from
// the list and the data controls must reach the fields before the description is tested and the
// row posted.
bool TPersonNotes::SaveClick()
{
    if (!isEditing())
        return true;
    commitDescription();
    try {
        ui::commitDataControls(this, &DBcnote);
        // A description of spaces alone is refused like an empty one.
        if (DBcnote.field(CNOTE::NoteDesc).asString().trimmed().isEmpty()) {
            showError(QStringLiteral("Please enter a description for the note"));
            NoteList->setFocus();
            return false;
        }
        DBcnote.post();
    } catch (const std::exception &e) {
        // A description the person's other note has: the note stays in edit for another one.
        showError(FailureText(e));
        return false;
    }
    showLockState();
    NoteList->setFocus();
    return true;
}

void TPersonNotes::CancelClick()
{
    if (isEditing()) {
        try {
            DBcnote.cancel();
        } catch (const std::exception &e) {
            showError(FailureText(e));
        }
    }
    showLockState();
    NoteList->setFocus();
}

// Meant to be asked before leaving the note. No discards the edit and returns true; Yes returns
// the result of SaveClick(), so false means the user still has a note to put right.
bool TPersonNotes::OfferToSave()
{
    if (!isEditing())
        return true;
    if (ui::askYesNo(QStringLiteral("Save Changes?"), this))
        return SaveClick();
    CancelClick();
    return true;
}

void TPersonNotes::DeleteClick()
{
    if (!DBcnote.isActive() || isEditing() || DBcnote.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure ?"), this))
        return;
    // The hook on edits is not relied on for a deletion, so the lock is tested here, after the
    // user has confirmed.
    if (CurrentNoteLocked()) {
        showError(QStringLiteral("You cannot delete a locked note record"));
        return;
    }
    try {
        DBcnote.remove();
    } catch (const std::exception &e) {
        showError(FailureText(e));
    }
    showLockState();
}

void TPersonNotes::NoteLockClick()
{
    if (!DBcnote.isActive() || isEditing() || DBcnote.isEmpty() || CurrentNoteLocked())
        return;
    if (!ui::askYesNo(QStringLiteral("Note Lock selected.  You will not be able to\rmodify the contents of this note "
                                     "later.\r\rAre you sure?"),
                      this))
        return;
    wp::Editor *editor = Notes->WPRichText;
    // The note must be in edit before text goes in. The hook tests the lock at this point, while
    // the text carries no mark yet, which is why the lock itself can be written.
    if (!editor->beginChange())
        return;
    try {
        editor->insertTextAtCaret(QStringLiteral("\n") + NoteLockLine(os::now(), m_ctx.LoginUser) +
                                  QStringLiteral("\n\n"));
        // The information is read, changed in one field and written back, so its other fields
        // survive. The visible line tells the reader who locked the note and when; the comment is
        // the mark in the document's information.
        wp::DocumentInfo info = editor->documentInfo();
        info.comment = QString::fromLatin1(NoteLockComment);
        editor->setDocumentInfo(info);
        DBcnote.post();
    } catch (const std::exception &e) {
        showError(FailureText(e));
        // Half a lock is no lock: the note goes back to what it was.
        try {
            DBcnote.cancel();
        } catch (const std::exception &) {
        }
    }
    showLockState();
}

void TPersonNotes::PrintClick()
{
    if (!DBcnote.isActive())
        return;
    // No prints the note as it stands, unsaved changes included, without ending the edit. Yes goes
    // on to the heading, for which the edit is first saved or discarded.
    if (!ui::askYesNo(m_settings.printQuestion, this)) {
        Notes->printNote();
        return;
    }
    if (isEditing()) {
        if (ui::askYesNo(QStringLiteral("Save Changes?"), this)) {
            if (!SaveClick())
                return;
        } else {
            CancelClick();
        }
    }
    QString name, description;
    try {
        // Both texts are read before printing starts, so a failure is reported with nothing
        // printed. Without a note the description stays empty.
        name = NoteHeaderName(Person);
        if (!DBcnote.isEmpty())
            description = DBcnote.field(CNOTE::NoteDesc).asString();
    } catch (const std::exception &e) {
        showError(FailureText(e));
        return;
    }
    PrintingNote = true;
    // The heading goes into the copy being printed, and the stored note is left unchanged.
    Notes->printNote([&](QTextDocument &copy) { AddNoteHeader(copy, name, description); });
    PrintingNote = false;
}

void TPersonNotes::QuickMergeClick()
{
    if (!SelectDocument || !DBcnote.isActive() || isEditing() || !personSaved())
        return;
    const std::optional<QuickWriteDocument> chosen = SelectDocument();
    // Nothing has been inserted yet, so a cancelled choice needs no clean-up.
    if (!chosen)
        return;
    ui::WaitCursor hourglass;
    try {
        QString text = chosen->Text;
        // The merge works on a document, so the stored text is loaded, its fields are filled from
        // the person's row and the result is turned back into stored form. Without AutoMerge the
        // text goes in as it is.
        if (chosen->AutoMerge) {
            QTextDocument document;
            wp::fromStorage(document, text);
            text = wp::toStorage(*wp::mergedCopy(document, MergeTextHandlerFor(Person, msPersonRow)));
        }
        const QString description = UniqueNoteDescription(DBcnote.database(), personKeyOf(Person),
                                                          QString::fromLatin1(MergedNotePattern), os::now());
        DBcnote.insert();
        DBcnote.field(CNOTE::NoteDesc).setString(description);
        DBcnote.field(CNOTE::NoteText).setString(text);
        DBcnote.post();
    } catch (const std::exception &e) {
        showError(FailureText(e));
        try {
            // A failure before the insert leaves nothing to cancel. An error from the cancel
            // itself is dropped, as the first one has already been shown.
            if (isEditing())
                DBcnote.cancel();
        } catch (const std::exception &) {
        }
    }
    // The text was written to the field and not typed in the editor, so the editor is loaded
    // again. This also runs after a failure, to show the note that is current then.
    Notes->Binding->load();
    showLockState();
    Notes->WPRichText->setFocus();
}

void TPersonNotes::SendAsEmailClick()
{
    // A note in edit is refused, so what is sent is the text as stored.
    if (!SendAsEmail || !DBcnote.isActive() || isEditing() || DBcnote.isEmpty())
        return;
    SendAsEmail(DBcnote.field(CNOTE::NoteText).asString());
}
