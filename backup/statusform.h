#pragma once

// The window that runs one job of the backup wizard (a backup, a restore or a verify): it copies
// the job into its own engine, shows the engine's progress, answers its prompts (next disk, a file
// that cannot be opened or read, an old set about to be written over), lets the user abort and
// offers the job's log.
//
//   backup::TStatusForm status(job, wizard);
//   status.exec();            // the job runs when the window first shows
//   int rc = status.RunResult;

#include <QDateTime>
#include <QDialog>

#include "backup/backupjob.h"
#include "backup/backuptypes.h"
#include "backup/ubackpro.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QPlainTextEdit;

namespace backup {

// The user's words for an engine result code.
QString BackupErrorText(int code);

// What the status window shows for one statistics event.
struct StatusFigures
{
    QString bytesProcessed;
    QString bytesRemaining;
    QString timeProcessed;   // hh:mm:ss
    QString timeRemaining;   // hh:mm:ss; 01:00:00 before the first percent
    QString speed;           // size text + "/min"
    QString compression;     // "1:" + ratio
    QString percent;         // "45%"
};
StatusFigures statusFigures(const TExtBackupStatistic &figures, RunKind kind, qint64 elapsedMs);
// hh:mm:ss of a span of milliseconds (hours past 99 are kept whole).
QString spanText(qint64 ms);

class TStatusForm : public QDialog
{
    Q_OBJECT
public:
    explicit TStatusForm(const BackupJob &job, QWidget *wizard = nullptr);
    ~TStatusForm() override;

    RunKind runKind() const { return m_job.kind; }
    bool AbortRequested = false;
    bool RunFinished = false;
    bool AppMinimised = false;
    QDateTime StartTime;
    int RunResult = 0;
    // Set when the user declined to erase the target folder; the wizard unticks its box.
    bool EraseTargetTurnedOff = false;

    TUBackPro UBackup;

    QLabel *Animate = nullptr;
    QLabel *CurrentDirectoryLabel = nullptr, *CurrentFileLabel = nullptr;
    QLabel *TimeProcessedLabel = nullptr, *TimeRemainingLabel = nullptr;
    QLabel *BytesProcessedLabel = nullptr, *BytesRemainingLabel = nullptr;
    QLabel *CompressionLabel = nullptr, *SpeedLabel = nullptr, *DisksLabel = nullptr;
    QLabel *PercentLabel = nullptr;
    QProgressBar *ProgressBar = nullptr, *FileProgressBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QPushButton *ViewLogButton = nullptr, *AbortButton = nullptr;

    // The job, run at once (the window runs it on its first showing).
    void RunJob();
    void AbortButtonClick();
    void ViewLogButtonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void changeEvent(QEvent *event) override;

private:
    void connectEvents();
    void RunBackup();
    void RunRestore();
    void RunVerify();
    void ShowRunResult();
    void setStatus(const QString &text);
    void setAnimation(int kind);   // 0 stopped, 1 find folder, 2 copy files
    void showStatistic(const TExtBackupStatistic &figures, bool full);
    void setApplicationTitle(int percent);
    TReaction askFileProblem(const QString &lead, const QString &file, bool skip);
    QString wizardCaption() const;

    BackupJob m_job;
    QWidget *m_wizard;
    QString m_savedTitle;
    Qt::WindowStates m_savedMainState;
    bool m_started = false;
    QStringList m_snapshotFiles;
};

class TViewLogForm : public QDialog
{
    Q_OBJECT
public:
    TViewLogForm(const QString &logFile, QWidget *owner);
    QPlainTextEdit *LogView = nullptr;
    QPushButton *DeleteLogButton = nullptr, *CloseButton = nullptr;

private:
    QString m_logFile;
};

} // namespace backup
