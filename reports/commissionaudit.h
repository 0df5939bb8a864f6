#pragma once

// The commission audit without its window: every issued, not cancelled policy of the chosen
// companies whose premium falls due in one month, but for which no payment or more than one
// payment was recorded that month, collected into the run's audit table (a TEMP table of the
// user's own connection, so two users auditing at the same minute never share it).
//
//   AuditCriteria c {2024, 6, {"Acme Life"}};
//   if (CollectAuditRows(dbPELK, c, onRowError) > 0)
//       for (const AuditRow &row : ReadAuditRows(dbPELK)) print(row);
//   DropAuditTable(dbPELK);

#include <functional>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/currency.h"

namespace db {
class Database;
}

namespace reports {

inline constexpr const char *AuditTable = "PCA1";

struct AuditCriteria
{
    int Year = 0;
    int Month = 0;
    QStringList companies;
};

// Whether a policy issued on `issued` and paid in `mode` has a premium due in month M of year Y:
// never before its issue month, then by the payment months of its mode.
bool IsDueInMonth(const QString &mode, const QDate &issued, int Y, int M);

// One row of the audit table: a policy, with one of its payments when it had more than one.
struct AuditRow
{
    QString Company;
    QString Number;
    int rid = 0;
    QString Insured;
    QString Mode;
    db::Currency ModalPremium;
    db::Currency AnnualPremium;
    QDate IssueDate;
    int ClientID = 0;
    int DependentID = 0;
    int SeqNo = 0;
    QDate DateRecv;     // invalid: no payment
    db::Currency Amount;
};

// Makes the audit table anew and fills it: one row without payment for a due policy with no
// payment in the month, one row per payment for a due policy with two or more; a policy with
// exactly one payment is not listed. Payments belong to a policy by its number and its product
// key, so that another client's policy of the same number never counts. `serve` runs after each
// policy. Returns the rows written. A row that cannot be written goes to `rowFailed` with the
// error's text and the run goes on without it (without `rowFailed` the error propagates); other
// database errors propagate.
int CollectAuditRows(db::Database &db, const AuditCriteria &criteria, const std::function<void()> &serve = {},
                     const std::function<void(const QString &)> &rowFailed = {});
// The rows in print order: company, number, row number.
QList<AuditRow> ReadAuditRows(db::Database &db);
void DropAuditTable(db::Database &db);

} // namespace reports
