#include "shell/frmprintstatus.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/screen.h"

TfrmPrintStatus *frmPrintStatus = nullptr;

namespace {

constexpr int FrameSize = 40;

// A sheet of paper going through a printer: frame i shows i + 1 printed lines.
QList<QPixmap> animationFrames()
{
    QList<QPixmap> frames;
    for (int i = 0; i < TfrmPrintStatus::AnimationFrames; ++i) {
        QPixmap pm(FrameSize, FrameSize);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(8, 2, FrameSize - 16, FrameSize - 5);
        for (int line = 0; line <= i; ++line)
            p.drawLine(12, 8 + line * 7, FrameSize - 12, 8 + line * 7);
        frames << pm;
    }
    return frames;
}

} // namespace

TfrmPrintStatus::TfrmPrintStatus(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Report Status"));
    setModal(false);
    m_frames = animationFrames();

    auto *layout = new QHBoxLayout(this);
    animation = new QLabel(this);
    animation->setFixedSize(FrameSize, FrameSize);
    animation->setPixmap(m_frames.first());
    layout->addWidget(animation, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    lblPageGen = new QLabel(this);
    proGauge = new QProgressBar(this);
    proGauge->setTextVisible(false);
    proGauge->setRange(0, report::StatusGauge::Steps);
    lblAdditionalInfo = new QLabel(this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    right->addWidget(lblPageGen);
    right->addWidget(proGauge);
    right->addWidget(lblAdditionalInfo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    right->addLayout(buttons);
    layout->addLayout(right, 1);
    setMinimumWidth(340);

    m_animationTimer = new QTimer(this);
    m_animationTimer->setInterval(AnimationIntervalMs);
    connect(m_animationTimer, &QTimer::timeout, this, &TfrmPrintStatus::nextFrame);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_cancel = true;
        hide();
    });

    ShowPageNumber(m_page);
    updateGauge();
    frmPrintStatus = this;
}

TfrmPrintStatus::~TfrmPrintStatus()
{
    if (frmPrintStatus == this)
        frmPrintStatus = nullptr;
}

void TfrmPrintStatus::SetGaugeMin(qint64 n)
{
    m_gauge.min = n;
    updateGauge();
}

void TfrmPrintStatus::SetGaugeMax(qint64 n)
{
    m_gauge.setMax(n);
    updateGauge();
}

void TfrmPrintStatus::SetGaugeProgress(qint64 n)
{
    m_gauge.pos = n;
    updateGauge();
}

void TfrmPrintStatus::StepGauge(qint64 n)
{
    m_gauge.pos += n;
    updateGauge();
    proGauge->repaint();
}

void TfrmPrintStatus::HideGauge()
{
    proGauge->hide();
}

void TfrmPrintStatus::SetInfoText(const QString &text)
{
    lblAdditionalInfo->setText(text);
}

void TfrmPrintStatus::ShowPageNumber(int n)
{
    m_page = n;
    lblPageGen->setText(QStringLiteral("Generating Page: %1").arg(n));
}

void TfrmPrintStatus::NextPage()
{
    ShowPageNumber(m_page + 1);
}

void TfrmPrintStatus::StartAnimation()
{
    m_animationTimer->start();
}

void TfrmPrintStatus::StopAnimation()
{
    m_animationTimer->stop();
}

bool TfrmPrintStatus::AnimationRunning() const
{
    return m_animationTimer->isActive();
}

void TfrmPrintStatus::reportStarted(const QString &)
{
    m_running = true;
    show();
    ui::centreOnScreen(this);
    StartAnimation();
    QApplication::processEvents();
}

void TfrmPrintStatus::reportFinished()
{
    StopAnimation();
    m_running = false;
    hide();
}

void TfrmPrintStatus::kitStatus(const QString &text, int page)
{
    // While pages are produced the kit counts them, so the page label follows it; while the
    // finished pages go out, its own text ("Printing page 3") says what is happening.
    if (text.startsWith(QLatin1String("Generating"), Qt::CaseInsensitive) && page > 0)
        ShowPageNumber(page);
    else
        lblPageGen->setText(text);
}

void TfrmPrintStatus::reject()
{
    // Escape or the window's frame ask for a cancel as the button does; the report closes the
    // window when it stops.
    m_cancel = true;
    hide();
}

void TfrmPrintStatus::updateGauge()
{
    proGauge->setValue(m_gauge.thousandths());
}

void TfrmPrintStatus::nextFrame()
{
    m_frame = (m_frame + 1) % AnimationFrames;
    animation->setPixmap(m_frames.at(m_frame));
}

namespace {

// The kit owns its observer for the length of one report; the window itself outlives it, so that
// frmPrintStatus keeps naming the last report's window until the next report starts.
class StatusLink final : public report::StatusObserver
{
public:
    explicit StatusLink(TfrmPrintStatus *w) : m_w(w) {}

    void reportStarted(const QString &title) override { if (m_w) m_w->reportStarted(title); }
    void reportFinished() override { if (m_w) m_w->reportFinished(); }
    void kitStatus(const QString &text, int page) override { if (m_w) m_w->kitStatus(text, page); }
    bool cancelRequested() const override { return m_w ? m_w->cancelRequested() : false; }
    void setGaugeMin(qint64 n) override { if (m_w) m_w->SetGaugeMin(n); }
    void setGaugeMax(qint64 n) override { if (m_w) m_w->SetGaugeMax(n); }
    void setGaugeProgress(qint64 n) override { if (m_w) m_w->SetGaugeProgress(n); }
    void stepGauge(qint64 n = 1) override { if (m_w) m_w->StepGauge(n); }
    void hideGauge() override { if (m_w) m_w->HideGauge(); }
    void setInfoText(const QString &text) override { if (m_w) m_w->SetInfoText(text); }
    void showPageNumber(int page) override { if (m_w) m_w->ShowPageNumber(page); }
    void nextPage() override { if (m_w) m_w->NextPage(); }
    void startAnimation() override { if (m_w) m_w->StartAnimation(); }
    void stopAnimation() override { if (m_w) m_w->StopAnimation(); }

private:
    QPointer<TfrmPrintStatus> m_w;
};

} // namespace

void UsePrintStatusWindows(QWidget *owner)
{
    if (!owner) {
        report::setStatusFactory({});
        return;
    }
    QPointer<QWidget> guardedOwner(owner);
    report::setStatusFactory([guardedOwner](QWidget *) -> std::unique_ptr<report::StatusObserver> {
        // The window of a finished report goes now that another one takes its place; one still
        // running (a report started from within another) stays until its owner goes.
        if (frmPrintStatus && !frmPrintStatus->Running())
            frmPrintStatus->deleteLater();
        auto *window = new TfrmPrintStatus(guardedOwner.data());
        return std::make_unique<StatusLink>(window);
    });
}
