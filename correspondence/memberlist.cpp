/*
 * Turns LCLIENT rows into list box items and items back into person keys. Filling runs two
 * queries, first for the person asked for and then for the household's dependents, and both hand
 * their current row to one helper that makes the text and stores the two key numbers under item
 * roles. The key is later read from those roles alone, so an item without them yields 0 and 0.
 */
#include "correspondence/memberlist.h"

#include <exception>

#include <QApplication>
#include <QListWidget>

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"

namespace {

constexpr int ClientIdRole = Qt::UserRole;
constexpr int DependentIdRole = Qt::UserRole + 1;

const QString MemberColumns = QStringLiteral("SELECT ClientID, DependentID, LastName, FirstName, MI, Company, SearchName FROM LCLIENT ");

void addMember(QListWidget *list, db::Query &q)
{
    try {
        // The company stands in whenever the last name is empty, even if there is a first name.
        const QString last = q.field(LCLIENT::LastName).asString();
        // A person without a middle initial keeps the blank before it, as the list always showed.
        const QString text = last.isEmpty() ? q.field(LCLIENT::Company).asString()
                                            : QStringLiteral("%1, %2 %3").arg(last, q.field(LCLIENT::FirstName).asString(),
                                                                               q.field(LCLIENT::MI).asString());
        auto *item = new QListWidgetItem(text);
        item->setData(ClientIdRole, q.field(LCLIENT::ClientID).asInteger());
        item->setData(DependentIdRole, q.field(LCLIENT::DependentID).asInteger());
        list->addItem(item);
    } catch (const std::exception &) {
        ui::showError(QStringLiteral("Error Allocating Memory"), list);
    }
}

} // namespace

void FillMemberList(QListWidget *list, db::Database &clientData, int clientId, int dependentId)
{
    db::Query person(clientData, MemberColumns + QStringLiteral("WHERE ClientID = :ClientID AND DependentID = :DependentID"));
    person.setParams({{QStringLiteral("ClientID"), clientId}, {QStringLiteral("DependentID"), dependentId}});
    person.open();
    if (!person.isEmpty())
        addMember(list, person);

    // DependentID > 0 keeps the client's own row, number 0, out of this query, so it is not listed
    // twice when dependentId is 0.
    db::Query household(clientData, MemberColumns + QStringLiteral("WHERE ClientID = :ClientID AND DependentID > 0 ORDER BY SearchName"));
    household.setParam(QStringLiteral("ClientID"), clientId);
    household.open();
    for (household.first(); !household.eof(); household.next()) {
        addMember(list, household);
        // Pending events run between items, so the list must stay alive until the loop ends.
        QApplication::processEvents();
    }
}

MemberKey memberKeyOf(const QListWidgetItem *item)
{
    return {item->data(ClientIdRole).toInt(), qint16(item->data(DependentIdRole).toInt())};
}

QList<QListWidgetItem *> selectedInListOrder(const QListWidget *list)
{
    // QListWidget::selectedItems promises no particular order, hence the walk over the rows.
    QList<QListWidgetItem *> items;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            items << list->item(i);
    return items;
}
