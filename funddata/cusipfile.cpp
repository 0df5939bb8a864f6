/*
 * Reads the fund list line by line and brings its funds into the CUSIP table. Text passes from the
 * line reader through the splitter into a CusipListLine, whose CUSIP and fund code are looked up
 * in a hash of the table's keys, filled before the loop starts. importCusipList updates or adds
 * rows and counts lines that fail; importCompanyCusips only adds, and ends at a failure. Both
 * write through LineBatches and put each new key into the hash, so a fund repeated further down
 * the list is recognised.
 */
#include "funddata/cusipfile.h"

#include <optional>
#include <stdexcept>

#include <QElapsedTimer>
#include <QFile>
#include <QHash>

#include "fieldnames/clientdata.h"
#include "funddata/funddatareader.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace funddata {

namespace {

// Longer than any line of the list; a longer one is cut, which only its last values can feel.
constexpr int kMaxLineChars = 2048;
// Whichever limit is reached first ends a batch. Both are tested only after a line has been
// written, so a slow line can run past the time limit.
constexpr int kBatchLines = 200;
constexpr int kBatchMs = 250;

// Tabs count as filler, being below 0x20; blanks behind a value are not touched by this test.
bool isLeadingFiller(QChar c)
{
    return c == u' ' || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The CUSIP table's rows by their key in lower case: the list and the table may write a CUSIP
// in either case and still mean the same fund. Read once, so that each line is a hash look-up
// instead of a scan of the table.
using KeyIndex = QHash<QString, std::pair<QString, QString>>;

// The separator keeps the two parts apart: without it, "AB" with "C" and "A" with "BC" would give
// the same key.
QString caseFreeKey(const QString &cusip, const QString &fundCode)
{
    return cusip.toLower() + QChar(0x1F) + fundCode.toLower();
}

KeyIndex readCusipKeys(db::Database &db)
{
    KeyIndex keys;
    db::Query q(db, QStringLiteral("SELECT CUSIP, FundCode FROM CUSIP"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString cusip = q.field(CUSIP::CUSIP).asString();
        const QString fund = q.field(CUSIP::FundCode).asString();
        // The value keeps the spelling of the table, which the UPDATE needs for its WHERE. If two
        // rows differ only in letter case, the one read last replaces the other here.
        keys.insert(caseFreeKey(cusip, fund), {cusip, fund});
    }
    return keys;
}

// One map serves both the INSERT and the UPDATE, because the parameters are bound by name.
QVariantMap valuesOf(const CusipListLine &l)
{
    return {{CUSIP::SysID, l.sysId},       {CUSIP::MgmtCode, l.mgmtCode}, {CUSIP::MgmtName, l.mgmtName},
            {CUSIP::Type, l.fundType},     {CUSIP::FundName, l.fundName}, {CUSIP::ProdCode, l.prodCode},
            {CUSIP::CUSIP, l.cusip},       {CUSIP::FundCode, l.fundCode}};
}

const QString kInsertSql = QStringLiteral(
    "INSERT INTO CUSIP (CUSIP, FundCode, SysID, MgmtCode, MgmtName, Type, FundName, ProdCode) "
    "VALUES (:CUSIP, :FundCode, :SysID, :MgmtCode, :MgmtName, :Type, :FundName, :ProdCode)");

// Lines committed a few hundred at a time, each inside a savepoint of its own.
class LineBatches
{
public:
    explicit LineBatches(db::Database &db) : m_db(db) {}
    // Runs `write` for one line; false (after undoing it) when it failed, with the error's text.
    bool run(const std::function<void()> &write, QString *error)
    {
        // The batch opens with its first line, so its age does not include time spent before there
        // was anything to write.
        if (!m_batch) {
            m_batch.emplace(m_db);
            m_lines = 0;
            m_age.start();
        }
        bool ok = true;
        {
            // The inner block ends this transaction before the batch may commit below. A failed
            // write skips line.commit(), and leaving the block undoes that line alone. Only
            // db::Error becomes a false result; other exceptions pass to the caller.
            db::Transaction line(m_db);
            try {
                write();
                line.commit();
            } catch (const db::Error &e) {
                ok = false;
                if (error)
                    *error = e.message();
            }
        }
        // Failed lines count towards the batch as well.
        if (++m_lines >= kBatchLines || m_age.elapsed() >= kBatchMs)
            commit();
        return ok;
    }
    // Does nothing when no batch is open, so the imports can call it at their end and in their
    // error path without knowing whether a line is pending.
    void commit()
    {
        if (m_batch) {
            m_batch->commit();
            m_batch.reset();
        }
    }

private:
    db::Database &m_db;
    std::optional<db::Transaction> m_batch;
    int m_lines = 0;
    QElapsedTimer m_age;
};

void openList(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open %1: %2").arg(file.fileName(), file.errorString()).toStdString());
}

} // namespace

QStringList splitCusipListValues(const QString &line)
{
    QStringList values;
    qsizetype i = 0;
    const qsizetype n = line.size();
    // Each turn starts at the beginning of a value and leaves i on the comma behind it or at n. An
    // empty line still gives one empty value.
    for (;;) {
        while (i < n && isLeadingFiller(line[i]))
            ++i;
        QString value;
        if (i < n && line[i] == u'"') {
            // A quoted value may hold commas and quotes; it ends at a quote that a comma or the
            // end of the line follows.
            qsizetype j = i + 1;
            qsizetype close = -1;
            // A quote inside the value is kept unless a comma or the line's end follows it: "A "B"
            // C",12 gives A "B" C and then 12.
            for (qsizetype k = j; k < n; ++k) {
                if (line[k] == u'"' && (k + 1 == n || line[k + 1] == u',')) {
                    close = k;
                    break;
                }
            }
            // Without a closing quote the rest of the line, commas included, becomes this value.
            if (close < 0) {
                value = line.mid(j);
                i = n;
            } else {
                value = line.mid(j, close - j);
                i = close + 1;
            }
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? n : comma;
            value = line.mid(i, end - i);
            i = end;
        }
        values << value;
        if (i >= n)
            break;
        ++i; // the comma
        // A comma at the very end stands for one more, empty value: "A," gives "A" and "".
        if (i == n) {
            values << QString();
            break;
        }
    }
    return values;
}

CusipListLine parseCusipListLine(const QString &line)
{
    const QStringList v = splitCusipListValues(line);
    // value() returns an empty string beyond the end of the list, so a short line needs no check;
    // values after the tenth are ignored.
    const auto at = [&](int i, int width) { return v.value(i).left(width); };
    CusipListLine l;
    l.mgmtName = at(0, 45);
    l.sysId = at(1, 3);
    l.mgmtCode = at(2, 2);
    l.cusip = at(3, 9);
    l.fundType = at(4, 10);
    l.fundCode = at(5, 7);
    l.fundName = at(6, 40);
    l.prodCode = at(7, 38);
    l.prodType = at(8, 2);
    l.ticker = at(9, 5);
    return l;
}

struct CusipListReader::Impl
{
    explicit Impl(QIODevice *device) : reader(device, kMaxLineChars) {}
    FundDataLineReader reader;
};

// The device has to stay open while lines are read; the functions below declare the file before
// the reader, so the reader is destroyed first.
CusipListReader::CusipListReader(QIODevice *device) : d(new Impl(device)) {}

// Defined here because Impl is a complete type only in this file.
CusipListReader::~CusipListReader()
{
    delete d;
}

// At the end of the input the result is false and `line` keeps its former content.
bool CusipListReader::next(CusipListLine &line)
{
    QString text;
    while (d->reader.next(text)) {
        if (text.trimmed().isEmpty())
            continue;
        line = parseCusipListLine(text);
        return true;
    }
    return false;
}

qint64 CusipListReader::lineNumber() const
{
    return d->reader.lineNumber();
}

// Counts what next() delivers, so lines without a CUSIP or fund code are included although
// importCusipList passes over them.
qint64 countCusipListLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    CusipListReader reader(&file);
    CusipListLine line;
    qint64 n = 0;
    while (reader.next(line))
        ++n;
    return n;
}

CusipImportCounts importCusipList(db::Database &db, const QString &path, const CusipImportHooks &hooks)
{
    QFile file(path);
    openList(file);
    // Read before the first batch opens; from then on the hash, not the table, decides between
    // update and insert.
    KeyIndex keys = readCusipKeys(db);
    CusipListReader reader(&file);
    LineBatches batches(db);
    CusipImportCounts counts;
    CusipListLine line;
    try {
        while (reader.next(line)) {
            if (line.cusip.isEmpty() || line.fundCode.isEmpty())
                continue;
            const QString key = caseFreeKey(line.cusip, line.fundCode);
            const auto found = keys.constFind(key);
            const bool update = found != keys.constEnd();
            QString error;
            const bool ok = batches.run(
                [&] {
                    // `found` points into `keys`, so the hash must not change before this has run;
                    // the insert further down comes after it.
                    QVariantMap values = valuesOf(line);
                    if (update) {
                        // The row keeps its key as it is written in the table.
                        values[CUSIP::CUSIP] = found->first;
                        values[CUSIP::FundCode] = found->second;
                        db.execute(QStringLiteral("UPDATE CUSIP SET SysID = :SysID, MgmtCode = :MgmtCode, "
                                                  "MgmtName = :MgmtName, Type = :Type, FundName = :FundName, "
                                                  "ProdCode = :ProdCode WHERE CUSIP = :CUSIP AND FundCode = :FundCode"),
                                   values);
                    } else {
                        db.execute(kInsertSql, values);
                    }
                },
                &error);
            if (!ok) {
                // Only the first failure's text is kept; later ones just raise the count.
                if (counts.skipped++ == 0)
                    counts.firstError = error;
            } else if (update) {
                ++counts.updated;
            } else {
                ++counts.added;
                // A later line with the same pair, in either letter case, now becomes an update of
                // this row.
                keys.insert(key, {line.cusip, line.fundCode});
            }
            // Reached after failed lines too, but not after those passed over for a missing CUSIP
            // or fund code.
            if (hooks.afterLine && hooks.afterLine(counts)) {
                counts.cancelled = true;
                break;
            }
        }
        batches.commit();
    } catch (...) {
        // Keeps the lines finished before the error, then lets the error go on to the caller.
        batches.commit();
        throw;
    }
    return counts;
}

int importCompanyCusips(db::Database &db, const QString &path, const QString &sysMgmtCode,
                        const std::function<bool(const CusipListLine &added)> &progress)
{
    QFile file(path);
    openList(file);
    KeyIndex keys = readCusipKeys(db);
    CusipListReader reader(&file);
    LineBatches batches(db);
    // "ABC12" is split into "ABC" and "12", the widths parseCusipListLine gives these two fields;
    // the comparison below is exact, letter case included.
    const QString sysId = sysMgmtCode.left(3), mgmtCode = sysMgmtCode.mid(3, 2);
    CusipListLine line;
    int added = 0;
    try {
        while (reader.next(line)) {
            if (line.sysId != sysId || line.mgmtCode != mgmtCode)
                continue;
            if (line.cusip.isEmpty() || line.fundCode.isEmpty())
                continue;
            const QString key = caseFreeKey(line.cusip, line.fundCode);
            // Passes over pairs the table held from the start and pairs added earlier in this run.
            if (keys.contains(key))
                continue;
            QString error;
            // A row that cannot be written ends this import, where importCusipList would count it
            // and go on.
            if (!batches.run([&] { db.execute(kInsertSql, valuesOf(line)); }, &error))
                throw db::Error(error);
            keys.insert(key, {line.cusip, line.fundCode});
            ++added;
            if (progress && progress(line))
                break;
        }
        batches.commit();
    } catch (...) {
        // Rows added before the error stay.
        batches.commit();
        throw;
    }
    return added;
}

} // namespace funddata
