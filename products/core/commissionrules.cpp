/*
 * Holds the fixed facts of the three commission families and the helpers that work on their
 * datasets. Lookups by kind or tag search one shared table; the column helpers go by field
 * definitions, so they need no list of columns per family.
 */
#include "products/core/commissionrules.h"

#include <array>

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"

namespace products {

namespace {

const std::array<CommissionFamily, 3> &families()
{
    static const std::array<CommissionFamily, 3> all = {{
        {ProductKind::Policy, 1, QStringLiteral("PCOMM"), QStringLiteral("PCOMML"),
         QStringLiteral("Policy Commission List"), QStringLiteral("Policy Commission Information")},
        {ProductKind::Annuity, 2, QStringLiteral("ACOMM"), QStringLiteral("ACOMML"),
         QStringLiteral("Annuity Commission List"), QStringLiteral("Annuity Commission Information")},
        {ProductKind::Stock, 3, QStringLiteral("SCOMM"), QStringLiteral("SCOMML"),
         QStringLiteral("Stock/Fund Commission List"), QStringLiteral("Stock/Fund Commission Information")},
    }};
    return all;
}

} // namespace

// The pointer leads into a static table, so it stays valid and must not be deleted. A kind without
// a family gives null, as does an unknown tag below.
const CommissionFamily *commissionFamily(ProductKind kind)
{
    for (const CommissionFamily &f : families())
        if (f.kind == kind)
            return &f;
    return nullptr;
}

const CommissionFamily *commissionFamilyOfTag(int tag)
{
    for (const CommissionFamily &f : families())
        if (f.tag == tag)
            return &f;
    return nullptr;
}

void LimitCommissionPercents(db::DataSet &ds)
{
    // The flat commission is money, the only other number column of a split.
    for (const db::FieldDef &def : ds.fieldDefs())
        if (def.type == db::FieldType::Float)
            ds.setFieldRange(def.name, LowestPercent, HighestPercent);
}

QStringList TemplateColumns(const db::DataSet &library)
{
    // Keeps the library's column order and leaves out only the description, whatever its letter
    // case.
    QStringList out;
    for (const db::FieldDef &def : library.fieldDefs())
        if (def.name.compare(PCOMML::Description, Qt::CaseInsensitive) != 0)
            out << def.name;
    return out;
}

void CopyColumns(db::DataSet &from, db::DataSet &to, const QStringList &columns)
{
    // Matches columns by name, so their order in the two datasets may differ. Neither dataset is
    // moved or posted here.
    for (const QString &name : columns)
        to.field(name).setValue(from.field(name).value());
}

} // namespace products
