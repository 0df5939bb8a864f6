/*
 * Edits the QWRITE documents in a modal window, with a combo box for choosing one and a rich-text
 * frame bound to the Comments field of the table's current row. The list position in m_current
 * ties these together: its name is the key by which showCurrent finds the row and reloads the
 * editor. Commands that add, rename or delete change the table first and the list after it, so a
 * failed write leaves the list as it was. The table's edit state stands for "unsaved changes":
 * OfferToSave settles it before another document is shown, and closeEvent refuses to close while
 * it lasts.
 */
#include "correspondence/fmqwedit.h"

#include <exception>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "clients/fmwpprop.h"
#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "fieldnames/clientdata.h"
#include "platform/config/inifile.h"
#include "platform/db/errors.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/wp/memobinding.h"
#include "shell/core/appcontext.h"
#include "shell/core/lenttimers.h"

namespace {

// Longest name kept. New, copied and changed names are cut to it before they reach both the table
// and the list, so a 70-character entry loses its last 6 and the list text still matches the
// stored key.
constexpr int NameWidth = 64;
// Given to the editor frame and to ApplyWPDefaults alike, so both work with the same section of
// the user's settings.
const QString Section = QStringLiteral("QuickWrite");

// Takes the exception by reference so that the cast can still see a db::Error behind it and use
// its own message; other exceptions give their what() text, read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *dbError = dynamic_cast<const db::Error *>(&e))
        return dbError->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TfmQWEdit::TfmQWEdit(AppContext &ctx, QWidget *parent)
    : QDialog(parent), DBqwrite(ctx.dbPELK, QStringLiteral("QWRITE")), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmQWEdit"));
    setWindowTitle(QStringLiteral("Quick Write Word Processor"));
    resize(820, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MenuBar = new QMenuBar(this);
    layout->setMenuBar(MenuBar);

    auto *listLine = new QHBoxLayout;
    listLine->setContentsMargins(6, 4, 6, 0);
    DocumentList = new QComboBox(this);
    DocumentList->setMinimumContentsLength(40);
    auto *listLabel = new QLabel(QStringLiteral("Current Document"), this);
    listLabel->setBuddy(DocumentList);
    listLine->addWidget(listLabel);
    listLine->addWidget(DocumentList, 1);
    layout->addLayout(listLine);

    Notes = new NotesEditorFrame(this);
    Notes->Section = Section;
    Notes->UserIni = ctx.UserIni.get();
    Notes->ProgramFolder = ctx.ProgramFolder();
    Notes->MergePrintMode = NotesEditorFrame::MergePrint::Hidden;
    if (ctx.UserIni)
        Notes->DocumentFolder = ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document"));
    layout->addWidget(Notes, 1);
    buildMenus();

    connect(Notes, &NotesEditorFrame::saveRequested, this, &TfmQWEdit::SaveDocument);
    connect(Notes, &NotesEditorFrame::cancelRequested, this, &TfmQWEdit::CancelChanges);
    // "Clear All" empties the editor without asking.
    connect(Notes, &NotesEditorFrame::clearRequested, this, [this] {
        if (DBqwrite.isActive() && !DBqwrite.isEmpty())
            Notes->WPRichText->clearAll();
    });
    connect(Notes, &NotesEditorFrame::closeRequested, this, [this] {
        if (OfferToSave())
            close();
    });
    // activated fires on a choice by the user and not on setCurrentIndex, so the code can move the
    // combo box without running SelectDocument again.
    connect(DocumentList, &QComboBox::activated, this, &TfmQWEdit::SelectDocument);

    Notes->showCaretPlace();
    Notes->tick();
    QWTimer1 = BorrowTimer(this, LentTimer::QWTimer1, [this] { Notes->tick(); });
    m_storage = ui::attachPlacement(this, QStringLiteral("QuickWriteWindow"));
    m_storage->activate();
    Notes->restoreView(m_storage);

    try {
        DBqwrite.setIndexName(QStringLiteral("idxPrimaryKey"));
        DBqwrite.open();
        Notes->bind(&DBqwrite, QWRITE::Comments);
        // Connected after open(), so the buttons follow later changes of the edit state; the call
        // at the end of the constructor sets the first state, also when the open failed.
        connect(&DBqwrite, &db::DataSet::stateChanged, this, &TfmQWEdit::updateEnabling);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    updateEnabling();
}

TfmQWEdit::~TfmQWEdit()
{
    // DBqwrite is a member and is destroyed before the child widgets, which go with the QObject
    // base. Without unbinding here the editor frame would still refer to a table that is gone.
    Notes->bind(nullptr, QString());
    delete m_mergeTable;
}

void TfmQWEdit::buildMenus()
{
    DocumentMenu = MenuBar->addMenu(QStringLiteral("&Document"));
    auto item = [this](const QString &text, const QString &shortcut, auto slot) {
        QAction *a = DocumentMenu->addAction(text);
        if (!shortcut.isEmpty())
            a->setShortcut(QKeySequence(shortcut));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    New1 = item(QStringLiteral("&New..."), QStringLiteral("Ctrl+N"), [this] { NewDocument(); });
    Delete1 = item(QStringLiteral("&Delete"), {}, [this] { DeleteDocument(); });
    Copy1 = item(QStringLiteral("&Copy"), {}, [this] { CopyDocument(); });
    Copy1->setToolTip(QStringLiteral("Create a new document with a different name"));
    Copy1->setStatusTip(Copy1->toolTip());
    Save1 = item(QStringLiteral("&Save"), QStringLiteral("Ctrl+S"), [this] { SaveDocument(); });
    SaveAs1 = item(QStringLiteral("Save &As..."), {}, [this] { Notes->saveAs(); });
    ChangeName1 = item(QStringLiteral("Change &Name..."), {}, [this] { ChangeName(); });
    Properties1 = item(QStringLiteral("Propert&ies..."), {}, [this] { EditProperties(); });
    DocumentMenu->addSeparator();
    PageSetup1 = item(QStringLiteral("Page Set&up..."), {}, [this] { Notes->pageSetupDialog(); });
    PrinterSetup1 = item(QStringLiteral("P&rinter Setup..."), {}, [this] { Notes->printerSetup(); });
    Print1 = item(QStringLiteral("&Print"), {}, [this] { Notes->printNote(); });
    DocumentMenu->addSeparator();
    Close1 = item(QStringLiteral("&Close"), {}, [this] {
        if (OfferToSave())
            close();
    });
    Exit1 = item(QStringLiteral("E&xit"), {}, [this] {
        if (OfferToSave())
            close();
    });
    // The menu's actions are also added to the dialog, and this context makes Ctrl+N and Ctrl+S
    // work while the focus is anywhere inside it, not just in the menu bar.
    for (QAction *a : DocumentMenu->actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions(DocumentMenu->actions());

    // The document buttons lead the editor's tool bar.
    QToolBar *bar = Notes->ToolBar;
    // The buttons go in before the action that was first at the start, which keeps them in the
    // order of the calls below; with an empty bar the null pointer makes insertAction append.
    QAction *first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
    auto button = [&](const QString &glyph, const QString &hint, QAction *command) {
        auto *a = new QAction(glyph, bar);
        a->setToolTip(hint);
        a->setObjectName(hint);
        // A button triggers the menu action instead of calling the command itself, so both share
        // one handler, and a disabled menu action stays without effect from the tool bar too.
        connect(a, &QAction::triggered, command, &QAction::trigger);
        bar->insertAction(first, a);
        return a;
    };
    NewDocButton = button(QStringLiteral("New"), QStringLiteral("New Document"), New1);
    DeleteDocButton = button(QStringLiteral("Del"), QStringLiteral("Delete Document"), Delete1);
    PropertiesButton = button(QStringLiteral("Prop"), QStringLiteral("Document Properties"), Properties1);
    bar->insertSeparator(first);
}

bool TfmQWEdit::editing() const
{
    return DBqwrite.isActive() && DBqwrite.isEditing();
}

// Save and Cancel follow the table's edit state, while the commands on a document follow
// m_current. With no document chosen the editor is read only, so nothing can be typed without a
// row to hold it.
void TfmQWEdit::updateEnabling()
{
    const bool changing = editing();
    Notes->SaveWPToolButton->setEnabled(changing);
    Notes->CancelWPToolButton->setEnabled(changing);
    Save1->setEnabled(changing);
    const bool any = m_current >= 0;
    for (QAction *a : {Delete1, Copy1, ChangeName1, Properties1, DeleteDocButton, PropertiesButton})
        a->setEnabled(any);
    Notes->setReadOnly(!any);
}

void TfmQWEdit::setDocuments(const QStringList &names, int index)
{
    DocumentList->clear();
    DocumentList->addItems(names);
    // The index is clamped to the list: with 3 names, 7 becomes 2 and -1 becomes 0. An empty list
    // gives -1, which the other methods read as "no document".
    m_current = names.isEmpty() ? -1 : qBound(0, index, int(names.size()) - 1);
    DocumentList->setCurrentIndex(m_current);
}

QStringList TfmQWEdit::DocumentNames() const
{
    QStringList names;
    for (int i = 0; i < DocumentList->count(); ++i)
        names << DocumentList->itemText(i);
    return names;
}

QString TfmQWEdit::CurrentName() const
{
    return m_current >= 0 ? DocumentList->itemText(m_current) : QString();
}

// Reads the names in primary key order and leaves the table past its last row, so showCurrent has
// to follow to put the cursor on the chosen document.
void TfmQWEdit::fillFromTable()
{
    QStringList names;
    for (DBqwrite.first(); !DBqwrite.eof(); DBqwrite.next())
        names << DBqwrite.field(QWRITE::Name).asString();
    setDocuments(names, 0);
}

// Runs its setup on the first show because the opener sets the merge table and the names after
// construction. Names already given by setDocuments are kept; otherwise the list comes from
// QWRITE. An empty table leads to a prompt for a first document, and refusing it leaves the editor
// open with nothing to edit.
void TfmQWEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (!DBqwrite.isActive())
        return;
    try {
        if (MergeDatabase && !MergeTableName.isEmpty()) {
            m_mergeTable = new db::Table(*MergeDatabase, MergeTableName);
            m_mergeTable->open();
        }
        if (DocumentList->count() == 0)
            fillFromTable();
        if (DBqwrite.isEmpty()) {
            QString name;
            if (ui::inputQuery(QStringLiteral("New Quick Write Document"), QStringLiteral("Description"), name, this)
                && !name.trimmed().isEmpty())
                insertDocument(name.left(NameWidth), nullptr);
        }
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    showCurrent();
}

void TfmQWEdit::showCurrent()
{
    // The binding loads from the table's current row, so the cursor has to be moved by name before
    // load().
    if (m_current >= 0 && !DBqwrite.findKey({CurrentName()}))
        ui::showWarning(QStringLiteral("Unable to locate document"), this);
    Notes->Binding->load();
    QTextCursor start = Notes->WPRichText->textCursor();
    start.movePosition(QTextCursor::Start);
    Notes->WPRichText->setTextCursor(start);
    updateEnabling();
}

void TfmQWEdit::addName(const QString &name)
{
    // The list keeps the table's order: names sorted.
    int at = 0;
    // Stops at the first name that does not sort before the new one, ignoring case: "Banana" added
    // to "Apple" and "cherry" goes in at 1. The new entry also becomes the current one, so callers
    // that still need the old position must save it first.
    while (at < DocumentList->count() && DocumentList->itemText(at).compare(name, Qt::CaseInsensitive) < 0)
        ++at;
    DocumentList->insertItem(at, name);
    m_current = at;
    DocumentList->setCurrentIndex(at);
}

// Posts a new row and adds its name to the list once the post has succeeded. A null text leaves
// Comments unset.
bool TfmQWEdit::insertDocument(const QString &name, const QString *text)
{
    try {
        DBqwrite.insert();
        DBqwrite.field(QWRITE::Name).setString(name);
        if (text)
            DBqwrite.field(QWRITE::Comments).setString(*text);
        DBqwrite.post();
    } catch (const db::Error &e) {
        // A failed post can leave the table in insert state, which would count as unsaved changes
        // and block closing.
        if (DBqwrite.isEditing())
            DBqwrite.cancel();
        ui::showError(QStringLiteral("ERROR: APPEND - ") + e.message(), this);
        return false;
    }
    addName(name);
    return true;
}

// Returns true when the caller may go on: nothing was pending, the user dropped the changes, or
// they were stored. Commands that show another document or close the window call it first.
bool TfmQWEdit::OfferToSave()
{
    if (!editing())
        return true;
    try {
        if (!ui::askYesNo(QStringLiteral("Save Changes?"), this)) {
            DBqwrite.cancel();
            return true;
        }
        DBqwrite.post();
        return true;
    } catch (const std::exception &e) {
        ui::showError(errorText(e), this);
        return false;
    }
}

void TfmQWEdit::SelectDocument(int index)
{
    // Choosing the same document again does nothing unless changes are pending; then the user is
    // asked, and the document is reloaded.
    if (index == m_current && !editing())
        return;
    if (!OfferToSave()) {
        // The combo box already shows the new name while the table is still on the old row, so it
        // is moved back.
        DocumentList->setCurrentIndex(m_current);
        return;
    }
    m_current = index;
    showCurrent();
}

void TfmQWEdit::NewDocument()
{
    QString name;
    if (!ui::inputQuery(QStringLiteral("New Quick Write Document"), QStringLiteral("Enter Name"), name, this)
        || name.trimmed().isEmpty())
        return;
    // Asked after the name, so backing out of the name prompt leaves the pending changes
    // untouched.
    if (!OfferToSave())
        return;
    if (!insertDocument(name.left(NameWidth), nullptr))
        return;
    showCurrent();
    try {
        // The empty row is already posted; this second edit holds the default formatting. The new
        // document therefore opens with Save and Cancel enabled, and cancelling drops the
        // formatting but keeps the row.
        DBqwrite.edit();
        Notes->WPRichText->clearAll();
        ApplyWPDefaults(Notes->WPRichText, m_ctx.UserIni.get(), Section);
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    updateEnabling();
}

void TfmQWEdit::DeleteDocument()
{
    if (m_current < 0)
        return;
    const QString name = CurrentName();
    if (!ui::askYesNo(QStringLiteral("Delete ") + name + QStringLiteral(", are you sure?"), this))
        return;
    try {
        // The user has agreed to lose the document, so its pending changes are dropped without a
        // second question, and the table can move to the row to remove.
        if (editing())
            DBqwrite.cancel();
        if (DBqwrite.findKey({name}))
            DBqwrite.remove();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    DocumentList->removeItem(m_current);
    if (DocumentList->count() == 0) {
        m_current = -1;
        close();
        return;
    }
    // The following document takes over the position, or the new last one when the end was
    // deleted: removing row 2 of 3 leaves a count of 2, and min(2, 1) gives 1. Deleting the last
    // document closes the editor above.
    m_current = std::min(m_current, DocumentList->count() - 1);
    DocumentList->setCurrentIndex(m_current);
    showCurrent();
}

void TfmQWEdit::CopyDocument()
{
    if (m_current < 0)
        return;
    QString name;
    if (!ui::inputQuery(QStringLiteral("New Quick Write Document"), QStringLiteral("Description"), name, this)
        || name.trimmed().isEmpty())
        return;
    name = name.left(NameWidth);
    // The text as shown, unsaved changes included; written through a cursor of its own so that
    // the document being copied keeps its pending changes until the user decides on them.
    const QString text = Notes->WPRichText->storageText();
    try {
        db::Table copy(m_ctx.dbPELK, QStringLiteral("QWRITE"));
        copy.open();
        copy.insert();
        copy.field(QWRITE::Name).setString(name);
        copy.field(QWRITE::Comments).setString(text);
        copy.post();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
        return;
    }
    const int source = m_current;
    addName(name);
    const int copyIndex = m_current;
    // addName has made the copy current, but the table and editor still hold the source, so
    // m_current goes back to it before SelectDocument asks about its changes. With A, C, D and C
    // current at 1, a copy named B lands at 1 and pushes C to 2; a copy named E lands at 3 and C
    // stays at 1.
    m_current = source + (copyIndex <= source ? 1 : 0);
    SelectDocument(copyIndex);
}

void TfmQWEdit::SaveDocument()
{
    if (!editing())
        return;
    try {
        DBqwrite.post();
    } catch (const std::exception &e) {
        ui::showError(errorText(e), this);
    }
}

void TfmQWEdit::CancelChanges()
{
    if (!editing())
        return;
    try {
        DBqwrite.cancel();
    } catch (const std::exception &e) {
        ui::showError(errorText(e), this);
    }
}

void TfmQWEdit::ChangeName()
{
    if (m_current < 0)
        return;
    // Renaming posts the row, which would store pending text along with the name, and a failed
    // rename cancels the row, which would drop that text.
    if (editing()) {
        ui::showInformation(QStringLiteral("Cannot Change Name While In Edit or Insert Mode.\rTry saving/cancelling changes then try again"),
                            this);
        return;
    }
    QString name = CurrentName();
    if (!ui::inputQuery(QStringLiteral("Change Document Name"), QStringLiteral("Enter Name"), name, this)
        || name.trimmed().isEmpty() || name == CurrentName())
        return;
    name = name.left(NameWidth);
    try {
        DBqwrite.edit();
        DBqwrite.field(QWRITE::Name).setString(name);
        DBqwrite.post();
    } catch (const db::Error &e) {
        if (editing())
            DBqwrite.cancel();
        ui::showError(e.message(), this);
        return;
    }
    // The entry is taken out and added again because the new name may sort elsewhere; showCurrent
    // then finds the row under its new key.
    DocumentList->removeItem(m_current);
    addName(name);
    showCurrent();
}

void TfmQWEdit::EditProperties()
{
    if (m_current >= 0)
        TfmWPProp::EditDocumentProperties(Notes->WPRichText, this);
}

// QDialog::closeEvent itself calls reject() on a visible dialog. m_closing lets that inner call
// through to hide the window; without it, reject() and close() would keep calling each other.
void TfmQWEdit::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        close();
}

void TfmQWEdit::closeEvent(QCloseEvent *event)
{
    if (editing()) {
        ui::showWarning(QStringLiteral("Save or Cancel Changes First"), this);
        event->ignore();
        return;
    }
    m_closing = true;
    Notes->saveView(m_storage);
    if (m_mergeTable)
        m_mergeTable->close();
    DBqwrite.close();
    QDialog::closeEvent(event);
    m_closing = false;
}
