#pragma once

// The CUSIP list file "cusip.csv" that the fund-data service ships beside the program: one fund
// a line, ten comma-separated values, no header line. Reading it, and the two ways its funds
// reach the CUSIP table: the whole list (added or brought up to date, never deleted), and the
// funds of one management company that the table lacks. Plain functions; the windows call them.

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace db {
class Database;
}

namespace funddata {

inline const QString kCusipListFileName = QStringLiteral("cusip.csv");

// One line of the list, each value cut to its width.
struct CusipListLine
{
    QString mgmtName;  // 45
    QString sysId;     // 3
    QString mgmtCode;  // 2
    QString cusip;     // 9
    QString fundType;  // 10
    QString fundCode;  // 7
    QString fundName;  // 40
    QString prodCode;  // 38
    QString prodType;  // 2, never stored
    QString ticker;    // 5, never stored

    // The service's five-character code of the management company.
    QString sysMgmtCode() const { return sysId + mgmtCode; }
};

// The values of a line: blanks and control characters in front of a value are skipped; a value
// that starts with a double quote runs to the next double quote followed by a comma or by the
// end of the line, without the quotes; any other value runs to the next comma.
QStringList splitCusipListValues(const QString &line);
// The line's ten fields, cut to their widths; missing fields are empty.
CusipListLine parseCusipListLine(const QString &line);

// Reads the list from a device, a line at a time (Windows-1252 unless it starts with a UTF-8
// byte-order mark). Empty lines are passed over.
class CusipListReader
{
public:
    explicit CusipListReader(QIODevice *device);
    ~CusipListReader();
    bool next(CusipListLine &line);
    qint64 lineNumber() const;

private:
    struct Impl;
    Impl *d;
};

// Lines in the file (for a gauge); -1 when it cannot be read.
qint64 countCusipListLines(const QString &path);

struct CusipImportCounts
{
    int added = 0;
    int updated = 0;
    int skipped = 0;        // lines whose row could not be written
    QString firstError;     // the message of the first of them
    bool cancelled = false;
};

struct CusipImportHooks
{
    // After every line that reached the table; true stops the run after it.
    std::function<bool(const CusipImportCounts &counts)> afterLine;
};

// Brings the CUSIP table up to the list: a line whose (CUSIP, fund code) the table holds, in any
// letter case, brings that row up to date; another line adds a row; a line without a CUSIP or
// without a fund code is passed over. Nothing is ever deleted. Each line has a savepoint of its
// own, so a line that cannot be written is undone alone and counted as skipped; lines commit in
// short batches, so a stop keeps the lines done. Throws std::runtime_error when the list cannot
// be read and db::Error when the table cannot be read.
CusipImportCounts importCusipList(db::Database &dbPELK, const QString &path, const CusipImportHooks &hooks = {});

// The funds of the company `sysMgmtCode` (system identifier and management code) that the table
// lacks are added; rows it holds are left as they are. `progress` is told each fund added and
// returns true to stop. Returns the number added. Throws as importCusipList.
int importCompanyCusips(db::Database &dbPELK, const QString &path, const QString &sysMgmtCode,
                        const std::function<bool(const CusipListLine &added)> &progress = {});

} // namespace funddata
