#pragma once

// The rules a person row (CLIENT or DEPEND) follows when it is made and when it is saved: the
// defaults of a new row, the preferred telephone, the sound-alike codes, the search name and the
// first-contact stamp. The client screen applies them to every row posted through its tables,
// whoever posts it (the client import posts through them too), so they live here as plain
// functions over the dataset, without a window.

#include <array>
#include <functional>

#include <QDate>
#include <QString>

namespace db {
class DataSet;
}

// "Last First MI": the three parts joined by one blank each, as they stand (an empty part still
// leaves its blank), which keeps lists sorted by last name first.
QString LastFirstMI(const QString &lastName, const QString &firstName, const QString &mi);

// The search name of a person row: for a group client (`group`) its company, or "Last First MI"
// when the company is empty; for anyone else "Last First MI", or the company when the last name is
// empty.
QString PersonSearchName(const QString &lastName, const QString &firstName, const QString &mi,
                         const QString &company, bool group);

// The name under which a person is shown in lists of activities and the like: the company when
// `reportCompany` is set, otherwise first name, middle initial and last name joined by single
// blanks (parts that are empty are left out).
QString PersonNameText(const QString &lastName, const QString &firstName, const QString &mi,
                       const QString &company, bool reportCompany);
// The same for the current row of a CLIENT or DEPEND dataset.
QString PersonNameText(db::DataSet &person);

// An age in years as the person windows show it ("##.##"): up to two decimals, none that are
// zero at the end.
QString AgeText(double years);
// The age of a person born on `dob` today; 0 when the date is not known.
double AgeOf(const QDate &dob);

// The names of the telephone columns that PreferredPhoneName may hold, in the order offered.
inline constexpr std::array<const char *, 7> TelephoneColumns = {"Home",     "Office", "Fax",   "Cellular",
                                                                  "Pager",    "Extra1", "Extra2"};
inline constexpr const char *DefaultPreferredPhoneName = "Home";

// PreferredPhone := the column named by PreferredPhoneName, after an empty name has become
// "Home". A name that is no telephone column leaves PreferredPhone as it is. The row must be in
// edit or insert.
void ApplyPreferredPhone(db::DataSet &person);

// The values a new CLIENT row starts with (DependentID 0 among them).
void SetNewClientDefaults(db::DataSet &client);

// The values a new DEPEND row starts with, taken partly from the client (`client` positioned on
// it): an employee of a group client takes the office telephone, fax and company, and the
// address when `copyAddress` says yes (it is asked only for a group client); a dependent of any
// other client takes the home telephone, fax, last name and address.
void SetNewDependentDefaults(db::DataSet &client, db::DataSet &depend, const std::function<bool()> &copyAddress);

// What every post of a CLIENT row sets first: the sound-alike codes of the last name and the
// company, the first-contact stamp of a new row (LastChanged), and the search name.
void ApplyClientPostRules(db::DataSet &client);
// The same for a DEPEND row, which also gets its preferred telephone and whose search name never
// follows the group rule.
void ApplyDependentPostRules(db::DataSet &depend);
