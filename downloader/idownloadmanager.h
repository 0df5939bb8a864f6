#pragma once

// The programming interface of the download control, shared by the component library and its
// hosts: the identities of its class, interface, event interface and type library, its program
// identities, the dual interface IDownloadManager in the order of its function table, and the
// dispatch identities of its members and events.
//
// A host needs no more than this header and platform/com: it creates the control by class
// identity (com::CoCreateInstance), calls it through this interface or by name through its
// dispatch table, and connects a sink for DIID__IDownloadManagerEvents.
//
// Texts are automation strings: the caller frees what it receives. Booleans are automation
// booleans (true is -1). Every member answers S_OK unless told otherwise; the outcome of a request
// is its returned boolean, the last error code and text, and, when asynchronous, the events.

#include "platform/com/interfaces.h"

namespace vykhttpdl {

inline constexpr com::CLSID CLSID_DownloadManager = {0xE2563810, 0x2828, 0x46B1, {0x93, 0xB2, 0x4C, 0xA4, 0x1E, 0x30, 0x41, 0x70}};
inline constexpr com::GUID LIBID_VYKHTTPDL = {0x8894FFB7, 0x3FA4, 0x4C0E, {0x82, 0x55, 0x9C, 0x27, 0x59, 0x6C, 0xFF, 0xA9}};
inline constexpr com::IID IID_IDownloadManager = {0xC3187208, 0xEBCF, 0x4111, {0x9F, 0x7D, 0x51, 0xE2, 0x4A, 0xF0, 0x3F, 0xE5}};
inline constexpr com::IID DIID__IDownloadManagerEvents = {0x2CF4713A, 0xEDF9, 0x46B1, {0xA5, 0x3C, 0x9C, 0xAA, 0xC8, 0xB4, 0xDD, 0xD8}};

inline constexpr char kProgId[] = "VYKHTTPDL.DownloadManager.1";
inline constexpr char kVersionIndependentProgId[] = "VYKHTTPDL.DownloadManager";

// Dispatch identities of the members.
enum DownloadManagerDispid : com::DISPID {
    DISPID_UserID = 1,
    DISPID_Password = 2,
    DISPID_Session = 3,
    DISPID_Host = 4,
    DISPID_Target = 5,
    DISPID_Client = 6,
    DISPID_LocalDirectory = 7,
    DISPID_UseHTTPS = 8,
    DISPID_UseProxy = 9,
    DISPID_Asynchronous = 10,
    DISPID_GetFileListAsXML = 11,
    DISPID_DownloadFiles = 12,
    DISPID_DeleteSingleFile = 13,
    DISPID_CancelRequest = 14,
    DISPID_Terminate = 15,
    DISPID_GetLastErrorCode = 16,
    DISPID_GetLastErrorMessage = 17,
    DISPID_UploadFiles = 18,
};

// Dispatch identities of the events: DownloadError(value, message), DownloadComplete(),
// DownloadProgress(message), UploadError(value, message), UploadComplete(), UploadProgress(message).
enum DownloadManagerEventDispid : com::DISPID {
    DISPID_DownloadError = 1,
    DISPID_DownloadComplete = 2,
    DISPID_DownloadProgress = 3,
    DISPID_UploadError = 4,
    DISPID_UploadComplete = 5,
    DISPID_UploadProgress = 6,
};

struct IDownloadManager : com::IDispatch
{
    virtual com::HRESULT get_UserID(com::BSTR *pVal) = 0;
    virtual com::HRESULT put_UserID(com::BSTR value) = 0;
    virtual com::HRESULT put_Password(com::BSTR value) = 0;
    virtual com::HRESULT get_Session(com::BSTR *pVal) = 0;
    virtual com::HRESULT put_Session(com::BSTR value) = 0;
    virtual com::HRESULT get_Host(com::BSTR *pVal) = 0;
    virtual com::HRESULT put_Host(com::BSTR value) = 0;
    virtual com::HRESULT get_Target(com::BSTR *pVal) = 0;
    virtual com::HRESULT put_Target(com::BSTR value) = 0;
    virtual com::HRESULT get_Client(com::BSTR *pVal) = 0;
    virtual com::HRESULT put_Client(com::BSTR value) = 0;
    virtual com::HRESULT get_LocalDirectory(com::BSTR *pVal) = 0;
    virtual com::HRESULT put_LocalDirectory(com::BSTR value) = 0;
    virtual com::HRESULT get_UseHTTPS(com::VARIANT_BOOL *pVal) = 0;
    virtual com::HRESULT put_UseHTTPS(com::VARIANT_BOOL value) = 0;
    virtual com::HRESULT get_UseProxy(com::VARIANT_BOOL *pVal) = 0;
    virtual com::HRESULT put_UseProxy(com::VARIANT_BOOL value) = 0;
    virtual com::HRESULT get_Asynchronous(com::VARIANT_BOOL *pVal) = 0;
    virtual com::HRESULT put_Asynchronous(com::VARIANT_BOOL value) = 0;
    virtual com::HRESULT GetFileListAsXML(com::BSTR *value) = 0;
    virtual com::HRESULT DownloadFiles(com::BSTR value, com::VARIANT_BOOL *pVal) = 0;
    virtual com::HRESULT DeleteSingleFile(com::BSTR value, com::VARIANT_BOOL *pVal) = 0;
    virtual com::HRESULT CancelRequest() = 0;
    virtual com::HRESULT Terminate() = 0;
    virtual com::HRESULT GetLastErrorCode(std::int32_t *value) = 0;
    virtual com::HRESULT GetLastErrorMessage(com::BSTR *value) = 0;
    virtual com::HRESULT UploadFiles(com::BSTR value, com::VARIANT_BOOL *pVal) = 0;
};

} // namespace vykhttpdl
