#pragma once

// Shared helpers of the report kit's tests.

#include "platform/report/printjob.h"
#include "platform/report/status.h"
#include "testsupport/support/modal.h"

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

using testsupport::whenModal;

} // namespace reporttest
