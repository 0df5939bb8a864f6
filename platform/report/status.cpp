/*
 * Chooses the observer that follows a report and implements the built-in window. An installed
 * factory takes precedence; the window is built only when there is none. The gauge setters share
 * one path: they change m_gauge, then updateGauge pushes the recomputed thousandths to the bar.
 * Cancelling only raises m_cancelled, which the running report has to poll through
 * cancelRequested.
 */
#include "platform/report/status.h"

#include <algorithm>
#include <limits>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace report {

namespace {
// The function-local static is constructed on first use, so installing a factory during another
// file's static initialisation still finds a valid object.
StatusFactory &factory()
{
    static StatusFactory f;
    return f;
}
} // namespace

void setStatusFactory(StatusFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<StatusObserver> createStatusObserver(QWidget *parent)
{
    if (factory())
        return factory()(parent);
    return std::make_unique<StatusWindow>(parent);
}

int StatusGauge::thousandths() const
{
    const qint64 span = max - min;
    if (span <= 0)
        return 0;
    // Divided before multiplying where the counts are large, so that nothing overflows.
    const qint64 done = std::clamp<qint64>(pos - min, 0, span);
    // With min 0, max 200 and pos 50 this gives 50 * 1000 / 200 = 250.
    return int(span > std::numeric_limits<qint64>::max() / Steps ? done / (span / Steps) : done * Steps / span);
}

StatusWindow::StatusWindow(QWidget *parent, const QString &caption) : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_info = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, StatusGauge::Steps);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(tr("Cancel"), this);
    layout->addWidget(m_status);
    layout->addWidget(m_info);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Nothing stops here: the flag waits for the next poll, and the click itself arrives only when
    // events are processed.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    setMinimumWidth(320);
}

void StatusWindow::reportStarted(const QString &title)
{
    // An empty title leaves the information line as it was.
    if (!title.isEmpty())
        m_info->setText(title);
    show();
    // show() alone only schedules the painting; handling events now lets the window appear before
    // the report occupies the thread.
    QApplication::processEvents();
}

void StatusWindow::reportFinished()
{
    hide();
}

void StatusWindow::kitStatus(const QString &text, int)
{
    m_status->setText(text);
}

void StatusWindow::setGaugeMin(qint64 n)
{
    m_gauge.min = n;
    updateGauge();
}

void StatusWindow::setGaugeMax(qint64 n)
{
    m_gauge.setMax(n);
    updateGauge();
}

void StatusWindow::setGaugeProgress(qint64 n)
{
    m_gauge.pos = n;
    updateGauge();
}

void StatusWindow::stepGauge(qint64 n)
{
    m_gauge.pos += n;
    updateGauge();
}

void StatusWindow::hideGauge()
{
    m_bar->hide();
}

void StatusWindow::setInfoText(const QString &text)
{
    m_info->setText(text);
}

QString StatusWindow::statusText() const
{
    return m_status->text();
}

QString StatusWindow::infoText() const
{
    return m_info->text();
}

void StatusWindow::reject()
{
    // Closing the window asks for a cancel like the button does; the kit closes it afterwards.
    m_cancelled = true;
}

void StatusWindow::updateGauge()
{
    m_bar->setValue(m_gauge.thousandths());
}

} // namespace report
