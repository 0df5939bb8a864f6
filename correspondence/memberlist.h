#pragma once

// The members of a household as a list box shows them, for windows that let the user pick the
// persons to write to: the client, then each dependent in search-name order. Each item carries
// the person's key.
//
//   FillMemberList(MemberList, ctx.dbPELK, clientId, 0);
//   for (QListWidgetItem *item : MemberList->selectedItems())
//       print(memberKeyOf(item));

#include <QList>

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace db {
class Database;
}

struct MemberKey
{
    int ClientID = 0;
    qint16 DependentID = 0;
    friend bool operator==(const MemberKey &, const MemberKey &) = default;
};

// Appends the person (`clientId`, `dependentId`) and every dependent of `clientId`, read from
// LCLIENT of `clientData`. An item that cannot be made is reported and left out; the others are
// added. Database errors reach the caller.
void FillMemberList(QListWidget *list, db::Database &clientData, int clientId, int dependentId);

MemberKey memberKeyOf(const QListWidgetItem *item);

// The selected items of `list` in the order the list shows them.
QList<QListWidgetItem *> selectedInListOrder(const QListWidget *list);
