#pragma once

// CDownloadManager: the download control. A host sets its connection properties, asks for the
// list of waiting files, downloads files into a local folder, deletes files on the service and
// uploads local files. Synchronous, each call returns when its transfer is done and the host
// reads the outcome from the returned boolean and the last error. Asynchronous (the default),
// downloads and uploads run on a worker thread of the control, and the control's events tell
// the host of progress, errors and completion, always on the host's thread.
//
// The control belongs to the thread that created it: the host calls it from there, and that
// thread must run a Qt event loop while an asynchronous transfer works, since every notice of
// the worker is handed to it and waited for.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QStringList>

#include "downloader/idownloadmanager.h"
#include "downloader/requestowner.h"

class QObject;

namespace vykhttpdl {

class CDownloadManager final : public IDownloadManager,
                               public com::IConnectionPointContainer,
                               public com::ISupportErrorInfo,
                               public com::IObjectSafety,
                               public com::IPersistStreamInit,
                               public com::IProvideClassInfo2,
                               public com::IOleObject,
                               private RequestOwner
{
public:
    // A new control; `outer` is the controlling object when it is created as part of another.
    // The control starts with one reference, the caller's, on the interface returned by
    // nonDelegatingUnknown() (aggregated) or on itself.
    static com::HRESULT create(com::IUnknown *outer, com::REFIID riid, void **ppv);

    // The persisted record's format version, and the extent of a new control.
    static constexpr std::uint32_t kPersistVersion = 0x0900;
    static constexpr std::int32_t kDefaultExtent = 5080;

    // IUnknown (delegating to the controlling object when aggregated)
    com::HRESULT QueryInterface(com::REFIID riid, void **ppv) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;

    // IDispatch
    com::HRESULT GetTypeInfoCount(com::UINT *count) override;
    com::HRESULT GetTypeInfo(com::UINT index, com::LCID lcid, com::ITypeInfo **info) override;
    com::HRESULT GetIDsOfNames(com::REFIID riid, com::OLECHAR **names, com::UINT count, com::LCID lcid,
                               com::DISPID *ids) override;
    com::HRESULT Invoke(com::DISPID id, com::REFIID riid, com::LCID lcid, std::uint16_t flags,
                        com::DISPPARAMS *params, com::VARIANT *result, com::EXCEPINFO *exception,
                        com::UINT *argError) override;

    // IDownloadManager
    com::HRESULT get_UserID(com::BSTR *pVal) override;
    com::HRESULT put_UserID(com::BSTR value) override;
    com::HRESULT put_Password(com::BSTR value) override;
    com::HRESULT get_Session(com::BSTR *pVal) override;
    com::HRESULT put_Session(com::BSTR value) override;
    com::HRESULT get_Host(com::BSTR *pVal) override;
    com::HRESULT put_Host(com::BSTR value) override;
    com::HRESULT get_Target(com::BSTR *pVal) override;
    com::HRESULT put_Target(com::BSTR value) override;
    com::HRESULT get_Client(com::BSTR *pVal) override;
    com::HRESULT put_Client(com::BSTR value) override;
    com::HRESULT get_LocalDirectory(com::BSTR *pVal) override;
    com::HRESULT put_LocalDirectory(com::BSTR value) override;
    com::HRESULT get_UseHTTPS(com::VARIANT_BOOL *pVal) override;
    com::HRESULT put_UseHTTPS(com::VARIANT_BOOL value) override;
    com::HRESULT get_UseProxy(com::VARIANT_BOOL *pVal) override;
    com::HRESULT put_UseProxy(com::VARIANT_BOOL value) override;
    com::HRESULT get_Asynchronous(com::VARIANT_BOOL *pVal) override;
    com::HRESULT put_Asynchronous(com::VARIANT_BOOL value) override;
    com::HRESULT GetFileListAsXML(com::BSTR *value) override;
    com::HRESULT DownloadFiles(com::BSTR value, com::VARIANT_BOOL *pVal) override;
    com::HRESULT DeleteSingleFile(com::BSTR value, com::VARIANT_BOOL *pVal) override;
    com::HRESULT CancelRequest() override;
    com::HRESULT Terminate() override;
    com::HRESULT GetLastErrorCode(std::int32_t *value) override;
    com::HRESULT GetLastErrorMessage(com::BSTR *value) override;
    com::HRESULT UploadFiles(com::BSTR value, com::VARIANT_BOOL *pVal) override;

    // IConnectionPointContainer
    com::HRESULT FindConnectionPoint(com::REFIID riid, com::IConnectionPoint **point) override;

    // ISupportErrorInfo
    com::HRESULT InterfaceSupportsErrorInfo(com::REFIID riid) override;

    // IObjectSafety
    com::HRESULT GetInterfaceSafetyOptions(com::REFIID riid, com::DWORD *supported, com::DWORD *enabled) override;
    com::HRESULT SetInterfaceSafetyOptions(com::REFIID riid, com::DWORD mask, com::DWORD options) override;

    // IPersistStreamInit
    com::HRESULT GetClassID(com::CLSID *clsid) override;
    com::HRESULT IsDirty() override;
    com::HRESULT Load(com::IStream *stream) override;
    com::HRESULT Save(com::IStream *stream, bool clearDirty) override;
    com::HRESULT GetSizeMax(std::uint64_t *size) override;
    com::HRESULT InitNew() override;

    // IProvideClassInfo2
    com::HRESULT GetClassInfo(com::ITypeInfo **info) override;
    com::HRESULT GetGUID(com::DWORD kind, com::GUID *guid) override;

    // IOleObject (extent)
    com::HRESULT SetExtent(com::DWORD aspect, com::SIZEL *size) override;
    com::HRESULT GetExtent(com::DWORD aspect, com::SIZEL *size) override;

    // For tests of the worker: whether a download or upload transfer runs.
    bool isBusy() const { return m_busy; }

private:
    class Inner;
    class EventPoint;

    explicit CDownloadManager(com::IUnknown *outer);
    ~CDownloadManager();

    com::HRESULT queryOwnInterface(com::REFIID riid, void **ppv);
    com::ULONG addRefOwn();
    com::ULONG releaseOwn();

    // Puts of text and boolean properties: refused while busy.
    com::HRESULT putText(QString &field, com::BSTR value);
    com::HRESULT putFlag(std::atomic<bool> &field, com::VARIANT_BOOL value);
    com::HRESULT getText(const QString &field, com::BSTR *pVal) const;

    bool CheckParameters(bool needLocalDirectory);
    bool FetchServerFileList();
    void ParseServerFileList(const QString &answer);
    bool ParseRequestedFileList(const QString &text, std::deque<QString> &queue);
    void resetErrorState();
    // Starts `work` on a new thread holding a reference to the control; false when it did not start.
    bool startWorker(void (CDownloadManager::*work)(bool onWorkerThread));
    void DownloadWorker(bool onWorkerThread);
    void UploadWorker(bool onWorkerThread);
    void finishWorker(bool onWorkerThread);

    void OnRequestComplete();
    void OnRequestError(const QString &text, int code);
    void OnRequestProgress(const QString &text);
    // Runs `handler` on the control's own thread and waits for it.
    void sendNotice(const std::function<void()> &handler);
    void fireEvent(com::DISPID dispid, std::vector<com::VARIANT> args);

    // RequestOwner
    QString host() const override;
    QString target() const override;
    QString client() const override;
    QString localDirectory() const override;
    bool useHttps() const override { return m_useHttps; }
    bool useProxy() const override { return m_useProxy; }
    QString requestHeader() const override;
    QString session() const override;
    QString userId() const override;
    QString password() const override;
    void sessionOpened(const QString &session) override;
    void clearCredentials() override;
    void clearSession() override;
    bool cancelRequested() const override { return m_cancel; }
    bool isAsynchronous() const override { return m_asynchronous; }
    void PostRequestError(const QString &text, int code) override;
    void postProgress(const QString &text) override;

    std::atomic<com::ULONG> m_refs{1};
    com::IUnknown *m_outer; // the controlling object, or our own non-delegating unknown
    std::unique_ptr<Inner> m_inner;
    std::unique_ptr<EventPoint> m_events;
    QObject *m_window; // lives on the host's thread; notices are run there

    // Guards the texts, which a worker reads and an answer may change during a transfer.
    mutable std::mutex m_lock;
    QString m_userId, m_password, m_session, m_host, m_target, m_client, m_localDirectory;
    QString m_requestHeader;
    std::atomic<bool> m_useHttps{true}, m_useProxy{true}, m_asynchronous{true};
    std::atomic<bool> m_cancel{false}, m_terminated{false}, m_uploading{false}, m_busy{false};
    std::int32_t m_lastErrorCode = 0;
    QString m_lastErrorMessage;
    std::deque<QString> m_downloadQueue, m_uploadQueue;
    QStringList m_serverFileList;

    com::DWORD m_safety = 0;
    com::SIZEL m_extent{kDefaultExtent, kDefaultExtent};
    bool m_dirty = false;
};

} // namespace vykhttpdl
