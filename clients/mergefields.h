#pragma once

// Merge fields: the one definition of the 69 field numbers and names, of the text each field
// yields for the current row, and of the address block.
//
// Numbers: 1 the address block, 2 to 36 data fields named after columns, 37 to 69 date/time
// patterns (the name is the pattern) applied to now.

#include <QString>
#include <QStringList>

#include "platform/wp/mergefield.h"

class QObject;

namespace db {
class DataSet;
class Query;
class Table;
} // namespace db

// What the current record of a merge is.
enum MergeSourceKind {
    msPersonRow = 0,   // a CLIENT or DEPEND row
    msListRow = 1,     // a row of a mass-mailing list table
    msNoPerson = 2,    // no person at all (the agent's own notes)
};

// The 69 names in the order of the picker (number = position + 1).
const QStringList &MergeFieldNames();

// The text of one merge field for the current row. `editor` names the editor being merged and
// takes no part in the result. A column the row does not have, or any error reading it, gives
// the empty text.
QString GetMergeFieldText(db::Table &table, QObject *editor, int MergeSource, int FieldNumber, const QString &FieldName);
QString GetMergeFieldTextFromQuery(db::Query &query, QObject *editor, int MergeSource, int FieldNumber,
                                   const QString &FieldName);

// The address block of a person row and of a list row: lines joined by a carriage return alone.
QString BuildMergeAddressBlock(db::Table &table);
QString BuildMergeAddressBlockFromQuery(db::Query &query);

// The same over any dataset (tables and queries share them).
QString MergeFieldTextOf(db::DataSet &row, int MergeSource, int FieldNumber, const QString &FieldName);
QString PersonAddressBlock(db::DataSet &row);
QString ListRowAddressBlock(db::DataSet &row);

// A merge-text handler for an editor whose fields come from the current row of `row`.
wp::MergeTextHandler MergeTextHandlerFor(db::DataSet &row, int MergeSource);
