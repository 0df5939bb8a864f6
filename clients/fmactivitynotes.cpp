/*
 * Runs a modal editor for one row's notes column. The first show binds the editor to the opener's
 * dataset and may put the row in edit; the save, cancel and clear commands then post or cancel
 * that edit through rowWork, which turns exceptions into a message. Every way out meets in done():
 * commands that have chosen a result arrive through closeWith, while other requests are sent round
 * through closeEvent, which settles a pending edit first. The m_closing flag tells the two apart.
 */
#include "clients/fmactivitynotes.h"

#include <exception>

#include <QAction>
#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "platform/config/inifile.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/wp/memobinding.h"
#include "shell/core/appcontext.h"
#include "shell/core/lenttimers.h"

namespace {

const QString NotesField = QStringLiteral("Notes");

// Database errors carry their text in message(), so they are recognised by type before falling
// back to what(), read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::Error *>(&e))
        return dbError->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The values fill Style by position, so they must stay in the order of its fields; the bare true
// is saveCloses.
TfmActivityNotes::TfmActivityNotes(AppContext &ctx, QWidget *parent)
    : TfmActivityNotes(ctx,
                       {QStringLiteral("fmActivityNotes"), QStringLiteral("Activity Notes"), QStringLiteral("ActivityNotes"),
                        QStringLiteral("ActivityNotesWindow"), true,
                        QStringLiteral("Clear Selected\rSelecting Yes will purge the contents of the current document\r\r "
                                       "Are you sure?")},
                       parent)
{
}

TfmActivityNotes::TfmActivityNotes(AppContext &ctx, const Style &style, QWidget *parent) : QDialog(parent), m_style(style)
{
    setObjectName(m_style.objectName);
    setWindowTitle(m_style.title);
    resize(720, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Notes = new NotesEditorFrame(this);
    Notes->Section = m_style.section;
    Notes->UserIni = ctx.UserIni.get();
    Notes->MergePrintMode = NotesEditorFrame::MergePrint::NotAvailable;
    layout->addWidget(Notes);

    // 1. The tool bar is enabled and the editor editable.
    Notes->ToolBar->setEnabled(true);
    // 2. The file dialogs start in the document folder.
    if (ctx.UserIni)
        Notes->DocumentFolder = ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document"));
    // 3. The status bar for the caret's starting place.
    Notes->showCaretPlace();
    // Called once by hand so that the status bar need not wait for the ticker's first timeout.
    Notes->tick();
    // 4. The main window's ticker: enabled while this window is active, disabled when another
    //    window is activated and when this one closes.
    ActNotesSBTimer = BorrowTimer(this, LentTimer::ActNotesSB, [this] { Notes->tick(); });
    // 5. Placement and view settings.
    Placement = ui::attachPlacement(this, m_style.placement);
    Placement->activate();
    Notes->restoreView(Placement);

    connect(Notes, &NotesEditorFrame::saveRequested, this, &TfmActivityNotes::saveChanges);
    connect(Notes, &NotesEditorFrame::cancelRequested, this, &TfmActivityNotes::cancelChanges);
    connect(Notes, &NotesEditorFrame::clearRequested, this, &TfmActivityNotes::clearAll);
    connect(Notes, &NotesEditorFrame::closeRequested, this, &QDialog::close);
}

TfmActivityNotes::~TfmActivityNotes() = default;

// Must come before the first show: showEvent reads the flag just once, to hide the Clear button
// and to avoid starting an edit.
void TfmActivityNotes::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    Notes->setReadOnly(readOnly);
}

void TfmActivityNotes::updateEnabling()
{
    const bool editing = DSactivitynotes && DSactivitynotes->isEditing();
    Notes->ClearWPToolButton->setEnabled(editing);
    Notes->SaveWPToolButton->setEnabled(editing);
    Notes->CancelWPToolButton->setEnabled(editing);
}

void TfmActivityNotes::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A dialog can get further show events, for instance after being hidden; binding and
    // connecting again would run updateEnabling several times per state change.
    if (m_shown)
        return;
    m_shown = true;
    if (DSactivitynotes) {
        Notes->bind(DSactivitynotes, NotesField);
        connect(DSactivitynotes, &db::DataSet::stateChanged, this, &TfmActivityNotes::updateEnabling);
    }
    // The signal reports later changes only, so the state the dataset is already in is applied
    // here.
    updateEnabling();
    Notes->WPRichText->setFocus();
    if (m_readOnly) {
        Notes->ClearWPToolButton->setVisible(false);
        return;
    }
    rowWork([this] {
        if (Notes->Binding->isFieldNull()) {
            // New notes start in edit with the defaults of activity notes.
            if (DSactivitynotes && !DSactivitynotes->isEditing())
                DSactivitynotes->edit();
            ApplyWPDefaults(Notes->WPRichText, Notes->UserIni, Notes->Section);
            // Set after edit(), whose state change can just have enabled the button through
            // updateEnabling.
            Notes->ClearWPToolButton->setEnabled(false);
        } else {
            // Stored notes can be cleared without an edit under way, since clearAll starts one
            // itself.
            Notes->ClearWPToolButton->setEnabled(true);
        }
    });
}

bool TfmActivityNotes::rowWork(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const std::exception &error) {
        ui::showError(errorText(error), this);
        return false;
    }
}

void TfmActivityNotes::closeWith(int result)
{
    // Must be set before done(), which would otherwise take the call for an outside request and go
    // back through the closing prompt.
    m_closing = true;
    done(result);
}

void TfmActivityNotes::saveChanges()
{
    if (m_readOnly || !DSactivitynotes || !DSactivitynotes->isEditing())
        return;
    // The controls are committed before the post, and a failed commit skips it. After either
    // failure the window stays open and m_saved is untouched.
    if (!ui::commitDataControls(this, DSactivitynotes) || !rowWork([this] { DSactivitynotes->post(); }))
        return;
    m_saved = true;
    if (m_style.saveCloses)
        closeWith(mrOk);
}

// Closing doesn't depend on the cancel: a window whose style closes does so even with nothing in
// edit or after a failed cancel.
void TfmActivityNotes::cancelChanges()
{
    if (!m_readOnly && DSactivitynotes && DSactivitynotes->isEditing())
        rowWork([this] { DSactivitynotes->cancel(); });
    if (m_style.saveCloses)
        closeWith(mrCancel);
}

// Unlike Save, this posts and closes with OK whatever the style says. A refused question or a
// failed step leaves the window open.
void TfmActivityNotes::clearAll()
{
    if (m_readOnly || !DSactivitynotes)
        return;
    if (!ui::askYesNo(m_style.clearQuestion, this))
        return;
    const bool cleared = rowWork([this] {
        if (!DSactivitynotes->isEditing())
            DSactivitynotes->edit();
        Notes->Binding->clearField();
        DSactivitynotes->post();
    });
    if (cleared)
        closeWith(mrOk);
}

void TfmActivityNotes::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        QDialog::closeEvent(e);
        return;
    }
    // With saveCloses false, a window saved once and closed later gives mrOk (1), even if a newer
    // edit is then dropped with No, because that branch leaves result alone. With saveCloses true
    // the start value is mrCancel (2).
    int result = m_saved && !m_style.saveCloses ? mrOk : mrCancel;
    const bool pending = !m_readOnly && DSactivitynotes && DSactivitynotes->isEditing();
    if (pending && !m_style.saveCloses) {
        if (ui::askYesNo(QStringLiteral("Save Changes?"), this)) {
            if (!ui::commitDataControls(this, DSactivitynotes) || !rowWork([this] { DSactivitynotes->post(); })) {
                e->ignore();
                return;
            }
            result = mrOk;
        } else {
            rowWork([this] { DSactivitynotes->cancel(); });
        }
    } else if (pending) {
        switch (ui::askYesNoCancel(QStringLiteral("Save Changes?"), this)) {
        case ui::MsgButton::Yes:
            if (!ui::commitDataControls(this, DSactivitynotes) || !rowWork([this] { DSactivitynotes->post(); })) {
                // Nothing is lost: the window stays open with the row as it was.
                e->ignore();
                return;
            }
            result = mrYes;
            break;
        case ui::MsgButton::No:
            rowWork([this] { DSactivitynotes->cancel(); });
            result = mrNo;
            break;
        default:
            // The row's pending change stays for the opener, which takes anything but OK as
            // "nothing saved".
            result = mrCancel;
            break;
        }
    }
    // The event is ignored because closeWith ends the dialog itself; the base handler would reject
    // it and lose the chosen result.
    e->ignore();
    closeWith(result);
}

// Escape passes here twice. With an edit pending and saveCloses true, done(0) calls close(),
// closeEvent asks, and a Yes that posts leads to closeWith(6) and done(6), which gets past the
// check.
void TfmActivityNotes::done(int result)
{
    if (!m_closing) {
        // Escape and the like come here: they close the window as its close box does.
        close();
        return;
    }
    // Reached only once the result is settled, so a close that is called off leaves the ticker
    // running and saves no view settings.
    ActNotesSBTimer->stop();
    if (Placement)
        Notes->saveView(Placement);
    QDialog::done(result);
}

