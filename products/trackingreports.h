#pragma once

// The printed lists of product tracking: "Product Tracking Report" (the tracking types),
// "Client Tracking Report" (the items of one product) and "Tracking Report" (the work list across
// clients), each on landscape pages with the date, the title and the page number at the top
// (ListPrintOptions, productlistreport.h).

#include <QDate>
#include <QString>

#include "platform/report/printjob.h"

namespace db {
class DataSet;
}
namespace report {
class Report;
}

namespace products {

// Every row of `types` (UWTYPES) from the first: code, name, status days and merge document.
void PrintTrackingTypes(report::Report &r, db::DataSet &types, const QDate &today);

// What the heading of the product's items says.
struct ProductTrackingHeading
{
    QString searchName;
    QString accountNumber;
    QDate today;
};
// Every row of `items` (ProductTrackingQuery) from the first.
void PrintProductTracking(report::Report &r, db::DataSet &items, const ProductTrackingHeading &heading);

// What the heading of the work list says: the choices it was built with.
struct TrackingListHeading
{
    QString category;
    QString filter;    // the type filter's text
    QString order;     // the order entry
    QString agentName; // empty: no agent filter
    QDate today;
};
// Every row of `list` (TrackingListQuery) from the first; the cursor ends on the last row.
void PrintTrackingList(report::Report &r, db::DataSet &list, const TrackingListHeading &heading);

} // namespace products
