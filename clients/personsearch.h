#pragma once

// Finding persons: the sound-alike search over CLIENT and DEPEND, and the rows of the client
// picker over LCLIENT with the quick search that moves through them as the user types.

#include <vector>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "clients/personkeys.h"

namespace db {
class Database;
}

// --- sound-alike search -------------------------------------------------------------------------

enum class SoundexSearchBy { Name, Company };

struct SoundexMatch
{
    QString text; // "Last, First MI" by name; the company by company
    PersonKey person;
};

// The clients and then the dependents whose last name (or company) has the sound-alike code of
// `value`; an empty value finds the rows whose code is "000".
std::vector<SoundexMatch> SoundexSearch(db::Database &db, const QString &value, SoundexSearchBy by);

// --- the client picker's rows -------------------------------------------------------------------

// The orders of the picker, in the order of its "Sort By" items.
enum class LookupOrder { ClientID, Name, Company, PreferredPhone, SSN, TaxId, CustomerNo };
QStringList LookupOrderCaptions();       // "Client ID", "Name", ...
QString LookupOrderColumn(LookupOrder order); // ClientID, SearchName, ...

// A condition on LCLIENT that limits the persons offered, written by the program (never by the
// user) with its values as parameters: {"DependentID = 0 AND ClientID <> :Current", {{"Current", 12}}}.
struct LookupRestriction
{
    QString condition;
    QVariantMap params;
    bool isEmpty() const { return condition.trimmed().isEmpty(); }
};

struct LookupRow
{
    int ClientID = 0;
    int DependentID = 0;
    QString SearchName;
    QString Company;
    QString PreferredPhone;
    QString SSN;
    QString TaxId;
    QString CustomerNo;

    // "Client" for a client row, "Dep/Emp" for a dependent's.
    QString typeText() const;
};

// The persons of LCLIENT in one order, held in memory so that the quick search answers at once
// whatever the size of the table.
class ClientLookupList
{
public:
    void load(db::Database &db, LookupOrder order, const LookupRestriction &restriction = {});

    LookupOrder order() const { return m_order; }
    int size() const { return int(m_rows.size()); }
    const LookupRow &at(int row) const { return m_rows[size_t(row)]; }

    // Whether `text` can be searched for in the current order (the Client ID order takes whole
    // numbers only; an empty text is always valid).
    bool isValidSearch(const QString &text) const;
    // The first row, in order, whose search column starts with `text` (letter case ignored); -1
    // when there is none or the text is not valid for the order. An empty text finds the first row.
    int find(const QString &text) const;

private:
    LookupOrder m_order = LookupOrder::ClientID;
    std::vector<LookupRow> m_rows;
    std::vector<QString> m_folded; // the search column of each row, case-folded
};
