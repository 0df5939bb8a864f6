#pragma once

// The download manager's two printed reports: the scanning report of an import run (its IMPLOG
// rows: each file on pages of its own, headed by the file's block, with the error rows under it)
// and the record report of one tracked file (its staged records in the layout of the file's
// type). Both are drawn from code on the report kit, landscape, in Arial.
//
// The selection (which rows) is the caller's; the cells of each row are plain functions of the
// record's lines, tested without a page; the layout functions only place them.

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "funddata/importengine.h"
#include "platform/report/report.h"

namespace db {
class Database;
}

namespace funddata {

// ---- the cells of a record ------------------------------------------------------------------

// The title of the record report of an internal file type ("Account Position" for 1 to "Price
// Refresher" for 7); empty for any other type.
QString RecordReportTitle(int fileType);

// " (0)" for tax identifier type "0", " (t)" for an employer ("3", "4", "7", "9"), " (s)" for any
// other.
QString TaxIdSuffix(QChar taxIdType);
// A directive's amount (15 digits, 2 implied decimals) by its direction: unsigned for "A", after
// "-" for "S", after "T " for "N"; nullopt for any other direction, whose cell stays empty.
std::optional<QString> DirectiveAmountText(QChar direction, const QString &amountDigits);
// The kind of a distribution by its type digit: "Dividend", "Short Term Capital Gain", "Long
// Term Capital Gain", "Stock Split"; empty for others.
QString DistributionTypeText(QChar typeDigit);

// The cells of one record, column by column. `fileDecimals`: 6 for a variable-annuity file, 4
// otherwise.
QStringList PositionCells(const QString &line1, const QString &line2, int fileDecimals);
QStringList DirectiveCells(const QString &line1, const QString &line2, int fileDecimals);
// The first line of a registration record (its other lines hold the registration lines).
QStringList RegistrationCells(const QString &line1);
QStringList DistributionHeaderCells(const QString &line);
QStringList DistributionDetailCells(const QString &line1);

// ---- the layouts ----------------------------------------------------------------------------

struct ReportColumn
{
    QString title;
    double width = 0;     // inches
    report::Align align = report::Align::Left;
};

// The columns of the record report of a file type (for type 5, those of its header rows);
// empty for types without a layout.
QList<ReportColumn> RecordReportColumns(int fileType);
QList<ReportColumn> DistributionDetailColumns();
// Tab stops of `columns` from `left`, each the width of its column with 0.05 inch kept free
// inside both sides; every column starts where the one before ends. `cut`: a text wider than its
// column is cut to it.
void setColumnTabs(report::Report &r, double left, const QList<ReportColumn> &columns, bool cut = true);

// What the reports look up besides their rows: a fund's name by CUSIP and fund code, and an
// owner's search name by client and dependent number. Each returns nullopt when there is none;
// an owner lookup that fails outright throws.
struct ReportLookups
{
    std::function<std::optional<QString>(const QString &cusip, const QString &fundCode)> fundName;
    std::function<std::optional<QString>(int clientId, int dependentId)> ownerName;
};
// The lookups over the client-data database's CUSIP, CLIENT and DEPEND tables.
ReportLookups clientDataLookups(db::Database &dbPELK);

// The scanning report of an import run's error rows.
inline const QString kScanningReportTitle = QStringLiteral("Vyk Scanning Report");
void PrintScanningReport(report::Report &r, const QList<ImportLogRow> &rows, const ReportLookups &lookups,
                         const QDate &today);

// One tracked file as the record report prints it.
struct RecordReportFile
{
    QString header;     // the file's header line
    QString company;    // the management company's name; empty: the system and management code
    QString fileName;   // the file identifier
};
// One staged record.
struct RecordLines
{
    QString rec1, rec2, rec3;
};
// The file's report title (its type's, or for a type without a layout the header's own name).
QString RecordReportTitleOfHeader(const QString &header);
// `nextRecord` hands the staged records in order (false at the end).
void PrintRecordReport(report::Report &r, const RecordReportFile &file,
                       const std::function<bool(RecordLines &)> &nextRecord, const ReportLookups &lookups,
                       const QDate &today);

} // namespace funddata
