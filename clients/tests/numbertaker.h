#pragma once

// The work of one user taking client numbers, shared by the tests, their helper program and the
// benchmark. The numbers are kept in memory and compared at the end, so that the only writes to
// the file are those of GetNextClientID itself.

#include <QList>
#include <QString>

#include "clients/personkeys.h"
#include "platform/db/database.h"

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

} // namespace clienttest
