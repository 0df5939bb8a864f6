#pragma once

// Helpers for tests that drive the control as a host does: events recorded with the thread
// they arrived on, waits that keep the host's event loop running, property shorthands.

#include <chrono>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "downloader/idownloadmanager.h"
#include "platform/com/host.h"

namespace vykhttpdl::testing {

// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

struct RecordedEvent
{
    com::DISPID id;
    int code = 0;
    QString text;
    bool onHostThread = false;

    bool operator==(const RecordedEvent &o) const { return id == o.id && code == o.code && text == o.text; }
};

inline std::ostream &operator<<(std::ostream &out, const RecordedEvent &e)
{
    return out << "{event " << e.id << ", " << e.code << ", \"" << e.text.toStdString() << "\"}";
}

// A sink that keeps every event of the control.
class EventLog
{
public:
    EventLog()
        : m_sink(com::EventSink::create(DIID__IDownloadManagerEvents,
                                        [this](com::DISPID id, const std::vector<com::Variant> &args) {
                                            RecordedEvent e;
                                            e.id = id;
                                            e.onHostThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                                            if (args.size() == 2) {
                                                e.code = args[0].toInt();
                                                e.text = args[1].toText();
                                            } else if (args.size() == 1) {
                                                e.text = args[0].toText();
                                            }
                                            events.push_back(e);
                                        }))
    {
    }

    com::IUnknown *sink() const { return m_sink.get(); }
    bool has(com::DISPID id) const
    {
        for (const RecordedEvent &e : events)
            if (e.id == id)
                return true;
        return false;
    }

    std::vector<RecordedEvent> events;

private:
    com::ComPtr<com::EventSink> m_sink;
};

inline RecordedEvent error(com::DISPID id, int code, const QString &text)
{
    return {id, code, text};
}
inline RecordedEvent notice(com::DISPID id, const QString &text = {})
{
    return {id, 0, text};
}

} // namespace vykhttpdl::testing
