#pragma once

// How a person row of CLIENT or DEPEND becomes its row of the linear client table LCLIENT. The
// row-by-row upkeep and the rebuild of the whole table both take it from here, so the two can
// never disagree about a column.

#include <QStringList>
#include <QVariantMap>

struct LinearClientMapping
{
    // LCLIENT columns that take the value of the person row's column of the same name.
    QStringList copied;
    // LCLIENT columns with a value of their own: a client's row is keyed with DependentID 0
    // whatever its CLIENT row holds there, and a dependent's row prints no alternate address (a
    // dependent has no such column).
    QVariantMap fixed;
};

// For a DEPEND row (`dependent`) or a CLIENT row. A client has no Relationship or Profile: its
// LCLIENT row leaves them empty.
const LinearClientMapping &LinearClientMappingFor(bool dependent);
