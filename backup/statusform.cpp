/*
 * Runs one backup, restore or verify job in a modal window and shows its progress, result and log.
 * The first showEvent() queues RunJob(), which copies the job's settings into the engine UBackup
 * and calls it; the call returns when the job is over. Meanwhile the engine reports through the
 * handlers set in connectEvents(), which update the labels and carry the user's decisions back.
 * The abort button just sets AbortRequested, which the scan and statistic handlers pass on when
 * next called. ShowRunResult() sets RunFinished at the end, and until then the window refuses to
 * close.
 */
#include "backup/statusform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "backup/dbsnapshot.h"
#include "backup/ubacklib.h"
#include "platform/ui/footbuttons.h"
#include "platform/ui/messages.h"

namespace backup {

// Prefers the program folder and falls back to the data folder when the first is unset, missing or
// not writable. The fallback is created if needed, so the log can be opened there.
QString logFolder(const BackupJob &job)
{
    const QFileInfo program(job.programFolder);
    if (!job.programFolder.isEmpty() && program.isDir() && program.isWritable())
        return job.programFolder;
    QDir().mkpath(job.dataFolder);
    return job.dataFolder;
}

QString logFileNameFor(const BackupJob &job, const QDateTime &now)
{
    // Indexed by the number of the job kind, so the order must follow RunKind; the captions in
    // RunJob() and ShowRunResult() depend on the same order.
    static const char *const lead[] = {"Backup ", "Restore ", "Verify "};
    // The time is written with hyphens because Windows file names cannot contain colons. It goes
    // down to seconds, so two runs of one kind within the same second would share a name.
    return QDir(logFolder(job)).filePath(QString::fromLatin1(lead[int(job.kind)])
                                         + now.toString(QStringLiteral("MM-dd-yyyy hh-mm-ss")) + QStringLiteral(".LOG"));
}

// The text counts kilobytes: "1440" gives 1440 * 1024 = 1474560 bytes. Blanks around it are
// accepted; empty text, anything not a whole number, zero and negative values give 0.
qint64 segmentBytes(const QString &text)
{
    bool ok = false;
    const qint64 kbytes = text.trimmed().toLongLong(&ok);
    return ok && kbytes > 0 ? kbytes * 1024 : 0;
}

// Turns the engine's result code into the text ShowRunResult() displays. Codes without a text of
// their own, such as 6 and 10, reach the default, which shows the number. RunJob() uses 99 for
// exceptions that escape the engine.
QString BackupErrorText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Error due to illegal values of parameters.");
    case 2: return QStringLiteral("Error due to a full disk.");
    case 3: return QStringLiteral("Internal error compressing the data.");
    case 4: return QStringLiteral("Error due to a file which was held open by another process.");
    case 5: return QStringLiteral("Error during read of a file.");
    case 7: return QStringLiteral("Error creating the backup archive.");
    case 8: return QStringLiteral("Error because backup archive contained no valid header and is probably no or a damaged archive.");
    case 9: return QStringLiteral("Error during read of a backup archive.");
    case 11: return QStringLiteral("Error during creation of a temporary file.");
    case 12: return QStringLiteral("Abortion by the calling application / user.");
    case 13: return QStringLiteral("Failed to detect first medium.");
    case 14: return QStringLiteral("Password used must be at least 8 characters long");
    case 98: return QStringLiteral("Error during verification of files.");
    case 99: return QStringLiteral("Other error with no specific reason.");
    default: return QStringLiteral("Other error (Error code %1).").arg(code);
    }
}

// Formats milliseconds as hours, minutes and seconds: 3725000 ms are 3725 s, shown as 01:02:05.
// Negative spans count as zero, part seconds are cut off, and hours are not wrapped into days, so
// 100 hours read 100:00:00.
QString spanText(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Works out the displayed texts from one sample of the engine's counters, without touching the
// window. A restore is measured by the bytes it writes, the other kinds by the bytes they read,
// each against TotalBytes.
StatusFigures statusFigures(const TExtBackupStatistic &s, RunKind kind, qint64 elapsedMs)
{
    StatusFigures f;
    const qint64 processed = kind == RunKind::Restore ? s.BytesWritten : s.BytesRead;
    qint64 remaining = s.TotalBytes - processed;
    // Keeps the figure from going negative when more was processed than the total says, and shows
    // nothing left at 100 percent even if the byte counts disagree.
    if (remaining < 0 || s.PercentDone >= 100)
        remaining = 0;
    f.bytesProcessed = sizeText64(processed).trimmed();
    f.bytesRemaining = sizeText64(remaining).trimmed();
    f.timeProcessed = spanText(elapsedMs);
    const int percent = std::clamp(s.PercentDone, 0, 100);
    // Assumes the rest goes at the average pace so far: 25 percent after 60000 ms gives 75 * 60000
    // / 25 = 180000 ms, shown as 00:03:00. At 0 percent there is no pace to divide by, so one hour
    // stands in.
    const qint64 left = percent != 0 ? qint64((100.0 - percent) * double(elapsedMs) / percent) : 3600 * 1000;
    f.timeRemaining = spanText(left);
    // Bytes per minute: 5000000 bytes in 30000 ms are 10000000 a minute. With no time elapsed the
    // division is skipped.
    if (elapsedMs > 0)
        f.speed = sizeText64(qRound64(double(processed) * 60000.0 / double(elapsedMs))).trimmed() + QStringLiteral("/min");
    else
        f.speed = QStringLiteral("0/min");
    // Bytes read for each byte written: 300 read and 100 written show as 1:3.0. Before anything is
    // written the ratio is 0, shown as 1:0.0.
    const double ratio = s.BytesWritten != 0 ? double(s.BytesRead) / double(s.BytesWritten) : 0.0;
    f.compression = QStringLiteral("1:") + QString::asprintf("%3.1f", ratio);
    f.percent = QString::number(percent) + QLatin1Char('%');
    return f;
}

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLabel *value(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Builds the window, gives the engine its general settings and handlers, and centres itself over
// the wizard if there is one. The job does not start here but after the window is first shown.
TStatusForm::TStatusForm(const BackupJob &job, QWidget *wizard)
    : QDialog(wizard), m_job(job), m_wizard(wizard)
{
    setWindowTitle(QStringLiteral("Status"));
    setModal(true);
    // Closing only hides the window; whoever created the object still has to destroy it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    Animate = new QLabel(this);
    Animate->setFixedSize(40, 40);
    top->addWidget(Animate);
    auto *current = new QVBoxLayout;
    current->addWidget(heading(QStringLiteral("Current File:"), this));
    CurrentDirectoryLabel = value(this);
    CurrentFileLabel = value(this);
    CurrentDirectoryLabel->setMinimumWidth(380);
    current->addWidget(CurrentDirectoryLabel);
    current->addWidget(CurrentFileLabel);
    top->addLayout(current, 1);
    outer->addLayout(top);

    FileProgressBar = new QProgressBar(this);
    FileProgressBar->setTextVisible(false);
    FileProgressBar->setMaximumHeight(10);
    outer->addWidget(FileProgressBar);

    auto *grid = new QGridLayout;
    grid->addWidget(heading(QStringLiteral("Processed"), this), 0, 1);
    grid->addWidget(heading(QStringLiteral("Remaining"), this), 0, 2);
    grid->addWidget(heading(QStringLiteral("Time:"), this), 1, 0);
    grid->addWidget(TimeProcessedLabel = value(this), 1, 1);
    grid->addWidget(TimeRemainingLabel = value(this), 1, 2);
    grid->addWidget(heading(QStringLiteral("Bytes:"), this), 2, 0);
    grid->addWidget(BytesProcessedLabel = value(this), 2, 1);
    grid->addWidget(BytesRemainingLabel = value(this), 2, 2);
    grid->addWidget(heading(QStringLiteral("Compression:"), this), 3, 0);
    grid->addWidget(CompressionLabel = value(this), 3, 1);
    grid->addWidget(heading(QStringLiteral("Speed:"), this), 4, 0);
    grid->addWidget(SpeedLabel = value(this), 4, 1);
    grid->addWidget(heading(QStringLiteral("Disks:"), this), 5, 0);
    grid->addWidget(DisksLabel = value(this), 5, 1);
    PercentLabel = new QLabel(QStringLiteral("0%"), this);
    QFont big = PercentLabel->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    PercentLabel->setFont(big);
    PercentLabel->setStyleSheet(QStringLiteral("color: maroon"));
    PercentLabel->setAlignment(Qt::AlignCenter);
    // Reserves room for the widest text, so the columns do not shift as the number grows. It has
    // to come after setFont(), since it measures with the large font.
    PercentLabel->setMinimumWidth(PercentLabel->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 16);
    grid->addWidget(PercentLabel, 1, 3, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    outer->addLayout(grid);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    outer->addWidget(ProgressBar);

    const auto buttons = ui::addFootButtons(this, outer, {.captions = {QStringLiteral("Abort"), QStringLiteral("View Log")}});
    AbortButton = buttons.at(0);
    ViewLogButton = buttons.at(1);
    // Stays hidden until ShowRunResult() finds that a log was written.
    ViewLogButton->setVisible(false);
    connect(AbortButton, &QPushButton::clicked, this, &TStatusForm::AbortButtonClick);
    connect(ViewLogButton, &QPushButton::clicked, this, &TStatusForm::ViewLogButtonClick);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    outer->addWidget(StatusBar);

    // The engine as the wizard's jobs use it; the run code sets the rest per job.
    UBackup.CompressData = CDM_MaxCompression;
    UBackup.RunInBackground = true;
    UBackup.BackupOpenFiles = true;
    UBackup.SpanDisks = true;
    UBackup.AskForFirstDisk = true;
    UBackup.RestoreAttributes = true;
    UBackup.ArchiveFlagFile = job.archiveFlagFile;
    connectEvents();

    // Taken before the job changes the title; the destructor puts it back, and wizardCaption()
    // uses it when there is no wizard.
    m_savedTitle = ui::applicationTitle();
    if (m_wizard) {
        // Before the first show, width() and height() do not yet reflect the layout, and the
        // centring below needs them. A 400 wide window over a 600 wide wizard at 100 lands at 100
        // + 200 / 2 = 200.
        adjustSize();
        const QRect w = m_wizard->window()->frameGeometry();
        move(w.left() + (w.width() - width()) / 2, w.top() + (w.height() - height()) / 2);
    }
}

TStatusForm::~TStatusForm()
{
    // RunBackup() empties this list itself; files are left in it only when an exception cut that
    // run short.
    for (const QString &file : std::as_const(m_snapshotFiles))
        QFile::remove(file);
    ui::setApplicationTitle(m_savedTitle);
}

QString TStatusForm::wizardCaption() const
{
    return m_wizard ? m_wizard->window()->windowTitle() : m_savedTitle;
}

void TStatusForm::setStatus(const QString &text)
{
    StatusBar->showMessage(text);
}

// 0 hides the picture, 1 shows the one for scanning, and other values show the one for the job at
// work.
void TStatusForm::setAnimation(int kind)
{
    Animate->setVisible(kind != 0);
    if (kind != 0)
        Animate->setPixmap(style()->standardIcon(kind == 1 ? QStyle::SP_FileDialogContentsView : QStyle::SP_DialogSaveButton).pixmap(32, 32));
}

// Installs the handlers the engine calls while a job runs. They answer through their reference
// arguments: AW_ABORT in `reaction` or true in `cancel` stops the job, and an argument left alone
// keeps the value the engine passed in.
void TStatusForm::connectEvents()
{
    UBackup.OnStartFileScan = [this](const QString &folder, TReaction &reaction) {
        // Tested before anything is displayed, so the "Aborting..." status is not overwritten.
        if (AbortRequested) {
            reaction = AW_ABORT;
            return;
        }
        setStatus(QStringLiteral("Retrieving file listing..."));
        ProgressBar->setVisible(false);
        setAnimation(1);
        CurrentDirectoryLabel->setText(folder);
    };
    UBackup.OnScanNextDir = [this](const QString &folder, TReaction &reaction) {
        if (AbortRequested) {
            reaction = AW_ABORT;
            return;
        }
        CurrentDirectoryLabel->setText(folder);
        // Draws at once; an ordinary update would wait for the event loop, which the engine's call
        // has not returned to.
        repaint();
    };
    UBackup.OnScanNextFile = [this](const QString &file, TReaction &reaction) {
        if (AbortRequested) {
            reaction = AW_ABORT;
            return;
        }
        CurrentFileLabel->setText(file);
        repaint();
    };
    UBackup.OnEndFileScan = [this](const QString &, TReaction &reaction) {
        if (AbortRequested) {
            reaction = AW_ABORT;
            return;
        }
        CurrentDirectoryLabel->clear();
        CurrentFileLabel->clear();
        setStatus(QStringLiteral("Backup in progress..."));
        ProgressBar->setVisible(true);
        setAnimation(2);
        // Done after the abort test, so a scan that was aborted does not create the folder here.
        QDir().mkpath(UBackup.BackupDestination);
        repaint();
        // Time and speed count from the end of the scan.
        StartTime = QDateTime::currentDateTime();
    };
    UBackup.OnExtStatistic = [this](const TExtBackupStatistic &figures, bool &cancel) {
        showStatistic(figures, true);
        if (AbortRequested)
            cancel = true;
    };
    UBackup.OnResetAttributes = [this](const TExtBackupStatistic &figures, bool &cancel) {
        // Attribute resetting moves only the file name, bar and percentage; time, bytes, speed and
        // compression keep their last values from the backup itself.
        showStatistic(figures, false);
        if (AbortRequested)
            cancel = true;
    };
    UBackup.OnNextBlock = [this](const QString &, qint64 done, qint64 total) {
        // The meter counts in thousandths, which fits any file size in its int range.
        FileProgressBar->setRange(0, 1000);
        // 3 MB of a 12 MB file give 3 * 1000 / 12 = 250. An empty file stays at 0 instead of
        // dividing by zero, and a count beyond the total is held at 1000.
        FileProgressBar->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 0);
        // Lets an Abort click and pending paints through while the engine is working. The click
        // only sets the flag, which the next scan or statistic handler turns into a stop.
        QApplication::processEvents();
    };
    UBackup.OnNextDisk = [this](int diskNo, TReaction &reaction) {
        DisksLabel->setText(QString::number(diskNo));
        const ui::MsgButton answer = ui::messages().show(
            {.kind = ui::MsgKind::Information,
             .caption = wizardCaption(),
             .text = QStringLiteral("Please insert disk %1.").arg(diskNo),
             .buttons = {ui::MsgButton::Ok, ui::MsgButton::Cancel},
             .defaultButton = ui::MsgButton::Ok,
             .parent = this});
        // Anything but OK refuses the disk. The flag is set besides the reaction, so the job is
        // reported as aborted whatever code the engine returns.
        if (answer != ui::MsgButton::Ok) {
            reaction = AW_ABORT;
            AbortRequested = true;
        }
    };
    UBackup.OnCantOpenFile = [this](const QString &file, TReaction &reaction) {
        // Backup and restore each have their own setting for skipping such files without a
        // question; a verify has none and asks each time.
        reaction = askFileProblem(QStringLiteral("Unable to open file,"), file,
                                  m_job.kind == RunKind::Backup ? m_job.backupSkipLocks
                                  : m_job.kind == RunKind::Restore ? m_job.restoreSkipLocks : false);
    };
    UBackup.OnCantReadFromFile = [this](const QString &file, TReaction &reaction) {
        reaction = askFileProblem(QStringLiteral("Unable to read from file,"), file,
                                  m_job.kind == RunKind::Backup ? m_job.backupSkipLocks
                                  : m_job.kind == RunKind::Restore ? m_job.restoreSkipLocks : false);
    };
    UBackup.OnWarning = [this](TWarningType type, const QString &file, TReaction &reaction) {
        // A mask that found nothing is only logged; writing over an old set on removable disks
        // loses that set, so the user decides before the first disk is touched.
        if (type != WT_OverwritingOldSet || !QFileInfo::exists(file))
            return;
        // No is the default button, so pressing Enter by reflex does not give up the old set.
        const bool goOn = ui::askYesNo(QStringLiteral("The backup set %1 on this disk will be written over, disk by disk."
                                                      "\r\rThe old backup set cannot be used once the backup starts."
                                                      "\r\rDo you want to continue?")
                                           .arg(QDir::toNativeSeparators(file)),
                                       this, wizardCaption(), ui::MsgButton::No);
        if (!goOn) {
            reaction = AW_ABORT;
            AbortRequested = true;
        }
    };
}

// Decides what happens to a file the engine cannot open or read. With `skip` set the file is
// passed over without a question; otherwise the user chooses, and the engine waits for the answer.
TReaction TStatusForm::askFileProblem(const QString &lead, const QString &file, bool skip)
{
    if (skip)
        return AW_IGNORE;
    const ui::MsgButton answer = ui::messages().show(
        {.kind = ui::MsgKind::Information,
         .caption = wizardCaption(),
         .text = lead + QLatin1Char('\r') + QDir::toNativeSeparators(file),
         .buttons = {ui::MsgButton::Abort, ui::MsgButton::Retry, ui::MsgButton::Ignore},
         .defaultButton = ui::MsgButton::Retry,
         .parent = this});
    switch (answer) {
    case ui::MsgButton::Retry: return AW_RETRY;
    case ui::MsgButton::Ignore: return AW_IGNORE;
    // Covers the Abort button and any other way the message may end.
    default:
        AbortRequested = true;
        return AW_ABORT;
    }
}

// Shows one sample of the engine's counters. `full` also refreshes the figures worked out by
// statusFigures().
void TStatusForm::showStatistic(const TExtBackupStatistic &figures, bool full)
{
    const QFileInfo current(figures.CurrentFile);
    CurrentDirectoryLabel->setText(QDir::toNativeSeparators(current.path()));
    CurrentFileLabel->setText(current.fileName());
    if (full) {
        // Measured from the end of the scan in a backup, because OnEndFileScan sets StartTime
        // again, and otherwise from the start of RunJob().
        const qint64 elapsed = StartTime.isValid() ? StartTime.msecsTo(QDateTime::currentDateTime()) : 0;
        const StatusFigures f = statusFigures(figures, m_job.kind, elapsed);
        BytesProcessedLabel->setText(f.bytesProcessed);
        BytesRemainingLabel->setText(f.bytesRemaining);
        TimeProcessedLabel->setText(f.timeProcessed);
        TimeRemainingLabel->setText(f.timeRemaining);
        SpeedLabel->setText(f.speed);
        CompressionLabel->setText(f.compression);
    }
    ProgressBar->setValue(std::clamp(figures.PercentDone, 0, 100));
    PercentLabel->setText(QString::number(std::clamp(figures.PercentDone, 0, 100)) + QLatin1Char('%'));
    setApplicationTitle(figures.PercentDone);
}

// Keeps the application title in step with the job: the wizard's caption normally, and a text such
// as " - 40%" while minimised.
void TStatusForm::setApplicationTitle(int percent)
{
    // While the application is minimised the progress shows in the taskbar text.
    const QString title = AppMinimised ? QStringLiteral(" - %1%").arg(percent) : wizardCaption();
    // Statistics arrive often, so the title is set only when its text differs.
    if (ui::applicationTitle() != title)
        ui::setApplicationTitle(title);
    if (AppMinimised)
        setWindowTitle(title);
}

void TStatusForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window gets another show event when it is restored after being minimised, and that must
    // not start the job again.
    if (m_started)
        return;
    m_started = true;
    if (m_wizard) {
        // This is the window that owns the wizard, if there is one; its state is noted before it
        // is minimised out of the way.
        if (QWidget *main = m_wizard->window()->parentWidget() ? m_wizard->window()->parentWidget()->window() : nullptr) {
            m_savedMainState = main->windowState();
            main->showMinimized();
        }
    }
    // Starts the job from the event loop once this event is finished. Calling it directly would
    // hold up the showing of the window until the whole job was over.
    QTimer::singleShot(0, this, &TStatusForm::RunJob);
}

// Carries the job from start to reported result. Each kind has its own method that fills the
// engine's settings and stores the engine's code in RunResult.
void TStatusForm::RunJob()
{
    // The title doubles as a mark that no job has run: the constructor sets "Status" and it is
    // replaced below, so a second call returns here. Changing either text means changing this
    // test.
    if (windowTitle() != QLatin1String("Status"))
        return;
    AbortRequested = false;
    RunFinished = false;
    StartTime = QDateTime::currentDateTime();
    static const char *const captions[] = {"Backup Status", "Restore Status", "Verify Status"};
    setWindowTitle(QString::fromLatin1(captions[int(m_job.kind)]));
    // The same hour that statusFigures() gives at 0 percent, so the label does not jump at the
    // first sample.
    TimeRemainingLabel->setText(QStringLiteral("01:00:00"));
    SpeedLabel->setText(QStringLiteral("0/min"));
    try {
        switch (m_job.kind) {
        case RunKind::Backup: RunBackup(); break;
        case RunKind::Restore: RunRestore(); break;
        case RunKind::Verify: RunVerify(); break;
        }
    } catch (const std::exception &e) {
        // The engine turns its own errors into codes; anything else ends the job the same way.
        RunResult = 99;
        UBackup.WriteLog(QString::fromStdString(e.what()));
    }
    // Reached after an exception as well; without it RunFinished would stay false and the window
    // could not be closed.
    ShowRunResult();
}

void TStatusForm::RunBackup()
{
    UBackup.ArchiveBaseName = m_job.baseName;
    UBackup.BackupDestination = m_job.location;
    UBackup.BackupHiddenSysFiles = m_job.hiddenSysFiles;
    // Holds the number within the modes the cast may produce: 7 becomes 3 and -1 becomes 0.
    UBackup.BackupMode = TBackupMode(std::clamp(m_job.mode, 0, 3));
    UBackup.BackupOpenFiles = m_job.openFiles;
    UBackup.MaxSplitSize = segmentBytes(m_job.segmentSizeText);
    UBackup.Comment = m_job.comment;
    UBackup.CompressData = TCompressData(std::clamp(m_job.compression, 0, 2));
    UBackup.EncryptData = m_job.useEncryption;
    UBackup.EncryptKey = m_job.backupPassword;
    UBackup.EraseTargetDir = m_job.eraseTarget;
    if (UBackup.EraseTargetDir) {
        const QString text = QStringLiteral("You have selected to \"Erase Target Directory\".\r\rAll files in ")
                             + QDir::toNativeSeparators(m_job.location)
                             + QStringLiteral(" will be erased!\r\rARE YOU SURE?");
        // Answering No does not cancel the backup; it goes on without erasing. The change is
        // recorded in EraseTargetTurnedOff, while the job itself keeps the setting it came with.
        if (!ui::askYesNo(text, this, wizardCaption(), ui::MsgButton::No)) {
            ui::showInformation(QStringLiteral("Erase Target Directory Option Turned Off"), this, wizardCaption());
            UBackup.EraseTargetDir = false;
            EraseTargetTurnedOff = true;
        }
    }
    UBackup.ExcludeNames = m_job.excludes;
    UBackup.IncludeNames = m_job.includes;
    UBackup.LogFileMode = m_job.backupCreateLog ? LFM_CreateNew : LFM_NoLog;
    // Set even when no log is wanted, which is why ShowRunResult() tests the mode as well as the
    // file.
    UBackup.LogFileName = logFileNameFor(m_job, QDateTime::currentDateTime());
    if (UBackup.BackupMode == BM_Special)
        UBackup.SpecialBackupDate = m_job.specialDate;
    UBackup.VerifyDuringBackup = m_job.verifyDuringBackup;
    UBackup.KeepArchiveFlags = m_job.keepArchiveFlags;

    // Databases another connection may be writing are read from a consistent copy.
    std::unique_ptr<SnapshotFileLayer> snapshots;
    if (!m_job.openDatabases.isEmpty()) {
        setStatus(QStringLiteral("Retrieving file listing..."));
        snapshots = std::make_unique<SnapshotFileLayer>();
        for (const OpenDatabase &database : std::as_const(m_job.openDatabases)) {
            // A listed database that does not exist has nothing to copy and is passed over.
            if (!QFileInfo::exists(database.fileName))
                continue;
            const QString copy = takeSnapshot(database, GetTempFolder());
            // Noted at once, so the destructor can delete this copy if a later snapshot fails with
            // an exception.
            m_snapshotFiles.append(copy);
            snapshots->redirect(database.fileName, copy);
        }
        UBackup.setFileLayer(snapshots.get());
    }
    RunResult = UBackup.Backup();
    // The layer belongs to this method and is destroyed on return, so the engine must let go of it
    // first.
    UBackup.setFileLayer(nullptr);
    // The copies are what the engine reads, so they can go only after Backup() has returned.
    // Clearing the list keeps the destructor from trying them again.
    for (const QString &file : std::as_const(m_snapshotFiles))
        QFile::remove(file);
    m_snapshotFiles.clear();
}

void TStatusForm::RunRestore()
{
    setStatus(QStringLiteral("Restore in progress..."));
    ProgressBar->setVisible(true);
    setAnimation(2);
    repaint();
    const QFileInfo set(m_job.setPath);
    // Only the last suffix is cut off: a set file "Week.1.abc" gives the base name "Week.1", and
    // its folder goes separately into BackupDestination.
    UBackup.ArchiveBaseName = set.completeBaseName();
    UBackup.BackupDestination = AddBackslash(set.path());
    // The presence of a password is what turns decryption on; there is no separate setting for it.
    UBackup.EncryptData = !m_job.setPassword.isEmpty();
    UBackup.EncryptKey = m_job.setPassword;
    UBackup.IncludeNames = m_job.restoreSelection;
    UBackup.LogFileMode = m_job.restoreCreateLog ? LFM_CreateNew : LFM_NoLog;
    UBackup.LogFileName = logFileNameFor(m_job, QDateTime::currentDateTime());
    // The job states the opposite of what the engine asks, hence the negation.
    UBackup.RedirectRestore = !m_job.restoreToOriginal;
    UBackup.RestoreAttributes = m_job.restoreAttributes;
    UBackup.RestoreMode = TRestoreMode(std::clamp(m_job.restoreMode, 0, 2));
    UBackup.RestoreTo = m_job.restoreTo;
    RunResult = UBackup.Restore();
}

// Names the set and its password just as RunRestore() does, but sets no file selection and no
// target.
void TStatusForm::RunVerify()
{
    setStatus(QStringLiteral("Verify in progress..."));
    ProgressBar->setVisible(true);
    setAnimation(2);
    repaint();
    const QFileInfo set(m_job.setPath);
    UBackup.ArchiveBaseName = set.completeBaseName();
    UBackup.BackupDestination = AddBackslash(set.path());
    UBackup.EncryptData = !m_job.setPassword.isEmpty();
    UBackup.EncryptKey = m_job.setPassword;
    UBackup.LogFileMode = m_job.verifyCreateLog ? LFM_CreateNew : LFM_NoLog;
    UBackup.LogFileName = logFileNameFor(m_job, QDateTime::currentDateTime());
    RunResult = UBackup.Verify();
}

// Turns the window from running to finished: the abort button becomes Close, the log button
// appears if there is a log, and a message gives the outcome.
void TStatusForm::ShowRunResult()
{
    if (UBackup.LogFileMode != LFM_NoLog && QFileInfo::exists(UBackup.LogFileName))
        ViewLogButton->setVisible(true);
    setAnimation(0);
    ProgressBar->setVisible(false);
    AbortButton->setText(QStringLiteral("Close"));
    // A confirmed abort disabled this button, and it is now needed to close the window.
    AbortButton->setEnabled(true);
    ui::setApplicationTitle(wizardCaption());
    // The last sample may have stopped short of the end, so a successful job gets its final
    // figures here.
    if (RunResult == 0 && !AbortRequested) {
        PercentLabel->setText(QStringLiteral("100%"));
        TimeRemainingLabel->setText(spanText(0));
    }
    static const char *const lead[] = {"Backup has ", "Restore has ", "Verify has "};
    // An abort counts even when the engine returned 0. The message below is then plain
    // information, since there is no error code to explain.
    const QString status = QString::fromLatin1(lead[int(m_job.kind)])
                           + (RunResult != 0 || AbortRequested ? QStringLiteral("been aborted.") : QStringLiteral("completed."));
    setStatus(status);
    if (RunResult != 0)
        ui::messages().show({.kind = ui::MsgKind::Error,
                             .caption = windowTitle(),
                             .text = status + QStringLiteral("\r\r") + BackupErrorText(RunResult),
                             .parent = this});
    else
        ui::messages().show({.kind = ui::MsgKind::Information, .caption = windowTitle(), .text = status, .parent = this});
    // Set after the message has been answered, so the status window cannot be closed while the
    // message is still open.
    RunFinished = true;
}

// The button has two uses: it closes the window after the job and asks for an abort before that.
void TStatusForm::AbortButtonClick()
{
    if (RunFinished) {
        accept();
        return;
    }
    // When the click arrives through processEvents() in OnNextBlock, the engine stands still until
    // this question is answered.
    if (!ui::askYesNo(QStringLiteral("Click on Yes to confirm abort."), this, QStringLiteral("Abort"), ui::MsgButton::No))
        return;
    // Prevents a second question while the engine is on its way to the next handler that tests the
    // flag.
    AbortButton->setEnabled(false);
    setStatus(QStringLiteral("Aborting..."));
    AbortRequested = true;
}

void TStatusForm::ViewLogButtonClick()
{
    if (QFileInfo::exists(UBackup.LogFileName)) {
        TViewLogForm view(UBackup.LogFileName, this);
        view.exec();
    }
    // The viewer can delete the log, and then there is nothing left to open.
    ViewLogButton->setEnabled(QFileInfo::exists(UBackup.LogFileName));
}

void TStatusForm::closeEvent(QCloseEvent *event)
{
    // Escape reaches reject() without a close event, so both methods have to test RunFinished.
    if (!RunFinished) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TStatusForm::reject()
{
    // Escape and the title bar's close button do nothing while the job runs.
    if (RunFinished)
        QDialog::reject();
}

void TStatusForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        // Minimising this window minimises the whole program; the progress shows in the title.
        AppMinimised = true;
        // Windows that are hidden or already minimised are left alone.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != this && top->isVisible() && !top->isMinimized())
                top->showMinimized();
    } else if (AppMinimised) {
        AppMinimised = false;
        // While minimised, setApplicationTitle() replaced the window's title with the percentage;
        // this puts back the one RunJob() gave it.
        setWindowTitle(QString::fromLatin1(m_job.kind == RunKind::Backup ? "Backup Status"
                                           : m_job.kind == RunKind::Restore ? "Restore Status" : "Verify Status"));
        ui::setApplicationTitle(wizardCaption());
    }
}

// Shows the log as it was when the window opened. The text is read once, so it stays readable
// after the file has been deleted; a file that cannot be opened leaves the view empty.
TViewLogForm::TViewLogForm(const QString &logFile, QWidget *owner)
    : QDialog(owner), m_logFile(logFile)
{
    setWindowTitle(QStringLiteral("View Log"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    LogView = new QPlainTextEdit(this);
    LogView->setReadOnly(true);
    LogView->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Closed when the constructor ends, before Delete Log can be clicked; Windows would not
    // normally remove a file that is still open.
    QFile file(logFile);
    if (file.open(QIODevice::ReadOnly))
        LogView->setPlainText(QString::fromUtf8(file.readAll()));
    layout->addWidget(LogView);
    const auto buttons = ui::addFootButtons(this, layout, {.captions = {QStringLiteral("Close"), QStringLiteral("Delete Log")}});
    CloseButton = buttons.at(0);
    DeleteLogButton = buttons.at(1);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(DeleteLogButton, &QPushButton::clicked, this, [this] {
        QFile::remove(m_logFile);
        DeleteLogButton->setEnabled(false);
    });
    resize(640, 420);
    // Comes after resize(), since the centring uses the final width and height.
    if (owner) {
        const QRect o = owner->frameGeometry();
        move(o.left() + (o.width() - width()) / 2, o.top() + (o.height() - height()) / 2);
    }
}

} // namespace backup
