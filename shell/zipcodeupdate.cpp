/*
 * Merges a comma-separated file of zip codes into the ZIPCODE table. The whole file is read and
 * split first, so one that cannot be read ends the run before the table is touched. Each line is
 * then compared with its row in the table, which is inserted, updated, deleted or left alone. An
 * outer transaction groups lines into batches, and an inner one gives each line its own commit or
 * rollback. The keepGoing callback is asked only between batches.
 */
#include "shell/zipcodeupdate.h"

#include <stdexcept>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/fieldtype.h"
#include "platform/db/transaction.h"
#include "platform/os/paths.h"
#include "platform/os/text1252.h"
#include "shell/core/csvtext.h"

namespace {

// A batch ends at whichever limit is reached first. Both are tested after a line is done, so a
// slow line can carry a batch past the time limit.
constexpr int LinesPerTransaction = 500;
constexpr int TransactionMs = 100;

struct ZipLine
{
    int number = 0; // in the file, from 1
    QStringList fields;
};

std::vector<ZipLine> readLines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("The file \"%1\" cannot be read: %2")
                                     .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                     .toStdString());
    const QString text = os::decodeExternalText(file.readAll());
    std::vector<ZipLine> lines;
    int number = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        ++number;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields = SplitCsvLine(line.toString());
        for (QString &f : fields)
            f = f.trimmed();
        lines.push_back({number, fields});
    }
    return lines;
}

QString field(const QStringList &fields, int index)
{
    // A line may leave out its last fields: "75001,Dallas" has an empty state and an empty change
    // code, so it is not a removal.
    return index < fields.size() ? fields.at(index) : QString();
}

} // namespace

QString FindZipCodeUpdateFile(const QString &programFolder)
{
    const QString path = os::toLocalPath(os::joinPath(programFolder, QString::fromLatin1(ZipCodeUpdateFileName)));
    // A folder of that name does not count as an update file.
    return QFileInfo(path).isFile() ? path : QString();
}

ZipUpdateResult UpdateZipCodesFromFile(db::Database &dbPELK, const QString &fileName,
                                       const ZipUpdateProgress &progress)
{
    const std::vector<ZipLine> lines = readLines(fileName);
    ZipUpdateResult result;
    result.lines = int(lines.size());

    // The widths come from the table itself: a city longer than the column is cut to it.
    const QString table = dbPELK.checkedTableName(QStringLiteral("ZIPCODE"));
    db::FieldDef cityDef, stateDef;
    for (const db::ColumnInfo &c : dbPELK.columns(table)) {
        if (c.name.compare(QStringLiteral("City"), Qt::CaseInsensitive) == 0)
            cityDef = db::fieldDefOf(c.name, c.declaredType);
        else if (c.name.compare(QStringLiteral("State"), Qt::CaseInsensitive) == 0)
            stateDef = db::fieldDefOf(c.name, c.declaredType);
    }
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));

    // Asked once before the first batch opens. With no lines to do, a stop here is not reported as
    // a cancel.
    if (progress.keepGoing && !progress.keepGoing()) {
        result.cancelled = result.lines > 0;
        return result;
    }
    db::Transaction batch(dbPELK);
    QElapsedTimer batchTime;
    batchTime.start();
    int inBatch = 0;
    for (const ZipLine &line : lines) {
        const QString zip = field(line.fields, 0);
        if (!fiveDigits.match(zip).hasMatch()) {
            result.problems << QStringLiteral("Line %1: \"%2\" is not a five-digit zip code").arg(line.number).arg(zip);
        } else {
            // Converted before the comparison below, so that a city cut to the column's width
            // equals the one an earlier run stored and is not written again.
            const QString city = db::toStorage(cityDef, field(line.fields, 1)).toString();
            const QString state = db::toStorage(stateDef, field(line.fields, 2).toUpper()).toString();
            const bool remove = field(line.fields, 3).compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0;
            db::Transaction row(dbPELK);
            try {
                const QVariantMap key{{QStringLiteral("Zip"), zip}};
                // One value answers two questions: null means there is no such row, and otherwise
                // it is text such as "Dallas|TX" to compare with the line. Without COALESCE, a row
                // with a null city would give null and look missing.
                const QVariant found =
                    dbPELK.scalar(QStringLiteral("SELECT COALESCE(City, '') || '|' || COALESCE(State, '') FROM "
                                                 "\"ZIPCODE\" WHERE ZipCode = :Zip"),
                                  key);
                if (found.isNull()) {
                    // A zip code to be removed that is not there needs nothing.
                    if (!remove) {
                        dbPELK.execute(QStringLiteral("INSERT INTO \"ZIPCODE\" (ZipCode, City, State) VALUES (:Zip, "
                                                      ":City, :State)"),
                                       {{QStringLiteral("Zip"), zip}, {QStringLiteral("City"), city},
                                        {QStringLiteral("State"), state}});
                        ++result.added;
                    }
                } else if (remove) {
                    dbPELK.execute(QStringLiteral("DELETE FROM \"ZIPCODE\" WHERE ZipCode = :Zip"), key);
                    ++result.deleted;
                } else if (found.toString() != city + QLatin1Char('|') + state) {
                    // A row that already holds this city and state is neither written nor counted,
                    // so added, changed and deleted can add up to less than done.
                    dbPELK.execute(QStringLiteral("UPDATE \"ZIPCODE\" SET City = :City, State = :State WHERE "
                                                  "ZipCode = :Zip"),
                                   {{QStringLiteral("Zip"), zip}, {QStringLiteral("City"), city},
                                    {QStringLiteral("State"), state}});
                    ++result.changed;
                }
                row.commit();
            } catch (const db::Error &e) {
                row.rollback();
                result.problems << QStringLiteral("Line %1: %2").arg(line.number).arg(e.message());
            }
        }
        // Lines with a problem count as done too; otherwise done would not reach lines at the end
        // of the file.
        ++result.done;
        ++inBatch;
        if (progress.lineDone)
            progress.lineDone(result.done, result.lines);
        if (inBatch >= LinesPerTransaction || batchTime.elapsed() >= TransactionMs || result.done == result.lines) {
            batch.commit();
            if (progress.keepGoing && !progress.keepGoing()) {
                // After the last line a stop is no cancel, since nothing is left to do.
                result.cancelled = result.done < result.lines;
                return result;
            }
            batch.begin();
            batchTime.restart();
            inBatch = 0;
        }
    }
    // Ends the batch begun after the last line, or the first one when the file held no lines; no
    // row was written in either.
    batch.commit();
    return result;
}
