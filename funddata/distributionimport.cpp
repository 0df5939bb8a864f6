/*
 * Turns a distribution file, handed over record by record, into declared deposits of the holdings.
 * A header line is parsed and kept in m_header; each detail line behind it takes the fund, dates,
 * kind, rate and price from there. The missed flag of the kept header gathers the failures of its
 * details, and the next header or FinishFile settles it, so FinishFile has to run after the last
 * record. A detail that finds no header in hand looks for one among the staged rows.
 */
#include "funddata/distributionimport.h"

#include "fieldnames/funddata.h"
#include "funddata/holdingwrites.h"
#include "funddata/registrationimport.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "products/core/productrules.h"
#include "products/core/stockrules.h"

namespace funddata {

namespace {

const QString kDistribution = QStringLiteral("Downloaded Distribution");

bool isDigit(QChar c)
{
    // ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
    return c >= u'0' && c <= u'9';
}

} // namespace

QString DistributionTxType(QChar kind)
{
    // The check comes first, so the offset below stays between 0 and 4.
    if (kind < u'0' || kind > u'4')
        return {};
    // Kind "3" gives 901 + 3, so "904".
    return QString::number(901 + (kind.unicode() - u'0'));
}

DistributionImporter::DistributionImporter(db::Database &dbPELK) : m_db(dbPELK) {}

// False when no header is kept. The sequence number is left out, since it differs from record to
// record within one file.
bool DistributionImporter::isOfFileInHand(const ImportEngine &engine) const
{
    return m_header && m_header->fileName == engine.FileName && m_header->fileType == engine.FileType
           && m_header->reqNo == engine.ReqNo;
}

RecordOutcome DistributionImporter::ImportDistribution(ImportEngine &engine)
{
    // A header kept from another file must not lend its fund and rate to the details of this one.
    // It is dropped unsettled: MarkRecordImported gets only a sequence number, which would now
    // point into the wrong file.
    if (m_header && !isOfFileInHand(engine))
        m_header.reset();
    const bool header = isDistributionHeaderLine(engine.Line1);
    // Set before the annuity return, so the headers of annuity files are flagged for counting too.
    engine.CountRecord = header;
    if (engine.Annuity)
        return RecordOutcome::PassedBy;
    if (!header)
        return importDetail(engine);

    // A new header means the one before it has seen its last detail. It is settled before m_header
    // is overwritten, because its flags are lost then.
    settleHeader(engine);
    QString failure;
    m_header = readHeader(engine, engine.Line1, engine.SequenceNo, false, &failure);
    engine.Cusip = m_header->rec.cusip;
    engine.FundCode = m_header->rec.fundCode;
    // The header itself writes nothing until its details are seen. An unreadable one is logged,
    // but passed by rather than undone: the mark of the header before it stands.
    if (!m_header->readable)
        logRecord(engine, failure);
    return RecordOutcome::PassedBy;
}

// Serves both the line in hand and a staged row. An unreadable header is still returned, with
// readable false, so that its details find it and stay pending instead of reporting a missing
// header. `failure` may be null.
DistributionImporter::Header DistributionImporter::readHeader(ImportEngine &engine, const QString &line, int sequenceNo,
                                                              bool imported, QString *failure)
{
    Header h;
    h.fileName = engine.FileName;
    h.fileType = engine.FileType;
    h.reqNo = engine.ReqNo;
    h.sequenceNo = sequenceNo;
    h.imported = imported;
    h.rec = parseDistributionHeader(line);
    FieldReader read;
    if (!isDigit(h.rec.distributionType))
        read.fail("Distribution Kind");
    // The two values are only tested here; importDetail converts them again from rec.
    read.quantity(h.rec.ratePerShare, "Rate Per Share");
    read.quantity(h.rec.sharePrice, "Share Price");
    h.readable = read.ok();
    if (failure)
        *failure = read.message();
    return h;
}

// The nearest earlier header row of the same file and request, or nothing. With headers at 10 and
// 40 and a detail at 55, the descending order and the limit of 1 pick 40.
std::optional<DistributionImporter::Header> DistributionImporter::stagedHeaderBefore(ImportEngine &engine)
{
    // A header line has its first "H" third (see isDistributionHeaderLine).
    db::Query q(engine.dbVYK,
                QStringLiteral("SELECT SequenceNo, Rec1, ImportDate FROM vykdata WHERE FileName = :FileName AND FileType = :FileType "
                               "AND ReqNo = :ReqNo AND SequenceNo < :SequenceNo AND substr(Rec1, 3, 1) = 'H' "
                               "AND substr(Rec1, 1, 1) <> 'H' AND substr(Rec1, 2, 1) <> 'H' "
                               "ORDER BY SequenceNo DESC LIMIT 1"));
    q.setParams({{vykdata::FileName, engine.FileName},
                 {vykdata::FileType, engine.FileType},
                 {vykdata::ReqNo, engine.ReqNo},
                 {vykdata::SequenceNo, engine.SequenceNo}});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // A filled ImportDate means the row was marked before, and settleHeader then leaves it alone.
    return readHeader(engine, q.field(vykdata::Rec1).asString(), q.field(vykdata::SequenceNo).asInteger(),
                      !q.field(vykdata::ImportDate).asString().isEmpty(), nullptr);
}

RecordOutcome DistributionImporter::importDetail(ImportEngine &engine)
{
    const DistributionDetailRecord d = parseDistributionDetail(engine.Line1, engine.Line2);
    engine.AccountNumber = accountNumberOf(d.accountNo);
    if (!m_header) {
        m_header = stagedHeaderBefore(engine);
        if (!m_header)
            return logRecord(engine, kDistributionHeaderMissingMessage);
    }
    Header &h = *m_header;
    engine.Cusip = h.rec.cusip;
    engine.FundCode = h.rec.fundCode;
    if (!h.readable)
        return RecordOutcome::PassedBy; // pending with its header, which is logged
    // Until the detail is written the header counts it as missed: a database error on the way
    // (the engine undoes the detail) leaves the header pending too.
    const bool missedBefore = h.missed;
    h.missed = true;
    if (engine.AccountNumber.isEmpty())
        return logRecord(engine, kNoAccountNumberMessage);
    // The account comes from the detail and the fund from its header; together they name the
    // holding.
    const std::optional<QVariantMap> holding = engine.FindHolding(engine.AccountNumber, h.rec.cusip, h.rec.fundCode);
    if (!holding)
        return logRecord(engine, kProductNotFoundMessage);
    FieldReader read;
    const db::Currency amount = read.money(d.amount, "Amount");
    const double shares = read.quantity(d.shares, "Shares");
    // Both fields are checked before the first write, so a half-readable detail adds no deposit.
    if (!read.ok())
        return logRecord(engine, read.message());

    const QChar kind = h.rec.distributionType;
    // A reinvest code that is no digit counts as "0", reinvested.
    const bool reinvested = !isDigit(d.reinvestCode) || d.reinvestCode == u'0';
    const double rate = h.rec.ratePerShare.toDouble();
    StockDepositRow row;
    row.holding = stockKeyOf(*holding);
    row.DepositDate = dateOfText(h.rec.reinvestDate);
    row.TxType = DistributionTxType(kind);
    row.Declared = true;
    row.DTypeCode = QString(kind);
    // A blank code is stored as empty text, although it counts as reinvested above.
    row.DCode = QString(d.reinvestCode).trimmed();
    const QDate recordDate = dateOfText(h.rec.recordDate);
    const QDate payDate = dateOfText(h.rec.payDate);
    // The two dates go in only as a pair: when one is unreadable, neither is set.
    if (recordDate.isValid() && payDate.isValid()) {
        row.DRecDate = recordDate;
        row.DPayDate = payDate;
    }
    // readHeader does not test the penalty rate, so an unreadable one becomes 0 and holds no
    // detail back.
    row.PenWHRate = h.rec.penaltyRate.valid ? h.rec.penaltyRate.toDouble() : 0.0;
    row.FundFromTo = d.fundFromTo;
    row.InitialSharePrice = h.rec.sharePrice.toDouble();
    row.Shares = shares;
    row.InitialContribution = amount;
    row.Description = importDescription(engine, kDistribution);
    // The kind decides where the rate goes and which reinvest flag is set; "3" sets a flag but
    // carries no rate. With kind "0", a code of "1" leaves RID false and the cost basis unset,
    // while "0" or a blank sets both.
    switch (kind.unicode()) {
    case u'0':
        row.DividendAmt = rate;
        row.RID = reinvested;
        if (reinvested)
            row.CostBasis = amount;
        break;
    case u'1':
    case u'2':
    case u'4':
        row.DividendCGAmt = rate;
        row.RICG = reinvested;
        break;
    case u'3':
        row.RID = reinvested;
        break;
    default:
        break;
    }
    // Written for paid-out and reinvested distributions alike; only the change of value below
    // depends on the reinvestment.
    addStockDeposit(m_db, row);

    // Shares bought with the distribution add to the holding as the stock editor counts them; a
    // distribution paid out bought none.
    const products::StockDeposit counted{row.Shares, row.InitialContribution, true, row.RID, row.RICG};
    if (row.Shares != 0 && reinvested && products::CountsInStockTotals(counted)) {
        products::StockValues v = stockValuesOf(*holding);
        // The date only moves forward: an older distribution still raises the value but does not
        // turn AsOf back.
        if (products::DateIsLater(row.DepositDate, v.AsOf))
            v.AsOf = row.DepositDate;
        v.CurrentValue += products::StockBalance(row.InitialSharePrice, row.Shares);
        writeStockValue(m_db, row.holding, v.AsOf, v.CurrentValue);
    }
    // Puts the earlier value back instead of clearing it: when the first detail failed and the
    // second succeeds, missed is true again and the header stays pending.
    h.missed = missedBefore;
    return RecordOutcome::Imported;
}

// Leaves a header of another file untouched; one of this file is always dropped, marked or not. A
// header with no details behind it counts as complete, since nothing set missed.
void DistributionImporter::settleHeader(ImportEngine &engine)
{
    if (!isOfFileInHand(engine))
        return;
    const Header &h = *m_header;
    if (h.readable && !h.missed && !h.imported)
        engine.MarkRecordImported(h.sequenceNo);
    m_header.reset();
}

// No header follows the last group of details, so without this call that group's header would
// never be marked.
void DistributionImporter::FinishFile(ImportEngine &engine)
{
    settleHeader(engine);
}

} // namespace funddata
