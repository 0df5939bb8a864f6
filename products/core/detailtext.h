#pragma once

// The detail balloon's text of a product: its status, then one line per detail worth showing, each
// a label and a value ("Plan: Whole Life"). The lines of each kind and their labels are fixed;
// empty texts, unset dates and amounts of 0 are left out where the kind says so.
//
//   QVariantMap fields = ProductFields(DBpolicy);          // the product's row, typed values
//   QString text = DetailText(row, &fields);
//
// The text starts with the row's status; every further line starts with a line break.

#include <QString>
#include <QVariantMap>

#include "products/core/productlist.h"

namespace db {
class DataSet;
}

namespace products {

// The current row of `product` as field name -> typed value (db::Field::value()), without its
// memo and blob fields, which no detail line shows.
QVariantMap ProductFields(db::DataSet &product);

// `fields`: the product's row in its own table; nullptr when it was not found there (the text is
// then the status alone).
QString DetailText(const ProductRow &row, const QVariantMap *fields);

} // namespace products
