/*
 * Reads the fixed-column text of the fund-data files and the names of their archives into plain
 * values, without touching files or tables. parseHeader comes first: its file type tells which
 * record parser fits and, through linesPerRecord, how many lines go into one record, and its
 * annuity flag bears on the decimals of shares and prices. The record parsers cut their columns
 * with field and charAt, which count from 1 and bear short lines. Nothing here throws; bad input
 * shows as empty text, a null character, an invalid date or time, or a number that is not valid.
 */
#include "funddata/funddatafile.h"

#include <cmath>

namespace funddata {

namespace {

// The order is a rule: entry i is internal type i + 1, and the ft constants must agree with it.
// Each name is padded to the 15 columns parseHeader cuts out, so the trailing spaces are part of
// the match.
const std::array<QString, 8> kInternalTypeNames = {
    QStringLiteral("ACCT POSITION  "), QStringLiteral("FINANCIALDIRECT"), QStringLiteral("NEWACCT ACTIVIT"),
    QStringLiteral("ACCT MASTER POS"), QStringLiteral("DISTRIBUTION   "), QStringLiteral("NONFINANCIALACT"),
    QStringLiteral("PRICE REFRESHER"), QStringLiteral("SECURITY FILE  "),
};

// Accepts ASCII digits only, unlike QChar::isDigit, which also takes digits of other scripts.
// Empty text is not a number, so blank fields fail in the callers.
bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// The name must come with its padding: "ACCT POSITION" without the two trailing spaces gives
// ftUnknown. Letter case does not matter.
int TypeOfHeaderName(const QString &name)
{
    for (int i = 0; i < int(kInternalTypeNames.size()); ++i)
        if (kInternalTypeNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return ftUnknown;
}

QString HeaderNameOfType(int type)
{
    return type >= 1 && type <= int(kInternalTypeNames.size()) ? kInternalTypeNames[type - 1] : QString();
}

// The service numbers its files differently from the internal types, so the two must not be mixed.
// An unlisted number, including the -1 of serviceTypeNumberOfArchive, gives empty text.
QString FileTypeName(int serviceNumber)
{
    switch (serviceNumber) {
    case 1: return HeaderNameOfType(ftDistribution);
    case 2: return HeaderNameOfType(ftFinancialDirect);
    case 3: return HeaderNameOfType(ftAcctPosition);
    case 7: return HeaderNameOfType(ftNonFinancialActivity);
    case 8: return HeaderNameOfType(ftNewAcctActivity);
    case 9: return HeaderNameOfType(ftAcctMaster);
    case 17: return HeaderNameOfType(ftPriceRefresher);
    case 18: return HeaderNameOfType(ftSecurity);
    default: return {};
    }
}

// The result can be 0, for price files, so a loop stepping by it needs a case of its own there.
// Security files and unknown types fall to the default of 1.
int linesPerRecord(int fileType)
{
    switch (fileType) {
    case ftAcctPosition:
    case ftFinancialDirect:
    case ftDistribution:
        return 2;
    case ftNewAcctActivity:
    case ftAcctMaster:
    case ftNonFinancialActivity:
        return 3;
    case ftPriceRefresher:
        return 0;
    default:
        return 1;
    }
}

// Positions count from 1, as in a record layout: position 22 with width 8 takes indexes 21 to 28.
// A line that ends inside the field gives the shorter rest, so the result may have fewer than
// `width` characters.
QString field(const QString &line, int position, int width)
{
    if (position < 1 || width <= 0 || position > line.size())
        return {};
    return line.mid(position - 1, width);
}

// Past the end the result is a null QChar, which differs from both a space and '0'; callers can
// tell a missing column from a blank one.
QChar charAt(const QString &line, int position)
{
    return position >= 1 && position <= line.size() ? line.at(position - 1) : QChar();
}

bool isDistributionHeaderLine(const QString &line)
{
    // indexOf finds the first H, so the line counts only when its third character is H and neither
    // of the first two is.
    return line.indexOf(u'H') == 2;
}

// Digits alone do not make a date: "20240229" is valid, while "20240230" passes the checks and
// still comes back as an invalid QDate.
QDate dateOfText(const QString &ccyymmdd)
{
    if (ccyymmdd.size() != 8 || !isDigits(ccyymmdd))
        return {};
    return QDate(ccyymmdd.left(4).toInt(), ccyymmdd.mid(4, 2).toInt(), ccyymmdd.mid(6, 2).toInt());
}

QTime timeOfDigits(const QString &hhmmss)
{
    if (hhmmss.size() != 6 || !isDigits(hhmmss))
        return {};
    return QTime(hhmmss.left(2).toInt(), hhmmss.mid(2, 2).toInt(), hhmmss.mid(4, 2).toInt());
}

// Takes one or two digits per part and lets the seconds be absent: "9:30" gives 09:30:00. Blank
// text splits into a single part and so is invalid, as is "9::5" with its empty middle.
QTime timeOfText(const QString &text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i].size() < 1 || parts[i].size() > 2 || !isDigits(parts[i]))
            return {};
        values[i] = parts[i].toInt();
    }
    return QTime(values[0], values[1], values[2]);
}

// An invalid number gives 0.0 just as a true zero does; check `valid` where the difference
// matters. The division is binary floating point, while toText keeps the decimal digits exactly.
double ImpliedNumber::toDouble() const
{
    return valid ? double(digits) / std::pow(10.0, decimals) : 0.0;
}

QString ImpliedNumber::toText() const
{
    if (!valid)
        return {};
    const bool negative = digits < 0;
    QString text = QString::number(negative ? -digits : digits);
    if (decimals > 0) {
        // At least one digit must stand before the point. With digits 5 and decimals 2, two zeros
        // go in front to make "005", and the point then gives "0.05"; the sign is kept aside so
        // that it does not count as a digit.
        if (text.size() <= decimals)
            text = QString(decimals - text.size() + 1, u'0') + text;
        text.insert(text.size() - decimals, u'.');
    }
    return negative ? u'-' + text : text;
}

// The decimal point is implied, not written: "000001234567" with 4 decimals is 123.4567. A leading
// sign is accepted, but blank text, inner spaces or a written point leave the number without its
// valid mark, which is set only at the end.
ImpliedNumber impliedNumber(const QString &text, int decimals)
{
    ImpliedNumber n;
    n.decimals = decimals;
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    // Eighteen digits always fit in 64 bits; the widest field of the files has fifteen.
    if (!isDigits(t) || t.size() > 18)
        return n;
    n.digits = t.toLongLong();
    if (negative)
        n.digits = -n.digits;
    n.valid = true;
    return n;
}

// --- archive names --------------------------------------------------------------------------

bool isOldArchiveName(const QString &archiveName)
{
    // Twelve characters are the prefix, four more and the extension; what those four are is not
    // checked.
    return archiveName.size() == 12
           && (archiveName.startsWith(QLatin1String("VykA"), Qt::CaseInsensitive)
               || archiveName.startsWith(QLatin1String("VykR"), Qt::CaseInsensitive))
           && archiveName.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive);
}

// The old form keeps the letter: "VykA1234.ZIP" gives "A1234", so the A and R names stay distinct.
// For other names the identifier follows the eight characters that serviceArchiveName puts before
// it.
QString fileIdentifierOfArchive(const QString &archiveName, ArchiveNameRule rule)
{
    if (rule == ArchiveNameRule::ArchiveFolder && isOldArchiveName(archiveName))
        return archiveName.mid(3, 5);
    return archiveName.mid(8, 5);
}

QString textFileNameOfArchive(const QString &archiveName)
{
    QString base = archiveName;
    // Only a trailing ".ZIP" is cut, because names hold an inner dot: "ABCDE03.12345.ZIP" becomes
    // "ABCDE03.12345.TXT".
    if (base.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".TXT");
}

int serviceTypeNumberOfArchive(const QString &archiveName)
{
    const QString digits = archiveName.mid(5, 2);
    return digits.size() == 2 && isDigits(digits) ? digits.toInt() : -1;
}

// Builds the layout the functions above cut by position: "ABCDE", 3 and "12345" give
// "ABCDE03.12345.ZIP". That holds only for a five-character code and a number of at most two
// digits, since the width of 2 pads but does not cut.
QString serviceArchiveName(const QString &sysMgmtCode, int serviceNumber, const QString &fileIdentifier)
{
    return sysMgmtCode + QStringLiteral("%1").arg(serviceNumber, 2, 10, QLatin1Char('0')) + u'.' + fileIdentifier
           + QStringLiteral(".ZIP");
}

// --- header ---------------------------------------------------------------------------------

bool FundDataHeader::stopsStaging() const
{
    // A line too short for column 72 has a null flag, which does not stop staging.
    return stopFlag == u'A' || stopFlag == u'B' || stopFlag == u'C' || stopFlag == u'E';
}

FundDataHeader parseHeader(const QString &line)
{
    FundDataHeader h;
    h.line = line;
    h.typeName = field(line, 7, 15);
    h.fileType = TypeOfHeaderName(h.typeName);
    // Must be settled before the branch below, which picks the columns by it. An unknown type is
    // read with the ordinary layout.
    h.price = h.fileType == ftPriceRefresher;
    h.fileDate = field(line, 22, 8);
    h.processDate = field(line, 30, 8);
    h.processTimeDigits = field(line, 38, 6);
    // The same columns are kept in two readings, since one stager takes the time as digits and the
    // other as text.
    h.processTimeText = field(line, 38, 8);
    if (h.price) {
        // The request number of a price file overlaps its system and management code.
        h.reqNo = field(line, 38, 7);
        h.sysMgmtCode = field(line, 39, 5);
        h.annuityFlag = charAt(line, 45);
    } else {
        h.reqNo = field(line, 57, 7);
        h.sysMgmtCode = field(line, 65, 5);
        h.annuityFlag = charAt(line, 71);
    }
    h.systemId = h.sysMgmtCode.left(3);
    h.mgmtCode = h.sysMgmtCode.mid(3, 2);
    h.stopFlag = charAt(line, 72);
    return h;
}

// --- records --------------------------------------------------------------------------------

bool isRegistrationCode(const QString &recordCode)
{
    return recordCode == QLatin1String("NAA") || recordCode == QLatin1String("AMP")
           || recordCode == QLatin1String("NFA");
}

// Social security is the fallback: blank, missing and unlisted types all end there.
TaxIdKind RegistrationRecord::taxIdKind() const
{
    if (taxIdType == u'3' || taxIdType == u'4' || taxIdType == u'7' || taxIdType == u'9')
        return TaxIdKind::Employer;
    if (taxIdType == u'0')
        return TaxIdKind::None;
    return TaxIdKind::SocialSecurity;
}

RegistrationRecord parseRegistration(const QString &l1, const QString &l2, const QString &l3)
{
    RegistrationRecord r;
    r.recordCode = field(l1, 1, 3);
    r.dealerNo = field(l1, 7, 7);
    r.branchNo = field(l1, 14, 9);
    r.cusip = field(l1, 23, 9);
    r.fundCode = field(l1, 32, 7);
    r.accountNo = field(l1, 39, 20);
    r.establishDate = field(l1, 60, 8);
    r.maintenanceDate = field(l1, 68, 8);
    r.lineCode = charAt(l1, 76);
    r.customerNo = field(l1, 77, 10);
    r.socialCode = field(l1, 88, 3);
    r.stateCode = field(l1, 91, 3);
    r.taxId = field(l1, 94, 9);
    r.taxIdType = charAt(l1, 103);
    // A missing column or '0' means no; any other character, a space included, means yes.
    r.swpAccount = !charAt(l1, 104).isNull() && charAt(l1, 104) != u'0';
    r.achAccount = !charAt(l1, 106).isNull() && charAt(l1, 106) != u'0';
    r.cgdo = charAt(l1, 108);
    r.ddo = charAt(l1, 109);
    r.zipCode = field(l1, 116, 5);
    r.plusFour = field(l1, 121, 4);
    r.accountStatus = charAt(l1, 155);
    // Seven lines of 35 columns spread over two file lines: four start at 11, 46, 81 and 116 of
    // the second, three at 7, 42 and 77 of the third. The last ends at 111, just before the agent
    // number.
    for (int i = 0; i < 4; ++i)
        r.registrationLines[i] = field(l2, 11 + 35 * i, 35);
    for (int i = 0; i < 3; ++i)
        r.registrationLines[4 + i] = field(l3, 7 + 35 * i, 35);
    r.agentNo = field(l3, 112, 9);
    r.agentName = field(l3, 121, 30);
    return r;
}

AccountPositionRecord parseAccountPosition(const QString &l1, const QString &l2, bool annuity)
{
    // The annuity flag of the file header decides the decimals of shares and price; the unit
    // value, rate and balance have fixed ones.
    const int d = shareDecimals(annuity);
    AccountPositionRecord r;
    r.cusip = field(l1, 23, 9);
    r.fundCode = field(l1, 32, 7);
    r.accountNo = field(l1, 39, 20);
    r.totalShares = impliedField(l1, 60, 15, d);
    r.unissuedShares = impliedField(l1, 75, 15, d);
    r.price = impliedField(l1, 105, 9, d);
    r.unitValue = impliedField(l1, 114, 15, 6);
    r.fixedRate = impliedField(l2, 7, 7, 4);
    r.maturityDate = field(l2, 14, 8);
    r.balance = impliedField(l2, 37, 15, 2);
    r.repNo = field(l2, 62, 9);
    r.repName = field(l2, 71, 30);
    r.fixedInterest = charAt(l2, 134) == u'I';
    return r;
}

FinancialDirectiveRecord parseFinancialDirective(const QString &l1, const QString &l2, bool annuity)
{
    const int d = shareDecimals(annuity);
    FinancialDirectiveRecord r;
    r.transactionCode = field(l1, 7, 3);
    r.cusip = field(l1, 26, 9);
    r.fundCode = field(l1, 35, 7);
    r.accountNo = field(l1, 42, 20);
    r.batchNo = field(l1, 63, 7);
    r.maturityDate = field(l1, 70, 8);
    const QChar direction = charAt(l1, 84);
    // Anything but A or S, a missing column included, becomes N, so later code meets just three
    // values.
    r.direction = direction == u'A' || direction == u'S' ? direction : QChar(u'N');
    // The raw characters stay beside the number, so the text is still there when it does not
    // parse.
    r.sharePriceText = field(l1, 85, 9);
    r.sharePrice = impliedNumber(r.sharePriceText, d);
    r.amount = impliedField(l1, 94, 15, 2);
    r.shares = impliedField(l1, 109, 15, d);
    r.tradeDate = field(l1, 124, 8);
    r.confirmDate = field(l1, 132, 8);
    r.fixedAnnuity = charAt(l1, 152) == u'5';
    r.pmCode = charAt(l1, 153);
    r.fixedRate = impliedField(l2, 7, 7, 4);
    r.unitPrice = impliedField(l2, 86, 15, 6);
    r.checkNo = field(l2, 120, 13);
    return r;
}

DistributionHeaderRecord parseDistributionHeader(const QString &l)
{
    DistributionHeaderRecord r;
    r.recordDate = field(l, 7, 8);
    r.payDate = field(l, 15, 8);
    r.reinvestDate = field(l, 23, 8);
    r.cusip = field(l, 31, 9);
    r.fundCode = field(l, 40, 7);
    // Ten of the fifteen digits are decimals: "000010000000000" is a rate of 1.
    r.ratePerShare = impliedField(l, 47, 15, 10);
    r.distributionType = charAt(l, 77);
    r.sharePrice = impliedField(l, 78, 9, 4);
    r.penaltyRate = impliedField(l, 87, 15, 10);
    return r;
}

// The detail carries no CUSIP or fund code of its own; parseDistributionHeader reads those from
// the header line. Shares have four decimals here whatever the annuity flag.
DistributionDetailRecord parseDistributionDetail(const QString &l1, const QString &l2)
{
    DistributionDetailRecord r;
    r.accountNo = field(l1, 23, 20);
    r.printedField = field(l1, 60, 9);
    r.reinvestCode = charAt(l1, 70);
    r.shares = impliedField(l1, 71, 15, 4);
    r.printedShares = impliedField(l1, 86, 15, 4);
    r.amount = impliedField(l1, 116, 15, 2);
    r.fundFromTo = field(l2, 98, 7);
    return r;
}

PriceRecord parsePrice(const QString &l, bool annuity)
{
    const int d = shareDecimals(annuity);
    PriceRecord r;
    r.cusip = field(l, 7, 9);
    r.fundCode = field(l, 16, 7);
    r.priceDate = field(l, 23, 8);
    r.nav = impliedField(l, 31, 9, d);
    r.offerPrice = impliedField(l, 40, 9, d);
    // Nine of eleven digits are decimals: "00012345678" is 0.012345678.
    r.dailyDividendRate = impliedField(l, 49, 11, 9);
    r.fundName = field(l, 60, 38);
    r.unitValue = impliedField(l, 98, 15, 6);
    return r;
}

// CUSIP and fund code sit in the same columns as in parsePrice, but the name does not, so the two
// parsers cannot be swapped.
SecurityRecord parseSecurity(const QString &l)
{
    SecurityRecord r;
    r.cusip = field(l, 7, 9);
    r.fundCode = field(l, 16, 7);
    r.name = field(l, 63, 38);
    r.ticker = field(l, 101, 10);
    return r;
}

} // namespace funddata
