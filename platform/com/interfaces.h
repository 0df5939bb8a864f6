#pragma once

// The interfaces a component library and its host call each other through. Each is an
// abstract class whose virtual functions stand in their fixed order, so that the table of
// functions is the contract; identities are those the interfaces are known by elsewhere.
//
// Where only part of an interface has a meaning here (a stream, the embedding object), the part
// that the download component and its host use is declared, in its usual order.

#include "platform/com/types.h"

namespace com {

struct ITypeInfo; // never given out: there are no type libraries here

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_IObjectSafety = {0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
inline constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IPersistStreamInit = {0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IProvideClassInfo = {0xB196B283, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IProvideClassInfo2 = {0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
inline constexpr IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID riid, void **ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default; // objects end through Release
};

struct IClassFactory : IUnknown
{
    virtual HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **ppv) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

struct IDispatch : IUnknown
{
    virtual HRESULT GetTypeInfoCount(UINT *count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, OLECHAR **names, UINT count, LCID lcid, DISPID *ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, std::uint16_t flags, DISPPARAMS *params,
                           VARIANT *result, EXCEPINFO *exception, UINT *argError) = 0;
};

struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown
{
    virtual HRESULT GetConnectionInterface(IID *iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer **container) = 0;
    // `sink` must answer the connection's interface; `cookie` names the connection for Unadvise.
    virtual HRESULT Advise(IUnknown *sink, DWORD *cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

struct IConnectionPointContainer : IUnknown
{
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint **point) = 0;
};

struct ISupportErrorInfo : IUnknown
{
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;

struct IObjectSafety : IUnknown
{
    virtual HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD *supported, DWORD *enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD options) = 0;
};

// A byte stream: reading and writing at the current position.
struct IStream : IUnknown
{
    virtual HRESULT Read(void *buffer, ULONG size, ULONG *read) = 0;
    virtual HRESULT Write(const void *buffer, ULONG size, ULONG *written) = 0;
};

struct IPersist : IUnknown
{
    virtual HRESULT GetClassID(CLSID *clsid) = 0;
};

struct IPersistStreamInit : IPersist
{
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream *stream) = 0;
    virtual HRESULT Save(IStream *stream, bool clearDirty) = 0;
    virtual HRESULT GetSizeMax(std::uint64_t *size) = 0;
    virtual HRESULT InitNew() = 0;
};

inline constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo : IUnknown
{
    virtual HRESULT GetClassInfo(ITypeInfo **info) = 0;
};

struct IProvideClassInfo2 : IProvideClassInfo
{
    // GUIDKIND_DEFAULT_SOURCE_DISP_IID gives the identity of the object's event interface.
    virtual HRESULT GetGUID(DWORD kind, GUID *guid) = 0;
};

inline constexpr DWORD DVASPECT_CONTENT = 1;

// The part of the embedding interface that carries the control's extent (HIMETRIC units).
struct IOleObject : IUnknown
{
    virtual HRESULT SetExtent(DWORD aspect, SIZEL *size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZEL *size) = 0;
};

// The entry points every component library exports as "C" functions.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID riid, void **ppv);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

} // namespace com
