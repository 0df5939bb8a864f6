#pragma once

// The report status protocol. While a report runs the kit reports its own progress ("Generating
// page 3" while pages are produced, "Printing page 3" while they go to the printer or a file)
// and the report's code feeds a bar, a page count and a line of text; between pages and rows
// the kit asks whether the user cancelled, and a cancel stops the report and discards it.
//
// The program's report status window implements this interface and installs a factory, so that
// every report gets a new window of its own (created when the report starts, freed when it
// ends). Without a factory the kit shows its own small status window.

#include <functional>
#include <memory>

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace report {

class StatusObserver
{
public:
    virtual ~StatusObserver() = default;

    // The report starts: show the window (and start its animation).
    virtual void reportStarted(const QString &title) { Q_UNUSED(title); }
    // The report ended, finished or not: stop the animation and close the window.
    virtual void reportFinished() {}
    // The kit's progress text, with the page it concerns.
    virtual void kitStatus(const QString &text, int page) { Q_UNUSED(text); Q_UNUSED(page); }
    // Asked between pages and rows; true stops the report and discards what it produced.
    virtual bool cancelRequested() const { return false; }

    // Fed by the report's own print routines.
    virtual void setGaugeMin(qint64 n) { Q_UNUSED(n); }
    virtual void setGaugeMax(qint64 n) { Q_UNUSED(n); }   // n <= 0 is ignored
    virtual void setGaugeProgress(qint64 n) { Q_UNUSED(n); }
    virtual void stepGauge(qint64 n = 1) { Q_UNUSED(n); }
    virtual void hideGauge() {}
    virtual void setInfoText(const QString &text) { Q_UNUSED(text); }
    virtual void showPageNumber(int page) { Q_UNUSED(page); }
    virtual void nextPage() {}
    virtual void startAnimation() {}
    virtual void stopAnimation() {}
};

// The bar of a status window: a range of 64-bit counts (rows, bytes) shown on a bar of
// thousandths, so that any count fits the bar's int range.
struct StatusGauge
{
    static constexpr qint64 InitialMax = 400000000;
    static constexpr int Steps = 1000;

    qint64 min = 0;
    qint64 max = InitialMax;
    qint64 pos = 0;

    // n <= 0 is ignored: a report over an empty table keeps the maximum it had.
    void setMax(qint64 n)
    {
        if (n > 0)
            max = n;
    }
    // The position in thousandths of the range, 0 to Steps.
    int thousandths() const;
};

// A status observer for one report: created when the report starts.
using StatusFactory = std::function<std::unique_ptr<StatusObserver>(QWidget *parent)>;

// Installs the program's status window; an empty factory restores the kit's own window.
void setStatusFactory(StatusFactory factory);
// A new observer from the installed factory, or the kit's own window.
std::unique_ptr<StatusObserver> createStatusObserver(QWidget *parent);

// The kit's own status window: the kit's progress text, the report's information text and bar,
// and a Cancel button.
class StatusWindow final : public QDialog, public StatusObserver
{
    Q_OBJECT
public:
    explicit StatusWindow(QWidget *parent = nullptr, const QString &caption = QStringLiteral("Report Status"));

    void reportStarted(const QString &title) override;
    void reportFinished() override;
    void kitStatus(const QString &text, int page) override;
    bool cancelRequested() const override { return m_cancelled; }
    void setGaugeMin(qint64 n) override;
    void setGaugeMax(qint64 n) override;
    void setGaugeProgress(qint64 n) override;
    void stepGauge(qint64 n = 1) override;
    void hideGauge() override;
    void setInfoText(const QString &text) override;

    QString statusText() const;
    QString infoText() const;
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void reject() override;

private:
    QLabel *m_status = nullptr;
    QLabel *m_info = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    StatusGauge m_gauge;
    bool m_cancelled = false;
    void updateGauge();
};

} // namespace report
