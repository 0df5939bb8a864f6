#pragma once

// "Mass Mailing Report": the printed list of a mass-mailing list's selected records in one of
// its styles, drawn with the report kit.
//
//   report::PrintJob job(options);                      // orientation from ListReportOrientation
//   job.run([&](report::Report &r) { PrintListReport(r, query, records, style, heading); });

#include <QDate>
#include <QList>
#include <QPageLayout>
#include <QString>

namespace db {
class DataSet;
}
namespace report {
class Report;
}

enum class ListReportStyle { SingleLine = 0, SimpleList = 1, DoubleLine = 2, Orlenby = 3 };

struct ListReportHeading
{
    QDate date;
    QString agentName;
    // The list's name, or with a range "name : range(from - thru)".
    QString selection;
};

// The list's name with its range for the heading; `from` and `thru` are trimmed.
QString ListReportSelectionText(const QString &listName, const QString &rangeName, const QString &from,
                                const QString &thru);

// The page orientation of a style. The pledge sheet is as wide as a landscape page.
QPageLayout::Orientation ListReportOrientation(ListReportStyle style);

// Prints the records of `rows` whose record numbers (DataSet::recNo) are `records`, in that order,
// each as the style lays it out, with the page heading and the column headings on every page.
void PrintListReport(report::Report &r, db::DataSet &rows, const QList<qint64> &records, ListReportStyle style,
                     const ListReportHeading &heading);
