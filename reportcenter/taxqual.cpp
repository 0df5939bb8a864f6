/*
 * Prints one person's investment products in up to three sections with qualified and non-qualified
 * sums, and the grand totals below them. printBody walks the ticked sections, loads their lines
 * with ReadTaxLines and passes them to PrintSection, which prints them, breaks pages and adds its
 * sums to m_grandTotals. PrintGrandTotals prints that member and so has to run last. The member is
 * cleared at the start of a body, so one person's sums don't run into the next one's. The three
 * boxes are read from form storage at construction and written back on close.
 */
#include "reportcenter/taxqual.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QTableView>
#include <QVBoxLayout>

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/report/picture.h"
#include "platform/report/report.h"
#include "platform/ui/formstorage.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/holdingscells.h"
#include "reportcenter/variableupdate.h"
#include "shell/core/appcontext.h"

namespace reportcenter {

namespace {

const QString kMoney = QStringLiteral("\"$\"#,##0.00");
// The fixed annuities' non-qualified sum has never shown thousands.
const QString kFixedNonQualified = QStringLiteral("\"$\"0.00");

const QString kStocksKey = QStringLiteral("chkStocks");
const QString kVannKey = QStringLiteral("chkVann");
const QString kAnnuitiesKey = QStringLiteral("chkAnnuities");

// A section heading needs its title, its heads and room for a line under them.
constexpr int kLinesForHeading = 8;
// Under a product line: room for the next one, the section totals and the grand totals.
constexpr int kLinesUnderLine = 10;

// The right edges of the value cells, under which the totals' rules end.
constexpr double kQualifiedRight = 7.5 + 1;
// The 7.5 and 8.5 are the right-aligned value cells set in SetSectionTabs; if those move, these
// two constants have to move with them.
constexpr double kNonQualifiedRight = 8.5 + 1;
constexpr double kTotalRule = 0.75;

QString sectionTitle(TaxSection section)
{
    switch (section) {
    case TaxSection::Stocks:
        return QStringLiteral("Mutual Funds / Stocks");
    case TaxSection::VariableAnnuities:
        return QStringLiteral("Variable Annuities");
    case TaxSection::FixedAnnuities:
        return QStringLiteral("Annuities");
    }
    return {};
}

QString personRowsSql(const QString &table)
{
    // Stored order: the products as they were entered.
    return QStringLiteral("SELECT * FROM %1 WHERE ClientID = :C AND DependentID = :D ORDER BY rowid").arg(table);
}

} // namespace

// The whole value goes to one side: a qualified 500 and a non-qualified 200 leave the sums at 500
// and 200.
void TaxSums::add(const TaxLine &line)
{
    (line.Qualified ? Qualified : NonQualified) += line.Value;
}

void TaxSums::add(const TaxSums &sums)
{
    Qualified += sums.Qualified;
    NonQualified += sums.NonQualified;
}

std::vector<TaxLine> ReadTaxLines(db::Database &clientData, TaxSection section, int clientId, int dependentId,
                                  const QDate &printDate)
{
    std::vector<TaxLine> lines;
    if (section == TaxSection::VariableAnnuities) {
        for (const VannAccount &a : ReadVannAccounts(clientData, clientId, dependentId)) {
            TaxLine line{a.Number, a.Company, a.ProductType, a.IRAType, a.IRAQStatus, {}, {}};
            line.Value = SumSubAccounts(a.SubAccounts).Values.CurrentValue;
            // An account without sub-accounts is still listed, with an invalid date.
            if (!a.SubAccounts.empty())
                line.AsOf = a.SubAccounts.back().UVAsOf;
            lines.push_back(line);
        }
        return lines;
    }
    const bool stocks = section == TaxSection::Stocks;
    db::Query q(clientData, personRowsSql(stocks ? QStringLiteral("STOCK") : QStringLiteral("ANNUITY")));
    q.setParam(QStringLiteral("C"), clientId);
    q.setParam(QStringLiteral("D"), dependentId);
    q.forEachRow([&] {
        TaxLine line;
        // The STOCK field names serve for ANNUITY rows too, so both tables must keep these columns
        // under the same names. Only AsOf is read through ANNUITY's own.
        line.Number = q.field(STOCK::Number).asString();
        line.Company = q.field(STOCK::Company).asString();
        line.ProductType = q.field(STOCK::ProductType).asString();
        line.IRAType = q.field(STOCK::IRAType).asString();
        line.Qualified = q.field(STOCK::IRAQStatus).asBoolean();
        line.Value = q.field(STOCK::CurrentValue).asCurrency();
        line.AsOf = stocks ? printDate : q.field(ANNUITY::AsOf).asDate();
        lines.push_back(line);
    });
    return lines;
}

TfrmTaxQual::TfrmTaxQual(AppContext &ctx, QWidget *owner)
    : TaggedStatementWindow(ctx, owner,
                            {.title = QStringLiteral("Tax Qualification Report"),
                             .storageSection = QStringLiteral("Tax Qualification"),
                             .statusText = QStringLiteral("Tax Qualification Report [Quorvin Software]")},
                            {.onTop = false})
{
    setObjectName(QStringLiteral("frmTaxQual"));
    clientGrid->setShowGrid(false);
    ReportOutput.orientation = QPageLayout::Landscape;

    auto *include = new QGroupBox(QStringLiteral("Include"), this);
    chkStocks = new QCheckBox(QStringLiteral("Stocks"), include);
    chkVann = new QCheckBox(QStringLiteral("Variable Annuities"), include);
    chkAnnuities = new QCheckBox(QStringLiteral("Fixed Annuities"), include);
    auto *boxes = new QVBoxLayout(include);
    for (QCheckBox *box : {chkStocks, chkVann, chkAnnuities})
        boxes->addWidget(box);
    addSideControl(include);
    // Without a stored value a box starts ticked.
    chkStocks->setChecked(formStorage().readBool(kStocksKey, true));
    chkVann->setChecked(formStorage().readBool(kVannKey, true));
    chkAnnuities->setChecked(formStorage().readBool(kAnnuitiesKey, true));
}

void TfrmTaxQual::closeEvent(QCloseEvent *event)
{
    // The boxes are stored before the base class handles the close, so they are kept whatever it
    // decides.
    formStorage().writeBool(kStocksKey, chkStocks->isChecked());
    formStorage().writeBool(kVannKey, chkVann->isChecked());
    formStorage().writeBool(kAnnuitiesKey, chkAnnuities->isChecked());
    TaggedStatementWindow::closeEvent(event);
}

StatementLayout TfrmTaxQual::layout() const
{
    // 5.5 is the middle of the 11-inch landscape width that the section rules span.
    return holdingsLayout(QStringLiteral("Tax Qualification Report"), 5.5, 10.25);
}

void TfrmTaxQual::SetSectionTabs(report::Report &r)
{
    // The cells follow the order in which PrintSection prints: number, company, product type, IRA
    // type, qualified, non-qualified, date. A cell added here shifts everything printed after it,
    // the totals included.
    holdings::setCells(r, {{0.5, report::Align::Left},
                           {2.25, report::Align::Left},
                           {4.35, report::Align::Left},
                           {6.5, report::Align::Left},
                           {7.5, report::Align::Right},
                           {8.5, report::Align::Right},
                           {9.25, report::Align::Right}});
    r.setFont(QStringLiteral("Arial"), 10);
}

void TfrmTaxQual::printBody(report::Report &r, const QList<StatementPerson> &persons)
{
    // statements() puts exactly one person into a statement, so the first is the only one; the
    // list must not be empty.
    const StatementPerson &person = persons.first();
    m_grandTotals = {};
    const struct
    {
        TaxSection section;
        QCheckBox *box;
    } sections[] = {{TaxSection::Stocks, chkStocks},
                    {TaxSection::VariableAnnuities, chkVann},
                    {TaxSection::FixedAnnuities, chkAnnuities}};
    for (const auto &s : sections) {
        if (!s.box->isChecked())
            continue;
        const std::vector<TaxLine> lines =
            ReadTaxLines(context().dbPELK, s.section, person.ClientID, person.DependentID, reportDate());
        // A section without products is left out, title and totals too.
        if (!lines.empty())
            PrintSection(r, s.section, lines);
    }
    PrintGrandTotals(r);
}

void TfrmTaxQual::PrintSectionHeader(report::Report &r, TaxSection section)
{
    // With no disclaimer lines and no foot room both terms are 8. Three disclaimer lines make
    // disclaimerRoom 4, and the heading then asks for 7 + 4 = 11 lines.
    breakPageBelow(r, std::max(kLinesForHeading, 7 + disclaimerRoom()));
    r.newLines(2);
    SetSectionTabs(r);
    Fonts.apply(r, Section::BodyHeader);
    r.printTab(sectionTitle(section));
    r.rule(0, 11, r.yPos() + holdings::kRuleGap);
    r.newLine();
    holdings::printCells(r, {"Account #", "Company", "Product Type", "IRA Type", "Qualified", "Non-Qualified", "As Of"});
    r.rule(0, 11, r.yPos() + (section == TaxSection::VariableAnnuities ? 0.03 : 0.05));
    r.newLines(2);
    // The body's cells and font are left set on return: PrintSection prints its rows straight
    // away, also after a page break, without setting either.
    SetSectionTabs(r);
    Fonts.apply(r, Section::Body);
}

void TfrmTaxQual::PrintSection(report::Report &r, TaxSection section, const std::vector<TaxLine> &lines)
{
    const bool stocks = section == TaxSection::Stocks;
    const bool fixed = section == TaxSection::FixedAnnuities;
    PrintSectionHeader(r, section);
    // Up to a disclaimerRoom of 6 the fixed 10 lines decide; a room of 9 asks for 13.
    const int linesUnder = std::max(kLinesUnderLine, disclaimerRoom() + 4);
    TaxSums sums;
    for (const TaxLine &line : lines) {
        r.checkCancelled();
        // Annuity rows move down before printing, stock rows after it. The first annuity row
        // therefore stands one line lower under its heading, and the spacing above the totals
        // depends on this difference.
        if (!stocks)
            r.newLine();
        r.printTab(r.fitText(line.Number, 1.5));
        r.printTab(r.fitText(line.Company, 2));
        r.printTab(r.fitText(line.ProductType, 2));
        const QString ira = TfrmMain::IraTypeText(line.IRAType);
        r.printTab(fixed ? ira : r.fitText(ira, 1.5));
        const QString value = report::formatCurrency(kMoney, line.Value);
        // One of the two value cells gets an empty text, which uses up the cell and keeps the date
        // in the last one.
        r.printTab(line.Qualified ? value : QString());
        r.printTab(line.Qualified ? QString() : value);
        r.printTab(report::formatDate(QStringLiteral("m/d/yyyy"), line.AsOf));
        sums.add(line);
        // Checked after the row, the last one included, because the totals below are printed
        // without a check of their own and rely on this room.
        if (r.linesLeft() < linesUnder) {
            // Continued on the next page under the section's heading, in the same fonts.
            PrintDisclaimer(r, true);
            r.newPage();
            PrintSectionHeader(r, section);
            if (!stocks)
                r.newLines(2);
        }
        if (stocks)
            r.newLine();
    }
    m_grandTotals.add(sums);

    // The stocks and fixed annuities leave a line blank above their totals.
    r.newLines(fixed ? 2 : 1);
    const double ruleY = r.yPos() - holdings::kRuleGap;
    holdings::ruleEndingAt(r, kQualifiedRight, kTotalRule, ruleY);
    holdings::ruleEndingAt(r, kNonQualifiedRight, kTotalRule, ruleY);
    r.newLine();
    Fonts.apply(r, Section::Totals);
    // Passes over the four text cells so that the sums land in the value cells.
    for (int i = 0; i < 4; ++i)
        r.tab();
    r.printTab(report::formatCurrency(kMoney, sums.Qualified));
    r.printTab(report::formatCurrency(fixed ? kFixedNonQualified : kMoney, sums.NonQualified));
}

void TfrmTaxQual::PrintGrandTotals(report::Report &r)
{
    // The cells are set again because no section may have come before: with no box ticked, or no
    // products, the totals still print as zeros.
    SetSectionTabs(r);
    breakPageBelow(r, 4 + disclaimerRoom());
    r.newLines(2);
    for (double right : {kQualifiedRight, kNonQualifiedRight}) {
        // The two rules lie 0.02 apart and make the double line above the grand totals.
        holdings::ruleEndingAt(r, right, kTotalRule, r.yPos() - 0.03);
        holdings::ruleEndingAt(r, right, kTotalRule, r.yPos() - 0.05);
    }
    r.newLine();
    Fonts.apply(r, Section::Totals);
    // Two cells are skipped so that "Totals" stands under the product type, then the IRA type
    // cell, and the sums fall into the two value cells.
    r.tab();
    r.tab();
    r.printTab(QStringLiteral("Totals"));
    r.tab();
    r.printTab(report::formatCurrency(kMoney, m_grandTotals.Qualified));
    r.printTab(report::formatCurrency(kMoney, m_grandTotals.NonQualified));
}

} // namespace reportcenter
