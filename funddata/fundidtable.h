#pragma once

// The fund-identifier table FUNDID (the management companies by their five-character system and
// management code) as the CUSIP list file fills it: the scan collects one line per run of
// consecutive list lines with the same code, writes them to "fundid.csv" and adds or renames the
// companies. Plain functions; the window calls them.

#include <functional>

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace funddata {

inline const QString kFundIdFileName = QStringLiteral("fundid.csv");
inline constexpr int kFundIdNameWidth = 30;

// One "code,name" line for each run of consecutive lines of the list at `cusipListPath` with the
// same code, in file order, the name as the list writes it. `progress` is told each line's system
// identifier and management code and returns true to stop; the lines collected so far are
// returned then. Throws std::runtime_error when the list cannot be read.
QStringList scanFundCompanies(const QString &cusipListPath,
                              const std::function<bool(const QString &sysId, const QString &mgmtCode)> &progress = {});

// Writes the lines to `path`, replacing the file. Throws std::runtime_error when it cannot.
void writeFundIdFile(const QString &path, const QStringList &lines);

// Adds or renames the company of each line (code: its first five characters; name: from its
// seventh on, cut to the column's width). `progress` is told "Updating " or "Adding " followed by
// the line. Rows whose code no line names stay as they are. Throws db::Error.
void updateFundIdTable(db::Database &dbVYK, const QStringList &lines,
                       const std::function<void(const QString &text)> &progress = {});

} // namespace funddata
