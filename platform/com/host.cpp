/*
 * Hosts COM-style components from shared libraries and supplies the client side for using them.
 * Creating an object runs from the class id through the registry to a library path, then through
 * the library's class factory to the object. DispatchDriver calls objects by member name, while
 * EventSink, attached by EventConnection, receives their events and passes them to a handler.
 * MemoryStream offers a byte array as an IStream. Failures are mostly returned as HRESULT codes;
 * EventConnection keeps its own in m_result.
 */
#include "platform/com/host.h"

#include <mutex>

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "platform/com/registry.h"

namespace com {

namespace {

// Component libraries stay loaded once loaded: an object's thread may still run code of its
// library after the last reference is gone.
void *loadLibrary(const QString &path)
{
    static std::mutex mutex;
    static QHash<QString, void *> loaded;
    // The canonical path resolves links and relative parts, so different spellings of one file
    // share a handle. It is empty when the file does not exist.
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty())
        return nullptr;
    std::lock_guard lock(mutex);
    if (void *handle = loaded.value(key))
        return handle;
    // RTLD_NOW makes unresolved symbols fail here rather than in a later call. RTLD_LOCAL keeps
    // libraries that export the same entry names apart. A failed load is not remembered, so a
    // later call tries again.
    void *handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        loaded.insert(key, handle);
    return handle;
}

template <class Fn>
Fn entryPoint(void *library, const char *name)
{
    return reinterpret_cast<Fn>(dlsym(library, name));
}

// Tells the two failures apart: CO_E_DLLNOTFOUND when the library does not load, CO_E_ERRORINDLL
// when it loads but lacks the entry. Otherwise the result is the library's own.
HRESULT runRegistration(const QString &libraryPath, const char *entry)
{
    void *library = loadLibrary(libraryPath);
    if (!library)
        return CO_E_DLLNOTFOUND;
    const auto fn = entryPoint<DllRegisterServerFn>(library, entry);
    return fn ? fn() : CO_E_ERRORINDLL;
}

} // namespace

HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    RegistryFile registry;
    // An unreadable registry, an unknown name and a malformed class id all give the same code.
    if (!readRegistry(&registry))
        return CO_E_CLASSSTRING;
    const std::optional<QString> text = registry.value(progId + "\\CLSID");
    if (!text || !guidFromString(*text, clsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

// An empty result covers both an unreadable registry and a class without a server entry;
// CoCreateInstance() reports either as REGDB_E_CLASSNOTREG.
QString inprocServerPath(REFCLSID clsid)
{
    RegistryFile registry;
    if (!readRegistry(&registry))
        return {};
    return registry.value("CLSID\\" + guidToString(clsid) + "\\InprocServer32").value_or(QString());
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    const QString path = inprocServerPath(clsid);
    if (path.isEmpty())
        return REGDB_E_CLASSNOTREG;
    void *library = loadLibrary(path);
    if (!library)
        return CO_E_DLLNOTFOUND;
    const auto getClassObject = entryPoint<DllGetClassObjectFn>(library, "DllGetClassObject");
    if (!getClassObject)
        return CO_E_ERRORINDLL;
    // The factory is needed only for this one call, and ComPtr drops it on return. The new
    // object's reference goes straight to the caller through ppv.
    ComPtr<IClassFactory> factory;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, factory.putVoid());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, riid, ppv);
}

HRESULT registerServer(const QString &libraryPath)
{
    return runRegistration(libraryPath, "DllRegisterServer");
}

HRESULT unregisterServer(const QString &libraryPath)
{
    return runRegistration(libraryPath, "DllUnregisterServer");
}

HRESULT DispatchDriver::id(const QString &name, DISPID *dispid) const
{
    if (!m_object)
        return E_POINTER;
    // GetIDsOfNames() takes non-const strings, so it gets a private copy that lives until the call
    // returns.
    QString copy = name;
    OLECHAR *names[] = {reinterpret_cast<OLECHAR *>(copy.data())};
    return m_object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, dispid);
}

HRESULT DispatchDriver::invoke(DISPID dispid, std::uint16_t flags, const std::vector<Variant> &args, Variant *result,
                               EXCEPINFO *exception, UINT *argError) const
{
    if (!m_object)
        return E_POINTER;
    // Dispatch arguments stand last first.
    std::vector<Variant> reversed(args.rbegin(), args.rend());
    // A property put must name its new value with DISPID_PROPERTYPUT. Named arguments come first
    // in the array, and after the reversal that is the last element of args, so the new value has
    // to be passed last. For args {index, value} the array is {value, index} with one named
    // argument.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(),
                      (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? &putId : nullptr, UINT(reversed.size()),
                      (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? 1u : 0u};
    // Frees whatever the variant held, since the callee may overwrite it without clearing.
    if (result)
        VariantClear(result);
    return m_object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception, argError);
}

HRESULT DispatchDriver::get(const QString &name, Variant *value) const
{
    DISPID dispid;
    const HRESULT hr = id(name, &dispid);
    return FAILED(hr) ? hr : invoke(dispid, DISPATCH_PROPERTYGET, {}, value);
}

HRESULT DispatchDriver::put(const QString &name, const Variant &value) const
{
    DISPID dispid;
    const HRESULT hr = id(name, &dispid);
    return FAILED(hr) ? hr : invoke(dispid, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

HRESULT DispatchDriver::call(const QString &name, const std::vector<Variant> &args, Variant *result) const
{
    DISPID dispid;
    const HRESULT hr = id(name, &dispid);
    return FAILED(hr) ? hr : invoke(dispid, DISPATCH_METHOD, args, result);
}

ComPtr<EventSink> EventSink::create(REFIID eventsIid, Handler handler)
{
    return ComPtr<EventSink>(new EventSink(eventsIid, std::move(handler)));
}

EventSink::EventSink(REFIID eventsIid, Handler handler) : m_iid(eventsIid), m_handler(std::move(handler)) {}

HRESULT EventSink::QueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    // The events interface is answered with the IDispatch pointer, so a source must deliver its
    // events through Invoke().
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_iid) {
        *ppv = static_cast<IDispatch *>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG EventSink::AddRef()
{
    return ++m_refs;
}

ULONG EventSink::Release()
{
    // The count is kept in a local because m_refs is gone once the object deletes itself.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT EventSink::GetTypeInfoCount(UINT *count)
{
    if (count)
        *count = 0;
    return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo **)
{
    return DISP_E_BADINDEX;
}

// No names are known here; events arrive by number, and Invoke() hands that number to the handler.
HRESULT EventSink::GetIDsOfNames(REFIID, OLECHAR **, UINT, LCID, DISPID *)
{
    return DISP_E_UNKNOWNNAME;
}

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *, UINT *)
{
    std::vector<Variant> args;
    if (params) {
        // Dispatch arguments arrive last first, so walking down restores the written order: with
        // cArgs 3, i takes 2, 1, 0. Testing before the decrement keeps the unsigned index from
        // wrapping when there are none.
        for (UINT i = params->cArgs; i-- > 0;) {
            Variant v;
            // The source owns rgvarg only for the length of the call; the copy lets the handler
            // keep the values.
            VariantCopy(&v, &params->rgvarg[i]);
            args.push_back(v);
        }
    }
    if (m_handler)
        m_handler(id, args);
    return S_OK;
}

// Each step leaves its outcome in m_result and stops at the first failure. m_point stays set after
// a successful Advise(), which is what the destructor needs to undo it.
EventConnection::EventConnection(IUnknown *source, REFIID eventsIid, IUnknown *sink)
{
    ComPtr<IConnectionPointContainer> container;
    if (!source) {
        m_result = E_POINTER;
        return;
    }
    m_result = source->QueryInterface(IID_IConnectionPointContainer, container.putVoid());
    if (FAILED(m_result))
        return;
    m_result = container->FindConnectionPoint(eventsIid, m_point.put());
    if (FAILED(m_result))
        return;
    m_result = m_point->Advise(sink, &m_cookie);
    // Without a connection there is nothing to undo, so the point is dropped and the destructor
    // skips Unadvise().
    if (FAILED(m_result))
        m_point.reset();
}

EventConnection::~EventConnection()
{
    if (m_point && m_cookie)
        m_point->Unadvise(m_cookie);
}

ComPtr<MemoryStream> MemoryStream::create(const QByteArray &bytes)
{
    return ComPtr<MemoryStream>(new MemoryStream(bytes));
}

HRESULT MemoryStream::QueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IStream) {
        *ppv = static_cast<IStream *>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG MemoryStream::AddRef()
{
    return ++m_refs;
}

ULONG MemoryStream::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT MemoryStream::Read(void *buffer, ULONG size, ULONG *read)
{
    // Relies on m_position not lying past the end. With 10 bytes, position 8 and size 4, n is 2
    // and the result is S_FALSE; at the end n is 0.
    const qsizetype n = std::min<qsizetype>(size, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.constData() + m_position, std::size_t(n));
    m_position += n;
    if (read)
        *read = ULONG(n);
    return n == qsizetype(size) ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void *buffer, ULONG size, ULONG *written)
{
    const QByteArray piece(static_cast<const char *>(buffer), qsizetype(size));
    // Past the existing bytes the array grows. With 10 bytes, position 8 and a piece of 4, the
    // last 2 bytes are replaced by 4, giving 12 bytes and position 12.
    if (m_position == m_bytes.size())
        m_bytes += piece;
    else
        m_bytes.replace(m_position, std::min<qsizetype>(size, m_bytes.size() - m_position), piece);
    m_position += size;
    if (written)
        *written = size;
    return S_OK;
}

} // namespace com
