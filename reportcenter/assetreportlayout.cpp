/*
 * Lays out and prints the asset report in its three styles from content that has already been
 * built. PrintAssetReport hands the report to a Printer, whose run() prints the client and broker
 * block, the dependents if some were chosen, a section for each kind marked for printing, the
 * grand total and the disclaimer. A style is mainly a list of columns from sectionColumns;
 * heading() and RowTexts::text() supply the words for each column, so the three must be changed
 * together. Page breaks are decided here by counting the lines left, and each block asks for its
 * room before it prints.
 */
#include "reportcenter/assetreportlayout.h"

#include <algorithm>

#include "fieldnames/clientdata.h"
#include "platform/db/query.h"
#include "platform/report/picture.h"
#include "platform/report/report.h"

namespace reportcenter {

namespace {

using db::Currency;
using report::Align;

constexpr double kLeft = 0.5;
constexpr const char *kMoneyPattern = "\"$\"##,###,###,###.00";

// The agent's column of the broker block.
constexpr double kAgentBox = 6.0;
// The agent's box is at most this wide; PrintBrokerBlock narrows it on a page with less room.
constexpr double kAgentBoxWidth = 3.75;
constexpr double kAgentBoxMargin = 0.05;
constexpr double kAgentIndent = 0.2;

// Sets size and weight together, so a call without the third argument also ends bold print.
void arial(report::Report &r, double size, bool bold = false)
{
    r.setFont(QStringLiteral("Arial"), size);
    r.setBold(bold);
}

QString dateText(const QDate &date)
{
    return date.isValid() ? report::shortDate(date) : QString();
}

// The columns of a section, by what they show.
enum class Col { Did, First, ProductOrOwner, Registration, Account, ProductType, Owner, Invested, Purchased, Value, AsOf, Gain };

// One printed column: what it shows, its left edge and width, and whether a text too long for the
// box is cut.
struct Column
{
    Col id;
    double pos;
    double width;
    Align align;
    bool cut;
};

// Headings and rows both take their boxes from here, which keeps them aligned. Detailed Investment
// moves its first column to 0.5 when there is no DID column; in the other two styles it stays at
// 0.9 either way. The rightmost edges are 8.0 for Combined Asset, 10.4 for Detailed Investment and
// 9.6 for Investment Performance, which is why assetStyleOrientation gives the last two a
// landscape page.
QList<Column> sectionColumns(AssetReportStyle style, bool withDid)
{
    QList<Column> cols;
    if (withDid)
        cols << Column{Col::Did, 0.5, 0.3, Align::Left, false};
    switch (style) {
    case AssetReportStyle::CombinedAsset:
        cols << Column{Col::First, 0.9, 1.7, Align::Left, true} << Column{Col::ProductOrOwner, 2.7, 1.7, Align::Left, true}
             << Column{Col::Registration, 4.5, 1.7, Align::Left, true} << Column{Col::Value, 6.3, 1.0, Align::Right, false}
             << Column{Col::AsOf, 7.3, 0.7, Align::Right, false};
        break;
    case AssetReportStyle::DetailedInvestment:
        cols << Column{Col::First, withDid ? 0.9 : 0.5, 1.7, Align::Left, true}
             << Column{Col::Account, 2.7, 1.2, Align::Left, true} << Column{Col::ProductType, 4.0, 1.7, Align::Left, true}
             << Column{Col::Owner, 5.8, 1.7, Align::Left, true} << Column{Col::Purchased, 7.6, 0.8, Align::Right, true}
             << Column{Col::Value, 8.5, 1.0, Align::Right, false} << Column{Col::AsOf, 9.6, 0.8, Align::Right, false};
        break;
    case AssetReportStyle::InvestmentPerformance:
        cols << Column{Col::First, 0.9, 1.7, Align::Left, true} << Column{Col::Account, 2.7, 1.2, Align::Left, true}
             << Column{Col::Invested, 4.0, 1.2, Align::Left, true} << Column{Col::Purchased, 5.3, 0.8, Align::Right, true}
             << Column{Col::Value, 6.2, 1.2, Align::Right, true} << Column{Col::AsOf, 7.5, 0.8, Align::Right, true}
             << Column{Col::Gain, 8.4, 1.2, Align::Right, true};
        break;
    }
    return cols;
}

// Lets the subtotal stand exactly under the values. The DID column doesn't shift the Value column,
// so false serves for both cases.
Column valueColumn(AssetReportStyle style)
{
    for (const Column &c : sectionColumns(style, false))
        if (c.id == Col::Value)
            return c;
    return {};
}

// Where the subtotal's label goes (right-aligned, 1.5 wide).
double subtotalLabelBox(AssetReportStyle style)
{
    // The label has to end at or before the left edge of the Value column. Detailed Investment:
    // 7.0 + 1.5 = 8.5, where its values begin. The others: 4.7 + 1.5 = 6.2, against values
    // starting at 6.3 and 6.2.
    return style == AssetReportStyle::DetailedInvestment ? 7.0 : 4.7;
}

bool isOther(AssetKind kind) { return kind == AssetKind::OtherAssets; }
// Stocks, fixed annuities and variable annuities: the kinds that carry a registration.
bool isRegistered(AssetKind kind)
{
    return kind == AssetKind::Stocks || kind == AssetKind::FixedAnnuities || kind == AssetKind::VariableAnnuities;
}
// Policies and other assets have no deposits to read, as InvestedAmount also has it.
bool hasInvested(AssetKind kind) { return kind != AssetKind::Policies && kind != AssetKind::OtherAssets; }

// The heading depends on kind as well as style, because other assets fill the same boxes with
// different fields. Each case here has its counterpart in RowTexts::text().
QString heading(const AssetReportContent &c, Col id, AssetKind kind)
{
    const bool other = isOther(kind);
    switch (id) {
    case Col::Did:
        return QStringLiteral("DID");
    case Col::First:
        if (!other)
            return QStringLiteral("Company");
        return c.style == AssetReportStyle::DetailedInvestment ? QStringLiteral("Bank Name") : QStringLiteral("Asset Type");
    case Col::ProductOrOwner:
        return other ? QStringLiteral("Owner") : QStringLiteral("Product Type");
    case Col::Registration:
        if (other)
            return {};
        // The registration is printed just when that option is chosen and the kind has one. A
        // policy in the same report therefore shows its owner under the heading "Owner".
        return c.printOption == AssetPrintOption::Registration && isRegistered(kind) ? QStringLiteral("Registration")
                                                                                     : QStringLiteral("Owner");
    case Col::Account:
        return QStringLiteral("Account #");
    case Col::ProductType:
        return other ? QStringLiteral("Asset Type") : QStringLiteral("Product Type");
    case Col::Owner:
        return QStringLiteral("Owner");
    case Col::Invested:
        return other ? QString() : QStringLiteral("Invested Amount");
    case Col::Purchased:
        return QStringLiteral("Purchased");
    case Col::Value:
        return QStringLiteral("Value");
    case Col::AsOf:
        return QStringLiteral("As Of");
    case Col::Gain:
        return QStringLiteral("Gain/Loss");
    }
    return {};
}

// The texts of one row; the invested amount is read once, for both of its columns.
struct RowTexts
{
    // Holds references to the content and the row, so it must not outlive them; PrintHoldingRow
    // makes one for each row and lets it go at the end.
    const AssetReportContent &c;
    AssetKind kind;
    const AssetRow &row;
    Currency invested;

    QString text(Col id) const
    {
        const bool other = isOther(kind);
        switch (id) {
        case Col::Did:
            return QString::number(row.DependentID);
        case Col::First:
            if (!other)
                return row.Company;
            return c.style == AssetReportStyle::DetailedInvestment ? row.BankName : row.AssetType;
        case Col::ProductOrOwner:
            return other ? row.Ownership : row.ProductType;
        case Col::Registration:
            if (other)
                return {};
            return c.printOption == AssetPrintOption::Registration && isRegistered(kind) ? row.IRAType : row.Owner;
        case Col::Account:
            return row.Number;
        case Col::ProductType:
            return other ? row.AssetType : row.ProductType;
        case Col::Owner:
            return other ? row.Ownership : row.Owner;
        case Col::Invested:
            return hasInvested(kind) ? AssetMoneyText(invested) : QString();
        case Col::Purchased:
            return dateText(row.Purchased);
        case Col::Value:
            return AssetMoneyText(row.CurrentValue);
        case Col::AsOf:
            return dateText(row.AsOf);
        case Col::Gain:
            // Value less invested amount, negative for a loss: 1,200 now on 1,000 paid in gives
            // 200. Kinds without an invested amount get zero here, while their Invested column
            // stays blank.
            return AssetMoneyText(hasInvested(kind) ? row.CurrentValue - invested : Currency());
        }
        return {};
    }
};

class Printer
{
public:
    Printer(report::Report &r, const AssetReportContent &c) : r(r), c(c) {}

    void run();

private:
    report::Report &r;
    const AssetReportContent &c;

    // Goes by the number of dependents selected, not by how many were found, so the DID column
    // appears even if the list of dependents turns out empty.
    bool withDid() const { return c.selectedDependents > 0; }
    double pageCentre() const { return r.pageWidth() / 2; }
    // Starts a new page when fewer than the given number of lines remain. With automatic breaks
    // off during run(), a block that doesn't call this could run past the foot of the page.
    void breakUnless(int lines)
    {
        if (r.linesLeft() < lines)
            r.newPage();
    }

    void PrintPageHeader();
    void PrintClientBlock();
    void PrintBrokerBlock();
    void PrintDependents();
    void PrintSectionHeader(AssetKind kind);
    void PrintHoldingRow(AssetKind kind, const AssetRow &row);
    void PrintSubtotal(AssetKind kind);
    void PrintSection(AssetKind kind);
    void PrintTotal();
};

void Printer::PrintPageHeader()
{
    // The title's larger font first, so that the line's baseline has room for it.
    arial(r, 14, true);
    r.printCenter(assetStyleName(c.style), pageCentre());
    // Taken while the title's font is still current, so the rule clears the 14-point title and not
    // just the smaller date and page number printed next on the same line.
    const double ruleY = r.lineBottom() + 0.02;
    arial(r, 10);
    r.printLeft(report::formatDate(QStringLiteral("mmmm d, yyyy"), c.today), kLeft);
    r.printRight(QStringLiteral("Page ") + QString::number(r.pageNumber()), r.pageWidth() - kLeft);
    r.rule(kLeft, r.pageWidth() - kLeft, ruleY);
    r.newLines(2);
}

void Printer::PrintClientBlock()
{
    arial(r, 10, true);
    const StatementPerson &p = c.client;
    // The second address line is left out when empty, so the centred block closes up with no gap.
    QStringList lines{QStringLiteral("Client ID: ") + QString::number(p.ClientID), personNameLine(p), p.Address1};
    if (!p.Address2.isEmpty())
        lines << p.Address2;
    lines << p.City + QStringLiteral(", ") + p.State + QLatin1Char(' ') + p.ZipCode;
    for (const QString &line : lines) {
        r.printCenter(line, pageCentre());
        r.newLine();
    }
    PrintBrokerBlock();
}

void Printer::PrintBrokerBlock()
{
    // The agent's box stops at the right margin: a long name is cut there rather than printed
    // off the edge of a portrait page.
    const double agentWidth = std::min(kAgentBoxWidth, r.pageWidth() - kLeft - kAgentBox);
    r.clearTabs();
    r.setTab(kLeft, Align::Left);
    r.setTab(kAgentBox, Align::Left, agentWidth, kAgentBoxMargin);
    arial(r, 10, true);
    r.printTab(QStringLiteral("Broker:"));
    r.printTab(QStringLiteral("Agent Name:"));
    r.newLine();

    r.clearTabs();
    r.setTab(kLeft + kAgentIndent, Align::Left);
    // The indent moves the box right and is taken off its width, so the right edge stays put: with
    // a width of 2.0, the box starts at 6.2, is 1.8 wide and still ends at 8.0.
    r.setTab(kAgentBox + kAgentIndent, Align::Left, std::max(0.0, agentWidth - kAgentIndent), kAgentBoxMargin);
    arial(r, 10);
    const BrokerDealer &b = c.broker;
    // Prints both tab positions even when the right text is empty, so that each line uses up its
    // two tabs in order.
    const auto line = [this](const QString &left, const QString &right = {}) {
        r.printTab(left);
        r.printTab(right);
        r.newLine();
    };
    line(b.Name, c.agent.Name);
    // Without a contact the first address line moves up into its place. The agent's phone thus
    // stays on the second line in both cases, and the address is printed once.
    if (b.Contact.isEmpty()) {
        line(b.Address1, c.agent.Phone1);
    } else {
        line(b.Contact, c.agent.Phone1);
        if (!b.Address1.isEmpty())
            line(b.Address1);
    }
    if (!b.Address2.isEmpty())
        line(b.Address2);
    line(brokerCityLine(b));
    line(b.Phone1);
    r.clearTabs();
    r.newLines(2);
}

void Printer::PrintDependents()
{
    arial(r, 10, true);
    r.printInBox(QStringLiteral("DID"), 0.5, 0.3, Align::Left, false);
    r.printInBox(QStringLiteral("Dependent Name"), 0.8, 2.0, Align::Left, false);
    r.printInBox(QStringLiteral("Relationship"), 2.7, 1.9, Align::Left, false);
    r.printInBox(QStringLiteral("SSN"), 4.2, 1.0, Align::Left, false);
    r.printInBox(QStringLiteral("Phone"), 5.5, 1.0, Align::Left, false);
    r.printInBox(QStringLiteral("BIRTHDATE"), 7.0, 1.0, Align::Right, false);
    r.newLine();
    arial(r, 10);
    for (const AssetDependent &d : c.dependents) {
        breakUnless(1);
        // Set again for each row because a page break prints the page header, which changes the
        // font.
        arial(r, 10);
        r.printInBox(QString::number(d.DependentID), 0.5, 0.3, Align::Center, false);
        r.printInBox(d.SearchName, 0.8, 1.8, Align::Left, false);
        r.printInBox(d.Relationship, 2.7, 1.4, Align::Left, false);
        r.printInBox(d.SSN, 4.2, 1.0, Align::Left, false);
        // Marks the kind of phone by the first letter of its name, so "Home" gives "(H)" in front
        // of the number; nothing is printed without a number.
        if (!d.PreferredPhone.isEmpty())
            r.printInBox(QLatin1Char('(') + d.PreferredPhoneName.left(1) + QLatin1Char(')'), 5.5, 0.3, Align::Left, false);
        r.printInBox(d.PreferredPhone, 5.7, 1.0, Align::Left, false);
        if (d.DOB.isValid())
            r.printInBox(dateText(d.DOB), 7.0, 1.0, Align::Right, false);
        r.newLine();
    }
    r.newLine();
}

void Printer::PrintSectionHeader(AssetKind kind)
{
    arial(r, 10);
    // Four lines cover the title, the column headings, the gap after the rule and one row, so a
    // heading isn't left alone at the foot of a page. The count is taken with the 10-point font
    // current, before the larger title font is set.
    breakUnless(4);
    arial(r, 12, true);
    r.printInBox(QString::fromLatin1(assetKindDef(kind).title), kLeft, 2.1, Align::Left, false);
    r.newLine();
    arial(r, 10);
    for (const Column &col : sectionColumns(c.style, withDid()))
        r.printInBox(heading(c, col.id, kind), col.pos, col.width, col.align, col.cut);
    r.rule(kLeft, r.pageWidth() - kLeft, r.lineBottom() + 0.05);
    r.newLines(2);
}

void Printer::PrintHoldingRow(AssetKind kind, const AssetRow &row)
{
    arial(r, 10);
    // A section that runs over a page repeats its title and headings. The font is set again
    // afterwards, so the row doesn't depend on what the heading left behind.
    if (r.linesLeft() < 1) {
        r.newPage();
        PrintSectionHeader(kind);
        arial(r, 10);
    }
    const bool performance = c.style == AssetReportStyle::InvestmentPerformance;
    // The invested amount is fetched just for Investment Performance, the one style with columns
    // that show it, and once per row, since both the Invested and Gain columns use it.
    const RowTexts texts{c, kind, row, performance && hasInvested(kind) && c.invested ? c.invested(kind, row) : Currency()};
    for (const Column &col : sectionColumns(c.style, withDid()))
        r.printInBox(texts.text(col.id), col.pos, col.width, col.align, col.cut);
    r.newLine();
}

void Printer::PrintSubtotal(AssetKind kind)
{
    arial(r, 10);
    // Keeps the rule, the gap and the subtotal line together. If they move to a new page, the
    // section's headings are not repeated above them.
    breakUnless(3);
    const Column value = valueColumn(c.style);
    r.rule(value.pos, value.pos + value.width, r.lineBottom() + 0.05);
    r.newLines(2);
    r.printInBox(QString::fromLatin1(assetKindDef(kind).subtotalLabel), subtotalLabelBox(c.style), 1.5, Align::Right, false);
    // Comes from the totals of the build, not from adding up the rows printed here.
    r.printInBox(AssetMoneyText(c.totals.subtotal(kind)), value.pos, value.width, Align::Right, false);
    r.newLines(2);
}

void Printer::PrintSection(AssetKind kind)
{
    // A section marked for printing appears even without rows: title, headings and subtotal follow
    // directly on each other.
    PrintSectionHeader(kind);
    for (const AssetRow &row : c.rows[size_t(kind)]) {
        r.checkCancelled();
        PrintHoldingRow(kind, row);
        // One step per row matches the gauge's maximum, which run() sets to the number of rows in
        // the printed sections.
        r.status().stepGauge(1);
    }
    PrintSubtotal(kind);
}

void Printer::PrintTotal()
{
    arial(r, 10);
    breakUnless(4);
    arial(r, 10, true);
    r.newLines(2);
    // The grand total covers all six kinds, including those not printed. With printed subtotals of
    // 100 and 250 and an unprinted kind worth 50, this line shows 400.
    r.printLeft(QStringLiteral("TOTAL ASSETS:     ") + AssetMoneyText(c.totals.grandTotal), kLeft);
    r.newLine();
}

// Margins, break mode and page header are set before anything is printed, because the blocks
// depend on them. Automatic breaks are turned back on after the disclaimer.
void Printer::run()
{
    r.setMargins(0.5, 1.0, 0.5, 0.75);
    r.home();
    // Every break is the report's own choice (a repeated section heading, room kept for a
    // subtotal), never one the kit takes in the middle of a line feed.
    r.setAutoPageBreak(false);
    r.setPageHeader([this](report::Report &) { PrintPageHeader(); });

    qint64 rows = 0;
    for (AssetKind kind : AllAssetKinds)
        if (c.printed[size_t(kind)])
            rows += c.rows[size_t(kind)].size();
    r.status().setGaugeMin(0);
    // At least 1, so that a report without rows doesn't give the gauge an empty range.
    r.status().setGaugeMax(std::max<qint64>(rows, 1));
    r.status().setGaugeProgress(0);

    PrintClientBlock();
    if (withDid())
        PrintDependents();
    for (AssetKind kind : AllAssetKinds)
        if (c.printed[size_t(kind)])
            PrintSection(kind);
    PrintTotal();

    StatementLayout foot;
    foot.centre = 4.0;
    printDisclaimer(r, foot, c.disclaimer, c.today, true);
    r.setAutoPageBreak(true);
}

} // namespace

QString assetStyleName(AssetReportStyle style)
{
    switch (style) {
    case AssetReportStyle::CombinedAsset:
        return QStringLiteral("Combined Asset");
    case AssetReportStyle::DetailedInvestment:
        return QStringLiteral("Detailed Investment");
    case AssetReportStyle::InvestmentPerformance:
        return QStringLiteral("Investment Performance");
    }
    return {};
}

QPageLayout::Orientation assetStyleOrientation(AssetReportStyle style)
{
    return style == AssetReportStyle::CombinedAsset ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QString AssetMoneyText(Currency value)
{
    return report::formatCurrency(QString::fromLatin1(kMoneyPattern), value);
}

void PrintAssetReport(report::Report &r, const AssetReportContent &content)
{
    Printer(r, content).run();
}

QList<AssetDependent> readAssetDependents(db::Database &clientData, int clientId, const QList<int> &dependents)
{
    QList<AssetDependent> out;
    // With nobody chosen there is nothing to look up, and the query is skipped.
    if (dependents.isEmpty())
        return out;
    QVariantMap params{{QStringLiteral("C"), clientId}};
    QStringList list;
    for (int i = 0; i < dependents.size(); ++i) {
        // Numbered by position, with the ID bound as the value. A dependent listed twice gets two
        // placeholders but still returns one row, and an ID with no match simply adds none.
        list << QStringLiteral(":D%1").arg(i);
        params.insert(QStringLiteral("D%1").arg(i), dependents.at(i));
    }
    db::Query q(clientData, QStringLiteral("SELECT DependentID, SearchName, Relationship, SSN, PreferredPhone, "
                                           "PreferredPhoneName, DOB FROM LCLIENT WHERE ClientID = :C AND DependentID IN (%1)")
                                .arg(list.join(QStringLiteral(", "))));
    q.setParams(params);
    q.forEachRow([&] {
        AssetDependent d;
        d.DependentID = q.field(LCLIENT::DependentID).asInteger();
        d.SearchName = q.field(LCLIENT::SearchName).asString();
        d.Relationship = q.field(LCLIENT::Relationship).asString();
        d.SSN = q.field(LCLIENT::SSN).asString();
        d.PreferredPhone = q.field(LCLIENT::PreferredPhone).asString();
        d.PreferredPhoneName = q.field(LCLIENT::PreferredPhoneName).asString();
        d.DOB = q.field(LCLIENT::DOB).asDate();
        out << d;
    });
    return out;
}

} // namespace reportcenter
