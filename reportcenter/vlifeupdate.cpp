/*
 * Builds the variable life statement of one person on top of the shared tagged-statement window.
 * For each policy printBody prints a heading, the policy line and the sub-accounts with their
 * totals, then closes with the sum of the policies. PrintSubAccounts adds to m_policiesTotal,
 * which printBody clears first and PrintAccountTotal prints last. Two cell layouts alternate, one
 * for policy lines and one for sub-accounts, and the right one must be set before its text is
 * printed.
 */
#include "reportcenter/vlifeupdate.h"

#include <algorithm>

#include <QTableView>

#include "platform/report/picture.h"
#include "platform/report/report.h"
#include "reportcenter/holdingscells.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

const QString kMoney = QStringLiteral("\"$\"#,##0.00");
const QString kAllocation = QStringLiteral("##\"%\"");
const QString kUnits = QStringLiteral("#,##0.00");

// A policy's heading, heads and line, the sub-account heads and room for its first sub-account.
constexpr int kPolicyHeading = 12;
// A sub-account list goes on to a new page when fewer lines than this are left under a line.
constexpr int kLinesUnderSubAccount = 7;

// Works on its own copy of the asset allocation fonts and changes just the colour of two sections
// to navy. The array is indexed by the numeric value of Section.
SectionFontDesign vlifeFonts()
{
    SectionFontDesign fonts = assetAllocationFonts();
    fonts[int(Section::AgentInformation)].color = QColor(0, 0, 128);
    fonts[int(Section::brokerInformation)].color = QColor(0, 0, 128);
    return fonts;
}

} // namespace

// The designated initializers must keep the order in which the base class's option structs declare
// their members, or this does not compile.
TfrmVLifeUpdate::TfrmVLifeUpdate(AppContext &ctx, QWidget *owner)
    : TaggedStatementWindow(ctx, owner,
                            {.title = QStringLiteral("Variable Life Update"),
                             .storageSection = QStringLiteral("frmVLifeUpdate"),
                             .fonts = vlifeFonts(),
                             .statusText = QStringLiteral("Variable Life Update [Quorvin Software]"),
                             .noSelectionMessage = QStringLiteral("Please select at least one client to report on")},
                            {.onTop = false, .excludeCaption = QStringLiteral("Exclude Tag")})
{
    setObjectName(QStringLiteral("frmVLifeUpdate"));
    clientGrid->setObjectName(QStringLiteral("ClientGrid"));
    clientGrid->setShowGrid(true);
}

StatementLayout TfrmVLifeUpdate::layout() const
{
    StatementLayout l = holdingsLayout(QStringLiteral("Variable Life Update"), 4.0, 7.5);
    l.brokerCityOnlyWhenSet = true;
    l.disclaimerFootRoom = 3;
    return l;
}

// Shared by the heads and the policy line, which keeps the five columns aligned. The last cell has
// width 0, so its right-aligned text ends at 7.5 itself, while the other right-aligned cells end 1
// beyond their start.
void TfrmVLifeUpdate::SetAccountTabs(report::Report &r)
{
    holdings::setCells(r, {{0.5, report::Align::Left},
                           {2.5, report::Align::Left},
                           {4.0, report::Align::Right},
                           {5.5, report::Align::Right},
                           {7.5, report::Align::Right, 0}});
}

// The first cell holds the summary's title and the final total; sub-account rows and totals skip
// it with a tab.
void TfrmVLifeUpdate::SetSubAccountTabs(report::Report &r)
{
    holdings::setCells(r, {{0.75, report::Align::Left},
                           {1.0, report::Align::Left},
                           {2.75, report::Align::Right},
                           {4.0, report::Align::Right},
                           {5.25, report::Align::Right},
                           {7.5, report::Align::Right, 0}});
}

void TfrmVLifeUpdate::printBody(report::Report &r, const QList<StatementPerson> &persons)
{
    // The list must hold at least one person, and the first is the one reported on.
    const StatementPerson &person = persons.first();
    // Clears the sum left by an earlier statement. A person without policies then gets just the
    // closing line with $0.00.
    m_policiesTotal = {};
    for (const VlifePolicy &policy : ReadVlifePolicies(context().dbPELK, person.ClientID, person.DependentID)) {
        r.checkCancelled();
        Fonts.apply(r, Section::BodyHeader);
        // A policy's heading never stays alone at the foot of a page.
        breakPageBelow(r, std::min(kPolicyHeading + disclaimerRoom(), r.linesPerPage()));
        PrintAccountHeader(r, policy);
        // The line of heads is already ended, so this adds a blank line before the policy line.
        r.newLine();
        SetAccountTabs(r);
        Fonts.apply(r, Section::Body);
        r.printTab(policy.Company);
        r.printTab(policy.ProductType);
        r.printTab(report::formatCurrency(kMoney, policy.AnnualAmount));
        r.printTab(report::formatCurrency(kMoney, policy.DeathBenefit));
        // The policy value is worked out from the sub-accounts here, and PrintSubAccounts forms
        // the same sum again for its totals line, so the two figures agree.
        r.printTab(report::formatCurrency(kMoney, SumSubAccounts(policy.SubAccounts).Values.CurrentValue));
        PrintSubAccounts(r, policy);
    }
    PrintAccountTotal(r);
}

void TfrmVLifeUpdate::PrintAccountHeader(report::Report &r, const VlifePolicy &policy)
{
    SetAccountTabs(r);
    r.newLines(2);
    Fonts.apply(r, Section::BodyHeader);
    QString heading = QStringLiteral("Current account values for Account # ") + policy.Number;
    // The date is the policy's own, and the phrase is left out when it is missing.
    if (policy.SVAsOf.isValid())
        heading += QStringLiteral(" as of ") + report::formatDate(QStringLiteral("mm/dd/yyyy"), policy.SVAsOf);
    r.printTab(heading);
    r.rule(0, 8.5, r.yPos() + holdings::kRuleGap);
    r.newLine();
    holdings::printCells(r, {"Company", "Product Type", "Annual Premium", "Death Benefit", "Policy Value"});
    r.newLine();
}

void TfrmVLifeUpdate::PrintSubAccounts(report::Report &r, const VlifePolicy &policy)
{
    SetSubAccountTabs(r);
    Fonts.apply(r, Section::BodyHeader);
    // The policy line is still open: the first step ends it and the other two leave blank lines
    // above the title.
    r.newLines(3);
    r.printTab(QStringLiteral("Sub Account Summary"));
    r.newLine();
    holdings::printCells(r, {"", "", "Premium Allocation", "Units", "Unit Value", "Current Value"});
    r.newLine();

    // Room under each line for the next and for the disclaimer at the foot.
    const int linesUnder = std::max(kLinesUnderSubAccount, disclaimerRoom() + 2);
    Fonts.apply(r, Section::Body);
    for (const SubAccountLine &s : policy.SubAccounts) {
        r.checkCancelled();
        r.tab();
        r.printTab(s.ProductType);
        r.printTab(report::formatNumber(kAllocation, s.Allocation));
        r.printTab(report::formatNumber(kUnits, s.UnitBalance));
        r.printTab(report::formatNumber(kMoney, s.UnitValue));
        r.printTab(report::formatCurrency(kMoney, s.CurrentValue));
        r.newLine();
        // Tested after the row, so the room asked for is for what follows it. With a disclaimer
        // room of 3 the limit is max(7, 3 + 2) = 7 lines; with 8 it is 10. After a break the body
        // font is set again and a blank line is left at the top.
        if (breakPageBelow(r, linesUnder)) {
            Fonts.apply(r, Section::Body);
            r.newLine();
        }
    }
    const SubAccountSums sums = SumSubAccounts(policy.SubAccounts);
    // Adds this policy to the statement's total, so the method must run once per policy.
    m_policiesTotal += sums.Values.CurrentValue;

    // Three lines: two steps down around the rules, then the totals, which must not be parted from
    // them.
    breakPageBelow(r, 3 + disclaimerRoom());
    r.newLine();
    // Taken once after the step down, so the three rules lie at the same height, a little above
    // the current line.
    const double ruleY = r.yPos() - holdings::kRuleGap;
    // The end points follow the cells of SetSubAccountTabs: 2.75 + 1 = 3.75 for the allocation and
    // 4.0 + 1 = 5.0 for the units, but plain 7.5 for the value, whose cell has width 0. A column
    // moved there has to be moved here too.
    holdings::ruleEndingAt(r, 2.75 + 1, 0.6, ruleY);
    holdings::ruleEndingAt(r, 4.0 + 1, 0.6, ruleY);
    holdings::ruleEndingAt(r, 7.5, 0.6, ruleY);
    r.newLine();
    Fonts.apply(r, Section::Totals);
    // Two tabs pass over the empty first cell and the product type; the later one leaves the unit
    // value blank, since unit prices are not added up.
    r.tab();
    r.tab();
    r.printTab(report::formatNumber(kAllocation, sums.Allocation));
    r.printTab(report::formatNumber(kUnits, sums.Values.UnitBalance));
    r.tab();
    // The line stays open; the next policy's heading or the closing total ends it with its own
    // line steps.
    r.printTab(report::formatCurrency(kMoney, sums.Values.CurrentValue));
}

void TfrmVLifeUpdate::PrintAccountTotal(report::Report &r)
{
    // Needed even after PrintSubAccounts has set the same cells, because without policies that
    // method has not run.
    SetSubAccountTabs(r);
    Fonts.apply(r, Section::Totals);
    breakPageBelow(r, 3 + disclaimerRoom());
    // The first step ends the last policy's totals line, the second leaves a blank line above the
    // closing total.
    r.newLines(2);
    r.printTab(QStringLiteral("Policies Total: ") + report::formatCurrency(kMoney, m_policiesTotal));
}

} // namespace reportcenter
