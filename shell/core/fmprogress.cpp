#include "shell/core/fmprogress.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "platform/ui/messages.h"
#include "platform/ui/screen.h"

namespace {

// How often CancelRequested lets events run: often enough for the bar to move smoothly and a
// double-click to be seen, rarely enough that a loop over many small rows is not slowed.
constexpr int EventIntervalMs = 25;

} // namespace

TfmProgress::TfmProgress(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(false);
    setCursor(Qt::WaitCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto *panelLayout = new QVBoxLayout(panel);
    StatusLabel = new QLabel(panel);
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->installEventFilter(this);
    panelLayout->addWidget(StatusLabel);
    Gauge1 = new QProgressBar(this);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    layout->addWidget(panel);
    layout->addWidget(Gauge1);
    setFixedWidth(360);
}

TfmProgress::~TfmProgress() = default;

void TfmProgress::start(const QString &task, int min, int max)
{
    setRange(min, max);
    setPosition(min);
    setStatusText(task);
    show();
    raise();
    QApplication::processEvents();
    m_sinceEvents.restart();
}

void TfmProgress::setStatusText(const QString &text)
{
    StatusLabel->setText(text);
}

QString TfmProgress::statusText() const
{
    return StatusLabel->text();
}

void TfmProgress::setRange(int min, int max)
{
    Gauge1->setRange(min, std::max(min, max));
}

void TfmProgress::setPosition(int position)
{
    // The bar ignores a value outside its range; the work may overshoot by a row.
    Gauge1->setValue(std::clamp(position, Gauge1->minimum(), Gauge1->maximum()));
}

int TfmProgress::position() const
{
    return Gauge1->value();
}

void TfmProgress::setProgress(qint64 done, qint64 total)
{
    const qint64 span = qint64(Gauge1->maximum()) - Gauge1->minimum();
    const qint64 value = total > 0 ? Gauge1->minimum() + std::clamp<qint64>(done, 0, total) * span / total
                                   : Gauge1->minimum();
    setPosition(int(value));
}

void TfmProgress::step(int n)
{
    setPosition(Gauge1->value() + n);
}

bool TfmProgress::CancelRequested()
{
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= EventIntervalMs) {
        QApplication::processEvents();
        m_sinceEvents.restart();
    }
    return m_cancel;
}

void TfmProgress::StatusLabelDblClick()
{
    // The question is modal: the caller's loop waits inside CancelRequested until it is answered.
    if (m_asking)
        return;
    m_asking = true;
    const bool yes = ui::askYesNo(QStringLiteral("Cancel Running Process?"), this);
    if (yes)
        m_cancel = true;
    m_asking = false;
    emit CancelAnswered(yes);
}

bool TfmProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StatusLabel && event->type() == QEvent::MouseButtonDblClick) {
        StatusLabelDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::centreOnScreen(this);
}

void TfmProgress::reject()
{
    // Escape would close the window under the caller's loop; only the double-click cancels.
}
