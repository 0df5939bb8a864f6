#pragma once

// The "Product List Report": the current person's product list on a landscape page, one line per
// product with its type, number, company, product type, opening date, unit price, units, value
// and value date, and the totals at the foot of each page.
//
// Each page's foot gives the count and the value sum of the rows on that page; a report of more
// than one page also gives the count and the sum of the whole report on its last page, so that no
// printed figure contradicts another.

#include <QDate>
#include <QString>

#include "platform/db/currency.h"
#include "platform/report/printjob.h"

namespace report {
class Report;
}

namespace products {

class ProductList;

// What the page header says about the person.
struct ProductListHeading
{
    QString idText;     // "ClientID-DependentID-Seq" as the status bar shows it
    QString searchName;
    QString ssnText;    // SSN or tax id
    QDate date;         // today
};

struct ProductListTotals
{
    int count = 0;
    db::Currency value;
};

// The print options of the product lists: landscape, the setup dialog first (preview, printer or
// file), to the preview unless the user chooses otherwise.
report::PrintOptions ListPrintOptions(const QString &title);
// Those of this report.
report::PrintOptions ProductListPrintOptions();

// Prints every row of `list` in its order; returns the report's totals.
ProductListTotals PrintProductList(report::Report &r, const ProductList &list, const ProductListHeading &heading);

} // namespace products
