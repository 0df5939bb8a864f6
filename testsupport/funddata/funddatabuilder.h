#pragma once

// Builders of fund-data files for tests: fixed 160-character lines with every field of the
// service's layouts at its place, whole files of header/record/trailer groups, and the
// password-protected archives the service delivers them in.
//
//   testsupport::FundDataFileBuilder file;
//   file.group({.typeName = "ACCT POSITION  ", .reqNo = "0000007"})
//       .records(testsupport::accountPositionLines({.accountNo = "123"}))
//       .trailer();
//   const QString zip = testsupport::writeFundDataArchive(dir.path(), "1234503.A0001.ZIP", file.bytes(), "pw");
//
// The positions here are written out afresh from the layouts (not taken from the program's
// reader), so that a test built with them catches a reader that has a field in the wrong place.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/archive/ziparchive.h"

class QIODevice;

namespace testsupport {

// One line, blank-padded to 160 characters unless cut shorter with `truncated`.
class FundLine
{
public:
    explicit FundLine(const QString &recordCode = {});
    // Writes `text` at `position` (from 1), over what stands there; the line grows if needed.
    FundLine &put(int position, const QString &text);
    FundLine &put(int position, QChar c) { return put(position, QString(c)); }
    // Writes the decimal text `value` ("12.5", "-3", "") as `width` zero-padded digits with
    // `decimals` implied decimals; an empty value leaves the field blank.
    FundLine &putImplied(int position, int width, const QString &value, int decimals);
    FundLine &truncated(int length);
    QString text() const { return m_text; }
    operator QString() const { return m_text; }

private:
    QString m_text;
};

// Digits of a decimal text with implied decimals: ("12.34", 4, 9) -> "000123400".
QString impliedDigits(const QString &value, int decimals, int width);

inline const char *const kAcctPosition = "ACCT POSITION  ";
inline const char *const kFinancialDirect = "FINANCIALDIRECT";
inline const char *const kNewAcctActivity = "NEWACCT ACTIVIT";
inline const char *const kAcctMaster = "ACCT MASTER POS";
inline const char *const kDistribution = "DISTRIBUTION   ";
inline const char *const kNonFinancialAct = "NONFINANCIALACT";
inline const char *const kPriceRefresher = "PRICE REFRESHER";
inline const char *const kSecurityFile = "SECURITY FILE  ";

struct HeaderSpec
{
    QString typeName = kAcctPosition;
    QString fileDate = "20240131";
    QString processDate = "20240201";
    QString processTime = "103015";   // digits at 38-43 (not written in price headers)
    QString processTimeText = {};        // when set, written at 38-45 in place of the digits
    QString reqNo = "0000001";        // 57-63 (price headers: 38-44, which hold the code too)
    QString sysMgmtCode = "12345";    // 65-69 (price headers: 39-43)
    bool annuity = false;             // "V" at 71 (price headers: 45)
    QChar stopFlag = u' ';            // 72
};
// A header line; the price layout when the type name is "PRICE REFRESHER" (any case). In a price
// header the code overwrites the middle of the request number: reqNo "0000001" with code "12345"
// reads back as request number "0123451".
QString headerLine(const HeaderSpec &spec);
QString trailerLine();

struct RegistrationSpec
{
    QString recordCode = "NAA";
    QString dealerNo = "0000123", branchNo = "000000456", cusip = "123456789", fundCode = "0000001";
    QString accountNo = "00000000000000012345";
    QString establishDate = "20200115", maintenanceDate = "20240110";
    QChar lineCode = u'2';
    QString customerNo = "CUST000001", socialCode = "001", stateCode = "048";
    QString taxId = "123456789";
    QChar taxIdType = u'1';
    QChar swp = u'0', ach = u'0', cgdo = u'0', ddo = u'0';
    QString zipCode = "75001", plusFour = "1234";
    QChar accountStatus = u'0';
    QStringList registrationLines = {"JOHN Q PUBLIC", "JANE PUBLIC JT TEN", "123 MAIN ST", "DALLAS TX 75001"};
    QString agentNo = "000009876", agentName = "AGENT SMITH";
};
QStringList registrationLines(const RegistrationSpec &spec); // three lines

struct AccountPositionSpec
{
    QString cusip = "123456789", fundCode = "0000001", accountNo = "00000000000000012345";
    QString totalShares = "100.5", unissuedShares = "0", price = "12.34", unitValue = {};
    int shareDecimals = 4;            // 6 in variable-annuity files
    QString fixedRate = {}, maturityDate = {}, balance = "1240.17", repNo = "000000042", repName = "REP NAME";
    bool fixedInterest = false;
    QString priceText = {};          // when set, written raw at 105-113 (for "not a number")
};
QStringList accountPositionLines(const AccountPositionSpec &spec); // two lines

struct FinancialDirectiveSpec
{
    QString transactionCode = "PUR", cusip = "123456789", fundCode = "0000001";
    QString accountNo = "00000000000000012345", batchNo = "0000001", maturityDate = {};
    QChar direction = u'A';
    QString sharePrice = "10.25", amount = "500.00", shares = "48.7805";
    int shareDecimals = 4;
    QString sharePriceText = {};     // when set, written raw at 85-93
    QString tradeDate = "20240130", confirmDate = "20240131";
    bool fixedAnnuity = false;
    QChar pmCode = u' ';
    QString fixedRate = {}, unitPrice = {}, checkNo = {};
};
QStringList financialDirectiveLines(const FinancialDirectiveSpec &spec); // two lines

struct DistributionHeaderSpec
{
    QString recordDate = "20240115", payDate = "20240120", reinvestDate = "20240120";
    QString cusip = "123456789", fundCode = "0000001";
    QString ratePerShare = "0.0123456789";
    QChar distributionType = u'1';
    QString sharePrice = "10.25", penaltyRate = "0";
};
QString distributionHeaderLine(const DistributionHeaderSpec &spec);

struct DistributionDetailSpec
{
    QString accountNo = "00000000000000012345", printedField = "000000000";
    QChar reinvestCode = u'0';
    QString shares = "1.2345", printedShares = "0", amount = "12.65", fundFromTo = {};
};
QStringList distributionDetailLines(const DistributionDetailSpec &spec); // two lines

struct PriceSpec
{
    QString cusip = "123456789", fundCode = "0000001", priceDate = "20240131";
    QString nav = "10.25", offerPrice = "10.75", dailyDividendRate = "0.000123456";
    int shareDecimals = 4;
    QString fundName = "GROWTH FUND A", unitValue = {};
    QString navText = {};                  // when set, written raw at 31-39
};
QString priceLine(const PriceSpec &spec);

struct SecuritySpec
{
    QString cusip = "123456789", fundCode = "0000001", name = "GROWTH FUND A", ticker = "GRWAX";
};
QString securityLine(const SecuritySpec &spec);

// A whole text file, line by line.
class FundDataFileBuilder
{
public:
    enum class Encoding { Windows1252, Utf8WithBom };

    FundDataFileBuilder &group(const HeaderSpec &header) { return line(headerLine(header)); }
    FundDataFileBuilder &records(const QStringList &lines);
    FundDataFileBuilder &line(const QString &line);
    FundDataFileBuilder &trailer() { return line(trailerLine()); }

    const QStringList &lines() const { return m_lines; }
    // The file's bytes, lines ended with `lineEnd` (also after the last line).
    QByteArray bytes(Encoding encoding = Encoding::Windows1252, const QByteArray &lineEnd = "\r\n") const;

private:
    QStringList m_lines;
};

QByteArray toWindows1252(const QString &text);

// "1234503.A0001.ZIP": the service's name of an archive.
QString archiveName(const QString &sysMgmtCode, int serviceNumber, const QString &fileIdentifier);
// "VykA0001.ZIP": the older 12-character name.
QString oldArchiveName(const QString &fileIdentifier);
// The text member's name: the archive name with ".TXT" for ".ZIP".
QString textMemberName(const QString &archiveName);

// Writes `folder`/`archiveName` holding `text` as its text member (by default the archive name
// with ".TXT"), encrypted with `password` (its Windows-1252 bytes, as Windows tools take it) in
// the traditional scheme unless told otherwise. Returns the archive's path.
QString writeFundDataArchive(const QString &folder, const QString &archiveName, const QByteArray &text,
                             const QString &password,
                             archive::Encryption encryption = archive::Encryption::Traditional,
                             const QString &memberName = {});

// Writes a generated file of one group to `out` line by line (never held whole): `records`
// records of `typeName`'s layout, each of the number of lines that type stages.
void writeGeneratedFile(QIODevice *out, const QString &typeName, qint64 records,
                        const QString &reqNo = "0000001");

} // namespace testsupport
