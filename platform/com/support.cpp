/*
 * Reads a variant as text, boolean or integer by converting it into a temporary that clears
 * itself, leaving the variant itself unchanged.
 */
#include "platform/com/support.h"

namespace com {

QString Variant::toText() const
{
    Variant v;
    return SUCCEEDED(VariantChangeType(&v, this, 0, VT_BSTR)) ? fromBstr(v.bstrVal) : QString();
}

bool Variant::toBool() const
{
    Variant v;
    return SUCCEEDED(VariantChangeType(&v, this, 0, VT_BOOL)) && v.boolVal != VARIANT_FALSE;
}

std::int32_t Variant::toInt() const
{
    Variant v;
    return SUCCEEDED(VariantChangeType(&v, this, 0, VT_I4)) ? v.lVal : 0;
}

} // namespace com
