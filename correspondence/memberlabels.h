#pragma once

// The labels of chosen household members: `copies` labels of each member in turn, in the order
// given, each with the member's address lines.

#include <QList>

#include "correspondence/memberlist.h"
#include "platform/report/labels.h"

namespace db {
class Table;
}

// A label printer over `members`; `persons` (LCLIENT, open) gives the address lines. No copies or
// no members: no labels.
report::LabelPrinter memberLabelPrinter(db::Table &persons, const QList<MemberKey> &members, int copies);
