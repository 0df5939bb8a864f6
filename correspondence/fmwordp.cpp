/*
 * Runs a word processor window around a NotesEditorFrame: the frame supplies the editor, tool bar
 * and page panel, and the window adds menus, file handling, the title and printing of chosen
 * pages. Menu items, file buttons and the frame's signals end in the same command methods, which
 * work on Notes->WPRichText. FileName and the editor's changed flag are the shared state. New,
 * Open and closing first go through OfferToSave, files are written through saveTo, and setTitle
 * and showPagePanel then bring the display up to date.
 */
#include "correspondence/fmwordp.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "clients/fmwpprop.h"
#include "clients/noteseditorframe.h"
#include "clients/wpdefaults.h"
#include "correspondence/fmprintselection.h"
#include "platform/config/inifile.h"
#include "platform/os/paths.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/wp/editor.h"
#include "platform/wp/printing.h"
#include "shell/core/appcontext.h"
#include "shell/core/lenttimers.h"

namespace {

const QString Section = QStringLiteral("WordProcessing");
const QString OpenFilter = QStringLiteral("Rich Text (*.RTF *.rtf);;Text (*.TXT *.txt);;All Files (*)");
const QString SaveFilter = QStringLiteral("Rich Text (*.RTF *.rtf);;Plain Text (*.TXT *.txt);;All Files (*)");

// Looks only at the part after the last dot, in either letter case: "Letter.rtf" passes,
// "Letter.rtf.bak" and "Letter" do not.
bool knownExtension(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return suffix == QLatin1String("RTF") || suffix == QLatin1String("TXT");
}

} // namespace

TfmWordp::TfmWordp(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fmWordp"));
    // Closing deletes the window, so it has to be created with new, and pointers to it end with an
    // accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 640);
    if (ctx.UserIni)
        DocumentFolder = ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MenuBar = new QMenuBar(this);
    layout->setMenuBar(MenuBar);
    Notes = new NotesEditorFrame(this);
    Notes->Section = Section;
    // Borrowed: the context keeps ownership, so its configuration has to outlive the frame's use
    // of it.
    Notes->UserIni = ctx.UserIni.get();
    Notes->ProgramFolder = ctx.ProgramFolder();
    Notes->DocumentFolder = DocumentFolder;
    Notes->MergePrintMode = NotesEditorFrame::MergePrint::Hidden;
    layout->addWidget(Notes, 1);

    ZoomEntry = new QSpinBox(this);
    ZoomEntry->setRange(10, 500);
    ZoomEntry->setSuffix(QStringLiteral("%"));
    ZoomEntry->setToolTip(QStringLiteral("% of actual size"));
    Notes->ToolBar->addWidget(ZoomEntry);
    // The spin box and the editor set each other. The circle ends because QSpinBox::setValue emits
    // nothing for an unchanged value: typing 120 sets the editor to 120, and the echo finds the
    // box already at 120.
    connect(ZoomEntry, &QSpinBox::valueChanged, Notes->WPRichText, &wp::Editor::setZoom);
    connect(Notes->WPRichText, &wp::Editor::zoomChanged, ZoomEntry, &QSpinBox::setValue);
    buildMenus();

    // The page panel carries the changed mark; the frame's own text is replaced after it.
    connect(Notes->WPRichText, &wp::Editor::caretPlaceChanged, this, &TfmWordp::showPagePanel);
    connect(Notes->WPRichText, &wp::Editor::changedChanged, this, &TfmWordp::showPagePanel);
    connect(Notes, &NotesEditorFrame::saveRequested, this, [this] { SaveDocument(); });
    connect(Notes, &NotesEditorFrame::cancelRequested, this, [this] { NewDocument(); });
    connect(Notes, &NotesEditorFrame::clearRequested, this, [this] { Notes->WPRichText->clearAll(); });
    connect(Notes, &NotesEditorFrame::closeRequested, this, &QWidget::close);

    // The panel is written again after the frame's tick, so that the text with the changed mark is
    // the one that stays.
    WPTimer1 = BorrowTimer(this, LentTimer::WPTimer1, [this] {
        Notes->tick();
        showPagePanel();
    });
    m_storage = ui::attachPlacement(this, QStringLiteral("WordProcessorWindow"));
    m_storage->activate();
    Notes->restoreView(m_storage);
    // closeEvent writes ZoomKept, so 98 percent applies until a window has been closed once; from
    // then on the zoom left by restoreView stands.
    if (!m_storage->readBool(QStringLiteral("ZoomKept"), false))
        Notes->WPRichText->setZoom(98);
    // Brings the box in line even when the steps above sent no zoomChanged.
    ZoomEntry->setValue(Notes->WPRichText->zoom());
    NewDocument();
}

TfmWordp::~TfmWordp() = default;

void TfmWordp::buildMenus()
{
    DocumentMenu = MenuBar->addMenu(QStringLiteral("&Document"));
    // The shortcut works only while the focus is inside this window, which leaves the same keys
    // free elsewhere. For that the action must also belong to the window itself: attached to the
    // menu alone, it would not react while the user types in the editor.
    auto item = [this](QMenu *menu, const QString &text, const QString &shortcut, auto slot) {
        QAction *a = menu->addAction(text);
        if (!shortcut.isEmpty())
            a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    New1 = item(DocumentMenu, QStringLiteral("&New"), QStringLiteral("Ctrl+N"), [this] { NewDocument(); });
    Open1 = item(DocumentMenu, QStringLiteral("&Open..."), QStringLiteral("Ctrl+O"), [this] { OpenDocument(); });
    // Close empties the window but keeps it open; Exit1 is the item that closes it.
    Close1 = item(DocumentMenu, QStringLiteral("&Close"), {}, [this] { NewDocument(); });
    Save1 = item(DocumentMenu, QStringLiteral("&Save"), QStringLiteral("Ctrl+S"), [this] { SaveDocument(); });
    SaveAs1 = item(DocumentMenu, QStringLiteral("Save &As..."), {}, [this] { SaveDocumentAs(); });
    Properties1 = item(DocumentMenu, QStringLiteral("Proper&ties..."), {}, [this] {
        TfmWPProp::EditDocumentProperties(Notes->WPRichText, this);
    });
    DocumentMenu->addSeparator();
    PageSetup1 = item(DocumentMenu, QStringLiteral("Page Set&up..."), {}, [this] { Notes->pageSetupDialog(); });
    PrinterSetup1 = item(DocumentMenu, QStringLiteral("Printer S&etup..."), {}, [this] { Notes->printerSetup(); });
    Print1 = item(DocumentMenu, QStringLiteral("&Print"), {}, [this] { Notes->printNote(); });
    PrintPageRange1 = item(DocumentMenu, QStringLiteral("Print Page &Range"), {}, [this] { PrintPageRange(); });
    DocumentMenu->addSeparator();
    Exit1 = item(DocumentMenu, QStringLiteral("E&xit Word Processing"), {}, [this] { close(); });

    EditMenu = MenuBar->addMenu(QStringLiteral("&Edit"));
    Undo1 = item(EditMenu, QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"), [this] { Notes->UndoButton->trigger(); });
    Defaults1 = item(EditMenu, QStringLiteral("&Defaults..."), {}, [this] { Notes->openDefaults(); });

    // On the editor's pop-up menu.
    PrintPageNumbers1 = new QAction(QStringLiteral("Print Page &Numbers"), this);
    // toggled also fires when the check mark is set from code. SetPrintPageNumbers returns early
    // if the page setup already agrees, so such a call changes nothing.
    PrintPageNumbers1->setCheckable(true);
    connect(PrintPageNumbers1, &QAction::toggled, this, &TfmWordp::SetPrintPageNumbers);
    Notes->PopupMenu->addSeparator();
    Notes->PopupMenu->addAction(PrintPageNumbers1);

    // The file buttons lead the tool bar.
    QToolBar *bar = Notes->ToolBar;
    // Inserting each button before the same action keeps the order of the array: New, Open, Save,
    // Close, then Exit and a separator. A null `first` would append instead.
    QAction *first = bar->actions().isEmpty() ? nullptr : bar->actions().first();
    const std::pair<const char *, QAction *> fileButtons[] = {{"New", New1}, {"Open", Open1}, {"Save", Save1}, {"Close", Close1}};
    for (const auto &[hint, command] : fileButtons) {
        auto *a = new QAction(QString::fromLatin1(hint), bar);
        a->setToolTip(QString::fromLatin1(hint));
        // The button only triggers the menu's action, so both run the same slot.
        connect(a, &QAction::triggered, command, &QAction::trigger);
        bar->insertAction(first, a);
    }
    auto *exit = new QAction(QStringLiteral("Exit"), bar);
    exit->setToolTip(QStringLiteral("Exit Word Processing"));
    connect(exit, &QAction::triggered, Exit1, &QAction::trigger);
    bar->insertAction(first, exit);
    bar->insertSeparator(first);
}

QString TfmWordp::PagePrefix() const
{
    return Notes->WPRichText->isChanged() ? QStringLiteral("* Page ") : QStringLiteral(" Page ");
}

// With the caret on page 3 of a changed text the panel reads "* Page 3".
void TfmWordp::showPagePanel()
{
    Notes->PagePanel->setText(PagePrefix() + QString::number(Notes->WPRichText->caretPlace().page));
}

void TfmWordp::setTitle()
{
    setWindowTitle(QStringLiteral("Word Processing - ") + (FileName.isEmpty() ? QStringLiteral("(Untitled)") : FileName));
}

// An empty result means cancelled, and callers must test for it before using the path. ChooseFile,
// when set, replaces the whole dialog, including the default suffix below.
QString TfmWordp::chooseFile(const QString &title, const QString &filter, bool save)
{
    if (ChooseFile)
        return ChooseFile(title, filter, save);
    QFileDialog dlg(this, title, os::toLocalPath(DocumentFolder.trimmed()), filter);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension, such as "Letter", comes back as "Letter.RTF".
    dlg.setDefaultSuffix(QStringLiteral("RTF"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

// The extension of `path` decides the format. FileName and the changed flag are touched only after
// a successful write, so after a failure the text still counts as unsaved and keeps its old name.
bool TfmWordp::saveTo(const QString &path)
{
    QString error;
    if (!Notes->WPRichText->saveFile(path, wp::formatForFileName(path), &error)) {
        ui::showError(error, this);
        return false;
    }
    FileName = path;
    Notes->WPRichText->setChanged(false);
    setTitle();
    showPagePanel();
    return true;
}

// True means that the caller may discard the text, not that it was saved: answering No gives true
// as well. A cancelled file dialog or a failed write gives false and stops the caller.
bool TfmWordp::OfferToSave()
{
    if (!Notes->WPRichText->isChanged())
        return true;
    if (!ui::askYesNo(QStringLiteral("Save Changes?"), this))
        return true;
    return SaveDocument();
}

bool TfmWordp::NewDocument()
{
    if (!OfferToSave())
        return false;
    // Cleared only after OfferToSave, which needs the old name to save the old text.
    FileName.clear();
    Notes->WPRichText->loadStorageText(QString());
    ApplyWPDefaults(Notes->WPRichText, m_ctx.UserIni.get(), Section);
    // Comes after loading and applying the defaults, so that neither counts as a change by the
    // user.
    Notes->WPRichText->setChanged(false);
    setTitle();
    showPagePanel();
    return true;
}

bool TfmWordp::OpenDocument()
{
    const QString path = chooseFile(QStringLiteral("Open"), OpenFilter, false);
    // The file is chosen first, so cancelling the dialog never leads to the save question.
    if (path.isEmpty() || !OfferToSave())
        return false;
    wp::FileFormat format = wp::FileFormat::Rtf;
    // A file with another extension, such as "notes.txt", is read as plain text only on Yes; No
    // reads it as RTF. Files ending in RTF raise no question.
    if (QFileInfo(path).suffix().toUpper() != QLatin1String("RTF")
        && ui::askYesNo(QStringLiteral("Switch off RTF formatting"), this, QStringLiteral("Loading file")))
        format = wp::FileFormat::PlainText;
    QString error;
    if (!Notes->WPRichText->loadFile(path, format, &error)) {
        ui::showError(error, this);
        return false;
    }
    // Set only once the file has loaded; from here on SaveDocument writes to this path without
    // asking for a name.
    FileName = path;
    QTextCursor start = Notes->WPRichText->textCursor();
    start.movePosition(QTextCursor::Start);
    Notes->WPRichText->setTextCursor(start);
    Notes->WPRichText->setChanged(false);
    setTitle();
    showPagePanel();
    Notes->WPRichText->setFocus();
    return true;
}

bool TfmWordp::SaveDocument()
{
    if (!FileName.isEmpty())
        return saveTo(FileName);
    const QString path = chooseFile(QStringLiteral("Save"), SaveFilter, true);
    return !path.isEmpty() && saveTo(path);
}

bool TfmWordp::SaveDocumentAs()
{
    const QString path = chooseFile(QStringLiteral("Save"), SaveFilter, true);
    if (path.isEmpty())
        return false;
    // Asked before anything is written, so No leaves the disk, FileName and the changed flag
    // alone.
    if (!knownExtension(path) && !ui::askYesNo(QStringLiteral("No File Extension\r\rContinue?"), this))
        return false;
    return saveTo(path);
}

void TfmWordp::PrintPageRange()
{
    TfmPrintSelection dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // An entry such as "1,3,5,8-13" selects pages 1, 3, 5 and 8 to 13. An unreadable entry gives
    // no value and ends the command before the printer is asked for.
    const std::optional<wp::PageRanges> pages = wp::parsePageList(dlg.Pages->text());
    if (!pages) {
        ui::showError(QStringLiteral("Pages: (like '1,3,5,8-13')"), this);
        return;
    }
    if (!wp::choosePrinter(Notes->printer(), this))
        return;
    wp::PrintOptions options;
    options.pages = *pages;
    options.title = windowTitle();
    QString error;
    if (!Notes->WPRichText->print(Notes->printer(), options, &error))
        ui::showError(error, this);
}

void TfmWordp::SetPrintPageNumbers(bool on)
{
    wp::PageSetup page = Notes->WPRichText->pageSetup();
    // beginChange is asked only when the setting really differs; if it refuses, the page setup
    // stays as it is.
    if (page.pageNumbersInFooter == on || !Notes->WPRichText->beginChange())
        return;
    // Only this field of the copy changes, so writing the whole setup back keeps the other page
    // settings.
    page.pageNumbersInFooter = on;
    Notes->WPRichText->setPageSetup(page);
}

void TfmWordp::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open with its text. The view is stored below only when
    // the window really closes.
    if (!OfferToSave()) {
        event->ignore();
        return;
    }
    m_storage->writeBool(QStringLiteral("ZoomKept"), true);
    Notes->saveView(m_storage);
    QWidget::closeEvent(event);
}
