/*
 * Drives the download component by property and method names through IDispatch. The constructor
 * creates it, registers the library and tries once more when that fails, and throws when the
 * second try fails too, so the other methods can count on m_control. connectEvents ties a sink to
 * the same object, and that tie has to end before the control or the sink is let go.
 */
#include "funddata/downloadcontrol.h"

#include <stdexcept>

#include <QFileInfo>

#include "downloader/idownloadmanager.h"
#include "platform/com/registry.h"

namespace funddata {

namespace {

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// A failed HRESULT is negative; the unsigned cast keeps the sign out of the text, so -2147221164
// reads 0x80040154.
QString hex(com::HRESULT hr)
{
    return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

} // namespace

DownloadControl::DownloadControl(const QString &libraryPath)
{
    const QString progId = QString::fromLatin1(vykhttpdl::kVersionIndependentProgId);
    com::CLSID clsid{};
    com::HRESULT hr = com::CLSIDFromProgID(progId, &clsid);
    // A failed lookup and a failed creation both stay in hr, so either one leads to the
    // registration below.
    if (com::SUCCEEDED(hr))
        hr = com::CoCreateInstance(clsid, nullptr, com::IID_IDispatch, m_control.putVoid());
    // First use on this account, or the registered library was moved away with an older copy of
    // the program: the library beside the program registers itself and the creation is tried once more.
    if (com::FAILED(hr)) {
        if (!QFileInfo::exists(libraryPath))
            fail(QStringLiteral("The download component %1 is missing.").arg(libraryPath));
        const com::HRESULT registered = com::registerServer(libraryPath);
        if (com::FAILED(registered))
            fail(QStringLiteral("The download component %1 could not be registered (%2).").arg(libraryPath, hex(registered)));
        // The class is looked up again, because the first lookup may be what failed and left clsid
        // empty.
        hr = com::CLSIDFromProgID(progId, &clsid);
        if (com::SUCCEEDED(hr))
            hr = com::CoCreateInstance(clsid, nullptr, com::IID_IDispatch, m_control.putVoid());
        if (com::FAILED(hr))
            fail(QStringLiteral("The download component could not be created (%1).").arg(hex(hr)));
    }
    // A new control starts from its own defaults, as a control placed on a window without
    // stored data does.
    if (auto persist = m_control.query<com::IPersistStreamInit>(com::IID_IPersistStreamInit))
        persist->InitNew();
}

DownloadControl::~DownloadControl()
{
    // The connection was made from the bare pointers of control and sink, so it ends while both
    // still exist.
    m_events.reset();
    m_control.reset();
}

void DownloadControl::setText(const QString &property, const QString &value)
{
    com::DispatchDriver(m_control.get()).put(property, com::Variant::text(value));
}

void DownloadControl::setBool(const QString &property, bool value)
{
    com::DispatchDriver(m_control.get()).put(property, com::Variant::boolean(value));
}

QString DownloadControl::GetFileListAsXML()
{
    com::Variant result;
    com::DispatchDriver(m_control.get()).call(QStringLiteral("GetFileListAsXML"), {}, &result);
    return result.toText();
}

// True only when the call went through and the component answered true; a failed call does not
// throw here but gives false.
bool DownloadControl::DownloadFiles(const QString &names)
{
    com::Variant result;
    const com::HRESULT hr = com::DispatchDriver(m_control.get()).call(QStringLiteral("DownloadFiles"), {com::Variant::text(names)}, &result);
    return com::SUCCEEDED(hr) && result.toBool();
}

int DownloadControl::GetLastErrorCode()
{
    com::Variant result;
    com::DispatchDriver(m_control.get()).call(QStringLiteral("GetLastErrorCode"), {}, &result);
    return result.toInt();
}

QString DownloadControl::GetLastErrorMessage()
{
    com::Variant result;
    com::DispatchDriver(m_control.get()).call(QStringLiteral("GetLastErrorMessage"), {}, &result);
    return result.toText();
}

void DownloadControl::connectEvents(EventHandler handler)
{
    // The old connection ends before its sink is replaced. A second call therefore replaces the
    // first handler and does not add to it.
    m_events.reset();
    m_sink = com::EventSink::create(vykhttpdl::DIID__IDownloadManagerEvents, std::move(handler));
    m_events = std::make_unique<com::EventConnection>(m_control.get(), vykhttpdl::DIID__IDownloadManagerEvents, m_sink.get());
}

} // namespace funddata
