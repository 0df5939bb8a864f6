/*
 * Moves a person from one key to another, or deletes a person, across the tables that hold rows
 * under ClientID and DependentID. Both moves take the same path: bare key rows go into the person
 * table and LCLIENT, the person columns are copied and the mirror refreshed, the other tables are
 * re-keyed, and the old person rows go last because the copy still reads from them. The purge
 * follows the list from PurgeSteps, deleting by one condition for the person. Apart from the
 * client number that MoveDependentToClient takes beforehand, the writes sit between a
 * db::Transaction and its commit at the end, so a throw or an early return leaves them
 * uncommitted.
 */
#include "clients/personwork.h"

#include <algorithm>

#include "clients/linearclient.h"
#include "clients/personrules.h"
#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/os/clock.h"

namespace {

const QString ClientID = QStringLiteral("ClientID");
const QString DependentID = QStringLiteral("DependentID");
const QString PrimaryKey = QStringLiteral("idxPrimaryKey");

// Where the bar of a move stands once the person rows are in place, and how far each re-keyed
// table moves it on.
constexpr int MoveBarAfterCopy = 34;
// With all 24 tables the sum is 34 + 24 * 3 = 106, and without FMEMBERS 34 + 23 * 3 = 103;
// Steps::bar caps both at 100.
constexpr int MoveBarPerTable = 3;

// Lets the work report without testing whether the caller set the callbacks. It keeps a reference,
// so the PersonWorkProgress must outlive it.
class Steps
{
public:
    explicit Steps(const PersonWorkProgress &p) : m_p(p) {}

    void status(const QString &text) const
    {
        if (m_p.status)
            m_p.status(text);
    }
    // Caps the position at the maximum, so callers may overshoot: 103 of 100 is reported as 100.
    // The maximum goes along on each call because the work changes scale between phases.
    void bar(int position, int maximum = 100) const
    {
        if (m_p.bar)
            m_p.bar(std::min(position, maximum), maximum);
    }

private:
    const PersonWorkProgress &m_p;
};

// The prefix keeps two keys apart in one statement: "s" gives :sc and :sd, "t" gives :tc and :td,
// and an empty prefix gives plain :c and :d.
QVariantMap keyParams(const QString &prefix, PersonKey key)
{
    return {{prefix + QLatin1Char('c'), key.ClientID}, {prefix + QLatin1Char('d'), key.DependentID}};
}

// Selects the primary key index before opening, because the findKey calls on these tables pass key
// values in that index's order.
void openByKey(db::Table &t)
{
    t.setIndexName(PrimaryKey);
    t.open();
}

// Sets every field of `to`'s current row that `from` also has, the key fields excepted.
void copyPersonColumns(db::DataSet &from, db::DataSet &to)
{
    // Walks the target's fields, so a column that only the source has is ignored and one that only
    // the target has keeps its value.
    for (int i = 0; i < to.fieldCount(); ++i) {
        const QString name = to.fieldDef(i).name;
        // The new row already carries its own key; copying these two would give it the key of the
        // old person.
        if (name == ClientID || name == DependentID)
            continue;
        const db::Field source = from.findField(name);
        if (source.isValid())
            to.field(i).setValue(source.value());
    }
}

// Fills the new person row the cursor of `to` stands on with the person columns of `from` and
// brings its mirror row in step. The person's own row is the source, never its mirror: a mirror
// out of step would carry stale or empty values into the new person. A new client's mirror row is
// a client's (no relationship or profile), and a client made from a dependent prints no
// alternate address.
void fillNewPerson(const Steps &steps, db::DataSet &from, db::Table &to)
{
    // Both cursors must already stand on their rows, and the LCLIENT row for the new key must
    // exist, since the mirror is updated here and not inserted.
    to.edit();
    copyPersonColumns(from, to);
    // DependentID 0 marks the target as a client. This has to follow the copy, which would
    // otherwise bring the dependent's setting back.
    if (to.field(DependentID).asInteger() == 0)
        to.field(CLIENT::PrintAltAddress).setBoolean(false);
    to.post();
    steps.bar(30);
    steps.status(QStringLiteral("Updating LCLIENT Table"));
    MirrorLinearClient(to, lcUpdate);
    steps.bar(MoveBarAfterCopy);
}

// Inserts a row with only the person key into a person table (CLIENT, DEPEND or LCLIENT).
void insertKeyRow(db::Table &t, PersonKey key)
{
    t.insert();
    t.field(ClientID).setInteger(key.ClientID);
    t.field(DependentID).setInteger(key.DependentID);
    t.post();
}

// Gives the rows of exactly one person a new key, both columns in one statement. The table name is
// quoted into the text because a name cannot be a bound parameter; the keys are bound.
void rekey(db::Database &db, const QString &table, PersonKey from, PersonKey to)
{
    QVariantMap params = keyParams(QStringLiteral("s"), from);
    params.insert(keyParams(QStringLiteral("t"), to));
    db.execute(QStringLiteral("UPDATE %1 SET ClientID = :tc, DependentID = :td WHERE ClientID = :sc AND DependentID = :sd")
                   .arg(db::quoteIdentifier(table)),
               params);
}

// Carries the bar on from where fillNewPerson left it, one fixed stride per table whatever its row
// count.
void rekeyAll(db::Database &db, const Steps &steps, bool withFamilyMembers, PersonKey from, PersonKey to)
{
    int position = MoveBarAfterCopy;
    for (const QString &table : PersonRekeyTables(withFamilyMembers)) {
        steps.status(QStringLiteral("Updating %1 Table").arg(table));
        rekey(db, table, from, to);
        position += MoveBarPerTable;
        steps.bar(position);
    }
}

// Matches the exact key, so for a client it removes just the row with DependentID 0. The purge
// needs the wider condition of PurgeScope instead.
void deletePersonRow(db::Database &db, const QString &table, PersonKey key)
{
    db.execute(QStringLiteral("DELETE FROM %1 WHERE ClientID = :c AND DependentID = :d").arg(db::quoteIdentifier(table)),
               keyParams(QString(), key));
}

// --- purge ----------------------------------------------------------------------------------

const QStringList PurgeCommonTables = {
    "CNOTE", "PCOMM", "PPAY", "POLICY", "ACOMM", "ADEPOSIT", "AIXALLOC", "ANNUITY", "SCOMM", "SDEPOSIT",
    "STOCK", "PCRD", "OASSETS", "AGENTAPP", "UNDERW", "PRBALHST", "FMEMBERS", "LETTERQ", "LABELQ", "ENVELOPQ",
};

// A product table whose rows carry the person key and an account number, with two tables tied to
// it by that number alone.
struct VariableProduct
{
    QString product;      // VANN
    QString subAccounts;  // VANNSA
    QString transactions; // VANNTX
    // Serves both as the text shown to the user and as the value PurgePerson compares to recognise
    // the step, so both sides must build it here.
    QString step() const { return QStringList{product, subAccounts, transactions}.join(QStringLiteral(", ")); }
};

const VariableProduct VariableAnnuities{"VANN", "VANNSA", "VANNTX"};
const VariableProduct VariableLife{"VLIFE", "VLIFESA", "VLIFETX"};

// The rows of the person being purged: a client takes all its dependents with it.
struct PurgeScope
{
    PersonKey person;

    // Holds nothing but AND terms, so it can be appended to another condition without parentheses.
    QString where() const
    {
        return person.isClient() ? QStringLiteral("ClientID = :c AND DependentID >= 0")
                                 : QStringLiteral("ClientID = :c AND DependentID = :d");
    }
    // Binds :d for a client too, although a client's condition does not name it.
    QVariantMap params() const { return keyParams(QString(), person); }
};

// Runs one piece of the purge and turns a database error into a PurgeError naming the table being
// worked on. Other exceptions pass through unchanged.
void guarded(const QString &table, const std::function<void()> &work)
{
    try {
        work();
    } catch (const PurgeError &) {
        // PurgeError is itself a db::Error, so it must be caught first or the next handler would
        // wrap it again under this call's table name.
        throw;
    } catch (const db::Error &e) {
        throw PurgeError(table, e.message());
    }
}

void purgeTable(db::Database &db, const QString &table, const PurgeScope &scope)
{
    // The person goes whole: a note the person's agent locked goes with the person too.
    guarded(table, [&] {
        db.executePastFrozenRows(table, QStringLiteral("DELETE FROM %1 WHERE %2").arg(db::quoteIdentifier(table), scope.where()),
                                 scope.params());
    });
}

// Sub-accounts and their transactions carry the account number and nothing of the person, so an
// account number that another person's product also carries keeps its rows: they are that
// product's too.
void purgeVariable(db::Database &db, const VariableProduct &v, const PurgeScope &scope, const Steps &steps,
                   int position, int maximum)
{
    // The order matters: the account numbers are found only through the product rows, so those
    // rows are read first and deleted last.
    const QString product = db::quoteIdentifier(v.product);
    QStringList numbers;
    guarded(v.product, [&] {
        // The numbers are gathered into a list so that the query is finished before any delete
        // starts. Rows with a null Number have nothing to look up, but the final purgeTable still
        // removes them.
        db::Query q(db, QStringLiteral("SELECT DISTINCT Number FROM %1 WHERE %2 AND Number IS NOT NULL ORDER BY Number")
                            .arg(product, scope.where()));
        q.setParams(scope.params());
        q.open();
        for (q.first(); !q.eof(); q.next())
            numbers << q.field(0).asString();
    });
    for (const QString &number : numbers) {
        bool sharedWithOthers = false;
        guarded(v.product, [&] {
            QVariantMap params = scope.params();
            params.insert(QStringLiteral("n"), number);
            // Counts the rows carrying this number for anyone, then those within the purge. With 3
            // rows in all and 2 of them the person's, 3 > 2 keeps the sub-accounts; with 2 and 2
            // they go. For a client, the rows of its dependents count as its own.
            const qint64 all = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Number = :n").arg(product), params)
                                   .toLongLong();
            const qint64 own = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Number = :n AND %2").arg(product, scope.where()),
                                         params)
                                   .toLongLong();
            sharedWithOthers = all > own;
        });
        // Skips just the sub-accounts and transactions; the person's own product row is still
        // deleted below.
        if (sharedWithOthers)
            continue;
        for (const QString &table : {v.subAccounts, v.transactions}) {
            guarded(table, [&] {
                db.execute(QStringLiteral("DELETE FROM %1 WHERE Number = :n").arg(db::quoteIdentifier(table)),
                           {{QStringLiteral("n"), number}});
            });
            steps.bar(position, maximum); // lets the screen repaint between accounts
        }
    }
    // Must stay after the loop: with the product rows gone, the counts above would find none of
    // the person's own.
    purgeTable(db, v.product, scope);
}

} // namespace

// CLIENT, DEPEND and LCLIENT are absent because the moves insert and delete those rows themselves.
// The sub-account and transaction tables are absent because they follow the account number, which
// a move does not change. A new table keyed by person belongs here and in the purge lists.
QStringList PersonRekeyTables(bool withFamilyMembers)
{
    QStringList tables = {"ACOMM", "ACTIVITY", "ADEPOSIT", "AGENTAPP", "AIXALLOC", "ANNUITY", "CIMAGE", "CNOTE",
                          "ENVELOPQ", "FMEMBERS", "LABELQ", "LETTERQ", "OASSETS", "PCOMM", "PCRD", "POLICY",
                          "PPAY", "PRBALHST", "SCOMM", "SDEPOSIT", "STOCK", "UNDERW", "VANN", "VLIFE"};
    if (!withFamilyMembers)
        tables.removeOne(QStringLiteral("FMEMBERS"));
    return tables;
}

MoveResult MoveClientToDependent(db::Database &db, int sourceClientID, int targetClientID,
                                 const PersonWorkProgress &progress, int *newDependentID)
{
    const Steps steps(progress);
    const PersonKey source{sourceClientID, 0};
    db::Transaction tx(db);

    steps.status(QStringLiteral("Checking For Dependendents"));
    // Comes before anything is written, so this return has nothing to undo. It also precedes the
    // test for moving a client under itself, so a client with dependents gets SourceHasDependents
    // even then.
    if (db.scalar(QStringLiteral("SELECT count(*) FROM DEPEND WHERE ClientID = :c AND DependentID > 0"),
                  {{QStringLiteral("c"), sourceClientID}})
            .toLongLong()
        > 0)
        return MoveResult::SourceHasDependents;
    if (sourceClientID == targetClientID)
        throw db::InvalidValueError(QStringLiteral("A client cannot be moved under itself."));

    db::Table client(db, QStringLiteral("CLIENT"));
    openByKey(client);
    // The target is checked first and the source second; a missing one throws before a row is
    // added.
    if (!client.findKey({targetClientID}))
        throw db::Error(QStringLiteral("Client %1 was not found.").arg(targetClientID));
    if (!client.findKey({sourceClientID}))
        throw db::Error(QStringLiteral("Client %1 was not found.").arg(sourceClientID));

    // The next number after every dependent the target has, in DEPEND or in its mirror, so that a
    // mirror out of step can never hand out a number that is still in use.
    steps.status(QStringLiteral("Getting New Dependent ID"));
    const PersonKey dependent{targetClientID, NextDependentID(db, targetClientID)};
    steps.bar(5);

    steps.status(QStringLiteral("Adding New Dependent ID"));
    db::Table depend(db, QStringLiteral("DEPEND"));
    openByKey(depend);
    // The key row goes in first and is found again later, so that fillNewPerson can edit it like
    // any existing row.
    insertKeyRow(depend, dependent);
    steps.bar(15);

    steps.status(QStringLiteral("Adding New Dependent To LCLIENT"));
    db::Table lclient(db, QStringLiteral("LCLIENT"));
    openByKey(lclient);
    insertKeyRow(lclient, dependent);
    steps.bar(20);

    steps.status(QStringLiteral("Retrieving Client Data"));
    // Puts the cursor on the source client, whose row is what fillNewPerson copies.
    client.findKey({sourceClientID});
    steps.bar(25);
    steps.status(QStringLiteral("Copying Client To New Dependent"));
    depend.findKey({dependent.ClientID, dependent.DependentID});
    fillNewPerson(steps, client, depend);

    // FMEMBERS is included: the client's family members stay family members, now under the new
    // dependent's key.
    rekeyAll(db, steps, true, source, dependent);

    steps.status(QStringLiteral("Removing Client"));
    // The person columns and the related rows have been carried over by now, so the old key has
    // nothing left to give.
    deletePersonRow(db, QStringLiteral("CLIENT"), source);
    deletePersonRow(db, QStringLiteral("LCLIENT"), source);

    tx.commit();
    // Set after the commit, so the caller's variable is untouched when the move is refused or
    // fails.
    if (newDependentID)
        *newDependentID = dependent.DependentID;
    return MoveResult::Moved;
}

int MoveDependentToClient(db::Database &db, PersonKey source, const PersonWorkProgress &progress)
{
    const Steps steps(progress);
    if (source.DependentID <= 0)
        throw db::InvalidValueError(QStringLiteral("Only a dependent or employee can be made a client."));
    {
        // Checked before a number is taken, so that a wrong call costs no client number.
        db::Table depend(db, QStringLiteral("DEPEND"));
        openByKey(depend);
        if (!depend.findKey({source.ClientID, source.DependentID}))
            throw db::Error(QStringLiteral("Dependent %1-%2 was not found.").arg(source.ClientID).arg(source.DependentID));
    }
    // Taken before the transaction opens, so a rollback of the move does not cover it.
    const PersonKey client{GetNextClientID(db), 0};

    db::Transaction tx(db);
    db::Table depend(db, QStringLiteral("DEPEND"));
    openByKey(depend);
    // Looked up again because the dependent may have gone since the first check. This also puts
    // the cursor on the row that fillNewPerson will copy.
    if (!depend.findKey({source.ClientID, source.DependentID}))
        throw db::Error(QStringLiteral("Dependent %1-%2 was not found.").arg(source.ClientID).arg(source.DependentID));

    steps.status(QStringLiteral("Adding New Client Records"));
    db::Table clientTable(db, QStringLiteral("CLIENT"));
    openByKey(clientTable);
    insertKeyRow(clientTable, client);
    steps.bar(10);
    db::Table lclient(db, QStringLiteral("LCLIENT"));
    openByKey(lclient);
    insertKeyRow(lclient, client);
    steps.bar(20);

    steps.status(QStringLiteral("Retrieving Dep/Empl. Data Fields"));
    steps.bar(25);
    steps.status(QStringLiteral("Copying Dependent/Employee To Client Record"));
    // CLIENT is found by ClientID alone, while DEPEND needs both parts of the key.
    clientTable.findKey({client.ClientID});
    // Has to run before the family members are added, because those inserts move the cursor of
    // `depend` off the source row.
    fillNewPerson(steps, depend, clientTable);

    // FMEMBERS is left out so that the query below still finds the members under the old key.
    rekeyAll(db, steps, false, source, client);

    steps.status(QStringLiteral("Promoting Family Members As Dependents"));
    db::Query members(db, QStringLiteral("SELECT * FROM FMEMBERS WHERE ClientID = :c AND DependentID = :d "
                                         "ORDER BY LastName, FirstName"));
    members.setParams(keyParams(QString(), source));
    members.open();
    const int count = int(members.recordCount());
    // The bar changes scale to one step per member; with no members both values are 0.
    steps.bar(0, count);
    int n = 0;
    for (members.first(); !members.eof(); members.next()) {
        ++n;
        depend.insert();
        depend.field(ClientID).setInteger(client.ClientID);
        // The client is new and has no dependents, so counting from 1 cannot collide. Three
        // members become 1, 2 and 3 in order of last name, then first name.
        depend.field(DependentID).setInteger(n);
        // These columns have the same name in both tables; the fields set below are derived or
        // given fixed starting values.
        for (const char *name : {"LastName", "FirstName", "MI", "Address1", "Address2", "City", "State", "ZipCode",
                                 "PlusFour", "Sex", "DOB", "SSN"})
            depend.field(QLatin1String(name)).setValue(members.field(QLatin1String(name)).value());
        const QString last = members.field(FMEMBERS::LastName).asString();
        const QString first = members.field(FMEMBERS::FirstName).asString();
        // Derived from the last name, so that the sound-alike search can find the member by name.
        depend.field(DEPEND::NameMetaCode).setString(SoundexCode(last));
        depend.field(DEPEND::CompanyMetaCode).setString(QString());
        depend.field(DEPEND::Greeting).setString(first);
        // A dependent is listed and searched under "Last First MI"; without it the promoted
        // members would stand nameless in every list.
        depend.field(DEPEND::SearchName)
            .setString(PersonSearchName(last, first, members.field(FMEMBERS::MI).asString(), QString(), false));
        depend.field(DEPEND::ReportCompany).setBoolean(false);
        depend.field(DEPEND::PreferredPhoneName).setString(QStringLiteral("Home"));
        depend.field(DEPEND::Status).setString(QStringLiteral("A"));
        depend.field(DEPEND::StateCode).setString(QStringLiteral("2"));
        depend.field(DEPEND::BestCallTime).setString(QStringLiteral("AM"));
        depend.field(DEPEND::EnableGroup).setBoolean(false);
        depend.field(DEPEND::Profile).setString(QStringLiteral("None"));
        depend.field(DEPEND::LastChanged).setDateTime(os::now());
        depend.post();
        // Runs after the post, and as an insert, because no LCLIENT row was prepared for a member
        // as was done for the client.
        MirrorLinearClient(depend, lcInsert);
        steps.bar(n, count);
    }
    // Returns the bar from the member count to the scale of 100, at its full end: 34 + 3 * 23 =
    // 103, capped.
    steps.bar(MoveBarAfterCopy + MoveBarPerTable * int(PersonRekeyTables(false).size()));

    steps.status(QStringLiteral("Removing Dependent"));
    deletePersonRow(db, QStringLiteral("DEPEND"), source);
    deletePersonRow(db, QStringLiteral("LCLIENT"), source);
    steps.status(QStringLiteral("Removing Family Members"));
    // Deleted only now that the members have been read and stored as dependents.
    deletePersonRow(db, QStringLiteral("FMEMBERS"), source);

    tx.commit();
    return client.ClientID;
}

// The number of entries is also the bar's maximum: 27 for a client and 26 for a dependent. The
// client's list has DEPEND besides CLIENT, as its dependents go too.
QStringList PurgeSteps(bool client)
{
    QStringList steps;
    if (client)
        steps << QStringLiteral("DEPEND");
    steps << PurgeCommonTables;
    if (client)
        steps << QStringLiteral("CLIENT") << QStringLiteral("LCLIENT");
    else
        steps << QStringLiteral("DEPEND") << QStringLiteral("LCLIENT");
    steps << VariableAnnuities.step() << VariableLife.step() << QStringLiteral("ACTIVITY") << QStringLiteral("CIMAGE");
    return steps;
}

void PurgePerson(db::Database &db, PersonKey person, const PersonWorkProgress &progress)
{
    const Steps steps(progress);
    const PurgeScope scope{person};
    // The list drives both the deletes and the display, so adding a table to PurgeSteps is enough
    // to have it purged, provided it carries both key columns.
    const QStringList all = PurgeSteps(person.isClient());
    const int maximum = int(all.size());
    steps.bar(0, maximum);

    db::Transaction tx(db);
    int position = 0;
    for (const QString &step : all) {
        steps.status(QStringLiteral("Purging Data From ") + step);
        // The two variable product steps are no table names but joined texts, so they must be
        // caught before purgeTable would quote them as one table.
        if (step == VariableAnnuities.step())
            purgeVariable(db, VariableAnnuities, scope, steps, position, maximum);
        else if (step == VariableLife.step())
            purgeVariable(db, VariableLife, scope, steps, position, maximum);
        else
            purgeTable(db, step, scope);
        steps.bar(++position, maximum);
    }
    tx.commit();
}
