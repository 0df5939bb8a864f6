/*
 * Lists the .ZIP files of the archive folder, shows what the chosen one contains, and extracts,
 * deletes or finds them. The folder is read when the window is first shown and again, quietly,
 * each time it becomes active. Extracting unpacks the text of each selected archive into the
 * import folder and stages it in the database. The actions work from file names joined to Folder,
 * not from list items, because a re-read replaces the items. While an extraction handles window
 * events in its loop, m_busy keeps the list from being re-read and the window from closing.
 */
#include "funddata/fmarchiveview.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "funddata/fmdownloadstatus.h"
#include "funddata/fmvykmain.h"
#include "funddata/funddataarchive.h"
#include "funddata/funddatafile.h"
#include "funddata/stagingsink.h"
#include "funddata/trackedfiles.h"
#include "funddata/vyksettings.h"
#include "platform/archive/ziparchive.h"
#include "platform/db/errors.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/storedpassword.h"

namespace funddata {

namespace {

const QString kPlacement = QStringLiteral("ArchiveViewWindow");
const QString kListWidthKey = QStringLiteral("ListWidth");
const QString kFolderError = QStringLiteral("Error: Check File Location For Zip Folder");

// The order is that of the header labels and of the texts in ShowContents; a new column has to be
// added in all three places and to the column count of the table.
enum ContentsColumn { NameColumn, PackedColumn, TimeColumn, SizeColumn, PathColumn };

} // namespace

// The typed text has to contain the archive's name, not the other way round: "1234503.001.zip"
// finds "1234503.001.ZIP", while "1234503" alone finds nothing. The first match in list order
// wins; -1 means none.
int findArchiveByName(const QStringList &names, const QString &typed)
{
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < names.size(); ++i) {
        // The whole name before ".ZIP": every archive of one company and file type shares its first
        // eight characters ("1234503."), so they alone would always find the first of them.
        QString base = names.at(i);
        if (base.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive))
            base.chop(4);
        // A file named just ".ZIP" leaves an empty base, which every text contains, so it is
        // passed over.
        if (!base.isEmpty() && typed.contains(base, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

TfmArchiveView::TfmArchiveView(TfmVykMain &manager, QWidget *parent) : QDialog(parent), m_manager(manager)
{
    setWindowTitle(QStringLiteral("Archive Folder"));
    resize(820, 480);
    auto *layout = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);
    FileList = new QListWidget(Splitter);
    FileList->setObjectName(QStringLiteral("FileList"));
    FileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The items keep the order in which ReadFolder adds them, which is already by name.
    FileList->setSortingEnabled(false);
    Contents = new QTableWidget(0, 5, Splitter);
    Contents->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Packed"), QStringLiteral("Time Stamp"),
                                         QStringLiteral("Size"), QStringLiteral("Path")});
    Contents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Contents->setSelectionBehavior(QAbstractItemView::SelectRows);
    Contents->verticalHeader()->hide();
    Contents->horizontalHeader()->setStretchLastSection(true);
    // Hidden until ShowContents fills it for the first time.
    Contents->hide();
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);

    const auto foot = ui::addFootButtons(this, layout,
                                         {.captions = {QStringLiteral("&Delete"), QStringLiteral("&Close"),
                                                       QStringLiteral("&Extract"), QStringLiteral("&Find")},
                                          .alignment = ui::FootAlignment::Right,
                                          .leading = {},
                                          .firstIsDefault = false});
    // The buttons come back in the order of the captions above, so the indexes depend on that
    // list.
    DeleteBtn = foot[0];
    CloseBtn = foot[1];
    ExtractBtn = foot[2];
    FindBtn = foot[3];
    FindBtn->setToolTip(QStringLiteral("Find A File By Name"));

    m_storage = ui::attachPlacement(this, kPlacement);
    m_storage->activate();
    const int listWidth = m_storage->readInteger(kListWidthKey, 0);
    // With no width stored the key reads as 0, and the list starts at 260.
    Splitter->setSizes({listWidth > 0 ? listWidth : 260, width()});
    connect(Splitter, &QSplitter::splitterMoved, this,
            [this] { m_storage->writeInteger(kListWidthKey, Splitter->sizes().value(0)); });

    // Clicking an item that is already selected changes no selection, so the click needs its own
    // connection.
    connect(FileList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { ShowContents(item->text()); });
    // A change by the keyboard shows the archive it selects; the list's own choice of a current
    // row when it gets the focus selects nothing and shows nothing.
    connect(FileList, &QListWidget::itemSelectionChanged, this, [this] {
        QListWidgetItem *item = FileList->currentItem();
        // The extraction loop deselects finished archives; without the test of m_busy that could
        // open an archive in the middle of it.
        if (item && item->isSelected() && !m_busy)
            ShowContents(item->text());
    });
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmArchiveView::DeleteBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TfmArchiveView::reject);
    connect(ExtractBtn, &QPushButton::clicked, this, &TfmArchiveView::ExtractBtnClick);
    connect(FindBtn, &QPushButton::clicked, this, &TfmArchiveView::FindBtnClick);
}

void TfmArchiveView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Folder is taken from the settings at the first showing; later showings keep it, and
    // changeEvent does the refreshing.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    ui::WaitCursor wait;
    // Without a settings file Folder stays empty, which ReadFolder reports as a folder it cannot
    // use.
    Folder = m_manager.context().UserIni ? readVykSettings(*m_manager.context().UserIni).zip : QString();
    ReadFolder();
}

void TfmArchiveView::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Coming back to the window shows the folder as it is now (files copied in meanwhile).
    // Quietly: the window comes back to the front after every message box, and a box of its own
    // would bring it back again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_shownOnce && !m_busy)
        ReadFolder(true);
}

// Rebuilds the list from the disk and puts the selection and the current row back by file name;
// names gone from the disk drop out. When the folder is missing or unreadable it returns false
// with the list empty, and `quiet` holds back only the message.
bool TfmArchiveView::ReadFolder(bool quiet)
{
    // Both are noted before clear(), which deletes the items they are read from.
    const QStringList selected = selectedNames();
    const QString current = FileList->currentItem() ? FileList->currentItem()->text() : QString();
    FileList->clear();
    const QDir dir(Folder);
    // An empty path is tested by itself, because QDir takes it for the current directory.
    if (Folder.isEmpty() || !dir.exists() || !dir.isReadable()) {
        if (!quiet)
            ui::showError(kFolderError, this);
        return false;
    }
    // QDir matches name filters without regard to case unless told otherwise, so ".zip" files are
    // listed too.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.ZIP")}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                          QDir::Name | QDir::IgnoreCase);
    QFileIconProvider icons;
    // Each selection put back below would otherwise signal a change and open an archive.
    const QSignalBlocker block(FileList);
    for (const QFileInfo &file : files) {
        auto *item = new QListWidgetItem(icons.icon(file), file.fileName(), FileList);
        if (selected.contains(file.fileName()))
            item->setSelected(true);
        // NoUpdate makes the row current without selecting it, so an unselected current row stays
        // unselected.
        if (file.fileName() == current)
            FileList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    return true;
}

// Gives copies of the names in list order, which stay good when the list is rebuilt during a
// message box.
QStringList TfmArchiveView::selectedNames() const
{
    QStringList names;
    for (int i = 0; i < FileList->count(); ++i)
        if (FileList->item(i)->isSelected())
            names << FileList->item(i)->text();
    return names;
}

// Finds the item by its name again; a name no longer listed changes nothing.
void TfmArchiveView::select(const QString &name, bool on)
{
    for (int i = 0; i < FileList->count(); ++i)
        if (FileList->item(i)->text() == name)
            FileList->item(i)->setSelected(on);
}

void TfmArchiveView::ShowContents(const QString &archiveName)
{
    // Emptied before the archive is opened, so that a damaged one does not leave the rows of the
    // archive shown before.
    Contents->setRowCount(0);
    Contents->show();
    try {
        archive::ZipReader reader(QDir(Folder).filePath(archiveName));
        reader.open();
        const QLocale locale;
        for (const archive::ZipEntry &entry : reader.entries()) {
            const int row = Contents->rowCount();
            Contents->insertRow(row);
            const QStringList texts{entry.fileName(), locale.toString(entry.packedSize),
                                    entry.modified.isValid() ? entry.modified.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"))
                                                             : QString(),
                                    locale.toString(entry.size), entry.folder()};
            // The position in texts is also the column number, which is why c can be compared with
            // the enum.
            for (int c = 0; c < texts.size(); ++c) {
                auto *item = new QTableWidgetItem(texts.at(c));
                if (c == PackedColumn || c == SizeColumn)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                Contents->setItem(row, c, item);
            }
        }
    } catch (const archive::ArchiveError &) {
        // A damaged archive shows no contents; extracting it says what is wrong.
    }
    Contents->resizeColumnsToContents();
}

// The manager's two buttons are locked as well, since the extraction loop lets events through and
// this window keeps using the manager. The casts give the list one common pointer type. Every call
// with true needs a later call with false.
void TfmArchiveView::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *w : {static_cast<QWidget *>(ExtractBtn), static_cast<QWidget *>(DeleteBtn),
                       static_cast<QWidget *>(CloseBtn), static_cast<QWidget *>(FindBtn),
                       static_cast<QWidget *>(FileList), static_cast<QWidget *>(m_manager.DeleteBtn),
                       static_cast<QWidget *>(m_manager.CloseBtn)})
        w->setEnabled(!busy);
}

// Stages the selected archives one after another. Each has its own error handling, so a failure is
// shown and the loop goes on with the next. Only a staged archive loses its selection, which
// leaves the others selected for another try.
void TfmArchiveView::ExtractBtnClick()
{
    const QStringList names = selectedNames();
    if (names.isEmpty())
        return;
    AppContext &ctx = m_manager.context();
    VykSettings settings = ctx.UserIni ? readVykSettings(*ctx.UserIni) : VykSettings{};
    // Without its folder the text would land wherever the program happens to stand.
    if (settings.work.isEmpty() || !QFileInfo(settings.work).isDir()) {
        ui::showError(settings.work.isEmpty()
                          ? QStringLiteral("No import folder is set up: enter one under Setup, File Locations.")
                          : QStringLiteral("The import folder %1 does not exist.").arg(QDir::toNativeSeparators(settings.work)),
                      this);
        return;
    }
    // Asked once for all the archives and before anything is locked or unpacked, so an empty
    // answer can simply return.
    if (settings.zipPasswordUnreadable) {
        settings.zipPassword = AskAgainForStoredPassword(QStringLiteral("ZIP Password"), this);
        if (settings.zipPassword.isEmpty())
            return;
    }

    setBusy(true);
    TfmDownloadStatus status(this);
    status.Heading->setText(QStringLiteral("Working..."));
    status.show();
    // The work runs on the window's own thread; without these calls the progress would not be
    // painted and a click on cancel would not arrive.
    QApplication::processEvents();
    db::Database &dbVYK = ctx.dbVYK;
    for (const QString &name : names) {
        // Stops between two archives; within one, the staging asks options.cancelled.
        if (status.Cancelled)
            break;
        const QString textName = textFileNameOfArchive(name);
        bool staged = false;
        try {
            status.Heading->setText(QStringLiteral("Extracting ") + name);
            QApplication::processEvents();
            // The name is joined to Folder below, so anything but a plain file name is refused
            // before a path is made of it.
            if (!archive::isBareName(name))
                throw archive::ArchiveError(archive::ErrorKind::UnsafeMember,
                                            QStringLiteral("%1 is not the name of a fund-data archive.").arg(name));
            const QString textPath = extractFundDataText(QDir(Folder).filePath(name), settings.work, settings.zipPassword);
            // Declared outside the inner try, so the text lasts through the staging and is removed
            // however the outer block is left.
            RemoveFileOnExit textFile(textPath);
            // A failed log entry is shown but does not hold back the staging.
            try {
                markReceivedFileUnpacked(dbVYK, fileIdentifierOfArchive(name, ArchiveNameRule::ArchiveFolder));
            } catch (const db::Error &) {
                ui::showError(QStringLiteral("Error: Unable to save logging information"), this);
            }
            status.Heading->setText(QStringLiteral("Opening ") + name);
            QApplication::processEvents();
            // Database and staging errors are caught here, apart from archive errors, because
            // their message speaks of the import log. Either way staged remains false.
            try {
                status.Heading->setText(QStringLiteral("Loading ") + name);
                FundDataDbSink sink(dbVYK);
                StagingOptions options;
                options.showFileType = [&status](const QString &type) { status.RecordType->setText(type); };
                options.showSequence = [&status](int n) { status.RecordsProcessed->setText(QString::number(n)); };
                options.report = [this](const QString &text) { ui::showError(text, this); };
                options.cancelled = [&status] { return status.Cancelled; };
                const StagingResult result = StageArchiveFile(name, textPath, sink, options);
                // A file stopped half-way stays selected, to be extracted again whole.
                staged = result.end != StagingResult::End::Cancelled;
            } catch (const db::Error &e) {
                ui::showError(e.message() + QStringLiteral("\rUnable to update Import Log\rFile: ") + textName, this);
            } catch (const StagingError &e) {
                ui::showError(QString::fromStdString(e.what()) + QStringLiteral("\rUnable to update Import Log\rFile: ") +
                                  textName,
                              this);
            }
            status.Heading->setText(QStringLiteral("Deleting ") + textName);
        } catch (const archive::ArchiveError &e) {
            // The library's own words after the Part's, so that a wrong password can be told from damage.
            ui::showError(QStringLiteral("Corrupt or Invlid Archive File\rFile: ") + name + QStringLiteral("\r\r") +
                              e.message(),
                          this);
        } catch (const std::exception &) {
            ui::showError(QStringLiteral("Corrupt or Invlid Archive File\rFile: ") + name, this);
        }
        // Done while m_busy is still set, so the change of selection opens nothing.
        if (staged)
            select(name, false);
        QApplication::processEvents();
    }
    // Copied before close(), so the last message tells how the loop ended, whatever closing does
    // to the flag.
    const bool cancelled = status.Cancelled;
    status.close();
    // Unlocked before the message box: when the box closes and this window is active again,
    // changeEvent can read the folder anew.
    setBusy(false);
    ui::showInformation(cancelled ? QStringLiteral("Extract Cancelled!") : QStringLiteral("Extract Completed!"), this);
}

void TfmArchiveView::DeleteBtnClick()
{
    const QStringList names = selectedNames();
    if (names.isEmpty())
        return;
    if (!ui::askYesNo(QStringLiteral("Delete Selected Files.\rAre You Sure?"), this, {}, ui::MsgButton::No))
        return;
    {
        ui::WaitCursor wait;
        // The loop runs over copied names, because closing an error box can make the window active
        // and rebuild the list meanwhile.
        for (const QString &name : names) {
            try {
                deleteReceivedFile(m_manager.context().dbVYK, fileIdentifierOfArchive(name, ArchiveNameRule::ArchiveFolder));
            } catch (const db::Error &) {
                // The log row is only a note of the download; the file still goes.
            }
            // A file that cannot be removed gives a message, and the remaining ones are still
            // deleted.
            if (!QFile::remove(QDir(Folder).filePath(name)))
                ui::showError(QStringLiteral("Error Deleting File: ") + name, this);
        }
    }
    // The table may be showing an archive that has just been deleted.
    Contents->hide();
    ReadFolder();
}

void TfmArchiveView::FindBtnClick()
{
    QString typed;
    if (!ui::inputQuery(QStringLiteral("Enter Filename"), QStringLiteral("Name"), typed, this))
        return;
    // Collected in row order, so the index found is also the row to select.
    QStringList names;
    for (int i = 0; i < FileList->count(); ++i)
        names << FileList->item(i)->text();
    const int found = findArchiveByName(names, typed.trimmed());
    if (found < 0) {
        ui::showInformation(QStringLiteral("No archive matches \"%1\".").arg(typed.trimmed()), this);
        return;
    }
    FileList->clearSelection();
    FileList->setCurrentRow(found, QItemSelectionModel::ClearAndSelect);
    FileList->scrollToItem(FileList->item(found));
    // Shown from the found name directly, not left to the selection signal, whose handler goes by
    // the current item.
    ShowContents(names.at(found));
}

// Escape and the close button of the title bar end up here too, so disabling CloseBtn alone would
// not keep the window open during an extraction.
void TfmArchiveView::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

} // namespace funddata
