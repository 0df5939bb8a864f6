/*
 * Finds persons in two ways: by sound-alike code straight from the database, and by typed prefix
 * in a list held in memory. ClientLookupList::load fixes the order and reads the rows sorted by
 * it, keeping beside them a case-folded copy of the sorted column, which find then scans. Rows and
 * folded texts share an index, so what find returns is a position in the loaded rows, and it goes
 * stale with the next load.
 */
#include "clients/personsearch.h"

#include "fieldnames/clientdata.h"
#include "platform/db/database.h"
#include "platform/db/query.h"

namespace {

struct OrderDef
{
    LookupOrder order;
    const char *caption;
    const QString &column;
};

// Captions are offered in this sequence. A new order also needs a case in searchText, or find
// would compare search names while the rows are sorted by another column.
const OrderDef Orders[] = {
    {LookupOrder::ClientID, "Client ID", CLIENT::ClientID},
    {LookupOrder::Name, "Name", CLIENT::SearchName},
    {LookupOrder::Company, "Company", CLIENT::Company},
    {LookupOrder::PreferredPhone, "Preferred Phone", CLIENT::PreferredPhone},
    {LookupOrder::SSN, "Social Security #", CLIENT::SSN},
    {LookupOrder::TaxId, "Tax ID", CLIENT::TaxId},
    {LookupOrder::CustomerNo, "Customer No.", CLIENT::CustomerNo},
};

// The result refers into the row or to scratch, so it holds only while both live and until scratch
// is filled again. The numeric ID has no stored text, hence the scratch.
const QString &searchText(const LookupRow &r, LookupOrder order, QString &scratch)
{
    switch (order) {
    case LookupOrder::ClientID: scratch = QString::number(r.ClientID); return scratch;
    case LookupOrder::Name: return r.SearchName;
    case LookupOrder::Company: return r.Company;
    case LookupOrder::PreferredPhone: return r.PreferredPhone;
    case LookupOrder::SSN: return r.SSN;
    case LookupOrder::TaxId: return r.TaxId;
    case LookupOrder::CustomerNo: return r.CustomerNo;
    }
    return r.SearchName;
}

void appendMatches(db::Database &db, const QString &table, SoundexSearchBy by, const QString &code,
                   std::vector<SoundexMatch> &out)
{
    const bool byName = by == SoundexSearchBy::Name;
    // Table and column names cannot be bound as parameters, so they are put into the text from
    // literals; only the code is bound.
    db::Query q(db, QStringLiteral("SELECT %1, ClientID, DependentID FROM %2 WHERE %3 = :Code ORDER BY ClientID, DependentID")
                        .arg(byName ? QStringLiteral("LastName, FirstName, MI") : QStringLiteral("Company"),
                             table, byName ? QStringLiteral("NameMetaCode") : QStringLiteral("CompanyMetaCode")));
    q.setParam(QStringLiteral("Code"), code);
    q.open();
    // The keys are fetched by name because their position shifts: ClientID is column 3 in a name
    // search but column 1 in a company search.
    const db::Field client = q.field(CLIENT::ClientID);
    const db::Field dependent = q.field(CLIENT::DependentID);
    for (q.first(); !q.eof(); q.next()) {
        const QString text = byName ? q.field(0).asString() + QStringLiteral(", ") + q.field(1).asString()
                                          + QLatin1Char(' ') + q.field(2).asString()
                                    : q.field(0).asString();
        out.push_back({text, {client.asInteger(), dependent.asInteger()}});
    }
}

} // namespace

std::vector<SoundexMatch> SoundexSearch(db::Database &db, const QString &value, SoundexSearchBy by)
{
    const QString code = SoundexCode(value);
    std::vector<SoundexMatch> out;
    // The two sorted results are not merged: client 9 comes before a dependent of client 3.
    appendMatches(db, QStringLiteral("CLIENT"), by, code, out);
    appendMatches(db, QStringLiteral("DEPEND"), by, code, out);
    return out;
}

QStringList LookupOrderCaptions()
{
    QStringList out;
    for (const OrderDef &o : Orders)
        out << QLatin1String(o.caption);
    return out;
}

QString LookupOrderColumn(LookupOrder order)
{
    for (const OrderDef &o : Orders)
        if (o.order == order)
            return o.column;
    return CLIENT::ClientID;
}

QString LookupRow::typeText() const
{
    return DependentID < 1 ? QStringLiteral("Client") : QStringLiteral("Dep/Emp");
}

void ClientLookupList::load(db::Database &db, LookupOrder order, const LookupRestriction &restriction)
{
    m_order = order;
    m_rows.clear();
    m_folded.clear();
    // The columns are read by position below and fill LookupRow in the same sequence, so this
    // list, the loop bound and the struct's members must change together.
    QString sql = QStringLiteral("SELECT ClientID, DependentID, SearchName, Company, PreferredPhone, SSN, TaxId, CustomerNo "
                                 "FROM LCLIENT");
    if (!restriction.isEmpty())
        sql += QStringLiteral(" WHERE ") + restriction.condition;
    // The key breaks ties, so that rows of equal names always come in the same order.
    sql += QStringLiteral(" ORDER BY %1, ClientID, DependentID").arg(LookupOrderColumn(order));
    db::Query q(db, sql);
    q.setParams(restriction.params);
    q.open();
    m_rows.reserve(size_t(q.recordCount()));
    QList<db::Field> f;
    for (int i = 0; i < 8; ++i)
        f << q.field(i);
    for (q.first(); !q.eof(); q.next())
        m_rows.push_back({f[0].asInteger(), f[1].asInteger(), f[2].asString(), f[3].asString(), f[4].asString(),
                          f[5].asString(), f[6].asString(), f[7].asString()});
    // Folding once per load leaves find only the typed text to fold.
    m_folded.reserve(m_rows.size());
    QString scratch;
    for (const LookupRow &r : m_rows)
        m_folded.push_back(searchText(r, order, scratch).toCaseFolded());
}

bool ClientLookupList::isValidSearch(const QString &text) const
{
    // An emptied box is no search: it goes back to the first row without a complaint.
    if (m_order != LookupOrder::ClientID || text.trimmed().isEmpty())
        return true;
    bool ok = false;
    // Overflow fails here as well as letters: "12a" and "99999999999" are both invalid IDs.
    text.trimmed().toInt(&ok);
    return ok;
}

int ClientLookupList::find(const QString &text) const
{
    // An empty list gives -1 even for an emptied box, as there is no first row to go to.
    if (!isValidSearch(text) || m_rows.empty())
        return -1;
    if (text.trimmed().isEmpty())
        return 0;
    // An ID is normalized through its number: with IDs 5, 12 and 70, " 007" becomes "7" and finds
    // index 2. Other orders keep blanks as typed, so "Smith " does not match "Smithson".
    const QString wanted = m_order == LookupOrder::ClientID ? QString::number(text.trimmed().toInt())
                                                            : text.toCaseFolded();
    for (size_t i = 0; i < m_folded.size(); ++i)
        if (m_folded[i].startsWith(wanted))
            return int(i);
    return -1;
}
