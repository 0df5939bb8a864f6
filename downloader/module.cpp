/*
 * Serves the control's class factory to hosts and writes or removes the control's registration.
 * The module object is shared by the whole library: Init stores the library path at load time, and
 * registration depends on it. A host's request passes through GetClassObject to the static
 * factory, which hands creation over to CDownloadManager. Server locks taken through the factory
 * go into the module's lock count, which must return to zero before the library may be unloaded.
 */
#include "downloader/module.h"

#include "downloader/downloadmanager.h"
#include "downloader/idownloadmanager.h"

namespace vykhttpdl {

namespace {

// The one class factory: a static object, so neither it nor its references keep the library
// loaded; LockServer does.
class CDownloadManagerFactory final : public com::IClassFactory
{
public:
    com::HRESULT QueryInterface(com::REFIID riid, void **ppv) override
    {
        if (!ppv)
            return com::E_POINTER;
        if (riid == com::IID_IUnknown || riid == com::IID_IClassFactory) {
            *ppv = static_cast<com::IClassFactory *>(this);
            // No AddRef is needed before returning the pointer, because the factory's lifetime
            // does not depend on a count.
            return com::S_OK;
        }
        *ppv = nullptr;
        return com::E_NOINTERFACE;
    }
    // Fixed answers: nothing is counted, and Release never reports zero, so a caller cannot take
    // the static object for destroyed.
    com::ULONG AddRef() override { return 2; }
    com::ULONG Release() override { return 1; }
    com::HRESULT CreateInstance(com::IUnknown *outer, com::REFIID riid, void **ppv) override
    {
        return CDownloadManager::create(outer, riid, ppv);
    }
    // Each lock must be matched by one unlock, since CanUnloadNow answers S_OK only when the count
    // is exactly zero.
    com::HRESULT LockServer(bool lock) override
    {
        if (lock)
            CVYKHTTPDLModule::instance().Lock();
        else
            CVYKHTTPDLModule::instance().Unlock();
        return com::S_OK;
    }
};

CDownloadManagerFactory factory;

} // namespace

CVYKHTTPDLModule &CVYKHTTPDLModule::instance()
{
    // Built on first use, so the call to Init while the library loads finds a constructed object
    // whatever the order of the other static initialisers.
    static CVYKHTTPDLModule module;
    return module;
}

bool CVYKHTTPDLModule::Init(const QString &modulePath)
{
    m_modulePath = modulePath;
    // An empty path leaves the module uninitialised, and updateRegistration then answers
    // E_UNEXPECTED instead of registering a library without a location.
    m_initialised = !modulePath.isEmpty();
    return m_initialised;
}

com::HRESULT CVYKHTTPDLModule::GetClassObject(com::REFCLSID clsid, com::REFIID riid, void **ppv)
{
    if (!ppv)
        return com::E_POINTER;
    *ppv = nullptr;
    // The result was cleared first, so a host asking for another class gets a null pointer along
    // with the error.
    if (!(clsid == CLSID_DownloadManager))
        return com::CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, ppv);
}

const com::RegistrationScript &CVYKHTTPDLModule::registrationScript()
{
    // Each row gives a key, a value name and the value's data, with names between percent signs
    // standing for text that updateRegistration supplies. The program identities are spelled out
    // here and must stay equal to kProgId and kVersionIndependentProgId.
    static const com::RegistrationScript script{
        {"VYKHTTPDL.DownloadManager.1", "VYKHTTPDL.DownloadManager", "CLSID\\%CLSID%"},
        {
            {"VYKHTTPDL.DownloadManager.1", "", "Vyk HTTP Download Control"},
            {"VYKHTTPDL.DownloadManager.1\\CLSID", "", "%CLSID%"},
            {"VYKHTTPDL.DownloadManager.1\\Insertable", nullptr, nullptr},
            {"VYKHTTPDL.DownloadManager", "", "Vyk HTTP Download Control"},
            {"VYKHTTPDL.DownloadManager\\CLSID", "", "%CLSID%"},
            {"VYKHTTPDL.DownloadManager\\CurVer", "", "VYKHTTPDL.DownloadManager.1"},
            {"CLSID\\%CLSID%", "", "Vyk HTTP Download Control"},
            {"CLSID\\%CLSID%\\ProgID", "", "VYKHTTPDL.DownloadManager.1"},
            {"CLSID\\%CLSID%\\VersionIndependentProgID", "", "VYKHTTPDL.DownloadManager"},
            {"CLSID\\%CLSID%\\Programmable", nullptr, nullptr},
            {"CLSID\\%CLSID%\\InprocServer32", "", "%MODULE%"},
            {"CLSID\\%CLSID%\\InprocServer32", "ThreadingModel", "Apartment"},
            {"CLSID\\%CLSID%\\Control", nullptr, nullptr},
            {"CLSID\\%CLSID%\\Insertable", nullptr, nullptr},
            {"CLSID\\%CLSID%\\ToolboxBitmap32", "", "%MODULE%, 1"},
            {"CLSID\\%CLSID%\\MiscStatus", "", "0"},
            {"CLSID\\%CLSID%\\MiscStatus\\1", "", "131473"},
            {"CLSID\\%CLSID%\\TypeLib", "", "%LIBID%"},
            {"CLSID\\%CLSID%\\Version", "", "1.0"},
        },
    };
    return script;
}

com::HRESULT CVYKHTTPDLModule::updateRegistration(bool registering)
{
    if (!m_initialised)
        return com::E_UNEXPECTED;
    // The class identity comes from the same constant that GetClassObject compares with, so the
    // registered class and the served one cannot drift apart.
    const QMap<QString, QString> placeholders{
        {"%MODULE%", m_modulePath},
        {"%CLSID%", com::guidToString(CLSID_DownloadManager)},
        {"%LIBID%", com::guidToString(LIBID_VYKHTTPDL)},
    };
    return com::applyRegistration(registrationScript(), placeholders, registering);
}

} // namespace vykhttpdl
