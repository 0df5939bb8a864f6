/*
 * Carries fund companies from the CUSIP list into a text file and the fundid table. The scan
 * yields lines of the form "code,name", and both the file writer and the table update take that
 * same form. The update finds the name by position, not by the comma, so it relies on codes being
 * exactly five characters long.
 */
#include "funddata/fundidtable.h"

#include <stdexcept>

#include <QFile>
#include <QSaveFile>

#include "fieldnames/funddata.h"
#include "funddata/cusipfile.h"
#include "platform/db/database.h"

namespace funddata {

QStringList scanFundCompanies(const QString &cusipListPath,
                              const std::function<bool(const QString &, const QString &)> &progress)
{
    QFile file(cusipListPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open %1: %2").arg(cusipListPath, file.errorString()).toStdString());
    CusipListReader reader(&file);
    QStringList lines;
    QString previous;
    // Needed besides `previous` so that a first company with an empty code is still listed.
    bool first = true;
    CusipListLine line;
    while (reader.next(line)) {
        const QString code = line.sysMgmtCode();
        // A company's lines give one list line only while they stand together.
        if (first || code != previous) {
            lines << code + QLatin1Char(',') + line.mgmtName;
            previous = code;
            first = false;
        }
        // Called for each line read, not each company; returning true stops the scan and keeps
        // what was gathered, the current company included.
        if (progress && progress(line.sysId, line.mgmtCode))
            break;
    }
    return lines;
}

void writeFundIdFile(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    for (const QString &line : lines)
        file.write(line.toUtf8() + "\r\n");
    // QSaveFile replaces the target only here and fails if an earlier write failed, so the writes
    // above need no check and an error leaves the old file in place.
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

void updateFundIdTable(db::Database &db, const QStringList &lines, const std::function<void(const QString &)> &progress)
{
    // Row by row: an error keeps the companies written before it.
    for (const QString &line : lines) {
        // In "12345,NAME" the code is characters 0 to 4, the comma sits at 5 and the name starts
        // at 6.
        const QString code = line.left(5);
        const QString name = line.mid(6).left(kFundIdNameWidth);
        // Looked up afresh for each line, so a code that occurs twice is inserted first and
        // updated later, and its last name stays.
        const bool known = db.scalar(QStringLiteral("SELECT COUNT(*) FROM fundid WHERE SYSMGT = :SYSMGT"),
                                     {{fundid::SYSMGT, code}})
                               .toInt() > 0;
        if (progress)
            progress((known ? QStringLiteral("Updating ") : QStringLiteral("Adding ")) + line);
        if (known)
            db.execute(QStringLiteral("UPDATE fundid SET MGTNAME = :MGTNAME WHERE SYSMGT = :SYSMGT"),
                       {{fundid::SYSMGT, code}, {fundid::MGTNAME, name}});
        else
            db.execute(QStringLiteral("INSERT INTO fundid (SYSMGT, MGTNAME) VALUES (:SYSMGT, :MGTNAME)"),
                       {{fundid::SYSMGT, code}, {fundid::MGTNAME, name}});
    }
}

} // namespace funddata
