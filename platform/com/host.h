#pragma once

// What a host program needs to use a component library: find a class through the registration
// file, load its library and create an object of it; talk to the object through its dispatch
// table by member names; receive its events on a sink; hand it persisted data through a stream.
//
//     com::ComPtr<com::IDispatch> control;
//     CLSID clsid;
//     com::CLSIDFromProgID("VYKHTTPDL.DownloadManager", &clsid);
//     com::CoCreateInstance(clsid, nullptr, com::IID_IDispatch, control.putVoid());
//     com::DispatchDriver dm(control.get());
//     dm.put("Host", com::Variant::text("files.example"));
//     auto sink = com::EventSink::create(eventsIid, [](DISPID id, const std::vector<com::Variant> &args) {...});
//     com::EventConnection events(control.get(), eventsIid, sink.get());
//
// Component objects are apartment-bound: call them from the thread that created them; their
// events arrive on that thread, which must run a Qt event loop while they work in the background.

#include <atomic>
#include <functional>
#include <vector>

#include <QString>

#include "platform/com/support.h"

namespace com {

// The class identity that a program identity ("Vendor.Class" or "Vendor.Class.1") names.
HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid);
// The library registered for a class identity; empty when none.
QString inprocServerPath(REFCLSID clsid);

// Loads the class's library (once per process; it stays loaded) and asks its class factory for
// an object. REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND when its
// library does not load, CO_E_ERRORINDLL when the library lacks the entry points.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, REFIID riid, void **ppv);

// Loads a component library from `path` and lets it register or unregister its classes.
HRESULT registerServer(const QString &libraryPath);
HRESULT unregisterServer(const QString &libraryPath);

// Calls an object's members by name through its dispatch table.
class DispatchDriver
{
public:
    explicit DispatchDriver(IDispatch *object) : m_object(object) {}

    HRESULT id(const QString &name, DISPID *dispid) const;
    HRESULT get(const QString &name, Variant *value) const;
    HRESULT put(const QString &name, const Variant &value) const;
    // `args` in their written order; `result` may be null.
    HRESULT call(const QString &name, const std::vector<Variant> &args, Variant *result = nullptr) const;
    // The raw dispatch call, arguments in their written order.
    HRESULT invoke(DISPID dispid, std::uint16_t flags, const std::vector<Variant> &args, Variant *result,
                   EXCEPINFO *exception = nullptr, UINT *argError = nullptr) const;

private:
    ComPtr<IDispatch> m_object;
};

// A sink for an object's events: every event call is handed to `handler` with its dispatch
// identity and its arguments in their written order.
class EventSink final : public IDispatch
{
public:
    using Handler = std::function<void(DISPID event, const std::vector<Variant> &args)>;

    // The sink answers for `eventsIid` and IDispatch. Starts with one reference, the caller's.
    static ComPtr<EventSink> create(REFIID eventsIid, Handler handler);

    HRESULT QueryInterface(REFIID riid, void **ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT *count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) override;
    HRESULT GetIDsOfNames(REFIID riid, OLECHAR **names, UINT count, LCID lcid, DISPID *ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *exception, UINT *argError) override;

private:
    EventSink(REFIID eventsIid, Handler handler);
    virtual ~EventSink() = default;

    IID m_iid;
    Handler m_handler;
    std::atomic<ULONG> m_refs{0};
};

// Keeps a sink connected to an object's events for its lifetime.
class EventConnection
{
public:
    EventConnection(IUnknown *source, REFIID eventsIid, IUnknown *sink);
    ~EventConnection();
    EventConnection(const EventConnection &) = delete;
    EventConnection &operator=(const EventConnection &) = delete;

    HRESULT result() const { return m_result; }
    bool isConnected() const { return m_point && m_cookie != 0; }

private:
    ComPtr<IConnectionPoint> m_point;
    DWORD m_cookie = 0;
    HRESULT m_result = E_FAIL;
};

// A stream over bytes in memory, for persisted object data kept by the host.
class MemoryStream final : public IStream
{
public:
    static ComPtr<MemoryStream> create(const QByteArray &bytes = {});

    HRESULT QueryInterface(REFIID riid, void **ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(void *buffer, ULONG size, ULONG *read) override;
    HRESULT Write(const void *buffer, ULONG size, ULONG *written) override;

    const QByteArray &bytes() const { return m_bytes; }
    void rewind() { m_position = 0; }

private:
    explicit MemoryStream(const QByteArray &bytes) : m_bytes(bytes) {}
    virtual ~MemoryStream() = default;

    QByteArray m_bytes;
    qsizetype m_position = 0;
    std::atomic<ULONG> m_refs{0};
};

} // namespace com
