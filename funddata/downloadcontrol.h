#pragma once

// The download component as the download window holds it: created by its class identity through
// the registration file, the way any host creates it. The component registers itself the first
// time the program needs it (its library lies beside the program); nobody registers it by hand.

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "platform/com/host.h"

namespace funddata {

class DownloadControl
{
public:
    // Creates the control, registering `libraryPath` first when its class is not registered or
    // its registered library is gone. Throws std::runtime_error with a message for the user.
    explicit DownloadControl(const QString &libraryPath);
    ~DownloadControl();
    DownloadControl(const DownloadControl &) = delete;
    DownloadControl &operator=(const DownloadControl &) = delete;

    void setText(const QString &property, const QString &value);
    void setBool(const QString &property, bool value);

    QString GetFileListAsXML();
    bool DownloadFiles(const QString &names);
    int GetLastErrorCode();
    QString GetLastErrorMessage();

    // Events of the asynchronous mode, handed over on this thread.
    using EventHandler = std::function<void(com::DISPID event, const std::vector<com::Variant> &args)>;
    void connectEvents(EventHandler handler);

    com::IDispatch *dispatch() const { return m_control.get(); }

private:
    com::ComPtr<com::IDispatch> m_control;
    com::ComPtr<com::EventSink> m_sink;
    std::unique_ptr<com::EventConnection> m_events;
};

} // namespace funddata
