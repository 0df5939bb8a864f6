#pragma once

// The import of distributions (the distribution file): a header ("DVH") per fund and
// distribution with its dates, kind, rate per share and price, followed by one detail per account
// that received it. Each detail becomes a declared distribution of the account's fund holding
// (SDEPOSIT, "901" to "905" by the kind); a reinvested one raises the holding's value by the
// shares it bought at the header's price.
//
// The header is settled only once its details have been seen: it is marked imported when every
// detail behind it was imported, and otherwise stays pending with the details that failed, so
// that the next import of the file finds the header first and walks exactly the details still
// pending behind it. Records Processed counts the headers. Variable-annuity distribution files
// are not imported: their records stay pending.
//
//   auto distributions = std::make_shared<DistributionImporter>(dbPELK);
//   engine.setImporter(ftDistribution, [distributions](ImportEngine &e) { return distributions->ImportDistribution(e); });
//   engine.setFileEnd(ftDistribution, [distributions](ImportEngine &e) { distributions->FinishFile(e); });

#include <optional>

#include <QString>

#include "funddata/funddatafile.h"
#include "funddata/importengine.h"

namespace db {
class Database;
}

namespace funddata {

inline const QString kDistributionHeaderMissingMessage = QStringLiteral("Distribution Header Not Found");

// The transaction type of a distribution kind: "0" to "4" give "901" to "905"; empty for others.
QString DistributionTxType(QChar kind);

class DistributionImporter
{
public:
    explicit DistributionImporter(db::Database &dbPELK);

    RecordOutcome ImportDistribution(ImportEngine &engine);
    // After a file's last record: its last header is settled.
    void FinishFile(ImportEngine &engine);

private:
    struct Header
    {
        QString fileName, reqNo;
        int fileType = 0;
        int sequenceNo = 0;
        DistributionHeaderRecord rec;
        bool readable = false;
        bool imported = false;  // marked in an earlier import
        bool missed = false;    // a detail behind it was not imported
    };
    bool isOfFileInHand(const ImportEngine &engine) const;
    // Marks the header in hand imported when all its details were.
    void settleHeader(ImportEngine &engine);
    // The header a detail belongs to when the run met none before it: the staged header row
    // nearest before it, imported earlier.
    std::optional<Header> stagedHeaderBefore(ImportEngine &engine);
    Header readHeader(ImportEngine &engine, const QString &line, int sequenceNo, bool imported, QString *failure);
    RecordOutcome importDetail(ImportEngine &engine);

    db::Database &m_db;
    std::optional<Header> m_header;
};

} // namespace funddata
