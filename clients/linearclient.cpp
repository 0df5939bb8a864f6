#include "clients/linearclient.h"

#include <QStringList>

#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/ui/messages.h"
#include "shell/schema/catalogue.h"

namespace {

const QString Relationship = QStringLiteral("Relationship");
const QString Profile = QStringLiteral("Profile");
const QString PrintAltAddress = QStringLiteral("PrintAltAddress");

// The LCLIENT columns a person row gives its mirror: all of them, except that a client has no
// relationship or profile and a dependent no alternate-address flag.
QStringList mirroredColumns(bool dependent)
{
    QStringList out;
    for (const db::ColumnDef &c : schema::findTable(schema::DatabaseId::ClientData, QStringLiteral("LCLIENT"))->columns) {
        if (!dependent && (c.name == Relationship || c.name == Profile))
            continue;
        if (dependent && c.name == PrintAltAddress)
            continue;
        out << c.name;
    }
    return out;
}

} // namespace

void MirrorLinearClient(db::DataSet &source, int mode)
{
    const QVariant clientId = source.field(QStringLiteral("ClientID")).value();
    const int dependentId = source.field(QStringLiteral("DependentID")).asInteger();

    db::Table mirror(source.database(), QStringLiteral("LCLIENT"));
    mirror.setIndexName(QStringLiteral("idxPrimaryKey"));
    mirror.open();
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
        // A dependent's mirror row says plainly that it prints no alternate address.
        if (dependentId > 0)
            mirror.field(PrintAltAddress).setBoolean(false);
        break;
    }
    for (const QString &name : mirroredColumns(dependentId > 0)) {
        const db::Field from = source.findField(name);
        if (from.isValid())
            mirror.field(name).setValue(from.value());
    }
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
