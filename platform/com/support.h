#pragma once

// Owners for references, automation strings and variants, so that code of ours never forgets a
// Release or a free on an early return.

#include <utility>

#include <QString>

#include "platform/com/interfaces.h"

namespace com {

// Holds one reference to an interface.
template <class T>
class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(T *p) : m_p(p) // takes a new reference of its own
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr &other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { reset(); }
    ComPtr &operator=(ComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    // Takes over a reference the caller already holds (an out-parameter just filled).
    static ComPtr adopt(T *p)
    {
        ComPtr c;
        c.m_p = p;
        return c;
    }
    void reset()
    {
        if (m_p)
            std::exchange(m_p, nullptr)->Release();
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: releases what is held and gives the slot.
    T **put()
    {
        reset();
        return &m_p;
    }
    void **putVoid() { return reinterpret_cast<void **>(put()); }

    // Asks the object for another of its interfaces.
    template <class U>
    ComPtr<U> query(REFIID iid) const
    {
        ComPtr<U> out;
        if (m_p)
            m_p->QueryInterface(iid, out.putVoid());
        return out;
    }

private:
    T *m_p = nullptr;
};

// Owns one automation string.
class Bstr
{
public:
    Bstr() = default;
    explicit Bstr(const QString &text) : m_s(toBstr(text)) {}
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    ~Bstr() { SysFreeString(m_s); }

    BSTR get() const { return m_s; }
    BSTR *put()
    {
        SysFreeString(std::exchange(m_s, nullptr));
        return &m_s;
    }
    QString text() const { return fromBstr(m_s); }

private:
    BSTR m_s = nullptr;
};

// A variant that clears itself.
class Variant : public VARIANT
{
public:
    Variant() { VariantInit(this); }
    Variant(const Variant &other) : Variant() { VariantCopy(this, &other); }
    Variant &operator=(const Variant &other)
    {
        VariantCopy(this, &other);
        return *this;
    }
    ~Variant() { VariantClear(this); }

    static Variant text(const QString &value)
    {
        Variant v;
        v.vt = VT_BSTR;
        v.bstrVal = toBstr(value);
        return v;
    }
    static Variant boolean(bool value)
    {
        Variant v;
        v.vt = VT_BOOL;
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return v;
    }
    static Variant integer(std::int32_t value)
    {
        Variant v;
        v.vt = VT_I4;
        v.lVal = value;
        return v;
    }

    // The value read as a text, boolean or integer (empty, false or 0 when it does not convert).
    QString toText() const;
    bool toBool() const;
    std::int32_t toInt() const;
};

} // namespace com
