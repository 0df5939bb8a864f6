// The entry points of libvykhttpdl.so, the only names the library exports. Hosts reach them with
// dlsym after finding the library through the registration file.

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>

#include "downloader/module.h"

namespace {

// Runs when the library is loaded: the module learns its own path, which registration writes
// into the registration file.
__attribute__((constructor)) void moduleLoaded()
{
    Dl_info info{};
    QString path;
    if (dladdr(reinterpret_cast<void *>(&moduleLoaded), &info) != 0 && info.dli_fname)
        path = QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
    vykhttpdl::CVYKHTTPDLModule::instance().Init(path);
}

vykhttpdl::CVYKHTTPDLModule &module()
{
    return vykhttpdl::CVYKHTTPDLModule::instance();
}

} // namespace

extern "C" {

com::HRESULT DllGetClassObject(com::REFCLSID clsid, com::REFIID riid, void **ppv)
{
    if (!module().isInitialised()) {
        if (ppv)
            *ppv = nullptr;
        return com::E_UNEXPECTED;
    }
    return module().GetClassObject(clsid, riid, ppv);
}

com::HRESULT DllCanUnloadNow()
{
    return module().CanUnloadNow();
}

com::HRESULT DllRegisterServer()
{
    return module().RegisterServer();
}

com::HRESULT DllUnregisterServer()
{
    return module().UnregisterServer();
}

} // extern "C"
