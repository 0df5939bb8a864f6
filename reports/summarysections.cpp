/*
 * Prints the sections of a financial summary onto a report: people, policies, funds, annuities,
 * variable products, other assets and the closing total. The product printers follow one path:
 * build a Section from columns and captions, print its heading, print two lines per product while
 * adding it to a totals object, then print the totals and call footer(). footer() adds the
 * section's value to the run's grand total, so PrintClosingSection() has to come last. Section
 * also holds the heading that a new page repeats; as that heading changes columns and font, the
 * printers set what they need again after keep().
 */
#include "reports/summarysections.h"

#include "platform/report/picture.h"
#include "platform/report/report.h"
#include "products/core/productformat.h"
#include "shell/core/utils.h"

namespace reports {

using report::Align;

namespace {

const QString kArial = QStringLiteral("Arial");

// Font 1 of the product sections, and font 2 of their rows.
void font1(report::Report &r)
{
    r.setFont(kArial, 10);
}

void font2(report::Report &r)
{
    r.setFont(kArial, 9);
}

// Bold is switched off afterwards, not put back to what it was, so text that follows in a bold
// line comes out plain.
void boldTab(report::Report &r, const QString &text)
{
    r.setBold(true);
    r.printTab(text);
    r.setBold(false);
}

// Prints `cells` into the tab stops from the first on; an empty cell leaves its column blank.
void printCells(report::Report &r, const QStringList &cells)
{
    for (const QString &cell : cells)
        r.printTab(cell);
}

QString sharesText(double shares)
{
    return report::formatNumber(QString::fromLatin1(products::SharesFormat), shares);
}

QString unitsText(double units)
{
    return report::formatNumber(QString::fromLatin1(products::UnitsFormat), units);
}

QString sharePriceText(double price)
{
    return report::formatNumber(QString::fromLatin1(products::PriceFormat), price);
}

// The pattern asks for two decimals and leaves room for up to six; the one in dividendText() stops
// at four.
QString unitPriceText(double price)
{
    return report::formatNumber(QStringLiteral("\"$\"#,###,###.00####"), price);
}

QString dividendText(double amount)
{
    return report::formatNumber(QStringLiteral("\"$\"###,###.00##"), amount);
}

// A money column that shows only amounts above zero.
QString positiveMoney(db::Currency value)
{
    // Currency() is the zero amount, so zero and negative amounts both give an empty cell, which
    // printCells() still counts as a column.
    return value > db::Currency() ? moneyText(value) : QString();
}

// A product section: its title, heading lines and first column set, and the lines its heading
// keeps together.
struct SectionLayout
{
    QString title;
    // Room asked for before the heading starts. The stock heading moves down 1 + 2 + 1 + 1 lines
    // and then its 2 blank ones, 7 in all, which is the number it gives here.
    int headingLines;
    int blankLinesAfterHeading;
    // Each column is a left edge, a width and an alignment: {0.5, 1.4} ends at 1.9, just before a
    // next stop at 1.95.
    QList<Column> columns;       // column set 1
    // One caption for each column, by position; an empty string holds the place of a column
    // without one.
    QStringList heading1;
    QStringList heading2;
    bool rowsInFont1 = false;    // the rows print in font 1 rather than font 2
};

// Carries one product section through its life: heading() first, then startRow() and endRow()
// around each product, keep() before the totals line, and footer() last. It holds references to
// the report and the run, so both must outlive it, and the repeated heading points back to this
// object, so it must stay where it was built.
class Section
{
public:
    Section(report::Report &r, SummaryRun &run, SectionLayout layout)
        : m_r(r), m_run(run), m_layout(std::move(layout)), m_repeat(r)
    {
    }

    // The title and the two heading lines, from a fresh line; column set 1 afterwards.
    void heading()
    {
        m_r.ensureLines(m_layout.headingLines);
        font1(m_r);
        m_r.newLine();
        m_r.setBold(true);
        m_r.printCenter(m_layout.title, m_r.pageWidth() / 2);
        m_r.newLines(2);
        setColumns(m_r, m_run.Shift, m_layout.columns, Fit::Uncut);
        printCells(m_r, m_layout.heading1);
        m_r.newLine();
        m_r.setUnderline(true);
        printCells(m_r, m_layout.heading2);
        m_r.newLine();
        m_r.newLines(m_layout.blankLinesAfterHeading);
        m_r.setBold(false);
        m_r.setUnderline(false);
        columns1();
    }

    void columns1() { setColumns(m_r, m_run.Shift, m_layout.columns); }
    void columns(const QList<Column> &set, Fit fit = Fit::Cut) { setColumns(m_r, m_run.Shift, set, fit); }

    // Keeps `lines` together; from here on a new page repeats the heading and then `more`.
    void keep(int lines, const Heading &more = {})
    {
        // The heading is registered before room is asked for, so a page that ensureLines() starts
        // already shows it. The lambda keeps its own copy of `more`, but whatever `more` refers to
        // must live until the next keep(), headingOnly() or footer() replaces or drops it.
        m_repeat.set([this, more](report::Report &r) {
            heading();
            if (more)
                more(r);
        });
        m_r.ensureLines(lines);
    }

    // A block with headings of its own is over: a new page repeats the section's heading alone.
    void headingOnly()
    {
        m_repeat.set([this](report::Report &) { heading(); });
    }

    // Before each product: its two lines and the blank after them stay on one page.
    void startRow()
    {
        keep(3);
        columns1();
        // Chosen after keep(), because a page started there has just printed the heading in font
        // 1.
        m_layout.rowsInFont1 ? font1(m_r) : font2(m_r);
    }

    void endRow()
    {
        // One step ends the product's second line, the other leaves the blank; with the step
        // between the two lines that makes the 3 of startRow().
        m_r.newLines(2);
    }

    // After the totals line: two new lines, column set 1, the value into the grand total.
    void footer(db::Currency value)
    {
        // Dropped before the line feeds, so a page they start does not open with the heading of a
        // finished section.
        m_repeat.clear();
        m_r.newLines(2);
        columns1();
        m_run.GrandTotal += value;
    }

    report::Report &r() { return m_r; }
    SummaryRun &run() { return m_run; }

private:
    report::Report &m_r;
    SummaryRun &m_run;
    SectionLayout m_layout;
    RepeatedHeading m_repeat;
};

} // namespace

// ---- Family members ------------------------------------------------------------------------------

void PrintFamilySection(report::Report &r, double shift, const QList<PersonRow> &rows, bool group)
{
    QList<Column> cols {{0.5, 1.9, Align::Left},  {2.45, 1.2, Align::Left}, {3.7, 1.0, Align::Left},
                        {4.75, 0.5, Align::Left}, {5.35, 1.2, Align::Left}, {6.65, 1.5, Align::Left}};
    // The employee list gets a seventh column; its caption and its cell further down depend on the
    // same flag, so that the tab stops keep matching.
    if (group)
        cols << Column {8.25, 1.0, Align::Left};
    const auto heading = [&](report::Report &r) {
        r.ensureLines(3);
        r.newLine();
        r.setFont(kArial, 10);
        r.setBold(true);
        r.printCenter(group ? QStringLiteral("Employees") : QStringLiteral("Family Members"), r.pageWidth() / 2);
        r.newLines(2);
        setColumns(r, shift, cols, Fit::Uncut);
        r.setUnderline(true);
        QStringList titles {QStringLiteral("Name"), QStringLiteral("Relationship"), QStringLiteral("DOB"),
                            QStringLiteral("Age"), QStringLiteral("SSN"), QStringLiteral("Preferred Phone")};
        if (group)
            titles << QStringLiteral("Employment Date");
        printCells(r, titles);
        r.newLine();
        r.setBold(false);
        r.setUnderline(false);
        setColumns(r, shift, cols);
    };
    // Printed once by hand before it is registered: were it already registered, a page started by
    // its own ensureLines() would show it twice.
    heading(r);
    RepeatedHeading repeat(r);
    repeat.set(heading);
    for (const PersonRow &p : rows) {
        // Rows with an id of 0 or below are passed over before any room is asked for, so they
        // leave no gap.
        if (p.DependentID <= 0)
            continue;
        r.ensureLines(1);
        r.setFont(kArial, 10);
        // Without a birth date there is no age to work out, so the cell stays empty and the
        // columns after it keep their place.
        const bool noBirth = isNoDate(p.DOB);
        QStringList cells {OwnerName(p), p.Relationship, slashDateText(p.DOB),
                           noBirth ? QString() : QString::number(AgeInYears(p.DOB)), p.SSN, p.PreferredPhone};
        if (group)
            cells << slashDateText(p.EmployDate);
        printCells(r, cells);
        r.newLine();
        r.checkCancelled();
    }
    // Dropped while `heading` and `cols` still exist, and so that the closing line feed cannot
    // bring the heading back.
    repeat.clear();
    r.newLine();
}

// ---- Policies ------------------------------------------------------------------------------------

void PrintPolicySection(report::Report &r, SummaryRun &run, const QList<PolicyLine> &rows)
{
    Section s(r, run,
              {QStringLiteral("Policies"),
               6,
               0,
               {{0.5, 1.4, Align::Left},
                {1.95, 0.75, Align::Right},
                {2.75, 1.7, Align::Left},
                {4.3, 0.7, Align::Right},
                {5.05, 0.5, Align::Left},
                {5.6, 1.0, Align::Right},
                {6.65, 0.9, Align::Right},
                {7.6, 0.9, Align::Right},
                {8.55, 0.75, Align::Right},
                {9.35, 1.2, Align::Left}},
               {QStringLiteral("Insured/"), QStringLiteral("Issue"), QStringLiteral("Company/"), QStringLiteral("Modal"),
                QString(), QStringLiteral("Value/"), QStringLiteral("Surr."), QStringLiteral("Age 65$/"),
                QStringLiteral("Face Amt/"), QStringLiteral("Owner/")},
               {QStringLiteral("Account #"), QStringLiteral("Date"), QStringLiteral("Product Type"),
                QStringLiteral("Premium"), QStringLiteral("Mode"), QStringLiteral("As Of"), QStringLiteral("Value"),
                QStringLiteral("Mo. Ben."), QStringLiteral("Deduct."), QStringLiteral("Beneficiary 1")}});
    s.heading();
    PolicySectionTotals totals;
    for (const PolicyLine &p : rows) {
        s.startRow();
        r.printTab(p.OwnerName);
        r.printTab(storedDateText(p.IssueDate));
        boldTab(r, p.Company);
        printCells(r, {moneyText(p.PremiumShown()), p.Mode, moneyText(p.CurrentValue), moneyText(p.SurrenderValue),
                       moneyText(p.ProjectedValue65), wholeDollarText(db::Currency::fromWhole(p.FaceAmount)), p.Owner});
        // Both lines share ten stops. The first fills them all; the second prints the number at
        // stop 1, skips the issue date with tab(), puts the product type at stop 3 and passes
        // empty cells over stops 4, 5 and 7, so As Of lands at stop 6 under the value.
        r.newLine();
        r.printTab(p.Number);
        r.tab();
        boldTab(r, p.ProductType);
        printCells(r, {QString(), QString(), storedDateText(p.AsOf), QString(),
                       moneyText(db::Currency::fromWhole(p.MonthlyBenefit)),
                       wholeDollarText(db::Currency::fromWhole(p.Deductible)), p.Beneficiary});
        s.endRow();
        totals.add(p);
        r.checkCancelled();
    }
    // Asks for room for the blank line, the totals and the line feeds in footer(). The page may
    // have turned, so the columns and font are set again after it.
    s.keep(4);
    s.columns1();
    font2(r);
    r.newLine();
    // Empty cells steer the sums under their columns: the premium falls on stop 4, the value on 6,
    // the age 65 amount on 8 and the face amount on 9. With no rows the line still prints, from
    // the totals as they were created.
    printCells(r, {QString(), QString(), QStringLiteral("TOTALS: "), moneyText(totals.Premium), QString(),
                   moneyText(totals.Value), QString(), wholeDollarText(totals.Age65),
                   wholeDollarText(db::Currency::fromWhole(totals.Face))});
    s.footer(totals.Value);
}

// ---- Stocks and mutual funds -----------------------------------------------------------------

void PrintStockSection(report::Report &r, SummaryRun &run, const QList<StockLine> &rows)
{
    Section s(r, run,
              {QStringLiteral("Stocks/Mutual Funds"),
               7,
               2,
               {{0.5, 1.4, Align::Left},
                {1.95, 0.75, Align::Right},
                {2.75, 1.6, Align::Left},
                {4.4, 1.1, Align::Left},
                {5.55, 0.8, Align::Right},
                {6.4, 0.6, Align::Right},
                {7.05, 1.0, Align::Right},
                {8.1, 1.0, Align::Right},
                {9.15, 1.35, Align::Left}},
               {QStringLiteral("Name/"), QStringLiteral("Account"), QStringLiteral("Company/"),
                QStringLiteral("IRA Type/"), QStringLiteral("Total"), QStringLiteral("Curr/Init"), QStringLiteral("Cost"),
                QStringLiteral("Value/"), QStringLiteral("Owner/")},
               {QStringLiteral("Account #"), QStringLiteral("Open Date"), QStringLiteral("Product Type"),
                QStringLiteral("Symbol"), QStringLiteral("Shares"), QStringLiteral("Pr/Share"), QStringLiteral("Basis"),
                QStringLiteral("As Of"), QStringLiteral("Beneficiary 1")}});
    // The last four stops repeat the edges and widths of columns 5 to 8 of the section, so shares,
    // price, cost basis and value stand under the product's own.
    const QList<Column> txColumns {{0.5, 0.75, Align::Left},  {1.3, 2.05, Align::Left}, {3.4, 1.1, Align::Right},
                                   {4.55, 0.95, Align::Right}, {5.55, 0.8, Align::Right}, {6.4, 0.6, Align::Right},
                                   {7.05, 1.0, Align::Right}, {8.1, 1.0, Align::Right}};
    const Heading txHeading = [&](report::Report &r) {
        s.columns(txColumns, Fit::Uncut);
        font2(r);
        r.setBold(true);
        r.setItalic(true);
        printCells(r, {QStringLiteral("Tx Date"), QStringLiteral("Type-Description"), QStringLiteral("Dividend"),
                       QStringLiteral("Tx. Amount"), QStringLiteral("Shares"), QStringLiteral("Init.Price"),
                       QStringLiteral("Cost Basis"), QStringLiteral("Value")});
        r.newLine();
        font2(r);
    };

    s.heading();
    StockSectionTotals totals;
    for (const StockLine &st : rows) {
        s.startRow();
        r.printTab(st.OwnerName);
        r.printTab(storedDateText(st.TxDate));
        boldTab(r, st.Company);
        printCells(r, {st.IraText, sharesText(st.Totals.TotalShares), sharesText(st.CurrentPrice),
                       moneyText(st.Totals.TotalCostBasis), moneyText(st.CurrentValue), st.Owner});
        r.newLine();
        if (run.AccountPlusFund) {
            // Printed from the paper's edge, uncut, so a long number runs on over the next columns.
            r.printLeft(st.Number + QStringLiteral(" - ") + st.FundCode, 0.55);
            // printLeft() bypasses the tab stops, so the carriage return and tab() use up stop 1
            // by hand. Both branches then stand at stop 1, and the tab() after them skips the open
            // date.
            r.carriageReturn();
            r.tab();
        } else {
            r.printTab(st.Number);
        }
        r.tab();
        boldTab(r, st.ProductType);
        printCells(r, {st.QSymbol, QString(), sharePriceText(st.InitialPrice), QString(), storedDateText(st.AsOf),
                       st.Bene});
        s.endRow();
        totals.add(st);

        if (run.WithTransactions && !st.Transactions.isEmpty()) {
            // Two lines, so the transaction heading is not left alone at the foot of a page. It is
            // not passed along here: it is printed next, and a page started by this call would
            // show it twice.
            s.keep(2);
            txHeading(r);
            for (const StockTx &tx : st.Transactions) {
                // From the first transaction on, a new page repeats the section heading and then
                // this one; both change columns and font, hence the two lines that follow.
                s.keep(1, txHeading);
                s.columns(txColumns);
                font2(r);
                // An unset dividend leaves its cell blank, while a dividend of zero is still
                // handed on as an amount.
                const std::optional<double> dividend = StockTxDividend(tx);
                // The last cell values the transaction's shares at the product's current price;
                // its initial price is shown but not used for that.
                printCells(r, {slashDateText(tx.DepositDate), StockTxTypeText(tx, run.TxCodes),
                               dividend ? dividendText(*dividend) : QString(), moneyText(StockTxAmount(tx)),
                               sharesText(tx.Shares), sharePriceText(tx.InitialSharePrice), moneyText(tx.CostBasis),
                               moneyText(products::StockBalance(st.CurrentPrice, tx.Shares))});
                r.newLine();
            }
            // Set before the blank line: a page it starts would otherwise open with a transaction
            // heading and no transactions under it.
            s.headingOnly();
            r.newLine();
            s.columns1();
        }
        r.checkCancelled();
    }
    s.keep(3);
    // The amount's right edge is 7.9 + 1.2 = 9.1, the same as the Value column's 8.1 + 1.0, so the
    // total lines up with the values above though its column is wider.
    s.columns({{7.05, 0.8, Align::Right}, {7.9, 1.2, Align::Right}});
    font2(r);
    printCells(r, {QStringLiteral("S/F TOTAL:"), moneyText(totals.Value)});
    s.footer(totals.Value);
}

// ---- Fixed annuities -----------------------------------------------------------------------------

void PrintAnnuitySection(report::Report &r, SummaryRun &run, const QList<AnnuityLine> &rows)
{
    Section s(r, run,
              {QStringLiteral("Fixed Annuity"),
               7,
               1,
               {{0.5, 1.4, Align::Left},
                {1.95, 0.8, Align::Right},
                {2.8, 0.8, Align::Right},
                {3.65, 1.7, Align::Left},
                {5.4, 0.55, Align::Right},
                {6.0, 0.6, Align::Right},
                {6.65, 0.9, Align::Right},
                {7.6, 1.0, Align::Right},
                {8.65, 1.7, Align::Left}},
               {QStringLiteral("Annuitant/"), QStringLiteral("Transaction"), QStringLiteral("Maturity"),
                QStringLiteral("Company/"), QStringLiteral("Current"), QStringLiteral("Initial"), QStringLiteral("Value/"),
                QStringLiteral("Transaction"), QStringLiteral("Owner/")},
               {QStringLiteral("Account #"), QStringLiteral("Date"), QStringLiteral("Date"),
                QStringLiteral("Product Type"), QStringLiteral("Rate"), QStringLiteral("Rate"), QStringLiteral("As Of"),
                QStringLiteral("Balance"), QStringLiteral("Beneficiary 1")}});
    const QList<Column> depositColumns {{0.5, 1.4, Align::Right}, {1.95, 0.8, Align::Right}, {7.6, 1.0, Align::Right}};
    s.heading();
    AnnuitySectionTotals totals;
    for (const AnnuityLine &a : rows) {
        s.startRow();
        r.printTab(a.OwnerName);
        printCells(r, {storedDateText(a.TxDate), storedDateText(a.MaturityDate)});
        boldTab(r, a.Company);
        printCells(r, {rateText(a.CurrentRate), rateText(a.InitialRate), moneyText(a.CurrentValue),
                       moneyText(a.Totals.Balance), a.Owner});
        r.newLine();
        // The IRA type goes to stop 3, under the maturity date; the empty cells at stops 5 and 6
        // pass the rates, which brings As Of to stop 7 under the value.
        printCells(r, {a.Number, QString(), a.IraText});
        boldTab(r, a.ProductType);
        printCells(r, {QString(), QString(), storedDateText(a.AsOf), QString(), a.Bene});
        s.endRow();
        totals.add(a);

        // Deposit lines have no heading of their own, so the plain keep() is enough and only the
        // columns have to be put back after the loop.
        if (run.WithTransactions && !a.Deposits.isEmpty()) {
            for (const AnnuityDepositLine &d : a.Deposits) {
                s.keep(1);
                s.columns(depositColumns);
                font2(r);
                printCells(r, {d.Mode, storedDateText(d.DepositDate), moneyText(d.Amount)});
                r.newLine();
            }
            r.newLine();
            s.columns1();
        }
        r.checkCancelled();
    }
    s.keep(2);
    // The value and deposit sums take the edges of columns 7 and 8. Just the value is handed to
    // footer(), so deposits are shown without counting in the grand total.
    s.columns({{6.0, 0.6, Align::Right}, {6.65, 0.9, Align::Right}, {7.6, 1.0, Align::Right}});
    font2(r);
    printCells(r, {QStringLiteral("TOTAL:"), moneyText(totals.Value), moneyText(totals.Deposits)});
    s.footer(totals.Value);
}

// ---- Variable annuities and variable life ----------------------------------------------------------

namespace {

// What the variable annuity and variable life sections do not share.
struct VariableLayout
{
    SectionLayout section;
    QList<Column> subAccountColumns;   // column set 2
    QList<Column> txColumns;           // column set 3
    QList<Column> totalColumns;        // column set 4
    int subAccountHeadingLines;        // kept together before the sub-account heading
    int subAccountLineLines;           // and before each sub-account line
    bool keepBeforeTransactions;       // a keep-together step before a sub-account's transactions
    bool keepBeforeClosingLine;        // and before the new line after the sub-accounts
    QString fixedRatePattern;
    QString totalLabel;
};

// Just the annuity kind is tested; any other kind gets the variable life layout. The fields are
// filled by position, so a new member of VariableLayout has to be placed in both lists.
VariableLayout variableLayout(products::ProductKind kind)
{
    if (kind == products::ProductKind::VariableAnnuity)
        return {{QStringLiteral("Variable Annuity"),
                 7,
                 1,
                 {{0.5, 1.4, Align::Left},
                  {1.95, 0.8, Align::Right},
                  {2.8, 1.6, Align::Left},
                  {4.45, 0.8, Align::Left},
                  {5.3, 0.8, Align::Right},
                  {6.15, 1.0, Align::Right},
                  {7.25, 1.2, Align::Right},
                  {8.5, 1.6, Align::Left}},
                 {QStringLiteral("Client/"), QStringLiteral("Account"), QStringLiteral("Company/"), QString(),
                  QStringLiteral("Modal Amt/"), QStringLiteral("Transaction"), QStringLiteral("Account"),
                  QStringLiteral("Owner/")},
                 {QStringLiteral("Account #"), QStringLiteral("Open Date"), QStringLiteral("Product Type"),
                  QStringLiteral("IRA Type"), QStringLiteral("Mode"), QStringLiteral("Balance"), QStringLiteral("Balance"),
                  QStringLiteral("Beneficiary 1")}},
                {{0.5, 1.4, Align::Left},
                 {1.95, 1.5, Align::Left},
                 {4.45, 0.8, Align::Left},
                 {5.3, 0.8, Align::Right},
                 {6.15, 1.0, Align::Right},
                 {7.25, 1.2, Align::Right},
                 {8.5, 0.8, Align::Right}},
                {{0.75, 1.25, Align::Left},
                 {2.1, 3.1, Align::Left},
                 {5.3, 0.8, Align::Right},
                 {6.15, 1.0, Align::Right},
                 {7.25, 1.2, Align::Right}},
                {{6.15, 1.0, Align::Right}, {7.25, 1.2, Align::Right}},
                2,
                2,
                true,
                true,
                QString::fromLatin1(RatePattern),
                QStringLiteral("VA TOTAL:")};
    return {{QStringLiteral("Variable Life"),
             7,
             1,
             {{0.5, 1.4, Align::Left},
              {1.95, 0.8, Align::Right},
              {2.8, 2.0, Align::Left},
              {4.85, 1.1, Align::Right},
              {6.0, 1.0, Align::Right},
              {6.85, 1.1, Align::Right},
              {8.0, 1.2, Align::Right},
              {9.25, 1.6, Align::Left}},
             {QStringLiteral("Insured/"), QStringLiteral("Issue Date/"), QStringLiteral("Company/"),
              QStringLiteral("Surrender Value/"), QStringLiteral("Modal Amt/"), QStringLiteral("Transaction"),
              QStringLiteral("Sub-Account"), QStringLiteral("Owner/")},
             {QStringLiteral("Account #"), QStringLiteral("Issue Age"), QStringLiteral("Product Type"),
              QStringLiteral("Curr. Death Benefit"), QStringLiteral("Mode"), QStringLiteral("Balance"),
              QStringLiteral("Balance"), QStringLiteral("Beneficiary 1")}},
            {{0.6, 1.3, Align::Left},
             {1.95, 1.5, Align::Left},
             {4.4, 0.8, Align::Left},
             {6.0, 1.0, Align::Right},
             {6.85, 1.1, Align::Right},
             {8.0, 1.2, Align::Right},
             {9.25, 0.8, Align::Right}},
            {{0.75, 1.25, Align::Left},
             {2.1, 3.5, Align::Left},
             {6.0, 1.1, Align::Right},
             {6.85, 1.1, Align::Right},
             {8.0, 1.2, Align::Right}},
            {{6.85, 1.1, Align::Right}, {8.0, 1.2, Align::Right}},
            1,
            1,
            false,
            false,
            QStringLiteral("###.00##\"%\""),
            QStringLiteral("VL TOTAL:")};
}

} // namespace

void PrintVariableSection(report::Report &r, SummaryRun &run, const QList<VariableLine> &rows, products::ProductKind kind)
{
    const VariableLayout layout = variableLayout(kind);
    const bool annuity = kind == products::ProductKind::VariableAnnuity;
    Section s(r, run, layout.section);
    const Heading subAccountHeading = [&](report::Report &r) {
        s.columns(layout.subAccountColumns, Fit::Uncut);
        font1(r);
        r.setBold(true);
        r.setItalic(true);
        printCells(r, {QStringLiteral("CUSIP-Fund No."), QStringLiteral("Type"), QStringLiteral("Allocation"),
                       QStringLiteral("Unit Price"), QStringLiteral("Units"), QStringLiteral("Balance"),
                       QStringLiteral("As Of")});
        r.newLine();
        font2(r);
    };
    const Heading txHeading = [&](report::Report &r) {
        s.columns(layout.txColumns, Fit::Uncut);
        font1(r);
        r.setBold(true);
        r.setItalic(true);
        printCells(r, {QStringLiteral("Date"), QStringLiteral("Type-Description"), QStringLiteral("Unit Price"),
                       QStringLiteral("Units"), QStringLiteral("Tx. Amount")});
        r.newLine();
        font2(r);
    };

    s.heading();
    VariableSectionTotals totals;
    for (const VariableLine &v : rows) {
        s.startRow();
        r.printTab(v.OwnerName);
        r.printTab(storedDateText(v.OpenDate));
        boldTab(r, v.Company);
        // On this line the kinds differ in stop 4 alone: the IRA type for an annuity, the
        // surrender value for life. The second line sets Q or NQ against the death benefit there,
        // and for life also fills stop 2 with the issue age.
        if (annuity)
            printCells(r, {v.IraText, moneyText(v.ModalAmount), moneyText(v.Transactions.Amount),
                           moneyText(v.Balance.CurrentValue), v.Owner});
        else
            printCells(r, {moneyText(v.CurrentSV), moneyText(v.ModalAmount), moneyText(v.Transactions.Amount),
                           moneyText(v.Balance.CurrentValue), v.Owner});
        r.newLine();
        r.printTab(v.Number);
        r.printTab(annuity ? QString() : QString::number(v.IssueAge));
        boldTab(r, v.ProductType);
        if (annuity)
            printCells(r, {v.Qualified ? QStringLiteral("Q") : QStringLiteral("NQ"), v.Mode, QString(), QString(),
                           v.Bene});
        else
            printCells(r, {moneyText(v.CurrentDB), v.Mode, QString(), QString(), v.Bene});
        s.endRow();
        totals.add(v);

        if (!v.SubAccounts.isEmpty()) {
            // Asked for with the section heading alone, because the sub-account heading is printed
            // right after; in the loop it becomes part of what a new page repeats.
            s.keep(layout.subAccountHeadingLines);
            subAccountHeading(r);
            for (const SubAccountLine &sa : v.SubAccounts) {
                // For an annuity this first asks for one line with the section's heading alone as
                // the repeated one, so a page that starts here carries just that; the keep() below
                // then adds the sub-account heading for what follows.
                if (annuity)
                    s.keep(1);
                s.keep(layout.subAccountLineLines, subAccountHeading);
                s.columns(layout.subAccountColumns);
                font2(r);
                r.printTab(sa.Cusip + QLatin1Char('-') + sa.FundCode);
                r.printTab(sa.ProductType);
                r.printTab(rateText(sa.Allocation));
                // A fixed account shows its rate at the unit price stop and its maturity date at
                // the units stop. Both branches use exactly two stops, so the balance and As Of
                // stay in columns 6 and 7.
                if (sa.FixedAcct) {
                    boldTab(r, report::formatNumber(layout.fixedRatePattern, sa.FixedRate));
                    r.printTab(storedDateText(sa.MaturityDate));
                } else {
                    r.printTab(unitPriceText(sa.UnitValue));
                    r.printTab(unitsText(sa.UnitBalance));
                }
                printCells(r, {moneyText(sa.CurrentValue), storedDateText(sa.AsOf)});
                r.newLine();

                if (run.WithTransactions && !sa.Transactions.isEmpty()) {
                    // An annuity asks for a line ahead of the blank one, which also takes the
                    // sub-account heading out of the repeat; life lets the blank line run with
                    // that heading still set.
                    if (layout.keepBeforeTransactions)
                        s.keep(1);
                    r.newLine();
                    s.keep(1);
                    txHeading(r);
                    for (const VariableTx &tx : sa.Transactions) {
                        s.keep(1, txHeading);
                        s.columns(layout.txColumns);
                        font2(r);
                        printCells(r, {storedDateText(tx.TxDate), tx.TxType + QLatin1Char('-') + tx.Description,
                                       unitPriceText(tx.UnitPrice), unitsText(tx.Units), moneyText(tx.Amount)});
                        r.newLine();
                    }
                    // Asks for no room; it just swaps the transaction heading for the sub-account
                    // one, so that a page started by the blank line does not announce transactions
                    // that are already done.
                    s.keep(0, subAccountHeading);
                    r.newLine();
                }
            }
        }
        if (layout.keepBeforeClosingLine)
            s.keep(1);
        // Done for products without sub-accounts too: those get the line feed below on top of the
        // blank from endRow().
        s.headingOnly();
        r.newLine();
        s.columns1();
        r.checkCancelled();
    }
    s.keep(3);
    // The amount stop equals the balance column of the kind, {7.25, 1.2} for annuities and {8.0,
    // 1.2} for life, so the total stands under the product balances.
    s.columns(layout.totalColumns);
    font2(r);
    printCells(r, {layout.totalLabel, moneyText(totals.Value)});
    s.footer(totals.Value);
}

// ---- Other assets and liabilities ------------------------------------------------------------------

void PrintOtherAssetSection(report::Report &r, SummaryRun &run, const QList<OtherAssetLine> &rows)
{
    Section s(r, run,
              {QStringLiteral("Other Assets/Liabilities"),
               6,
               0,
               {{0.5, 1.7, Align::Left},
                {2.25, 0.8, Align::Left},
                {3.1, 2.0, Align::Left},
                {5.15, 1.0, Align::Right},
                {6.2, 1.0, Align::Right},
                {7.25, 1.1, Align::Right},
                {8.4, 1.2, Align::Right},
                {9.65, 0.9, Align::Left}},
               {QStringLiteral("Asset / Liability/"), QStringLiteral("Acq. Date/"), QStringLiteral("Beneficiary 1/"),
                QStringLiteral("Loan Balance/"), QStringLiteral("% Int."), QStringLiteral("Modal $"),
                QStringLiteral("Current"), QString()},
               {QStringLiteral("Number"), QStringLiteral("Mat. Date"), QStringLiteral("Bank Name"),
                QStringLiteral("Term Length"), QStringLiteral("Mode"), QStringLiteral("Annual $"), QStringLiteral("Value"),
                QStringLiteral("As Of")},
               true});
    s.heading();
    OtherAssetSectionTotals totals;
    for (const OtherAssetLine &a : rows) {
        s.startRow();
        // A zero or negative loan, rate, modal amount or value leaves its cell empty, so an asset
        // without a loan shows no loan figures. totals.add() still gets the whole line.
        printCells(r, {a.AssetType, storedDateText(a.DateAcquired), a.Bene1, positiveMoney(a.AmountOwed),
                       a.InterestRate > 0 ? rateText(a.InterestRate) : QString(), positiveMoney(a.ModalAmount),
                       positiveMoney(a.CurrentValue), storedDateText(a.AsOf)});
        r.newLine();
        // A term below 1 prints as blank. The line stops after six of the eight columns, since the
        // value and As Of were already printed on the first line.
        printCells(r, {a.Number, storedDateText(a.MaturityDate), a.BankName,
                       a.TermLength >= 1 ? QString::number(a.TermLength) : QString(), a.Mode,
                       positiveMoney(a.AnnualAmount)});
        s.endRow();
        totals.add(a);
        r.checkCancelled();
    }
    s.keep(3);
    s.columns({{3.1, 1.1, Align::Right}, {5.15, 1.0, Align::Right}, {8.4, 1.2, Align::Right}});
    // No font is set here: the rows and the heading both use font 1, so it is in force with or
    // without rows and after a page break.
    r.newLine();
    printCells(r, {QStringLiteral("A/L TOTALS: "), moneyText(totals.Loans), moneyText(totals.Value)});
    // The loans are owed, but the grand total is what the household holds: only the value counts.
    s.footer(totals.Value);
}

// ---- Closing -------------------------------------------------------------------------------------

void PrintClosingSection(report::Report &r, const SummaryRun &run, const QStringList &notice, int noticeSize)
{
    setColumns(r, run.Shift, {{0.5, 2.0, Align::Left}, {8.1, 1.5, Align::Right}});
    r.setBold(true);
    // Two line feeds and the total line make the 3 asked for.
    r.ensureLines(3);
    r.newLines(2);
    printCells(r, {QStringLiteral("GRAND TOTAL: "), moneyText(run.GrandTotal)});
    if (!notice.isEmpty()) {
        // Asks for the whole notice at once, so that one that fits on a page is not split.
        r.ensureLines(int(notice.size()));
        r.newLines(2);
        r.setFont(kArial, noticeSize);
        // A notice longer than a page goes on to the next rather than off the paper.
        const bool autoBreak = r.autoPageBreak();
        r.setAutoPageBreak(true);
        for (const QString &line : notice) {
            // The notice spans the page from the margin: the page shift does not move it.
            r.printLeft(line, r.leftMargin());
            r.newLine();
        }
        // The earlier setting comes back, so the page breaks allowed for the notice do not carry
        // over into what is printed later.
        r.setAutoPageBreak(autoBreak);
    }
    r.setBold(false);
}

} // namespace reports
