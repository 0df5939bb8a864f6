#pragma once

// The fund-data service's files: archive names, the fixed 160-character lines of the text file
// inside each archive, its header and trailer lines, the file types and the fields of every
// record kind. Pure functions over text; nothing here touches a database or a window.
//
// Positions count from 1, as the service's layouts do. A field that runs past the end of a
// short line gives what there is of it (possibly nothing), never garbage.

#include <array>

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace funddata {

inline constexpr int kLineWidth = 160;

// Internal file types, as stored in VYKTRAK.FileType and vykdata.FileType.
enum FundFileType : int {
    ftUnknown = 0,
    ftAcctPosition = 1,
    ftFinancialDirect = 2,
    ftNewAcctActivity = 3,
    ftAcctMaster = 4,
    ftDistribution = 5,
    ftNonFinancialActivity = 6,
    ftPriceRefresher = 7,
    ftSecurity = 8,
};

// The internal type of a header's file-type name (positions 7-21): its place in the list of
// internal types, compared without regard to case; 0 when it is not in the list.
int TypeOfHeaderName(const QString &name);
// The 15-character header name of internal type 1 to 8 (trailing blanks kept); empty otherwise.
QString HeaderNameOfType(int type);
// The file-type name that the service's two-digit number in an archive name (1 to 18) stands
// for; empty for the numbers without one.
QString FileTypeName(int serviceNumber);

// Lines a staged record of an internal type takes (a distribution header takes 1 whatever
// the file type, see isDistributionHeaderLine); 0 for price files, which are never staged.
int linesPerRecord(int fileType);
// Fund files carry prices, unit values and shares with 4 decimals, variable-annuity files with 6.
inline int shareDecimals(bool annuity) { return annuity ? 6 : 4; }

// --- lines --------------------------------------------------------------------------------

QString field(const QString &line, int position, int width);
QChar charAt(const QString &line, int position); // QChar() past the end
inline bool isHeaderLine(const QString &line) { return line.startsWith(QLatin1String("RHR")); }
inline bool isTrailerLine(const QString &line) { return line.startsWith(QLatin1String("RTR")); }
// A distribution header line: the first "H" of the line stands at position 3 ("DVH").
bool isDistributionHeaderLine(const QString &line);

// CCYYMMDD; an invalid date when the text is not one.
QDate dateOfText(const QString &ccyymmdd);
// Six digits HHMMSS; an invalid time otherwise.
QTime timeOfDigits(const QString &hhmmss);
// A time text such as "14:05:09", "4:05:09" or "14:05" (blanks around it ignored); invalid otherwise.
QTime timeOfText(const QString &text);

// A number written as digits with an implied decimal point: the value is the number written
// divided by 10 to the power `decimals`. Kept as the exact digits; callers turn it into the
// type they compute with.
struct ImpliedNumber
{
    qint64 digits = 0;
    int decimals = 0;
    bool valid = false;

    double toDouble() const;
    // The value with its decimal point, e.g. "12.3400" for 123400 with 4 decimals; empty when invalid.
    QString toText() const;
    bool operator==(const ImpliedNumber &) const = default;
};
// Digits with an optional leading sign, blanks around them ignored; anything else (including
// an empty field or more digits than 18) is not a number.
ImpliedNumber impliedNumber(const QString &text, int decimals);
inline ImpliedNumber impliedField(const QString &line, int position, int width, int decimals)
{
    return impliedNumber(field(line, position, width), decimals);
}

// --- archive names --------------------------------------------------------------------------

// How the file identifier is taken from an archive name. The archive folder knows the older
// 12-character "VykA"/"VykR" names; the download window only ever sees the service's names.
enum class ArchiveNameRule { ArchiveFolder, DownloadWindow };

// True for the older 12-character form: "VykA" or "VykR", four characters, ".ZIP".
bool isOldArchiveName(const QString &archiveName);
// The five-character file identifier of an archive name (FileName of its staged rows).
QString fileIdentifierOfArchive(const QString &archiveName, ArchiveNameRule rule);
// The name of the text file inside an archive: the archive name with ".TXT" for ".ZIP".
QString textFileNameOfArchive(const QString &archiveName);
// The service's file-type number at positions 6-7 of a name; -1 when they are not digits.
int serviceTypeNumberOfArchive(const QString &archiveName);
// The system and management code, positions 1-5 of a service name.
inline QString sysMgmtCodeOfArchive(const QString &archiveName) { return archiveName.left(5); }
// The service's name of an archive: "1234517.A1234.ZIP" for ("12345", 17, "A1234").
QString serviceArchiveName(const QString &sysMgmtCode, int serviceNumber, const QString &fileIdentifier);

// --- header line ----------------------------------------------------------------------------

struct FundDataHeader
{
    QString line;
    QString typeName;          // 7-21 as written
    int fileType = ftUnknown;
    bool price = false;        // a "PRICE REFRESHER" header, whose fields sit elsewhere
    QString fileDate;          // 22-29, CCYYMMDD: the as-of date of positions
    QString processDate;       // 30-37, CCYYMMDD
    QString processTimeDigits; // 38-43, HHMMSS (not in price headers)
    QString processTimeText;   // 38-45 read as a time text
    QString reqNo;             // 57-63; price: 38-44
    QString sysMgmtCode;       // 65-69; price: 39-43
    QString systemId;          // first three of sysMgmtCode
    QString mgmtCode;          // last two of sysMgmtCode
    QChar annuityFlag;         // 71; price: 45
    QChar stopFlag;            // 72

    bool annuity() const { return annuityFlag == u'V'; }
    // "A", "B", "C" or "E" at position 72: nothing of the file is staged from this header on.
    bool stopsStaging() const;
};
FundDataHeader parseHeader(const QString &line);

// --- record layouts ---------------------------------------------------------------------------
// Text fields are given as written (padding kept); the importers trim what they need.

enum class TaxIdKind { Employer, None, SocialSecurity };

struct RegistrationRecord // "NAA", "AMP", "NFA"; three lines
{
    QString recordCode, dealerNo, branchNo, cusip, fundCode, accountNo;
    QString establishDate, maintenanceDate; // CCYYMMDD
    QChar lineCode;                         // registration line holding the first address line
    QString customerNo, socialCode, stateCode, taxId;
    QChar taxIdType;
    bool swpAccount = false, achAccount = false;
    QChar cgdo, ddo;                        // "0" reinvests
    QString zipCode, plusFour;
    QChar accountStatus;                    // "0" active
    std::array<QString, 7> registrationLines;
    QString agentNo, agentName;

    TaxIdKind taxIdKind() const;
    bool active() const { return accountStatus == u'0'; }
};
RegistrationRecord parseRegistration(const QString &line1, const QString &line2, const QString &line3);
bool isRegistrationCode(const QString &recordCode); // "NAA", "AMP", "NFA"

struct AccountPositionRecord // "APR"; two lines
{
    QString cusip, fundCode, accountNo;
    ImpliedNumber totalShares, unissuedShares, price, unitValue;
    ImpliedNumber fixedRate, balance;
    QString maturityDate, repNo, repName;
    bool fixedInterest = false; // "I" at line 2 position 134

    // The price per share, or the sub-account unit value when the price is not a number.
    ImpliedNumber priceOrUnitValue() const { return price.valid ? price : unitValue; }
};
AccountPositionRecord parseAccountPosition(const QString &line1, const QString &line2, bool annuity);

struct FinancialDirectiveRecord // "DFA"; two lines
{
    QString transactionCode, cusip, fundCode, accountNo, batchNo, maturityDate;
    QChar direction;          // 'A' adds, 'S' subtracts, 'N' neither (any other character)
    QString sharePriceText;   // 85-93 as written ("000000000" means a unit price of 1 for annuities)
    ImpliedNumber sharePrice, amount, shares, fixedRate, unitPrice;
    QString tradeDate, confirmDate;
    bool fixedAnnuity = false; // "5" at position 152
    QChar pmCode;
    QString checkNo;

    ImpliedNumber priceOrUnitPrice() const { return sharePrice.valid ? sharePrice : unitPrice; }
};
FinancialDirectiveRecord parseFinancialDirective(const QString &line1, const QString &line2, bool annuity);

struct DistributionHeaderRecord // "DVH"; one line
{
    QString recordDate, payDate, reinvestDate, cusip, fundCode;
    ImpliedNumber ratePerShare, sharePrice, penaltyRate;
    QChar distributionType; // "0" to "4"
};
DistributionHeaderRecord parseDistributionHeader(const QString &line);

struct DistributionDetailRecord // two lines after a distribution header
{
    QString accountNo, printedField;
    QChar reinvestCode; // "0" reinvested
    ImpliedNumber shares, printedShares, amount;
    QString fundFromTo;
};
DistributionDetailRecord parseDistributionDetail(const QString &line1, const QString &line2);

struct PriceRecord // "FPR"; read from the text file, never staged
{
    QString cusip, fundCode, priceDate, fundName;
    ImpliedNumber nav, offerPrice, dailyDividendRate, unitValue;

    ImpliedNumber navOrUnitValue() const { return nav.valid ? nav : unitValue; }
};
PriceRecord parsePrice(const QString &line, bool annuity);

struct SecurityRecord
{
    QString cusip, fundCode, name, ticker;
};
SecurityRecord parseSecurity(const QString &line);

} // namespace funddata
