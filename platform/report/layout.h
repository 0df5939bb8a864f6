#pragma once

// Report project files: reports laid out in a file rather than in code, fed by named data
// connections. A project is a JSON document of our own format:
//
//   { "format": "pelkw7-report-layout", "version": 1,
//     "reports": [ { "name": "InsList", "title": "Policy List", "orientation": "portrait",
//                    "margins": {"left": 0.5, "top": 0.5, "right": 0.5, "bottom": 0.5},
//                    "font": {"name": "Arial", "size": 10},
//                    "pageHeader": [ elements ], "pageFooter": [ elements ],
//                    "body": [ elements ] } ] }
//
// Elements print in order on the report's line cursor:
//   {"type": "text", "text": "Page {page}", "x": 8.0, "align": "right", "width": 0,
//    "font": {...}}                              a text on the current line; "width" cuts it
//   {"type": "font", "name": "Arial", "size": 12, "bold": true, "italic": false,
//    "underline": false, "color": "#000080"}     the font from here on
//   {"type": "newline", "count": 1}
//   {"type": "rule", "from": 0.5, "to": 8.0, "offset": 0.02, "double": false}
//                                                a rule below the current line
//   {"type": "ensure", "lines": 3}               a new page unless that many lines are left
//   {"type": "newpage"}
//   {"type": "band", "connection": "PELKWPConnection", "header": [...], "row": [...],
//    "footer": [...], "repeatHeader": true, "keepLines": 1,
//    "grid": {"across": 2, "down": 2, "left": 0.5, "top": 0.75, "width": 3.75,
//             "height": 4.75, "hPitch": 3.75, "vPitch": 5.0, "border": 0.1}}
//                                                the row elements once per row of the
//                                                connection; with "grid" each row fills one
//                                                cell of a sheet, x counted from the cell
//
// Texts hold placeholders in braces: {page}, {date} or {date:mmmm d, yyyy} (today), {count} (rows
// printed by the innermost band so far), and fields: {Field} (the innermost band's connection,
// else the first connection that has it) or {Connection.Field}, each optionally with a picture
// after a colon ({CurrentValue:"$"##,###.00}, {IssueDate:mm/dd/yyyy}). "{{" and "}}" print braces.
// Without a picture money prints with two decimals, dates in the short date format and times as
// "h:nn am/pm". A connection that no band runs over stands on its first row.

#include <functional>
#include <memory>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/report/printjob.h"
#include "platform/report/report.h"

namespace db {
class DataSet;
}

namespace report {

// The rows a project report reads, under the name the project uses for them.
class DataConnection
{
public:
    virtual ~DataConnection() = default;
    // Go to the first row / the next row; false when there is none.
    virtual bool first() = 0;
    virtual bool next() = 0;
    // The current row's value of `field` (names compared without regard to case); an invalid
    // variant when the connection has no such field or stands on no row.
    virtual QVariant value(const QString &field) const = 0;
};

// A connection over rows held in memory (tests, small lists).
class ListConnection final : public DataConnection
{
public:
    ListConnection() = default;
    explicit ListConnection(QList<QVariantHash> rows) : m_rows(std::move(rows)) {}
    void append(const QVariantHash &row) { m_rows << row; }
    bool first() override { m_index = 0; return m_index < m_rows.size(); }
    bool next() override { ++m_index; return m_index < m_rows.size(); }
    QVariant value(const QString &field) const override;

private:
    QList<QVariantHash> m_rows;
    qsizetype m_index = -1;
};

// A connection over a table or query of the program's database layer, read in its own order from
// its first row. `acceptRow`, when given, is asked for each row and a row it refuses is skipped
// (a rule the statement cannot express, such as a tag test). Values come typed as the dataset
// types them: money as db::Currency, dates as QDate.
class DataSetConnection final : public DataConnection
{
public:
    explicit DataSetConnection(db::DataSet &rows, std::function<bool(db::DataSet &)> acceptRow = {});
    bool first() override;
    bool next() override;
    QVariant value(const QString &field) const override;

private:
    db::DataSet &m_rows;
    std::function<bool(db::DataSet &)> m_accept;
    bool m_onRow = false;
    bool skipRefused();
};

using Connections = QHash<QString, DataConnection *>;   // keys as the project names them

class LayoutProject
{
public:
    LayoutProject();
    ~LayoutProject();

    // Reads a project file; false with `error` set when it cannot be read or is not a project.
    bool load(const QString &fileName, QString *error = nullptr);
    bool loadFromData(const QByteArray &json, QString *error = nullptr);
    bool isLoaded() const { return !m_reports.isEmpty(); }

    QStringList reportNames() const;
    bool contains(const QString &name) const;
    // The page of a report: orientation, margins and title put into `options`.
    void applyPage(const QString &name, PrintOptions &options) const;
    // Prints the named report on `report`; false when the project has no such report.
    bool print(const QString &name, Report &report, const Connections &connections) const;
    // Runs the named report as a job of its own with `options` (destination, status, ...).
    JobResult run(const QString &name, const Connections &connections, PrintOptions options) const;

private:
    QList<QJsonObject> m_reports;
    const QJsonObject *find(const QString &name) const;
};

} // namespace report
