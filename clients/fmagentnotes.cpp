/*
 * Edits named notes in one table, with the list of names and the rich-text editor both working on
 * the DBanote cursor. The constructor builds and wires the widgets, and the first show opens the
 * table and attaches both sides to it, so the handlers check isActive() before touching it. The
 * table's edit state steers the window: stateChanged calls updateEnabling, which offers either
 * Add, Delete and Exit or Save and Cancel. Closing goes through SaveClick or CancelClick when a
 * note is still in edit.
 */
#include "clients/fmagentnotes.h"

#include <exception>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "clients/activityrules.h"
#include "clients/mergefields.h"
#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/datasetmodel.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/wp/memobinding.h"
#include "shell/core/appcontext.h"
#include "shell/core/lenttimers.h"

namespace {
// Handed to the editor frame and to ApplyWPDefaults, so that both work with the same settings
// section.
const QString Section = QStringLiteral("AgentNotes");
constexpr int NoPersonMergeSource = 2;
} // namespace

TfmAgentNotes::TfmAgentNotes(AppContext &ctx, QWidget *parent)
    : QWidget(parent), DBanote(ctx.dbPELK, QStringLiteral("ANOTE")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmAgentNotes"));
    setWindowTitle(QStringLiteral("Agent Notes"));
    // Closing destroys the window, so a pointer kept to it elsewhere is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *splitter = new QSplitter(this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 0, 4);
    db_note_desc = new QTableView(left);
    db_note_desc->setObjectName(QStringLiteral("db_note_desc"));
    auto *heading = new QLabel(QStringLiteral("&Note Descriptions"), left);
    heading->setBuddy(db_note_desc);
    leftLayout->addWidget(heading);
    leftLayout->addWidget(db_note_desc, 1);
    Notes = new NotesEditorFrame(splitter);
    Notes->Section = Section;
    Notes->UserIni = ctx.UserIni.get();
    Notes->ProgramFolder = ctx.ProgramFolder();
    Notes->MergePrintMode = NotesEditorFrame::MergePrint::Hidden;
    // UserIni may be null; DocumentFolder then keeps the value the frame gave it.
    if (ctx.UserIni)
        Notes->DocumentFolder = ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document"));
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 660});
    layout->addWidget(splitter, 1);

    // The notebook's own tool bar: no Clear and no Close of the notes editor; Add, Delete and
    // Exit in their place.
    Notes->ClearWPToolButton->setVisible(false);
    Notes->CloseButton->setVisible(false);
    Notes->DatePanel->setVisible(false);
    for (QAction *a : {Notes->MailMergeFieldItem, Notes->MergePrintItem})
        if (a)
            a->setVisible(false);
    // Taken before anything is inserted, so the new actions go in front of it. With an empty tool
    // bar value(0) is null, and Qt then appends instead.
    QAction *first = Notes->ToolBar->actions().value(0);
    NewSBtn = new QAction(QStringLiteral("Add Note"), this);
    DeleteSBtn = new QAction(QStringLiteral("Delete Note"), this);
    FileExitSBtn = new QAction(QStringLiteral("Exit Agent Notes"), this);
    Notes->ToolBar->insertActions(first, {NewSBtn, DeleteSBtn});
    Notes->ToolBar->insertSeparator(first);
    Notes->ToolBar->addSeparator();
    Notes->ToolBar->addAction(FileExitSBtn);
    connect(NewSBtn, &QAction::triggered, this, &TfmAgentNotes::NewClick);
    connect(DeleteSBtn, &QAction::triggered, this, &TfmAgentNotes::DeleteClick);
    connect(FileExitSBtn, &QAction::triggered, this, &QWidget::close);
    connect(Notes, &NotesEditorFrame::saveRequested, this, &TfmAgentNotes::SaveClick);
    connect(Notes, &NotesEditorFrame::cancelRequested, this, &TfmAgentNotes::CancelClick);

    Model = new db::DataSetModel(&DBanote, this);
    connect(Model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    // Lets eventFilter see the list lose focus, which is when an unnamed new note is dropped.
    db_note_desc->installEventFilter(this);
    db_note_desc->verticalHeader()->hide();
    db_note_desc->horizontalHeader()->hide(); // the panel's heading names the column
    db_note_desc->horizontalHeader()->setStretchLastSection(true);
    db_note_desc->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(&DBanote, &db::DataSet::stateChanged, this, &TfmAgentNotes::updateEnabling);

    Notes->setMergeRow(nullptr, NoPersonMergeSource);
    Notes->showCaretPlace();
    Notes->tick();
    // The direct tick() above brings the display up to date at once instead of at the first
    // timeout.
    AgentNotesSBTimer = BorrowTimer(this, LentTimer::AgentNotesSB, [this] { Notes->tick(); });
    m_storage = ui::attachPlacement(this, QStringLiteral("AgentNotesWindow"));
    m_storage->activate();
    Notes->restoreView(m_storage);
    updateEnabling();
}

TfmAgentNotes::~TfmAgentNotes() = default;

void TfmAgentNotes::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    try {
        DBanote.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBanote.open();
        Model->setColumns({{ANOTE::NoteID, QStringLiteral("Note Descriptions")}});
        Model->attachView(db_note_desc);
        Notes->bind(&DBanote, ANOTE::NoteText);
        DBanote.first();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    updateEnabling();
    db_note_desc->setFocus();
}

void TfmAgentNotes::updateEnabling()
{
    // Exit is disabled during an edit, but the window can still be closed from its frame;
    // closeEvent asks about the changes in that case.
    const bool editing = DBanote.isActive() && DBanote.isEditing();
    for (QAction *a : {NewSBtn, DeleteSBtn, FileExitSBtn})
        a->setEnabled(!editing);
    Notes->SaveWPToolButton->setEnabled(editing);
    Notes->CancelWPToolButton->setEnabled(editing);
}

void TfmAgentNotes::NewClick()
{
    if (!DBanote.isActive())
        return;
    try {
        DBanote.insert();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
        return;
    }
    // Reached only when insert() succeeded, so a refused insert leaves the text of the current
    // note alone.
    ApplyWPDefaults(Notes->WPRichText, Notes->UserIni, Section);
    // The description is typed first, in the list.
    db_note_desc->setFocus();
    const int row = Model->currentRow();
    if (row >= 0)
        db_note_desc->setCurrentIndex(Model->index(row, 0));
}

void TfmAgentNotes::DeleteClick()
{
    if (!DBanote.isActive() || DBanote.isEditing() || DBanote.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete selected, are you sure ?"), this))
        return;
    try {
        DBanote.remove();
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
}

bool TfmAgentNotes::SaveClick()
{
    // Nothing to save counts as success, so a caller may read true as leave to go on.
    if (!DBanote.isActive() || !DBanote.isEditing())
        return true;
    // A description still being typed in the list counts.
    QWidget *focus = QApplication::focusWidget();
    // An open cell editor lives inside the list's viewport, and its text has not reached the table
    // yet. commitData is a protected slot of the view, hence the call by name; the direct
    // connection makes it finish before the name is checked below.
    if (focus && db_note_desc->viewport()->isAncestorOf(focus))
        QMetaObject::invokeMethod(db_note_desc, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, focus));
    try {
        // Brings text still pending in the bound controls into the record before it is checked and
        // posted.
        ui::commitDataControls(this, &DBanote);
        // A name made only of blanks counts as missing. The record stays in edit, and false keeps
        // a closing window open.
        if (DBanote.field(ANOTE::NoteID).asString().trimmed().isEmpty()) {
            ui::showError(QStringLiteral("Please enter a description for the note"), this);
            db_note_desc->setFocus();
            return false;
        }
        DBanote.post();
    } catch (const std::exception &e) {
        // A description already taken: the note stays in edit for another name or a cancel.
        ui::showError(FailureText(e), this);
        return false;
    }
    Notes->WPRichText->setFocus();
    return true;
}

void TfmAgentNotes::CancelClick()
{
    if (DBanote.isActive() && DBanote.isEditing()) {
        try {
            DBanote.cancel();
        } catch (const std::exception &e) {
            ui::showError(FailureText(e), this);
        }
    }
    Notes->WPRichText->setFocus();
}

// Focus that moves to a child of the list, such as the in-place name editor, does not count as
// leaving it. A failing cancel is passed over here, and the record then stays in edit for Cancel
// or closeEvent to deal with. The event itself still goes on to the base class.
bool TfmAgentNotes::eventFilter(QObject *watched, QEvent *event)
{
    // A new row left before its description was typed is dropped again.
    if (watched == db_note_desc && event->type() == QEvent::FocusOut && DBanote.isActive() &&
        DBanote.state() == db::DataSet::State::Insert && !db_note_desc->isAncestorOf(QApplication::focusWidget()) &&
        DBanote.field(ANOTE::NoteID).asString().isEmpty()) {
        try {
            DBanote.cancel();
        } catch (const std::exception &) {
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Yes must end in a successful save, or the close is refused and the note stays on screen; No
// cancels the edit. Only after that are the view settings written and the table closed.
void TfmAgentNotes::closeEvent(QCloseEvent *event)
{
    if (DBanote.isActive() && DBanote.isEditing()) {
        if (ui::askYesNo(QStringLiteral("Save Changes?"), this)) {
            if (!SaveClick()) {
                event->ignore();
                return;
            }
        } else {
            CancelClick();
        }
    }
    // Stopped first, because the window is deleted only after the close and a late tick() would
    // otherwise run against a closed table.
    AgentNotesSBTimer->stop();
    Notes->saveView(m_storage);
    DBanote.close();
    QWidget::closeEvent(event);
}
