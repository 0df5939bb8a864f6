/*
 * Shows the document of one image container row and lets the user scan, import, turn, delete,
 * export and mail its pages. The first show loads the row's blob into the viewer and keeps a copy
 * for Undo, so DScimage and Container must be set before that. Scans and imports are combined with
 * the viewer's document and posted to the row at once through storeDocument(). Turned and deleted
 * pages live only in the viewer until such a post or until Close saves them. Export and e-mail
 * take their bytes from the row. While m_busy is set, new scans and imports are refused and the
 * window does not close.
 */
#include "correspondence/fmimageedit2.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "correspondence/fmemail2cnote.h"
#include "correspondence/fmscandevice.h"
#include "correspondence/imagecontainer.h"
#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/image/tifftopdf.h"
#include "platform/os/paths.h"
#include "platform/os/privatefiles.h"
#include "platform/pdf/pageops.h"
#include "platform/pdf/pdfviewer.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/fmprogress.h"

namespace {

const QString Section = QStringLiteral("PdfScanWindow");
constexpr double BlankPageThreshold = 0.04;
// The combo box is filled in this order and the settings keep the index, not the resolution: index
// 2 is 200. Reordering the list would change the meaning of saved settings, and a new length needs
// the clamp in the constructor changed too.
const int Resolutions[] = {100, 150, 200, 300, 600};

// Entries go in steps of 10 percent: index 0 is 10, index 9 is 100 and index 19 is 200. The last
// percent sign has no digit after it, so arg() leaves it in the text.
QString zoomText(int index)
{
    return QStringLiteral("%1  %").arg((index + 1) * 10);
}

} // namespace

TfmImageEdit2::TfmImageEdit2(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("View/Edit Image"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    Container.BlobField = CIMAGE::ImageStore;
    ImageDescriptionLabel = new QLabel(this);
    QFont heading = ImageDescriptionLabel->font();
    heading.setBold(true);
    ImageDescriptionLabel->setFont(heading);
    Viewer = new pdf::Viewer(this);
    buildToolBar();

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(this);
    StatusPanel1 = new QLabel(this);
    status->addWidget(StatusPanel0, 1);
    status->addWidget(StatusPanel1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(2);
    layout->addWidget(ImageDescriptionLabel);
    layout->addWidget(ToolBar);
    layout->addWidget(Viewer, 1);
    layout->addWidget(status);
    resize(900, 700);

    // The viewer can change page by itself, so the zoom list and the page number follow its signal
    // instead of relying on the commands.
    connect(Viewer, &pdf::Viewer::pageChanged, this, [this] {
        selectZoomEntry();
        showPageStatus();
    });

    // Without a storage the defaults set by buildToolBar() stay. Each stored index is clamped to
    // the entries its list has, since setCurrentIndex() with a number past the end would leave
    // nothing selected: a stored resolution index of 7 becomes 4.
    if ((m_storage = ui::attachPlacement(this, Section))) {
        m_storage->activate();
        EnableScannerInterface->setChecked(m_storage->readBool(QStringLiteral("ScannerInterface"), true));
        ScanSource->setCurrentIndex(std::clamp(m_storage->readInteger(QStringLiteral("ScanSource"), 0), 0, 1));
        ScanType->setCurrentIndex(std::clamp(m_storage->readInteger(QStringLiteral("ScanType"), 0), 0, 2));
        ScanResolution->setCurrentIndex(std::clamp(m_storage->readInteger(QStringLiteral("ScanResolution"), 2), 0, 4));
        ZoomList->setCurrentIndex(std::clamp(m_storage->readInteger(QStringLiteral("Zooming"), 9), 0, 19));
        DefaultImportFolder = m_storage->readString(QStringLiteral("ImportFolder"));
        ScanDevice = m_storage->readString(QStringLiteral("ScanDevice"));
    }
    // Setting the list's index from code does not send activated, so the viewer has to be told the
    // zoom here. It comes after the restore so that it covers the stored and the default entry
    // alike.
    Viewer->setZoomPercent((ZoomList->currentIndex() + 1) * 10);
}

TfmImageEdit2::~TfmImageEdit2() = default;

// Creates the actions, lists and menus together with their defaults; the constructor reads the
// stored settings into them afterwards, so it has to run first.
void TfmImageEdit2::buildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setIconSize(QSize(20, 20));
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QStyle *s = style();
    // Takes the icon from the desktop theme and falls back on a standard one of the style where
    // the theme has none.
    auto action = [this, s](const QString &hint, const char *theme, QStyle::StandardPixmap fallback, auto slot) {
        QAction *a = ToolBar->addAction(QIcon::fromTheme(QString::fromLatin1(theme), s->standardIcon(fallback)), hint);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Builds the same four-mode menu for scanning and for importing; run is the command that gets
    // the chosen mode.
    auto modeMenu = [this](auto run) {
        auto *menu = new QMenu(this);
        const struct
        {
            const char *text;
            PlacementMode mode;
            const char *hint;
        } items[] = {
            {"&Append", PlacementMode::Append, "Add pages to the end of the document"},
            {"&Insert", PlacementMode::Insert, "Insert pages ahead of the selected page"},
            {"Overla&y", PlacementMode::Overlay, "Replace pages with scanned pages from current page forward"},
            {"&Overwrite", PlacementMode::Overwrite,
             "Delete the current document and replace it with new scanned page(s)"},
        };
        menu->setToolTipsVisible(true);
        for (const auto &item : items) {
            QAction *a = menu->addAction(QString::fromLatin1(item.text));
            a->setData(int(item.mode));
            a->setToolTip(QString::fromLatin1(item.hint));
            a->setStatusTip(QString::fromLatin1(item.hint));
            // The slot runs long after the local table is gone, so it captures its own copy of the
            // mode and not a reference to the entry.
            const PlacementMode mode = item.mode;
            connect(a, &QAction::triggered, this, [run, mode] { run(mode); });
        }
        return menu;
    };

    SelectScanner = action(QStringLiteral("Select Scanner"), "scanner", QStyle::SP_ComputerIcon, [this] { SelectScannerClick(); });

    ScanMenu = modeMenu([this](PlacementMode m) { ScanClick(m); });
    ScanBtn = new QToolButton(this);
    ScanBtn->setText(QStringLiteral("&Scan"));
    ScanBtn->setToolTip(QStringLiteral("Start Scanning"));
    ScanBtn->setIcon(QIcon::fromTheme(QStringLiteral("scanner"), s->standardIcon(QStyle::SP_DriveFDIcon)));
    ScanBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ScanBtn->setMenu(ScanMenu);
    // Scanning has no default mode, so pressing the button opens the menu straight away. The
    // import button below uses MenuButtonPopup: its face runs QuickImportClick() and only its
    // arrow opens the menu.
    ScanBtn->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(ScanBtn);

    ImportMenu = modeMenu([this](PlacementMode m) { ImportClick(m); });
    ImportBtn = new QToolButton(this);
    ImportBtn->setToolTip(QStringLiteral("Import PDF File"));
    ImportBtn->setIcon(QIcon::fromTheme(QStringLiteral("document-import"), s->standardIcon(QStyle::SP_DialogOpenButton)));
    ImportBtn->setMenu(ImportMenu);
    ImportBtn->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ImportBtn, &QToolButton::clicked, this, [this] { QuickImportClick(); });
    ToolBar->addWidget(ImportBtn);

    Print = action(QStringLiteral("Print"), "document-print", QStyle::SP_FileDialogDetailedView, [this] { Viewer->print(); });
    Export = action(QStringLiteral("Export To PDF File"), "document-save-as", QStyle::SP_DialogSaveButton, [this] { ExportClick(); });
    Email = action(QStringLiteral("Send as email attachment."), "mail-send", QStyle::SP_ArrowRight, [this] { EmailClick(); });
    ToolBar->addSeparator();

    ScanType = new QComboBox(this);
    ScanType->addItems({QStringLiteral("Black & White"), QStringLiteral("Gray Scale"), QStringLiteral("Color")});
    ScanSource = new QComboBox(this);
    ScanSource->addItems({QStringLiteral("Flatbed"), QStringLiteral("Document Feeder")});
    ScanResolution = new QComboBox(this);
    // Each entry carries its resolution as data, which ScanSettings() reads, so the shown text is
    // never parsed.
    for (int dpi : Resolutions)
        ScanResolution->addItem(QString::number(dpi), dpi);
    ScanResolution->setCurrentIndex(2);
    ToolBar->addWidget(ScanType);
    ToolBar->addWidget(ScanSource);
    ToolBar->addWidget(ScanResolution);
    ToolBar->addSeparator();

    // The argument of RotateClick() counts quarter turns clockwise: 1 right, -1 left, 2 upside
    // down.
    RotateRight = action(QStringLiteral("Rotate Right"), "object-rotate-right", QStyle::SP_BrowserReload, [this] { RotateClick(1); });
    RotateLeft = action(QStringLiteral("Rotate Left"), "object-rotate-left", QStyle::SP_BrowserStop, [this] { RotateClick(-1); });
    ZoomIn = action(QStringLiteral("Zoom In"), "zoom-in", QStyle::SP_ArrowUp, [this] { ZoomInClick(); });
    ZoomOut = action(QStringLiteral("Zoom Out"), "zoom-out", QStyle::SP_ArrowDown, [this] { ZoomOutClick(); });
    // Turns the page upside down, for sheets that went through the feeder the wrong way round.
    Invert = action(QStringLiteral("Invert"), "object-flip-vertical", QStyle::SP_TitleBarShadeButton, [this] { RotateClick(2); });
    OriginalSize = action(QStringLiteral("Original Size"), "zoom-original", QStyle::SP_TitleBarNormalButton, [this] {
        Viewer->actualSize();
        selectZoomEntry();
    });
    FitWidth = action(QStringLiteral("Fit To Width"), "zoom-fit-width", QStyle::SP_ToolBarHorizontalExtensionButton, [this] {
        Viewer->fitWidth();
        selectZoomEntry();
    });
    FitPage = action(QStringLiteral("Fit To Page"), "zoom-fit-best", QStyle::SP_TitleBarMaxButton, [this] {
        Viewer->fitPage();
        selectZoomEntry();
    });
    Thumbnails = action(QStringLiteral("Thumbnail View"), "view-list-icons", QStyle::SP_FileDialogListView, [this] {
        Viewer->setThumbnailsVisible(!Viewer->thumbnailsVisible());
        selectZoomEntry();
    });
    ZoomList = new QComboBox(this);
    for (int i = 0; i < 20; ++i)
        ZoomList->addItem(zoomText(i));
    ZoomList->setCurrentIndex(9);
    ZoomList->setToolTip(QStringLiteral("Set Zoom"));
    // activated reports only choices made by the user, so updates of the list by code do not come
    // back here.
    connect(ZoomList, &QComboBox::activated, this, [this](int index) { ZoomListChange(index); });
    ToolBar->addWidget(ZoomList);
    ToolBar->addSeparator();

    DeletePage = action(QStringLiteral("Delete current page"), "edit-delete", QStyle::SP_TrashIcon, [this] { DeleteClick(); });
    DeletePage->setText(QStringLiteral("De&lete"));
    Undo = action(QStringLiteral("Undo"), "edit-undo", QStyle::SP_ArrowBack, [this] { UndoClick(); });
    CloseAction = action(QStringLiteral("&Close"), "window-close", QStyle::SP_DialogCloseButton, [this] { CloseClick(); });
    // The helper set "&Close" as the hint, ampersand included. With an empty hint Qt shows the
    // action's text without the ampersand.
    CloseAction->setToolTip(QString());
    // The toolbar shows icons only; these two buttons are switched to show their text as well.
    for (QAction *a : {DeletePage, CloseAction})
        if (auto *b = qobject_cast<QToolButton *>(ToolBar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // The viewer's own menu.
    ViewerMenu = new QMenu(this);
    EnableScannerInterface = ViewerMenu->addAction(QStringLiteral("&Enable Scanner Interface"));
    EnableScannerInterface->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    EnableScannerInterface->setCheckable(true);
    EnableScannerInterface->setChecked(true);
    SkipBlankPages = ViewerMenu->addAction(QStringLiteral("Skip &Blank Pages"));
    SkipBlankPages->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+B")));
    SkipBlankPages->setCheckable(true);
    SetDefaultImportFolder = ViewerMenu->addAction(QStringLiteral("Set Default Import Folder"));
    connect(SetDefaultImportFolder, &QAction::triggered, this, [this] { SetImportFolderClick(); });
    for (QAction *a : {EnableScannerInterface, SkipBlankPages})
        addAction(a);  // their shortcuts work anywhere in the window
    // With this policy the viewer sends a signal in place of a menu of its own. The position
    // arrives in the viewer's coordinates and has to be mapped to the screen for popup().
    Viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Viewer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { ViewerMenu->popup(Viewer->mapToGlobal(at)); });
}

// Turns the toolbar's choices into the settings of one scan. Changes the user makes in the scan
// dialog are applied to that copy and do not come back to the toolbar.
scan::Settings TfmImageEdit2::ScanSettings() const
{
    scan::Settings s;
    s.feeder = ScanSource->currentIndex() == 1;
    // The feeder takes both sides where the scanner can.
    s.duplex = s.feeder;
    s.resolution = ScanResolution->currentData().toInt();
    // The index is cast straight to the pixel type, so the order of the ScanType entries has to
    // match the enumeration. An empty selection (-1) counts as 0.
    s.pixelType = scan::PixelType(std::max(0, ScanType->currentIndex()));
    s.maxPages = -1;  // all the feeder holds
    s.skipBlankPages = SkipBlankPages->isChecked();
    s.blankThreshold = BlankPageThreshold;
    return s;
}

// Loads the document once. Later shows and those sent by the window system, such as restoring a
// minimised window, are skipped, because a reload would drop the unsaved pages in the viewer and
// replace the copy kept for Undo.
void TfmImageEdit2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    ui::WaitCursor wait;
    // Without user settings the folder stays empty, and EmailClick() then refuses to work.
    if (m_ctx.UserIni)
        m_privateFolder = os::toLocalPath(m_ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Private")).trimmed());
    m_original = storedDocument();
    // A document the viewer cannot read leaves it empty, without a message.
    if (!m_original.isEmpty())
        Viewer->load(m_original);
    showPageStatus();
}

// The document as the row holds it now, without the viewer's unsaved changes. A missing, closed or
// empty dataset gives empty bytes, the same as a container without a document.
QByteArray TfmImageEdit2::storedDocument() const
{
    if (!DScimage || !DScimage->isActive() || DScimage->isEmpty())
        return {};
    return DScimage->field(Container.BlobField).asBlob();
}

// The viewer counts pages from 0 and the user from 1: page 0 of 3 reads "Page 1 of 3".
void TfmImageEdit2::showPageStatus()
{
    const int count = Viewer->pageCount();
    StatusPanel1->setText(count > 0 ? QStringLiteral("Page %1 of %2").arg(Viewer->currentPage() + 1).arg(count)
                                    : QStringLiteral("Document is empty"));
}

// Shows the viewer's zoom in the list without changing it. Zooms between two entries are rounded
// down and those outside go to the ends: 125 selects "120  %" and 400 the last entry.
void TfmImageEdit2::selectZoomEntry()
{
    QSignalBlocker block(ZoomList);
    ZoomList->setCurrentIndex(std::clamp(Viewer->zoomPercent() / 10 - 1, 0, 19));
}

// Any answer other than Yes counts as No, so callers go on only after an explicit Yes.
bool TfmImageEdit2::askWarning(const QString &text)
{
    ui::MessageRequest request;
    request.kind = ui::MsgKind::Warning;
    request.text = text;
    request.buttons = {ui::MsgButton::Yes, ui::MsgButton::No};
    request.parent = this;
    return ui::messages().show(request) == ui::MsgButton::Yes;
}

// Disabling the toolbar stops its buttons, but not the window's closing; done() checks m_busy for
// that.
void TfmImageEdit2::setBusy(bool busy)
{
    m_busy = busy;
    ToolBar->setEnabled(!busy);
}

// Posts the document to the row and then shows it at the given page, counted from 0. On a database
// error the edit is cancelled, the user is told and false comes back with the viewer untouched, so
// the caller can keep the window open with the changes still in it.
bool TfmImageEdit2::storeDocument(const QByteArray &pdf, int showPage)
{
    if (!DScimage)
        return false;
    try {
        DScimage->edit();
        DScimage->field(Container.BlobField).setBlob(pdf);
        DScimage->post();
    } catch (const db::Error &e) {
        // edit() itself may have failed, in which case there is no edit to cancel.
        if (DScimage->isEditing())
            DScimage->cancel();
        ui::showError(e.message(), this);
        return false;
    }
    // Loads from the row and not from the argument, so the viewer shows what was really stored.
    Viewer->load(storedDocument());
    Viewer->showPage(showPage);
    showPageStatus();
    return true;
}

// Combines the new pages with the viewer's document, so pages turned or deleted there but not yet
// saved are stored along with them. The page number current is counted from 1. If the documents
// cannot be combined, the row and the viewer stay as they were.
bool TfmImageEdit2::placePages(PlacementMode mode, const QByteArray &newPages, int current)
{
    QByteArray result;
    try {
        result = PlacePages(Viewer->document(), current, newPages, mode);
    } catch (const pdf::Error &e) {
        ui::showError(e.message(), this);
        return false;
    }
    return storeDocument(result, 0);
}

// Asks, scans, converts the pages to one PDF and stores it by mode. Each failure or cancel before
// placePages() leaves the row and the viewer's document unchanged.
void TfmImageEdit2::ScanClick(PlacementMode mode)
{
    if (m_busy)
        return;
    if (Viewer->pageCount() >= 1 && mode == PlacementMode::Overwrite
        && !askWarning(QStringLiteral("Overwrite means you will overwite the current\rdocument container with the pages "
                                      "you are\rabout to retrieve from the scanner.\r\rAre you sure?")))
        return;
    // The method has many ways out; the destructor ends the busy state on every one of them,
    // exceptions included.
    struct Busy
    {
        TfmImageEdit2 *w;
        ~Busy() { w->setBusy(false); }
    } busy{this};
    setBusy(true);

    scan::Settings settings = ScanSettings();
    QString device = ScanDevice;
    // With the scanner interface switched off, the remembered device and the toolbar's settings
    // are used without asking. A device picked in the dialog holds for this scan only;
    // SelectScannerClick() is what changes the remembered one.
    if (EnableScannerInterface->isChecked()) {
        TfmScanDevice dialog(TfmScanDevice::Purpose::BeforeScan, this);
        {
            // Listing the devices can take a while. The block ends the wait cursor before the
            // dialog opens, which would otherwise show it too.
            ui::WaitCursor wait;
            dialog.setDevices(scan::listDevices(), device);
            dialog.setSettings(settings);
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        device = dialog.deviceName();
        settings = dialog.settings();
    }

    StatusPanel1->setText(QStringLiteral("Setting Scanner Paramers"));
    std::unique_ptr<scan::Session> session;
    {
        ui::WaitCursor wait;
        session = scan::Session::open(device);
    }
    StatusPanel1->clear();
    if (!session) {
        ui::showError(QStringLiteral("ERROR: Unable to scan"), this);
        showPageStatus();
        return;
    }
    // Taken before the scan and counted from 1, as placePages() expects: the viewer's first page
    // gives 1.
    const int current = Viewer->currentPage() + 1;

    scan::ScanResult result;
    {
        // The block closes the progress window before any result message appears.
        TfmProgress progress(this);
        progress.start(QStringLiteral("Scanning"), 0, 0);
        // Called with the page number during the scan; it answers false once the user has asked to
        // cancel.
        result = session->acquire(settings, [&progress](int page) {
            progress.setStatusText(QStringLiteral("Scanning page %1").arg(page));
            return !progress.CancelRequested();
        });
    }
    // The session ends here so that it is not kept open while a message box waits for the user.
    session.reset();
    showPageStatus();
    // The user cancelled, so there is no message, and pages already scanned are dropped.
    if (result.outcome == scan::ScanResult::Outcome::Cancelled)
        return;
    if (result.outcome == scan::ScanResult::Outcome::Failed) {
        ui::showError(QStringLiteral("Error during scanning.\r\r") + result.error, this);
        return;
    }
    // A scan can succeed without a page left, for instance when blank pages are skipped.
    if (result.pages.empty()) {
        ui::showInformation(QStringLiteral("Nothing to do."), this);
        return;
    }
    const image::PdfConversion pdf = image::imagesToPdf(result.pages, result.resolution);
    if (pdf.outcome != image::PdfConversion::Outcome::Converted) {
        ui::showError(QStringLiteral("Error during scanning.\r\r") + pdf.detail, this);
        return;
    }
    placePages(mode, pdf.pdf, current);
}

// The folder set by the user wins; otherwise it is the document folder of the user settings, and
// without those an empty string.
QString TfmImageEdit2::importFolder() const
{
    if (!DefaultImportFolder.trimmed().isEmpty())
        return DefaultImportFolder;
    return m_ctx.UserIni ? os::toLocalPath(m_ctx.UserIni->readString(QStringLiteral("Directories"), QStringLiteral("Document")).trimmed())
                         : QString();
}

// Returns an empty name when the user cancels. A ChooseImportFile function, when set, takes the
// place of the desktop's dialog and gets the same starting folder.
QString TfmImageEdit2::chooseImportFile()
{
    const QString folder = importFolder();
    if (ChooseImportFile)
        return ChooseImportFile(folder);
    return QFileDialog::getOpenFileName(this, QString(), folder,
                                        QStringLiteral("Adobe Acrobat (*.pdf *.PDF);;TIFF (*.tif *.TIF *.tiff *.TIFF);;"
                                                       "JPEG (*.jpg *.JPG *.jpeg *.JPEG)"));
}

// Fills pdf only when it returns true; on false the user has already been told why.
bool TfmImageEdit2::readImportFile(const QString &file, QByteArray &pdf)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::showError(QStringLiteral("The file %1 cannot be read: %2").arg(os::nameForMessage(file), f.errorString()), this);
        return false;
    }
    const QByteArray bytes = f.readAll();
    // The suffix decides, in upper or lower case, not the content. A file named PDF is passed on
    // unread, so damage in it shows up only when the callers combine the pages.
    if (QFileInfo(file).suffix().toUpper() == QStringLiteral("PDF")) {
        pdf = bytes;
        return true;
    }
    // Pictures are stored as the PDF documents they make, never as pictures called PDF.
    const image::PdfConversion converted = image::imageFileToPdf(bytes, 0);
    if (converted.outcome == image::PdfConversion::Outcome::ImageUnreadable) {
        ui::showError(QStringLiteral("Error Adding Image File"), this);
        return false;
    }
    if (converted.outcome != image::PdfConversion::Outcome::Converted) {
        ui::showError(QStringLiteral("Error Loading Converted Image"), this);
        return false;
    }
    pdf = converted.pdf;
    return true;
}

// The file is chosen before the overwrite question, and giving up at either point changes nothing.
// An empty document is not asked about, as there is nothing to lose.
void TfmImageEdit2::ImportClick(PlacementMode mode)
{
    if (m_busy)
        return;
    const QString file = chooseImportFile();
    if (file.isEmpty())
        return;
    if (Viewer->pageCount() >= 1 && mode == PlacementMode::Overwrite
        && !askWarning(QStringLiteral("Overwrite means you will overwite the current\rdocument container with the pages "
                                      "you are\rabout to import from a file.\r\rAre you sure?")))
        return;
    // Reading and storing can open message boxes, during which events still run; the busy state
    // keeps the window from closing underneath them.
    setBusy(true);
    const int current = Viewer->currentPage() + 1;
    QByteArray pdf;
    if (readImportFile(file, pdf))
        placePages(mode, pdf, current);
    setBusy(false);
}

// Import by the button's face, without a mode from the menu. An empty document raises no question
// and simply takes the file's pages.
void TfmImageEdit2::QuickImportClick()
{
    if (m_busy)
        return;
    const QString file = chooseImportFile();
    if (file.isEmpty())
        return;
    bool append = false;
    if (Viewer->pageCount() > 0) {
        append = ui::askYesNo(QStringLiteral("Append to existing Document"), this);
        if (!append)
            append = !askWarning(QStringLiteral("This will overwrite the contents of the current document\r\rAre you sure?"));
    }
    setBusy(true);
    QByteArray pdf;
    if (readImportFile(file, pdf)) {
        try {
            // The document as the viewer shows it, so that pages turned or deleted there stay so.
            const QByteArray result = append ? pdf::assemble({{Viewer->document()}, {pdf}}) : pdf::assemble({{pdf}});
            // After appending, the last page is shown, so the user sees that the pages arrived: 5
            // pages in all give index 4. A replaced document opens at its first page.
            storeDocument(result, append ? pdf::pageCount(result) - 1 : 0);
        } catch (const pdf::Error &e) {
            ui::showError(e.message(), this);
        }
    }
    setBusy(false);
}

// Turns the page in the viewer only. The added 360 keeps a left turn from going negative: 0 with
// -1 gives 270, and 270 with 1 gives 720, which is 0 again.
void TfmImageEdit2::RotateClick(int quarterTurns)
{
    const int page = Viewer->currentPage();
    if (page < 0)
        return;
    Viewer->setRotation(page, (Viewer->rotation(page) + 360 + 90 * quarterTurns) % 360);
}

// Removes the page from the viewer's document only; the row keeps it until the document is stored,
// so Undo or closing without saving brings it back.
void TfmImageEdit2::DeleteClick()
{
    if (Viewer->pageCount() < 1) {
        StatusPanel1->setText(QStringLiteral("Document is empty"));
        return;
    }
    if (!askWarning(QStringLiteral("Page Delete Selected, Are you sure?")))
        return;
    Viewer->deletePage(Viewer->currentPage());
    showPageStatus();
}

// Steps from the selected entry and not from the viewer's exact zoom: at 125 percent the list
// stands at 120, so the next step is 130. At the last entry nothing happens.
void TfmImageEdit2::ZoomInClick()
{
    if (ZoomList->currentIndex() < ZoomList->count() - 1)
        ZoomListChange(ZoomList->currentIndex() + 1);
}

void TfmImageEdit2::ZoomOutClick()
{
    if (ZoomList->currentIndex() > 0)
        ZoomListChange(ZoomList->currentIndex() - 1);
}

// Sets the list and the viewer together, since the step buttons come here as well as the list
// itself.
void TfmImageEdit2::ZoomListChange(int index)
{
    QSignalBlocker block(ZoomList);
    ZoomList->setCurrentIndex(index);
    Viewer->setZoomPercent((index + 1) * 10);
}

void TfmImageEdit2::ExportClick()
{
    if (Viewer->pageCount() < 1) {
        ui::showInformation(QStringLiteral("Document is empty"), this);
        return;
    }
    const QString folder = m_ctx.UserIni ? os::toLocalPath(m_ctx.UserIni->readString(QStringLiteral("Directories"),
                                                                                    QStringLiteral("Document")).trimmed())
                                         : QString();
    // The container's description becomes the proposed file name: "Policy" gives "Policy.pdf".
    const QString proposed = (DScimage ? DScimage->field(CIMAGE::ImageDesc).asString() : QString()) + QStringLiteral(".pdf");
    QString file;
    if (ChooseExportFile) {
        file = ChooseExportFile(folder, proposed);
    } else {
        QFileDialog dialog(this, QStringLiteral("Export to file"), QDir(folder).filePath(proposed),
                           QStringLiteral("Portable Document Format (*.PDF *.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added by the dialog when the typed name has no suffix.
        dialog.setDefaultSuffix(QStringLiteral("PDF"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().front();
    }
    if (file.isEmpty()) {
        ui::showInformation(QStringLiteral("No file was exported"), this);
        return;
    }
    QFile out(file);
    // QFile buffers what it writes, so flush() is part of the check: a full disk may show up only
    // there, and otherwise the error would pass unnoticed.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(storedDocument()) < 0 || !out.flush()) {
        ui::showError(QStringLiteral("The file %1 could not be written: %2").arg(os::nameForMessage(file), out.errorString()), this);
        out.remove();
    }
}

// Writes the stored document to a file in the private folder, opens the mail composer with it and
// deletes it afterwards. The name is fixed, which lets done() remove it as well.
void TfmImageEdit2::EmailClick()
{
    if (m_privateFolder.isEmpty() || !os::makePrivateFolder(m_privateFolder)) {
        ui::showError(QStringLiteral("The private folder %1 cannot be used.").arg(os::nameForMessage(m_privateFolder)), this);
        return;
    }
    const QString attachment = QDir(m_privateFolder).filePath(QStringLiteral("attachment.pdf"));
    // The order matters: a leftover goes first, os::createPrivateFile() then makes the file, and
    // only after that is the document written into it.
    QFile::remove(attachment);
    QFile out(attachment);
    os::createPrivateFile(attachment);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(storedDocument()) < 0 || !out.flush()) {
        ui::showError(QStringLiteral("The file %1 could not be written: %2").arg(os::nameForMessage(attachment), out.errorString()), this);
        QFile::remove(attachment);
        return;
    }
    // Closed before the composer opens, so that the attachment is complete on disk when it is
    // read.
    out.close();
    QString address;
    // The address is only a convenience: when the lookup fails or finds nobody, the composer still
    // opens, with an empty To box.
    try {
        db::Query person(m_ctx.dbPELK, QStringLiteral("SELECT Email FROM LCLIENT WHERE ClientID = :ClientID AND DependentID = :DependentID"));
        person.setParam(QStringLiteral("ClientID"), Container.ClientID);
        person.setParam(QStringLiteral("DependentID"), Container.DependentID);
        person.open();
        if (!person.isEmpty())
            address = person.field(LCLIENT::Email).asString().trimmed();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    {
        // The composer runs modally and is destroyed at the end of the block, so the attachment
        // has to last no longer than that.
        TfmEmail2Cnote composer(m_ctx, this);
        composer.EditTo->setPlainText(address);
        composer.EditAttach->setPlainText(attachment);
        composer.exec();
    }
    QFile::remove(attachment);
}

// Brings back the document as it was when the window opened, in the viewer only. A container that
// was empty then has nothing to restore.
void TfmImageEdit2::UndoClick()
{
    if (!askWarning(QStringLiteral("This will restore the original document and \ryou will lose your changes. \r\rAre you sure?")))
        return;
    if (m_original.isEmpty()) {
        ui::showInformation(QStringLiteral("Unable to restore original document"), this);
        return;
    }
    Viewer->load(m_original);
    // The row may hold scans and imports made since; Close offers to store the original again.
    Viewer->setChanged(m_original != storedDocument());
    showPageStatus();
}

// Offers to save what exists only in the viewer. Answering No drops those changes, but scans and
// imports are already in the row and stay there.
void TfmImageEdit2::CloseClick()
{
    if (Viewer->isChanged()
        && askWarning(QStringLiteral("This document has been changed.\r\rDo you want to save the changes?"))) {
        // A document whose last page was deleted is stored empty.
        if (!storeDocument(Viewer->document(), Viewer->currentPage()))
            return;  // the user has been told; nothing of the changes is lost while the window stays
    }
    Viewer->setChanged(false);
    accept();
}

// The choice is kept in ScanDevice for later scans and is written to the settings when the window
// closes.
void TfmImageEdit2::SelectScannerClick()
{
    TfmScanDevice dialog(TfmScanDevice::Purpose::SelectScanner, this);
    {
        ui::WaitCursor wait;
        dialog.setDevices(scan::listDevices(), ScanDevice);
    }
    if (dialog.exec() == QDialog::Accepted)
        ScanDevice = dialog.deviceName();
}

// Saving an empty folder is allowed: importFolder() then goes back to the document folder of the
// user settings.
void TfmImageEdit2::SetImportFolderClick()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Set Default Import Folder"));
    auto *folder = new QLineEdit(DefaultImportFolder, &dialog);
    folder->setMinimumWidth(360);
    auto *browse = new QPushButton(QStringLiteral("..."), &dialog);
    connect(browse, &QPushButton::clicked, &dialog, [&dialog, folder] {
        const QString chosen = QFileDialog::getExistingDirectory(&dialog, QStringLiteral("Default Import Folder"), folder->text());
        if (!chosen.isEmpty())
            folder->setText(chosen);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(folder, 1);
    row->addWidget(browse);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Default Import Folder"), &dialog));
    layout->addLayout(row);
    layout->addWidget(buttons);
    if (dialog.exec() == QDialog::Accepted)
        DefaultImportFolder = folder->text().trimmed();
}

// Writes the keys the constructor reads. Lists are kept by index, so their entries must keep their
// order. SkipBlankPages is not among them and starts switched off in each window.
void TfmImageEdit2::saveSettings()
{
    if (!m_storage)
        return;
    m_storage->writeBool(QStringLiteral("ScannerInterface"), EnableScannerInterface->isChecked());
    m_storage->writeInteger(QStringLiteral("ScanSource"), ScanSource->currentIndex());
    m_storage->writeInteger(QStringLiteral("ScanType"), ScanType->currentIndex());
    m_storage->writeInteger(QStringLiteral("ScanResolution"), ScanResolution->currentIndex());
    m_storage->writeInteger(QStringLiteral("Zooming"), ZoomList->currentIndex());
    m_storage->writeString(QStringLiteral("ImportFolder"), DefaultImportFolder);
    m_storage->writeString(QStringLiteral("ScanDevice"), ScanDevice);
}

// Accepting, rejecting and closing the window all end here. Returning without calling the base
// method is what keeps the window open while a scan or import runs.
void TfmImageEdit2::done(int result)
{
    if (m_busy)
        return;  // a scan or import finishes first
    saveSettings();
    if (!m_privateFolder.isEmpty())
        QFile::remove(QDir(m_privateFolder).filePath(QStringLiteral("attachment.pdf")));
    // An edit still open on the caller's dataset is posted before the window goes. If that fails
    // it is cancelled, so the caller does not get the row back in the middle of an edit, and the
    // window closes all the same.
    if (DScimage && DScimage->isEditing()) {
        try {
            DScimage->post();
        } catch (const db::Error &e) {
            DScimage->cancel();
            ui::showError(e.message(), this);
        }
    }
    m_original.clear();
    QDialog::done(result);
}

// Opens the editor on the current row of the caller's dataset and returns when it is closed. The
// editor works on that dataset directly, so it has to stay open and on the same row meanwhile; the
// fields are set before exec() because the first show already reads the document.
void ShowImageEditor(AppContext &ctx, db::DataSet &containers, QWidget *parent)
{
    TfmImageEdit2 editor(ctx, parent);
    editor.DScimage = &containers;
    editor.Container.BlobField = CIMAGE::ImageStore;
    editor.Container.ClientID = containers.field(CIMAGE::ClientID).asInteger();
    editor.Container.DependentID = containers.field(CIMAGE::DependentID).asInteger();
    editor.Container.SequenceNo = containers.field(CIMAGE::SequenceNo).asInteger();
    editor.Container.FileType = containers.field(CIMAGE::FileType).asInteger();
    editor.Container.ImageType = containers.field(CIMAGE::ImageType).asInteger();
    editor.ImageDescriptionLabel->setText(ContainerHeading(containers));
    editor.exec();
}
