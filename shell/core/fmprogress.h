#pragma once

// The progress window of the program's own long loops (table creation, zip-code updates, purges,
// tag updates, key changes, imports): a bar, a line of text and a way to ask for cancellation.
// The window has no frame and shows the hourglass; the caller keeps working on the user-interface
// thread and polls the cancel flag between rows, which is also when the window gets painted:
//
//   TfmProgress progress(this);
//   progress.start(QStringLiteral("Purging Clients"));     // 0 %, the text, shown at once
//   for (qint64 i = 0; i < rows; ++i) {
//       if (progress.CancelRequested())                      // lets the window paint and answer
//           break;                                           // a double-click; never blocks
//       ... one row ...
//       progress.setProgress(i + 1, rows);                   // percent of the work done
//   }
//   // closed when it goes out of scope (or progress.close())
//
// A double-click on the text asks "Cancel Running Process?"; Yes sets the cancel flag. What a
// cancel means for the work (stop at once, keep the rows done) is the caller's decision.

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;

class TfmProgress : public QDialog
{
    Q_OBJECT
public:
    // `owner`: the caller's window; the progress window stays above it.
    explicit TfmProgress(QWidget *owner = nullptr);
    ~TfmProgress() override;

    QProgressBar *Gauge1 = nullptr;   // 0 to 100 unless the caller sets other limits
    QLabel *StatusLabel = nullptr;    // the centred task text

    // Position 0 of `min`..`max`, the task text, shown (not modally) and painted at once.
    void start(const QString &task, int min = 0, int max = 100);

    void setStatusText(const QString &text);
    QString statusText() const;
    void setRange(int min, int max);
    void setPosition(int position);
    int position() const;
    // The position as the percentage of `done` in `total` (0 % while total is 0).
    void setProgress(qint64 done, qint64 total);
    void step(int n = 1);

    // Keeps the message queue moving (at most every few milliseconds, so that a fast loop does not
    // spend its time painting) and tells whether the user asked to cancel.
    bool CancelRequested();
    // The cancel flag as it stands, without letting events run.
    bool Cancelled() const { return m_cancel; }
    // Sets the flag as the user's Yes does.
    void RequestCancel() { m_cancel = true; }

    // The double-click on the status text: the question, and the flag on Yes.
    void StatusLabelDblClick();

signals:
    // The user answered "Cancel Running Process?"; `cancel` is true for Yes.
    void CancelAnswered(bool cancel);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool m_cancel = false;
    bool m_asking = false;
    QElapsedTimer m_sinceEvents;
};
