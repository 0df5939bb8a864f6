/*
 * Builds a client-data file in a temporary folder and gives tests the means to fill and compare
 * it. Construction lays out the tables, after which the add helpers post rows through db::Table
 * while the reading helpers run SQL on the same connection. Adding a person also writes the
 * LCLIENT mirror; adding other rows does not, and filling the tables for a key does not create the
 * person. A test that needs both therefore adds the person separately. Text snapshots and the
 * mirror check then show what an operation changed.
 */
#include "clients/tests/clientdata.h"

#include <gtest/gtest.h>

#include "clients/linearclient.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "shell/schema/catalogue.h"

namespace clienttest {

// Relies on the order of the members: the folder comes first because the registry and the context
// take their paths from it, and m_db is a reference into the context, so it can't outlive m_ctx.
ClientData::ClientData()
{
    m_ctx.setRegistry(&m_registry);
    m_file = m_dir.file(QStringLiteral("clients.abs"));
    m_db.create(m_file, 4096);
    db::Transaction tx(m_db); // one write of the file for all tables: the tests make many files
    for (const db::TableDef &t : schema::tables(schema::DatabaseId::ClientData))
        m_db.createTable(t);
    // Runs after the tables exist, and before the commit so that the counter is part of the same
    // single write.
    m_db.execute(schema::clientIdSeedSql());
    tx.commit();
}

// The key chooses the table: 7-0 goes to CLIENT, 7-2 to DEPEND. Columns in `more` are set after
// the derived ones, so a test can replace a computed SearchName or NameMetaCode by naming it
// there.
void ClientData::addPerson(PersonKey key, const QString &last, const QString &first, const QVariantMap &more)
{
    db::Table t(m_db, key.isClient() ? QStringLiteral("CLIENT") : QStringLiteral("DEPEND"));
    t.open();
    t.insert();
    t.field("ClientID").setInteger(key.ClientID);
    t.field("DependentID").setInteger(key.DependentID);
    t.field("LastName").setString(last);
    t.field("FirstName").setString(first);
    t.field("NameMetaCode").setString(SoundexCode(last));
    // The separators stay when a part is missing: "Jones", "Ted" and no MI give "Jones Ted " with
    // a space at the end.
    t.field("SearchName").setString(last + ' ' + first + ' ' + more.value("MI").toString());
    for (auto it = more.begin(); it != more.end(); ++it)
        t.field(it.key()).setValue(it.value());
    // Comes after the loop, so the code computed from Company wins over a CompanyMetaCode passed
    // in `more`.
    if (more.contains("Company"))
        t.field("CompanyMetaCode").setString(SoundexCode(more.value("Company").toString()));
    t.post();
    // Follows the post because the mirror is made from the table's own row, with the columns from
    // `more` already in it.
    MirrorLinearClient(t, lcInsert);
}

// Sets just the named columns and derives nothing. A person row added this way gets no LCLIENT row
// from this helper; use addPerson for that.
void ClientData::addRow(const QString &table, const QVariantMap &values)
{
    db::Table t(m_db, table);
    t.open();
    t.insert();
    for (auto it = values.begin(); it != values.end(); ++it)
        t.field(it.key()).setValue(it.value());
    t.post();
}

void ClientData::addEverything(PersonKey key, const QString &number, int sequence)
{
    const QVariantMap person{{"ClientID", key.ClientID}, {"DependentID", key.DependentID}};
    // Copies the person's key columns and lays `extra` over them; on a shared column name the
    // value from `extra` wins. `person` itself stays unchanged for the next call.
    auto with = [&](QVariantMap extra) {
        QVariantMap v = person;
        v.insert(extra);
        return v;
    };
    // Keys of their own for rows keyed by account number and dates.
    const QDateTime entered(QDate(2020, 3, 1), QTime(key.DependentID, key.ClientID % 60));
    const QVariantMap product = with({{"SequenceNo", sequence}, {"Number", number}});
    for (const char *t : {"POLICY", "ANNUITY", "STOCK", "VANN", "VLIFE", "OASSETS", "AGENTAPP"})
        addRow(t, product);
    for (const char *t : {"PCOMM", "ACOMM", "SCOMM"})
        addRow(t, with({{"SequenceNo", sequence}, {"Agent", "Agent " + number}}));
    addRow("AIXALLOC", with({{"SequenceNo", sequence}, {"AllocationName", "S&P " + number}}));
    addRow("ADEPOSIT", with({{"SequenceNo", sequence}, {"DepositDate", QDate(2020, 1, 2)}, {"UniqueID", 1}}));
    addRow("SDEPOSIT", with({{"SequenceNo", sequence}, {"DepositDate", QDate(2020, 1, 3)}, {"UniqueID", 1}}));
    addRow("PCRD", with({{"SequenceNo", sequence}, {"DateRecv", QDate(2020, 2, 1)}, {"DateEntered", QDateTime(QDate(2020, 2, 1), QTime(9, 0))}, {"Number", number}}));
    // `entered` takes its hour from DependentID and its minute from ClientID: 65-2 gives 02:05.
    // Clients 60 numbers apart share a minute, and a DependentID above 23 would give no valid
    // time.
    addRow("PPAY", with({{"SequenceNo", sequence}, {"Number", number}, {"DateRecv", QDate(2020, 3, 1)}, {"DateEntered", entered}}));
    addRow("UNDERW", with({{"SequenceNo", sequence}, {"FileType", 1}, {"UWType", "MED"}}));
    // The date parts are derived from the key to keep persons with the same number apart: 7-0 gets
    // year 2007 and day 1, 7-2 gets year 2007 and day 3.
    addRow("PRBALHST", with({{"SequenceNo", sequence}, {"FileType", 4}, {"Number", number}, {"CUSIP", "123456789"}, {"FundCode", "F1"}, {"YearNo", 2000 + key.ClientID}, {"MonthNo", 1}, {"DayNo", 1 + key.DependentID}}));
    addRow("CNOTE", with({{"NoteDesc", "Note of " + number}, {"NoteText", "text"}}));
    addRow("CIMAGE", with({{"SequenceNo", sequence}, {"FileType", key.isClient() ? 0 : 1}, {"ImageDesc", "Image " + number}}));
    addRow("ACTIVITY", with({{"ADate", QDate(2021, 5, 5)}, {"Description", "Call " + number}}));
    addRow("FMEMBERS", with({{"LastName", "Member"}, {"FirstName", number.left(15)}}));
    addRow("LETTERQ", with({{"DateToPrint", QDate(2021, 6, 1)}, {"LetterName", "Letter " + number}}));
    addRow("LABELQ", with({{"DateToPrint", QDate(2021, 6, 1)}}));
    addRow("ENVELOPQ", with({{"DateToPrint", QDate(2021, 6, 1)}}));
    // Sub-accounts belong to the account number: a second product with the same number shares them.
    if (count("SELECT count(*) FROM VANNSA WHERE Number = :n", {{"n", number}}) > 0)
        return;
    // These four tables are filled together, so the count in VANNSA above answers for them as a
    // group. The rows carry no person key. Person-keyed rows must be added above that early
    // return, or a repeated number would skip them.
    for (const char *t : {"VANNSA", "VLIFESA"})
        addRow(t, {{"Number", number}, {"CUSIP", "123456789"}, {"FundCode", "F1"}});
    for (const char *t : {"VANNTX", "VLIFETX"})
        addRow(t, {{"Number", number}, {"CUSIP", "123456789"}, {"FundCode", "F1"}, {"TxDate", QDate(2020, 1, 1)}, {"Amount", 100}});
}

// A result that is NULL or not a number comes back as 0, the same as a count of no rows.
qint64 ClientData::count(const QString &sql, const QVariantMap &params)
{
    return m_db.scalar(sql, params).toLongLong();
}

// SQL can't bind a table name, so it is put into the text, unquoted; it must be a plain name of a
// table with both key columns.
qint64 ClientData::rowsOf(const QString &table, PersonKey key)
{
    return count(QStringLiteral("SELECT count(*) FROM %1 WHERE ClientID = :c AND DependentID = :d").arg(table),
                 {{"c", key.ClientID}, {"d", key.DependentID}});
}

// Rows are read in rowid order so that an untouched file gives an equal list each time. A row with
// the values 3, 0 and Jones in table T becomes "T: 3|0|Jones"; an empty table adds no line.
QStringList ClientData::snapshot()
{
    QStringList out;
    for (const QString &table : m_db.tableNames()) {
        db::Query q(m_db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::quoteIdentifier(table)));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList values;
            for (int i = 0; i < q.fieldCount(); ++i)
                values << q.field(i).storedValue().toString();
            out << table + ": " + values.join('|');
        }
    }
    return out;
}

// Checks both directions. First, a person row needs an LCLIENT row equal in the columns the two
// tables share; then an LCLIENT row needs a person with its key. A row whose contents differ is
// reported by the first check alone, since the second compares keys.
QStringList ClientData::mirrorDifferences()
{
    QStringList out;
    const db::TableDef *lclient = schema::findTable(schema::DatabaseId::ClientData, "LCLIENT");
    for (const QString &table : {QStringLiteral("CLIENT"), QStringLiteral("DEPEND")}) {
        const db::TableDef *def = schema::findTable(schema::DatabaseId::ClientData, table);
        QStringList same;
        // Builds terms such as "p.LastName IS l.LastName". IS counts two NULLs as equal; with = a
        // person with an unfilled column would never match and would be reported. Columns that
        // LCLIENT lacks are left out of the comparison.
        for (const db::ColumnDef &c : def->columns)
            if (lclient->column(c.name))
                same << QStringLiteral("p.%1 IS l.%1").arg(c.name);
        db::Query q(m_db, QStringLiteral("SELECT p.ClientID, p.DependentID FROM %1 p WHERE NOT EXISTS "
                                         "(SELECT 1 FROM LCLIENT l WHERE %2)")
                              .arg(table, same.join(" AND ")));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1 %2-%3").arg(table, q.field(0).asString(), q.field(1).asString());
    }
    // DependentID decides which table must account for the row: 3-0 needs client 3, while 3-2
    // needs the DEPEND row 3-2 and is not excused by client 3.
    db::Query orphans(m_db, "SELECT ClientID, DependentID FROM LCLIENT l WHERE NOT EXISTS "
                            "(SELECT 1 FROM CLIENT c WHERE c.ClientID = l.ClientID AND l.DependentID = 0) AND NOT EXISTS "
                            "(SELECT 1 FROM DEPEND d WHERE d.ClientID = l.ClientID AND d.DependentID = l.DependentID)");
    orphans.open();
    for (orphans.first(); !orphans.eof(); orphans.next())
        out << QStringLiteral("LCLIENT %1-%2").arg(orphans.field(0).asString(), orphans.field(1).asString());
    return out;
}

} // namespace clienttest
