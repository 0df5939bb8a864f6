/*
 * Builds fund-data test files, either in memory or straight to a device. The line functions put
 * fields at fixed columns, counted from 1, of a blank FundLine, and impliedDigits turns decimal
 * texts into digits without a point. FundDataFileBuilder collects such lines and encodes them, and
 * writeFundDataArchive packs the bytes into an encrypted archive. writeGeneratedFile skips the
 * builder and writes a group line by line. A later put overwrites an earlier one, so the order of
 * calls matters where fields overlap.
 */
#include "testsupport/funddata/funddatabuilder.h"

#include <QDir>
#include <QIODevice>
#include <QRegularExpression>

#include "platform/os/text1252.h"

namespace testsupport {

FundLine::FundLine(const QString &recordCode) : m_text(160, u' ')
{
    put(1, recordCode);
}

FundLine &FundLine::put(int position, const QString &text)
{
    // The last column the text will fill. Three characters at position 159 end at 161, so a line
    // of 160 first grows by one blank.
    const int end = position - 1 + int(text.size());
    if (end > m_text.size())
        m_text.append(QString(end - m_text.size(), u' '));
    m_text.replace(position - 1, text.size(), text);
    return *this;
}

FundLine &FundLine::putImplied(int position, int width, const QString &value, int decimals)
{
    // Nothing is written, not even blanks, so a missing amount stays different from "0", which
    // fills the field with zeros.
    if (value.isEmpty())
        return *this;
    return put(position, impliedDigits(value, decimals, width));
}

FundLine &FundLine::truncated(int length)
{
    // A length beyond the end changes nothing. A put after the cut fills the gap with blanks
    // again.
    m_text.truncate(length);
    return *this;
}

// Works on the text alone, so no binary rounding can creep in. For "-3.5" with 4 decimals and
// width 9, the whole part "3" and the fraction "5000" join to "35000", and the result is
// "-00035000".
QString impliedDigits(const QString &value, int decimals, int width)
{
    QString v = value.trimmed();
    const bool negative = v.startsWith(u'-');
    if (negative)
        v.remove(0, 1);
    QString whole = v.section(u'.', 0, 0);
    QString fraction = v.section(u'.', 1, 1);
    // Pads or cuts to the exact number of decimals, without rounding: with 4 decimals "5" becomes
    // "5000" and "23456" becomes "2345".
    fraction = fraction.leftJustified(decimals, u'0', true);
    QString digits = whole + fraction;
    // Zeros in front are dropped so that they take up no width: "0.05" with 2 decimals is "005"
    // here and then "5". A zero value loses all its digits and gets one back below.
    digits.remove(QRegularExpression("^0+"));
    if (digits.isEmpty())
        digits = "0";
    // The sign takes one place of the width. The padding does not cut, so the digits have to fit,
    // or they run on into the columns of the next field.
    if (negative)
        return u'-' + digits.rightJustified(width - 1, u'0');
    return digits.rightJustified(width, u'0');
}

QString headerLine(const HeaderSpec &s)
{
    FundLine l("RHR");
    l.put(7, s.typeName.leftJustified(15, u' ', true));
    l.put(22, s.fileDate).put(30, s.processDate);
    if (s.typeName.compare(QLatin1String(kPriceRefresher), Qt::CaseInsensitive) == 0) {
        // The order matters: the request number fills columns 38 to 44 and the code then goes into
        // 39 to 43. The other way round, the code would be lost.
        l.put(38, s.reqNo.leftJustified(7, u' ', true)).put(39, s.sysMgmtCode.leftJustified(5, u' ', true));
        if (s.annuity)
            l.put(45, u'V');
    } else {
        if (!s.processTimeText.isEmpty())
            l.put(38, s.processTimeText.leftJustified(8, u' ', true));
        else
            l.put(38, s.processTime);
        l.put(57, s.reqNo.leftJustified(7, u' ', true)).put(65, s.sysMgmtCode.leftJustified(5, u' ', true));
        if (s.annuity)
            l.put(71, u'V');
    }
    l.put(72, s.stopFlag);
    return l;
}

QString trailerLine()
{
    // A fixed number, whatever the group holds; it is not a count of the records.
    return FundLine("RTR").put(7, QStringLiteral("000000001"));
}

QStringList registrationLines(const RegistrationSpec &s)
{
    FundLine l1(s.recordCode);
    l1.put(7, s.dealerNo).put(14, s.branchNo).put(23, s.cusip).put(32, s.fundCode).put(39, s.accountNo);
    l1.put(60, s.establishDate).put(68, s.maintenanceDate).put(76, s.lineCode).put(77, s.customerNo);
    l1.put(88, s.socialCode).put(91, s.stateCode).put(94, s.taxId).put(103, s.taxIdType);
    l1.put(104, s.swp).put(106, s.ach).put(108, s.cgdo).put(109, s.ddo);
    l1.put(116, s.zipCode).put(121, s.plusFour).put(155, s.accountStatus);

    // These two lines have blanks in place of a record code, so only their order after the first
    // line ties them to it.
    FundLine l2("   ");
    FundLine l3("   ");
    // The first four texts start at columns 11, 46, 81 and 116 of the second line, the next three
    // at 7, 42 and 77 of the third. The last of these ends at 111, just before the agent number.
    // An eighth text is left out.
    for (int i = 0; i < s.registrationLines.size() && i < 7; ++i) {
        const QString text = s.registrationLines[i].leftJustified(35, u' ', true);
        if (i < 4)
            l2.put(11 + 35 * i, text);
        else
            l3.put(7 + 35 * (i - 4), text);
    }
    l3.put(112, s.agentNo).put(121, s.agentName.leftJustified(30, u' ', true));
    return {l1, l2, l3};
}

QStringList accountPositionLines(const AccountPositionSpec &s)
{
    FundLine l1("APR");
    l1.put(23, s.cusip).put(32, s.fundCode).put(39, s.accountNo);
    l1.putImplied(60, 15, s.totalShares, s.shareDecimals).putImplied(75, 15, s.unissuedShares, s.shareDecimals);
    // Null, not empty, is the test: a price text set to "" writes nine blanks, while one left
    // unset lets the decimal price through.
    if (!s.priceText.isNull())
        l1.put(105, s.priceText.leftJustified(9, u' ', true));
    else
        l1.putImplied(105, 9, s.price, s.shareDecimals);
    // Has six decimals whatever shareDecimals says.
    l1.putImplied(114, 15, s.unitValue, 6);

    FundLine l2("APR");
    l2.putImplied(7, 7, s.fixedRate, 4).put(14, s.maturityDate).putImplied(37, 15, s.balance, 2);
    l2.put(62, s.repNo).put(71, s.repName.leftJustified(30, u' ', true));
    if (s.fixedInterest)
        l2.put(134, u'I');
    return {l1, l2};
}

QStringList financialDirectiveLines(const FinancialDirectiveSpec &s)
{
    FundLine l1("DFA");
    l1.put(7, s.transactionCode).put(26, s.cusip).put(35, s.fundCode).put(42, s.accountNo);
    l1.put(63, s.batchNo).put(70, s.maturityDate).put(84, s.direction);
    if (!s.sharePriceText.isNull())
        l1.put(85, s.sharePriceText.leftJustified(9, u' ', true));
    else
        l1.putImplied(85, 9, s.sharePrice, s.shareDecimals);
    // The amount has two decimals, while the shares follow shareDecimals: "500.00" is written as
    // "000000000050000".
    l1.putImplied(94, 15, s.amount, 2).putImplied(109, 15, s.shares, s.shareDecimals);
    l1.put(124, s.tradeDate).put(132, s.confirmDate);
    if (s.fixedAnnuity)
        l1.put(152, u'5');
    l1.put(153, s.pmCode);

    FundLine l2("DFA");
    l2.putImplied(7, 7, s.fixedRate, 4).putImplied(86, 15, s.unitPrice, 6).put(120, s.checkNo);
    return {l1, l2};
}

QString distributionHeaderLine(const DistributionHeaderSpec &s)
{
    FundLine l("DVH");
    l.put(7, s.recordDate).put(15, s.payDate).put(23, s.reinvestDate).put(31, s.cusip).put(40, s.fundCode);
    // Ten decimals: "0.0123456789" is written as "000000123456789".
    l.putImplied(47, 15, s.ratePerShare, 10).put(77, s.distributionType);
    l.putImplied(78, 9, s.sharePrice, 4).putImplied(87, 15, s.penaltyRate, 10);
    return l;
}

QStringList distributionDetailLines(const DistributionDetailSpec &s)
{
    FundLine l1("DVD");
    l1.put(23, s.accountNo).put(60, s.printedField).put(70, s.reinvestCode);
    l1.putImplied(71, 15, s.shares, 4).putImplied(86, 15, s.printedShares, 4).putImplied(116, 15, s.amount, 2);
    FundLine l2("DVD");
    // Blank after its code by default, but still returned, so that a detail keeps its two lines.
    l2.put(98, s.fundFromTo);
    return {l1, l2};
}

QString priceLine(const PriceSpec &s)
{
    FundLine l("FPR");
    l.put(7, s.cusip).put(16, s.fundCode).put(23, s.priceDate);
    if (!s.navText.isNull())
        l.put(31, s.navText.leftJustified(9, u' ', true));
    else
        l.putImplied(31, 9, s.nav, s.shareDecimals);
    // The daily rate has nine decimals of its own: "0.000123456" is written as "00000123456" and
    // ends at column 59, right before the name.
    l.putImplied(40, 9, s.offerPrice, s.shareDecimals).putImplied(49, 11, s.dailyDividendRate, 9);
    l.put(60, s.fundName.leftJustified(38, u' ', true)).putImplied(98, 15, s.unitValue, 6);
    return l;
}

QString securityLine(const SecuritySpec &s)
{
    FundLine l("SEC");
    l.put(7, s.cusip).put(16, s.fundCode).put(63, s.name.leftJustified(38, u' ', true)).put(101, s.ticker);
    return l;
}

FundDataFileBuilder &FundDataFileBuilder::records(const QStringList &lines)
{
    m_lines += lines;
    return *this;
}

FundDataFileBuilder &FundDataFileBuilder::line(const QString &line)
{
    m_lines.append(line);
    return *this;
}

QByteArray toWindows1252(const QString &text)
{
    return os::toWindows1252(text);
}

QByteArray FundDataFileBuilder::bytes(Encoding encoding, const QByteArray &lineEnd) const
{
    QByteArray out;
    if (encoding == Encoding::Utf8WithBom)
        out = "\xEF\xBB\xBF";
    for (const QString &l : m_lines) {
        out += encoding == Encoding::Utf8WithBom ? l.toUtf8() : toWindows1252(l);
        out += lineEnd;
    }
    return out;
}

QString archiveName(const QString &sysMgmtCode, int serviceNumber, const QString &fileIdentifier)
{
    // The service number is padded to two digits, so 3 becomes "03".
    return QStringLiteral("%1%2.%3.ZIP").arg(sysMgmtCode).arg(serviceNumber, 2, 10, QLatin1Char('0')).arg(fileIdentifier);
}

QString oldArchiveName(const QString &fileIdentifier)
{
    return QStringLiteral("Vyk%1.ZIP").arg(fileIdentifier);
}

QString textMemberName(const QString &archiveName)
{
    QString base = archiveName;
    // Only the ending goes, in any letter case; the dot inside "1234503.A0001.ZIP" stays, which
    // gives "1234503.A0001.TXT".
    if (base.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".TXT");
}

QString writeFundDataArchive(const QString &folder, const QString &name, const QByteArray &text,
                             const QString &password, archive::Encryption encryption, const QString &memberName)
{
    // Makes missing parent folders too, so a test may name a folder that is not there yet.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    archive::ZipWriter writer(path);
    writer.setPassword(os::toWindows1252(password), encryption);
    writer.addData(memberName.isEmpty() ? textMemberName(name) : memberName, text);
    // Closed before the path is returned, so that the caller finds a finished archive.
    writer.close();
    return path;
}

void writeGeneratedFile(QIODevice *out, const QString &typeName, qint64 records, const QString &reqNo)
{
    // Compared with the padded names, so trailing blanks count: "ACCT POSITION" without its two
    // blanks matches no type and gets security lines.
    const QString t = typeName.toUpper();
    out->write(toWindows1252(headerLine({.typeName = typeName, .reqNo = reqNo})) + "\r\n");
    for (qint64 i = 0; i < records; ++i) {
        // Gives each record its own account number: record 5 gets 100005 with zeros in front, 20
        // digits in all.
        const QString account = QString::number(100000 + i).rightJustified(20, u'0');
        QStringList lines;
        // In a distribution file, records 0, 10, 20 and so on are headers and the nine after each
        // are details, so a detail has a header before it. Both kinds count towards the number of
        // records.
        if (t == QLatin1String(kAcctPosition))
            lines = accountPositionLines({.accountNo = account});
        else if (t == QLatin1String(kFinancialDirect))
            lines = financialDirectiveLines({.accountNo = account});
        else if (t == QLatin1String(kNewAcctActivity) || t == QLatin1String(kAcctMaster)
                 || t == QLatin1String(kNonFinancialAct))
            lines = registrationLines({.accountNo = account});
        else if (t == QLatin1String(kDistribution))
            lines = i % 10 == 0 ? QStringList{distributionHeaderLine({})} : distributionDetailLines({.accountNo = account});
        else if (t == QLatin1String(kPriceRefresher))
            lines = {priceLine({.cusip = QString::number(100000000 + i)})};
        else
            lines = {securityLine({.cusip = QString::number(100000000 + i)})};
        for (const QString &l : lines)
            out->write(toWindows1252(l) + "\r\n");
    }
    out->write(toWindows1252(trailerLine()) + "\r\n");
}

} // namespace testsupport
