/*
 * Prints the product dates reports from an opened row set. layoutOf turns the report type and kind
 * into a Layout: tab stops, headings, functions that give each cell its text, and the sums under
 * the columns. PrintProductDatesReport then walks the rows that pass the filter, reads each row's
 * detail sums once into RowValues, adds them to the running ProductDatesSums and prints the row
 * from the same values. Agent production also breaks the rows into groups on a change of agent, so
 * its rows must arrive ordered by agent. The functions at the end build names, label lines and the
 * detail sums from the client data.
 */
#include "reports/productdatesreport.h"

#include <functional>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/report/picture.h"
#include "platform/report/report.h"
#include "products/core/stockrules.h"
#include "reports/clientlist.h"
#include "reports/reportconventions.h"
#include "shell/core/utils.h"

namespace reports {

using report::Align;

namespace {

// Thousands grouped, no digit before the point below one.
const QString kPricePattern = QStringLiteral("\"$\"##,###,###,###.00##");
// The names count the places after the point: first the 0 places, then the optional # ones, so
// .0000## is four to six.
const QString kFourToSix = QStringLiteral("##,###,###,###.0000##");
const QString kTwoToFour = QStringLiteral("##,###,###,###.00##");
const QString kTwoToSix = QStringLiteral("##,###,###,###.00####");

const QString kFont = QStringLiteral("Arial");
constexpr double kBodySize = 9;

// What one row prints besides its own columns: the name and the sums read from its detail rows,
// read once per row.
struct RowValues
{
    // Text from FormatInsuredName, so it can be a company name rather than a person's.
    QString insured;
    // A percentage: 50 credits half the premium. Stays 0 when the rows are not commission rows,
    // and 0 prints as blank.
    double split = 0;
    // Filled for annuities only. The detail sums below likewise stay zero for kinds that do not
    // use them, which lets addToSums add them without asking the kind.
    db::Currency contributions;
    double shares = 0;
    // Worked out from the price and the summed shares, not read from the row's CurrentValue.
    db::Currency holdingValue;
    double units = 0;
    db::Currency subValue;
};

// What a cell function may read. It holds references only and is built for a single printRow call;
// `row` is the live cursor, so a cell must run before the cursor moves on.
struct Context
{
    db::DataSet &row;
    const RowValues &v;
    const ProductDatesPrint &p;
};

using Cell = std::function<QString(const Context &)>;

// A tab stop with its heading. A layout with twoHeadings off prints heading2 alone, so a one-line
// heading belongs there.
struct LayoutColumn
{
    Column stop;
    QString heading1, heading2;
};

// A sum and the zero-based index of the column it prints under. The index does not follow the
// column by itself: whoever inserts or removes a column must change it too.
struct TotalCell
{
    int column;
    std::function<QString(const ProductDatesSums &)> text;
};

// Everything that differs between the reports, as data, so that one set of printing functions
// serves them. Columns, the cells of each line and the totals are matched by position alone and
// have to be changed together.
struct Layout
{
    QList<LayoutColumn> columns;
    bool twoHeadings = true;
    QList<QList<Cell>> lines;   // each row line: one cell per column from the first, the rest blank
    // Lines asked for before a row is begun, so that a row does not straddle two pages: 3 stands
    // for two lines and the blank one after them.
    int keepTogether = 1;
    bool blankAfterRow = false;
    QList<TotalCell> totals;
    // The first column that prints the totals' labels (after a split column).
    int labelColumn = 0;
};

// ---- cells -----------------------------------------------------------------------------------

Cell text(const char *field)
{
    // Converted once, when the layout is built, and copied into the cell, which runs again for
    // each row.
    const QString name = QString::fromLatin1(field);
    return [name](const Context &c) { return c.row.field(name).asString(); };
}

Cell date(const QString &field)
{
    // The name is captured by value because the cell outlives the argument it was made from.
    return [field](const Context &c) { return storedDateText(c.row.field(field).asDate()); };
}

Cell date(const char *field)
{
    return date(QString::fromLatin1(field));
}

// Whether a zero amount prints as a figure or leaves its column empty. The agent production
// layouts use Blank for their amounts.
enum class Zero { Shows, Blank };

Cell money(const char *field, Zero zero = Zero::Shows)
{
    const QString name = QString::fromLatin1(field);
    return [name, zero](const Context &c) {
        const db::Currency v = c.row.field(name).asCurrency();
        return zero == Zero::Blank && v.isZero() ? QString() : moneyText(v);
    };
}

Cell wholeMoney(const char *field)
{
    const QString name = QString::fromLatin1(field);
    // The field is read as an integer before it becomes a Currency, so cents are gone before
    // wholeDollarText sees the value.
    return [name](const Context &c) { return wholeDollarText(db::Currency::fromWhole(c.row.field(name).asInteger())); };
}

QString number(const QString &pattern, double value, Zero zero = Zero::Shows)
{
    // Only an exact zero is left blank; a tiny amount such as 0.00001 still goes through the
    // pattern.
    return zero == Zero::Blank && value == 0 ? QString() : report::formatNumber(pattern, value);
}

QString moneyOf(db::Currency value, Zero zero = Zero::Shows)
{
    return zero == Zero::Blank && value.isZero() ? QString() : moneyText(value);
}

const Cell insured = [](const Context &c) { return c.v.insured; };
// Holds a place in the middle of a line so that later cells stay under their columns. Cells at the
// end of a line can simply be left out.
const Cell blank = [](const Context &) { return QString(); };

Cell iraText()
{
    return [](const Context &c) {
        // The stored code is turned into its text with the two lists the caller supplies, so they
        // have to match each other.
        return IraTypeText(c.row.field(QStringLiteral("IRAType")).asString(), c.p.iraTypeChars, c.p.iraTypeStrings);
    };
}

// ---- totals ----------------------------------------------------------------------------------

TotalCell totalMoney(int column, db::Currency ProductDatesSums::*sum)
{
    // The pointer to member is read when the totals print, not when the layout is built, so the
    // same cell serves an agent's group and the grand totals. With &ProductDatesSums::premium it
    // prints s.premium.
    return {column, [sum](const ProductDatesSums &s) { return moneyText(s.*sum); }};
}

TotalCell totalNumber(int column, double ProductDatesSums::*sum, const QString &pattern)
{
    return {column, [sum, pattern](const ProductDatesSums &s) { return report::formatNumber(pattern, s.*sum); }};
}

// ---- layouts ---------------------------------------------------------------------------------

LayoutColumn col(double pos, double width, const char *h1, const char *h2, Align align = Align::Left)
{
    // The inner braces make the tab stop, the other two values the headings above it.
    return {{pos, width, align}, QString::fromLatin1(h1), QString::fromLatin1(h2)};
}

QString dateKindHeading(const ProductDatesPrint &p, const QStringList &byKind)
{
    // An index past the end takes the last heading and a negative one the first: 5 with three
    // headings gives entry 2. `byKind` must not be empty, or the upper bound would be -1, below
    // the lower one.
    const int at = std::clamp(p.options.dateKind, 0, int(byKind.size()) - 1);
    return byKind.at(at);
}

// Listing by issue date leaves room for a smoker column. For another date kind that column gives
// way to the chosen date, which stands before the issue date.
Layout policyDates(const ProductDatesPrint &p)
{
    Layout l;
    const QString dateColumn = DateColumnName(p.options);
    if (dateColumn == QLatin1String("IssueDate")) {
        l.columns = {col(0.5, 1.5, "", "Insured"),          col(2.05, 0.8, "Issue", "Date"),
                     col(2.9, 1.3, "Product", "Type"),      col(4.25, 1.2, "", "Plan"),
                     col(5.5, 0.4, "Smo", "Ker", Align::Center), col(5.95, 1.1, "Policy", "Number"),
                     col(7.1, 1.5, "", "Company"),          col(8.65, 1, "Annual", "Premium", Align::Right),
                     col(9.7, 1, "Preferred", "Phone")};
        l.lines = {{insured, date("IssueDate"), text("ProductType"), text("PlanName"), text("Smoker"), text("Number"),
                    text("Company"), money("AnnualPremium"), text("PreferredPhone")}};
    } else {
        // Tells the two remaining headings apart: AppDate is headed "Application", anything else
        // "Req. Eff.".
        const bool application = dateColumn == QLatin1String("AppDate");
        l.columns = {col(0.5, 1.3, "", "Insured"),
                     col(1.85, 0.8, application ? "Application" : "Req. Eff.", "Date"),
                     col(2.7, 0.8, "Issue", "Date"),
                     col(3.55, 1.2, "Product", "Type"),
                     col(4.8, 1.2, "", "Plan"),
                     col(6.05, 1.1, "Policy", "Number"),
                     col(7.2, 1.5, "", "Company"),
                     col(8.75, 1, "Annual", "Premium", Align::Right),
                     col(9.8, 0.9, "Preferred", "Phone")};
        l.lines = {{insured, date(dateColumn), date("IssueDate"), text("ProductType"), text("PlanName"), text("Number"),
                    text("Company"), money("AnnualPremium"), text("PreferredPhone")}};
    }
    // One index serves both branches because each has the premium as its eighth column. Adding a
    // column before it in one branch only would put the total under the wrong heading there.
    l.totals = {totalMoney(7, &ProductDatesSums::premium)};
    return l;
}

Layout policyCompany(const ProductDatesPrint &p)
{
    // The issue date has a column of its own, so the last column shows the requested date if that
    // was chosen and the application date for any other choice, the issue date included.
    const bool requested = DateColumnName(p.options) == QLatin1String("ReqDate");
    Layout l;
    l.columns = {col(0.5, 1.7, "", "Company"),        col(2.25, 1.4, "Product", "Type"),
                 col(3.7, 1.2, "", "Plan"),           col(4.95, 1, "Annual", "Premium", Align::Right),
                 col(6, 1.4, "", "Insured"),          col(7.45, 1.2, "Policy", "Number"),
                 col(8.7, 0.8, "Date", "Issued"),     col(9.55, 1, requested ? "X Req" : "Application", "Date")};
    l.lines = {{text("Company"), text("ProductType"), text("PlanName"), money("AnnualPremium"), insured, text("Number"),
                date("IssueDate"), date(requested ? "ReqDate" : "AppDate")}};
    l.totals = {totalMoney(3, &ProductDatesSums::premium)};
    return l;
}

// Face amount, monthly benefit and deductible print in whole dollars and have no total; only the
// premium is summed.
Layout insurancePlans(const ProductDatesPrint &p)
{
    const bool requested = DateColumnName(p.options) == QLatin1String("ReqDate");
    Layout l;
    l.columns = {col(0.5, 1.2, "Product", "Type"),
                 col(1.75, 1.1, "", "Plan"),
                 col(2.9, 1.2, "", "Company"),
                 col(4.15, 0.7, "Annual", "Premium", Align::Right),
                 col(4.9, 1.2, "", "Insured"),
                 col(6.15, 0.9, "Face", "Amount", Align::Right),
                 col(7.1, 0.9, "Monthly", "Benefit", Align::Right),
                 col(8.05, 0.9, "", "Deductible", Align::Right),
                 col(9, 0.8, requested ? "X Req." : "Application", "Date"),
                 col(9.85, 0.8, "Issue", "Date")};
    l.lines = {{text("ProductType"), text("PlanName"), text("Company"), money("AnnualPremium"), insured,
                wholeMoney("FaceAmount"), wholeMoney("MonthlyBenefit"), wholeMoney("Deductible"),
                date(requested ? "ReqDate" : "AppDate"), date("IssueDate")}};
    l.totals = {totalMoney(3, &ProductDatesSums::premium)};
    return l;
}

// The sum of the deposit rows, not a column of the product. Zero prints as an amount here, while
// annuityProduction leaves it blank.
const Cell contributions = [](const Context &c) { return moneyText(c.v.contributions); };

// Transaction and maturity date both have a column, so the chosen date kind does not change the
// layout. The current value is shown per row but not totalled.
Layout annuityDates(const ProductDatesPrint &)
{
    Layout l;
    l.columns = {col(0.5, 1.2, "", "Annuitant"),        col(1.75, 0.85, "Transaction", "Date"),
                 col(2.65, 0.85, "Maturity", "Date"),   col(3.55, 1.1, "Product", "Type"),
                 col(4.7, 1, "Account", "Number"),      col(5.75, 1.1, "Net", "Contribution", Align::Right),
                 col(6.9, 1.2, "Current", "Value", Align::Right), col(8.15, 0.85, "", "As of"),
                 col(9.05, 1.45, "", "Company")};
    l.lines = {{insured, date("TxDate"), date("MaturityDate"), text("ProductType"), text("Number"), contributions,
                money("CurrentValue"), date("AsOf"), text("Company")}};
    l.totals = {totalMoney(5, &ProductDatesSums::contributions)};
    return l;
}

// Prints the three dates side by side whichever one the rows were chosen by, so nothing is read
// from the options.
Layout annuityCompany(const ProductDatesPrint &)
{
    Layout l;
    l.columns = {col(0.5, 1.7, "", "Company"),          col(2.25, 1.4, "Product", "Type"),
                 col(3.7, 1.2, "Account", "Number"),    col(4.95, 1.2, "Net", "Contribution", Align::Right),
                 col(6.2, 1.4, "", "Annuitant"),        col(7.65, 0.8, "Transaction", "Date"),
                 col(8.5, 0.8, "Maturity", "Date"),     col(9.35, 0.8, "X/Eff", "Date")};
    l.lines = {{text("Company"), text("ProductType"), text("Number"), contributions, insured, date("TxDate"),
                date("MaturityDate"), date("Xdate")}};
    l.totals = {totalMoney(3, &ProductDatesSums::contributions)};
    return l;
}

// These cells print what readValues has already summed; a query here would run again for each
// column that uses the cell.
const Cell shares = [](const Context &c) { return number(kFourToSix, c.v.shares); };
const Cell units = [](const Context &c) { return number(kFourToSix, c.v.units); };
const Cell subValue = [](const Context &c) { return moneyText(c.v.subValue); };

// Each holding takes two lines, and a heading such as "Trade Date/" over "IRA Type" names the
// first line's cell and then the second's. The second line ends at the price, leaving the last two
// columns empty.
Layout stockDates(const ProductDatesPrint &p)
{
    Layout l;
    l.columns = {col(0.5, 1.5, "Shareholder/", "Owner"),      col(2.05, 1, "Trade Date/", "IRA Type"),
                 col(3.1, 2, "Company/", "Product Type"),      col(5.15, 1.3, "Account #/", "Soc. Sec. #"),
                 col(6.5, 1.3, "Total Shares/", "Price/Share", Align::Right),
                 col(7.85, 1.5, "Current", "Value", Align::Right), col(9.4, 1, "", "As Of")};
    l.lines = {{insured, date(DateColumnName(p.options)), text("Company"), text("Number"), shares, money("CurrentValue"),
                date("AsOf")},
               {text("Owner"), iraText(), text("ProductType"), text("SSN"),
                [](const Context &c) {
                    // The price passes through Currency and prints in the form of moneyText,
                    // unlike stockProduction, which formats the floating value with kPricePattern.
                    return moneyText(db::Currency::fromDouble(c.row.field(QStringLiteral("CurrentPrice")).asFloat()));
                }}};
    l.keepTogether = 3;
    l.blankAfterRow = true;
    // The value total adds the stored CurrentValue that this layout prints. stockCompany prints
    // and totals the worked-out holding value instead, so the two reports can show different
    // figures for the same holding.
    l.totals = {totalNumber(4, &ProductDatesSums::shares, kTwoToFour), totalMoney(5, &ProductDatesSums::value)};
    return l;
}

Layout stockCompany(const ProductDatesPrint &)
{
    Layout l;
    l.columns = {col(0.25, 2.2, "Company/", "Product Type"), col(2.5, 1.5, "", "Agent Name"),
                 col(4.05, 1.3, "Account #/", "Soc. Sec #"), col(5.4, 1.8, "Insured/", "Owner"),
                 col(7.25, 1, "", "IRA Type"),               col(8.3, 1, "Total ", "Shares", Align::Right),
                 col(9.35, 1.15, "Current", "Value", Align::Right)};
    // The value of the holding, the same figure the totals add.
    const Cell holdingValue = [](const Context &c) { return moneyText(c.v.holdingValue); };
    // The second line needs a blank under the agent's name so that the Social Security number
    // falls under "Account #/". The three columns after the owner are left out and stay empty.
    l.lines = {{text("Company"), text("AgentName"), text("Number"), insured, iraText(), shares, holdingValue},
               {text("ProductType"), blank, text("SSN"), text("Owner")}};
    l.keepTogether = 3;
    l.blankAfterRow = true;
    l.totals = {totalNumber(5, &ProductDatesSums::shares, kTwoToFour), totalMoney(6, &ProductDatesSums::holdingValue)};
    return l;
}

Layout variableAnnuityDates(const ProductDatesPrint &p)
{
    Layout l;
    l.columns = {col(0.5, 1.8, "Account Name/", "Annuitant"),   col(2.35, 1, "Acct. Date/", "IRA Type"),
                 col(3.4, 2, "Company/", "Product Type"),        col(5.45, 1.4, "Account #/", "Soc. Sec. #"),
                 col(6.9, 0.9, "Mode/", "Annual", Align::Right), col(7.85, 1.2, "Total", "Units", Align::Right),
                 col(9.1, 1.2, "", "Value", Align::Right)};
    // Units and value come from the sub-account sums in RowValues, not from columns of the row,
    // and the totals below add those same figures.
    l.lines = {{insured, date(DateColumnName(p.options)), text("Company"), text("Number"), money("ModalAmount"), units,
                subValue},
               {text("Annuitant"), iraText(), text("ProductType"), text("SSN"), text("Mode")}};
    l.keepTogether = 3;
    l.blankAfterRow = true;
    l.totals = {totalNumber(5, &ProductDatesSums::units, kTwoToSix), totalMoney(6, &ProductDatesSums::subValue)};
    return l;
}

Layout variableAnnuityCompany(const ProductDatesPrint &)
{
    Layout l;
    l.columns = {col(0.5, 2, "Company/", "ProductType"),     col(2.55, 1.5, "", "Agent Name"),
                 col(4.1, 1.3, "Account #/", "Soc. Sec. #"),  col(5.45, 1.8, "Insured/", "Annuitant"),
                 col(7.3, 1, "", "IRA Type"),                 col(8.35, 1, "Total", "Units", Align::Right),
                 col(9.4, 1.15, "", "Value", Align::Right)};
    // Same two-line scheme as stockCompany, with the annuitant in the owner's place and units in
    // the place of shares.
    l.lines = {{text("Company"), text("AgentName"), text("Number"), insured, iraText(), units, subValue},
               {text("ProductType"), blank, text("SSN"), text("Annuitant")}};
    l.keepTogether = 3;
    l.blankAfterRow = true;
    l.totals = {totalNumber(5, &ProductDatesSums::units, kTwoToSix), totalMoney(6, &ProductDatesSums::subValue)};
    return l;
}

// `first` is the column that shows the modal amount over the annual one; the total under it is the
// annual amount. The death benefit and the value must be the next two columns: 4 gives columns 4,
// 5 and 6.
QList<TotalCell> variableLifeTotals(int first)
{
    return {totalMoney(first, &ProductDatesSums::annualAmount), totalMoney(first + 1, &ProductDatesSums::currentDB),
            totalMoney(first + 2, &ProductDatesSums::subValue)};
}

Layout variableLifeDates(const ProductDatesPrint &p)
{
    Layout l;
    l.columns = {col(0.5, 1.8, "Insured/", "Owner"),         col(2.35, 1, "Issue Date/", "Issue Age"),
                 col(3.4, 2.2, "Company/", "Product Type"),   col(5.65, 1.4, "Account #/", "Soc. Sec. #"),
                 col(7.1, 0.8, "Modal $/", "Annual $", Align::Right), col(7.95, 1.3, "C. Death", "Benefit", Align::Right),
                 col(9.3, 1.2, "", "Value", Align::Right)};
    // The modal amount stands on the first line and the annual amount under it on the second, both
    // in column 4, which is where variableLifeTotals puts the annual sum.
    l.lines = {{insured, date(DateColumnName(p.options)), text("Company"), text("Number"), money("ModalAmount"),
                money("CurrentDB"), subValue},
               {text("Owner"), text("IssueAge"), text("ProductType"), text("SSN"), money("AnnualAmount")}};
    l.keepTogether = 3;
    l.blankAfterRow = true;
    l.totals = variableLifeTotals(4);
    return l;
}

Layout variableLifeCompany(const ProductDatesPrint &)
{
    Layout l;
    l.columns = {col(0.5, 2, "Company", "Product Type"),      col(2.55, 1.5, "Agent Name", ""),
                 col(4.1, 1.3, "Account #/", "Soc. Sec.#"),    col(5.45, 1.6, "Insured/", "Owner"),
                 col(7.1, 0.8, "Modal $/", "Annual $", Align::Right), col(7.95, 1.3, "C. Death", "Benefit", Align::Right),
                 col(9.3, 1.2, "", "Value", Align::Right)};
    // The agent's name has no partner on the second line, hence the blank there. The money columns
    // sit at the same indexes as in variableLifeDates, so both pass 4 for the totals.
    l.lines = {{text("Company"), text("AgentName"), text("Number"), insured, money("ModalAmount"), money("CurrentDB"),
                subValue},
               {text("ProductType"), blank, text("SSN"), text("Owner"), money("AnnualAmount")}};
    l.keepTogether = 3;
    l.blankAfterRow = true;
    l.totals = variableLifeTotals(4);
    return l;
}

// ---- agent production ----------------------------------------------------------------------------

// With commission rows a split column goes first; the layout's own columns then take the tab stops
// of `withSplit` (one per column, the split's first).
void addSplitColumn(Layout &l, const QList<std::pair<double, double>> &withSplit, const QList<Align> &aligns)
{
    // `withSplit` needs one entry more than the layout has columns and `aligns` exactly as many,
    // as both are read by index. The policy layout has 8 columns, so it passes 9 stops and 8
    // alignments.
    QList<LayoutColumn> columns {{{withSplit.at(0).first, withSplit.at(0).second, Align::Left}, QString(),
                                  QStringLiteral("Split %")}};
    for (int i = 0; i < l.columns.size(); ++i) {
        LayoutColumn c = l.columns.at(i);
        // Only the stop is replaced. The headings stay with their column, so a heading chosen by
        // date kind survives the move.
        c.stop = {withSplit.at(i + 1).first, withSplit.at(i + 1).second, aligns.at(i)};
        columns << c;
    }
    l.columns = columns;
    // A commission row without a split prints an empty cell rather than a zero percentage.
    const Cell split = [](const Context &c) { return c.v.split == 0 ? QString() : rateText(c.v.split); };
    // Each line gets a cell in front, not just the first, or the later lines would slip one column
    // to the left.
    for (int i = 0; i < l.lines.size(); ++i)
        l.lines[i].prepend(i == 0 ? split : blank);
    // The totals point at columns by index and have to follow the shift: a premium total at 6 goes
    // to 7.
    for (TotalCell &t : l.totals)
        ++t.column;
    // The split column is too narrow for an agent's name or the totals label, so the labels start
    // one column further on.
    l.labelColumn = 1;
}

Layout policyProduction(const ProductDatesPrint &p)
{
    Layout l;
    // The headings must stand in the order of the kind's date kinds, because the same index picks
    // the date column in DateColumnName.
    const QString when = dateKindHeading(p, {QStringLiteral("Application"), QStringLiteral("Issue"), QStringLiteral("X Req")});
    l.columns = {col(0.5, 1.6, "", "Company"),   col(2.2, 1.5, "Product", "Type"), col(3.8, 1.5, "", "Insured"),
                 col(5.4, 1.3, "", "Plan"),      col(6.75, 0.2, "", "ST"),
                 {{7, 1, Align::Left}, when, QStringLiteral("Date")},
                 col(8.1, 1, "Annual", "Premium", Align::Right), col(9.2, 1.3, "Current", "Value", Align::Right)};
    // Status is the product's own; the client's comes as Status_1. The premium cell prints the
    // full premium even on commission rows, where the total adds only the agent's share.
    l.lines = {{text("Company"), text("ProductType"), insured, text("PlanName"), text("Status"),
                date(DateColumnName(p.options)), money("AnnualPremium", Zero::Blank), money("CurrentValue", Zero::Blank)}};
    l.keepTogether = 2;
    l.totals = {totalMoney(6, &ProductDatesSums::premium), totalMoney(7, &ProductDatesSums::value)};
    // Has to come last: addSplitColumn shifts the columns, cells and totals that are already in
    // place, and anything set after it would overwrite that.
    if (UsesCommissionTables(p.options))
        addSplitColumn(l, {{0.5, 0.5}, {1.1, 1.5}, {2.7, 1.4}, {4.2, 1.4}, {5.7, 1.3}, {7.05, 0.2}, {7.3, 0.8}, {8.2, 1}, {9.3, 1.2}},
                       {Align::Left, Align::Left, Align::Left, Align::Left, Align::Left, Align::Left, Align::Right, Align::Right});
    return l;
}

Layout annuityProduction(const ProductDatesPrint &p)
{
    Layout l;
    const QString when =
        dateKindHeading(p, {QStringLiteral("Transaction"), QStringLiteral("Maturity"), QStringLiteral("X Req")});
    // A zero rate is left blank, in line with the zero amounts in the neighbouring columns.
    const Cell rate = [](const Context &c) {
        const double r = c.row.field(QStringLiteral("CurrentRate")).asFloat();
        return r == 0 ? QString() : rateText(r);
    };
    const Cell contribution = [](const Context &c) { return moneyOf(c.v.contributions, Zero::Blank); };
    l.columns = {col(0.5, 1.5, "", "Company"),         col(2.1, 1.2, "Product", "Type"),
                 col(3.4, 1.3, "Account", "Number"),   col(4.8, 1.5, "", "Annuitant"),
                 {{6.4, 0.8, Align::Left}, when, QStringLiteral("Date")},
                 col(7.3, 0.6, "Current", "Rate", Align::Right), col(8, 1.2, "Net", "Contribution", Align::Right),
                 col(9.3, 1.2, "Current", "Value", Align::Right)};
    l.lines = {{text("Company"), text("ProductType"), text("Number"), insured, date(DateColumnName(p.options)), rate,
                contribution, money("CurrentValue", Zero::Blank)}};
    l.keepTogether = 2;
    l.totals = {totalMoney(6, &ProductDatesSums::contributions), totalMoney(7, &ProductDatesSums::value)};
    // The total indexes above count the columns without the split; this call moves them from 6 and
    // 7 to 7 and 8.
    if (UsesCommissionTables(p.options))
        addSplitColumn(l, {{0.5, 0.4}, {1, 1.5}, {2.6, 1.1}, {3.8, 1.2}, {5.1, 1.4}, {6.6, 0.8}, {7.5, 0.6}, {8.2, 1.1}, {9.4, 1.1}},
                       {Align::Left, Align::Left, Align::Left, Align::Left, Align::Left, Align::Right, Align::Right, Align::Right});
    return l;
}

Layout stockProduction(const ProductDatesPrint &p)
{
    Layout l;
    // The first headings are all empty, so a single heading line is printed.
    l.twoHeadings = false;
    const Cell price = [](const Context &c) {
        return number(kPricePattern, c.row.field(QStringLiteral("CurrentPrice")).asFloat(), Zero::Blank);
    };
    const Cell totalShares = [](const Context &c) { return number(kTwoToFour, c.v.shares, Zero::Blank); };
    l.columns = {col(0.5, 2, "", "Company"),           col(2.6, 1.4, "", "Shareholder"),
                 col(4.1, 0.8, "", "Trade Date"),      col(5, 0.8, "", "Pr/Share", Align::Right),
                 col(5.9, 1.3, "", "Total Shares", Align::Right), col(7.3, 1.3, "", "Current Value", Align::Right),
                 col(8.7, 0.8, "", "As of")};
    l.lines = {{text("Company"), insured, date("TxDate"), price, totalShares, money("CurrentValue", Zero::Blank),
                date("AsOf")}};
    l.keepTogether = 2;
    l.totals = {totalNumber(4, &ProductDatesSums::shares, kTwoToFour), totalMoney(5, &ProductDatesSums::value)};
    if (UsesCommissionTables(p.options)) {
        // No room for the price beside the split.
        l.columns.removeAt(3);
        // The cell has to go along with its column, or each later cell would print one column too
        // far to the right.
        l.lines.first().removeAt(3);
        // With the price gone, shares and value move from 4 and 5 to 3 and 4. addSplitColumn then
        // adds one to each, which brings them back to 4 and 5.
        l.totals = {totalNumber(3, &ProductDatesSums::shares, kTwoToFour), totalMoney(4, &ProductDatesSums::value)};
        addSplitColumn(l, {{0.5, 0.6}, {1.2, 1.8}, {3.1, 1.5}, {4.7, 1}, {5.8, 1.3}, {7.2, 1.5}, {8.8, 0.6}},
                       {Align::Left, Align::Left, Align::Right, Align::Right, Align::Right, Align::Left});
    }
    return l;
}

// Shows no date and no split column, so the options have no influence on this layout.
Layout variableAnnuityProduction(const ProductDatesPrint &)
{
    Layout l;
    l.columns = {col(0.5, 2, "Company/", "ProductType"),    col(2.6, 1.4, "Account #/", "Soc. Sec. #"),
                 col(4.1, 1.8, "Insured/", "Annuitant"),     col(6, 1, "Acct.Type", ""),
                 col(7.1, 1.2, "Total", "Units", Align::Right), col(8.4, 1.2, "", "Value", Align::Right)};
    // The second line stops after the annuitant; account type, units and value have nothing
    // beneath them.
    l.lines = {{text("Company"), text("Number"), insured, iraText(),
                [](const Context &c) { return number(kTwoToSix, c.v.units, Zero::Blank); },
                [](const Context &c) { return moneyOf(c.v.subValue, Zero::Blank); }},
               {text("ProductType"), text("SSN"), text("Annuitant")}};
    l.keepTogether = 3;
    l.blankAfterRow = true;
    l.totals = {totalNumber(4, &ProductDatesSums::units, kTwoToSix), totalMoney(5, &ProductDatesSums::subValue)};
    return l;
}

// Without the agent's name column of variableLifeCompany the amounts begin one column earlier, so
// the totals start at 3 instead of 4.
Layout variableLifeProduction(const ProductDatesPrint &)
{
    Layout l;
    l.columns = {col(0.5, 2, "Company/", "Product Type"),   col(2.6, 1.4, "Account #/", "Soc. Sec. #"),
                 col(4.1, 1.8, "Insured/", "Owner"),         col(6, 1, "Modal $/", "Annual $", Align::Right),
                 col(7.1, 1.2, "C. Death", "Benefit", Align::Right), col(8.4, 1.2, "", "Value", Align::Right)};
    l.lines = {{text("Company"), text("Number"), insured, money("ModalAmount", Zero::Blank), money("CurrentDB", Zero::Blank),
                [](const Context &c) { return moneyOf(c.v.subValue, Zero::Blank); }},
               {text("ProductType"), text("SSN"), text("Owner"), money("AnnualAmount", Zero::Blank)}};
    l.keepTogether = 3;
    l.blankAfterRow = true;
    l.totals = variableLifeTotals(3);
    return l;
}

// Picks the layout by report type first, then by kind. Product dates has no inner switch and goes
// on to the last one, as would a kind that no case of an inner switch matches.
Layout layoutOf(const ProductDatesPrint &p)
{
    using K = ProductDatesKind;
    switch (p.options.report) {
    case ProductDatesReport::AgentProduction:
        switch (p.options.kind) {
        case K::Policy: return policyProduction(p);
        case K::Annuity: return annuityProduction(p);
        case K::StockFund: return stockProduction(p);
        case K::VariableAnnuity: return variableAnnuityProduction(p);
        case K::VariableLife: return variableLifeProduction(p);
        }
        break;
    case ProductDatesReport::InsurancePlans:
        // The kind is not looked at, because this report reads policies whatever kind is set.
        return insurancePlans(p);
    case ProductDatesReport::Company:
        switch (p.options.kind) {
        case K::Policy: return policyCompany(p);
        case K::Annuity: return annuityCompany(p);
        case K::StockFund: return stockCompany(p);
        case K::VariableAnnuity: return variableAnnuityCompany(p);
        case K::VariableLife: return variableLifeCompany(p);
        }
        break;
    case ProductDatesReport::ProductDates:
        break;
    }
    switch (p.options.kind) {
    case K::Policy: return policyDates(p);
    case K::Annuity: return annuityDates(p);
    case K::StockFund: return stockDates(p);
    case K::VariableAnnuity: return variableAnnuityDates(p);
    case K::VariableLife: return variableLifeDates(p);
    }
    // Reached only by a kind outside the enumerators; the function must still return a layout.
    return policyDates(p);
}

// ---- printing --------------------------------------------------------------------------------

QList<Column> stopsOf(const Layout &l)
{
    // Headings, rows and totals all take their stops from here, which keeps them aligned with one
    // another.
    QList<Column> stops;
    for (const LayoutColumn &c : l.columns)
        stops << c.stop;
    return stops;
}

// Sets stops, font and weight itself instead of relying on what was in force, since it also runs
// as the repeated heading. It leaves bold off for the rows that follow.
void printHeadings(report::Report &r, const Layout &l)
{
    setColumns(r, 0, stopsOf(l), Fit::Uncut);
    r.setFont(kFont, kBodySize);
    r.setBold(true);
    if (l.twoHeadings) {
        for (const LayoutColumn &c : l.columns)
            r.printTab(c.heading1);
        r.newLine();
    }
    for (const LayoutColumn &c : l.columns)
        r.printTab(c.heading2);
    r.newLine();
    r.setBold(false);
}

// Gathers what a row needs beyond its own columns, with the cursor on that row. The detail queries
// go to `clientData` and depend on the kind, so a row costs no more queries than its layout needs.
RowValues readValues(db::DataSet &row, db::Database &clientData, const ProductDatesPrint &p)
{
    RowValues v;
    v.insured = FormatInsuredName(row);
    // The Split column is asked for only when the statement reads commission rows; otherwise the
    // value stays 0.
    if (UsesCommissionTables(p.options))
        v.split = row.field(QStringLiteral("Split")).asFloat();
    const int client = row.field(QStringLiteral("ClientID")).asInteger();
    const int dependent = row.field(QStringLiteral("DependentID")).asInteger();
    const int seq = row.field(QStringLiteral("SequenceNo")).asInteger();
    const QString number = row.field(QStringLiteral("Number")).asString();
    // The options can still hold another kind while the insurance plans report is printed. Taking
    // Policy here keeps a leftover Annuity, for example, from summing deposits for policy rows.
    switch (p.options.report == ProductDatesReport::InsurancePlans ? ProductDatesKind::Policy : p.options.kind) {
    case ProductDatesKind::Annuity:
        v.contributions = SumProductDetail(clientData, client, dependent, seq);
        break;
    case ProductDatesKind::StockFund:
        v.shares = SumHoldingShares(clientData, client, dependent, seq);
        // Needs the shares summed on the line before.
        v.holdingValue = products::StockBalance(row.field(QStringLiteral("CurrentPrice")).asFloat(), v.shares);
        break;
    // Sub-accounts are found by the account number alone, not by client, dependent and sequence as
    // deposits and shares are.
    case ProductDatesKind::VariableAnnuity:
    case ProductDatesKind::VariableLife:
        v.units = SumSubAccountUnits(clientData, p.options.kind, number);
        v.subValue = SumSubAccountValues(clientData, p.options.kind, number);
        break;
    case ProductDatesKind::Policy:
        break;
    }
    return v;
}

// Adds one row to one set of sums. It is kind-neutral: each sum is added every time, and what a
// kind does not have counts as zero.
void addToSums(ProductDatesSums &s, db::DataSet &row, const RowValues &v, const ProductDatesPrint &p)
{
    // The columns a row carries depend on the kind, so a missing one yields zero instead of being
    // read.
    const auto money = [&row](const char *field) {
        const QString name = QString::fromLatin1(field);
        return row.fieldIndex(name) >= 0 ? row.field(name).asCurrency() : db::Currency();
    };
    ++s.rows;
    // A premium of 1,000 with a split of 50 adds 500 on commission rows and 1,000 otherwise. The
    // sums after it are not scaled by the split.
    const db::Currency premium = money("AnnualPremium");
    // On commission rows an agent is credited with the share of the premium the split gives.
    s.premium += UsesCommissionTables(p.options) ? premium * (v.split / 100.0) : premium;
    s.value += money("CurrentValue");
    s.annualAmount += money("AnnualAmount");
    s.currentDB += money("CurrentDB");
    s.contributions += v.contributions;
    s.shares += v.shares;
    s.holdingValue += v.holdingValue;
    s.units += v.units;
    s.subValue += v.subValue;
}

void printRow(report::Report &r, const Layout &l, const Context &c)
{
    // Comes before the stops and the font are set, so that whatever a heading on a new page leaves
    // in force is replaced before the first cell prints.
    r.ensureLines(l.keepTogether);
    setColumns(r, 0, stopsOf(l));
    r.setFont(kFont, kBodySize);
    for (const QList<Cell> &line : l.lines) {
        // A line may have fewer cells than the layout has columns; the new line then leaves the
        // rest empty.
        for (const Cell &cell : line)
            r.printTab(cell(c));
        r.newLine();
    }
    if (l.blankAfterRow)
        r.newLine();
}

// A totals line: `label` texts from the layout's label column on, then the sums under their columns.
void printTotals(report::Report &r, const Layout &l, const QStringList &labels, const ProductDatesSums &s)
{
    // One empty text per column, filled by index: labels first, then sums. A sum therefore wins a
    // column that a label also claims, and labels beyond the last column are dropped.
    QStringList cells(l.columns.size());
    for (int i = 0; i < labels.size() && l.labelColumn + i < cells.size(); ++i)
        cells[l.labelColumn + i] = labels.at(i);
    for (const TotalCell &t : l.totals)
        cells[t.column] = t.text(s);
    setColumns(r, 0, stopsOf(l));
    for (const QString &cell : cells)
        r.printTab(cell);
    r.newLine();
}

QString totalsLabel(int rows)
{
    // The number is the count of printed rows, not an amount: twelve rows give "TOTALS: 12".
    return QStringLiteral("TOTALS: %1").arg(rows);
}

} // namespace

QString ProductDatesJobTitle(ProductDatesKind kind)
{
    return ProductKindOf(kind).title;
}

// Prints the whole report and leaves the grand totals in `sums` for the caller. `rows` must be
// open on the statement built from the same options, since the cells and the group field are read
// by name. The cursor is at the end afterwards.
void PrintProductDatesReport(report::Report &r, db::DataSet &rows, db::Database &clientData,
                             const ProductDatesPrint &p, ProductDatesSums &sums)
{
    // Clears what an earlier run may have left, so the totals cover this report alone.
    sums = {};
    // The same substitution as in readValues, so the title says policy for insurance plans even
    // when the options hold another kind.
    const ProductDatesKind titleKind =
        p.options.report == ProductDatesReport::InsurancePlans ? ProductDatesKind::Policy : p.options.kind;
    const QString jobTitle = ProductDatesJobTitle(titleKind);
    const QString choice = QStringLiteral("%1 - %2 - %3").arg(p.kindText, p.reportTypeText, p.dateKindText);
    const QString sortOrder = p.options.sortFields.isEmpty()
                                  ? QString()
                                  : QStringLiteral("Sort Order: ") + p.options.sortFields.join(QLatin1Char(','));
    // A local copy, so that the header function below captures this one string and not the whole
    // of `p`.
    const QString agency = p.agencyName;
    // Captures by value because the function is kept by the report and called again for later
    // pages.
    r.setPageHeader([=](report::Report &r) {
        // A page can begin while the body has its own font and stops in force, and the header
        // changes the font, so it is drawn inside keepFontAndTabs.
        keepFontAndTabs(r, [&] {
            r.setFont(kFont, 14);
            r.setBold(true);
            r.newLine();
            printHeaderLine(r, agency);
            r.newLine();
            r.printCenter(jobTitle, r.pageWidth() / 2);
            r.newLine();
            r.setFont(kFont, 12);
            r.printCenter(choice, r.pageWidth() / 2);
            r.newLine();
            // Without sort fields the line is left out altogether, which makes the header one line
            // shorter.
            if (!sortOrder.isEmpty()) {
                r.printCenter(sortOrder, r.pageWidth() / 2);
                r.newLine();
            }
            r.newLines(2);
        });
    });

    const Layout l = layoutOf(p);
    // Holds `l` by reference. `l` and `heading` are declared before `repeat` and so outlive it,
    // and that order should be kept.
    const Heading heading = [&l](report::Report &r) { printHeadings(r, l); };
    RepeatedHeading repeat(r);

    // Moves the cursor to the next row that passes the filter and tells whether there is one. Pass
    // true once to start from the first row, then false. If row 1 fails and row 2 passes, the
    // first call stops on 2 and the second goes on from 3.
    const auto passing = [&rows, &p](bool first) {
        if (first)
            rows.first();
        else
            rows.next();
        for (; !rows.eof(); rows.next())
            if (PassesProductDatesFilter(rows, p.options.filter))
                return true;
        return false;
    };
    // Reads the current row's values once and uses them for both sums and for the printed cells,
    // so the totals match the detail figures shown.
    const auto printOne = [&](ProductDatesSums &group) {
        const RowValues v = readValues(rows, clientData, p);
        addToSums(sums, rows, v, p);
        // The reports without groups pass the grand sums as the group. Comparing addresses keeps
        // such a row from being counted twice.
        if (&group != &sums)
            addToSums(group, rows, v, p);
        printRow(r, l, {rows, v, p});
        r.checkCancelled();
    };

    // The reports without agent groups are one run of rows under one heading. With no passing row
    // they still print the heading and "TOTALS: 0".
    if (p.options.report != ProductDatesReport::AgentProduction) {
        r.ensureLines(2);
        r.newLine();
        heading(r);
        // The first heading has just been printed directly; this hands it over for the pages that
        // follow.
        repeat.set(heading);
        for (bool more = passing(true); more; more = passing(false))
            printOne(sums);
        // Cleared before the totals, so that column headings are not repeated over a page that
        // holds nothing but them.
        repeat.clear();
        r.setFont(kFont, kBodySize);
        r.setBold(true);
        r.setUnderline(true);
        r.newLine();
        printTotals(r, l, {totalsLabel(sums.rows)}, sums);
        r.setBold(false);
        r.setUnderline(false);
        return;
    }

    const QString groupField = AgentGroupField(p.options);
    // One row is always read ahead. When none passes, the loop is skipped and only the grand
    // totals line prints.
    bool more = passing(true);
    while (more) {
        // Copied before the cursor moves, to compare later rows with. A group ends when the value
        // changes, so rows in the order A, B, A would print three groups, two of them for A.
        const QString agent = rows.field(groupField).asString();
        // The last group's heading must not repeat while the next agent's name is printed; it is
        // set again once this group's own heading is out.
        repeat.clear();
        r.setFont(kFont, 10);
        // A single wide stop for the agent's name. printHeadings puts the layout's stops back.
        setColumns(r, 0, {{0.5, 3, Align::Left}});
        r.newLine();
        r.setBold(true);
        r.setUnderline(true);
        r.printTab(agent);
        r.newLines(2);
        r.setBold(false);
        r.setUnderline(false);
        r.ensureLines(2);
        heading(r);
        repeat.set(heading);
        // Starts at zero for each agent, while `sums` runs on through all the groups.
        ProductDatesSums group;
        // The cursor already stands on a passing row of this agent, so the row is printed before
        // moving on. `more` is tested first in the condition so that no field is read past the
        // last row.
        do {
            printOne(group);
            more = passing(false);
        } while (more && rows.field(groupField).asString() == agent);
        r.setFont(kFont, kBodySize);
        r.setBold(true);
        r.newLine();
        // The agent's name takes the label column and the count the one after it: columns 0 and 1,
        // or 1 and 2 beside a split column.
        printTotals(r, l, {agent, totalsLabel(group.rows)}, group);
        r.setBold(false);
        r.newLine();
    }
    repeat.clear();
    r.setFont(kFont, kBodySize);
    // With fewer than four lines left the grand totals go to a new page, which has no column
    // headings because the repeat was cleared first.
    if (r.linesLeft() < 4)
        r.newPage();
    r.setBold(true);
    r.setUnderline(true);
    r.newLine();
    printTotals(r, l, {totalsLabel(sums.rows)}, sums);
    r.setBold(false);
    r.setUnderline(false);
}

// The name a row is listed under: the client's company for a group, else the person's name, else
// the company when no name is stored.
QString FormatInsuredName(db::DataSet &row)
{
    // The client's company. Plain "Company" is the product's own column.
    const QString company = row.field(QStringLiteral("Company_1")).asString();
    if (row.field(QStringLiteral("EnableGroup")).asBoolean())
        return company;
    QStringList parts;
    // Empty parts are skipped, so a missing middle initial gives "John Smith" with a single space
    // between.
    for (const char *field : {"FirstName", "MI", "LastName"})
        if (const QString part = row.field(QString::fromLatin1(field)).asString(); !part.isEmpty())
            parts << part;
    // Trimmed after the cut, because the cut at 45 characters can fall right behind a space.
    // Trimming also empties a name made of spaces, which then falls back to the company.
    const QString name = parts.join(QLatin1Char(' ')).left(45).trimmed();
    return name.isEmpty() ? company : name;
}

// The lines of one mailing label, from the same row the report prints: name, company if wanted,
// address, city.
QStringList ProductDatesLabelLines(db::DataSet &row)
{
    QStringList lines {ClientListName(row, false)};
    const QString company = row.field(QStringLiteral("Company_1")).asString();
    // The client has to be marked for it and the company must not be empty, so a label gets no
    // blank line in the middle.
    if (row.field(QStringLiteral("ReportCompany")).asBoolean() && !company.isEmpty())
        lines << company;
    lines << ClientListAddressLines(row) << ClientListCityLine(row);
    return lines;
}

// Adds up the deposits of one annuity, identified by client, dependent and sequence together. The
// adding is done here in Currency, and a product without deposits gives zero.
db::Currency SumProductDetail(db::Database &clientData, int clientId, int dependentId, int seq)
{
    db::Query q(clientData, QStringLiteral("SELECT Amount FROM ADEPOSIT WHERE ClientID = :C AND DependentID = :D "
                                           "AND SequenceNo = :S"));
    q.setParams({{QStringLiteral("C"), clientId}, {QStringLiteral("D"), dependentId}, {QStringLiteral("S"), seq}});
    db::Currency total;
    q.forEachRow([&] { total += q.field(0).asCurrency(); });
    return total;
}

// The key names the Stock kind besides the three numbers, so a product of another kind with the
// same numbers is not meant by it.
double SumHoldingShares(db::Database &clientData, int clientId, int dependentId, int seq)
{
    return products::StockShareTotal(clientData, {clientId, dependentId, schema::ProductKind::Stock, seq});
}

namespace {

// Any kind other than variable life gets the variable annuity table, so callers should pass only
// those two kinds, as readValues does.
QString subAccountTable(ProductDatesKind kind)
{
    return kind == ProductDatesKind::VariableLife ? QStringLiteral("VLIFESA") : QStringLiteral("VANNSA");
}

} // namespace

double SumSubAccountUnits(db::Database &clientData, ProductDatesKind kind, const QString &number)
{
    // The table name cannot be bound, so it is put into the text from the two fixed names above;
    // the account number is bound.
    db::Query q(clientData, QStringLiteral("SELECT UnitBalance FROM %1 WHERE Number = :Number").arg(subAccountTable(kind)));
    q.setParam(QStringLiteral("Number"), number);
    double total = 0;
    q.forEachRow([&] { total += q.field(0).asFloat(); });
    return total;
}

// Reads the same rows as SumSubAccountUnits, but adds in Currency rather than floating point. An
// account without sub-accounts gives zero.
db::Currency SumSubAccountValues(db::Database &clientData, ProductDatesKind kind, const QString &number)
{
    db::Query q(clientData, QStringLiteral("SELECT CurrentValue FROM %1 WHERE Number = :Number").arg(subAccountTable(kind)));
    q.setParam(QStringLiteral("Number"), number);
    db::Currency total;
    q.forEachRow([&] { total += q.field(0).asCurrency(); });
    return total;
}

} // namespace reports
