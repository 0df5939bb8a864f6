/*
 * Checks the fund-data parsers mostly by round trip: builders from the test support turn named
 * field values into fixed-width lines, the parse functions cut those lines back into fields, and
 * the test compares the two. Type names, archive names, dates, times and implied-decimal numbers
 * are also run over tables of literal cases. A builder and its parser have to agree on the number
 * of share decimals, which the builder takes as a count and the parser as a flag. Builder fields
 * that a test leaves out keep their defaults, and some expectations rest on those. Missing or
 * malformed text has to end as an empty string or an invalid value, not as a zero that looks real.
 */
#include <gtest/gtest.h>

#include "funddata/funddatafile.h"
#include "testsupport/funddata/funddatabuilder.h"

using namespace funddata;
namespace ts = testsupport;

TEST(FundDataHeader, EachFileTypeNameIsRecognisedInAnyCase)
{
    struct Case { const char *name; int type; };
    // Type 0 means not recognised. Case and trailing blanks do not matter, but the blank inside a
    // name does: "ACCTPOSITION" gives 0 where "acct position" gives 1.
    const Case cases[] = {
        {ts::kAcctPosition, 1},   {ts::kFinancialDirect, 2}, {ts::kNewAcctActivity, 3}, {ts::kAcctMaster, 4},
        {ts::kDistribution, 5},   {ts::kNonFinancialAct, 6}, {ts::kPriceRefresher, 7},  {ts::kSecurityFile, 8},
        {"acct position  ", 1},   {"Price Refresher", 7},    {"security file  ", 8},
        {"ACCTPOSITION   ", 0},
        {"SOMETHING ELSE ", 0},   {"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FundDataHeader h = parseHeader(ts::headerLine({.typeName = c.name}));
        EXPECT_EQ(h.fileType, c.type);
        // The lookup gets the name as it stands in a header, padded or cut to exactly 15
        // characters, so the empty case arrives as 15 blanks and must still give 0.
        EXPECT_EQ(TypeOfHeaderName(QString::fromLatin1(c.name).leftJustified(15, u' ', true)), c.type);
        // Type 0 has no name to go back through, so the reverse trip is made for recognised types
        // alone.
        if (c.type) {
            EXPECT_EQ(TypeOfHeaderName(HeaderNameOfType(c.type)), c.type);
        }
    }
    // 0 and 9 lie just outside the valid types 1 to 8. A null QString equals an empty one, so this
    // accepts either.
    EXPECT_EQ(HeaderNameOfType(0), QString());
    EXPECT_EQ(HeaderNameOfType(9), QString());
}

TEST(FundDataHeader, FieldsOfOrdinaryAndPriceHeaders)
{
    // The two dates differ, so a parser that took one for the other would fail here. The
    // five-character code is split three and two: ABC12 gives system ABC and management code 12.
    const FundDataHeader h = parseHeader(ts::headerLine({.typeName = ts::kFinancialDirect,
                                                         .fileDate = "20231229",
                                                         .processDate = "20240102",
                                                         .processTime = "235901",
                                                         .reqNo = "7654321",
                                                         .sysMgmtCode = "ABC12",
                                                         .annuity = true,
                                                         .stopFlag = u'E'}));
    EXPECT_EQ(h.fileType, ftFinancialDirect);
    EXPECT_FALSE(h.price);
    EXPECT_EQ(h.fileDate, "20231229");
    EXPECT_EQ(h.processDate, "20240102");
    EXPECT_EQ(h.processTimeDigits, "235901");
    EXPECT_EQ(h.reqNo, "7654321");
    EXPECT_EQ(h.sysMgmtCode, "ABC12");
    EXPECT_EQ(h.systemId, "ABC");
    EXPECT_EQ(h.mgmtCode, "12");
    EXPECT_TRUE(h.annuity());
    EXPECT_TRUE(h.stopsStaging());

    // In a price header the request number overlaps the system and management code.
    const FundDataHeader p = parseHeader(ts::headerLine({.typeName = ts::kPriceRefresher,
                                                         .reqNo = "9000008",
                                                         .sysMgmtCode = "XYZ77",
                                                         .annuity = true}));
    EXPECT_TRUE(p.price);
    // The builder's number 9000008 has its middle five characters overlaid by XYZ77: 9, then
    // XYZ77, then 8. The parsed request number of a price file therefore does not equal the one
    // that was sent in.
    EXPECT_EQ(p.reqNo, "9XYZ778");
    EXPECT_EQ(p.sysMgmtCode, "XYZ77");
    EXPECT_EQ(p.systemId, "XYZ");
    EXPECT_EQ(p.mgmtCode, "77");
    EXPECT_TRUE(p.annuity());
    EXPECT_FALSE(p.stopsStaging());

    // These four flags stop staging. The next loop shows that a blank, other letters, a digit and
    // even a lower-case a do not, so the flag is compared with its case.
    for (const QChar flag : QStringLiteral("ABCE")) {
        SCOPED_TRACE(QString(flag).toStdString());
        EXPECT_TRUE(parseHeader(ts::headerLine({.stopFlag = flag})).stopsStaging());
    }
    for (const QChar flag : QStringLiteral(" DVa0")) {
        SCOPED_TRACE(QString(flag).toStdString());
        EXPECT_FALSE(parseHeader(ts::headerLine({.stopFlag = flag})).stopsStaging());
    }
}

TEST(FundDataHeader, ShortOrEmptyHeaderGivesEmptyFieldsNotGarbage)
{
    // The second line ends four characters after the 15-character type name, in the middle of the
    // data that follows. The last is a null string.
    for (const QString &line : {QStringLiteral("RHR"), QStringLiteral("RHR   ACCT POSITION  2024"), QString()}) {
        SCOPED_TRACE(line.toStdString());
        const FundDataHeader h = parseHeader(line);
        EXPECT_TRUE(h.reqNo.isEmpty());
        EXPECT_TRUE(h.sysMgmtCode.isEmpty());
        EXPECT_TRUE(h.stopFlag.isNull());
        EXPECT_FALSE(h.annuity());
        // Only validity is asked for here, because a line that breaks off inside a date can leave
        // part of its text behind.
        EXPECT_FALSE(dateOfText(h.processDate).isValid());
    }
    // The type name is complete although the rest of the line is not, so the type is still found.
    EXPECT_EQ(parseHeader("RHR   ACCT POSITION  2024").fileType, ftAcctPosition);
}

TEST(FundDataNames, FileIdentifierTextNameAndServiceNumber)
{
    // The number is the service's own file number, with -1 when the name yields none.
    struct Case { const char *archive; ArchiveNameRule rule; const char *id; const char *text; int number; };
    // In "1234503.A1234.ZIP" characters 6-7 give the number 3 and characters 9-13 the identifier
    // A1234. In "VykA1234.ZIP" the identifier sits at 4-8, which the archive folder rule knows for
    // A and r but not for X; there it falls back to 9-13 and gets ".ZIP". The text name swaps the
    // last extension for .TXT, or appends it when there is none.
    const Case cases[] = {
        {"1234503.A1234.ZIP", ArchiveNameRule::ArchiveFolder, "A1234", "1234503.A1234.TXT", 3},
        {"1234503.A1234.ZIP", ArchiveNameRule::DownloadWindow, "A1234", "1234503.A1234.TXT", 3},
        {"1234518.b0001.zip", ArchiveNameRule::ArchiveFolder, "b0001", "1234518.b0001.TXT", 18},
        {"VykA1234.ZIP", ArchiveNameRule::ArchiveFolder, "A1234", "VykA1234.TXT", 23},
        {"vykr0042.zip", ArchiveNameRule::ArchiveFolder, "r0042", "vykr0042.TXT", 4},
        // The download window knows only the service's names and always takes 9-13.
        {"VykA1234.ZIP", ArchiveNameRule::DownloadWindow, ".ZIP", "VykA1234.TXT", 23},
        {"VykX1234.ZIP", ArchiveNameRule::ArchiveFolder, ".ZIP", "VykX1234.TXT", 23},
        {"12345AB", ArchiveNameRule::ArchiveFolder, "", "12345AB.TXT", -1},
        {"", ArchiveNameRule::ArchiveFolder, "", ".TXT", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.archive);
        EXPECT_EQ(fileIdentifierOfArchive(c.archive, c.rule), c.id);
        EXPECT_EQ(textFileNameOfArchive(c.archive), c.text);
        EXPECT_EQ(serviceTypeNumberOfArchive(c.archive), c.number);
    }
    // Building a name must use the same positions as reading one: code 12345, number 17, a dot,
    // then the identifier. The next check takes the code back out of the result.
    EXPECT_EQ(serviceArchiveName("12345", 17, "A1234"), "1234517.A1234.ZIP");
    EXPECT_EQ(sysMgmtCodeOfArchive("1234517.A1234.ZIP"), "12345");
}

TEST(FundDataNames, ServiceNumbersNameTheirFileTypes)
{
    // Service numbers are a different series from the header types: service number 3 is the
    // account position file, whose header type is 1. Passing one where the other is expected would
    // silently name the wrong file.
    const std::pair<int, int> mapped[] = {{1, ftDistribution},    {2, ftFinancialDirect}, {3, ftAcctPosition},
                                          {7, ftNonFinancialActivity}, {8, ftNewAcctActivity}, {9, ftAcctMaster},
                                          {17, ftPriceRefresher}, {18, ftSecurity}};
    for (const auto &[number, type] : mapped) {
        SCOPED_TRACE(number);
        EXPECT_EQ(FileTypeName(number), HeaderNameOfType(type));
    }
    // These are the gaps in the series and the values beyond its ends. 4 and -1 can both come out
    // of serviceTypeNumberOfArchive, so a caller that chains the two must be ready for an empty
    // name.
    for (const int number : {0, 4, 5, 6, 10, 16, 19, -1})
        EXPECT_TRUE(FileTypeName(number).isEmpty()) << number;
}

TEST(FundDataNumbers, ImpliedDecimalsDatesAndTimes)
{
    // The digits are the unscaled integer and the decimals say where the point goes, so no
    // precision is lost before the text is made.
    struct Num { const char *text; int decimals; bool valid; qint64 digits; const char *shown; };
    // "000012340" with 4 decimals holds 12340 and shows 1.2340, trailing zero included. An
    // all-zero field is a valid zero, while a blank one is invalid and shows nothing. A typed
    // decimal point is refused, since the point is implied. The 19-digit value is refused although
    // it would fit a qint64.
    const Num nums[] = {
        {"000012340", 4, true, 12340, "1.2340"},
        {"  42 ", 2, true, 42, "0.42"},
        {"000000000", 4, true, 0, "0.0000"},
        {"-500", 2, true, -500, "-5.00"},
        {"7", 0, true, 7, "7"},
        {"", 2, false, 0, ""},
        {"         ", 2, false, 0, ""},
        {"12A45", 2, false, 0, ""},
        {"12.45", 2, false, 0, ""},
        {"1234567890123456789", 2, false, 0, ""},
    };
    for (const Num &n : nums) {
        SCOPED_TRACE(n.text);
        const ImpliedNumber v = impliedNumber(n.text, n.decimals);
        EXPECT_EQ(v.valid, n.valid);
        EXPECT_EQ(v.digits, n.digits);
        EXPECT_EQ(v.toText(), n.shown);
    }
    // 123456 divided by ten to the sixth, compared with the tolerance that floating point needs.
    EXPECT_DOUBLE_EQ(impliedNumber("000123456", 6).toDouble(), 0.123456);

    EXPECT_EQ(dateOfText("20240229"), QDate(2024, 2, 29));
    // In order: no leap day in 2023, seven characters, a letter O in place of a zero, blanks, and
    // month 13.
    for (const char *bad : {"20230229", "2024013", "2024O131", "        ", "20241301"})
        EXPECT_FALSE(dateOfText(bad).isValid()) << bad;
    EXPECT_EQ(timeOfDigits("235959"), QTime(23, 59, 59));
    // Hour 24, five digits, a colon among the digits and a blank field are all refused.
    for (const char *bad : {"246000", "12345", "12:345", "      "})
        EXPECT_FALSE(timeOfDigits(bad).isValid()) << bad;
    EXPECT_EQ(timeOfText("14:05:09"), QTime(14, 5, 9));
    // Outer blanks are ignored, the hour may have one digit, and missing seconds count as zero.
    EXPECT_EQ(timeOfText(" 4:05   "), QTime(4, 5));
    // Digits without colons are not accepted by this function, although timeOfDigits takes that
    // form. A fourth part or an hour of 25 also makes the time invalid.
    for (const char *bad : {"140509  ", "25:00:00", "1:2:3:4", "", "ab:cd:ef"})
        EXPECT_FALSE(timeOfText(bad).isValid()) << bad;
}

TEST(FundDataRecords, RegistrationFieldsAtTheirPositions)
{
    // Flags next to each other get opposite values, so that reading a neighbour's position shows
    // up as a failure.
    ts::RegistrationSpec s;
    s.recordCode = "AMP";
    s.taxIdType = u'4';
    s.swp = u'1';
    s.ach = u'0';
    s.cgdo = u'1';
    s.ddo = u'0';
    s.accountStatus = u'2';
    s.registrationLines = {"L1", "L2", "L3", "L4", "L5", "L6", "L7"};
    // One registration takes three lines of the file, and the parser needs them in file order.
    const QStringList lines = ts::registrationLines(s);
    const RegistrationRecord r = parseRegistration(lines[0], lines[1], lines[2]);
    EXPECT_EQ(r.recordCode, "AMP");
    EXPECT_TRUE(isRegistrationCode(r.recordCode));
    EXPECT_EQ(r.dealerNo, s.dealerNo);
    EXPECT_EQ(r.branchNo, s.branchNo);
    EXPECT_EQ(r.cusip, s.cusip);
    EXPECT_EQ(r.fundCode, s.fundCode);
    EXPECT_EQ(r.accountNo, s.accountNo);
    EXPECT_EQ(r.establishDate, s.establishDate);
    EXPECT_EQ(r.maintenanceDate, s.maintenanceDate);
    EXPECT_EQ(r.lineCode, s.lineCode);
    EXPECT_EQ(r.customerNo, s.customerNo);
    EXPECT_EQ(r.socialCode, s.socialCode);
    EXPECT_EQ(r.stateCode, s.stateCode);
    EXPECT_EQ(r.taxId, s.taxId);
    EXPECT_EQ(r.taxIdKind(), TaxIdKind::Employer);
    // The swp and ach flags become booleans, with '1' as true, while cgdo and ddo keep their raw
    // character.
    EXPECT_TRUE(r.swpAccount);
    EXPECT_FALSE(r.achAccount);
    EXPECT_EQ(r.cgdo, u'1');
    EXPECT_EQ(r.ddo, u'0');
    EXPECT_EQ(r.zipCode, s.zipCode);
    EXPECT_EQ(r.plusFour, s.plusFour);
    // The status was set to '2' above, which does not count as active.
    EXPECT_FALSE(r.active());
    // Text fields keep their padding, so they are trimmed before comparing. The different texts L1
    // to L7 would reveal swapped lines, and the size check below pins the full width of 35.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(r.registrationLines[i].trimmed(), QStringLiteral("L%1").arg(i + 1));
    EXPECT_EQ(r.registrationLines[0].size(), 35);
    EXPECT_EQ(r.agentNo, s.agentNo);
    EXPECT_EQ(r.agentName.trimmed(), s.agentName);

    // With the '4' checked above, 3, 4 and 9 mean an employer number, 0 means none, and both 1 and
    // a blank mean a social security number. The kind is worked out from the type character, so an
    // otherwise default record is enough.
    for (const auto &[type, kind] : {std::pair{u'3', TaxIdKind::Employer}, std::pair{u'9', TaxIdKind::Employer},
                                     std::pair{u'0', TaxIdKind::None}, std::pair{u'1', TaxIdKind::SocialSecurity},
                                     std::pair{u' ', TaxIdKind::SocialSecurity}}) {
        RegistrationRecord k;
        k.taxIdType = QChar(type);
        EXPECT_EQ(k.taxIdKind(), kind) << char(type);
    }
    // Lower-case letters do not pass as a registration code.
    EXPECT_FALSE(isRegistrationCode("naa"));
}

TEST(FundDataRecords, AccountPositionTakesShareDecimalsByFileKind)
{
    // The 6 share decimals here must go with the true passed to the parser below; otherwise the
    // same digits would be read with the point in another place.
    ts::AccountPositionSpec s{.totalShares = "1234.567891", .unissuedShares = "2.5", .price = "15.123456",
                              .unitValue = "1.000001", .shareDecimals = 6, .fixedRate = "3.25",
                              .maturityDate = "20300101", .balance = "98765.43", .fixedInterest = true};
    QStringList lines = ts::accountPositionLines(s);
    AccountPositionRecord r = parseAccountPosition(lines[0], lines[1], true);
    EXPECT_EQ(r.cusip, s.cusip);
    EXPECT_EQ(r.fundCode, s.fundCode);
    EXPECT_EQ(r.accountNo, s.accountNo);
    EXPECT_EQ(r.totalShares.toText(), "1234.567891");
    // 2.5 comes back as 2.500000 because the text shows every implied decimal. The fixed rate has
    // 4 decimals and the balance 2.
    EXPECT_EQ(r.unissuedShares.toText(), "2.500000");
    EXPECT_EQ(r.price.toText(), "15.123456");
    EXPECT_EQ(r.unitValue.toText(), "1.000001");
    EXPECT_EQ(r.fixedRate.toText(), "3.2500");
    EXPECT_EQ(r.maturityDate, "20300101");
    EXPECT_EQ(r.balance.toText(), "98765.43");
    EXPECT_EQ(r.repNo, s.repNo);
    EXPECT_EQ(r.repName.trimmed(), s.repName);
    EXPECT_TRUE(r.fixedInterest);

    // A fund file reads the same digits with 4 decimals; a price that is no number falls back
    // to the unit value.
    s = {.totalShares = "100.5", .unitValue = "2.345678", .priceText = "N/A"};
    // The assignment above replaced the whole spec, so everything not named in it is back at its
    // default, including the fixed interest flag.
    lines = ts::accountPositionLines(s);
    r = parseAccountPosition(lines[0], lines[1], false);
    EXPECT_EQ(r.totalShares.toText(), "100.5000");
    EXPECT_FALSE(r.price.valid);
    // The unit value keeps its six decimals in a fund file too; the flag changes the shares, not
    // this field.
    EXPECT_EQ(r.priceOrUnitValue().toText(), "2.345678");
    EXPECT_FALSE(r.fixedInterest);
}

TEST(FundDataRecords, FinancialDirectiveFields)
{
    ts::FinancialDirectiveSpec s{.transactionCode = "RED", .maturityDate = "20290630", .direction = u'S',
                                 .sharePrice = "1.234567", .amount = "1500.25", .shares = "1215.234567",
                                 .shareDecimals = 6, .fixedAnnuity = true, .pmCode = u'P', .fixedRate = "4.1",
                                 .unitPrice = "9.876543", .checkNo = "CHK0000000001"};
    QStringList lines = ts::financialDirectiveLines(s);
    FinancialDirectiveRecord r = parseFinancialDirective(lines[0], lines[1], true);
    EXPECT_EQ(r.transactionCode, "RED");
    EXPECT_EQ(r.cusip, s.cusip);
    EXPECT_EQ(r.fundCode, s.fundCode);
    EXPECT_EQ(r.accountNo, s.accountNo);
    EXPECT_EQ(r.batchNo, s.batchNo);
    EXPECT_EQ(r.maturityDate, "20290630");
    EXPECT_EQ(r.direction, u'S');
    EXPECT_EQ(r.sharePrice.toText(), "1.234567");
    EXPECT_EQ(r.amount.toText(), "1500.25");
    EXPECT_EQ(r.shares.toText(), "1215.234567");
    EXPECT_EQ(r.tradeDate, s.tradeDate);
    EXPECT_EQ(r.confirmDate, s.confirmDate);
    EXPECT_TRUE(r.fixedAnnuity);
    EXPECT_EQ(r.pmCode, u'P');
    EXPECT_EQ(r.fixedRate.toText(), "4.1000");
    EXPECT_EQ(r.unitPrice.toText(), "9.876543");
    EXPECT_EQ(r.checkNo, "CHK0000000001");

    // S was kept as it is above, while an unknown letter, a blank and N itself all read as N.
    for (const QChar d : QStringLiteral("X N")) {
        s.direction = d;
        lines = ts::financialDirectiveLines(s);
        EXPECT_EQ(parseFinancialDirective(lines[0], lines[1], true).direction, u'N');
    }
    // The text replaces the formatted share price in the line. Zeros are a valid price of zero and
    // not a missing one, and the raw text is kept beside the number so that the two can be told
    // apart.
    s.sharePriceText = "000000000";
    lines = ts::financialDirectiveLines(s);
    r = parseFinancialDirective(lines[0], lines[1], true);
    EXPECT_EQ(r.sharePriceText, "000000000");
    EXPECT_TRUE(r.sharePrice.valid);
    // Asterisks are no number, so the price falls back to the unit price of 9.876543 still set in
    // the spec.
    s.sharePriceText = "*********";
    lines = ts::financialDirectiveLines(s);
    EXPECT_EQ(parseFinancialDirective(lines[0], lines[1], true).priceOrUnitPrice().toText(), "9.876543");
}

TEST(FundDataRecords, DistributionHeaderAndDetail)
{
    // The rate per share and the penalty rate carry ten decimals and the share price four, so 0.28
    // comes back as 0.2800000000.
    const QString h = ts::distributionHeaderLine({.ratePerShare = "0.0123456789", .distributionType = u'3',
                                                  .sharePrice = "11.5", .penaltyRate = "0.28"});
    EXPECT_TRUE(isDistributionHeaderLine(h));
    const DistributionHeaderRecord d = parseDistributionHeader(h);
    // These dates, the cusip and the fund code are the builder's defaults, so changing them there
    // breaks the checks here.
    EXPECT_EQ(d.recordDate, "20240115");
    EXPECT_EQ(d.payDate, "20240120");
    EXPECT_EQ(d.reinvestDate, "20240120");
    EXPECT_EQ(d.cusip, "123456789");
    EXPECT_EQ(d.fundCode, "0000001");
    EXPECT_EQ(d.ratePerShare.toText(), "0.0123456789");
    EXPECT_EQ(d.distributionType, u'3');
    EXPECT_EQ(d.sharePrice.toText(), "11.5000");
    EXPECT_EQ(d.penaltyRate.toText(), "0.2800000000");

    const QStringList lines = ts::distributionDetailLines({.reinvestCode = u'1', .shares = "3.25",
                                                           .printedShares = "1", .amount = "40.01",
                                                           .fundFromTo = "0000002"});
    // The first line of a detail must not look like a header, or the two kinds of record could not
    // be told apart while reading.
    EXPECT_FALSE(isDistributionHeaderLine(lines[0]));
    const DistributionDetailRecord e = parseDistributionDetail(lines[0], lines[1]);
    EXPECT_EQ(e.accountNo, "00000000000000012345");
    EXPECT_EQ(e.printedField, "000000000");
    EXPECT_EQ(e.reinvestCode, u'1');
    EXPECT_EQ(e.shares.toText(), "3.2500");
    EXPECT_EQ(e.printedShares.toText(), "1.0000");
    EXPECT_EQ(e.amount.toText(), "40.01");
    EXPECT_EQ(e.fundFromTo, "0000002");

    struct Case { const char *line; bool header; };
    // An H in third place marks a header whatever precedes it in "XXH", yet "DHH" and "HVH" are
    // turned away although they end in H too. Lines shorter than three characters are never
    // headers in these cases.
    const Case cases[] = {{"DVH", true}, {"XXH", true}, {"DHH", false}, {"HVH", false}, {"DV", false}, {"", false}};
    for (const Case &c : cases)
        EXPECT_EQ(isDistributionHeaderLine(c.line), c.header) << c.line;
}

TEST(FundDataRecords, PriceAndSecurityLines)
{
    // The 6 share decimals and the true below belong together. They apply to the net asset value
    // and the offer price, whereas the dividend rate has nine decimals.
    PriceRecord p = parsePrice(ts::priceLine({.nav = "10.123456", .offerPrice = "10.5", .shareDecimals = 6,
                                              .fundName = "INCOME FUND", .unitValue = "1.5"}),
                               true);
    EXPECT_EQ(p.cusip, "123456789");
    EXPECT_EQ(p.fundCode, "0000001");
    EXPECT_EQ(p.priceDate, "20240131");
    EXPECT_EQ(p.nav.toText(), "10.123456");
    EXPECT_EQ(p.offerPrice.toText(), "10.500000");
    EXPECT_EQ(p.dailyDividendRate.toText(), "0.000123456");
    EXPECT_EQ(p.fundName.trimmed(), "INCOME FUND");
    EXPECT_EQ(p.unitValue.toText(), "1.500000");
    // A net asset value of "--" is no number, so the unit value of 2 takes its place, with six
    // decimals even though the flag is now false.
    p = parsePrice(ts::priceLine({.unitValue = "2", .navText = "--"}), false);
    EXPECT_EQ(p.navOrUnitValue().toText(), "2.000000");

    const SecurityRecord s = parseSecurity(ts::securityLine({.cusip = "987654321", .fundCode = "0000042",
                                                             .name = "BOND FUND", .ticker = "BNDX"}));
    EXPECT_EQ(s.cusip, "987654321");
    EXPECT_EQ(s.fundCode, "0000042");
    EXPECT_EQ(s.name.trimmed(), "BOND FUND");
    EXPECT_EQ(s.ticker.trimmed(), "BNDX");
}

TEST(FundDataRecords, ShortLinesGiveEmptyFieldsInEveryLayout)
{
    // The line ends inside the dealer number. A field that is cut short returns what is there,
    // "12", and those beyond the end are empty.
    const QString s = "NAA   12";
    const RegistrationRecord r = parseRegistration(s, QString(), QString());
    EXPECT_EQ(r.recordCode, "NAA");
    EXPECT_EQ(r.dealerNo, "12");
    EXPECT_TRUE(r.cusip.isEmpty());
    EXPECT_FALSE(r.swpAccount);
    EXPECT_TRUE(r.registrationLines[6].isEmpty());
    // Amounts from missing text must be invalid rather than zero, so that a truncated line is not
    // booked as a nil amount.
    EXPECT_FALSE(parseAccountPosition(s, {}, false).totalShares.valid);
    EXPECT_FALSE(parseFinancialDirective(s, {}, true).amount.valid);
    EXPECT_FALSE(parseDistributionHeader(s).ratePerShare.valid);
    EXPECT_FALSE(parseDistributionDetail({}, {}).amount.valid);
    EXPECT_TRUE(parsePrice("FPR", false).cusip.isEmpty());
    EXPECT_TRUE(parseSecurity({}).ticker.isEmpty());
}
