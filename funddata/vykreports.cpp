/*
 * Turns fixed-width fund-data records into rows of text and prints two reports: the log of an
 * import, and the records of one file. The cell functions cut fields out of the record lines by
 * position, and the column lists give widths that setColumnTabs turns into tab stops, so cells and
 * columns have to agree in number and order. Both printing functions save the body's font and tabs
 * in kBodySlot before they install a page header, because the header changes both and restores
 * them from there. Names come through ReportLookups, whose functions may be unset.
 */
#include "funddata/vykreports.h"

#include "fieldnames/clientdata.h"
#include "funddata/funddatafile.h"
#include "funddata/funddatatext.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "products/core/cusiplist.h"
#include "shell/core/listreport.h"
#include "shell/core/utils.h"

namespace funddata {

namespace {

using report::Align;

const QString kFont = QStringLiteral("Arial");
constexpr double kLeft = 0.5;
constexpr double kTabMargin = 0.05;
constexpr int kBodySlot = 1;

QString mdy(const QString &line, int position)
{
    return YmdToMdy(field(line, position, 8));
}
QString fixed(const QString &line, int position, int width, int precision, int decimals)
{
    return ImpliedDecimalText(field(line, position, width), precision, decimals, FloatFormat::Fixed);
}
QString currency(const QString &line, int position, int width, int precision, int decimals)
{
    return ImpliedDecimalText(field(line, position, width), precision, decimals, FloatFormat::Currency);
}
QString noZeros(const QString &line, int position, int width)
{
    return StripLeadingZeros(field(line, position, width));
}
QString text(const QString &line, int position, int width)
{
    return TrimStr(field(line, position, width));
}
QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// The top of every page: the date, the centred title, the page number `rightInset` inches from
// the paper's right edge, then two empty lines. The body's font and tabs are kept for it.
void printPageTop(report::Report &r, const QString &title, const QDate &today, double rightInset)
{
    r.setFont(kFont, 12);
    r.setBold(true);
    r.printLeft(ListReportDate(today), kLeft);
    r.setFont(kFont, 14);
    r.setBold(true);
    r.setUnderline(true);
    r.printCenter(title, r.pageWidth() / 2);
    r.setFont(kFont, 12);
    r.setBold(true);
    r.printRight(QStringLiteral("Page %1").arg(r.pageNumber()), r.pageWidth() - rightInset);
    r.newLines(3);
}

// A row of column titles, 10 pt bold underlined.
void printHeadings(report::Report &r, double left, const QList<ReportColumn> &columns)
{
    r.setFont(kFont, 10);
    r.setBold(true);
    r.setUnderline(true);
    // A title a little wider than its column runs into the free margin rather than being cut.
    setColumnTabs(r, left, columns, false);
    for (const ReportColumn &c : columns)
        r.printTab(c.title);
    r.newLine();
}

QList<ReportColumn> columns(std::initializer_list<std::tuple<const char *, double, Align>> list)
{
    QList<ReportColumn> out;
    for (const auto &[title, width, align] : list)
        out.append({QString::fromLatin1(title), width, align});
    return out;
}

// The page header of a report refers to the printing function's own values: it goes when the
// function ends, however it ends, so that nothing can call it once they are gone.
struct PageHeaderScope
{
    // The guard has to be declared after the values the header uses: locals are destroyed in
    // reverse order, so the header is removed before they are.
    report::Report &r;
    ~PageHeaderScope() { r.setPageHeader({}); }
};

// Each cell moves on to the next tab stop, so a blank field still needs its empty cell to keep the
// later ones in their columns.
void printCells(report::Report &r, const QStringList &cells)
{
    for (const QString &cell : cells)
        r.printTab(cell);
    r.newLine();
}

} // namespace

// ---- cells ------------------------------------------------------------------------------------

QString RecordReportTitle(int fileType)
{
    static const QStringList titles{QStringLiteral("Account Position"),     QStringLiteral("Financial Directives"),
                                    QStringLiteral("New Account Activity"), QStringLiteral("Account Master Position"),
                                    QStringLiteral("Distribution"),         QStringLiteral("Non Financial Activity"),
                                    QStringLiteral("Price Refresher")};
    // Type 1 reads entry 0. Type 8 and unknown types give an empty title, which tells
    // RecordReportTitleOfHeader to find another.
    return fileType >= 1 && fileType <= titles.size() ? titles.at(fileType - 1) : QString();
}

// The digits 3, 4, 7 and 9 give (t) and 0 gives (0); every other character, a missing one
// included, gives (s).
QString TaxIdSuffix(QChar taxIdType)
{
    if (taxIdType == u'0')
        return QStringLiteral(" (0)");
    if (QStringLiteral("3479").contains(taxIdType) && !taxIdType.isNull())
        return QStringLiteral(" (t)");
    return QStringLiteral(" (s)");
}

// For an amount text X, A gives X, S gives -X and N gives T X. No value means an unknown
// direction, an empty text a known one without an amount; DirectiveCells prints both as a blank
// cell.
std::optional<QString> DirectiveAmountText(QChar direction, const QString &amountDigits)
{
    const QString amount = ImpliedDecimalText(amountDigits, 13, 2, FloatFormat::Currency);
    // A sign before no amount would print as if it meant something.
    if (amount.isEmpty())
        return direction == u'A' || direction == u'S' || direction == u'N' ? std::optional<QString>(QString())
                                                                            : std::nullopt;
    switch (direction.unicode()) {
    case u'A': return amount;
    case u'S': return QStringLiteral("-") + amount;
    case u'N': return QStringLiteral("T ") + amount;
    default: return std::nullopt;
    }
}

QString DistributionTypeText(QChar typeDigit)
{
    switch (typeDigit.unicode()) {
    case u'0': return QStringLiteral("Dividend");
    case u'1': return QStringLiteral("Short Term Capital Gain");
    case u'2': return QStringLiteral("Long Term Capital Gain");
    case u'3': return QStringLiteral("Stock Split");
    default: return {};
    }
}

// Nine cells for the columns of type 1; the eighth goes under the column with the empty title.
// Shares and NAV take the file's own number of decimals, the balance has two. The hyphen in the
// last cell is printed even when the fields on both sides are blank.
QStringList PositionCells(const QString &line1, const QString &line2, int fileDecimals)
{
    return {noZeros(line1, 39, 20),
            text(line1, 23, 9),
            text(line1, 32, 7),
            fixed(line1, 60, 15, 11, fileDecimals),
            fixed(line1, 75, 15, 11, fileDecimals),
            currency(line1, 105, 9, 5, fileDecimals),
            currency(line2, 37, 15, 10, 2),
            text(line2, 134, 1),
            noZeros(line2, 62, 9) + QLatin1Char('-') + text(line2, 71, 30)};
}

// Twelve cells in the order of the columns of type 2, not of the record: the dates at 124 and 132
// come before the price at 85. The direction is the single character at 84, and the amount it
// signs starts at 94.
QStringList DirectiveCells(const QString &line1, const QString &line2, int fileDecimals)
{
    return {text(line1, 7, 3),
            noZeros(line1, 42, 20),
            text(line1, 26, 9),
            text(line1, 35, 7),
            noZeros(line1, 63, 7),
            mdy(line1, 124),
            mdy(line1, 132),
            currency(line1, 85, 9, 5, fileDecimals),
            // A direction the report knows no sign for leaves the amount blank; the columns after
            // it stay in their places.
            DirectiveAmountText(charAt(line1, 84), field(line1, 94, 15)).value_or(QString()),
            fixed(line1, 109, 15, 11, fileDecimals),
            text(line1, 153, 1),
            noZeros(line2, 120, 13)};
}

// Eight cells for a layout of nine columns: the caller puts the first registration line in front
// of them. The tax id takes nine places from 94, and the character right after it, at 103, chooses
// its suffix.
QStringList RegistrationCells(const QString &line1)
{
    return {noZeros(line1, 39, 20),
            text(line1, 23, 9),
            text(line1, 32, 7),
            mdy(line1, 60),
            mdy(line1, 68),
            text(line1, 88, 3),
            text(line1, 91, 3),
            field(line1, 94, 9) + TaxIdSuffix(charAt(line1, 103))};
}

// The decimals are fixed here, ten for the rate and four for the price, and do not follow the
// file's kind as those of positions and directives do.
QStringList DistributionHeaderCells(const QString &line)
{
    return {DistributionTypeText(charAt(line, 77)),
            text(line, 31, 9),
            text(line, 40, 7),
            mdy(line, 7),
            mdy(line, 15),
            mdy(line, 23),
            fixed(line, 47, 15, 5, 10),
            currency(line, 78, 9, 5, 4)};
}

QStringList DistributionDetailCells(const QString &line1)
{
    return {noZeros(line1, 23, 20),
            text(line1, 60, 9),
            text(line1, 70, 1),
            fixed(line1, 71, 15, 11, 4),
            fixed(line1, 86, 15, 11, 4),
            currency(line1, 116, 15, 13, 2)};
}

// ---- layouts ----------------------------------------------------------------------------------

QList<ReportColumn> RecordReportColumns(int fileType)
{
    // Widths are in inches: type 1 takes 9.6, so from a left margin of 0.5 it ends at 10.1. A
    // column added here needs its cell at the same place in the matching cell function.
    const Align L = Align::Left, R = Align::Right;
    switch (fileType) {
    case 1:
        return columns({{"Account #", 1.8, L}, {"CUSIP", 1.0, L}, {"Fund #", 0.8, L}, {"Total Shares", 1.0, R},
                        {"U.Shares", 1.0, R}, {"NAV", 1.1, R}, {"Balance", 1.2, R}, {"", 0.2, L},
                        {"Rep #-Name", 1.5, L}});
    case 2:
        return columns({{"RC", 0.4, L}, {"Account #", 1.8, L}, {"CUSIP", 1.0, L}, {"Fund #", 0.6, L},
                        {"Batch #", 0.7, L}, {"Trade Date", 0.8, L}, {"Conf.Date", 0.8, L}, {"Share Price", 1.0, R},
                        {"Tx. Amount", 1.1, R}, {"# Shares", 1.1, R}, {"PM", 0.3, L}, {"Check #", 0.9, L}});
    case 3:
    case 4:
    case 6:
        return columns({{"Registration", 3.2, L}, {"Account #", 1.5, L}, {"CUSIP", 0.9, L}, {"Fund #", 0.8, L},
                        {"Est. Date", 0.9, L}, {"Maint.Date", 0.9, L}, {"SC", 0.3, L}, {"ST", 0.3, L},
                        {"SSN/TIN", 1.3, L}});
    case 5:
        return columns({{"Distribution Type", 2.0, L}, {"CUSIP", 1.0, L}, {"Fund #", 0.8, L}, {"Rec. Date", 1.1, L},
                        {"Pay. Date", 1.1, L}, {"Reinvest Date", 1.2, L}, {"Rate/Share", 1.0, R},
                        {"Share Price", 1.0, R}});
    case 7:
        return columns({{"CUSIP", 1.0, L}, {"Fund #", 0.8, L}, {"Price Date", 1.0, L}, {"NAV/Share", 1.2, R},
                        {"P.O.P.", 1.2, R}, {"D.D.R.", 1.2, R}, {"Fund Name", 2.0, L}});
    default:
        return {};
    }
}

QList<ReportColumn> DistributionDetailColumns()
{
    const Align L = Align::Left, R = Align::Right;
    return columns({{"Account #", 1.8, L}, {"SSN/TIN", 1.2, L}, {"DC", 0.4, L}, {"Shares Reinvested", 1.2, R},
                    {"Share Balance", 1.2, R}, {"Distr. Amount", 1.0, R}});
}

// Each column starts where the one before it ends: from 0.5 the widths 1.8, 1.0 and 0.8 give stops
// at 0.5, 2.3 and 3.3, and the next starts at 4.1. Old stops are cleared first, so none of a
// longer layout remains.
void setColumnTabs(report::Report &r, double left, const QList<ReportColumn> &columns, bool cut)
{
    r.clearTabs();
    double x = left;
    for (const ReportColumn &c : columns) {
        report::TabStop tab;
        tab.pos = x;
        tab.align = c.align;
        tab.width = c.width;
        tab.margin = kTabMargin;
        tab.cut = cut;
        r.setTab(tab);
        x += c.width;
    }
}

// Both functions keep a reference to dbPELK, so the database has to outlive the returned lookups
// and every report that uses them.
ReportLookups clientDataLookups(db::Database &dbPELK)
{
    ReportLookups l;
    l.fundName = [&dbPELK](const QString &cusip, const QString &fundCode) -> std::optional<QString> {
        if (const auto fund = products::FindCusip(dbPELK, cusip, fundCode))
            return fund->FundName;
        return std::nullopt;
    };
    l.ownerName = [&dbPELK](int clientId, int dependentId) -> std::optional<QString> {
        // Dependent 0 stands for the client alone: the name then comes from CLIENT, otherwise from
        // DEPEND under both ids.
        const QVariant name =
            dependentId != 0
                ? dbPELK.scalar(QStringLiteral("SELECT SearchName FROM DEPEND WHERE ClientID = :C AND DependentID = :D"),
                                {{QStringLiteral("C"), clientId}, {QStringLiteral("D"), dependentId}})
                : dbPELK.scalar(QStringLiteral("SELECT SearchName FROM CLIENT WHERE ClientID = :C"),
                                {{QStringLiteral("C"), clientId}});
        if (!name.isValid())
            return std::nullopt;
        return name.toString();
    };
    return l;
}

// ---- scanning report -------------------------------------------------------------------------

void PrintScanningReport(report::Report &r, const QList<ImportLogRow> &rows, const ReportLookups &lookups,
                         const QDate &today)
{
    const QList<ReportColumn> body =
        columns({{"Account #", 1.5, Align::Left}, {"CUSIP-Fund/Fund Name", 2.0, Align::Left},
                 {"Client ID/Name", 1.5, Align::Left}, {"Message", 4.85, Align::Left}});
    // The positions leave 0.05 between columns: 0.5 plus the width 1.5 is 2.0, and the next column
    // starts at 2.05. The list runs parallel to `body`, so a column added to one needs an entry in
    // the other.
    const QList<double> bodyPositions{0.5, 2.05, 4.1, 5.65};
    const auto setBodyTabs = [&](report::Report &r) {
        r.clearTabs();
        for (int i = 0; i < body.size(); ++i)
            r.setTab(bodyPositions.at(i), body.at(i).align, body.at(i).width, kTabMargin);
    };
    // The page header reads this index to find its file, so the loop below uses it instead of an
    // index of its own.
    int current = 0;
    r.setFont(kFont, 9);
    setBodyTabs(r);
    r.saveFont(kBodySlot);
    r.saveTabs(kBodySlot);
    const PageHeaderScope headerScope{r};
    r.setPageHeader([&](report::Report &r) {
        printPageTop(r, kScanningReportTitle, today, 0.5);
        // Only a page that begins with a file row names the file; one that breaks within a file's
        // messages gets just the title and the column titles. An empty list fails the bounds test.
        if (current < rows.size() && rows.at(current).isFileRow()) {
            const ImportLogRow &file = rows.at(current);
            r.setFont(kFont, 12);
            setColumnTabs(r, kLeft,
                          columns({{"", 1.8, Align::Left}, {"", 2.2, Align::Left}, {"", 1.0, Align::Left},
                                   {"", 1.4, Align::Left}, {"", 1.1, Align::Left}}));
            printCells(r, {QStringLiteral("SS Date: ") + dateText(file.ssdate),
                           QStringLiteral("Process Date: ") + dateText(file.processdate),
                           QStringLiteral("SysID: ") + file.sysid, QStringLiteral("Mgmt. Code: ") + file.mgmtcode,
                           file.filename});
            r.setBold(true);
            r.printLeft((file.filetype2 == QLatin1String("V") ? QStringLiteral("Variable Annuity - ")
                                                              : QStringLiteral("Mutual Fund - ")) +
                            TrimStr(file.number),
                        kLeft);
            r.newLine();
        }
        r.setFont(kFont, 10);
        r.setBold(true);
        r.setUnderline(true);
        setBodyTabs(r);
        for (const ReportColumn &c : body)
            r.printTab(c.title);
        r.newLine();
        r.restoreFont(kBodySlot);
        r.restoreTabs(kBodySlot);
    });
    for (current = 0; current < rows.size(); ++current) {
        r.checkCancelled();
        const ImportLogRow &row = rows.at(current);
        if (row.isFileRow()) {
            // A file row has no line of its own: the new page's header prints it, as `current`
            // already points to it. The first row needs no page break, since nothing has been
            // printed yet.
            if (current > 0)
                r.newPage();
            continue;
        }
        // A message takes two lines and a blank one, which are kept on one page.
        r.ensureLines(3);
        // A cid of -2 marks a row of text alone, without account, fund or owner.
        if (row.cid == -2) {
            r.printLeft(row.errmsg, kLeft);
            r.newLines(2);
            continue;
        }
        // With a cid below 1 the cell shows ssn and tin instead; client 12 with dependent 0 prints
        // 12-0.
        printCells(r, {row.number, row.cusip + QLatin1Char('-') + row.fundno,
                       row.cid < 1 ? row.ssn + QLatin1Char('-') + row.tin
                                   : QString::number(row.cid) + QLatin1Char('-') + QString::number(row.did),
                       row.errmsg});
        QString fund = QStringLiteral("not found");
        if (lookups.fundName)
            fund = lookups.fundName(row.cusip, row.fundno).value_or(QStringLiteral("not found"));
        QString owner = QStringLiteral("not found");
        // A failing owner lookup leaves the cell blank and the report goes on; "not found" is kept
        // for a lookup that is unset or answers without a name. The fund lookup stands outside the
        // try, so its exception ends the report.
        try {
            if (lookups.ownerName)
                owner = lookups.ownerName(row.cid, row.did).value_or(QStringLiteral("not found"));
        } catch (const std::exception &) {
            owner.clear();
        }
        // Skips the account column, so that the fund name stands under the CUSIP and the owner
        // under the client id.
        r.tab();
        printCells(r, {fund, owner});
        // The blank line is left out before a text-only row, which then follows this message
        // directly.
        if (current + 1 >= rows.size() || rows.at(current + 1).cid != -2)
            r.newLine();
    }
}

// ---- record report ---------------------------------------------------------------------------

QString RecordReportTitleOfHeader(const QString &header)
{
    const int type = TypeOfHeaderName(field(header, 7, 15));
    const QString title = RecordReportTitle(type);
    if (!title.isEmpty())
        return title;
    // No layout exists for a security file or an unknown header: its own name titles the page.
    if (type == 8)
        return QStringLiteral("Security File");
    const QString name = TrimStr(field(header, 7, 15));
    return name.isEmpty() ? QStringLiteral("Unknown File") : name;
}

void PrintRecordReport(report::Report &r, const RecordReportFile &file,
                       const std::function<bool(RecordLines &)> &nextRecord, const ReportLookups &lookups,
                       const QDate &today)
{
    const FundDataHeader header = parseHeader(file.header);
    const int type = TypeOfHeaderName(header.typeName);
    const QString title = RecordReportTitleOfHeader(file.header) + QStringLiteral(" Report");
    const QList<ReportColumn> layout = RecordReportColumns(type);
    // One number for the whole file, taken from its kind; it applies to the shares and prices of
    // types 1 and 2.
    const int decimals = shareDecimals(header.annuity());

    r.setFont(kFont, 9);
    setColumnTabs(r, kLeft, layout);
    r.saveFont(kBodySlot);
    r.saveTabs(kBodySlot);
    const PageHeaderScope headerScope{r};
    r.setPageHeader([&](report::Report &r) {
        printPageTop(r, title, today, 0.75);
        // The file is described on the first page only; the column titles below come on every
        // page.
        if (r.pageNumber() == 1) {
            r.setFont(kFont, 12);
            setColumnTabs(r, kLeft,
                          columns({{"", 1.8, Align::Left}, {"", 2.2, Align::Left}, {"", 3.0, Align::Left},
                                   {"", 1.4, Align::Left}, {"", 1.3, Align::Left}, {"", 1.2, Align::Left}}));
            printCells(r, {QStringLiteral("SS Date: ") + YmdToMdy(field(file.header, 22, 8)),
                           QStringLiteral("Process Date: ") + YmdToMdy(field(file.header, 30, 8)),
                           file.company.isEmpty() ? header.sysMgmtCode : file.company,
                           header.annuity() ? QStringLiteral("Variable Annuity") : QStringLiteral("Mutual Fund"),
                           file.fileName});
            r.newLine();
        }
        if (!layout.isEmpty())
            printHeadings(r, kLeft, layout);
        // A page can break in the middle of the records, so the body's font and tabs come back
        // here. The slot holds the tabs the body saved last, which for distributions change during
        // the run.
        r.restoreFont(kBodySlot);
        r.restoreTabs(kBodySlot);
    });
    // Without columns nextRecord is not called at all; the guard still removes the page header.
    if (layout.isEmpty())
        return;

    const QList<ReportColumn> detail = DistributionDetailColumns();
    RecordLines record;
    bool afterDistributionHeader = false;
    while (nextRecord(record)) {
        r.checkCancelled();
        const QString code = record.rec1.left(3);
        switch (type) {
        case 1:
            // Only APR records of a position file have a row; others are passed over.
            if (code == QLatin1String("APR"))
                printCells(r, PositionCells(record.rec1, record.rec2, decimals));
            break;
        case 2:
            printCells(r, DirectiveCells(record.rec1, record.rec2, decimals));
            break;
        case 3:
        case 4:
        case 6: {
            if (!isRegistrationCode(code))
                break;
            const RegistrationRecord reg = parseRegistration(record.rec1, record.rec2, record.rec3);
            // Counts the filled registration lines from the top up to the first blank one. Five
            // filled lines ask for five lines on the page, one still asks for three, because the
            // first three are printed even when blank.
            int leading = 0;
            while (leading < 7 && !TrimStr(reg.registrationLines.at(leading)).isEmpty())
                ++leading;
            r.ensureLines(std::max(leading, 3));
            printCells(r, QStringList{TrimStr(reg.registrationLines.at(0))} + RegistrationCells(record.rec1));
            r.printTab(TrimStr(reg.registrationLines.at(1)));
            if (lookups.fundName) {
                if (const auto name = lookups.fundName(TrimStr(reg.cusip), TrimStr(reg.fundCode))) {
                    // Two columns further, and as long as it is: the name is wider than its column.
                    r.tab();
                    // Stop 2 is the CUSIP column, at 0.5 + 3.2 + 1.5 = 5.2 inches. Inserting a
                    // column before it in the layout would move the name.
                    const report::TabStop cusipColumn = r.tabs().value(2);
                    r.printLeft(*name, report::Report::tabInnerLeft(cusipColumn));
                }
            }
            r.newLine();
            r.printTab(TrimStr(reg.registrationLines.at(2)));
            r.printTab(StripLeadingZeros(reg.agentNo) + QLatin1Char('-') + TrimStr(reg.agentName));
            r.newLine();
            // The remaining lines print only when filled, so a short registration leaves no gap
            // before the blank line that ends the record.
            for (int i = 3; i < 7; ++i)
                if (!TrimStr(reg.registrationLines.at(i)).isEmpty()) {
                    r.printTab(TrimStr(reg.registrationLines.at(i)));
                    r.newLine();
                }
            r.newLine();
            break;
        }
        case 5:
            if (isDistributionHeaderLine(record.rec1)) {
                // Room for the blank line, the header row and the detail titles, so that the
                // titles do not part from their distribution.
                r.ensureLines(3);
                r.newLine();
                r.setBold(true);
                // The distribution before this one left the detail tabs in place, so the header's
                // own are set again.
                setColumnTabs(r, kLeft, layout);
                printCells(r, DistributionHeaderCells(record.rec1));
                r.setBold(false);
                r.setUnderline(true);
                setColumnTabs(r, 0.75, detail, false);
                for (const ReportColumn &c : detail)
                    r.printTab(c.title);
                r.newLine();
                r.setUnderline(false);
                afterDistributionHeader = true;
            } else {
                // Details that come before any header would otherwise print on the header layout's
                // tabs.
                if (!afterDistributionHeader)
                    setColumnTabs(r, 0.75, detail);
                printCells(r, DistributionDetailCells(record.rec1));
            }
            // Keeps the slot in step with the tabs now in use; a page break among the details
            // would otherwise bring back those of the header row.
            r.saveTabs(kBodySlot);
            break;
        default:
            break;
        }
    }
}

} // namespace funddata
