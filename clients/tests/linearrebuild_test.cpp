// The whole-table rebuild of LCLIENT and the row-by-row upkeep give the same rows.

#include <gtest/gtest.h>

#include "clients/tests/clientdata.h"
#include "platform/db/query.h"
#include "shell/core/linearclientrebuild.h"
#include "testsupport/support/scriptedmessages.h"

using clienttest::ClientData;

namespace {

// Turns the table into one text per row, such as ClientID=1|DependentID=0|..., so two states can
// be compared as plain lists. Sorting by the key makes the order of insertion irrelevant.
QStringList linearTable(db::Database &db)
{
    QStringList rows;
    db::Query q(db, "SELECT * FROM LCLIENT ORDER BY ClientID, DependentID");
    q.open();
    for (; !q.eof(); q.next()) {
        QStringList values;
        // Null is written as a word, so a null and an empty text give different rows.
        for (int i = 0; i < q.fieldCount(); ++i)
            values << q.fieldDef(i).name + "=" + (q.field(i).isNull() ? "null" : q.field(i).storedValue().toString());
        rows << values.join('|');
    }
    return rows;
}

} // namespace

TEST(RebuildLinearClient, RebuildGivesTheRowsTheUpkeepWrote)
{
    testsupport::ScriptedMessages msgs;
    ClientData data;
    data.addPerson({1, 0}, "Smith", "John",
                   {{"Company", "Acme"}, {"DOB", QDate(1960, 4, 1)}, {"PrintAltAddress", true}, {"GrossIncome", 1234.5678},
                    {"LastChanged", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))}, {"Tag", "GOLD,VIP"}});
    // The null QDate and, below, the empty first name, the explicit false and the apostrophe in
    // O'Brien are values that two ways of writing a row could easily treat differently.
    data.addPerson({1, 1}, "Smith", "Jane", {{"Relationship", "Spouse"}, {"Profile", "Family"}, {"DOB", QDate()}});
    data.addPerson({2, 0}, "O'Brien", "", {{"PrintAltAddress", false}, {"EnableGroup", true}});
    data.addPerson({2, 3}, "O'Brien", "Pat", {{"Relationship", "Employee"}});
    ASSERT_EQ(data.mirrorDifferences(), QStringList());
    // The snapshot must be taken before the delete, since it is the only record of what the upkeep
    // wrote.
    const QStringList upkeep = linearTable(data.db());

    data.db().execute("DELETE FROM LCLIENT");
    const LinearClientRebuildResult r = RebuildLinearClientTable(data.db());
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(linearTable(data.db()), upkeep);
    EXPECT_EQ(data.mirrorDifferences(), QStringList());
}
