// A host of the built library as the main program hosts it: the library registers itself in a
// registration file of the test's own, the control is created by its class identity through
// that file, and driven by name through its dispatch table in both modes.

#include <dlfcn.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include "downloader/idownloadmanager.h"
#include "downloader/tests/controltesting.h"
#include "downloader/tests/testowner.h"
#include "platform/com/host.h"
#include "platform/com/registry.h"

namespace vykhttpdl {
namespace {

using com::Variant;
using testing::EventLog;
using testing::notice;
using testing::waitFor;
using testsupport::FundService;

// The build passes the library's path in as a macro. Registration and the dlopen probe below use
// the same string, so both mean the same file.
const QString kLibrary = QStringLiteral(VYKHTTPDL_LIBRARY);

// Gives each test a registration file in a temporary folder of its own, so that tests can register
// and unregister without seeing each other's entries. The leading "::" is needed because plain
// "testing" inside this namespace is the project's own helper namespace.
class ComponentHostTest : public ::testing::Test
{
protected:
    void SetUp() override { com::setRegistryFilePath(folder.file("registry/classes.reg")); }
    void TearDown() override { com::setRegistryFilePath({}); }

    // Reads the file afresh on each call. A copy taken before a registration call does not show
    // what that call changed, so it has to be read again.
    com::RegistryFile registry()
    {
        com::RegistryFile r;
        EXPECT_TRUE(com::readRegistry(&r));
        return r;
    }

    // The library's own answer to whether it may be unloaded.
    static com::HRESULT canUnloadNow()
    {
        // RTLD_NOLOAD returns a handle only when the library is already in the process, so the
        // question itself never loads it. Not loaded gives E_FAIL, which differs from both S_OK
        // and S_FALSE.
        void *library = dlopen(QFile::encodeName(kLibrary).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            return com::E_FAIL;
        const auto fn = reinterpret_cast<com::DllCanUnloadNowFn>(dlsym(library, "DllCanUnloadNow"));
        const com::HRESULT hr = fn ? fn() : com::E_FAIL;
        // Even with RTLD_NOLOAD a successful dlopen adds a reference, which would keep the library
        // loaded if it were not given back.
        dlclose(library);
        return hr;
    }

    // Goes the way of a host: register, turn the version-independent name into the class identity,
    // create. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value; callers therefore test the pointer themselves.
    com::ComPtr<com::IDispatch> createControl()
    {
        EXPECT_EQ(com::registerServer(kLibrary), com::S_OK);
        com::CLSID clsid{};
        EXPECT_EQ(com::CLSIDFromProgID(kVersionIndependentProgId, &clsid), com::S_OK);
        com::ComPtr<com::IDispatch> control;
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::IID_IDispatch, control.putVoid()), com::S_OK);
        return control;
    }

    void connect(const com::DispatchDriver &dm, const FundService &service, bool asynchronous)
    {
        ASSERT_EQ(dm.put("Host", Variant::text(service.host())), com::S_OK);
        dm.put("Target", Variant::text(FundService::kTarget));
        dm.put("Client", Variant::text("C100"));
        dm.put("Session", Variant::text("S1"));
        dm.put("LocalDirectory", Variant::text(folder.path()));
        dm.put("UseHTTPS", Variant::boolean(false));
        dm.put("UseProxy", Variant::boolean(false));
        dm.put("Asynchronous", Variant::boolean(asynchronous));
    }

    testsupport::TempDir folder;
};

TEST_F(ComponentHostTest, RegistrationWritesTheClassEntriesAndUnregistrationRemovesThem)
{
    const QString clsid = com::guidToString(CLSID_DownloadManager);
    const QString classKey = "CLSID\\" + clsid;
    // Left over from an older registration, and another class beside ours.
    ASSERT_TRUE(com::editRegistry([&](com::RegistryFile &r) {
        // The stale key lies under our own class and must go with the next registration; the other
        // class must outlast both registration and unregistration.
        r.setValue(classKey + "\\Stale", "", "old");
        r.setValue("CLSID\\{00000000-0000-0000-0000-00000000000A}\\InprocServer32", "", "/other.so");
        return true;
    }));

    ASSERT_EQ(com::registerServer(kLibrary), com::S_OK);
    const QString path = QFileInfo(kLibrary).absoluteFilePath();
    struct Entry
    {
        QString key, name, value;
    };
    const Entry entries[] = {
        {"VYKHTTPDL.DownloadManager.1", "", "Vyk HTTP Download Control"},
        {"VYKHTTPDL.DownloadManager.1\\CLSID", "", clsid},
        {"VYKHTTPDL.DownloadManager", "", "Vyk HTTP Download Control"},
        {"VYKHTTPDL.DownloadManager\\CLSID", "", clsid},
        {"VYKHTTPDL.DownloadManager\\CurVer", "", "VYKHTTPDL.DownloadManager.1"},
        {classKey, "", "Vyk HTTP Download Control"},
        {classKey + "\\ProgID", "", "VYKHTTPDL.DownloadManager.1"},
        {classKey + "\\VersionIndependentProgID", "", "VYKHTTPDL.DownloadManager"},
        {classKey + "\\InprocServer32", "", path},
        {classKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {classKey + "\\ToolboxBitmap32", "", path + ", 1"},
        {classKey + "\\MiscStatus", "", "0"},
        {classKey + "\\MiscStatus\\1", "", "131473"},
        {classKey + "\\TypeLib", "", com::guidToString(LIBID_VYKHTTPDL)},
        {classKey + "\\Version", "", "1.0"},
    };
    com::RegistryFile r = registry();
    for (const Entry &e : entries) {
        SCOPED_TRACE((e.key + " " + e.name).toStdString());
        // The placeholder tells an absent value from one that is present but empty.
        EXPECT_EQ(r.value(e.key, e.name).value_or("<missing>"), e.value);
    }
    // These keys carry their meaning by being there, so only their existence is checked.
    for (const QString &key : QStringList{"VYKHTTPDL.DownloadManager.1\\Insertable", classKey + "\\Programmable", classKey + "\\Control",
                              classKey + "\\Insertable"})
        EXPECT_TRUE(r.hasKey(key)) << key.toStdString();
    EXPECT_FALSE(r.hasKey(classKey + "\\Stale"));

    ASSERT_EQ(com::unregisterServer(kLibrary), com::S_OK);
    r = registry();
    EXPECT_FALSE(r.hasKey("VYKHTTPDL.DownloadManager.1"));
    EXPECT_FALSE(r.hasKey("VYKHTTPDL.DownloadManager"));
    EXPECT_FALSE(r.hasKey(classKey));
    EXPECT_TRUE(r.hasKey("CLSID"));
    EXPECT_EQ(r.value("CLSID\\{00000000-0000-0000-0000-00000000000A}\\InprocServer32").value_or(""), "/other.so");

    com::ComPtr<com::IUnknown> none;
    EXPECT_EQ(com::CoCreateInstance(CLSID_DownloadManager, nullptr, com::IID_IUnknown, none.putVoid()),
              com::REGDB_E_CLASSNOTREG);
}

TEST_F(ComponentHostTest, ControlCreatedByClassIdentityDownloadsSynchronously)
{
    FundService service;
    ASSERT_TRUE(service.start());
    service.addFile("C100", "A.ZIP", "first");
    service.addFile("C100", "B.ZIP", "second");
    com::ComPtr<com::IDispatch> control = createControl();
    ASSERT_TRUE(control);
    EXPECT_EQ(canUnloadNow(), com::S_FALSE);
    {
        // The inner scope ends before the control is released, so that the second reference, held
        // by the dual interface pointer, is gone when the library is asked again whether it can be
        // unloaded.
        com::DispatchDriver dm(control.get());
        connect(dm, service, false);
        Variant list;
        ASSERT_EQ(dm.call("GetFileListAsXML", {}, &list), com::S_OK);
        Variant ok;
        // The list answer is handed on as it came, as XML; the asynchronous test passes names
        // separated by semicolons to the same method.
        ASSERT_EQ(dm.call("DownloadFiles", {list}, &ok), com::S_OK);
        EXPECT_TRUE(ok.toBool());
        EXPECT_EQ(folder.read("A.ZIP"), "first");
        EXPECT_EQ(folder.read("B.ZIP"), "second");
        ASSERT_EQ(dm.call("DeleteSingleFile", {Variant::text("A.ZIP")}, &ok), com::S_OK);
        EXPECT_TRUE(ok.toBool());
        EXPECT_EQ(service.fileNames("C100"), QStringList{"B.ZIP"});

        // The dual interface is the same object.
        com::ComPtr<IDownloadManager> direct = control.query<IDownloadManager>(IID_IDownloadManager);
        ASSERT_TRUE(direct);
        // Starts at a value other than the expected one, so the 0 must have been written by the
        // call.
        std::int32_t code = -1;
        direct->GetLastErrorCode(&code);
        EXPECT_EQ(code, 0);
    }
    control.reset();
    EXPECT_EQ(canUnloadNow(), com::S_OK);
    EXPECT_TRUE(service.violations().empty());
}

TEST_F(ComponentHostTest, AsynchronousEventsReachTheHostOnItsThread)
{
    FundService service;
    ASSERT_TRUE(service.start());
    service.addFile("C100", "A.ZIP", "first");
    // Declared before the control and the connection, so it is destroyed after them: the sink's
    // callback writes into this object through a captured pointer.
    EventLog log;
    com::ComPtr<com::IDispatch> control = createControl();
    ASSERT_TRUE(control);
    com::DispatchDriver dm(control.get());
    connect(dm, service, true);
    com::EventConnection events(control.get(), DIID__IDownloadManagerEvents, log.sink());
    ASSERT_TRUE(events.isConnected());

    Variant ok;
    // The result says only that the work was taken on: NONE.ZIP fails, and the call still returns
    // true.
    ASSERT_EQ(dm.call("DownloadFiles", {Variant::text("A.ZIP;NONE.ZIP")}, &ok), com::S_OK);
    EXPECT_TRUE(ok.toBool());
    ASSERT_TRUE(waitFor([&] { return log.has(DISPID_DownloadComplete); }));
    // One notice for A.ZIP, an error and a notice for NONE.ZIP, and one completion: 1 + 2 + 1 = 4.
    ASSERT_EQ(log.events.size(), 4u);
    EXPECT_EQ(log.events[0], notice(DISPID_DownloadProgress, "A.ZIP downloaded"));
    EXPECT_EQ(log.events[1], testing::error(DISPID_DownloadError, 404, "File not found"));
    EXPECT_EQ(log.events[2], notice(DISPID_DownloadProgress, "NONE.ZIP failed to download"));
    EXPECT_EQ(log.events[3], notice(DISPID_DownloadComplete));
    for (const auto &e : log.events)
        EXPECT_TRUE(e.onHostThread);
    // Busy ends just after the last event; then puts are taken again.
    EXPECT_TRUE(waitFor([&] { return dm.put("Host", Variant::text(service.host())) == com::S_OK; }));
    EXPECT_EQ(folder.read("A.ZIP"), "first");
}

} // namespace
} // namespace vykhttpdl
