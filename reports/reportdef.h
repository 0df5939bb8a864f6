#pragma once

// TReportDef: prints lines of cell texts laid out by a stored report definition (REPORT and
// REPORT1 of the System database): its margins, orientation, title and body fonts, and its
// columns with a width in characters, two heading lines and an alignment for the headings and
// for the data. Positions are printer pixels, as the definition's arithmetic is.
//
//   report::PrintJob printer(options);               // where the pages go
//   TReportDef def(this, "CRPC", ctx.dbSYS, printer); // orientation and job title reach the printer
//   def.Title1 = agencyName; def.Title2 = ...;
//   printer.begin();
//   def.PrintHeader();
//   for (const QStringList &line : lines) def.PrintLine(line);
//   printer.end();

#include <memory>

#include <QDateTime>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QObject;

namespace db {
class Database;
class Table;
}
namespace report {
class PrintJob;
class Report;
}

class TReportDef
{
public:
    // Opens the definition's REPORT row and its REPORT1 rows read-only on `systemDb` (the
    // context's System connection), with `owner` as the owner of the two table components, and
    // sets the printer up for it: orientation, job title and title font.
    // Database errors reach the caller; so does an id that REPORT does not hold (db::Error
    // "Invalid report id"), rather than a page laid out from nothing.
    TReportDef(QObject *owner, const QString &reportId, db::Database &systemDb, report::PrintJob &printer);
    // Closes and frees both tables and clears the printer's job title.
    ~TReportDef();

    TReportDef(const TReportDef &) = delete;
    TReportDef &operator=(const TReportDef &) = delete;

    QDateTime CreatedAt;      // printed in every page header
    QString ReportID;
    QString Title1;
    QString Title2;
    QString Title3;
    QString FontName;         // the last font set through SetFontName and SetFontSize
    int FontSize = 0;
    double TopMargin = 0;     // inches, from REPORT
    double LeftMargin = 0;
    double RightMargin = 0;
    double BottomMargin = 0;
    int DpiX = 0;             // the printer's pixels per inch
    int DpiY = 0;
    int X = 0;                // the print position in printer pixels
    int Y = 0;
    int LineNo = 0;           // lines used on the current page
    int LinesPerPage = 0;     // lines of the current font between the top and bottom margins
    int CharWidth = 0;        // of the current font, in pixels
    int LineHeight = 0;

    void SetFontName(const QString &name);
    void SetFontSize(int size);
    void UseTitleFont();
    void MeasureFont();
    void ComputePageCapacity();

    // The page header and the column headings at the top of the current page; returns Y.
    int PrintHeader();
    // One line: cell i in column i (cells beyond the last column are dropped); returns Y.
    int PrintLine(const QStringList &cells);
    // n empty lines; returns Y.
    int SkipLines(int n);
    // One line down; a new page with its header when the page is full.
    void NewLine();
    // One aligned text clipped to `rect`: the current column's letter in `alignmentField` ("L",
    // "C" or "R") decides; any other letter prints nothing.
    void PrintCell(const QString &alignmentField, const QString &text, const QRect &rect);

private:
    report::PrintJob &m_printer;
    QPointer<db::Table> m_heading;   // REPORT, the definition's row
    QPointer<db::Table> m_columns;   // REPORT1, the definition's columns in order
    report::Report &canvas();
    int pageWidthPx();
    int pageHeightPx();
    int leftPx() const;
    int topPx() const;
};
