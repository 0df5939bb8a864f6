#pragma once

// The report status window. Every report made through the report kit gets a new one: the kit asks
// the status factory installed by UsePrintStatusWindows() when the report starts, shows the window
// and runs its animation, and stops the animation and closes it when the report ends. Between the
// two the report's own print routines feed it through the kit's status interface
// (report.status()):
//
//   r.status().setInfoText("Printing stock transactions...");
//   r.status().setGaugeMin(0);
//   r.status().setGaugeMax(rows);              // <= 0 is ignored (an empty table)
//   for (...) { ...; r.status().stepGauge(1); r.checkCancelled(); }
//   r.status().nextPage();                     // when the report starts a page of its own
//
// "Cancel" sets the cancel flag; the kit sees it between pages and rows and stops the report.
//
// `frmPrintStatus` always names the window of the report running now, or of the last one; the
// program block creates a first window at start, so it is never empty while the program runs.

#include <functional>

#include <QDialog>
#include <QList>
#include <QPixmap>

#include "platform/report/status.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TfrmPrintStatus : public QDialog, public report::StatusObserver
{
    Q_OBJECT
public:
    explicit TfrmPrintStatus(QWidget *parent = nullptr);
    ~TfrmPrintStatus() override;

    QLabel *animation = nullptr;          // four frames, one every 250 ms
    QLabel *lblPageGen = nullptr;         // "Generating Page: " + the page number
    QProgressBar *proGauge = nullptr;
    QLabel *lblAdditionalInfo = nullptr;
    QPushButton *cmdCancel = nullptr;     // "Cancel": sets the cancel flag and closes the window

    static constexpr qint64 InitialGaugeMax = report::StatusGauge::InitialMax;
    static constexpr int AnimationFrames = 4;
    static constexpr int AnimationIntervalMs = 250;

    // ---- the window's operations ------------------------------------------------------------
    void SetGaugeMin(qint64 n);
    void SetGaugeMax(qint64 n);      // n <= 0 is ignored
    void SetGaugeProgress(qint64 n);
    void StepGauge(qint64 n);        // and repaints the bar at once
    void HideGauge();
    void SetInfoText(const QString &text);
    void ShowPageNumber(int n);
    void NextPage();
    void StartAnimation();
    void StopAnimation();

    int PageNumber() const { return m_page; }
    bool Cancelled() const { return m_cancel; }
    qint64 GaugeMin() const { return m_gauge.min; }
    qint64 GaugeMax() const { return m_gauge.max; }
    qint64 GaugePosition() const { return m_gauge.pos; }
    bool AnimationRunning() const;
    int AnimationFrame() const { return m_frame; }
    // Whether a report is between its start and its end.
    bool Running() const { return m_running; }

    // ---- the kit's status interface ---------------------------------------------------------
    void reportStarted(const QString &title) override;
    void reportFinished() override;
    void kitStatus(const QString &text, int page) override;
    bool cancelRequested() const override { return m_cancel; }
    void setGaugeMin(qint64 n) override { SetGaugeMin(n); }
    void setGaugeMax(qint64 n) override { SetGaugeMax(n); }
    void setGaugeProgress(qint64 n) override { SetGaugeProgress(n); }
    void stepGauge(qint64 n = 1) override { StepGauge(n); }
    void hideGauge() override { HideGauge(); }
    void setInfoText(const QString &text) override { SetInfoText(text); }
    void showPageNumber(int page) override { ShowPageNumber(page); }
    void nextPage() override { NextPage(); }
    void startAnimation() override { StartAnimation(); }
    void stopAnimation() override { StopAnimation(); }

protected:
    void reject() override;

private:
    void updateGauge();
    void nextFrame();

    QTimer *m_animationTimer = nullptr;
    QList<QPixmap> m_frames;
    int m_frame = 0;
    int m_page = 1;
    bool m_cancel = false;
    bool m_running = false;
    report::StatusGauge m_gauge;
};

extern TfrmPrintStatus *frmPrintStatus;

// Installs the status factory of the report kit: from now on every report creates a new status
// window (owned by `owner`), which becomes frmPrintStatus. The window of a finished report stays
// until the next report replaces it. UsePrintStatusWindows(nullptr) puts the kit's own window back.
void UsePrintStatusWindows(QWidget *owner);
