#pragma once

// How a client list prints: the landscape pages of the four styles (one line or two lines a
// person, birthdates, anniversaries) with their page header, column headings repeated on every
// page a row starts, and the count at the end; and the lines of a person's address label.
//
//   ClientListHeading h {agency, ClientListJobTitle(o.style), o.sortFields};
//   job.run([&](report::Report &r) { printed = PrintClientList(r, rows, records, o, h); });

#include <QList>
#include <QString>
#include <QStringList>

#include "reports/clientlist.h"

namespace db {
class DataSet;
}
namespace report {
class Report;
}

namespace reports {

// The print job's title of a style: "Client List", "Birthdates Report", "Wedding Anniversary Report".
QString ClientListJobTitle(ClientListStyle style);

struct ClientListHeading
{
    QString agency;          // centred in the first header line
    QString jobTitle;        // centred under it
    QStringList sortFields;  // "Sort Order: ..." when there are any
};

// The column headings of a style, one list per heading line (two for the double-line list).
QList<QStringList> ClientListHeadings(const ClientListOptions &o);
// The cells of the current row of `row`, one list per printed line.
QList<QStringList> ClientListCells(db::DataSet &row, const ClientListOptions &o);

// Prints the rows `records` (record numbers of `rows`) in the style of `o`; returns how many
// were printed. With no record the headings and a total of 0 still print.
int PrintClientList(report::Report &r, db::DataSet &rows, const QList<qint64> &records, const ClientListOptions &o,
                    const ClientListHeading &heading);

} // namespace reports
