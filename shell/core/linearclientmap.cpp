/*
 * Sorts the LCLIENT columns listed in the schema catalogue into copied and fixed ones, once for
 * clients and once for dependents.
 */
#include "shell/core/linearclientmap.h"

#include "shell/schema/catalogue.h"

namespace {

LinearClientMapping make(bool dependent)
{
    LinearClientMapping m;
    if (dependent)
        m.fixed.insert(QStringLiteral("PrintAltAddress"), false);
    else
        m.fixed.insert(QStringLiteral("DependentID"), 0);
    for (const db::ColumnDef &c : schema::findTable(schema::DatabaseId::ClientData, QStringLiteral("LCLIENT"))->columns) {
        if (!dependent && (c.name == u"Relationship" || c.name == u"Profile"))
            continue;
        // The fixed values must be set before this loop, or their columns would be listed as
        // copied too.
        if (!m.fixed.contains(c.name))
            m.copied << c.name;
    }
    return m;
}

} // namespace

const LinearClientMapping &LinearClientMappingFor(bool dependent)
{
    static const LinearClientMapping client = make(false);
    static const LinearClientMapping dependentRow = make(true);
    return dependent ? dependentRow : client;
}
