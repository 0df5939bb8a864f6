/*
 * Runs the download manager's main window: a filtered list of tracked files and the commands that
 * work on them. Open checks access, builds the window, opens the tables and fills the list. The
 * filter choices become SQL for the import-log query, which feeds the grid through a model; the
 * file types are a filter laid over the open query. Import, delete and clear turn the selected
 * rows into file keys before they change anything and rebuild the list afterwards. The reports and
 * the detail view use the cursor's row instead, and share one staged-record query.
 */
#include "funddata/fmvykmain.h"

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

#include "clients/activityrules.h"
#include "funddata/accesspassword.h"
#include "funddata/fmcoptupdate.h"
#include "funddata/fmcusipupd.h"
#include "funddata/fmdownloadhttp.h"
#include "funddata/fmdownloadstatus.h"
#include "funddata/fmftplogedit.h"
#include "funddata/fmfundidedit.h"
#include "funddata/fmarchiveview.h"
#include "funddata/fmglobalupdatecusipfund.h"
#include "funddata/fmimportlogview.h"
#include "funddata/fmsetup.h"
#include "funddata/fmstockfundcusipupdate.h"
#include "funddata/fmvykabout.h"
#include "funddata/fmvykdataview.h"
#include "funddata/funddatafile.h"
#include "funddata/importengine.h"
#include "funddata/importers.h"
#include "funddata/selectionorder.h"
#include "funddata/vykreports.h"
#include "funddata/vyksettings.h"
#include "fieldnames/funddata.h"
#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/os/clock.h"
#include "platform/report/printjob.h"
#include "platform/ui/datacontrols.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/formstorage.h"
#include "platform/ui/gridlooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/core/appcontext.h"

namespace funddata {

// The window now open, or null. The constructor sets it, and the destructor clears it only while
// it still points at the window being destroyed, so a newer window's entry is left alone.
TfmVykMain *fmVykMain = nullptr;

namespace {

const QString kPlacement = QStringLiteral("MainWindowVyk");
// Has to stay the first entry of the company list: BuildImportLogQuery recognises it by index 0,
// not by its text.
const QString kAllCompanies = QStringLiteral("<All>");
const QString kPendingOnlyKey = QStringLiteral("PendingOnly");
const QString kHideErrorsKey = QStringLiteral("HideErrors");
const QString kFilterHeightKey = QStringLiteral("FilterPanelHeight");
const QString kAdjustmentsKey = QStringLiteral("EnableAutomaticAdjustments");
// Numbered from 1 by position in the file type list, so the third type is kept under "FileType3".
// Reordering the captions would attach the stored choices to other types.
const QString kFileTypeKey = QStringLiteral("FileType%1");

// The import engine's side of the status window: the heading, the type and the counter shown,
// the Cancel button read, messages shown through the message service. The screen is brought up
// to date a few times a second, not after every record, so that a large file is not held up by
// its own progress display.
class StatusWindowImportHost : public ImportHost
{
public:
    // The clock starts here because cancelRequested reads its elapsed time before it ever restarts
    // it.
    StatusWindowImportHost(TfmDownloadStatus &status, QWidget *owner) : m_status(status), m_owner(owner) { m_shown.start(); }

    void beginFile(const QString &fileName) override
    {
        m_status.Heading->setText(QStringLiteral("Importing...") + fileName);
        m_status.RecordsProcessed->setText(QStringLiteral("0"));
        // A new file name is shown at once, without waiting for the interval that cancelRequested
        // keeps.
        QApplication::processEvents();
    }
    void showFileType(const QString &typeName) override { m_status.RecordType->setText(typeName); }
    // Stores the number and nothing more, which keeps it cheap enough to call for every record;
    // cancelRequested puts it on the screen.
    void showRecordsProcessed(qint64 count) override { m_count = count; }
    // Besides answering, this is where the counter is shown and where a click on Cancel gets in,
    // since the click is handled inside processEvents. With calls 20 ms apart, those at 20 and 40
    // ms just return the flag; the one at 60 ms updates the counter, handles events and restarts
    // the clock. An engine that stopped calling it would freeze both.
    bool cancelRequested() override
    {
        if (m_shown.elapsed() >= 50) {
            m_status.RecordsProcessed->setText(QString::number(m_count));
            QApplication::processEvents();
            m_shown.restart();
        }
        return m_status.Cancelled;
    }
    bool confirmOverwrite() override
    {
        return ui::askYesNo(QStringLiteral("File Already Imported, Overwrite?"), m_owner);
    }
    void showError(const QString &text) override { ui::showError(text, m_owner); }
    void showWarning(const QString &text) override { ui::showWarning(text, m_owner); }

private:
    // Neither the status window nor the owner belongs to the host; both must outlive it.
    TfmDownloadStatus &m_status;
    QWidget *m_owner;
    QElapsedTimer m_shown;
    qint64 m_count = 0;
};

} // namespace

// Builds the window without reading any file list: the queries are created without SQL, and
// OpenTables and BuildImportLogQuery have to follow, as Open does. The order inside matters. The
// menus and the filter panel come first because later steps use their members, and the stored
// choices are put back before the signals are connected, so that restoring them neither saves nor
// rebuilds anything.
TfmVykMain::TfmVykMain(AppContext &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    fmVykMain = this;
    // Closing the window destroys it, so it has to be created with new, and no pointer to it may
    // be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quorvin Software - Vyk Download Manager"));
    resize(960, 580);
    ComponentLibrary = ctx.ProgramFolder() + QStringLiteral("/libvykhttpdl.so");
    // A pattern for the reports: each one copies these options and sets its own title, so a change
    // here reaches both the scanning report and the record report.
    ReportOutput.orientation = QPageLayout::Landscape;
    ReportOutput.showSetupDialog = true;
    ReportOutput.destination = report::Destination::Preview;
    ReportOutput.previewMaximized = true;
    ReportOutput.parent = this;

    auto *layout = new QVBoxLayout(this);
    buildMenus();
    layout->setMenuBar(MainMenu);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    auto *filterPanel = new QWidget(splitter);
    auto *filterLayout = new QHBoxLayout(filterPanel);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    buildFilterPanel(filterLayout);
    splitter->addWidget(filterPanel);

    DBGrid1 = new QTableView(splitter);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    DBGrid1->setSortingEnabled(false);
    splitter->addWidget(DBGrid1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    const auto foot = ui::addFootButtons(this, layout,
                                         {.captions = {QStringLiteral("&Download"), QStringLiteral("&Import"),
                                                       QStringLiteral("&Reports"), QStringLiteral("D&elete"),
                                                       QStringLiteral("&Archive"), QStringLiteral("&Setup"),
                                                       QStringLiteral("&Close")},
                                          .alignment = ui::FootAlignment::Fill,
                                          .leading = {},
                                          .firstIsDefault = false});
    // The buttons are taken by position, so these indexes must follow the order of the captions
    // above.
    DownloadBtn = foot[0];
    ImportBtn = foot[1];
    ReportsBtn = foot[2];
    DeleteBtn = foot[3];
    ArchiveBtn = foot[4];
    SetupBtn = foot[5];
    CloseBtn = foot[6];
    DownloadBtn->setToolTip(QStringLiteral("Retrieve Files From Tidepost"));

    // The same storage holds the filter choices, the height of the filter panel and the grid's
    // looks, so it must exist before any of them is read.
    m_storage = ui::attachPlacement(this, kPlacement);
    m_storage->activate();
    GridLooks = ui::attachGridLooks(DBGrid1, m_storage);
    GridLooks->ChangeFont->setText(QStringLiteral("Change Font"));
    GridLooks->ChangeBackgroundColor->setText(QStringLiteral("Change Background Color"));
    GridLooks->ChangeTitleFont->setText(QStringLiteral("Change Title Font"));
    QMenu *popup = GridLooks->menu();
    // The entry that came first in the grid-looks menu. The import and selection commands go in
    // front of it; were the menu empty, this would be null and Qt would append them instead.
    QAction *first = popup->actions().value(0);
    Import2 = new QAction(QStringLiteral("&Import"), this);
    SelectAll1 = new QAction(QStringLiteral("Select All"), this);
    DeselectAll1 = new QAction(QStringLiteral("Deselect All"), this);
    ClearImportDate1 = new QAction(QStringLiteral("Clear Import Date/Time"), this);
    Refresh1 = new QAction(QStringLiteral("Refresh"), this);
    popup->insertActions(first, {Import2, SelectAll1, DeselectAll1});
    popup->insertSeparator(first);
    popup->addSeparator();
    popup->addActions({ClearImportDate1, Refresh1});

    // What the user chose last time.
    PendingOnly->setChecked(m_storage->readBool(kPendingOnlyKey, true));
    HideErrors->setChecked(m_storage->readBool(kHideErrorsKey, false));
    EnableAutomaticAdjustments->setChecked(m_storage->readBool(kAdjustmentsKey, false));
    // A type without a stored value starts checked, so a first run shows every file type.
    for (int i = 0; i < FileTypes->count(); ++i)
        FileTypes->item(i)->setCheckState(m_storage->readBool(kFileTypeKey.arg(i + 1), true) ? Qt::Checked
                                                                                              : Qt::Unchecked);
    // With no stored height, or a stored 0, the filter panel asks for 190. The splitter fits both
    // numbers to the space it really has, so the window's full height can stand for the grid's
    // share.
    const int filterHeight = m_storage->readInteger(kFilterHeightKey, 0);
    splitter->setSizes({filterHeight > 0 ? filterHeight : 190, height()});
    connect(splitter, &QSplitter::splitterMoved, this,
            [this, splitter] { m_storage->writeInteger(kFilterHeightKey, splitter->sizes().value(0)); });

    // Both queries belong to the window. This one gets its SQL in BuildImportLogQuery, the
    // staged-record query in OpenStagedRecords.
    m_importLog = new db::Query(ctx.dbVYK, {}, this);
    m_vykData = new db::Query(ctx.dbVYK, {}, this);
    m_ftplog = new db::Table(ctx.dbVYK, QStringLiteral("FTPLOG"), this);
    m_model = new db::DataSetModel(m_importLog, this);
    // The order must match the column constants, since the widths below and keyOfRow address
    // columns by them. A null file type is passed on as -1, which keeps it apart from type 0,
    // while a null data type becomes 0.
    m_model->setColumns({
        {VYKTRAK::ProcessDate, QStringLiteral("Process Date")},
        {QStringLiteral("FileTypeStr"), QStringLiteral("File Type"),
         [](const QVariant &v) { return FileTypeStr(v.isNull() ? -1 : v.toInt()); }},
        {QStringLiteral("RecType"), QStringLiteral("Data Type"), [](const QVariant &v) { return RecTypeStr(v.toInt()); }},
        {VYKTRAK::FileName, QStringLiteral("File Name")},
        {fundid::MGTNAME, QStringLiteral("Mgmt. Company")},
        {VYKTRAK::DateLoaded, QStringLiteral("Import Date")},
        {VYKTRAK::TimeLoaded, QStringLiteral("Import Time")},
        {VYKTRAK::BadRecords, QStringLiteral("# Errors")},
        {VYKTRAK::ReqNo, QStringLiteral("Request")},
    });
    m_model->attachView(DBGrid1);
    // The request number completes a row's key; the user has no use for it.
    DBGrid1->setColumnHidden(ReqNoColumn, true);
    // Widths are counted in digits of the window's font plus 12 pixels of margin: with digits 7
    // pixels wide, the 12 characters of the process date give 12 * 7 + 12 = 96 pixels.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (auto [column, chars] : {std::pair{ProcessDateColumn, 12}, std::pair{FileTypeColumn, 17}, std::pair{DataTypeColumn, 9},
                                 std::pair{FileNameColumn, 10}, std::pair{CompanyColumn, 24}, std::pair{ImportDateColumn, 12},
                                 std::pair{ImportTimeColumn, 11}, std::pair{ErrorsColumn, 8}})
        DBGrid1->setColumnWidth(column, chars * digit + 12);
    connect(m_model, &db::DataSetModel::errorOccurred, this, [this](const QString &m) { ui::showError(m, this); });
    m_selectionOrder = new SelectionOrder(DBGrid1);

    connect(DownloadBtn, &QPushButton::clicked, this, &TfmVykMain::DownloadBtnClick);
    connect(DownloadFiles1, &QAction::triggered, this, &TfmVykMain::DownloadBtnClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TfmVykMain::ImportBtnClick);
    connect(Import2, &QAction::triggered, this, &TfmVykMain::ImportBtnClick);
    connect(ReportsBtn, &QPushButton::clicked, this, &TfmVykMain::ReportsBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TfmVykMain::DeleteBtnClick);
    connect(ArchiveBtn, &QPushButton::clicked, this, &TfmVykMain::ArchiveBtnClick);
    connect(OpenArchiveFolder1, &QAction::triggered, this, &TfmVykMain::ArchiveBtnClick);
    connect(SetupBtn, &QPushButton::clicked, this, &TfmVykMain::SetupBtnClick);
    connect(Setup1, &QAction::triggered, this, &TfmVykMain::SetupBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TfmVykMain::CloseBtnClick);
    connect(Close1, &QAction::triggered, this, &TfmVykMain::CloseBtnClick);
    connect(UpdateCusipTable1, &QAction::triggered, this, &TfmVykMain::UpdateCusipTableClick);
    connect(CusipAssignment1, &QAction::triggered, this, &TfmVykMain::CusipAssignmentClick);
    connect(UpdateCompany1, &QAction::triggered, this, &TfmVykMain::UpdateCompanyClick);
    connect(CusipGlobalUpdate1, &QAction::triggered, this, &TfmVykMain::CusipGlobalUpdateClick);
    // Qt sends triggered for the user's click but not for setChecked, so the message in the slot
    // answers a real choice.
    connect(EnableAutomaticAdjustments, &QAction::triggered, this, &TfmVykMain::EnableAutomaticAdjustmentsClick);
    connect(FTPLog1, &QAction::triggered, this, &TfmVykMain::FTPLogClick);
    connect(ImportLog1, &QAction::triggered, this, &TfmVykMain::ImportLogClick);
    connect(FundIDTable1, &QAction::triggered, this, &TfmVykMain::FundIDTableClick);
    connect(About1, &QAction::triggered, this, &TfmVykMain::AboutClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TfmVykMain::DetailClick);
    connect(SelectAll1, &QAction::triggered, DBGrid1, &QTableView::selectAll);
    connect(DeselectAll1, &QAction::triggered, DBGrid1, &QTableView::clearSelection);
    connect(ClearImportDate1, &QAction::triggered, this, &TfmVykMain::ClearImportDateClick);
    connect(Refresh1, &QAction::triggered, this, &TfmVykMain::BuildImportLogQuery);

    // For both lists activated is used rather than a change of index: it comes from the user
    // alone, so fillCompanies can empty and refill the company list without starting a rebuild.
    connect(SortBy, &QComboBox::activated, this, &TfmVykMain::rebuildWhenShown);
    connect(Company, &QComboBox::activated, this, &TfmVykMain::rebuildWhenShown);
    connect(PendingOnly, &QCheckBox::toggled, this, &TfmVykMain::rebuildWhenShown);
    connect(HideErrors, &QCheckBox::toggled, this, &TfmVykMain::rebuildWhenShown);
    for (QLineEdit *date : {DateFrom, DateThru})
        connect(date, &QLineEdit::editingFinished, this, [this, date] {
            // An unreadable date is reported and the list stays as it was.
            if (!ui::DBDateEdit::parseDate(date->text(), os::today())) {
                ui::showError(QStringLiteral("'%1' is not a valid date").arg(date->text().trimmed()), this);
                return;
            }
            // Leaving a date field rebuilds the list once both ends hold text. After From alone is
            // typed nothing happens yet; a rebuild started by another control does pass on
            // whatever single date is there.
            if (!DateFrom->text().trimmed().isEmpty() && !DateThru->text().trimmed().isEmpty())
                rebuildWhenShown();
        });
    connect(FileTypes, &QListWidget::itemChanged, this, [this] { applyFileTypeFilter(); });
    connect(SelectAllTypesBtn, &QPushButton::clicked, this, [this] {
        // Without the block each tick would send itemChanged and so save and filter again, once
        // per type. The rebuild below does both a single time, through applyFileTypeFilter. The
        // view still repaints, because it listens to the list's model and not to the blocked
        // widget.
        const QSignalBlocker block(FileTypes);
        for (int i = 0; i < FileTypes->count(); ++i)
            FileTypes->item(i)->setCheckState(Qt::Checked);
        BuildImportLogQuery();
    });
    connect(DeselectAllTypesBtn, &QPushButton::clicked, this, [this] {
        const QSignalBlocker block(FileTypes);
        for (int i = 0; i < FileTypes->count(); ++i)
            FileTypes->item(i)->setCheckState(Qt::Unchecked);
        BuildImportLogQuery();
    });
}

TfmVykMain::~TfmVykMain()
{
    if (fmVykMain == this)
        fmVykMain = nullptr;
}

// Creates the menus and keeps their actions in members; the constructor connects them afterwards,
// so this has to run before those connections.
void TfmVykMain::buildMenus()
{
    MainMenu = new QMenuBar(this);
    QMenu *vyk = MainMenu->addMenu(QStringLiteral("Vyk Download &Menu"));
    DownloadFiles1 = vyk->addAction(QStringLiteral("&Download Files"));
    OpenArchiveFolder1 = vyk->addAction(QStringLiteral("Open &Archive Folder"));
    QMenu *tools = vyk->addMenu(QStringLiteral("&Tools"));
    CusipAssignment1 = tools->addAction(QStringLiteral("Mutual Fund CUSIP Assignment"));
    UpdateCusipTable1 = tools->addAction(QStringLiteral("&Update CUSIP Table (cusip.txt)"));
    UpdateCompany1 = tools->addAction(QStringLiteral("Update Company/Product Type"));
    CusipGlobalUpdate1 = tools->addAction(QStringLiteral("CUSIP + Fund # &Global Update"));
    tools->addSeparator();
    EnableAutomaticAdjustments = tools->addAction(QStringLiteral("Enable Automatic Adjustments"));
    // Qt flips the check mark before it sends triggered, so the slot already reads the new state.
    EnableAutomaticAdjustments->setCheckable(true);
    vyk->addSeparator();
    Close1 = vyk->addAction(QStringLiteral("&Close"));
    QMenu *edit = MainMenu->addMenu(QStringLiteral("&Edit"));
    Setup1 = edit->addAction(QStringLiteral("&Setup"));
    FTPLog1 = edit->addAction(QStringLiteral("&FTP Log"));
    ImportLog1 = edit->addAction(QStringLiteral("&Import Log"));
    FundIDTable1 = edit->addAction(QStringLiteral("&View/Edit Fund ID Table"));
    QMenu *help = MainMenu->addMenu(QStringLiteral("&Help"));
    About1 = help->addAction(QStringLiteral("&About"));
}

// Creates the filter controls in their default state. The constructor then puts the stored choices
// over them and connects them, and OpenTables fills the company list.
void TfmVykMain::buildFilterPanel(QBoxLayout *layout)
{
    auto *choices = new QGroupBox(this);
    auto *grid = new QGridLayout(choices);
    auto *sortLabel = new QLabel(QStringLiteral("Sort &By"), choices);
    SortBy = new QComboBox(choices);
    // The index of the chosen caption goes to importLogSql as the order, so the captions and the
    // orders there must keep the same sequence.
    SortBy->addItems(ImportLogOrderCaptions());
    sortLabel->setBuddy(SortBy);
    auto *companyLabel = new QLabel(QStringLiteral("Mgmt. &Company"), choices);
    Company = new QComboBox(choices);
    Company->setMinimumContentsLength(24);
    companyLabel->setBuddy(Company);
    PendingOnly = new QCheckBox(QStringLiteral("&Pending Only"), choices);
    HideErrors = new QCheckBox(QStringLiteral("&Hide Files With Errors"), choices);
    grid->addWidget(sortLabel, 0, 0);
    grid->addWidget(SortBy, 0, 1);
    grid->addWidget(companyLabel, 1, 0);
    grid->addWidget(Company, 1, 1);
    grid->addWidget(PendingOnly, 2, 1);
    grid->addWidget(HideErrors, 3, 1);
    grid->setRowStretch(4, 1);
    layout->addWidget(choices);

    auto *range = new QGroupBox(QStringLiteral("Process Date Range"), this);
    auto *rangeLayout = new QGridLayout(range);
    auto *fromLabel = new QLabel(QStringLiteral("Fr&om"), range);
    DateFrom = new QLineEdit(range);
    DateFrom->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    fromLabel->setBuddy(DateFrom);
    auto *thruLabel = new QLabel(QStringLiteral("&Thru"), range);
    DateThru = new QLineEdit(range);
    DateThru->setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
    thruLabel->setBuddy(DateThru);
    rangeLayout->addWidget(fromLabel, 0, 0);
    rangeLayout->addWidget(DateFrom, 0, 1);
    rangeLayout->addWidget(thruLabel, 1, 0);
    rangeLayout->addWidget(DateThru, 1, 1);
    rangeLayout->setRowStretch(2, 1);
    layout->addWidget(range);

    auto *types = new QGroupBox(QStringLiteral("File Types"), this);
    auto *typesLayout = new QHBoxLayout(types);
    FileTypes = new QListWidget(types);
    // A type is known by its row from here on: the stored key is the row plus 1, and
    // checkedFileTypes hands its flags to the filter in row order.
    for (const QString &caption : FileTypeCheckCaptions()) {
        auto *item = new QListWidgetItem(caption, FileTypes);
        // Leaving out the selectable flag lets a row be ticked but not highlighted. The check
        // state has to be set as well, since Qt draws no box for an item without one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    typesLayout->addWidget(FileTypes, 1);
    auto *typeButtons = new QVBoxLayout;
    SelectAllTypesBtn = new QPushButton(QStringLiteral("Select All"), types);
    DeselectAllTypesBtn = new QPushButton(QStringLiteral("Deselect All"), types);
    typeButtons->addWidget(SelectAllTypesBtn);
    typeButtons->addWidget(DeselectAllTypesBtn);
    typeButtons->addStretch(1);
    typesLayout->addLayout(typeButtons);
    layout->addWidget(types, 1);
}

// The way to get a working window. It returns null when there are no user settings, when the
// access check does not pass, or when the tables cannot be opened; the caller must test for that.
// On success the list is filled, but showing the window is left to the caller.
TfmVykMain *TfmVykMain::Open(AppContext &ctx, QWidget *parent)
{
    if (!ctx.UserIni || !RunVykAccessCheck(*ctx.UserIni, parent))
        return nullptr;
    ui::WaitCursor wait;
    // The parent serves the access check alone; the window itself is created as an independent
    // top-level window.
    auto *window = new TfmVykMain(ctx);
    if (!window->OpenTables()) {
        delete window;
        return nullptr;
    }
    window->BuildImportLogQuery();
    return window;
}

// Returns false, after one message, if a needed table is missing or the FTP log does not open.
// Trouble with the company index or the company list is reported too, but the window can work
// without them, so the result is still true.
bool TfmVykMain::OpenTables()
{
    try {
        db::Database &db = m_ctx.dbVYK;
        // A missing table is thrown as a database error so that it ends in the same handler, with
        // the same message, as a failed open.
        for (const char *table : {"VYKTRAK", "vykdata", "FTPLOG", "FUNDID"})
            if (!db.tableExists(QLatin1String(table)))
                throw db::Error(QStringLiteral("%1 not found").arg(QLatin1String(table)));
        m_ftplog->open();
    } catch (const db::Error &) {
        ui::showError(QStringLiteral("Error Opening Tables"), this);
        return false;
    }
    // Older files lack the company order the company list is read in.
    try {
        bool hasByName = false;
        for (const db::IndexInfo &i : m_ctx.dbVYK.indexes(QStringLiteral("FUNDID")))
            hasByName |= i.name.compare(QStringLiteral("ByName"), Qt::CaseInsensitive) == 0;
        // Index names are compared without regard to case, and IF NOT EXISTS makes the statement
        // harmless if the index is there after all.
        if (!hasByName)
            m_ctx.dbVYK.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON fundid (MGTNAME)")
                                    .arg(db::quoteIdentifier(db::storedIndexName(QStringLiteral("fundid"), QStringLiteral("ByName")))));
    } catch (const db::Error &) {
        ui::showError(QStringLiteral("Error Creating Index on FUNDID Table"), this);
    }
    fillCompanies();
    // Until this is set, a change of filter is saved but starts no query.
    m_tablesOpen = true;
    return true;
}

// Puts the entry for all companies first and the named ones after it in alphabetical order; rows
// with a null or empty name are left out. If reading fails, the list still has its first entry and
// the window stays usable.
void TfmVykMain::fillCompanies()
{
    Company->clear();
    Company->addItem(kAllCompanies);
    try {
        db::Query q(m_ctx.dbVYK, QStringLiteral("SELECT MGTNAME FROM fundid WHERE MGTNAME IS NOT NULL AND MGTNAME <> '' "
                                                "ORDER BY MGTNAME"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            Company->addItem(q.field(fundid::MGTNAME).asString());
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    Company->setCurrentIndex(0);
}

// Despite its name it does not look at visibility: the condition is that the tables were opened
// and the database is still open. The choice is saved in either case.
void TfmVykMain::rebuildWhenShown()
{
    saveChoices();
    if (m_tablesOpen && m_ctx.dbVYK.isOpen())
        BuildImportLogQuery();
}

// Writes the choices under the keys the constructor reads, so the two must be changed together.
// Sort order, company and date range are not stored and start afresh with each window.
void TfmVykMain::saveChoices()
{
    m_storage->writeBool(kPendingOnlyKey, PendingOnly->isChecked());
    m_storage->writeBool(kHideErrorsKey, HideErrors->isChecked());
    m_storage->writeBool(kAdjustmentsKey, EnableAutomaticAdjustments->isChecked());
    for (int i = 0; i < FileTypes->count(); ++i)
        m_storage->writeBool(kFileTypeKey.arg(i + 1), FileTypes->item(i)->checkState() == Qt::Checked);
}

// Reads the filter controls, has importLogSql turn them into SQL and parameters, and reopens the
// query with them. Every command that may have changed the tracked files ends here. Afterwards the
// cursor is on the first row and nothing is selected, so a selection made before the call is lost;
// on failure the message is shown and the selection is empty as well.
void TfmVykMain::BuildImportLogQuery()
{
    ImportLogOptions options;
    options.pendingOnly = PendingOnly->isChecked();
    options.hideErrors = HideErrors->isChecked();
    options.company = Company->currentIndex() > 0 ? Company->currentText() : QString();
    const QDate today = os::today();
    // Both ends are read against the same day, even if midnight passes in between. Text that
    // cannot be read as a date gives a null QDate.
    options.from = ui::DBDateEdit::parseDate(DateFrom->text(), today).value_or(QDate());
    options.thru = ui::DBDateEdit::parseDate(DateThru->text(), today).value_or(QDate());
    options.order = SortBy->currentIndex();
    QVariantMap params;
    const QString sql = importLogSql(options, &params);
    // The selection is a set of row numbers of the old result, which would point at other files in
    // the new one.
    DBGrid1->clearSelection();
    m_selectionOrder->clear();
    try {
        m_importLog->close();
        m_importLog->setSql(sql);
        m_importLog->setParams(params);
        m_importLog->open();
        m_importLog->first();
        // The types are not part of the SQL, so a freshly opened query has to be filtered again.
        // In return, ticking a type needs no new query.
        applyFileTypeFilter();
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    // The grid follows the cursor to the first row, and selects it: a new view starts with none.
    DBGrid1->clearSelection();
    m_selectionOrder->clear();
}

QList<bool> TfmVykMain::checkedFileTypes() const
{
    QList<bool> out;
    for (int i = 0; i < FileTypes->count(); ++i)
        out << (FileTypes->item(i)->checkState() == Qt::Checked);
    return out;
}

// Saves the choices first, so they are kept even when no query is open, then narrows the rows of
// the open query. Because that changes which file stands in which row, the selection is dropped
// here too.
void TfmVykMain::applyFileTypeFilter()
{
    saveChoices();
    if (!m_importLog->isActive())
        return;
    try {
        m_importLog->setFilter(fileTypeFilter(checkedFileTypes()));
    } catch (const db::Error &e) {
        ui::showError(e.message(), this);
    }
    DBGrid1->clearSelection();
    m_selectionOrder->clear();
}

TrackedFileKey TfmVykMain::keyOfRow(int row) const
{
    // Read through the model: moving the cursor would move the grid's current row, and with it
    // the user's selection.
    const auto value = [&](int column) { return m_model->data(m_model->index(row, column), Qt::EditRole); };
    TrackedFileKey key;
    key.fileName = value(FileNameColumn).toString();
    // The grid shows this column as text made by its formatter; the edit role is asked for so that
    // toInt() gets the number behind it.
    key.fileType = value(FileTypeColumn).toInt();
    key.reqNo = value(ReqNoColumn).toString();
    return key;
}

// The order in which the user picked the rows, which is the order the files are imported in.
QList<int> TfmVykMain::selectedRowsInSelectionOrder() const
{
    return m_selectionOrder->rows();
}

// Qt does not promise the selected rows in any order, so they are sorted: picking rows 7, 2 and 5
// gives 2, 5, 7.
QList<int> TfmVykMain::selectedRowsInViewOrder() const
{
    QList<int> rows;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Records a received file through the function whose name differs from this one in its first
// letter alone, then refreshes the open log table so that it shows the new row. Database errors
// end in a message here and do not reach the caller.
void TfmVykMain::LogReceivedFile(const QString &key)
{
    if (!m_ftplog->isActive()) {
        ui::showError(QStringLiteral("Error: FTP Log Table Inactive"), this);
        return;
    }
    try {
        logReceivedFile(m_ctx.dbVYK, key);
        m_ftplog->refresh();
    } catch (const db::Error &) {
        ui::showError(QStringLiteral("Error: Unable to save logging information"), this);
    }
}

// Loads the staged records of the row the import-log cursor is on, which need not be a selected
// row, in sequence order. Whatever the query held before is closed first. Database errors are left
// to the caller, so each caller needs its own handler.
void TfmVykMain::OpenStagedRecords(bool pendingOnly)
{
    m_vykData->close();
    if (m_importLog->isEmpty()) {
        // With no tracked file the query is still opened, on a condition that is never true, so
        // callers find an active query without rows and need no special case.
        m_vykData->setSql(QStringLiteral("SELECT * FROM vykdata WHERE 0 = 1"));
        m_vykData->open();
        return;
    }
    TrackedFileKey key;
    key.fileName = m_importLog->field(VYKTRAK::FileName).asString();
    key.fileType = m_importLog->field(VYKTRAK::FileType).asInteger();
    key.reqNo = m_importLog->field(VYKTRAK::ReqNo).asString();
    // All three parts of the key are compared, as a file name by itself does not settle which
    // tracked file is meant. With pendingOnly a record must lack both import date and time: one
    // with a date but no time is left out.
    m_vykData->setSql(QStringLiteral("SELECT * FROM vykdata WHERE FileName = :FileName AND FileType = :FileType "
                                     "AND ReqNo = :ReqNo%1 ORDER BY SequenceNo")
                          .arg(pendingOnly ? QStringLiteral(" AND (ImportDate IS NULL OR ImportDate = '') "
                                                            "AND (ImportTime IS NULL OR ImportTime = '')")
                                           : QString()));
    m_vykData->setParams({{VYKTRAK::FileName, key.fileName},
                          {VYKTRAK::FileType, key.fileType},
                          {VYKTRAK::ReqNo, key.reqNo}});
    m_vykData->open();
}

void TfmVykMain::DownloadBtnClick()
{
    // Button and menu entry lead to this same slot, so both are blocked while the download window
    // is open. Exceptions derived from std::exception are caught below so that both are enabled
    // again.
    DownloadBtn->setEnabled(false);
    DownloadFiles1->setEnabled(false);
    try {
        TfmDownloadHttp window(*this, this);
        window.exec();
    } catch (const std::exception &e) {
        ui::showError(QString::fromStdString(e.what()), this);
    }
    DownloadBtn->setEnabled(true);
    DownloadFiles1->setEnabled(true);
    BuildImportLogQuery();
}

// Imports the selected files in the order they were picked, with a status window in front, then
// rebuilds the list and prints the scanning report if the engine logged any rows.
void TfmVykMain::ImportBtnClick()
{
    if (selectedRowsInSelectionOrder().isEmpty()) {
        ui::showInformation(QStringLiteral("Use Control + Left Click To Select Files To Import"), this);
        return;
    }
    // The keys are taken before the run starts: they name the files themselves and stay valid
    // whatever happens to the grid's rows.
    QList<TrackedFileKey> keys;
    for (int row : selectedRowsInSelectionOrder())
        keys << keyOfRow(row);

    TfmDownloadStatus status(this);
    status.Heading->setText(QStringLiteral("Working, Please Wait...\r%1 files being processed").arg(keys.size()));
    status.show();
    // The list and its commands wait for the run: a second import or a delete of a file being
    // imported must not start from here.
    setEnabled(false);
    // Disabling this window also disables the status window, its child. Qt lets a child that is a
    // window of its own be enabled again separately, and without that the Cancel button could not
    // be clicked.
    status.setEnabled(true);
    QApplication::processEvents();

    // Declared outside the block because the engine and its host end with it, while the rows are
    // needed for the report. The host refers to the status window, which therefore stays alive
    // until after the block.
    QList<ImportLogRow> errors;
    {
        StatusWindowImportHost host(status, this);
        ImportFolders folders;
        // Without user settings the engine gets empty folders and an empty password.
        if (m_ctx.UserIni) {
            const VykSettings settings = readVykSettings(*m_ctx.UserIni);
            folders = {settings.zip, settings.work, settings.zipPassword};
        }
        ImportEngine engine(m_ctx.dbPELK, m_ctx.dbVYK, host, folders);
        engine.EnableAutomaticAdjustments = EnableAutomaticAdjustments->isChecked();
        // The importers have to be in place before ImportFiles is called.
        installImporters(engine);
        engine.ImportFiles(keys);
        errors = engine.IMPLOG;
    }
    status.close();
    setEnabled(true);
    // Rebuilt before any message or report, so the user sees the new import dates behind them. The
    // selection is gone from here on.
    BuildImportLogQuery();
    if (errors.isEmpty()) {
        ui::showInformation(QStringLiteral("No errors to report"), this);
        return;
    }
    PrintScanningReport(errors);
}

// Prints the rows an import run left behind, with names looked up in the client database.
// Exceptions end in a message.
void TfmVykMain::PrintScanningReport(const QList<ImportLogRow> &rows)
{
    report::PrintOptions options = ReportOutput;
    options.title = kScanningReportTitle;
    // The job is held by the window and not by this call; starting another report destroys the one
    // before.
    m_lastReport = std::make_unique<report::PrintJob>(options);
    try {
        const ReportLookups lookups = clientDataLookups(m_ctx.dbPELK);
        // The qualified name is needed: inside the class the plain name finds this method, which
        // hides the function of the namespace. The callback refers to local variables, so it must
        // not be kept beyond this call.
        m_lastReport->run([&](report::Report &r) { funddata::PrintScanningReport(r, rows, lookups, os::today()); });
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
}

// Reports on the file under the import-log cursor, imported records included; the selection plays
// no part. The header stored with the file decides the title.
void TfmVykMain::ReportsBtnClick()
{
    if (!m_importLog->isActive() || m_importLog->isEmpty()) {
        ui::showInformation(QStringLiteral("There is no file to report on."), this);
        return;
    }
    RecordReportFile file;
    file.header = m_importLog->field(VYKTRAK::Header).asString();
    file.company = m_importLog->field(fundid::MGTNAME).asString();
    file.fileName = m_importLog->field(VYKTRAK::FileName).asString();
    report::PrintOptions options = ReportOutput;
    options.title = RecordReportTitleOfHeader(file.header);
    m_lastReport = std::make_unique<report::PrintJob>(options);
    try {
        OpenStagedRecords(false);
        const ReportLookups lookups = clientDataLookups(m_ctx.dbPELK);
        bool started = false;
        // Hands the report one record per call and returns false at the end. The flag makes the
        // first call go to the first record and each later one move on: with two records the calls
        // give record 1, record 2, then false. The fourth line is not passed on.
        const auto next = [&](RecordLines &lines) {
            if (!started) {
                m_vykData->first();
                started = true;
            } else {
                m_vykData->next();
            }
            if (m_vykData->eof())
                return false;
            lines.rec1 = m_vykData->field(vykdata::Rec1).asString();
            lines.rec2 = m_vykData->field(vykdata::Rec2).asString();
            lines.rec3 = m_vykData->field(vykdata::Rec3).asString();
            return true;
        };
        m_lastReport->run([&](report::Report &r) { PrintRecordReport(r, file, next, lookups, os::today()); });
    } catch (const std::exception &e) {
        ui::showError(FailureText(e), this);
    }
    // Reached after a failure as well, so the shared staged-record query is not left open by a
    // report.
    m_vykData->close();
}

// Blocks the button and the menu entry while the archive window is open, as for the download. The
// inner block destroys that window before the list is rebuilt.
void TfmVykMain::ArchiveBtnClick()
{
    ArchiveBtn->setEnabled(false);
    OpenArchiveFolder1->setEnabled(false);
    {
        TfmArchiveView window(*this, this);
        window.exec();
    }
    ArchiveBtn->setEnabled(true);
    OpenArchiveFolder1->setEnabled(true);
    BuildImportLogQuery();
}

void TfmVykMain::installImporters(ImportEngine &engine)
{
    InstallImporters(engine, m_ctx.dbPELK);
}

// Deletes the selected files from the top of the list downwards. A file that fails is reported and
// the rest still go ahead; the list is rebuilt at the end, also after a cancel.
void TfmVykMain::DeleteBtnClick()
{
    const QList<int> rows = selectedRowsInViewOrder();
    if (rows.isEmpty()) {
        ui::showInformation(QStringLiteral("User Control + Left Click To Select Files To Delete"), this);
        return;
    }
    // Staged data is gone for good: only a plain Yes deletes it.
    if (!ui::askYesNo(QStringLiteral("Delete Selected!\r\rAre You Sure?"), this, {}, ui::MsgButton::No))
        return;
    // Keys replace row numbers before the loop, because events are handled during it and the grid
    // may not stay as it was.
    QList<TrackedFileKey> keys;
    for (int row : rows)
        keys << keyOfRow(row);

    TfmDownloadStatus status(this);
    status.Heading->setText(QStringLiteral("Deleting %1 files").arg(keys.size()));
    status.RecordTypeLabel->hide();
    status.RecordType->hide();
    status.RecordsLabel->hide();
    status.RecordsProcessed->hide();
    status.show();
    for (const TrackedFileKey &key : keys) {
        const QString name = key.fileName + QLatin1Char(':') + FileTypeStr(key.fileType);
        status.Heading->setText(QStringLiteral("Deleting Data From ") + name);
        QApplication::processEvents();
        try {
            status.Heading->setText(QStringLiteral("Deleting Logs For ") + name);
            deleteTrackedFile(m_ctx.dbVYK, key);
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
        status.Heading->setText(QStringLiteral("Cleaning Up..."));
        QApplication::processEvents();
        // Cancel is looked at after each file and not within one: pressed during the second of
        // five, it lets the second finish and leaves the last three alone.
        if (status.Cancelled)
            break;
    }
    BuildImportLogQuery();
    status.close();
}

// Takes the import marks off each selected file, without asking first. As with deleting, the keys
// are collected beforehand and an error on one file does not stop the others.
void TfmVykMain::ClearImportDateClick()
{
    const QList<int> rows = selectedRowsInViewOrder();
    if (rows.isEmpty()) {
        ui::showInformation(QStringLiteral("User Control + Left Click To Select Files To Clear"), this);
        return;
    }
    QList<TrackedFileKey> keys;
    for (int row : rows)
        keys << keyOfRow(row);
    for (const TrackedFileKey &key : keys) {
        try {
            clearImportMarks(m_ctx.dbVYK, key);
        } catch (const db::Error &e) {
            ui::showError(e.message(), this);
        }
    }
    BuildImportLogQuery();
}

void TfmVykMain::SetupBtnClick()
{
    if (!m_ctx.UserIni)
        return;
    TfmSetup setup(*m_ctx.UserIni, this);
    // A cancelled setup leaves the list, and the user's selection in it, untouched.
    if (setup.exec() == QDialog::Accepted)
        BuildImportLogQuery();
}

// The question belongs to this command alone; closing by the window frame goes straight to
// closeEvent, which does not ask.
void TfmVykMain::CloseBtnClick()
{
    if (ui::askYesNo(QStringLiteral("Exit Vyk Tide Post Manager?"), this))
        close();
}

void TfmVykMain::FTPLogClick()
{
    TfmFTPLogEdit viewer(m_ctx, this);
    viewer.exec();
}

void TfmVykMain::ImportLogClick()
{
    // The viewer may delete the very rows this view stands on: let go of them first.
    m_vykData->close();
    m_importLog->close();
    {
        // The inner block ends the viewer before the query closed above is opened again by the
        // rebuild.
        TfmImportLogView viewer(m_ctx, this);
        viewer.exec();
    }
    BuildImportLogQuery();
}

void TfmVykMain::AboutClick()
{
    TfmVykAbout about(this);
    about.exec();
}

// Opens the records of the row under the cursor. The dialog loads them in its constructor, so the
// wait cursor covers just that step and is gone before exec() waits for the user; the pointer is
// declared outside the block for this reason.
void TfmVykMain::DetailClick()
{
    if (m_importLog->isEmpty())
        return;
    std::unique_ptr<TfmVykDataView> view;
    {
        ui::WaitCursor wait;
        view = std::make_unique<TfmVykDataView>(*this, this);
    }
    view->exec();
}

void TfmVykMain::FundIDTableClick()
{
    // One such window at a time: if it is already open it is brought to the front, otherwise a new
    // one is handed to the application's child windows. Unlike the dialogs here, it does not hold
    // up this method.
    if (fmFundIDEdit) {
        fmFundIDEdit->activateWindow();
        fmFundIDEdit->raise();
        return;
    }
    m_ctx.ShowChildWindow(new TfmFundIDEdit(m_ctx));
}

void TfmVykMain::UpdateCusipTableClick()
{
    // Open may return null, in which case there is nothing to run.
    std::unique_ptr<TfmCusipUpd> dialog(TfmCusipUpd::Open(m_ctx, this));
    if (dialog)
        dialog->exec();
}

void TfmVykMain::CusipAssignmentClick()
{
    TfmStockFundCusipUpdate window(m_ctx, this);
    window.exec();
}

void TfmVykMain::UpdateCompanyClick()
{
    TfmCOPTUpdate dialog(m_ctx, this);
    dialog.exec();
}

void TfmVykMain::CusipGlobalUpdateClick()
{
    TfmGlobalUpdateCusipFund dialog(m_ctx, this);
    dialog.exec();
}

void TfmVykMain::EnableAutomaticAdjustmentsClick()
{
    // Saved at once rather than at closing. An import reads the check mark itself when it starts,
    // so the change applies from the next run.
    saveChoices();
    ui::showInformation(EnableAutomaticAdjustments->isChecked()
                            ? QStringLiteral("You just enabled automatic adjustment processing")
                            : QStringLiteral("You have just disabled automatic adjustment processing"),
                        this);
}

// Runs for each way of closing. The choices are saved while the controls still exist, since the
// window is destroyed once the close is accepted.
void TfmVykMain::closeEvent(QCloseEvent *event)
{
    saveChoices();
    m_vykData->close();
    QWidget::closeEvent(event);
}

} // namespace funddata
