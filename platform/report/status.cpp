#include "platform/report/status.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace report {

namespace {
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

StatusWindow::StatusWindow(QWidget *parent, const QString &caption) : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_info = new QLabel(this);
    m_gauge = new QProgressBar(this);
    m_gauge->setRange(0, 1000);
    m_gauge->setTextVisible(false);
    m_cancel = new QPushButton(tr("Cancel"), this);
    layout->addWidget(m_status);
    layout->addWidget(m_info);
    layout->addWidget(m_gauge);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    setMinimumWidth(320);
}

void StatusWindow::reportStarted(const QString &title)
{
    if (!title.isEmpty())
        m_info->setText(title);
    show();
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
    m_min = n;
    updateGauge();
}

void StatusWindow::setGaugeMax(qint64 n)
{
    if (n <= 0)
        return;
    m_max = n;
    updateGauge();
}

void StatusWindow::setGaugeProgress(qint64 n)
{
    m_pos = n;
    updateGauge();
}

void StatusWindow::stepGauge(qint64 n)
{
    m_pos += n;
    updateGauge();
}

void StatusWindow::hideGauge()
{
    m_gauge->hide();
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
    // The bar works in thousandths of the range, so that 64-bit counts fit its int range.
    const qint64 span = m_max - m_min;
    int value = 0;
    if (span > 0)
        value = int(std::clamp<qint64>((m_pos - m_min) * 1000 / span, 0, 1000));
    m_gauge->setValue(value);
}

} // namespace report
