#pragma once

// Which records of a mass-mailing list a list report, merge, label or envelope run prints, and in
// which order: a statement over the list with a range on one column and the chosen sort columns,
// every typed value bound, and a filter on the records it returns for what a statement cannot say
// (comma lists of tags, ages). Also the texts of a record that those prints share.
//
//   ListSelection s;
//   s.listName = "Prospects";
//   s.range = ListRange::LastName;  s.from = "A";  s.thru = "M";
//   s.sortFields = {"ZipCode", "LastName"};
//   db::Query q(ctx.dbMM);
//   const ListStatement st = BuildListStatement(ctx.dbMM, s);   // rangeDropped: say so
//   q.setSql(st.sql);  q.setParams(st.params);  q.open();
//   const QList<qint64> records = SelectedRecords(q, s);        // numbers of the records in q

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {
class DataSet;
class Database;
} // namespace db

enum class ListRange { None, RecordID, LastName, City, State, ZipCode, Tag, Age };
// The ranges as the window offers them, in its order ("No Range", "Record ID", ...).
const QStringList &ListRangeNames();

// In customer mode, which donors a tag range keeps.
enum class DonorChoice { All, PriorDonators, ZeroDonators };

struct ListSelection
{
    QString listName;
    bool customerMode = false;        // the donation columns are read
    ListRange range = ListRange::None;
    QString from, thru;               // as typed; for Tag the include and exclude texts
    bool cumulativeTags = false;      // Tag: any include tag lets in, any exclude tag keeps out
    DonorChoice donors = DonorChoice::All;
    QStringList sortFields;           // ascending, in this order
};

struct ListStatement
{
    QString sql;
    QVariantMap params;
    // A record-number range without both numbers: the statement has no range.
    bool rangeDropped = false;
};

// The statement of the selection. The list's name and the sort columns are checked against the
// file and stand in the text only as quoted identifiers; every value is a parameter. A sort
// column the list does not have throws db::Error.
ListStatement BuildListStatement(db::Database &dbMM, const ListSelection &s);

// Why the age bounds cannot be read (the conversion's message); empty when they can, or when the
// range is no age range.
QString ListAgeBoundsProblem(const ListSelection &s);

// Whether a row's `tags` pass the include and exclude lists (comma lists, letter case ignored):
// it carries every include tag (with `cumulative` one of them) and not every exclude tag (with
// `cumulative` none of them). An empty list asks nothing.
bool PassesTagLists(const QString &tags, const QString &include, const QString &exclude, bool cumulative);
// Whether the current record of `row` passes the selection's record filter (tags and ages);
// every record passes other ranges.
bool PassesListRecordFilter(db::DataSet &row, const ListSelection &s);

// The record numbers (DataSet::recNo) of the rows of `rows` that pass the filter, in order.
QList<qint64> SelectedRecords(db::DataSet &rows, const ListSelection &s);

// ---- a record's texts ------------------------------------------------------------------------

// "First Last", or "First MI Last" with a middle initial.
QString ListRecordName(db::DataSet &row);
// The city line of the printed lists: "City, ST Zip" or "City, ST Zip-Four".
QString ListReportCityLine(db::DataSet &row);
// The lines of a label or an envelope: the name (title first, cut to 60 characters, always
// there), the company, the two address lines when not empty, and "City, ST  Zip[-Four]".
QStringList ListAddressLines(db::DataSet &row);
