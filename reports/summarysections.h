#pragma once

// The printed sections of the client summary: the family members (or employees), the six product
// sections with their totals, and the closing grand total with the notice. Each product section
// adds its value total to the run's grand total.
//
//   reports::SummaryRun run;
//   run.Shift = 0.25;
//   reports::PrintPolicySection(r, run, reports::ReadPolicies(db, query));
//   reports::PrintClosingSection(r, run, noticeLines, 8);

#include <QHash>
#include <QList>
#include <QStringList>

#include "platform/db/currency.h"
#include "reports/clientsummary.h"
#include "reports/reportconventions.h"

namespace report {
class Report;
}

namespace reports {

// The state of one summary run.
struct SummaryRun
{
    double Shift = 0;                  // the page shift, inches
    bool WithTransactions = true;      // transaction lines under the products
    bool AccountPlusFund = false;      // stock rows show "Number - FundCode" uncut
    QHash<QString, QString> TxCodes;   // RECCODE: code to description
    db::Currency GrandTotal;
};

// Whose rows: the household's active rows; the client's own row is not listed.
void PrintFamilySection(report::Report &r, double shift, const QList<PersonRow> &rows, bool group);

void PrintPolicySection(report::Report &r, SummaryRun &run, const QList<PolicyLine> &rows);
void PrintStockSection(report::Report &r, SummaryRun &run, const QList<StockLine> &rows);
void PrintAnnuitySection(report::Report &r, SummaryRun &run, const QList<AnnuityLine> &rows);
// Variable annuities or variable life, by the rows' kind.
void PrintVariableSection(report::Report &r, SummaryRun &run, const QList<VariableLine> &rows,
                          products::ProductKind kind);
void PrintOtherAssetSection(report::Report &r, SummaryRun &run, const QList<OtherAssetLine> &rows);

// The grand total and, when `notice` has lines, the notice in Arial of `noticeSize` points from
// the left margin.
void PrintClosingSection(report::Report &r, const SummaryRun &run, const QStringList &notice, int noticeSize);

} // namespace reports
