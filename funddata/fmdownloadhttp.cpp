/*
 * Lists the files a download service offers, fetches the selected ones into the archive folder,
 * and unpacks and stages selected archives. RequestFileList() fills the grid after the window is
 * shown; FilterFileList() then hides or shows rows without removing them. RetrieveOrExtract()
 * takes the selected visible names and either passes them to the component in one call or gives
 * them to ExtractSelectedFiles(), which works through them one by one. Meanwhile setBusy() locks
 * the controls and blocks closing, and Cancelled carries a click on Cancel, or a refusal to start,
 * back to RetrieveOrExtract().
 */
#include "funddata/fmdownloadhttp.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QXmlStreamReader>

#include "downloader/idownloadmanager.h"
#include "funddata/downloadcontrol.h"
#include "funddata/funddataarchive.h"
#include "funddata/funddatafile.h"
#include "funddata/fmvykmain.h"
#include "funddata/selectionorder.h"
#include "funddata/stagingsink.h"
#include "funddata/trackedfiles.h"
#include "platform/archive/ziparchive.h"
#include "fieldnames/funddata.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/os/paths.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"
#include "shell/core/storedpassword.h"

namespace funddata {

namespace {

// Names under which the window's choices are stored; changing one loses the value saved under it.
// The %1 of kTypeKey is the entry's place in the check list counted from 1, giving FileType1 to
// FileType8.
const QString kPlacement = QStringLiteral("HttpsDownloadWindow");
const QString kShowAllKey = QStringLiteral("ShowAllFiles");
const QString kAsyncKey = QStringLiteral("UseAsyncDownload");
const QString kLeftWidthKey = QStringLiteral("LeftPanelWidth");
const QString kColumnsKey = QStringLiteral("GridColumns");
const QString kTypeKey = QStringLiteral("FileType%1");
const QString kNoCompany = QStringLiteral("Company Name Not Found");

// The service numbers of the check list's entries, in the list's order.
const int kEntryServiceNumbers[] = {9, 8, 7, 3, 2, 1, 17, 18};

// The "name" attributes of the root's children, the attribute's name matched without regard to case.
QStringList namesOfFileList(const QString &xml)
{
    // The root is at depth 1 and its children at depth 2, so a name attribute on the root or on a
    // deeper element is passed over. When the text is not well-formed, atEnd() turns true at the
    // error and the names read before it are still returned; an empty text gives an empty list.
    QStringList names;
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                for (const QXmlStreamAttribute &a : reader.attributes())
                    if (a.name().compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) {
                        names << a.value().toString();
                        break;
                    }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return names;
}

bool isZipName(const QString &name)
{
    return name.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive);
}

} // namespace

// The captions and kEntryServiceNumbers are matched by position alone: Account Master stands first
// as 9 does, Security last as 18 does. A new entry belongs at the same place in both, and one put
// in the middle shifts the saved FileType numbers after it.
QStringList TfmDownloadHttp::FileTypeCheckCaptions()
{
    return {QStringLiteral("Account Master"), QStringLiteral("New Account Activity"),
            QStringLiteral("Non-Financial Activity"), QStringLiteral("Account Position"),
            QStringLiteral("Financial Directive"), QStringLiteral("Distribution"), QStringLiteral("Price Refresher"),
            QStringLiteral("Security")};
}

// Turns a service number into the row of its check box: 3 gives row 3, Account Position, and 17
// gives row 6, Price Refresher. FilterFileList() hides files whose number gives -1.
int TfmDownloadHttp::checkEntryOfServiceType(int serviceNumber)
{
    for (int i = 0; i < int(std::size(kEntryServiceNumbers)); ++i)
        if (kEntryServiceNumbers[i] == serviceNumber)
            return i;
    return -1;
}

TfmDownloadHttp::TfmDownloadHttp(TfmVykMain &manager, QWidget *parent) : QDialog(parent), m_manager(manager)
{
    AppContext &ctx = manager.context();
    setWindowTitle(QStringLiteral("Downloading"));
    resize(860, 520);
    m_storage = ui::attachPlacement(this, kPlacement);

    auto *layout = new QVBoxLayout(this);
    Splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(Splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("File Types"), left));
    FileTypeList = new QListWidget(left);
    for (const QString &caption : FileTypeCheckCaptions()) {
        // The item is already in the list when count() is read, so the first one reads FileType1,
        // matching the i + 1 in saveChoices(). itemChanged is connected further down, so setting
        // the states here saves and filters nothing.
        auto *item = new QListWidgetItem(caption, FileTypeList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_storage->readBool(kTypeKey.arg(FileTypeList->count()), true) ? Qt::Checked : Qt::Unchecked);
    }
    leftLayout->addWidget(FileTypeList, 1);
    SelectAllTypesBtn = new QPushButton(QStringLiteral("Select All File &Types"), left);
    DeselectAllTypesBtn = new QPushButton(QStringLiteral("Deselect All File Ty&pes"), left);
    leftLayout->addWidget(SelectAllTypesBtn);
    leftLayout->addWidget(DeselectAllTypesBtn);
    ShowAllFiles = new QCheckBox(QStringLiteral("&Show All Files"), left);
    ShowAllFiles->setToolTip(QStringLiteral("When checked shows all Vyk remote folder files \r\nincluding files that "
                                            "have been downloaded but have \r\nnot been removed from the remote folder "
                                            "yet."));
    ShowAllFiles->setChecked(m_storage->readBool(kShowAllKey, false));
    leftLayout->addWidget(ShowAllFiles);
    Splitter->addWidget(left);

    auto *right = new QWidget(Splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *selectRow = new QHBoxLayout;
    SelectAllBtn = new QPushButton(QStringLiteral("Select &All"), right);
    DeselectAllBtn = new QPushButton(QStringLiteral("&Deselect All"), right);
    selectRow->addWidget(SelectAllBtn);
    selectRow->addWidget(DeselectAllBtn);
    selectRow->addStretch(1);
    rightLayout->addLayout(selectRow);
    FileGrid = new QTableWidget(0, 4, right);
    FileGrid->setObjectName(QStringLiteral("FileGrid"));
    FileGrid->setHorizontalHeaderLabels({QStringLiteral("File Name"), QStringLiteral("File Type"),
                                         QStringLiteral("Company"), QStringLiteral("Downloaded")});
    FileGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FileGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FileGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileGrid->verticalHeader()->hide();
    FileGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    FileGrid->horizontalHeader()->setStretchLastSection(true);
    // The header state is binary, so it is stored as base64 text. With nothing stored, or a state
    // the header refuses, the columns get widths measured in digits; 19 digits leave some room for
    // a name of at most 17 characters.
    const QByteArray columns = QByteArray::fromBase64(m_storage->readString(kColumnsKey).toLatin1());
    if (columns.isEmpty() || !FileGrid->horizontalHeader()->restoreState(columns)) {
        const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
        FileGrid->setColumnWidth(NameColumn, 19 * digit);
        FileGrid->setColumnWidth(FileTypeColumn, 17 * digit);
        FileGrid->setColumnWidth(CompanyColumn, 26 * digit);
    }
    rightLayout->addWidget(FileGrid, 1);
    Log = new QPlainTextEdit(right);
    Log->setReadOnly(true);
    Log->hide();
    rightLayout->addWidget(Log, 1);
    Splitter->addWidget(right);
    Splitter->setStretchFactor(1, 1);
    // A missing width reads as 0 and gives 190 for the left panel; saveChoices() also stores 0
    // when the splitter has no sizes to report.
    const int leftWidth = m_storage->readInteger(kLeftWidthKey, 0);
    Splitter->setSizes({leftWidth > 0 ? leftWidth : 190, 640});
    layout->addWidget(Splitter, 1);

    const auto foot = ui::addFootButtons(this, layout,
                                         {.captions = {QStringLiteral("&Retrieve"), QStringLiteral("&Extract"),
                                                       QStringLiteral("Ca&ncel"), QStringLiteral("&Close")},
                                          .leading = {},
                                          .firstIsDefault = false});
    RetrieveBtn = foot[0];
    ExtractBtn = foot[1];
    CancelBtn = foot[2];
    CloseBtn = foot[3];
    RetrieveBtn->setToolTip(QStringLiteral("Retrieve Selected Files"));
    ExtractBtn->setToolTip(QStringLiteral("Extract Selected Files To Import Database"));
    CancelBtn->hide();

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(status);
    StatusPanel0->setMinimumWidth(120);
    StatusPanel1 = new QLabel(status);
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1, 1);
    layout->addWidget(status);
    m_storage->activate();

    connect(RetrieveBtn, &QPushButton::clicked, this, [this] { RetrieveOrExtract(false); });
    connect(ExtractBtn, &QPushButton::clicked, this, [this] { RetrieveOrExtract(true); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Cancelled = true; });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(ShowAllFiles, &QCheckBox::toggled, this, [this] {
        saveChoices();
        FilterFileList();
    });
    connect(FileTypeList, &QListWidget::itemChanged, this, [this] {
        saveChoices();
        FilterFileList();
        if (FileGrid->rowCount() > 0)
            FileGrid->scrollToTop();
    });
    for (auto [button, state] : {std::pair{SelectAllTypesBtn, Qt::Checked}, std::pair{DeselectAllTypesBtn, Qt::Unchecked}})
        connect(button, &QPushButton::clicked, this, [this, state] {
            {
                // Keeps itemChanged quiet while the states change, so that one click saves the
                // choices and filters the grid once, not once per changed entry. The inner block
                // releases it before saveChoices() is called.
                const QSignalBlocker block(FileTypeList);
                for (int i = 0; i < FileTypeList->count(); ++i)
                    FileTypeList->item(i)->setCheckState(state);
            }
            saveChoices();
            FilterFileList();
        });
    connect(SelectAllBtn, &QPushButton::clicked, FileGrid, &QTableWidget::selectAll);
    connect(DeselectAllBtn, &QPushButton::clicked, FileGrid, &QTableWidget::clearSelection);
    // selectedNames() reads its rows from this object and not from the grid's own selection, so
    // RequestFileList() has to clear it together with the rows.
    m_selectionOrder = new SelectionOrder(FileGrid);

    // Creation: the settings, then the component (which throws when it cannot be had).
    m_settings = ctx.UserIni ? readVykSettings(*ctx.UserIni) : VykSettings{};
    // Trimmed before the conversion, so that stray blanks around a folder do not end up in the
    // paths built from it.
    m_settings.zip = os::toLocalPath(m_settings.zip.trimmed());
    m_settings.work = os::toLocalPath(m_settings.work.trimmed());
    UseAsyncDownload = m_storage->readBool(kAsyncKey, false);
    m_control = std::make_unique<DownloadControl>(manager.ComponentLibrary);
    // The mode is fixed here for the life of the window, and saveChoices() does not write it back.
    // Events are connected in asynchronous mode only, so without it onEvent() is not reached from
    // the component.
    m_control->setBool(QStringLiteral("Asynchronous"), UseAsyncDownload);
    if (UseAsyncDownload)
        m_control->connectEvents([this](com::DISPID event, const std::vector<com::Variant> &args) {
            // An error event carries its code first and its message second, a progress event has
            // its message first. The sizes are checked, so a missing argument becomes an empty
            // text or code 0.
            const bool error = event == vykhttpdl::DISPID_DownloadError;
            onEvent(int(event), args.size() > (error ? 1u : 0u) ? args[error ? 1 : 0].toText() : QString(),
                    error && !args.empty() ? args[0].toInt() : 0);
        });
}

// Defined here, where downloadcontrol.h is included and the type that m_control deletes is
// complete.
TfmDownloadHttp::~TfmDownloadHttp() = default;

void TfmDownloadHttp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!ListRequested) {
        // Set before the call is queued, so a window hidden and shown again keeps its list and
        // does not ask the service a second time.
        ListRequested = true;
        // After the window is on the screen, so that the wait for the service has something to
        // wait in front of.
        QTimer::singleShot(0, this, &TfmDownloadHttp::RequestFileList);
    }
}

void TfmDownloadHttp::RequestFileList()
{
    ListRequested = true;
    // Rows and selection order are emptied ahead of the early returns below, so after a missing
    // password or a failed request no old row is left to be selected and fetched.
    FileGrid->setRowCount(0);
    m_selectionOrder->clear();
    QString password = m_settings.ftpPassword;
    if (m_settings.ftpPasswordUnreadable) {
        password = AskAgainForStoredPassword(QStringLiteral("Password"), this);
        if (password.isEmpty()) {
            // Sending the empty text would only earn a refusal from the service in the user's name.
            StatusPanel1->setText(QStringLiteral("No password: the service was not asked for its files."));
            return;
        }
        // Kept for the life of the window, so a later request does not ask again. An empty answer
        // has returned above with the unreadable flag still set, and the question comes back next
        // time.
        m_settings.ftpPassword = password;
        m_settings.ftpPasswordUnreadable = false;
    }
    // GetFileListAsXML() takes no arguments: folder, host, user and password reach the component
    // through these properties, so they have to be set before it is called.
    m_control->setText(QStringLiteral("LocalDirectory"), m_settings.zip);
    m_control->setText(QStringLiteral("Client"), m_settings.tidepost);
    m_control->setText(QStringLiteral("Host"), m_settings.hostName);
    m_control->setText(QStringLiteral("Target"), m_settings.hostDir);
    m_control->setText(QStringLiteral("UserID"), m_settings.userName);
    m_control->setText(QStringLiteral("Password"), password);

    QString answer;
    {
        ui::WaitCursor wait;
        StatusPanel1->setText(QStringLiteral("Asking the service for its files..."));
        // Paints the status text before the request holds up the thread. Clicks and keys are left
        // out, so the user cannot start anything else in between.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        answer = m_control->GetFileListAsXML();
    }
    StatusPanel1->clear();
    // A failure can show in either place, as an answer beginning with the error marker or as a
    // code left in the component. In both cases the grid stays empty.
    if (answer.startsWith(QLatin1String("<Error>")) || m_control->GetLastErrorCode() != 0) {
        showComponentError(QStringLiteral("The list of files could not be read from the service."));
        return;
    }

    // The company of each file's system and management code.
    QHash<QString, QString> companies;
    // The files can be listed without their companies: when the query fails, the error is logged
    // and a code not found shows kNoCompany. When a code occurs twice, the later row replaces the
    // earlier one.
    try {
        db::Query q(m_manager.context().dbVYK, QStringLiteral("SELECT SYSMGT, MGTNAME FROM fundid"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            companies.insert(q.field(fundid::SYSMGT).asString(), q.field(fundid::MGTNAME).asString());
    } catch (const db::Error &e) {
        addLog(e.message());
    }

    ui::WaitCursor wait;
    for (const QString &name : namesOfFileList(answer)) {
        // Only a plain file name can be fetched into and looked for in the archive folder.
        if (!archive::isBareName(name))
            continue;
        const int row = FileGrid->rowCount();
        FileGrid->insertRow(row);
        // The cell is also where the name is kept: FilterFileList() and selectedNames() read it
        // back to build paths and requests. 17 characters is the full length of a name such as
        // 1234503.A0001.ZIP.
        FileGrid->setItem(row, NameColumn, new QTableWidgetItem(name.left(17)));
        const int number = serviceTypeNumberOfArchive(name);
        FileGrid->setItem(row, FileTypeColumn, new QTableWidgetItem(number >= 1 ? FileTypeName(number) : QString()));
        // For 1234503.A0001.ZIP the first five characters, 12345, look up the company.
        FileGrid->setItem(row, CompanyColumn, new QTableWidgetItem(companies.value(name.left(5), kNoCompany)));
        // Empty for now but needed: FilterFileList() writes Yes or No into this item without
        // testing that it exists.
        FileGrid->setItem(row, DownloadedColumn, new QTableWidgetItem);
    }
    // Fills the Downloaded column and hides rows before everything is selected. Should hidden rows
    // be in the selection, selectedNames() leaves them out.
    FilterFileList();
    FileGrid->selectAll();
}

QString TfmDownloadHttp::archivePath(const QString &name) const
{
    return QDir(m_settings.zip).filePath(name);
}

// Shows a row when its type is checked and the file is either not held yet or Show All Files is
// on. For 1234503.A0001.ZIP the sixth and seventh characters are 03, so the Account Position box
// decides. A name without a number there is not filtered by type, while a number outside the check
// list hides the row even with Show All Files on.
void TfmDownloadHttp::FilterFileList()
{
    for (int row = 0; row < FileGrid->rowCount(); ++row) {
        const QString name = FileGrid->item(row, NameColumn)->text();
        // Looked at on every filtering: a file may have arrived, or been moved away, since the list came.
        const bool held = !m_settings.zip.isEmpty() && QFileInfo(archivePath(name)).isFile();
        // With no archive folder set, held is false and the column says No for each file.
        FileGrid->item(row, DownloadedColumn)->setText(held ? QStringLiteral("Yes") : QStringLiteral("No"));
        bool shown = ShowAllFiles->isChecked() || !held;
        bool isNumber = false;
        const int number = name.mid(5, 2).toInt(&isNumber);
        if (shown && isNumber) {
            const int entry = checkEntryOfServiceType(number);
            shown = entry >= 0 && FileTypeList->item(entry)->checkState() == Qt::Checked;
        }
        FileGrid->setRowHidden(row, !shown);
    }
}

// A row that was selected and then filtered out is dropped, so a run covers just what the user can
// see.
QStringList TfmDownloadHttp::selectedNames() const
{
    QStringList names;
    for (int row : m_selectionOrder->rows())
        if (!FileGrid->isRowHidden(row))
            names << FileGrid->item(row, NameColumn)->text();
    return names;
}

void TfmDownloadHttp::addLog(const QString &line)
{
    Log->appendPlainText(ui::displayText(line));
}

// Cancel is not in the list, since it must stay clickable while the rest is locked. m_busy also
// makes reject() and closeEvent() refuse to close, because the run still uses this window. The log
// takes its place beside the grid for the length of the run.
void TfmDownloadHttp::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *w : {static_cast<QWidget *>(RetrieveBtn), static_cast<QWidget *>(ExtractBtn),
                       static_cast<QWidget *>(CloseBtn), static_cast<QWidget *>(FileTypeList),
                       static_cast<QWidget *>(FileGrid), static_cast<QWidget *>(SelectAllTypesBtn),
                       static_cast<QWidget *>(DeselectAllTypesBtn), static_cast<QWidget *>(SelectAllBtn),
                       static_cast<QWidget *>(DeselectAllBtn), static_cast<QWidget *>(ShowAllFiles)})
        w->setEnabled(!busy);
    Log->setVisible(busy);
}

// The code and message also go to the status bar, where they can still be read after the box is
// closed.
void TfmDownloadHttp::showComponentError(const QString &what)
{
    const int code = m_control->GetLastErrorCode();
    const QString message = m_control->GetLastErrorMessage();
    StatusPanel0->setText(QString::number(code));
    StatusPanel1->setText(message);
    ui::showError(QStringLiteral("%1\r\rError %2: %3").arg(what).arg(code).arg(message), this);
}

// The inner block ends the wait cursor, the busy state and the Cancel button before the closing
// messages appear. A std::exception is caught inside it, so setBusy(false) is reached after a
// failed run as well; without that the window could not be closed.
void TfmDownloadHttp::RetrieveOrExtract(bool extract)
{
    const QStringList names = selectedNames();
    if (names.isEmpty()) {
        ui::showInformation(QStringLiteral("No files are selected!\r\rUse Ctrl-Click to select individual files or "
                                           "click the\rspeed buttons above the file list to select all/deselect all."),
                            this);
        return;
    }
    bool succeeded = true;
    {
        ui::WaitCursor wait;
        // Cleared at each start, since a stop left over from the last run would end this one
        // before its first file.
        Cancelled = false;
        Log->clear();
        setBusy(true);
        CancelBtn->setVisible(extract);
        QApplication::processEvents();
        try {
            if (extract) {
                ExtractSelectedFiles(names);
            } else {
                // DownloadFiles() gets one text with a semicolon after each name, the last
                // included: two files give a.ZIP;b.ZIP; as the list.
                QString list;
                for (const QString &name : names) {
                    list += name + QLatin1Char(';');
                    QApplication::processEvents();
                }
                addLog(QStringLiteral("Retrieving ") + names.join(QStringLiteral(", ")));
                succeeded = m_control->DownloadFiles(list);
            }
        } catch (const std::exception &e) {
            succeeded = false;
            addLog(QString::fromStdString(e.what()));
            ui::showError(QString::fromStdString(e.what()), this);
        }
        CancelBtn->hide();
        setBusy(false);
    }
    if (!extract) {
        // What has just arrived now counts as held, so those rows turn to Yes and disappear unless
        // Show All Files is checked.
        FilterFileList();
        if (!succeeded && !UseAsyncDownload) {
            // What arrived stays in the archive folder; the next Retrieve resumes it.
            StatusPanel1->setText(QStringLiteral("Failed!"));
            showComponentError(QStringLiteral("The files could not all be downloaded."));
            return;
        }
    }
    // ExtractSelectedFiles() also sets Cancelled when it refuses to start for want of a folder or
    // a password, so those cases end here too.
    if (extract && Cancelled) {
        StatusPanel1->setText(QStringLiteral("Cancelled"));
        ui::showInformation(QStringLiteral("Extract Cancelled!"), this);
        return;
    }
    StatusPanel1->setText(QStringLiteral("Completed!"));
    ui::showInformation(extract ? QStringLiteral("Extract Completed!") : QStringLiteral("Download Completed!"), this);
}

// Takes the archives one after another. One that fails does not end the run: its error is logged
// and the next is taken. Cancelled is looked at before each archive, so the one in hand is
// finished before a stop takes effect. The folder and password are settled before the loop because
// they are the same for all the names.
void TfmDownloadHttp::ExtractSelectedFiles(const QStringList &names)
{
    // Without its folder the text would land wherever the program happens to stand.
    if (m_settings.work.isEmpty() || !QFileInfo(m_settings.work).isDir()) {
        const QString text = m_settings.work.isEmpty()
            ? QStringLiteral("No import folder is set up: enter one under Setup, File Locations.")
            : QStringLiteral("The import folder %1 does not exist.").arg(QDir::toNativeSeparators(m_settings.work));
        addLog(text);
        ui::showError(text, this);
        Cancelled = true;
        return;
    }
    if (m_settings.zipPasswordUnreadable && !m_zipPasswordAsked) {
        // The answer is kept for later runs, and this flag stops the question from coming again.
        // An empty answer clears the flag, so the next Extract asks once more.
        m_zipPasswordAsked = true;
        m_settings.zipPassword = AskAgainForStoredPassword(QStringLiteral("ZIP Password"), this);
        if (m_settings.zipPassword.isEmpty()) {
            m_zipPasswordAsked = false;
            addLog(QStringLiteral("No ZIP password: nothing was unpacked."));
            Cancelled = true;
            return;
        }
    }
    db::Database &dbVYK = m_manager.context().dbVYK;
    for (const QString &name : names) {
        if (Cancelled)
            break;
        addLog(QStringLiteral("Extracting ") + name);
        const QString path = archivePath(name);
        try {
            // Nothing is opened under a name that fails this check. The throw leads to the same
            // handler as an archive that cannot be unpacked, with its log line and message box,
            // and the loop goes on.
            if (!isZipName(name) || !archive::isBareName(name))
                throw archive::ArchiveError(archive::ErrorKind::UnsafeMember,
                                            QStringLiteral("%1 is not the name of a fund-data archive.").arg(name));
            const QString textPath = extractFundDataText(path, m_settings.work, m_settings.zipPassword);
            // Lives to the end of this try block, which takes in the staging below, so its cleanup
            // cannot come before StageDownloadedFile() has returned or thrown.
            RemoveFileOnExit textFile(textPath);
            const QString key = fileIdentifierOfArchive(name, ArchiveNameRule::DownloadWindow);
            try {
                // The mark is made once the unpacking has succeeded. Failing to write it costs a
                // log line and no more; the staging goes on.
                markReceivedFileUnpacked(dbVYK, key);
            } catch (const db::Error &) {
                addLog(QStringLiteral("Error: Unable to save logging information"));
            }
            StatusPanel1->setText(QStringLiteral("Loading ") + name);
            try {
                // A new sink for each archive, so no state held in it carries over from a file
                // that failed. The callbacks below capture this and feed the status bar and the
                // log while the file is staged.
                FundDataDbSink sink(dbVYK);
                StagingOptions options;
                options.showFileType = [this](const QString &type) { StatusPanel1->setText(type); };
                options.showSequence = [this](int n) { StatusPanel0->setText(QString::number(n)); };
                options.report = [this](const QString &text) { addLog(text); };
                options.log = [this](const QString &text) { addLog(text); };
                StageDownloadedFile(name, textPath, sink, options);
            } catch (const db::Error &e) {
                // Staging errors are caught here because the outer handlers would report them as
                // unpacking errors.
                addLog(e.message() + QStringLiteral("\rUnable to update Import Log\rFile: ") + name);
                StatusPanel1->setText(e.message());
            } catch (const StagingError &e) {
                const QString text = QString::fromStdString(e.what());
                addLog(text + QStringLiteral("\rUnable to update Import Log\rFile: ") + name);
                StatusPanel1->setText(text);
            }
            StatusPanel1->setText(QStringLiteral("Deleting ") + name);
        } catch (const archive::ArchiveError &e) {
            addLog(QStringLiteral("An Error Ocurred While Unpacking ") + name + QStringLiteral(": ") + e.message());
            ui::showError(QStringLiteral("An error occured while unpacking the contents of:\r") +
                              QDir::toNativeSeparators(path) + QStringLiteral("\r\r") + e.message(),
                          this);
        } catch (const std::exception &e) {
            addLog(QStringLiteral("An Error Ocurred While Unpacking ") + name + QStringLiteral(": ") +
                   QString::fromStdString(e.what()));
        }
        // Lets a waiting click on Cancel set the flag before the next name is taken.
        QApplication::processEvents();
    }
}

void TfmDownloadHttp::onEvent(int event, const QString &message, int code)
{
    switch (event) {
    case vykhttpdl::DISPID_DownloadError:
        StatusPanel0->setText(QString::number(code));
        StatusPanel1->setText(message);
        addLog(QStringLiteral("ERROR DETECTED:") + message);
        break;
    case vykhttpdl::DISPID_DownloadProgress: {
        StatusPanel1->setText(message);
        addLog(QStringLiteral("Finished Downloading") + message);
        // "1234503.A0001.ZIP downloaded": the log keeps the archive under the file identifier
        // every other window uses for it.
        const QString suffix = QStringLiteral(" downloaded");
        // From "1234503.A0001.ZIP downloaded" the last 11 characters are cut, leaving
        // 1234503.A0001.ZIP for the identifier. A progress message with another ending is shown
        // and logged but records no file.
        if (message.endsWith(suffix)) {
            const QString name = message.chopped(suffix.size());
            m_manager.LogReceivedFile(fileIdentifierOfArchive(name, ArchiveNameRule::DownloadWindow));
        }
        QApplication::processEvents();
        break;
    }
    default:
        break;
    }
}

// Writes the whole set each time, so a click on one check box also saves the panel width and the
// columns as they stand at that moment.
void TfmDownloadHttp::saveChoices()
{
    m_storage->writeBool(kShowAllKey, ShowAllFiles->isChecked());
    for (int i = 0; i < FileTypeList->count(); ++i)
        m_storage->writeBool(kTypeKey.arg(i + 1), FileTypeList->item(i)->checkState() == Qt::Checked);
    m_storage->writeInteger(kLeftWidthKey, Splitter->sizes().value(0));
    m_storage->writeString(kColumnsKey, QString::fromLatin1(FileGrid->horizontalHeader()->saveState().toBase64()));
}

// Escape comes here without a close event, so the busy test is needed in both places; otherwise
// that key would hide the window in the middle of a run.
void TfmDownloadHttp::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

void TfmDownloadHttp::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    // Saved while the splitter and header are still on the screen. QDialog::closeEvent() then
    // calls reject(), which lets the window go because m_busy is false by now.
    saveChoices();
    QDialog::closeEvent(event);
}

} // namespace funddata
