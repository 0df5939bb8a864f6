#pragma once

// The component library's module: its own path, the count of live objects and server locks
// that keeps it loaded, its one class factory, and its registration.

#include <atomic>

#include <QString>

#include "platform/com/interfaces.h"
#include "platform/com/registry.h"

namespace vykhttpdl {

class CVYKHTTPDLModule
{
public:
    static CVYKHTTPDLModule &instance();

    // Run once when the library is loaded, with the library's full path; false when the path
    // could not be found, after which the library serves nothing.
    bool Init(const QString &modulePath);
    bool isInitialised() const { return m_initialised; }
    QString modulePath() const { return m_modulePath; }

    // Live objects and LockServer locks.
    void Lock() { ++m_lockCount; }
    void Unlock() { --m_lockCount; }
    long lockCount() const { return m_lockCount; }

    com::HRESULT GetClassObject(com::REFCLSID clsid, com::REFIID riid, void **ppv);
    com::HRESULT CanUnloadNow() const { return m_lockCount == 0 ? com::S_OK : com::S_FALSE; }
    com::HRESULT RegisterServer() { return updateRegistration(true); }
    com::HRESULT UnregisterServer() { return updateRegistration(false); }

    // The class's entries in the registration file.
    static const com::RegistrationScript &registrationScript();

private:
    com::HRESULT updateRegistration(bool registering);

    std::atomic<long> m_lockCount{0};
    QString m_modulePath;
    bool m_initialised = false;
};

} // namespace vykhttpdl
