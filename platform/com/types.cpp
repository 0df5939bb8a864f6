/*
 * Builds and reads the values that cross the component boundary: braced identity texts,
 * length-prefixed strings and variants. The string functions rest on one block layout, in which
 * the pointer handed out lies just past a 32-bit byte count, so allocation, length and freeing
 * must agree on it. The variant functions build on these: clearing frees by type tag, copying
 * duplicates what the tag says is owned, and conversion borrows a dereferenced view of the source,
 * builds a fresh result and only then replaces the destination.
 */
#include "platform/com/types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/interfaces.h"

namespace com {

// Each arg() call fills the lowest-numbered placeholder left, so the calls must stay in field
// order. The widths pad with zeros: a Data2 of 0x1F gives "001F".
QString guidToString(const GUID &g)
{
    return QStringLiteral("{%1-%2-%3-%4%5-%6%7%8%9%10%11}")
        .arg(g.Data1, 8, 16, QChar('0'))
        .arg(g.Data2, 4, 16, QChar('0'))
        .arg(g.Data3, 4, 16, QChar('0'))
        .arg(g.Data4[0], 2, 16, QChar('0'))
        .arg(g.Data4[1], 2, 16, QChar('0'))
        .arg(g.Data4[2], 2, 16, QChar('0'))
        .arg(g.Data4[3], 2, 16, QChar('0'))
        .arg(g.Data4[4], 2, 16, QChar('0'))
        .arg(g.Data4[5], 2, 16, QChar('0'))
        .arg(g.Data4[6], 2, 16, QChar('0'))
        .arg(g.Data4[7], 2, 16, QChar('0'))
        .toUpper();
}

bool guidFromString(const QString &text, GUID *guid)
{
    // {8-4-4-4-12}
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return false;
    // With the brace at 0, the groups start at 1, 10, 15, 20 and 25, which leaves the dashes at 9,
    // 14, 19 and 24.
    for (int i : {9, 14, 19, 24})
        if (text[i] != u'-')
            return false;
    bool ok = true;
    // A bad character counts as zero and clears `ok`, which stays cleared over later calls, so one
    // test after the last group covers the whole text.
    auto hex = [&](int from, int count) -> quint64 {
        quint64 v = 0;
        for (QChar c : QStringView(text).mid(from, count)) {
            const int digit = c.isDigit() ? c.unicode() - '0'
                : (c.toLower() >= u'a' && c.toLower() <= u'f') ? c.toLower().unicode() - 'a' + 10
                                                                 : -1;
            ok = ok && digit >= 0;
            v = v * 16 + quint64(std::max(digit, 0));
        }
        return v;
    };
    GUID g{};
    g.Data1 = std::uint32_t(hex(1, 8));
    g.Data2 = std::uint16_t(hex(10, 4));
    g.Data3 = std::uint16_t(hex(15, 4));
    g.Data4[0] = std::uint8_t(hex(20, 2));
    g.Data4[1] = std::uint8_t(hex(22, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = std::uint8_t(hex(25 + 2 * i, 2));
    if (!ok)
        return false;
    *guid = g;
    return true;
}

// Layout of an automation string: a 32-bit byte count, the UTF-16 text, a terminating zero.
BSTR SysAllocStringLen(const OLECHAR *text, UINT length)
{
    // For "abc" this takes 4 + (3 + 1) * 2 = 12 bytes: a count of 6, three characters and the
    // zero. The caller gets the address 4 bytes in.
    auto *block = static_cast<char *>(std::malloc(sizeof(std::uint32_t) + (std::size_t(length) + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const std::uint32_t bytes = length * sizeof(OLECHAR);
    std::memcpy(block, &bytes, sizeof bytes);
    auto *chars = reinterpret_cast<OLECHAR *>(block + sizeof(std::uint32_t));
    // Without a source text the caller gets a zeroed buffer of that length to fill in.
    if (text)
        std::memcpy(chars, text, length * sizeof(OLECHAR));
    else
        std::memset(chars, 0, length * sizeof(OLECHAR));
    chars[length] = 0;
    return chars;
}

// Measures up to the first zero, so a text with zeros inside needs SysAllocStringLen. Null stays
// null and does not become an empty string.
BSTR SysAllocString(const OLECHAR *text)
{
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

// Steps back over the count to the address malloc gave, so only pointers from the allocators above
// fit here. Null is ignored.
void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char *>(text) - sizeof(std::uint32_t));
}

// Reads the count instead of looking for a zero, so embedded zeros are included. The stored figure
// is in bytes: 6 gives 3 characters.
UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char *>(text) - sizeof(std::uint32_t), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

BSTR toBstr(const QString &text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.utf16()), UINT(text.size()));
}

// The parameter type admits any character pointer, but the length comes from the prefix, so `text`
// must be an automation string and not a plain literal.
QString fromBstr(const OLECHAR *text)
{
    if (!text)
        return {};
    return QString::fromUtf16(text, SysStringLen(const_cast<BSTR>(text)));
}

// Overwrites without freeing, so it suits raw memory or a variant whose content was released or
// handed on.
void VariantInit(VARIANT *v)
{
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT *v)
{
    if (!v)
        return E_INVALIDARG;
    // A by-reference variant points at storage owned elsewhere, so nothing is freed for it.
    if (!(v->vt & VT_BYREF)) {
        switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (v->punkVal)
                v->punkVal->Release();
            break;
        default:
            break;
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *dest, const VARIANT *src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // Clearing `dest` would free the very string about to be copied.
    if (dest == src)
        return S_OK;
    VariantClear(dest);
    *dest = *src;
    // The plain assignment shares the source's pointers. An owned string is now duplicated and an
    // interface gets one more reference; a by-reference variant goes on pointing at the same
    // storage.
    if (!(src->vt & VT_BYREF)) {
        if (src->vt == VT_BSTR && src->bstrVal) {
            dest->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!dest->bstrVal) {
                VariantInit(dest);
                return E_OUTOFMEMORY;
            }
        } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    return S_OK;
}

namespace {

// The value of `src` with one level of reference taken away.
bool derefOnce(const VARIANT *src, VARIANT *plain)
{
    // `plain` only borrows: a string or interface in it still belongs to `src`, so it must not be
    // cleared.
    VariantInit(plain);
    if (!(src->vt & VT_BYREF)) {
        *plain = *src;
        return true;
    }
    if (!src->byref)
        return false;
    switch (src->vt & ~VT_BYREF) {
    case VT_I4: plain->vt = VT_I4; plain->lVal = *src->plVal; return true;
    case VT_BOOL: plain->vt = VT_BOOL; plain->boolVal = *src->pboolVal; return true;
    case VT_BSTR: plain->vt = VT_BSTR; plain->bstrVal = *src->pbstrVal; return true;
    // A referenced variant is followed to its content unless it is itself a reference, which
    // limits the recursion to one step.
    case VT_VARIANT: return !(src->pvarVal->vt & VT_BYREF) && derefOnce(src->pvarVal, plain);
    default: return false;
    }
}

bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok)
        *value = v;
    return ok;
}

} // namespace

// Every error return comes before `dest` is touched, so a failed conversion leaves it as it was.
HRESULT VariantChangeType(VARIANT *dest, const VARIANT *src, std::uint16_t, VARTYPE vt)
{
    if (!dest || !src)
        return E_INVALIDARG;
    VARIANT value;
    if (!derefOnce(src, &value))
        return DISP_E_TYPEMISMATCH;

    VARIANT out;
    VariantInit(&out);
    out.vt = vt;
    switch (vt) {
    case VT_BSTR: {
        QString text;
        switch (value.vt) {
        case VT_EMPTY: break;
        case VT_BSTR: text = fromBstr(value.bstrVal); break;
        case VT_I2: text = QString::number(value.iVal); break;
        case VT_I4:
        case VT_INT: text = QString::number(value.lVal); break;
        case VT_UI4: text = QString::number(value.ulVal); break;
        // Fifteen significant digits hide binary residue: 0.1 + 0.2 gives "0.3".
        case VT_R8: text = QString::number(value.dblVal, 'g', 15); break;
        case VT_BOOL: text = value.boolVal ? QStringLiteral("-1") : QStringLiteral("0"); break;
        default: return DISP_E_TYPEMISMATCH;
        }
        out.bstrVal = toBstr(text);
        break;
    }
    case VT_BOOL: {
        bool b = false;
        switch (value.vt) {
        case VT_EMPTY: break;
        case VT_BOOL: b = value.boolVal != 0; break;
        case VT_I2: b = value.iVal != 0; break;
        case VT_I4:
        case VT_INT: b = value.lVal != 0; break;
        case VT_UI4: b = value.ulVal != 0; break;
        case VT_R8: b = value.dblVal != 0; break;
        // A number in the text is not rounded first, so "0.5" is true.
        case VT_BSTR: {
            const QString text = fromBstr(value.bstrVal).trimmed();
            double n = 0;
            if (text.compare(u"True", Qt::CaseInsensitive) == 0 || text.compare(u"#TRUE#", Qt::CaseInsensitive) == 0)
                b = true;
            else if (text.compare(u"False", Qt::CaseInsensitive) == 0 || text.compare(u"#FALSE#", Qt::CaseInsensitive) == 0)
                b = false;
            else if (readNumber(text, &n))
                b = n != 0;
            else
                return DISP_E_TYPEMISMATCH;
            break;
        }
        default: return DISP_E_TYPEMISMATCH;
        }
        out.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case VT_I4: {
        double n = 0;
        switch (value.vt) {
        case VT_EMPTY: break;
        // VARIANT_TRUE is -1, so true becomes -1 and not 1.
        case VT_BOOL: n = value.boolVal; break;
        case VT_I2: n = value.iVal; break;
        case VT_I4:
        case VT_INT: n = value.lVal; break;
        case VT_UI4: n = value.ulVal; break;
        case VT_R8: n = value.dblVal; break;
        case VT_BSTR:
            if (!readNumber(fromBstr(value.bstrVal), &n))
                return DISP_E_TYPEMISMATCH;
            break;
        default: return DISP_E_TYPEMISMATCH;
        }
        n = std::nearbyint(n); // rounds halves to even, as automation does
        // The range is tested after rounding: 2147483647.4 becomes 2147483647 and fits,
        // 2147483647.5 becomes 2147483648 and overflows. The negated form also turns away NaN, for
        // which both comparisons are false.
        if (!(n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()))
            return DISP_E_OVERFLOW;
        out.lVal = std::int32_t(n);
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    // `src` may be `dest`: its value was read above, so clearing now loses nothing needed.
    VariantClear(dest);
    *dest = out;
    return S_OK;
}

} // namespace com
