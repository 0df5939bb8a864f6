/*
 * Drives list, download, upload and delete requests against a file service for a host that talks
 * to it through COM interfaces. Settings are stored under one lock and refused while a transfer
 * runs; the request methods check them, clear the last error and then either work through a queue
 * of names on the caller's thread or hand it to a detached worker. Both worker loops end in
 * finishWorker, which reports the outcome and clears the busy flag. Errors, progress and
 * completion are passed to the thread that owns the hidden window object, where errors are
 * recorded and, in asynchronous mode, events go out to the connected sinks. Reference counting
 * runs through an outer object when there is one, otherwise through the control's own inner
 * unknown.
 */
#include "downloader/downloadmanager.h"

#include <cstring>
#include <thread>

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include "downloader/download.h"
#include "downloader/errors.h"
#include "downloader/filelists.h"
#include "downloader/module.h"
#include "downloader/protocol.h"
#include "downloader/resources.h"

namespace vykhttpdl {

using namespace com;

namespace {

// Pairs a callable name with its dispatch id. Several names may share an id: the plain, get_ and
// put_ forms of a property lead to the same number, and the flags given to Invoke decide between
// reading and writing.
struct NameEntry
{
    const char16_t *name;
    DISPID id;
};

// Every name the dispatch table answers to.
constexpr NameEntry kNames[] = {
    {u"UserID", DISPID_UserID}, {u"get_UserID", DISPID_UserID}, {u"put_UserID", DISPID_UserID},
    {u"Password", DISPID_Password}, {u"put_Password", DISPID_Password},
    {u"Session", DISPID_Session}, {u"get_Session", DISPID_Session}, {u"put_Session", DISPID_Session},
    {u"Host", DISPID_Host}, {u"get_Host", DISPID_Host}, {u"put_Host", DISPID_Host},
    {u"Target", DISPID_Target}, {u"get_Target", DISPID_Target}, {u"put_Target", DISPID_Target},
    {u"Client", DISPID_Client}, {u"get_Client", DISPID_Client}, {u"put_Client", DISPID_Client},
    {u"LocalDirectory", DISPID_LocalDirectory}, {u"get_LocalDirectory", DISPID_LocalDirectory},
    {u"put_LocalDirectory", DISPID_LocalDirectory},
    {u"UseHTTPS", DISPID_UseHTTPS}, {u"get_UseHTTPS", DISPID_UseHTTPS}, {u"put_UseHTTPS", DISPID_UseHTTPS},
    {u"UseProxy", DISPID_UseProxy}, {u"get_UseProxy", DISPID_UseProxy}, {u"put_UseProxy", DISPID_UseProxy},
    {u"Asynchronous", DISPID_Asynchronous}, {u"get_Asynchronous", DISPID_Asynchronous},
    {u"put_Asynchronous", DISPID_Asynchronous},
    {u"GetFileListAsXML", DISPID_GetFileListAsXML}, {u"DownloadFiles", DISPID_DownloadFiles},
    {u"DeleteSingleFile", DISPID_DeleteSingleFile}, {u"CancelRequest", DISPID_CancelRequest},
    {u"Terminate", DISPID_Terminate}, {u"GetLastErrorCode", DISPID_GetLastErrorCode},
    {u"GetLastErrorMessage", DISPID_GetLastErrorMessage}, {u"UploadFiles", DISPID_UploadFiles},
};

// VARIANT_TRUE is -1, not 1, so a plain cast from bool would give a value that putFlag does not
// take as true.
VARIANT_BOOL toVariantBool(bool b)
{
    return b ? VARIANT_TRUE : VARIANT_FALSE;
}

// Writes the lowest byte first whatever the machine's own byte order, so a saved record reads the
// same everywhere. For example 300 (0x12C) becomes the bytes 44, 1, 0, 0.
void putLittleEndian(unsigned char *out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Inverse of putLittleEndian: bytes 44, 1, 0, 0 give 44 + 256 = 300. Each byte is widened to
// unsigned before its shift, because a top byte of 128 or more would not fit a signed int after
// shifting by 24.
std::uint32_t getLittleEndian(const unsigned char *in)
{
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
}

} // namespace

// The object's own IUnknown: when the control is part of another object, that object holds
// this one and every other interface delegates to it.
class CDownloadManager::Inner final : public IUnknown
{
public:
    explicit Inner(CDownloadManager *owner) : m_owner(owner) {}
    // These three go to the control's own methods and not to its QueryInterface, AddRef and
    // Release, which would lead back to the outer object and, without an outer one, back here
    // without end.
    HRESULT QueryInterface(REFIID riid, void **ppv) override { return m_owner->queryOwnInterface(riid, ppv); }
    ULONG AddRef() override { return m_owner->addRefOwn(); }
    ULONG Release() override { return m_owner->releaseOwn(); }

private:
    CDownloadManager *m_owner;
};

// The connection point of the control's events.
class CDownloadManager::EventPoint final : public IConnectionPoint
{
public:
    // The point keeps a plain pointer to the control and has no count of its own. Its AddRef and
    // Release count on the control, so a host holding the point keeps the control alive with it.
    explicit EventPoint(CDownloadManager *owner) : m_owner(owner) {}
    // Gives back the references of sinks that were still connected when the control ended.
    ~EventPoint()
    {
        for (auto &[cookie, sink] : m_sinks)
            sink->Release();
    }

    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
            *ppv = static_cast<IConnectionPoint *>(this);
            // Counts on the control, matching the Release the caller makes later through this
            // pointer.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_owner->AddRef(); }
    ULONG Release() override { return m_owner->Release(); }

    HRESULT GetConnectionInterface(IID *iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = DIID__IDownloadManagerEvents;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer **container) override
    {
        return m_owner->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(container));
    }
    // Accepts a sink only if it answers to the event interface. The reference returned by that
    // query is the one kept in m_sinks, so no further AddRef is needed; Unadvise or the destructor
    // releases it. Cookies count up from 1, which leaves the 0 stored at the start to mean that
    // nothing was connected.
    HRESULT Advise(IUnknown *sink, DWORD *cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        *cookie = 0;
        IDispatch *events = nullptr;
        if (FAILED(sink->QueryInterface(DIID__IDownloadManagerEvents, reinterpret_cast<void **>(&events))) || !events)
            return CONNECT_E_CANNOTCONNECT;
        // The lock is taken only after the query, so foreign code in the sink does not run while
        // the list is locked.
        std::lock_guard lock(m_mutex);
        *cookie = m_nextCookie++;
        m_sinks.emplace_back(*cookie, events);
        return S_OK;
    }
    // Takes the sink out of the list under the lock but releases it afterwards, since a sink's
    // last Release may run its destructor, and that could call back into this point and wait for
    // the same mutex.
    HRESULT Unadvise(DWORD cookie) override
    {
        IDispatch *sink = nullptr;
        {
            std::lock_guard lock(m_mutex);
            const auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const auto &s) { return s.first == cookie; });
            if (it == m_sinks.end())
                return CONNECT_E_NOCONNECTION;
            sink = it->second;
            m_sinks.erase(it);
        }
        sink->Release();
        return S_OK;
    }

    // The connected sinks, each with a reference for the caller.
    std::vector<IDispatch *> snapshot()
    {
        // Copying lets fireEvent call the sinks without holding the mutex, so a handler may
        // connect or disconnect during an event. The extra reference keeps a sink valid for the
        // event in progress even if it is disconnected meanwhile; the caller must release each
        // one.
        std::lock_guard lock(m_mutex);
        std::vector<IDispatch *> out;
        for (auto &[cookie, sink] : m_sinks) {
            sink->AddRef();
            out.push_back(sink);
        }
        return out;
    }

private:
    CDownloadManager *m_owner;
    std::mutex m_mutex;
    std::vector<std::pair<DWORD, IDispatch *>> m_sinks;
    DWORD m_nextCookie = 1;
};

// Builds a control and hands out its first interface. On success the construction reference plus
// the query's reference make 2, and the Release below leaves 1 for the caller. When outer is
// given, the caller receives the inner unknown, the one interface that does not delegate to the
// outer object.
HRESULT CDownloadManager::create(IUnknown *outer, REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // A controlling object may only ask for the inner unknown.
    if (outer && !(riid == IID_IUnknown))
        return CLASS_E_NOAGGREGATION;
    auto *control = new CDownloadManager(outer);
    // The inner unknown is used for both calls because the control's own QueryInterface and
    // Release would go to the outer object when there is one.
    IUnknown *inner = control->m_inner.get();
    const HRESULT hr = inner->QueryInterface(riid, ppv);
    inner->Release(); // the reference of construction; the object ends here when the query failed
    return hr;
}

// The window object belongs to the thread that constructs the control, and this decides where
// notices and events are later delivered. That thread needs a running Qt event loop for notices
// sent by a worker.
CDownloadManager::CDownloadManager(IUnknown *outer)
    : m_inner(std::make_unique<Inner>(this))
    , m_events(std::make_unique<EventPoint>(this))
    , m_window(new QObject)
    , m_requestHeader(LoadStringResource(IDS_REQUEST_HEADER))
    , m_lastErrorMessage(QString::fromLatin1(kNoErrorText))
{
    // Without an outer object the inner unknown stands in for it, so the delegating methods need
    // no special case.
    m_outer = outer ? outer : m_inner.get();
    // Paired with the Unlock at the end of the destructor; the module counts the control for its
    // whole life.
    CVYKHTTPDLModule::instance().Lock();
}

CDownloadManager::~CDownloadManager()
{
    // A running worker holds a reference in the unaggregated case, so by now its loop has ended
    // and the queues can be cleared without a lock.
    m_cancel = true;
    m_downloadQueue.clear();
    m_uploadQueue.clear();
    m_serverFileList.clear();
    // Releases the remaining sinks while the rest of the control still exists.
    m_events.reset();
    // The last reference may be dropped by a worker as its last act: the window belongs to the
    // host's thread and is deleted there.
    if (QThread::currentThread() == m_window->thread())
        delete m_window;
    else
        m_window->deleteLater();
    CVYKHTTPDLModule::instance().Unlock();
}

// The identity query returns the inner unknown and counts on the control itself. The other
// interfaces count through AddRef, which may go to the outer object, because their Release goes
// there too; mixing the two would leave the counts unbalanced.
HRESULT CDownloadManager::queryOwnInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown) {
        *ppv = m_inner.get();
        addRefOwn();
        return S_OK;
    }
    // Each cast selects the base whose method table matches the interface asked for. IDispatch is
    // answered with IDownloadManager, and IPersist with IPersistStreamInit, since these derive
    // from the simpler interface.
    if (riid == IID_IDispatch || riid == IID_IDownloadManager)
        *ppv = static_cast<IDownloadManager *>(this);
    else if (riid == IID_IConnectionPointContainer)
        *ppv = static_cast<IConnectionPointContainer *>(this);
    else if (riid == IID_ISupportErrorInfo)
        *ppv = static_cast<ISupportErrorInfo *>(this);
    else if (riid == IID_IObjectSafety)
        *ppv = static_cast<IObjectSafety *>(this);
    else if (riid == IID_IPersist || riid == IID_IPersistStreamInit)
        *ppv = static_cast<IPersistStreamInit *>(this);
    else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
        *ppv = static_cast<IProvideClassInfo2 *>(this);
    else if (riid == IID_IOleObject)
        *ppv = static_cast<IOleObject *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CDownloadManager::addRefOwn()
{
    return ++m_refs;
}

// The new count is copied before the delete, because m_refs is gone once the object has been
// destroyed.
ULONG CDownloadManager::releaseOwn()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CDownloadManager::QueryInterface(REFIID riid, void **ppv)
{
    return m_outer->QueryInterface(riid, ppv);
}

ULONG CDownloadManager::AddRef()
{
    return m_outer->AddRef();
}

ULONG CDownloadManager::Release()
{
    return m_outer->Release();
}

// ---- properties ----

HRESULT CDownloadManager::getText(const QString &field, BSTR *pVal) const
{
    if (!pVal)
        return E_POINTER;
    // The field comes in by reference and is read only once the lock is held; a copy made by the
    // caller would be read outside it.
    std::lock_guard lock(m_lock);
    *pVal = toBstr(field);
    return S_OK;
}

// Settings are frozen while a worker runs, so the requests of one batch see the host's settings
// unchanged. The host gets E_FAIL instead of waiting.
HRESULT CDownloadManager::putText(QString &field, BSTR value)
{
    if (m_busy)
        return E_FAIL;
    std::lock_guard lock(m_lock);
    field = fromBstr(value);
    return S_OK;
}

// Only VARIANT_TRUE (-1) sets the flag; any other value, 1 included, clears it. The field is
// atomic, so the worker can read it without the lock.
HRESULT CDownloadManager::putFlag(std::atomic<bool> &field, VARIANT_BOOL value)
{
    if (m_busy)
        return E_FAIL;
    field = value == VARIANT_TRUE;
    return S_OK;
}

HRESULT CDownloadManager::get_UserID(BSTR *pVal)
{
    return getText(m_userId, pVal);
}

// With a session set the new value is dropped, yet S_OK is returned. Putting an empty session
// first makes the user id and password settable again.
HRESULT CDownloadManager::put_UserID(BSTR value)
{
    if (m_busy)
        return E_FAIL;
    std::lock_guard lock(m_lock);
    // While a session is set, the session alone authorises requests.
    if (m_session.isEmpty())
        m_userId = fromBstr(value);
    return S_OK;
}

// Follows the same rule as put_UserID: refused while busy, ignored while a session is set. Invoke
// offers no way to read the password back.
HRESULT CDownloadManager::put_Password(BSTR value)
{
    if (m_busy)
        return E_FAIL;
    std::lock_guard lock(m_lock);
    if (m_session.isEmpty())
        m_password = fromBstr(value);
    return S_OK;
}

HRESULT CDownloadManager::get_Session(BSTR *pVal)
{
    return getText(m_session, pVal);
}

// Clears user id and password even when the new session is empty. After put_Session with an empty
// text the control therefore has no credentials, and CheckParameters refuses requests until some
// are set.
HRESULT CDownloadManager::put_Session(BSTR value)
{
    if (m_busy)
        return E_FAIL;
    std::lock_guard lock(m_lock);
    m_session = fromBstr(value);
    m_userId.clear();
    m_password.clear();
    return S_OK;
}

HRESULT CDownloadManager::get_Host(BSTR *pVal)
{
    return getText(m_host, pVal);
}

HRESULT CDownloadManager::put_Host(BSTR value)
{
    return putText(m_host, value);
}

HRESULT CDownloadManager::get_Target(BSTR *pVal)
{
    return getText(m_target, pVal);
}

HRESULT CDownloadManager::put_Target(BSTR value)
{
    return putText(m_target, value);
}

HRESULT CDownloadManager::get_Client(BSTR *pVal)
{
    return getText(m_client, pVal);
}

HRESULT CDownloadManager::put_Client(BSTR value)
{
    return putText(m_client, value);
}

HRESULT CDownloadManager::get_LocalDirectory(BSTR *pVal)
{
    return getText(m_localDirectory, pVal);
}

HRESULT CDownloadManager::put_LocalDirectory(BSTR value)
{
    if (m_busy)
        return E_FAIL;
    // An empty folder stays empty so that CheckParameters can still report it as missing; turned
    // into "/" it would pass as a folder. For example "C:\Data" becomes "C:\Data/", while
    // "C:\Data\" is kept.
    QString folder = fromBstr(value);
    // The separator appended is this system's own: a folder the host gives ends up usable as it
    // stands, and one that already ends in either separator is left alone.
    if (!folder.isEmpty() && !folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += u'/';
    std::lock_guard lock(m_lock);
    m_localDirectory = folder;
    return S_OK;
}

HRESULT CDownloadManager::get_UseHTTPS(VARIANT_BOOL *pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = toVariantBool(m_useHttps);
    return S_OK;
}

HRESULT CDownloadManager::put_UseHTTPS(VARIANT_BOOL value)
{
    return putFlag(m_useHttps, value);
}

HRESULT CDownloadManager::get_UseProxy(VARIANT_BOOL *pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = toVariantBool(m_useProxy);
    return S_OK;
}

HRESULT CDownloadManager::put_UseProxy(VARIANT_BOOL value)
{
    return putFlag(m_useProxy, value);
}

HRESULT CDownloadManager::get_Asynchronous(VARIANT_BOOL *pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = toVariantBool(m_asynchronous);
    return S_OK;
}

HRESULT CDownloadManager::put_Asynchronous(VARIANT_BOOL value)
{
    return putFlag(m_asynchronous, value);
}

// ---- requests ----

void CDownloadManager::resetErrorState()
{
    std::lock_guard lock(m_lock);
    m_lastErrorCode = NoError;
    m_lastErrorMessage = QString::fromLatin1(kNoErrorText);
}

// Collects every missing setting before reporting, so the host learns of them in one message.
// Without host and target the text is "Missing parameter(s): | Host | Target |". A session alone
// is enough as credentials; without one, both user id and password are needed. LocalDirectory
// counts only when the caller asks for it.
bool CDownloadManager::CheckParameters(bool needLocalDirectory)
{
    QString missing;
    {
        // The block ends the lock before the error is posted, because OnRequestError takes m_lock
        // again, possibly on another thread while this one waits for it.
        std::lock_guard lock(m_lock);
        const bool credentials = (!m_userId.isEmpty() && !m_password.isEmpty()) || !m_session.isEmpty();
        if (!credentials)
            missing += QStringLiteral("| [UserID & Password] or [Session ID] ");
        if (m_host.isEmpty())
            missing += QStringLiteral("| Host ");
        if (m_target.isEmpty())
            missing += QStringLiteral("| Target ");
        if (m_client.isEmpty())
            missing += QStringLiteral("| Client ");
        if (needLocalDirectory && m_localDirectory.isEmpty())
            missing += QStringLiteral("| LocalDirectory ");
    }
    if (missing.isEmpty())
        return true;
    PostRequestError(QStringLiteral("Missing parameter(s): ") + missing + u'|', ErrMissingParameters);
    return false;
}

// Replaces the cached list of the service's files. It is emptied first, so after a failure it
// stays empty and the next download or delete tries to fetch it again.
bool CDownloadManager::FetchServerFileList()
{
    m_serverFileList.clear();
    QString answer;
    {
        // The request lives only in this block and has ended before the answer is parsed.
        CDownload request(*this);
        if (!request.RetrieveList(&answer))
            return false;
    }
    ParseServerFileList(answer);
    return true;
}

void CDownloadManager::ParseServerFileList(const QString &answer)
{
    m_serverFileList += protocol::parseListAnswer(answer);
}

// Fills the queue afresh, which also drops names left over from a cancelled or failed run. Returns
// false when the text yields no names.
bool CDownloadManager::ParseRequestedFileList(const QString &text, std::deque<QString> &queue)
{
    queue.clear();
    for (const QString &name : filelists::parseRequestedList(text))
        queue.push_back(name);
    return !queue.empty();
}

// Fetches the list on the caller's thread in either mode and returns S_OK even when the request
// fails. In synchronous mode the failure replaces the result as an error document; in asynchronous
// mode the result is then an empty FileList element and the error travels as an event.
HRESULT CDownloadManager::GetFileListAsXML(BSTR *value)
{
    if (!value)
        return E_POINTER;
    QString result = QStringLiteral("<FileList/>");
    if (!m_busy && CheckParameters(false)) {
        // Comes after CheckParameters, whose own error must survive to be reported below.
        resetErrorState();
        if (FetchServerFileList())
            result = filelists::buildFileListXml(m_serverFileList);
    }
    if (!m_asynchronous) {
        std::lock_guard lock(m_lock);
        if (m_lastErrorCode != NoError)
            result = filelists::errorXml(m_lastErrorMessage);
    }
    *value = toBstr(result);
    return S_OK;
}

// S_OK only says that the call was carried out; pVal tells how it went. In asynchronous mode true
// means that the worker started, not that any file arrived. In synchronous mode true means that
// the whole queue ran without an error being recorded.
HRESULT CDownloadManager::DownloadFiles(BSTR value, VARIANT_BOOL *pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = VARIANT_FALSE;
    if (m_busy || !CheckParameters(true))
        return S_OK;
    resetErrorState();
    // Flags left by an earlier cancelled run would otherwise stop this one after its first file.
    m_cancel = false;
    m_terminated = false;
    // The names asked for need not be in the service's list; the list only has to be known.
    if (m_serverFileList.isEmpty() && !FetchServerFileList())
        return S_OK;
    if (!ParseRequestedFileList(fromBstr(value), m_downloadQueue)) {
        PostRequestError(QStringLiteral("The list of files to download is empty."), ErrDownloadListEmpty);
        return S_OK;
    }
    if (m_asynchronous) {
        *pVal = toVariantBool(startWorker(&CDownloadManager::DownloadWorker));
    } else {
        // The synchronous run also sets the flag, so settings and further requests are refused if
        // the host calls in during a notice. finishWorker clears it.
        m_busy = true;
        DownloadWorker(false);
        std::lock_guard lock(m_lock);
        *pVal = toVariantBool(m_lastErrorCode == NoError);
    }
    return S_OK;
}

// Deletes on the caller's thread in both modes. A name that is not in the cached list, compared
// exactly, gives false without contacting the service for a delete and without recording an error.
HRESULT CDownloadManager::DeleteSingleFile(BSTR value, VARIANT_BOOL *pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = VARIANT_FALSE;
    if (m_busy || !CheckParameters(false))
        return S_OK;
    resetErrorState();
    if (m_serverFileList.isEmpty() && !FetchServerFileList())
        return S_OK;
    const QString name = fromBstr(value);
    const qsizetype index = m_serverFileList.indexOf(name);
    if (index < 0)
        return S_OK;
    bool deleted;
    {
        CDownload request(*this);
        deleted = request.DeleteRemoteFile(name);
    }
    // The cached list follows the service only after a successful delete, so a failed one can be
    // tried again. Only the entry found above is removed.
    if (deleted)
        m_serverFileList.removeAt(index);
    *pVal = toVariantBool(deleted);
    return S_OK;
}

// Runs like DownloadFiles but needs neither the service's list nor a local directory. m_uploading
// selects between upload and download events, so each way out before the worker runs has to clear
// it; afterwards finishWorker does.
HRESULT CDownloadManager::UploadFiles(BSTR value, VARIANT_BOOL *pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = VARIANT_FALSE;
    if (m_busy)
        return S_OK;
    // Set first, so that even the parameter check's error is an upload error.
    m_uploading = true;
    if (!CheckParameters(false)) {
        m_uploading = false;
        return S_OK;
    }
    resetErrorState();
    m_cancel = false;
    m_terminated = false;
    if (!ParseRequestedFileList(fromBstr(value), m_uploadQueue)) {
        PostRequestError(QStringLiteral("The list of files to upload is empty."), ErrUploadListEmpty);
        m_uploading = false;
        return S_OK;
    }
    if (m_asynchronous) {
        const bool started = startWorker(&CDownloadManager::UploadWorker);
        // No worker ran, so finishWorker will not reset the flag.
        if (!started)
            m_uploading = false;
        *pVal = toVariantBool(started);
    } else {
        m_busy = true;
        UploadWorker(false);
        std::lock_guard lock(m_lock);
        *pVal = toVariantBool(m_lastErrorCode == NoError);
    }
    return S_OK;
}

// Only sets a flag; the worker loops look at it after each file, and finishWorker then reports the
// cancellation as an error. In synchronous mode the call has no effect.
HRESULT CDownloadManager::CancelRequest()
{
    if (m_asynchronous)
        m_cancel = true;
    return S_OK;
}

// Stops like CancelRequest and also silences the events. The cancellation is still recorded as the
// last error, so GetLastErrorCode shows it.
HRESULT CDownloadManager::Terminate()
{
    if (m_asynchronous) {
        m_cancel = true;
        m_terminated = true;
    }
    return S_OK;
}

HRESULT CDownloadManager::GetLastErrorCode(std::int32_t *value)
{
    if (!value)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *value = m_lastErrorCode;
    return S_OK;
}

HRESULT CDownloadManager::GetLastErrorMessage(BSTR *value)
{
    return getText(m_lastErrorMessage, value);
}

// ---- the worker ----

bool CDownloadManager::startWorker(void (CDownloadManager::*work)(bool))
{
    // The worker's own reference keeps the control alive until its last act; Busy is set before
    // the thread can clear it.
    AddRef();
    m_busy = true;
    try {
        std::thread([this, work] { (this->*work)(true); }).detach();
        return true;
    } catch (const std::system_error &) {
        // The thread did not start, so the busy flag and the worker's reference are undone here;
        // otherwise the control would stay busy and never be freed.
        m_busy = false;
        Release();
        return false;
    }
}

// While m_busy is set the queue belongs to this loop, since DownloadFiles returns before touching
// it. A name leaves the queue only after its notice has been sent. A cancelled file gets no
// progress notice, even if it had finished.
void CDownloadManager::DownloadWorker(bool onWorkerThread)
{
    while (!m_downloadQueue.empty()) {
        const QString name = m_downloadQueue.front();
        bool ok;
        {
            // The request is destroyed at the end of the block, before the host hears about the
            // file.
            CDownload request(*this);
            ok = request.OpenLocalFile(name) && request.DownloadFile();
        }
        // Synchronous: stop at the first failure (the name stays queued). Asynchronous: report
        // it and go on with the next file.
        if (!ok && !m_asynchronous)
            break;
        if (m_cancel)
            break;
        const QString notice = name + (ok ? QStringLiteral(" downloaded") : QStringLiteral(" failed to download"));
        sendNotice([this, notice] { OnRequestProgress(notice); });
        m_downloadQueue.pop_front();
    }
    finishWorker(onWorkerThread);
}

// Same loop as DownloadWorker, except that it sends no notice of its own for a finished file. In
// asynchronous mode a failed file is dropped and the next one is tried.
void CDownloadManager::UploadWorker(bool onWorkerThread)
{
    while (!m_uploadQueue.empty()) {
        bool ok;
        {
            CDownload request(*this);
            ok = request.UploadFile(m_uploadQueue.front());
        }
        if (!ok && !m_asynchronous)
            break;
        if (m_cancel)
            break;
        m_uploadQueue.pop_front();
    }
    finishWorker(onWorkerThread);
}

// Common end of both loops. The notice goes out first, while m_busy and m_uploading are still set:
// the event needs m_uploading to choose its kind, and a host that starts a new request from inside
// the completion event is refused as busy. Completion is also reported after asynchronous runs in
// which single files failed.
void CDownloadManager::finishWorker(bool onWorkerThread)
{
    if (m_cancel)
        PostRequestError(QStringLiteral("Download Request Canceled"), ErrCanceled);
    else
        sendNotice([this] { OnRequestComplete(); });
    m_busy = false;
    m_uploading = false;
    // Gives back the reference taken by startWorker. This may delete the control, so no member may
    // be used after it.
    if (onWorkerThread)
        Release();
}

// ---- notices and events ----

void CDownloadManager::sendNotice(const std::function<void()> &handler)
{
    if (QThread::currentThread() == m_window->thread())
        handler();
    else
        QMetaObject::invokeMethod(m_window, handler, Qt::BlockingQueuedConnection);
}

// Recording the error is part of the handler, so the code and text are set by the time this
// returns, in synchronous mode too.
void CDownloadManager::PostRequestError(const QString &text, int code)
{
    sendNotice([this, text, code] { OnRequestError(text, code); });
}

void CDownloadManager::postProgress(const QString &text)
{
    sendNotice([this, text] { OnRequestProgress(text); });
}

void CDownloadManager::OnRequestError(const QString &text, int code)
{
    {
        // The error is stored before the event goes out, so a handler that asks for
        // GetLastErrorCode sees the new value. The lock ends with this block because that question
        // needs it as well.
        std::lock_guard lock(m_lock);
        m_lastErrorCode = code;
        m_lastErrorMessage = text;
    }
    if (m_asynchronous && !m_terminated) {
        VARIANT value, message;
        VariantInit(&value);
        VariantInit(&message);
        value.vt = VT_I4;
        value.lVal = code;
        message.vt = VT_BSTR;
        // The text is owned by the variant from here on; fireEvent frees it.
        message.bstrVal = toBstr(text);
        fireEvent(m_uploading ? DISPID_UploadError : DISPID_DownloadError, {value, message});
    }
}

void CDownloadManager::OnRequestProgress(const QString &text)
{
    if (m_asynchronous && !m_terminated) {
        VARIANT message;
        VariantInit(&message);
        message.vt = VT_BSTR;
        message.bstrVal = toBstr(text);
        fireEvent(m_uploading ? DISPID_UploadProgress : DISPID_DownloadProgress, {message});
    }
}

void CDownloadManager::OnRequestComplete()
{
    // Must run before finishWorker clears m_uploading, or an upload would be announced as a
    // download.
    if (m_asynchronous && !m_terminated)
        fireEvent(m_uploading ? DISPID_UploadComplete : DISPID_DownloadComplete, {});
}

// Takes over the arguments. The variants are copied bit by bit, so texts are shared between args
// and reversed and are freed once, at the end, through reversed. For an error event {code, text}
// the sinks receive text at index 0 and code at index 1.
void CDownloadManager::fireEvent(DISPID dispid, std::vector<VARIANT> args)
{
    // Dispatch arguments stand last first.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    // Sinks are called one after the other on the current thread with the same arguments; a slow
    // handler delays the rest and also a worker waiting in sendNotice.
    for (IDispatch *sink : m_events->snapshot()) {
        // A sink that fails does not keep the others from hearing the event.
        sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        sink->Release();
    }
    for (VARIANT &v : reversed)
        VariantClear(&v);
}

// ---- RequestOwner ----

QString CDownloadManager::host() const
{
    // These getters return copies made under the lock, so a request can go on using its text after
    // the setting has changed.
    std::lock_guard lock(m_lock);
    return m_host;
}

QString CDownloadManager::target() const
{
    std::lock_guard lock(m_lock);
    return m_target;
}

QString CDownloadManager::client() const
{
    std::lock_guard lock(m_lock);
    return m_client;
}

QString CDownloadManager::localDirectory() const
{
    std::lock_guard lock(m_lock);
    return m_localDirectory;
}

QString CDownloadManager::requestHeader() const
{
    // Needs no lock: the text is loaded at construction and not changed here afterwards.
    return m_requestHeader;
}

QString CDownloadManager::session() const
{
    std::lock_guard lock(m_lock);
    return m_session;
}

QString CDownloadManager::userId() const
{
    std::lock_guard lock(m_lock);
    return m_userId;
}

QString CDownloadManager::password() const
{
    std::lock_guard lock(m_lock);
    return m_password;
}

// Stores a session as put_Session does, but without the busy test, so that it can be accepted
// while a transfer is running. Later requests then read the session and find the user id and
// password empty.
void CDownloadManager::sessionOpened(const QString &session)
{
    std::lock_guard lock(m_lock);
    m_session = session;
    m_userId.clear();
    m_password.clear();
}

// Leaves the session untouched; clearSession is the counterpart that keeps user id and password.
void CDownloadManager::clearCredentials()
{
    std::lock_guard lock(m_lock);
    m_userId.clear();
    m_password.clear();
}

void CDownloadManager::clearSession()
{
    std::lock_guard lock(m_lock);
    m_session.clear();
}

// ---- dispatch ----

HRESULT CDownloadManager::GetTypeInfoCount(UINT *count)
{
    if (!count)
        return E_POINTER;
    *count = 0; // no type library on this platform
    return S_OK;
}

HRESULT CDownloadManager::GetTypeInfo(UINT, LCID, ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

// Looks up names without regard to case, so "userid" and "PUT_USERID" give the same id. The search
// ends at the first unknown name, whose id is set to DISPID_UNKNOWN; ids after it are not written.
HRESULT CDownloadManager::GetIDsOfNames(REFIID, OLECHAR **names, UINT count, LCID, DISPID *ids)
{
    if (!names || !ids)
        return E_POINTER;
    for (UINT i = 0; i < count; ++i) {
        const QString name = QString::fromUtf16(names[i]);
        ids[i] = DISPID_UNKNOWN;
        for (const NameEntry &entry : kNames) {
            if (name.compare(QString::fromUtf16(entry.name), Qt::CaseInsensitive) == 0) {
                ids[i] = entry.id;
                break;
            }
        }
        if (ids[i] == DISPID_UNKNOWN)
            return DISP_E_UNKNOWNNAME;
    }
    return S_OK;
}

// Translates a late-bound call into a call of the matching method. The ids are handled as two
// ranges, properties and methods, so their numbering matters: text properties come first up to
// LocalDirectory, then the flags up to Asynchronous. An id inserted into a range without its own
// case would fall to a default branch.
HRESULT CDownloadManager::Invoke(DISPID id, REFIID, LCID, std::uint16_t flags, DISPPARAMS *params, VARIANT *result,
                                 EXCEPINFO *exception, UINT *argError)
{
    if (!params)
        return DISP_E_BADVARTYPE;
    if (params->cArgs > 2)
        return DISP_E_BADPARAMCOUNT;
    // A property put carries its value as one named argument with the id DISPID_PROPERTYPUT; no
    // other named argument is accepted.
    if (params->cNamedArgs > 1
        || (params->cNamedArgs == 1 && (!params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)))
        return DISP_E_NONAMEDARGS;
    // Starts the result as empty, so it holds a valid variant on the early returns below.
    if (result)
        VariantInit(result);

    // The one argument as a text or a boolean; a value that does not convert is a type mismatch.
    auto argumentAs = [&](VARTYPE vt, VARIANT *converted) -> HRESULT {
        // Converts into a separate variant and leaves the caller's argument as it was. The
        // branches that use the converted value must clear it afterwards to free its text.
        VariantInit(converted);
        if (FAILED(VariantChangeType(converted, &params->rgvarg[0], 0, vt))) {
            if (argError)
                *argError = 0;
            return DISP_E_TYPEMISMATCH;
        }
        return S_OK;
    };
    // Takes ownership of the text: it passes to the result, or is freed here when the caller wants
    // no result.
    auto returnText = [&](BSTR text) {
        if (result) {
            result->vt = VT_BSTR;
            result->bstrVal = text;
        } else {
            SysFreeString(text);
        }
    };
    auto returnBool = [&](VARIANT_BOOL b) {
        if (result) {
            result->vt = VT_BOOL;
            result->boolVal = b;
        }
    };

    HRESULT hr = S_OK;
    if (id >= DISPID_UserID && id <= DISPID_Asynchronous) {
        const bool isText = id <= DISPID_LocalDirectory;
        // Reading is tested first, so a call that combines the method and get flags counts as a
        // read. A call with the method flag alone matches neither branch and ends as member not
        // found.
        if (flags & DISPATCH_PROPERTYGET) {
            if (id == DISPID_Password)
                return DISP_E_MEMBERNOTFOUND;
            if (params->cArgs != 0)
                return DISP_E_BADPARAMCOUNT;
            if (isText) {
                BSTR text = nullptr;
                switch (id) {
                case DISPID_UserID: hr = get_UserID(&text); break;
                case DISPID_Session: hr = get_Session(&text); break;
                case DISPID_Host: hr = get_Host(&text); break;
                case DISPID_Target: hr = get_Target(&text); break;
                case DISPID_Client: hr = get_Client(&text); break;
                default: hr = get_LocalDirectory(&text); break;
                }
                returnText(text);
            } else {
                VARIANT_BOOL b = VARIANT_FALSE;
                hr = id == DISPID_UseHTTPS ? get_UseHTTPS(&b) : id == DISPID_UseProxy ? get_UseProxy(&b) : get_Asynchronous(&b);
                returnBool(b);
            }
        } else if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (params->cArgs != 1)
                return DISP_E_BADPARAMCOUNT;
            VARIANT arg;
            // For a text property the converted value is in bstrVal, for a flag in boolVal; the
            // switch below must read the member that fits this type.
            if (FAILED(argumentAs(isText ? VT_BSTR : VT_BOOL, &arg)))
                return DISP_E_TYPEMISMATCH;
            switch (id) {
            case DISPID_UserID: hr = put_UserID(arg.bstrVal); break;
            case DISPID_Password: hr = put_Password(arg.bstrVal); break;
            case DISPID_Session: hr = put_Session(arg.bstrVal); break;
            case DISPID_Host: hr = put_Host(arg.bstrVal); break;
            case DISPID_Target: hr = put_Target(arg.bstrVal); break;
            case DISPID_Client: hr = put_Client(arg.bstrVal); break;
            case DISPID_LocalDirectory: hr = put_LocalDirectory(arg.bstrVal); break;
            case DISPID_UseHTTPS: hr = put_UseHTTPS(arg.boolVal); break;
            case DISPID_UseProxy: hr = put_UseProxy(arg.boolVal); break;
            default: hr = put_Asynchronous(arg.boolVal); break;
            }
            VariantClear(&arg);
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
    } else if (id >= DISPID_GetFileListAsXML && id <= DISPID_UploadFiles) {
        // The three methods working on file names take one text; the others take no argument. The
        // flags are not examined for methods.
        const bool takesText = id == DISPID_DownloadFiles || id == DISPID_DeleteSingleFile || id == DISPID_UploadFiles;
        if (params->cArgs != (takesText ? 1u : 0u))
            return DISP_E_BADPARAMCOUNT;
        if (takesText) {
            VARIANT arg;
            if (FAILED(argumentAs(VT_BSTR, &arg)))
                return DISP_E_TYPEMISMATCH;
            VARIANT_BOOL b = VARIANT_FALSE;
            hr = id == DISPID_DownloadFiles ? DownloadFiles(arg.bstrVal, &b)
                : id == DISPID_DeleteSingleFile ? DeleteSingleFile(arg.bstrVal, &b)
                                                : UploadFiles(arg.bstrVal, &b);
            VariantClear(&arg);
            returnBool(b);
        } else {
            switch (id) {
            case DISPID_GetFileListAsXML: {
                BSTR text = nullptr;
                hr = GetFileListAsXML(&text);
                returnText(text);
                break;
            }
            case DISPID_GetLastErrorMessage: {
                BSTR text = nullptr;
                hr = GetLastErrorMessage(&text);
                returnText(text);
                break;
            }
            case DISPID_GetLastErrorCode: {
                std::int32_t code = 0;
                hr = GetLastErrorCode(&code);
                if (result) {
                    result->vt = VT_I4;
                    result->lVal = code;
                }
                break;
            }
            case DISPID_CancelRequest: hr = CancelRequest(); break;
            default: hr = Terminate(); break;
            }
        }
    } else {
        return DISP_E_MEMBERNOTFOUND;
    }
    // The failure code is returned as it is, and the record repeats it for callers that look
    // there.
    if (FAILED(hr) && exception) {
        // No member leaves error information of its own; the record carries the failure code.
        std::memset(exception, 0, sizeof *exception);
        exception->scode = hr;
    }
    return hr;
}

// ---- the other services of a control ----

HRESULT CDownloadManager::FindConnectionPoint(REFIID riid, IConnectionPoint **point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    if (!(riid == DIID__IDownloadManagerEvents))
        return CONNECT_E_NOCONNECTION;
    *point = m_events.get();
    m_events->AddRef();
    return S_OK;
}

HRESULT CDownloadManager::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IDownloadManager ? S_OK : S_FALSE;
}

HRESULT CDownloadManager::GetInterfaceSafetyOptions(REFIID riid, DWORD *supported, DWORD *enabled)
{
    if (!supported || !enabled)
        return E_POINTER;
    *supported = *enabled = 0;
    // The query only finds out whether the interface exists, so its reference is given back at
    // once.
    void *p = nullptr;
    if (FAILED(QueryInterface(riid, &p)) || !p)
        return E_NOINTERFACE;
    static_cast<IUnknown *>(p)->Release();
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    *enabled = m_safety;
    return S_OK;
}

HRESULT CDownloadManager::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD options)
{
    void *p = nullptr;
    if (FAILED(QueryInterface(riid, &p)) || !p)
        return E_NOINTERFACE;
    static_cast<IUnknown *>(p)->Release();
    const DWORD supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    // A mask naming an option outside the supported pair is refused as a whole, with the stored
    // options unchanged.
    if (mask & ~supported)
        return E_FAIL;
    // Changes only the bits named in the mask. With stored options 1, mask 2 and options 3 the
    // result is (1 without bit 2) or (3 and 2) = 3.
    m_safety = (m_safety & ~mask) | (options & mask);
    return S_OK;
}

HRESULT CDownloadManager::GetClassID(CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_DownloadManager;
    return S_OK;
}

// S_OK means there are changes to save, S_FALSE that there are none; both count as success, so
// SUCCEEDED cannot tell them apart.
HRESULT CDownloadManager::IsDirty()
{
    return m_dirty ? S_OK : S_FALSE;
}

// Reads a 12-byte record: version, width and height, four bytes each, lowest byte first. The
// extent is changed only after the whole record has arrived, so a failed or short read leaves it
// as it was.
HRESULT CDownloadManager::Load(IStream *stream)
{
    if (!stream)
        return E_POINTER;
    unsigned char record[12];
    ULONG read = 0;
    // The version is read alone, so that a record of a later version is refused before its
    // remaining bytes are interpreted.
    HRESULT hr = stream->Read(record, 4, &read);
    if (FAILED(hr) || read != 4)
        return FAILED(hr) ? hr : STG_E_READFAULT;
    if (getLittleEndian(record) > kPersistVersion)
        return E_FAIL; // written by a later version of the control
    hr = stream->Read(record + 4, 8, &read);
    if (FAILED(hr) || read != 8)
        return FAILED(hr) ? hr : STG_E_READFAULT;
    m_extent.cx = std::int32_t(getLittleEndian(record + 4));
    m_extent.cy = std::int32_t(getLittleEndian(record + 8));
    m_dirty = false;
    return S_OK;
}

// Writes the record that Load reads, in one call. Negative extents survive the trip through
// unsigned: -1 is stored as four bytes of 255 and read back as -1. A short write is an error even
// when the stream reports success, and the dirty flag then stays set.
HRESULT CDownloadManager::Save(IStream *stream, bool clearDirty)
{
    if (!stream)
        return E_POINTER;
    unsigned char record[12];
    putLittleEndian(record, kPersistVersion);
    putLittleEndian(record + 4, std::uint32_t(m_extent.cx));
    putLittleEndian(record + 8, std::uint32_t(m_extent.cy));
    ULONG written = 0;
    const HRESULT hr = stream->Write(record, sizeof record, &written);
    if (FAILED(hr) || written != sizeof record)
        return FAILED(hr) ? hr : STG_E_WRITEFAULT;
    // A host that saves a copy passes false, and the control still counts as changed.
    if (clearDirty)
        m_dirty = false;
    return S_OK;
}

// Must equal the size of the record in Save and Load.
HRESULT CDownloadManager::GetSizeMax(std::uint64_t *size)
{
    if (!size)
        return E_POINTER;
    *size = 12;
    return S_OK;
}

HRESULT CDownloadManager::InitNew()
{
    return S_OK;
}

HRESULT CDownloadManager::GetClassInfo(ITypeInfo **info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL; // no type library on this platform
}

// Tells the host which event interface to connect to without a type library; it is the same id
// that FindConnectionPoint accepts.
HRESULT CDownloadManager::GetGUID(DWORD kind, GUID *guid)
{
    if (!guid)
        return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
        *guid = GUID_NULL;
        return E_INVALIDARG;
    }
    *guid = DIID__IDownloadManagerEvents;
    return S_OK;
}

// Stores the size for GetExtent and Save. The control is marked as changed even when the new size
// equals the old one. Only the content aspect has an extent.
HRESULT CDownloadManager::SetExtent(DWORD aspect, SIZEL *size)
{
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return E_FAIL;
    m_extent = *size;
    m_dirty = true;
    return S_OK;
}

HRESULT CDownloadManager::GetExtent(DWORD aspect, SIZEL *size)
{
    if (!size)
        return E_POINTER;
    if (aspect != DVASPECT_CONTENT)
        return E_FAIL;
    *size = m_extent;
    return S_OK;
}

} // namespace vykhttpdl
