#include "shell/core/lookuplists.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/fieldtype.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"
#include "shell/core/utils.h"

namespace {

QList<LookupColumnRef> columnIn(const QStringList &tables, const QString &column)
{
    QList<LookupColumnRef> out;
    for (const QString &t : tables)
        out.append({t, column});
    return out;
}

const QList<LookupList> &lists()
{
    static const QList<LookupList> all = [] {
        const QStringList fiveProducts = {"POLICY", "ANNUITY", "STOCK", "VANN", "VLIFE"};
        const QStringList productTypes = {"POLICY", "ANNUITY", "STOCK", "VANN", "VANNSA", "VLIFE", "VLIFESA"};
        const QStringList splits = {"PCOMM", "ACOMM", "SCOMM"};
        const QStringList classes = {"ANNUITY", "STOCK", "VANNSA", "VLIFESA"};
        QList<LookupList> l;
        l.append({1, "COMPANY", "Name", "Company Names", "Companies", "Company Names", false,
                  columnIn(fiveProducts, "Company"), columnIn(fiveProducts, "Company")});
        l.append({2, "PTYPE", "Name", "Product Types", "Product Types", "Product Types", false,
                  columnIn(productTypes, "ProductType"), columnIn(productTypes, "ProductType")});
        // A client or dependent may name an agent who is no longer on the list: a rename follows
        // them, but they do not keep the agent from being deleted.
        l.append({3, "COMAGENT", "Name", "Agent Names", "Agents", "Agent Names", false,
                  columnIn(splits, "Agent") + columnIn(fiveProducts + QStringList{"CLIENT", "DEPEND"}, "AgentName"),
                  columnIn(fiveProducts, "AgentName") + columnIn(splits, "Agent")});
        l.append({4, "ICLASS", "Name", "Investment Class Descriptions", "Investment Classes", "Investment Classes",
                  false, columnIn(classes, "IClass"), columnIn(classes, "IClass")});
        // Stored tags keep their text when the list entry is renamed.
        l.append({9, "TAGS", "Name", "Tags", "Tags", {}, true, {}, {}});
        l.append({10, "ADESCR", "Description", "Activity Descriptions", "Activity Descriptions", {}, false, {}, {}});
        l.append({11, "AIXDESC", "Description", "Allocation Descriptions", {}, {}, false, {},
                  {{"AIXALLOC", "AllocationName"}}});
        return l;
    }();
    return all;
}

// The text as the column stores it: cut to the column's width, as every other write of the
// program cuts it.
QVariant storedText(const QString &table, const QString &column, const QString &text)
{
    const db::TableDef *def = schema::findTable(schema::DatabaseId::ClientData, table);
    const db::ColumnDef *col = def ? def->column(column) : nullptr;
    if (!col)
        throw db::Error(QStringLiteral("The column %1.%2 is not known").arg(table, column));
    return db::toStorage(db::fieldDefOf(col->name, col->type), text);
}

} // namespace

const LookupList *FindLookupList(int tag)
{
    for (const LookupList &l : lists())
        if (l.tag == tag)
            return &l;
    return nullptr;
}

bool RenameLookupEntry(db::Database &db, const LookupList &list, const QString &oldText, const QString &newText)
{
    db::Transaction tx(db);
    // The using rows hold the text as typed into their own fields, never with blanks around it.
    const QString trimmedOld = TrimStr(oldText);
    for (const LookupColumnRef &ref : list.renameInto) {
        db.execute(QStringLiteral("UPDATE %1 SET %2 = :New WHERE %2 = :Old")
                       .arg(db::quoteIdentifier(ref.table), db::quoteIdentifier(ref.column)),
                   {{QStringLiteral("New"), storedText(ref.table, ref.column, newText)},
                    {QStringLiteral("Old"), trimmedOld}});
    }
    bool entryRenamed = true;
    {
        // The entry's own rename may meet an entry that already has the new text; the using rows
        // then keep their new text (two entries become one in use) and the old entry stays.
        db::Transaction entry(db);
        try {
            db.execute(QStringLiteral("UPDATE %1 SET %2 = :New WHERE %2 = :Old")
                           .arg(db::quoteIdentifier(list.table), db::quoteIdentifier(list.column)),
                       {{QStringLiteral("New"), storedText(list.table, list.column, newText)},
                        {QStringLiteral("Old"), oldText}});
            entry.commit();
        } catch (const db::DuplicateKeyError &) {
            entry.rollback();
            entryRenamed = false;
        }
    }
    tx.commit();
    return entryRenamed;
}

QStringList LookupEntryUses(db::Database &db, const LookupList &list, const QString &text)
{
    QStringList uses;
    for (const LookupColumnRef &ref : list.usedIn) {
        const QVariant found = db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :Text LIMIT 1")
                                             .arg(db::quoteIdentifier(ref.table), db::quoteIdentifier(ref.column)),
                                         {{QStringLiteral("Text"), text}});
        if (!found.isNull())
            uses << ref.table + QLatin1Char('.') + ref.column;
    }
    return uses;
}
