#pragma once

// Shared helpers of the report kit's tests.

#include <functional>

#include <QApplication>
#include <QTimer>

#include "platform/report/printjob.h"
#include "platform/report/status.h"

namespace reporttest {

// A job that keeps its pages in memory and shows no window.
inline report::PrintOptions memoryOptions()
{
    report::PrintOptions o;
    o.destination = report::Destination::Memory;
    o.showStatus = false;
    o.title = QStringLiteral("Test Report");
    return o;
}

// Records what the kit tells the status window and cancels when told to.
class RecordingStatus final : public report::StatusObserver
{
public:
    QStringList events;
    // Cancel once the kit reports this text ("Generating page 3"); empty: never.
    QString cancelAt;
    int gaugeSteps = 0;
    bool cancelled = false;

    void reportStarted(const QString &title) override { events << QStringLiteral("started:") + title; }
    void reportFinished() override { events << QStringLiteral("finished"); }
    void kitStatus(const QString &text, int) override
    {
        events << text;
        if (!cancelAt.isEmpty() && text == cancelAt)
            cancelled = true;
    }
    bool cancelRequested() const override { return cancelled; }
    void stepGauge(qint64 n) override { gaugeSteps += int(n); }
    void setInfoText(const QString &text) override { events << QStringLiteral("info:") + text; }
};

// Calls `act` once a modal window of type T is shown (tests that drive dialogs and previews).
// The kit lets events run while it produces pages, so a plain zero timer could fire too early.
template <typename T>
void whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

} // namespace reporttest
