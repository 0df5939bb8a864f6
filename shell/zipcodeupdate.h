#pragma once

// The zip-code update: the file "zipcodeupdate.csv" in the program folder merged into ZIPCODE.
// One zip code per line, no header: zip code, city, state and a change code, separated by commas
// (a field may be quoted). Code "B" removes the zip code; any other line adds the zip code or,
// when it is there already, writes its city and state as the line has them. The file is
// Windows-1252 unless it starts with a UTF-8 byte-order mark.

#include <functional>

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

inline constexpr const char *ZipCodeUpdateFileName = "zipcodeupdate.csv";

struct ZipUpdateResult
{
    int lines = 0;       // lines in the file that hold anything
    int done = 0;        // of those, the lines handled before the end or a cancel
    int added = 0;
    int changed = 0;
    int deleted = 0;
    QStringList problems; // "Line 12: ..." for each line that was not used, in file order
    bool cancelled = false;
};

// The update file in `programFolder` (its name matched without regard to letter case), or the
// empty text when there is none.
QString FindZipCodeUpdateFile(const QString &programFolder);

struct ZipUpdateProgress
{
    // After each line: the lines done and the lines in the file. Runs inside a short
    // transaction, so it must not wait for the user.
    std::function<void(int done, int total)> lineDone;
    // Between the short transactions, when none is open: may let events run and wait for the
    // user; false stops the run, keeping the lines done.
    std::function<bool()> keepGoing;
};

// Merges `fileName` into ZIPCODE of `dbPELK`. A line that cannot be used (a zip code that is not
// five digits, a row the database refuses) is listed in the result and the run goes on. Lines are
// written in short transactions (a few hundred lines or a tenth of a second each), so other users
// are kept waiting only briefly and a cancel keeps what was done before it. Throws
// std::runtime_error when the file cannot be read.
ZipUpdateResult UpdateZipCodesFromFile(db::Database &dbPELK, const QString &fileName,
                                       const ZipUpdateProgress &progress = {});
