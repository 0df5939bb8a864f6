/*
 * Keeps a person's LCLIENT row in step with the current row of a CLIENT or DEPEND dataset.
 * UpdateLinearClient shows database errors raised by the two-argument MirrorLinearClient, which
 * opens the table and passes it to the three-argument one, where the row is changed.
 */
#include "clients/linearclient.h"

#include <QStringList>

#include "fieldnames/clientdata.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/messages.h"
#include "shell/core/linearclientmap.h"

void MirrorLinearClient(db::DataSet &source, int mode)
{
    db::Table mirror(source.database(), QStringLiteral("LCLIENT"));
    mirror.setIndexName(QStringLiteral("idxPrimaryKey"));
    mirror.open();
    MirrorLinearClient(source, mode, mirror);
}

void MirrorLinearClient(db::DataSet &source, int mode, db::Table &mirror)
{
    const QVariant clientId = source.field(CLIENT::ClientID).value();
    const int dependentId = source.field(CLIENT::DependentID).asInteger();
    // A hit also positions the table, so remove() and edit() act on that row.
    const bool found = mirror.findKey({clientId, dependentId});
    switch (mode) {
    case lcDelete:
        if (found)
            mirror.remove();
        return;
    case lcUpdate:
        if (!found)
            return; // the rebuild restores a missing mirror row
        mirror.edit();
        break;
    default:
        mirror.insert();
        break;
    }
    // A DependentID above 0 selects the mapping for dependents, 0 the one for clients.
    const LinearClientMapping &mapping = LinearClientMappingFor(dependentId > 0);
    for (const QString &name : mapping.copied) {
        const db::Field from = source.findField(name);
        if (from.isValid())
            mirror.field(name).setValue(from.value());
    }
    // Written after the copied columns, so a fixed value wins where both name the same one.
    for (auto it = mapping.fixed.cbegin(); it != mapping.fixed.cend(); ++it)
        mirror.field(it.key()).setValue(it.value());
    mirror.post();
}

void UpdateLinearClient(db::DataSet &source, int mode)
{
    try {
        MirrorLinearClient(source, mode);
    } catch (const db::Error &e) {
        ui::showError(e.message() + QLatin1Char('\r') + QLatin1String(LinearClientUpdateHint));
    }
}
