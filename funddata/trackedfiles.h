#pragma once

// The tracked fund-data files as the download manager lists and changes them: the query of its
// import-log view (VYKTRAK with the company of FUNDID), its filters and orders, and the changes
// made to one tracked file at a time (deleting its staged data, clearing its import marks) and
// to the received-file log. Plain functions over the fund-data database; the window calls them.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class Database;
}

namespace funddata {

// The choices of the manager's filter panel.
struct ImportLogOptions
{
    bool pendingOnly = true;  // "&Pending Only": never imported
    bool hideErrors = false;  // "&Hide Files With Errors"
    QString company;          // MGTNAME; empty: "<All>"
    QDate from, thru;         // "Process Date Range": applies only when both are set
    int order = 0;            // an entry of ImportLogOrderCaptions()
};

// The entries of "Sort &By", in their order (the fifth keeps its trailing blank).
QStringList ImportLogOrderCaptions();

// The import-log query: one row per tracked file with a file name, with the fields of VYKTRAK,
// MGTNAME of its company (null when FUNDID has none), and the file type and record type again as
// texts (FileTypeStr, RecType), which the grid shows by their names. Every value the user chose goes into
// `params`, never into the text.
QString importLogSql(const ImportLogOptions &options, QVariantMap *params);

// The check list of file types, by internal type 1 to 8.
QStringList FileTypeCheckCaptions();
// The filter expression of the file-type check list over the query's FileType: the rows of the
// checked internal types, and always those of types outside 1 to 8. `checked[i]` is type i + 1.
QString fileTypeFilter(const QList<bool> &checked);

// The shown name of an internal file type: its header name, or "Error" when it has none.
QString FileTypeStr(int fileType);
// "VA" for a variable-annuity file, otherwise "MF".
QString RecTypeStr(int recordType);

// The key of one tracked file (one header of a file).
struct TrackedFileKey
{
    QString fileName;
    int fileType = 0;
    QString reqNo;
};

// Removes the file's staged records and its tracking row, both or neither. Leaves its archive and
// its received-file log row. Throws db::Error.
void deleteTrackedFile(db::Database &dbVYK, const TrackedFileKey &key);
// Makes the file pending again: its records lose their import date and time, its tracking row
// its date and time loaded, and its error count goes back to 0. Throws db::Error.
void clearImportMarks(db::Database &dbVYK, const TrackedFileKey &key);

// The received-file log keeps an archive under its five-character file identifier; a longer key
// would not fit the column, and would never meet the identifier the other windows log.
inline constexpr int kReceivedFileKeyWidth = 15;
// Records a received archive in FTPLOG: one more download of a known key, else a new row with one
// download, unpacked and not replaced; either way received now (date and time). Returns the row's
// download count. Throws db::Error.
double logReceivedFile(db::Database &dbVYK, const QString &key);
// Removes the key's row, when there is one (its archive was deleted). Throws db::Error.
void deleteReceivedFile(db::Database &dbVYK, const QString &key);
// Marks the key's row unpacked, adding it (as logReceivedFile does) when it is missing. Throws db::Error.
void markReceivedFileUnpacked(db::Database &dbVYK, const QString &key);

} // namespace funddata
