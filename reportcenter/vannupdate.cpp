/*
 * Builds the variable annuity statement of one person on top of the shared tagged-statement
 * window. printBody reads the person's accounts and takes them one by one: heading, account line,
 * then a summary of sub-accounts with its totals. PrintSubAccounts adds the account's value to
 * m_statementTotal, which printBody clears at the start and PrintAccountTotal prints at the end.
 * Printing depends on the state of the report object: the cells and font set last govern the text
 * that follows, so a method that sets its own leaves them changed for its caller.
 */
#include "reportcenter/vannupdate.h"

#include <algorithm>

#include <QTableView>

#include "platform/report/picture.h"
#include "platform/report/report.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/holdingscells.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

// The percent sign is quoted literal text, because the allocation is already held as a percentage:
// 25 prints as 25%.
const QString kAllocation = QStringLiteral("###\"%\"");
const QString kUnits = QStringLiteral("0.000000");
// Shows two to six decimals, where a row shows six: 12.5 is 12.500000 in a row and 12.50 in the
// totals.
const QString kUnitsTotal = QStringLiteral("0.00####");
const QString kMoney = QStringLiteral("\"$\"#,##0.00");
const QString kMoneyTotal = QStringLiteral("\"$\"#,###.##");

// The lines of a sub-account summary besides its rows: two blank lines, two lines of heads, the
// line of the rules and the totals.
constexpr int kSummaryFrame = 6;
// An account heading with its rule, heads and account line.
constexpr int kAccountHeading = 5;

} // namespace

// The base constructor has finished by the time the body runs, so clientGrid exists and can be
// adjusted here.
TfrmVannUpdate::TfrmVannUpdate(AppContext &ctx, QWidget *owner)
    : TaggedStatementWindow(ctx, owner,
                            {.title = QStringLiteral("Variable Annuity Update"),
                             .storageSection = QStringLiteral("frmVannUpdate"),
                             .statusText = QStringLiteral("Variable Annuity Update [Quorvin Software]")},
                            {.onTop = true})
{
    setObjectName(QStringLiteral("frmVannUpdate"));
    clientGrid->setShowGrid(true);
}

StatementLayout TfrmVannUpdate::layout() const
{
    StatementLayout l = holdingsLayout(QStringLiteral("Variable Annuity Update"), 4.0, 7.5);
    l.brokerCityOnlyWhenSet = true;
    l.disclaimerFootRoom = 3;
    return l;
}

void TfrmVannUpdate::printBody(report::Report &r, const QList<StatementPerson> &persons)
{
    // The statement covers the first person of the list, which must not be empty: QList::first()
    // needs an element.
    const StatementPerson &person = persons.first();
    // The total is a member, so without this reset the sum of a statement printed earlier would
    // carry over into this one.
    m_statementTotal = {};
    for (const VannAccount &account : ReadVannAccounts(context().dbPELK, person.ClientID, person.DependentID)) {
        r.checkCancelled();
        // Room for the heading and the account line under it: they stay together.
        Fonts.apply(r, Section::BodyHeader);
        breakPageBelow(r, std::min(kAccountHeading + disclaimerRoom(), r.linesPerPage()));
        PrintAccountHeader(r, account);
        Fonts.apply(r, Section::Body);
        // PrintAccountHeader has already ended the line of heads, so this leaves a blank line
        // under them. The five cells it set are still in force and take the five values below in
        // the same order.
        r.newLine();
        r.printTab(account.Company);
        r.printTab(account.ProductType);
        r.printTab(TfrmMain::IraTypeText(account.IRAType));
        r.printTab(report::shortDate(account.AcctOpen));
        r.printTab(account.Bene);
        PrintSubAccounts(r, account);
        // PrintSubAccounts leaves its totals line open; this ends it before the next heading or
        // the final total.
        r.newLine();
    }
    PrintAccountTotal(r);
}

void TfrmVannUpdate::PrintAccountHeader(report::Report &r, const VannAccount &account)
{
    holdings::setCells(r, {{0.5, report::Align::Left},
                           {2.5, report::Align::Left},
                           {4.5, report::Align::Left, 1, true},
                           {5.25, report::Align::Right},
                           {6.5, report::Align::Right}});
    r.newLines(2);
    Fonts.apply(r, Section::BodyHeader);
    QString heading = QStringLiteral("Current account values for Account# ") + account.Number;
    // The date comes from the sub-accounts through SumSubAccounts, not from the account row.
    // Without a valid date the heading stops after the number.
    const QDate asOf = SumSubAccounts(account.SubAccounts).Values.FirstAsOf;
    if (asOf.isValid())
        heading += QStringLiteral(" as of ") + report::formatDate(QStringLiteral("m/d/yyyy"), asOf);
    r.printTab(heading);
    // The rule is placed from the current line position, so it has to be drawn before the line is
    // ended.
    r.rule(0, 8.5, r.yPos() + holdings::kRuleGap);
    r.newLine();
    for (const char *head : {"Company", "Product Type", "IRA Class", "Issue Date", "Beneficiary"})
        r.printTab(QString::fromLatin1(head));
    r.newLine();
}

void TfrmVannUpdate::PrintSubAccounts(report::Report &r, const VannAccount &account)
{
    // Four sub-accounts ask for 4 + 6 = 10 lines plus the disclaimer's room. The request is capped
    // at a page's lines, since no page could offer more.
    const int count = int(account.SubAccounts.size());
    // The summary moves to a new page whole when it no longer fits under the account, with the
    // disclaimer below it; one longer than a page goes on page by page.
    Fonts.apply(r, Section::BodyHeader);
    breakPageBelow(r, std::min(count + kSummaryFrame + disclaimerRoom(), r.linesPerPage()));
    PrintSubAccountHeader(r);

    // PrintSubAccountHeader has set cells and a font of its own for the heads, so both are set
    // anew for the rows.
    holdings::setCells(r, {{1.0, report::Align::Left},
                           {2.7, report::Align::Right},
                           {3.75, report::Align::Right},
                           {5.0, report::Align::Right},
                           {6.5, report::Align::Right}});
    Fonts.apply(r, Section::Body);
    for (const SubAccountLine &s : account.SubAccounts) {
        r.checkCancelled();
        // Tested before the row is printed: one line for the row itself, with the disclaimer's
        // room kept free below it.
        breakPageBelow(r, 1 + disclaimerRoom());
        r.printTab(s.ProductType);
        r.printTab(report::formatNumber(kAllocation, s.Allocation));
        r.printTab(report::formatNumber(kUnits, s.UnitBalance));
        r.printTab(report::formatNumber(kMoney, s.UnitValue));
        r.printTab(report::formatCurrency(kMoney, s.CurrentValue));
        r.newLine();
    }
    const SubAccountSums sums = SumSubAccounts(account.SubAccounts);
    // The statement total grows from the sub-account sums, so this method must run once per
    // account.
    m_statementTotal += sums.Values.CurrentValue;

    // Two lines, so that the rules and the totals under them stay on one page.
    breakPageBelow(r, 2 + disclaimerRoom());
    // A right-aligned cell ends 1 to the right of its start, so the rule over the allocation total
    // ends at 2.7 + 1 = 3.7, flush with the figures.
    holdings::ruleEndingAt(r, 2.7 + 1, 0.35, r.yPos());
    holdings::ruleEndingAt(r, 3.75 + 1, 0.45, r.yPos());
    holdings::ruleEndingAt(r, 6.5 + 1, 0.65, r.yPos());
    r.newLine();
    Fonts.apply(r, Section::Totals);
    // Skips the product type cell. The second skip below passes over the unit value, as prices of
    // different sub-accounts have no meaningful sum.
    r.tab();
    r.printTab(report::formatNumber(kAllocation, sums.Allocation));
    r.printTab(report::formatNumber(kUnitsTotal, sums.Values.UnitBalance));
    r.tab();
    r.printTab(report::formatCurrency(kMoneyTotal, sums.Values.CurrentValue));
}

void TfrmVannUpdate::PrintSubAccountHeader(report::Report &r)
{
    holdings::setCells(r, {{0.7, report::Align::Left},
                           {3.0, report::Align::Center},
                           {3.75, report::Align::Right},
                           {5.0, report::Align::Right},
                           {6.5, report::Align::Right}});
    Fonts.apply(r, Section::BodyHeader);
    // The account line is still open when no page break came before, so the first of these two
    // steps ends it.
    r.newLines(2);
    holdings::printCells(r, {"Sub account summary", "Premium", "", "Unit", "Current"});
    r.newLine();
    holdings::printCells(r, {"", "Allocation", "Units", "Value", "Value"});
    r.newLine();
}

void TfrmVannUpdate::PrintAccountTotal(report::Report &r)
{
    holdings::setCells(r, {{0.5, report::Align::Left}});
    Fonts.apply(r, Section::Totals);
    // Makes room for the blank line and the total together, above the disclaimer.
    breakPageBelow(r, 2 + disclaimerRoom());
    r.newLine();
    r.printTab(QStringLiteral("Accounts total: ") + report::formatCurrency(kMoneyTotal, m_statementTotal));
}

} // namespace reportcenter
