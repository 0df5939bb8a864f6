#pragma once

// Writes staged rows into the fund-data database: vykdata and VYKTRAK of dbVYK.
//
// Each row is found by its key and overwritten when it is there, else added. An overwritten
// staging row keeps ImportDate and ImportTime (staging a file again does not make imported
// records pending again); an overwritten tracking row keeps DateLoaded and TimeLoaded, and its
// good and bad counts go back to 0.
//
// Rows are written in short batches: one transaction from one flush to the next (the stager
// flushes a few times a second) and never more than a bound number of rows. So no lock spans a
// file, other users of the database wait at most a moment, and a file of a million records is not
// a million separate commits. A row that fails leaves the others of its batch in place.

#include <memory>
#include <variant>
#include <vector>

#include "funddata/staging.h"

namespace db {
class Database;
class Transaction;
}

namespace funddata {

class FundDataDbSink : public StagingSink
{
public:
    explicit FundDataDbSink(db::Database &dbVYK, int maxBatchRows = 2000);
    // Commits what is still pending; errors at this point are swallowed (flush() reports them).
    ~FundDataDbSink() override;

    void writeTracking(const TrackingRow &row) override;
    void writeRecord(const StagedRecord &row) override;
    void flush() override;

private:
    using PendingRow = std::variant<TrackingRow, StagedRecord>;
    void write(const PendingRow &row);
    void writeNow(const PendingRow &row);
    void ensureBatch();
    void replayBatch();

    db::Database &m_db;
    int m_maxBatchRows;
    std::unique_ptr<db::Transaction> m_batch;
    // The rows of the open batch, written again should an error take the whole batch back.
    std::vector<PendingRow> m_pending;
};

} // namespace funddata
