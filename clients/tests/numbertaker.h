#pragma once

// The work of one user taking client numbers, shared by the tests, their helper program and the
// benchmark. The numbers are kept in memory and compared at the end, so that the only writes to
// the file are those of GetNextClientID itself.

#include <QList>
#include <QString>

#include "clients/personkeys.h"
#include "platform/db/database.h"
#include "platform/db/table.h"

namespace clienttest {

inline QList<int> takeClientNumbers(const QString &file, int count)
{
    db::Database d;
    d.open(file);
    QList<int> taken;
    taken.reserve(count);
    for (int i = 0; i < count; ++i)
        taken << GetNextClientID(d);
    return taken;
}

// The work of one user adding `count` dependents to client `clientId`, each posted as the
// dependent editor posts a new one; returns the numbers they got.
inline QList<int> addDependents(const QString &file, int clientId, int count)
{
    db::Database d;
    d.open(file);
    db::Table depend(d, QStringLiteral("DEPEND"));
    depend.open();
    QList<int> taken;
    for (int i = 0; i < count; ++i) {
        depend.insert();
        depend.field(QStringLiteral("ClientID")).setInteger(clientId);
        depend.field(QStringLiteral("LastName")).setString(QStringLiteral("Added %1").arg(i));
        taken << PostNewDependent(depend);
    }
    return taken;
}

} // namespace clienttest
